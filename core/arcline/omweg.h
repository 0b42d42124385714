#pragma once
// Arcline detours (omwegen): the course of the rail between two stations,
// weaving round buildings and preferring to climb over low ones rather than
// cut through tall ones, found on a grid laid over the stretch.

#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "core/stadsgen/geo.h"

namespace mirt::core::arcline {

// A building as the router sees it.
struct RouteBuilding {
    std::string name;  // its identity, compared byte for byte
    glm::dvec3 dir{};  // unit direction of its centre
    double height = 0.0;  // metres above the ground
    double radius = 0.0;  // footprint radius, metres
};

// An obstacle in the plane of a stretch's surface frame.
struct ProjectedObstacle {
    stadsgen::Vec2 position;
    double radius = 0.0;  // footprint radius plus 4 m of clearance
    double height = 0.0;
};

// The interior points (A and B excluded) of the course from A to B, about
// `spacing` metres apart; the great circle where the grid cannot be laid or
// gives no course.
std::vector<glm::dvec3> detour_path(const glm::dvec3& a, const glm::dvec3& b,
                                    const std::vector<RouteBuilding>& obstacles, double radius,
                                    double spacing);

// The interior points of the great circle from A to B, evenly spaced and at
// most `spacing` metres apart.
std::vector<glm::dvec3> great_circle_points(const glm::dvec3& a, const glm::dvec3& b, double radius,
                                            double spacing);

// The obstacles in the frame's plane, in list order; those beyond the
// projection's reach are left out.
std::vector<ProjectedObstacle> project_obstacles(const std::vector<RouteBuilding>& obstacles,
                                                 const stadsgen::SurfaceFrame& frame);

}  // namespace mirt::core::arcline
