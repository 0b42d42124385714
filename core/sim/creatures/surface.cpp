// The east-north frame and the steering routines on the planet sphere.
#include "core/sim/creatures/surface.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/base/num.h"
#include "core/base/vec.h"

namespace mirt::core::sim {

namespace {

// Rodrigues: v turned about the unit axis k by t.
glm::dvec3 rotate(const glm::dvec3& v, const glm::dvec3& k, double t) {
    return std::cos(t) * v + std::sin(t) * vec::cross(k, v) + (1.0 - std::cos(t)) * vec::dot(k, v) * k;
}

}  // namespace

EastNorthFrame EastNorthFrame::at(const glm::dvec3& p) {
    const auto [east, north] = vec::dvec3_tangent_basis(p);
    return {east, north};
}

double surface_azimuth(const glm::dvec3& c, const glm::dvec3& q) {
    const glm::dvec3 t = q - vec::dot(c, q) * c;
    const double len = vec::length(t);
    if (len < 1e-9) return 0.0;
    const EastNorthFrame f = EastNorthFrame::at(c);
    return std::atan2(vec::dot(f.north, t / len), vec::dot(f.east, t / len));
}

WalkStep sphere_walk_step(const glm::dvec3& p, double east_m, double north_m, double heading_azimuth,
                          double radius) {
    const EastNorthFrame f = EastNorthFrame::at(p);
    const glm::dvec3 d = east_m * f.east + north_m * f.north;
    const double len = vec::length(d);
    WalkStep out;
    out.pos = len < 1e-9 ? p : vec::normalise(std::cos(len / radius) * p + std::sin(len / radius) * (d / len));
    const glm::dvec3 h = std::cos(heading_azimuth) * f.east + std::sin(heading_azimuth) * f.north;
    const glm::dvec3 rest = h - vec::dot(h, out.pos) * out.pos;
    out.heading = vec::length(rest) < 1e-9 ? EastNorthFrame::at(out.pos).east : vec::normalise(rest);
    return out;
}

AxisTurn turn_toward_about_axis(const glm::dvec3& axis, const glm::dvec3& dir, const glm::dvec3& target,
                                double max) {
    const double full = std::atan2(vec::dot(axis, vec::cross(dir, target)), vec::dot(dir, target));
    const double angle = num::clamp(full, -max, max);
    const glm::dvec3 turned = rotate(dir, axis, angle);
    return {vec::normalise(turned - vec::dot(turned, axis) * axis), angle};
}

std::array<SteeringCandidate, 7> steering_fan(const glm::dvec3& up, const glm::dvec3& forward, double bias) {
    constexpr double DEG = std::numbers::pi / 180.0;
    const double s = bias >= 0.0 ? -1.0 : 1.0;
    std::array<SteeringCandidate, 7> out{};
    out[0] = {forward, 1.0};
    std::size_t k = 1;
    for (double deg : {28.0, 52.0, 76.0}) {
        const double a = deg * DEG;
        const double w = std::max(std::cos(a), 0.25);
        for (double side : {s, -s}) {
            const glm::dvec3 r = rotate(forward, up, side * a);
            out[k++] = {vec::normalise(r - vec::dot(r, up) * up), w};
        }
    }
    return out;
}

}  // namespace mirt::core::sim
