#pragma once
// Parks: the park record in its flat plane (a wobbly outline, paths, planted
// items and an optional pond) with its geometric queries, the park pinned to
// the planet, and the helpers that fit a park between the roads.
//
// Sections: [SECTION] Park record, [SECTION] Planet parks, [SECTION] Road
// limits and paths
//
// Plane lengths are metres, angles radians from +x toward +y.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace mirt::core {
struct PlanetGround;
}

namespace mirt::core::sim {

// [SECTION] Park record

// A closed star-shaped outline: a radius per angle about its centre.
struct ParkOutline {
    struct Harmonic {
        double frequency = 0.0;
        double amplitude = 0.0;
        double phase = 0.0;
    };
    std::vector<Harmonic> harmonics;
    // Empty, or caps on the radius read cyclically: entry i belongs to the
    // direction i 2 pi / n.
    std::vector<double> limits;
    glm::dvec2 centre{};
    double scale = 0.0;  // metres per unit of the radius factor
    double min = 0.0;    // clamp of the radius factor, min <= max
    double max = 1.3;
};

struct ParkPath {
    std::vector<glm::dvec2> points;  // in walking order
    double width = 0.0;
};

struct ParkItem {
    double x = 0.0;
    double y = 0.0;
    double size = 0.0;
    double rotation = 0.0;
    std::uint32_t variant = 0;
    std::uint8_t kind = 0;
};

struct ParkBench {
    double x = 0.0;
    double y = 0.0;
    double facing_x = 0.0;  // unit, from the bench toward its path
    double facing_y = 0.0;
};

// A point on a path and the path's unit tangent there.
struct PathPoint {
    glm::dvec2 point{};
    glm::dvec2 tangent{};
};

struct Park {
    ParkOutline outline;  // centre (0, 0)
    std::vector<ParkPath> paths;  // 0 the main path, 1 the branch path
    std::vector<ParkItem> trees;
    std::vector<ParkItem> shrubs;
    std::vector<ParkItem> flowers;
    std::vector<ParkItem> glow_plants;
    std::vector<glm::dvec2> lamps;
    std::vector<ParkBench> benches;
    std::optional<ParkOutline> pond;
    std::uint32_t seed = 0;

    // Radius in metres of an outline (the park's or the pond's) at an angle:
    // the clamped sum of the harmonics times the scale, lowered to the limit
    // table when there is one. Stops on min > max or a NaN clamp.
    static double outline_radius(const ParkOutline& outline, double angle);
    // `count` points round the outline, `inset` metres inside it.
    static std::vector<glm::dvec2> outline_points(const ParkOutline& outline, std::size_t count, double inset);
    // The point and tangent at arc length s; stops on a path of fewer than
    // two points.
    static PathPoint point_along_path(const ParkPath& path, double s);

    // The smallest distance to a path polyline less its half width; +inf
    // without paths.
    double path_clearance(glm::dvec2 p) const;
    // Room for a tree: 2.6 m inside the edge, 2.2 m clear of the paths and
    // the pond, more than 3.6 m from every tree.
    bool is_free_spot(glm::dvec2 p) const;
    // 0 outside the outline, within 0.15 m of a path's edge or within 0.2 m
    // of the pond; else rising smoothly to 1 at 3.5 m inside the edge.
    double planting_weight(glm::dvec2 p) const;
};

// [SECTION] Planet parks

// The park plane's place on the planet: the gnomonic projection onto the
// tangent plane at `up`, scaled by `radius`.
struct ParkFrame {
    glm::dvec3 up{};     // the park centre's direction
    glm::dvec3 east{};   // the plane's +x axis
    glm::dvec3 north{};  // the plane's +y axis
    double radius = 1.0;  // planet radius, at least 1

    // The frame at a direction: east = normalise(h x up), north = up x east
    // with h = (0, 1, 0), or (1, 0, 0) near the poles.
    static ParkFrame at(const glm::dvec3& position, double planet_radius);

    // radius (v.east, v.north) / max(v.up, 1e-6).
    glm::dvec2 plane_point(const glm::dvec3& v) const;
    // normalise(up + (x east + y north) / radius).
    glm::dvec3 direction(glm::dvec2 p) const;
};

// A park pinned to a spot on the planet.
struct PlanetPark {
    std::string name;
    Park park;
    glm::dvec3 position{};  // the site, unchanged
    ParkFrame frame;

    // On a path (within `margin` of its edge) or in the pond (within
    // `margin` of its shore); parks farther than 41.11 m + margin answer
    // false at once.
    bool on_path_or_pond(const glm::dvec3& dir, double margin) const;
    // The park's planting weight at a direction within 19.11 m of its
    // centre; 0 farther away.
    double planting_weight_at(const glm::dvec3& dir) const;
};

// [SECTION] Road limits and paths

// Empty, or 72 radii (entry k for the direction k 2 pi / 72) at which the
// outline meets a road of the ground's network, smoothed three times.
std::vector<double> park_outline_road_limits(const PlanetGround& ground, const ParkFrame& frame,
                                             const ParkOutline& outline);

// The direction (of 36) in which a road comes nearest to the outline, and
// the gap to it in metres.
struct RoadGap {
    double angle = 0.0;
    double gap = 0.0;
};
std::optional<RoadGap> park_nearest_road_gap(const PlanetGround& ground, const ParkFrame& frame,
                                             const ParkOutline& outline);

// The path pushed out of the pond to half its width + 0.6 m beyond the
// shore, refined three times where it passes the water.
std::vector<glm::dvec2> park_path_skirt_pond(std::span<const glm::dvec2> path, const ParkOutline* pond,
                                             double width);

// The uniform Catmull-Rom spline through the points, 8 samples a segment,
// ending on the last point; two points or fewer come back unchanged.
std::vector<glm::dvec2> smooth_path_catmull_rom(std::span<const glm::dvec2> path);

}  // namespace mirt::core::sim
