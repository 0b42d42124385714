#pragma once
// Sphere helpers shared by the wildlife world's sources: great-circle
// distance, the tangent toward a point, moving along a tangent and the
// reference frame at a point.

#include <cmath>

#include <glm/vec3.hpp>

#include "core/base/vec.h"

namespace mirt::core::sim {

struct GroundProbe;
class UniformSource;

// A goal within a wandering step on dry land (8 tries, else pos).
glm::dvec3 wildlife_dry_goal(const glm::dvec3& pos, double wander, double radius, double body_radius,
                             const GroundProbe& ground, UniformSource& rng);

namespace wildlife_geo {

inline double distance(const glm::dvec3& a, const glm::dvec3& b, double radius) {
    return vec::angle_between(a, b) * radius;
}

// The tangent at p toward q before normalising.
inline glm::dvec3 toward_raw(const glm::dvec3& p, const glm::dvec3& q) { return q - vec::dot(q, p) * p; }

inline bool degenerate(const glm::dvec3& t) { return vec::length(t) < 1e-9; }

inline glm::dvec3 toward(const glm::dvec3& p, const glm::dvec3& q) { return vec::normalise(toward_raw(p, q)); }

// The point at angle a from p along the tangent d.
inline glm::dvec3 turn(const glm::dvec3& p, const glm::dvec3& d, double a) {
    return vec::normalise(std::cos(a) * p + std::sin(a) * vec::normalise(d));
}

inline glm::dvec3 move(const glm::dvec3& p, const glm::dvec3& d, double metres, double radius) {
    return turn(p, d, metres / radius);
}

// e(p) and n(p): the east-north frame at p.
inline glm::dvec3 ref_tangent(const glm::dvec3& p) { return vec::dvec3_tangent_basis(p).first; }

inline glm::dvec3 ref_normal(const glm::dvec3& p) { return vec::dvec3_tangent_basis(p).second; }

inline glm::dvec3 direction_at(const glm::dvec3& p, double phi) {
    return std::cos(phi) * ref_tangent(p) + std::sin(phi) * ref_normal(p);
}

// The tangent part of v at p, normalised.
inline glm::dvec3 tangent_part(const glm::dvec3& p, const glm::dvec3& v) {
    return vec::normalise(v - vec::dot(v, p) * p);
}

}  // namespace wildlife_geo
}  // namespace mirt::core::sim
