#pragma once
// The east-north frame at a point of the planet and the steering routines
// on it: azimuth about a centre, a walking step, a clamped turn about an
// axis and the fan of steering candidates.

#include <array>
#include <utility>

#include <glm/vec3.hpp>

namespace mirt::core::sim {

// east = normalise(ref x p) with ref (0, 1, 0), or (1, 0, 0) from |p.y| 0.99
// on; north = p x east.
struct EastNorthFrame {
    glm::dvec3 east{};
    glm::dvec3 north{};

    static EastNorthFrame at(const glm::dvec3& p);
};

// Radians in (-pi, pi] of q about c in c's frame; 0 at c and its antipode.
double surface_azimuth(const glm::dvec3& c, const glm::dvec3& q);

struct WalkStep {
    glm::dvec3 pos{};
    glm::dvec3 heading{};
};

WalkStep sphere_walk_step(const glm::dvec3& p, double east_m, double north_m, double heading_azimuth,
                          double radius);

struct AxisTurn {
    glm::dvec3 dir{};
    double angle = 0.0;
};

// Turns dir toward target about the axis by at most max (>= 0) radians.
AxisTurn turn_toward_about_axis(const glm::dvec3& axis, const glm::dvec3& dir, const glm::dvec3& target,
                                double max);

struct SteeringCandidate {
    glm::dvec3 dir{};
    double weight = 0.0;
};

// Forward, then pairs at 28, 52 and 76 degrees (the clockwise side first
// for a bias >= 0), weighted max(cos, 0.25).
std::array<SteeringCandidate, 7> steering_fan(const glm::dvec3& up, const glm::dvec3& forward, double bias);

}  // namespace mirt::core::sim
