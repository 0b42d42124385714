#pragma once
// Reserved-area shapes on the planet surface (caps, rotated boxes and
// great-circle segment corridors) and the distance from a point to the
// nearest of them.

#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include <glm/vec3.hpp>

namespace mirt::core::sim {

enum class ShapeKind : std::uint64_t { Cap = 0, Box = 1, Segment = 2 };

// Categories of who reserved an area.
inline constexpr std::uint8_t SHAPE_SERVICE = 0;
inline constexpr std::uint8_t SHAPE_PARK = 1;
inline constexpr std::uint8_t SHAPE_ARCLINE_TRACK = 5;
inline constexpr std::uint8_t SHAPE_ARCLINE_STATION = 6;

struct Shape {
    ShapeKind kind = ShapeKind::Cap;
    glm::dvec3 anchor{};        // unit: a cap's or box's centre, a segment's start
    double bound_radius = 0.0;  // metres; no point of the shape lies farther from the anchor
    std::uint8_t category = 0;
    double radius = 0.0;        // cap, metres
    glm::dvec3 axis_u{};        // box: unit tangent axes and half extents in metres
    glm::dvec3 axis_v{};
    double half_u = 0.0;
    double half_v = 0.0;
    glm::dvec3 end{};           // segment: unit end direction
    double half_width = 0.0;    // segment, metres
};

struct ShapeSet {
    std::vector<Shape> shapes;
    double radius = 0.0;  // R, metres

    // Metres from p (any length) to the nearest shape whose bound radius +
    // `reach` reaches it: 0 inside, +inf when none does.
    double distance(const glm::dvec3& p, double reach) const;
    // The shapes of the given categories, in order.
    ShapeSet filter_categories(std::span<const std::uint8_t> categories) const;
    // One segment of half width w per consecutive pair of points.
    void add_segment_chain(std::span<const glm::dvec3> points, double half_width, std::uint8_t category);
};

}  // namespace mirt::core::sim
