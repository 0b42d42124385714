#pragma once
// Plane ring tests and small geometric operations of the paving (bestrating):
// the simplicity test, the ring splitters, the vertex ray, parameter
// refinement, the axis clip and the table lookup.
//
// Sections: [SECTION] Rings, [SECTION] Operations

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "core/stadsgen/geo.h"

namespace mirt::core::stadsgen {

// [SECTION] Rings

// A ring with one tag per point; the tag of point i belongs to the edge from
// point i to point i + 1.
struct TaggedRing {
    std::vector<Vec2> points;
    std::vector<std::uint8_t> tags;
};

// Counter-clockwise with a signed area above 1e-6 m^2 and no two
// non-adjacent edges crossing properly (touching and overlap do not count).
bool is_simple_ccw(std::span<const Vec2> points);

// Splits the ring at its first crossing, recursively up to depth 7, and
// appends the simple counter-clockwise pieces of at least 0.05 m^2 with the
// tags of the input edges they lie on. Depth starts at 0.
void split_tagged_ring(std::vector<Vec2> points, std::vector<std::uint8_t> tags, int depth,
                       std::vector<TaggedRing>& pieces);

// Splits as above without tags; keeps every final piece whose signed area is
// above 1e-4 m^2, simple or not.
std::vector<std::vector<Vec2>> split_ring(std::span<const Vec2> points, int depth);

// split_ring at depth 0, keeping the simple counter-clockwise pieces of at
// least 0.05 m^2.
std::vector<std::vector<Vec2>> split_simple_pieces(std::span<const Vec2> points);

// [SECTION] Operations

// The unit vector of v, or zero when v is shorter than 1e-12.
inline Vec2 unit_or_zero(Vec2 v) {
    const double l = length(v);
    if (!(l >= 1e-12)) return {};
    return (1.0 / l) * v;
}

// The unit vector at angle a.
inline Vec2 polar(double a) { return {std::cos(a), std::sin(a)}; }

struct RayHit {
    bool found = false;
    double distance = 0.0;  // in multiples of the direction's length
    std::size_t edge = 0;
    Vec2 point;
};

// The nearest point where a ray from vertex k of the ring meets an edge that
// does not touch vertex k. Requires k < points.size().
RayHit ray_from_vertex(std::span<const Vec2> points, std::size_t k, Vec2 direction);

// A curve parameter -> 3-D point, for refine_params.
using ParamCurve = std::function<DVec3(double)>;

// Inserts midpoints into the ascending, non-empty parameter list where a gap
// is longer than 1 / scale and the curve sags more than 0.02 m from its
// chord; at most 4 rounds.
std::vector<double> refine_params(std::vector<double> params, double scale,
                                  const ParamCurve& curve);

// The part of the polygon where coordinate `axis` (0 x, 1 y) is <= value
// (keep_high false) or >= value (keep_high true); empty for slivers.
std::vector<Vec2> clip_polygon_axis(std::span<const Vec2> points, int axis, double value,
                                    bool keep_high);

// A clipped outline without points within 1e-9 of the one kept before (nor
// a last point on the first); empty below 3 points or an area of 1e-10.
std::vector<Vec2> tidy_clipped(std::span<const Vec2> raw);

// Piecewise-linear lookup over ascending knots, extrapolating beyond the
// ends; xs non-empty, ys at least as long.
double interp_table(std::span<const double> xs, std::span<const double> ys, double x);

}  // namespace mirt::core::stadsgen
