#pragma once
// The arcline's track path (pad): the rail as a densely sampled curve
// through a line's anchors, with points, frames, curvature and car poses
// along it, the obstacles a pillar foot or a lift must keep clear of, and
// the searches for pillar sites and free spots beside the track.
//
// Sections: [SECTION] Track path, [SECTION] Obstacles,
// [SECTION] Pillars and access spots
//
// Positions are planet-centred points in metres; arc lengths s run in metres
// from the pad's first point.

#include <cstddef>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

#include "core/arcline/lijn.h"

namespace mirt::core::arcline {

// [SECTION] Track path

inline constexpr double GRAVITY = 9.81;
// Bank limit of a car's pose, radians.
inline constexpr double CAR_BANK_LIMIT = 0.42;

// A frame on the track: side = tangent x up; all three unit and orthogonal.
struct TrackFrame {
    glm::dvec3 position{};
    glm::dvec3 tangent{};
    glm::dvec3 up{};
    glm::dvec3 side{};
};

struct ArclinePad {
    std::vector<glm::dvec3> points{glm::dvec3(0.0)};
    std::vector<double> lengths{0.0};  // cumulative arc length at each point
    std::vector<std::size_t> nodes;    // control point i lies at points[nodes[i]]
    double total = 0.0;

    // The centripetal Catmull-Rom curve through the control points, each
    // span of chord c sampled 2 max(ceil(c / spacing), 1) times; the ends are
    // continued by reflecting the neighbour point. No points: the single
    // point at the origin.
    static ArclinePad build(std::span<const glm::dvec3> control, double spacing);

    // The point at arc length s, clamped to the pad.
    glm::dvec3 point_at(double s) const;
    // The unit direction from 1 m before s to 1 m after it; +z when that is
    // too short.
    glm::dvec3 tangent_at(double s) const;
    // The frame at s with the radial up made perpendicular to the tangent.
    TrackFrame frame_at(double s) const;
    // The change of the tangent over the 8 m round s, per metre.
    glm::dvec3 curvature_at(double s) const;
    // A car centred at s riding at speed v: placed between its bogies 3.24 m
    // to either side and banked into the curve, at most CAR_BANK_LIMIT.
    TrackFrame car_pose(double v, double s) const;
    // The unit direction of the point c metres beside the rail at s;
    // positive c lies to the right of travel towards growing s.
    glm::dvec3 side_point(double s, double c) const;

    // The frame tilted about its tangent into a curve taken at speed v: the
    // angle atan(v^2 (curvature . side) / g), clamped to +-limit. A negative
    // or NaN limit stops the program.
    static TrackFrame bank_frame(const TrackFrame& frame, const glm::dvec3& curvature, double v,
                                 double limit);
};

// The point d metres beside the rail at s (the side point).
inline glm::dvec3 lateral_point(const ArclinePad& pad, double s, double d) { return pad.side_point(s, d); }

// Metres along the planet surface (radius R) from a direction to the
// great-circle arc A..B: to the arc's nearest end when the foot of the point
// lies beyond it.
double arc_distance(const glm::dvec3& point, const glm::dvec3& a, const glm::dvec3& b, double radius);

// [SECTION] Obstacles

// A strip of ground that must stay clear (a road, a path): a great-circle
// segment with a half width in metres.
struct ClearStrip {
    glm::dvec3 a{};
    glm::dvec3 b{};
    double half_width = 0.0;
};

// A building's rectangular footprint in the tangent plane at its centre.
struct BuildingFootprint {
    glm::dvec3 centre{};  // unit direction
    glm::dvec3 u{};       // unit axes of the tangent plane
    glm::dvec3 v{};
    double u_min = 0.0, u_max = 0.0, v_min = 0.0, v_max = 0.0;  // metres
    double height = 0.0;

    // Metres from the direction to the footprint outside it, zero or
    // negative (the depth) inside; the largest finite value behind the
    // horizon (cosine to the centre below 0.2).
    double signed_distance(const glm::dvec3& dir, double radius) const;
    // The half diagonal of the bounds' outer box.
    double bounding_radius() const;
};

// What pillar feet and access spots keep clear of.
struct ArclineObstacles {
    std::vector<ClearStrip> strips;
    std::vector<BuildingFootprint> buildings;
    double radius = 0.0;  // planet radius, metres

    // The first building whose footprint lies less than `margin` metres from
    // the point, or none.
    const BuildingFootprint* building_near(const glm::dvec3& dir, double margin) const;
    // The tallest such building (the later one of equal heights), or none.
    const BuildingFootprint* tallest_within(const glm::dvec3& dir, double reach) const;
    // The least distance beyond the strips' edges; +inf without strips.
    double strip_clearance(const glm::dvec3& dir) const;
};

// [SECTION] Pillars and access spots

// A pillar under the rail: its top at s, its foot `offset` metres to the
// side (the sign gives the side).
struct PillarSite {
    double s = 0.0;
    double offset = 0.0;
    glm::dvec3 foot{};         // unit direction
    double rail_height = 0.0;  // metres of the rail above the ground at the foot
};

// A free spot beside the track.
struct AccessSpot {
    double s = 0.0;
    double offset = 0.0;
};

// A search for support feet at one arc length; each call resumes after the
// candidate it last took.
struct SupportFootSearch {
    const ArclinePad* pad = nullptr;
    double s = 0.0;
    const ArclineObstacles* obstacles = nullptr;
    const Ground* ground = nullptr;
    std::size_t next = 0;  // the first candidate not yet tried
};

// The next lateral offset (in the candidates' order) whose foot stands free
// with the rail at least 2.5 m above it and whose arm clears the buildings
// beneath; none when the candidates are used up.
std::optional<PillarSite> next_support_foot(SupportFootSearch& search, std::span<const double> candidates);

// The first of the offsets whose foot qualifies at s.
std::optional<PillarSite> pillar_site(const ArclinePad& pad, double s, std::span<const double> offsets,
                                      const ArclineObstacles& obstacles, const Ground& ground);

// The nearest pillar site to s within `reach` metres along the pad.
std::optional<PillarSite> pillar_near(const ArclinePad& pad, double s, double reach,
                                      const ArclineObstacles& obstacles, const Ground& ground);

// Pillars about every 36 m along the pad, alternating sides, none strictly
// inside the excluded stretches (from, to).
std::vector<PillarSite> pillars_along(const ArclinePad& pad, const ArclineObstacles& obstacles,
                                      const Ground& ground,
                                      std::span<const std::pair<double, double>> excluded);

// A free spot for a lift beside the stretch from..to, nearest `preferred`.
std::optional<AccessSpot> access_spot(const ArclinePad& pad, double from, double to, double preferred,
                                      const ArclineObstacles& obstacles);

// The door zone of each car, front car first: 1.98 m to either side of its
// centre.
std::vector<std::pair<double, double>> car_door_zones(const Trein& train);

}  // namespace mirt::core::arcline
