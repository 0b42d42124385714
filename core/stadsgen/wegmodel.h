#pragma once
// The road model (wegmodel): a city's paved ground in its flat plane, kept
// for point queries. Surfaces of asphalt and sidewalk from the road areas,
// the curb edges where asphalt ends, the outline edges where the paved area
// ends, the centre segments of the street graph's edges, and 4 m bucket
// grids over all four.
//
// Sections: [SECTION] Bucket grid, [SECTION] Surfaces, [SECTION] Model

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/stadsgen/geo.h"
#include "core/stadsgen/graaf.h"
#include "core/stadsgen/wegvlak.h"

namespace mirt::core::stadsgen {

// [SECTION] Bucket grid

// Item indices by 4 m cell: an item is listed in every cell its bounding box
// touches, in insertion order. Items whose box spans very many cells are kept
// once in a side list and reported for every cell they cover, in the same
// index order, so a long diagonal strip cannot flood the map.
class BucketGrid {
public:
    static constexpr double CELL_SIZE = 4.0;

    struct Cell {
        std::int64_t x = 0;
        std::int64_t y = 0;
        bool operator==(const Cell&) const = default;
    };

    // floor(v / 4), saturated to the i64 range (NaN gives 0).
    static std::int64_t cell_of(double v);

    void insert(std::uint64_t index, double min_x, double min_y, double max_x, double max_y);

    // True when no item was listed anywhere.
    bool empty() const { return !any_; }

    // Calls f(index) for the items of a cell in ascending index order until
    // f returns false.
    template <class F>
    void visit(Cell cell, F&& f) const;

    // The smallest cell box holding every listed item (meaningless when empty).
    Cell lower() const { return lo_; }
    Cell upper() const { return hi_; }

private:
    struct CellHash {
        std::size_t operator()(const Cell& c) const;
    };
    struct Wide {
        std::uint64_t index;
        Cell lo;
        Cell hi;
    };
    std::unordered_map<Cell, std::vector<std::uint64_t>, CellHash> cells_;
    std::vector<Wide> wide_;
    bool any_ = false;
    Cell lo_;
    Cell hi_;
};

template <class F>
void BucketGrid::visit(Cell cell, F&& f) const {
    static const std::vector<std::uint64_t> none;
    const auto it = cells_.find(cell);
    const std::vector<std::uint64_t>& listed = it == cells_.end() ? none : it->second;
    std::size_t i = 0;
    std::size_t w = 0;
    auto next_wide = [&]() {
        while (w < wide_.size()) {
            const Wide& x = wide_[w];
            if (cell.x >= x.lo.x && cell.x <= x.hi.x && cell.y >= x.lo.y && cell.y <= x.hi.y) break;
            ++w;
        }
    };
    next_wide();
    while (i < listed.size() || w < wide_.size()) {
        std::uint64_t index;
        if (w >= wide_.size() || (i < listed.size() && listed[i] < wide_[w].index)) {
            index = listed[i++];
        } else {
            index = wide_[w++].index;
            next_wide();
        }
        if (!f(index)) return;
    }
}

// [SECTION] Surfaces

enum class SurfaceKind : std::uint8_t { Asfalt = 0, Stoep = 1 };

// The road strip (by graph edge id) or junction (by index) a surface belongs to.
struct SurfaceOwner {
    enum class Tag : std::uint8_t { Strip = 0, Junction = 1 };
    Tag tag = Tag::Strip;
    std::uint64_t value = 0;  // edge id of a strip, index of a junction

    static SurfaceOwner strip(std::uint32_t edge) { return {Tag::Strip, edge}; }
    static SurfaceOwner junction(std::uint64_t index) { return {Tag::Junction, index}; }
    bool operator==(const SurfaceOwner&) const = default;
};

struct RoadSurface {
    Polygon outline;             // implicitly closed, at least 3 points
    std::vector<Polygon> holes;  // a point in a hole is not on the surface
    SurfaceOwner owner;
    double min_x = 0.0;  // bounding box of the outline; NaN coordinates ignored
    double min_y = 0.0;
    double max_x = 0.0;
    double max_y = 0.0;
    SurfaceKind kind = SurfaceKind::Asfalt;

    // Inside the box (bounds inclusive), inside the outline by the even-odd
    // rule and inside none of the holes.
    bool contains(double x, double y) const;
};

// A segment (x0, y0) to (x1, y1) in plane metres.
struct Segment {
    double x0 = 0.0;
    double y0 = 0.0;
    double x1 = 0.0;
    double y1 = 0.0;
};

// [SECTION] Model

// What lies at a plane point.
constexpr std::uint8_t POINT_ASFALT = 0;    // on asphalt
constexpr std::uint8_t POINT_STOEP = 1;     // on a sidewalk and on no asphalt
constexpr std::uint8_t POINT_OFF_ROAD = 2;  // off the road model

struct Wegmodel {
    Graaf graph;
    Wegvlakken areas;
    std::vector<RoadSurface> surfaces;
    std::vector<Segment> curb_edges;     // where asphalt ends
    std::vector<Segment> outline_edges;  // where the paved area ends
    std::vector<SurfaceKind> outline_kinds;  // per outline edge
    std::vector<Segment> centre_segments;    // the live graph edges, node to node
    BucketGrid surface_grid;
    BucketGrid curb_grid;
    BucketGrid outline_grid;
    BucketGrid centre_grid;
    SurfaceFrame frame;

    static Wegmodel build(const SurfaceFrame& frame, Graaf graph, Wegvlakken areas);

    // POINT_ASFALT, POINT_STOEP or POINT_OFF_ROAD.
    std::uint8_t classify_point(Vec2 p) const;

    // The first strip containing p, else the last junction surface containing it.
    std::optional<SurfaceOwner> owner_at(Vec2 p) const;

    // The nearest outline point within `radius` as measured on the planet:
    // (distance, point).
    std::optional<std::pair<double, Vec2>> nearest_outline_point(Vec2 p, double radius) const;

    // The nearest centre-segment point within `radius` as measured on the
    // planet: (distance, point).
    std::optional<std::pair<double, Vec2>> nearest_centerline_point(Vec2 p, double radius) const;

    // Distance from a planet direction to the outline, or `max`.
    double outline_distance(DVec3 direction, double max) const;

    // For a direction off the road model: the nearest outline point within
    // `radius` as (distance, unit direction).
    std::optional<std::pair<double, DVec3>> nearest_outline_direction(DVec3 direction,
                                                                      double radius) const;
};

}  // namespace mirt::core::stadsgen
