// Ground traffic step (stap = step): the order of one frame's phases, the
// driving core (desired speed, car following, integration, lane advance,
// indicator, sounds), the reckless crash checks and the statistics.
//
// Sections: [SECTION] Step, [SECTION] Driving, [SECTION] Lane advance,
// [SECTION] Indicator, [SECTION] Reckless crashes, [SECTION] Statistics
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/base/num.h"
#include "core/verkeer/net.h"
#include "core/verkeer/sim.h"

namespace mirt::core::verkeer {

using stadsgen::distance;
using stadsgen::dot;

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double MAX_DT = 0.25;
// Desired speed.
constexpr std::uint64_t DESIRE_SALT = 0x7e1;
constexpr double DESIRE_BASE = 0.92;
constexpr double DESIRE_SPREAD = 0.16;
constexpr double NEXT_LANE_CAP = 1.15;
constexpr double ANTICIPATION_SHARE = 0.6;
constexpr double RED_RUN_SPEED = 7.0;
constexpr double PASSING_SIREN_SPEED = 11.0;
constexpr double PASSING_SPEED = 4.0;
constexpr double SLOW_POINT_REACH = 28.0;
constexpr double SLOW_POINT_SPEED = 3.5;
constexpr double RECKLESS_SPEED = 1.35;
constexpr double MIN_DESIRED = 0.5;
// Car following.
constexpr double MAX_BRAKE = -9.0;
constexpr double HARD_BRAKE_SHARE = -1.5;  // of comfort_dec
constexpr double JERK_DOWN = -4.0;
constexpr double JERK_UP = 2.5;
constexpr double MIN_GAP_DIVISOR = 0.1;
constexpr double MIN_RELAX_DT = 0.05;
constexpr double CONSTRAINT_CLEARANCE = 1.0;  // never closer to a constraint
constexpr double STANDING_ACC = -0.6;
// Brake lights, standing and sounds.
constexpr double BRAKE_LIGHT_ACC = -0.8;
constexpr double BRAKE_LIGHT_SPEED = 0.2;
constexpr double BRAKE_LIGHT_GAP = 6.0;
constexpr double STOPPED_SPEED = 0.3;
// A mission vehicle standing longer than this counts as stuck.
constexpr double STUCK_MISSION = 30.0;
constexpr double SOUND_REACH = 45.0;
constexpr double HARD_BRAKE_SPEED = 6.0;
constexpr double HARD_BRAKE_ACC = -4.0;
constexpr double PULL_AWAY_STAND = 3.0;
constexpr double PULL_AWAY_SPEED = 0.5;
constexpr double SOUND_INTERVAL = 0.7;
// Route and indicator.
constexpr std::uint64_t ROUTE_KEEP_AFTER = 8;
constexpr std::uint64_t ROUTE_KEEP = 3;
constexpr double CHANGE_END_SHARE = 0.8;
constexpr double INDICATOR_CHANGE_SHARE = 0.8;
constexpr double INDICATOR_LOOK = 35.0;
constexpr std::size_t INDICATOR_LANES = 3;
// Reckless drivers.
constexpr double RECKLESS_SPAN = 30.0;
constexpr double PENETRATION_MIN = 0.05;
constexpr double TURN_CRASH_SPEED = 1.45;
constexpr double TURN_CRASH_SHARE = 0.25;
constexpr double SIREN_EXTRA_PATROL = 1.45;
constexpr double SIREN_EXTRA_HEAVY = 1.15;
constexpr double SIREN_EXTRA = 1.3;

bool is_leader_label(Wachtreden r) {
    const std::string_view label = wachtreden_label(r);
    return label.size() >= 10 && label.starts_with("voorligger");
}

}  // namespace

// [SECTION] Step

std::size_t Verkeer::step(double dt, Vec2 focus, Vec2 motion, double hour, Vraagbron& demand) {
    dt = num::clamp(dt, 0.0, MAX_DT);
    clock += dt;
    sounds.clear();
    knocked_out.clear();
    remove_far_and_stuck(focus);
    rebuild_lane_index();
    start_lane_changes();
    rebuild_lane_index();
    for (Voertuig& v : vehicles) {
        v.yield_side = 0;
        v.passing = 0;
    }
    std::fill(emergency_lanes.begin(), emergency_lanes.end(), std::uint8_t{0});
    yield_to_sirens();
    advance_missions();
    check_sites_and_sirens();
    compute_pass_widths();
    move_sideways(dt);
    grant_junction_entry();
    wait_reasons.assign(vehicles.size(), std::nullopt);
    if (dt > 0.0) {
        for (std::size_t i = 0; i < vehicles.size(); ++i) drive(i, dt, focus);
    }
    reckless_crash_checks();
    rebuild_lane_index();
    if (dt > 0.0) lift_heavy_vehicles(dt);
    knock_aside();
    const std::uint64_t target = spawn_vehicles(focus, motion, hour, demand);
    wait_reasons.resize(vehicles.size());
    compute_stats(target);
    return vehicles.size();
}

// [SECTION] Driving

void Verkeer::drive(std::size_t i, double dt, Vec2 focus) {
    // 1. The nearest constraint.
    std::optional<Beperking> c = find_constraint(i);
    Voertuig& v = vehicles[i];
    if (c && v.reckless == 1 && is_leader_label(c->reason)) c.reset();
    if (c) wait_reasons[i] = c->reason;
    const Rijstrook& lane = lane_at(v.lane);
    const Rijgedrag& r = v.rijgedrag;

    // 2. Desired speed.
    const double q = uniform_of(v.seed ^ DESIRE_SALT);
    double e = 1.0;
    if (v.siren) {
        e = v.kind == PATROL_KIND            ? SIREN_EXTRA_PATROL
            : v.kind == HEAVY_EMERGENCY_KIND ? SIREN_EXTRA_HEAVY
                                             : SIREN_EXTRA;
    }
    double vd = (DESIRE_BASE + DESIRE_SPREAD * q) * (r.speed_factor * lane.speed_limit) * e;
    if (v.route_pos + 1 < v.route.size()) {
        const double w = num::min(e, NEXT_LANE_CAP) * lane_at(v.route[v.route_pos + 1]).speed_limit;
        if (vd > w) {
            vd = num::min(vd, std::sqrt(2.0 * r.comfort_dec * ANTICIPATION_SHARE *
                                            num::max(lane.length - v.s, 0.0) +
                                        w * w));
        }
    }
    if (v.red_run && lane.is_junction_lane()) vd = num::min(vd, RED_RUN_SPEED);
    if (v.passing) vd = num::min(vd, v.siren ? PASSING_SIREN_SPEED : PASSING_SPEED);
    if (!v.siren) {
        for (const Vec2& p : slow_points) {
            if (distance(p, v.front) < SLOW_POINT_REACH) {
                vd = num::min(vd, SLOW_POINT_SPEED);
                break;
            }
        }
    }
    if (v.reckless != NOT_RECKLESS) {
        if (v.reckless == 0 || v.reckless == 1) {
            vd = num::max(vd, RECKLESS_SPEED * lane.speed_limit);
        } else {
            const std::uint32_t prev = v.route_pos > 0 && v.route_pos - 1 < v.route.size()
                                           ? v.route[v.route_pos - 1]
                                           : v.route.front();
            vd = RECKLESS_SPEED * num::max(lane.speed_limit, lane_at(prev).speed_limit);
        }
    }
    vd = num::max(vd, MIN_DESIRED);

    // 3. Acceleration.
    const double speed = v.v;
    const double g = c ? c->gap : INF;
    const double dist = distance(focus, v.front);
    const bool near = dist < detail_radius;
    double a;
    if (near) {
        double z = 0.0;
        if (c) {
            const double s_star =
                r.min_gap + num::max(0.0, (speed - c->speed) * speed /
                                                  (2.0 * std::sqrt(r.max_acc * r.comfort_dec)) +
                                              r.headway * speed);
            const double ratio = s_star / num::max(c->gap, MIN_GAP_DIVISOR);
            z = ratio * ratio;
        }
        const double x = speed / vd;
        a = (1.0 - x * x * x * x - z) * r.max_acc;
        a = num::min(r.max_acc, num::max(MAX_BRAKE, a));
        if (!(a < HARD_BRAKE_SHARE * r.comfort_dec)) {
            a = v.acc + num::clamp(a - v.acc, JERK_DOWN * dt, JERK_UP * dt);
        }
    } else {
        const double target = num::min(vd, num::max((g - r.min_gap) / r.headway, 0.0));
        a = num::clamp((target - speed) / num::max(dt, MIN_RELAX_DT), -2.0 * r.comfort_dec,
                       r.max_acc);
    }

    // 4. Integration, never closer than 1 m to the constraint.
    double v2 = num::max(speed + a * dt, 0.0);
    double d = (speed + v2) / 2.0 * dt;
    if (v.reckless == NOT_RECKLESS) {
        const double room = num::max(g - CONSTRAINT_CLEARANCE, 0.0);
        if (d > room) {
            v2 = num::min(room / dt, v2);
            d = room;
        }
    }

    // 5. Store.
    const double old_stop = v.stop_time;
    v.near_camera = near ? 1 : 0;
    v.acc = v2 > 0.0 ? a : num::max(a, STANDING_ACC);
    v.v = v2;
    v.s += d;

    // 6. Lane-change progress.
    if (v.changing) {
        v.change_progress += d / num::max(v.change_length, 1.0);
        if (v.change_progress * v.change_length >=
            v.change_length + CHANGE_END_SHARE * v.length()) {
            v.changing.reset();
            v.change_offset = 0.0;
            v.change_progress = 0.0;
            v.change_length = 0.0;
        }
    }

    // 7. Brake lights; 8. standing time.
    if (a < BRAKE_LIGHT_ACC) {
        v.braking = 1;
    } else if (v2 >= BRAKE_LIGHT_SPEED) {
        v.braking = 0;
    } else {
        v.braking = c && c->gap < BRAKE_LIGHT_GAP ? 1 : 0;
    }
    v.stop_time = v2 < STOPPED_SPEED ? old_stop + dt : 0.0;

    // 9. Sounds near the focus.
    if (dist < SOUND_REACH) {
        std::optional<std::uint8_t> due;
        if (speed > HARD_BRAKE_SPEED && a < HARD_BRAKE_ACC) {
            due = SOUND_HARD_BRAKING;
        } else if (old_stop > PULL_AWAY_STAND && v2 > PULL_AWAY_SPEED) {
            due = SOUND_PULLING_AWAY;
        }
        if (due && clock - last_sound > SOUND_INTERVAL) {
            sounds.push_back({*due, v.front});
            last_sound = clock;
        }
    }

    // 10-12.
    lane_advance(i);
    const std::int8_t side = indicator_side(i);
    Voertuig& w = vehicles[i];
    w.indicator_time = side == w.indicator && side != 0 ? w.indicator_time + dt : 0.0;
    w.indicator = side;
    update_pose(i);
}

// [SECTION] Lane advance

void Verkeer::lane_advance(std::size_t i) {
    Voertuig& v = vehicles[i];
    const double l = v.length();
    while (v.s > lane_at(v.lane).length) {
        const Rijstrook& cur = lane_at(v.lane);
        const std::optional<std::uint32_t> n = route_lane_at(i, v.route_pos + 1);
        if (!n || cur.is_neighbour(*n) || (is_junction(*n) && v.entry != *n)) {
            v.s = cur.length;
            break;
        }
        const std::uint32_t left = v.lane;
        v.s -= cur.length;
        v.lane = *n;
        ++v.route_pos;
        v.wait_since.reset();
        if (v.red_run && !is_junction(*n)) v.red_run = 0;
        if (v.entry == left) {
            const std::optional<std::uint32_t> old_exit = v.exit;
            v.exit = left;
            if (v.entry_queue.empty()) {
                v.entry.reset();
            } else {
                v.entry = v.entry_queue.front();
                v.entry_queue.erase(v.entry_queue.begin());
            }
            if (old_exit) release_claim(i, *old_exit, l);
        }
    }

    // The exit claim holds while the rear is still on that lane.
    if (v.exit) {
        double sum = v.s;
        bool still_on = false;
        for (std::uint64_t k = v.route_pos; k-- > 0;) {
            if (k >= v.route.size()) continue;
            if (v.route[k] == *v.exit) {
                still_on = sum < l;
                break;
            }
            sum += lane_at(v.route[k]).length;
        }
        if (!still_on) {
            const std::uint32_t x = *v.exit;
            release_claim(i, x, l);
            vehicles[i].exit.reset();
        }
    }
    if (v.route_pos > ROUTE_KEEP_AFTER) {
        v.route.erase(v.route.begin(),
                      v.route.begin() + static_cast<std::ptrdiff_t>(v.route_pos - ROUTE_KEEP));
        v.route_pos = ROUTE_KEEP;
    }
}

// [SECTION] Indicator

std::int8_t Verkeer::indicator_side(std::size_t i) const {
    const Voertuig& v = vehicles[i];
    const Rijstrook& lane = lane_at(v.lane);
    if (v.changing && v.change_progress < INDICATOR_CHANGE_SHARE)
        return v.change_offset > 0.0 ? -1 : 1;
    if (v.route_pos + 1 < v.route.size()) {
        const std::uint32_t n = v.route[v.route_pos + 1];
        if (lane.inner == n) return lane.outer == n ? 1 : -1;
        if (lane.outer == n) return 1;
    }
    std::int8_t side = 0;
    double ahead = lane.length - v.s;
    std::uint32_t c = v.lane;
    for (std::size_t k = 1; k <= INDICATOR_LANES && ahead <= INDICATOR_LOOK; ++k) {
        const std::uint64_t at = v.route_pos + k;
        if (at >= v.route.size()) break;
        const std::uint32_t m = v.route[at];
        const Rijstrook& cl = lane_at(c);
        if (cl.inner == m || cl.outer == m) {
            side = cl.outer == m ? 1 : -1;
            break;
        }
        const Rijstrook& ml = lane_at(m);
        if (const JunctionLane* j = ml.junction_lane();
            j && (j->turn == TURN_LEFT || j->turn == TURN_RIGHT)) {
            side = j->turn == TURN_RIGHT ? 1 : -1;
            break;
        }
        ahead += ml.length;
        c = m;
    }
    if (const JunctionLane* j = lane.junction_lane()) {
        if (j->turn == TURN_RIGHT) side = 1;
        if (j->turn == TURN_LEFT) side = -1;
    }
    return side;
}

// [SECTION] Reckless crashes

namespace {

// The smallest overlap of two boxes over the four axes of their frames.
double box_penetration(const Voertuig& a, const Voertuig& b) {
    const SoortWaarden& ka = kind_values(a.kind);
    const SoortWaarden& kb = kind_values(b.kind);
    const Vec2 axes[4] = {a.heading, stadsgen::right(a.heading), b.heading,
                          stadsgen::right(b.heading)};
    const Vec2 d = b.centre - a.centre;
    double least = INF;
    for (const Vec2& ax : axes) {
        auto reach = [&](const Voertuig& v, const SoortWaarden& k) {
            return std::fabs(dot(v.heading, ax)) * k.length / 2.0 +
                   std::fabs(dot(stadsgen::right(v.heading), ax)) * k.width / 2.0;
        };
        const double overlap = reach(a, ka) + reach(b, kb) - std::fabs(dot(d, ax));
        least = num::min(least, overlap);
    }
    return least;
}

}  // namespace

void Verkeer::reckless_crash_checks() {
    for (std::size_t i = 0; i < vehicles.size(); ++i) {
        Voertuig& v = vehicles[i];
        if (v.reckless == NOT_RECKLESS) continue;
        if (clock - v.reckless_since > RECKLESS_SPAN) {
            v.reckless = NOT_RECKLESS;
            continue;
        }
        std::optional<std::size_t> deepest;
        double depth = PENETRATION_MIN;
        for (std::size_t j = 0; j < vehicles.size(); ++j) {
            if (j == i) continue;
            const Voertuig& w = vehicles[j];
            if (distance(v.centre, w.centre) > (v.length() + w.length()) / 2.0 + 1.0) continue;
            const double p = box_penetration(v, w);
            if (p > depth) {
                depth = p;
                deepest = j;
            }
        }
        if (deepest) {
            const Voertuig& w = vehicles[*deepest];
            const Vec2 closing = v.v * v.heading - w.v * w.heading;
            crashes.push_back({CRASH_COLLISION, w.id, 0.5 * (v.centre + w.centre),
                               stadsgen::length(closing), v.id, v.reckless_ref, v.reckless});
            v.reckless = NOT_RECKLESS;
            continue;
        }
        const Rijstrook& lane = lane_at(v.lane);
        const JunctionLane* j = lane.junction_lane();
        if (v.reckless == 2 && j && (j->turn == TURN_LEFT || j->turn == TURN_RIGHT) &&
            v.v > TURN_CRASH_SPEED * lane.speed_limit && v.s > TURN_CRASH_SHARE * lane.length) {
            crashes.push_back({CRASH_TURN, 0, v.front, v.v, v.id, v.reckless_ref, 2});
            v.reckless = NOT_RECKLESS;
        }
    }
}

// [SECTION] Statistics

void Verkeer::compute_stats(std::uint64_t target) {
    VerkeerStats st;
    st.target = target;
    for (const Voertuig& v : vehicles) {
        ++st.vehicles;
        if (v.near_camera) {
            ++st.near_camera;
        } else {
            ++st.far;
        }
        if (v.v < STOPPED_SPEED) ++st.stopped;
        if (is_junction(v.lane)) ++st.on_junction_lanes;
        if (v.siren) ++st.with_siren;
        if (v.mission && v.mission->state == MISSION_DRIVING && v.stop_time > STUCK_MISSION)
            ++st.stuck_missions;
        if (v.yield_side != 0) ++st.yielding;
    }
    stats = st;
}

}  // namespace mirt::core::verkeer
