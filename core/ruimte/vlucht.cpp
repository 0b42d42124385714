// Free flight's controllers, destinations, orientation and follow camera.
#include "core/ruimte/vlucht.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/matrix.hpp>

#include "core/base/num.h"
#include "core/base/vec.h"
#include "core/input/input_state.h"
#include "core/maan/basis.h"
#include "core/maan/terrein.h"
#include "core/ruimte/ruimte_math.h"
#include "core/station/station.h"

namespace mirt::core::ruimte {

using glm::dvec3;

namespace {

constexpr double AUTOPILOT_TURN = 1.6;       // rad/s
constexpr double MOON_AIM_DEPTH = 40.0;      // m below the ground of a point on the Moon
constexpr double MOON_ARRIVAL = 57.5;        // m: about 17.5 m above the ground
constexpr double MOON_CENTRE_MARGIN = 17.5;  // m above the radius
constexpr double DUZIZOZE_MARGIN = 700.0;    // m above its radius
constexpr dvec3 REDIZA_APRON_POINT{-1850.0, 1328.0, 1058.0};
constexpr double REDIZA_ARRIVAL = 26.0;
constexpr double HAVEN_ARRIVAL = 4.0;
constexpr double AIM_REACH = 1000.0;  // m ahead of the player along the aim

double speed_cap(const FlightTuning& t, bool boost) { return boost ? t.boost_speed : t.max_speed; }

// Limits the speed to the cap, easing the excess away.
void cap_speed(dvec3& v, double cap, double dt) {
    const double s = vec::length(v);
    if (s > cap && s > 0.0) v *= (cap + (s - cap) * std::exp(-2.0 * dt)) / s;
}

}  // namespace

// [SECTION] Flight

SpaceFlight SpaceFlight::launch(double launch_speed, const dvec3& dir, double radius, const dvec3& forward,
                                double vertical_speed) {
    const dvec3 u = vec::normalise(dir);
    const double s = std::isnan(launch_speed) ? vertical_speed : std::max(launch_speed, vertical_speed);
    SpaceFlight f;
    f.position = radius * u;
    f.velocity = s * u;
    f.facing = vec::normalise(u + 0.5 * vec::normalise(forward));
    return f;
}

SpaceFlight SpaceFlight::at(const dvec3& position, const dvec3& facing) {
    SpaceFlight f;
    f.position = position;
    f.facing = vec::normalise(facing);
    return f;
}

bool launch_condition(double altitude, double ceiling, bool jetpack_flight, double vertical_speed, bool jetpack_held,
                      bool springen_held) {
    if (!(altitude >= ceiling - 8.0) || !jetpack_flight) return false;
    return vertical_speed > 0.8 || jetpack_held || springen_held;
}

bool manual_step(SpaceFlight& f, const FlightTuning& tuning, const input::InputState& input, double reentry_radius,
                 double dt) {
    const double forward = input.axis("vooruit", "achteruit");
    const double turn = input.axis("links", "rechts");
    const double vertical = input.axis("jetpack", "duiken");
    const bool boost = input.action_value("sprint");
    const dvec3 up = vec::normalise(f.position);
    if (turn != 0.0) f.facing = vec::normalise(rotate_about(f.facing, up, turn * tuning.turn_rate * dt));
    const dvec3 push = f.facing * forward + up * vertical;
    const double a = (boost ? tuning.boost_accel : tuning.accel) * f.load_factor * f.gain;
    if (vec::length(push) > 1e-9) {
        f.velocity += push * (a * dt);
        f.thrust = 1.0;
    } else {
        f.velocity = f.carried + (f.velocity - f.carried) * std::exp(-tuning.brake * dt);
        f.thrust = 0.0;
    }
    cap_speed(f.velocity, speed_cap(tuning, boost), dt);
    f.position += f.velocity * dt;
    return vec::length(f.position) < reentry_radius && vec::dot(f.velocity, f.position) < 0.0;
}

// [SECTION] Destinations

void autopilot_step(SpaceFlight& f, const FlightTuning& tuning, const Destination& dest, bool boost, double dt) {
    const dvec3 d = dest.position - f.position;
    const double dist = vec::length(d);
    if (dist > 1e-9) {
        const dvec3 dir = d / dist;
        f.facing = turn_toward(f.facing, dir, AUTOPILOT_TURN * dt);
        const double a = (boost ? tuning.boost_accel : tuning.accel) * f.load_factor;
        const double remaining = std::max(dist - dest.arrival_radius, 0.0);
        const double speed = std::min(speed_cap(tuning, boost), std::sqrt(2.0 * a * remaining));
        const dvec3 dv = dest.velocity + dir * speed - f.velocity;
        const double need = vec::length(dv);
        const double step = a * dt;
        f.velocity += need > step ? dv * (step / need) : dv;
        f.thrust = need > 0.5 ? 1.0 : 0.0;
    }
    f.position += f.velocity * dt;
}

double half_second_later(double t, double day_length) { return t + 0.5 / std::max(day_length, 1.0); }

namespace {

MovingPose moving(const stelsel::StelselPose& now, const stelsel::StelselPose& later) {
    return {now.position, now.orientation, 2.0 * (later.position - now.position)};
}

}  // namespace

MovingPose moon_pose_with_velocity(const stelsel::Stelsel& s, double t, double day_length) {
    return moving(s.moon_pose(0, t), s.moon_pose(0, half_second_later(t, day_length)));
}

std::optional<MovingPose> duzizoze_pose(const stelsel::Stelsel& s, double t, double day_length) {
    const std::optional<std::size_t> i = s.body_index("duzizoze");
    if (!i) return std::nullopt;
    return moving(s.body_pose(*i, t), s.body_pose(*i, half_second_later(t, day_length)));
}

std::vector<Destination> destination_list(const DestinationWorld& w, const dvec3& player, const dvec3& aim) {
    std::vector<Destination> out;
    const stelsel::Stelsel& s = *w.stelsel;
    const bool has_moon = !s.moons.empty();
    if (has_moon) {
        const MovingPose moon = moon_pose_with_velocity(s, w.t, w.day_length);
        const double radius = s.moons[0].radius;
        std::optional<dvec3> pad;
        if (w.moon_terrain != nullptr) {
            const dvec3 local = unit_or_none(glm::transpose(moon.orientation) * (player + aim * AIM_REACH - moon.position))
                                    .value_or(dvec3(0.0));
            double best = -std::numeric_limits<double>::infinity();
            for (const maan::Gebouw& g : w.moon_buildings) {
                if (g.soort != maan::MaanGebouwSoort::LandingPad || g.print < 1.0) continue;
                const dvec3 d = vec::normalise(dvec3(g.dir[0], g.dir[1], g.dir[2]));
                const double c = vec::dot(d, local);
                if (c > best) {
                    best = c;
                    pad = d;
                }
            }
        }
        if (pad) {
            const double ground = w.moon_terrain->surface_height(*pad);
            out.push_back({moon.position + moon.orientation * (*pad * (ground - MOON_AIM_DEPTH)), moon.velocity,
                           MOON_ARRIVAL, "the Landing Pad"});
        } else {
            out.push_back({moon.position, moon.velocity, radius + MOON_CENTRE_MARGIN, "the Moon"});
        }
    }
    if (const std::optional<std::size_t> i = s.body_index("duzizoze")) {
        const MovingPose dz = *duzizoze_pose(s, w.t, w.day_length);
        out.push_back({dz.position, dz.velocity, s.bodies[*i].radius + DUZIZOZE_MARGIN, "Duzizoze"});
    }
    out.push_back({REDIZA_APRON_POINT, dvec3(0.0), REDIZA_ARRIVAL, "Rediza · abandoned station"});
    if (w.on_foot) {
        for (const station::Station& st : w.stations) {
            const bool done = std::any_of(st.modules.begin(), st.modules.end(),
                                          [](const station::Module& m) { return m.finished(); });
            if (done) out.push_back({st.pos + 10.0 * st.up + 22.0 * st.fwd, dvec3(0.0), HAVEN_ARRIVAL, "the Haven"});
        }
    }
    if (!w.visit_on && has_moon && !w.parked_on_moon.empty()) {
        const auto* nearest = &w.parked_on_moon.front();
        for (const auto& p : w.parked_on_moon) {
            if (vec::length(p.first - player) < vec::length(nearest->first - player)) nearest = &p;
        }
        const dvec3 side = vec::dvec3_tangent_basis(nearest->second).first;
        out.push_back({nearest->first - 40.0 * nearest->second + 14.0 * side,
                       moon_pose_with_velocity(s, w.t, w.day_length).velocity, MOON_ARRIVAL, "your ship on the Moon"});
    }
    return out;
}

std::optional<Destination> space_destinations(const DestinationWorld& w, const dvec3& player, const dvec3& aim) {
    std::vector<Destination> list = destination_list(w, player, aim);
    std::optional<Destination> best;
    double best_angle = std::numeric_limits<double>::infinity();
    for (Destination& d : list) {
        const double a = vec::angle_between(vec::normalise(d.position - player), aim);
        if (a < best_angle) {
            best_angle = a;
            best = std::move(d);
        }
    }
    return best;
}

// [SECTION] Orientation and camera

void smooth_align_up(std::optional<Quatf>& q, const dvec3& up, const dvec3& forward, double dt) {
    const glm::vec3 u(up);
    const glm::vec3 f0(forward);
    const float fl = glm::length(f0);
    if (!(fl > 0.0f) || !std::isfinite(fl)) return;
    const glm::vec3 f = f0 / fl;
    const glm::vec3 x0 = glm::cross(u, f);
    const float xl = glm::length(x0);
    if (!(xl > 0.0f) || !std::isfinite(xl)) return;
    const glm::vec3 x = x0 / xl;
    const glm::vec3 y = glm::cross(f, x);
    glm::quat target = glm::quat_cast(glm::mat3(x, y, f));
    if (!q) {
        target = glm::normalize(target);
        q = Quatf{target.x, target.y, target.z, target.w};
        return;
    }
    const glm::quat cur((*q)[3], (*q)[0], (*q)[1], (*q)[2]);
    float d = glm::dot(cur, target);
    if (d < 0.0f) {
        target = -target;
        d = -d;
    }
    const float k = static_cast<float>(1.0 - std::exp(-5.0 * dt));
    glm::quat r;
    if (d > 0.9999999f) {
        r = glm::normalize(cur * (1.0f - k) + target * k);
    } else {
        const float theta = std::acos(std::min(d, 1.0f));
        const float s = std::sin(theta);
        r = cur * (std::sin((1.0f - k) * theta) / s) + target * (std::sin(k * theta) / s);
    }
    r = glm::normalize(r);
    q = Quatf{r.x, r.y, r.z, r.w};
}

dvec3 rotate(const Quatf& q, const dvec3& v) {
    const dvec3 u(q[0], q[1], q[2]);
    const double w = q[3];
    return v * (w * w - vec::dot(u, u)) + 2.0 * vec::dot(u, v) * u + 2.0 * w * vec::cross(u, v);
}

dvec3 camera_follow(std::optional<CameraFollow>& follow, CameraPose& camera, const dvec3& anchor, const dvec3& eye,
                    const dvec3& target, const dvec3& up, double dt) {
    CameraFollow f = follow.value_or(CameraFollow{camera.eye - anchor, camera.target - anchor, camera.up});
    const double k = 1.0 - std::exp(-4.0 * dt);
    f.eye_offset += (eye - anchor - f.eye_offset) * k;
    f.target_offset += (target - anchor - f.target_offset) * k;
    f.up = vec::normalise(f.up + (up - f.up) * k);
    follow = f;
    camera.eye = anchor + f.eye_offset;
    camera.target = anchor + f.target_offset;
    camera.up = f.up;
    return camera.eye;
}

}  // namespace mirt::core::ruimte
