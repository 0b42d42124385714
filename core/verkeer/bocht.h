#pragma once
// Junction-lane shapes (bocht = bend): the sampled Bezier curve and the
// U-turn curve, the drivable-area test they are checked against, the
// distance between segments and the conflict table of a junction's lanes.
//
// Sections: [SECTION] Curves, [SECTION] Drivable area, [SECTION] Conflicts

#include <cstdint>
#include <functional>
#include <span>
#include <utility>
#include <vector>

#include "core/stadsgen/geo.h"

namespace mirt::core::verkeer {

using stadsgen::Polygon;
using stadsgen::Vec2;

// [SECTION] Curves

// Points of a sampled junction-lane curve.
constexpr std::size_t BEZIER_POINTS = 11;

// The cubic Bezier from p0 (leaving along d0) to p3 (arriving along d3) with
// control points p0 + h d0 and p3 - h d3, sampled at t = 0, 0.1, ..., 1.
std::vector<Vec2> bezier_path(Vec2 p0, Vec2 d0, Vec2 p3, Vec2 d3, double h);

// The curve of a U-turn: the Bezier with handles shrinking from
// 0.67 |p0 - p3| + 3 until every inner point passes `test`. When no handle
// passes, the last (shortest) curve comes back with failed = true.
struct UTurn {
    std::vector<Vec2> points;
    bool failed = false;
};
UTurn u_turn_curve(Vec2 p0, Vec2 d0, Vec2 p3, Vec2 d3, const std::function<bool(Vec2)>& test);

// The unit vector of v; (0, 0) when v is shorter than 1e-12.
Vec2 unit_or_zero(Vec2 v);

// [SECTION] Drivable area

// Where a junction lane may run: inside the main ring and none of its holes,
// or inside one of the extra polygons (even-odd rule throughout).
struct Rijvlak {
    Polygon main;
    std::vector<Polygon> holes;
    std::vector<Polygon> extra;

    bool contains(Vec2 p) const;
    // The number of points of `path`, first and last excluded, outside the area.
    std::size_t outside_count(std::span<const Vec2> path) const;
};

// [SECTION] Conflicts

// The distance between segments ab and cd: 0 when they cross, else the
// smallest end-point-to-segment distance.
double segment_distance(Vec2 a, Vec2 b, Vec2 c, Vec2 d);

// One junction lane as the conflict table sees it.
struct ConflictItem {
    std::span<const Vec2> points;
    std::uint32_t predecessor = 0;  // its first predecessor
    std::uint32_t successor = 0;    // its first successor
};

// For every item, the ascending positions of the items it conflicts with:
// lanes that split from one lane never conflict, lanes that merge into one
// lane always do, and other lanes do when their polylines come nearer than
// `clearance`.
std::vector<std::vector<std::uint16_t>> conflict_table(std::span<const ConflictItem> items,
                                                       double clearance);

}  // namespace mirt::core::verkeer
