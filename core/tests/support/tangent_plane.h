#pragma once
// Test fixtures laid out in a flat plane touching a sphere: (x, y) metres
// east and north of a centre direction become a unit direction.

#include <glm/vec3.hpp>

#include "core/base/vec.h"

namespace mirt::test {

inline glm::dvec3 tangent_point(const glm::dvec3& centre, double radius, double x, double y) {
    const auto [e1, e2] = core::vec::dvec3_tangent_basis(centre);
    return core::vec::normalise(centre + (x / radius) * e1 + (y / radius) * e2);
}

}  // namespace mirt::test
