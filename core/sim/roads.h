#pragma once
// Polylines of planet directions joined by great-circle arcs: resampling,
// corner rounding, a flat ribbon mesh along them, and the point of one arc
// nearest to a direction.
//
// Directions need not be unit length on input; normalising divides a zero
// vector by 1, so it stays zero. Steps are angles (metres / planet radius).

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include <glm/vec3.hpp>

namespace mirt::core::sim {

// The point of the shorter great-circle arc a-b nearest to p: the projection
// of p onto the arc's plane when it lies on the arc, else the end nearer to
// p (b on a tie); a when a and b coincide or are opposite.
glm::dvec3 arc_closest_point(const glm::dvec3& p, const glm::dvec3& a, const glm::dvec3& b);

// Corner cutting twice: n > 2 points become 4n, ends kept; up to two points
// come back normalised.
std::vector<glm::dvec3> smooth_arc_polyline(std::span<const glm::dvec3> points);

namespace roads {

// Points at most `step` radians apart along the arcs, evenly spaced within
// each arc; every input point is kept. Arcs whose ends coincide or are
// opposite add nothing.
std::vector<glm::dvec3> resample_arc_polyline(std::span<const glm::dvec3> points, double step);

// A flat strip along a polyline: positions in metres from the planet's
// centre, uv = (metres along, 0..1 across), counter-clockwise triangles.
struct ArcRibbonMesh {
    std::vector<float> positions;  // x, y, z per vertex
    std::vector<float> uvs;        // u, v per vertex
    std::vector<std::uint32_t> indices;
};

// The ground radius at a unit direction, metres from the planet's centre.
using SurfaceFn = std::function<double(const glm::dvec3&)>;

// The strip of `width` metres, `lift` metres above the surface (the sphere
// of `radius` without a surface function), sampled every `step` radians with
// ceil(across) quads across (at least one).
ArcRibbonMesh arc_ribbon_mesh(std::span<const glm::dvec3> points, double radius, double width, double lift,
                              double step, const SurfaceFn& surface, double across);

}  // namespace roads

}  // namespace mirt::core::sim
