// Vector turns of the space modes.
#include "core/ruimte/ruimte_math.h"

#include <algorithm>
#include <cmath>

#include "core/base/vec.h"

namespace mirt::core::ruimte {

using glm::dvec3;

dvec3 rotate_about(const dvec3& v, const dvec3& axis, double angle) {
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    return v * c + vec::cross(axis, v) * s + axis * (vec::dot(axis, v) * (1.0 - c));
}

dvec3 turn_toward(const dvec3& from, const dvec3& to, double max_angle) {
    const double angle = vec::angle_between(from, to);
    if (angle <= max_angle || angle < 1e-12) return to;
    const std::optional<dvec3> axis = unit_or_none(vec::cross(from, to));
    if (!axis) {
        // Opposite: turn about any perpendicular.
        return rotate_about(from, vec::dvec3_tangent_basis(from).first, max_angle);
    }
    return vec::normalise(rotate_about(from, *axis, max_angle));
}

std::optional<dvec3> unit_or_none(const dvec3& v) {
    const double l = vec::length(v);
    if (!(l >= 1e-9)) return std::nullopt;
    return v / l;
}

std::optional<dvec3> project_to_plane(const dvec3& v, const dvec3& n) { return unit_or_none(v - n * vec::dot(v, n)); }

dvec3 tangent_from_references(const dvec3& n, const dvec3& a, const dvec3& b) {
    for (const dvec3& r : {a, b}) {
        const dvec3 t = r - n * vec::dot(r, n);
        if (vec::length(t) > 1e-6) return vec::normalise(t);
    }
    return vec::dvec3_tangent_basis(n).first;
}

}  // namespace mirt::core::ruimte
