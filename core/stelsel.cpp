// The star system's orbits, spin frames, poses and sky lists.
#include "core/stelsel.h"

#include <cmath>
#include <numbers>

#include <glm/matrix.hpp>

#include "core/base/num.h"
#include "core/base/panic.h"
#include "core/base/vec.h"

namespace mirt::core::stelsel {

namespace {

using glm::dmat3;
using glm::dvec3;

constexpr double TAU = 6.283185307179586;
constexpr double MIN_PERIOD = 1e-9;

dvec3 unit(const dvec3& v) { return vec::normalise(v); }

// Position on a circle of radius r about the origin at orbit angle theta;
// a growing angle turns counter-clockwise about +y.
dvec3 on_circle(double r, double theta) { return r * unit(dvec3(std::cos(theta), 0.0, -std::sin(theta))); }

double orbit_angle(double period, double phase, double t) {
    return TAU * t / std::fmax(period, MIN_PERIOD) + phase;
}

dvec3 orbit_position(const Hemellichaam& b, double t) {
    return on_circle(b.orbit_radius, orbit_angle(b.period, b.phase, t));
}

// Right-handed rotation by psi about the unit axis n (Rodrigues).
dmat3 rotation(const dvec3& n, double psi) {
    const double c = std::cos(psi);
    const double s = std::sin(psi);
    const double k = 1.0 - c;
    // Columns.
    return dmat3(dvec3(c + k * n.x * n.x, s * n.z + k * n.x * n.y, -s * n.y + k * n.x * n.z),
                 dvec3(-s * n.z + k * n.y * n.x, c + k * n.y * n.y, s * n.x + k * n.y * n.z),
                 dvec3(s * n.y + k * n.z * n.x, -s * n.x + k * n.z * n.y, c + k * n.z * n.z));
}

const Hemellichaam& body_at(const Stelsel& s, std::size_t i) {
    if (i >= s.bodies.size()) mirt::panic("stelsel: body index out of range");
    return s.bodies[i];
}

const StelselMaan& moon_at(const Stelsel& s, std::size_t i) {
    if (i >= s.moons.size()) mirt::panic("stelsel: moon index out of range");
    return s.moons[i];
}

// L_H(t)^T: system frame into the home frame.
dmat3 home_inverse(const Stelsel& s, double t) { return glm::transpose(body_at(s, s.home).spin_frame(t)); }

SkyBody sky_entry(const Stelsel& s, std::size_t index, const dvec3& m, double radius, double t) {
    const dmat3 inv = home_inverse(s, t);
    const dvec3 d = m - orbit_position(body_at(s, s.home), t);
    SkyBody out;
    out.index = index;
    out.distance = vec::length(d);
    out.direction = unit(inv * (d / out.distance));
    out.angular_radius = std::asin(std::fmin(radius / out.distance, 1.0));
    out.sun_direction = unit(inv * unit(-m));
    return out;
}

}  // namespace

dmat3 Hemellichaam::spin_frame(double t) const {
    const double phi = phase;
    const dvec3 p0 = orbit_radius * dvec3(std::cos(phi), 0.0, -std::sin(phi));
    // The spin axis: +y tilted towards the body's direction from the sun at t = 0.
    const dvec3 n = unit(dvec3(std::sin(tilt) * std::cos(phi), std::cos(tilt), -std::sin(tilt) * std::sin(phi)));
    const dvec3 r = unit(-p0);
    const dvec3 w = unit(r - vec::dot(r, n) * n);
    const dmat3 sys(n, w, vec::cross(n, w));
    const dvec3 a = unit(spin_axis);
    const dvec3 b = unit(noon_reference - vec::dot(noon_reference, a) * a);
    const dmat3 local(a, b, vec::cross(a, b));
    const double psi = ((phi + TAU * t / std::fmax(period, MIN_PERIOD)) - phi) - TAU * t;
    return rotation(n, psi) * sys * glm::transpose(local);
}

Stelsel Stelsel::default_system() {
    Stelsel s;
    s.bodies.push_back({"home", 320.0, 60000.0, 28.0, 0.0, dvec3(0.9524242253377329, 0.0, 0.3047757521080745),
                        dvec3(0.0, 1.0, 0.0), 0.0});
    s.bodies.push_back(
        {"duzizoze", 1280.0, 95000.0, 56.0, 0.35, dvec3(0.0, 1.0, 0.0), dvec3(1.0, 0.0, 0.0), 0.2});
    s.moons.push_back({"home-moon", 0, 100.0, 4000.0, 28.0 * 0.2, -std::numbers::pi / 2.0});
    s.spare_length = 2400.0;
    s.home = 0;
    return s;
}

dvec3 Stelsel::sun_direction(double t) const {
    const dvec3 s = unit(-orbit_position(body_at(*this, home), t));
    return unit(home_inverse(*this, t) * s);
}

StelselPose Stelsel::sun_pose(double t) const {
    const dmat3 inv = home_inverse(*this, t);
    return {inv * -orbit_position(body_at(*this, home), t), inv};
}

dvec3 Stelsel::moon_position(std::size_t i, double t) const {
    const StelselMaan& m = moon_at(*this, i);
    const Hemellichaam& q = body_at(*this, m.parent);
    return orbit_position(q, t) + on_circle(m.distance, orbit_angle(m.period, m.phase, t));
}

StelselPose Stelsel::moon_pose(std::size_t i, double t) const {
    const dvec3 m = moon_position(i, t);
    const Hemellichaam& q = body_at(*this, moon_at(*this, i).parent);
    const dmat3 inv = home_inverse(*this, t);
    // Tidally locked: local +x towards the parent's centre.
    const dvec3 f = unit(orbit_position(q, t) - m);
    const dmat3 frame(f, dvec3(0.0, 1.0, 0.0), dvec3(-f.z, 0.0, f.x));
    return {inv * (m - orbit_position(body_at(*this, home), t)), inv * frame};
}

StelselPose Stelsel::body_pose(std::size_t i, double t) const {
    const Hemellichaam& b = body_at(*this, i);
    if (i == home) return {};
    const dmat3 inv = home_inverse(*this, t);
    return {inv * (orbit_position(b, t) - orbit_position(body_at(*this, home), t)), inv * b.spin_frame(t)};
}

std::vector<SkyBody> Stelsel::moons_in_sky(double t) const {
    std::vector<SkyBody> out;
    out.reserve(moons.size());
    for (std::size_t i = 0; i < moons.size(); ++i) out.push_back(sky_entry(*this, i, moon_position(i, t), moons[i].radius, t));
    return out;
}

std::vector<SkyBody> Stelsel::planets_in_sky(double t) const {
    std::vector<SkyBody> out;
    for (std::size_t j = 0; j < bodies.size(); ++j) {
        if (j == home) continue;
        out.push_back(sky_entry(*this, j, orbit_position(bodies[j], t), bodies[j].radius, t));
    }
    return out;
}

std::optional<std::size_t> Stelsel::body_index(std::string_view name) const {
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        if (bodies[i].name == name) return i;
    }
    return std::nullopt;
}

StelselPose Stelsel::pose_of(const SpaceAnchor& anchor, double t) const {
    switch (anchor.kind) {
    case SpaceAnchor::Kind::Home:
        return {};
    case SpaceAnchor::Kind::Orbit: {
        const Hemellichaam& h = body_at(*this, home);
        const double period = h.period * std::pow(anchor.radius / h.orbit_radius, 1.5);
        return orbit_frame(t, TAU * t / period);
    }
    case SpaceAnchor::Kind::Body: {
        const std::optional<std::size_t> i = body_index(anchor.name);
        if (!i) return sun_pose(t);
        return orbit_frame(t, orbit_angle(bodies[*i].period, bodies[*i].phase, t));
    }
    case SpaceAnchor::Kind::Moon:
        if (anchor.index < moons.size()) return moon_pose(static_cast<std::size_t>(anchor.index), t);
        return {};
    }
    return {};
}

StelselPose Stelsel::orbit_frame(double t, double angle) const {
    StelselPose s = sun_pose(t);
    const dvec3 ex = s.orientation[0];
    const dvec3 ez = s.orientation[2];
    const double c = std::cos(angle);
    const double n = std::sin(angle);
    s.orientation[0] = unit(c * ex - n * ez);
    s.orientation[2] = unit(n * ex + c * ez);
    return s;
}

double game_time(std::int64_t day, double clock, double day_length) {
    const double hour = std::fmod(clock / day_length * 24.0, 24.0);
    return static_cast<double>(num::wrapping_sub(day, std::int64_t{1})) + (hour - 12.0) / 24.0;
}

dvec3 sun_direction_now(const Stelsel& stelsel, std::int64_t day, double clock, double day_length) {
    return stelsel.sun_direction(game_time(day, clock, day_length));
}

}  // namespace mirt::core::stelsel
