#pragma once
// Small vector turns shared by the space modes: Rodrigues rotation, a
// bounded turn toward a direction, tangents at a surface direction.

#include <optional>

#include <glm/vec3.hpp>

namespace mirt::core::ruimte {

// v turned by `angle` radians about the unit axis (right-handed).
glm::dvec3 rotate_about(const glm::dvec3& v, const glm::dvec3& axis, double angle);
// The unit direction `from` turned toward the unit `to` by at most
// `max_angle` radians.
glm::dvec3 turn_toward(const glm::dvec3& from, const glm::dvec3& to, double max_angle);
// The vector made unit; none below 1e-9.
std::optional<glm::dvec3> unit_or_none(const glm::dvec3& v);
// v with its part along the unit normal n removed, made unit; none when the
// rest is shorter than 1e-9.
std::optional<glm::dvec3> project_to_plane(const glm::dvec3& v, const glm::dvec3& n);
// A unit tangent at the unit normal n from the first reference whose part
// across n is longer than 1e-6, else any perpendicular.
glm::dvec3 tangent_from_references(const glm::dvec3& n, const glm::dvec3& a, const glm::dvec3& b);

}  // namespace mirt::core::ruimte
