#pragma once
// Shared geometry of the city generator (stadsgen): plane points and planet
// directions in double precision, polygon helpers, and the surface frame that
// joins the city's flat plane to the planet.
//
// Sections: [SECTION] Vectors, [SECTION] Polygons, [SECTION] Surface frame

#include <cmath>
#include <optional>
#include <span>
#include <vector>

#include "core/base/vec.h"

namespace mirt::core::stadsgen {

// [SECTION] Vectors

// A point or vector of the city plane, metres.
struct Vec2 {
    double x = 0.0;
    double y = 0.0;
};

inline Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
inline Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
inline Vec2 operator*(double s, Vec2 a) { return {s * a.x, s * a.y}; }
inline Vec2 operator*(Vec2 a, double s) { return {a.x * s, a.y * s}; }
inline bool operator==(Vec2 a, Vec2 b) { return a.x == b.x && a.y == b.y; }

inline double dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
// z of the 3-D cross product: positive when b lies counter-clockwise of a.
inline double cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
inline double length(Vec2 a) { return std::sqrt(a.x * a.x + a.y * a.y); }
inline double distance(Vec2 a, Vec2 b) { return length(b - a); }
// The left normal (-dy, dx) and the right normal (dy, -dx) of a direction.
inline Vec2 left(Vec2 d) { return {-d.y, d.x}; }
inline Vec2 right(Vec2 d) { return {d.y, -d.x}; }
// atan2(p.y, p.x).
inline double angle_of(Vec2 p) { return std::atan2(p.y, p.x); }

// A point or direction in planet space (origin at the planet's centre).
struct DVec3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

inline DVec3 operator+(DVec3 a, DVec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline DVec3 operator-(DVec3 a, DVec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline DVec3 operator*(double s, DVec3 a) { return {s * a.x, s * a.y, s * a.z}; }
// dot, cross, length and normalise (a zero vector stays zero) of DVec3.
using vec::cross;
using vec::dot;
using vec::length;
using vec::normalise;

// [SECTION] Polygons

// A ring of plane points without a repeated closing point.
using Polygon = std::vector<Vec2>;

// Half the shoelace sum over the closed ring: positive counter-clockwise.
double signed_area(std::span<const Vec2> ring);

// The even-odd crossing test. For each edge from p[j] to p[i] (j the index
// before i, the last point first): a crossing when (y < p[i].y) differs from
// (y < p[j].y) and x lies left of the edge at height y. No tolerance: of the
// unit square, the left side is inside and the right side outside.
bool point_in_ring(Vec2 p, std::span<const Vec2> ring);

// [SECTION] Surface frame

// Directions whose cosine to the frame's up is below this (about 85 degrees)
// have no plane point.
constexpr double PLANE_MIN_COSINE = 0.087;

// The plane that touches the planet at a city's centre, with the central
// (gnomonic) projection between the two: straight plane lines are great
// circles, one plane unit is one metre at the touching point.
struct SurfaceFrame {
    DVec3 up;       // the centre's direction; the plane's normal
    DVec3 right;    // the plane's x axis
    DVec3 forward;  // the plane's y axis; right x forward = up
    double radius = 0.0;  // metres from the planet's centre to the plane

    // The frame at `centre` (any non-zero length). The heading, when given
    // and not along up, sets which way the plane's y axis points; otherwise
    // y follows the world y axis (the x axis near the poles).
    static SurfaceFrame make(DVec3 centre, double radius,
                             std::optional<DVec3> heading = std::nullopt);

    // The unit planet direction of a plane point.
    DVec3 plane_to_dir(Vec2 p) const;

    // The plane point of a unit direction; nothing when the direction lies
    // beyond the cut-off (cosine below PLANE_MIN_COSINE, or not a number) or
    // when the point would not be finite.
    std::optional<Vec2> dir_to_plane(DVec3 dir) const;
};

}  // namespace mirt::core::stadsgen
