// The road model: surfaces from the road areas, curb and outline edges, the
// bucket grids and the point queries over them.
#include "core/stadsgen/wegmodel.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "core/base/num.h"
#include "core/base/panic.h"

namespace mirt::core::stadsgen {

// [SECTION] Bucket grid

namespace {

// Boxes spanning more cells than this go to the grid's side list.
constexpr double WIDE_CELLS = 4096.0;

std::uint64_t mix(std::uint64_t a, std::uint64_t b) {
    return (a * 0x9E3779B97F4A7C15ull) ^ (b * 0xC2B2AE3D27D4EB4Full + (a >> 29));
}

}  // namespace

std::size_t BucketGrid::CellHash::operator()(const Cell& c) const {
    return static_cast<std::size_t>(
        mix(static_cast<std::uint64_t>(c.x), static_cast<std::uint64_t>(c.y)));
}

std::int64_t BucketGrid::cell_of(double v) { return num::sat_cast<std::int64_t>(std::floor(v * 0.25)); }

void BucketGrid::insert(std::uint64_t index, double min_x, double min_y, double max_x,
                        double max_y) {
    const Cell lo{cell_of(min_x), cell_of(min_y)};
    const Cell hi{cell_of(max_x), cell_of(max_y)};
    if (hi.x < lo.x || hi.y < lo.y) return;
    const double span = (static_cast<double>(hi.x) - static_cast<double>(lo.x) + 1.0) *
                        (static_cast<double>(hi.y) - static_cast<double>(lo.y) + 1.0);
    if (span > WIDE_CELLS) {
        wide_.push_back({index, lo, hi});
    } else {
        for (std::int64_t cx = lo.x;; ++cx) {
            for (std::int64_t cy = lo.y;; ++cy) {
                cells_[Cell{cx, cy}].push_back(index);
                if (cy == hi.y) break;
            }
            if (cx == hi.x) break;
        }
    }
    if (!any_) {
        lo_ = lo;
        hi_ = hi;
        any_ = true;
    } else {
        lo_ = {std::min(lo_.x, lo.x), std::min(lo_.y, lo.y)};
        hi_ = {std::max(hi_.x, hi.x), std::max(hi_.y, hi.y)};
    }
}

// [SECTION] Surfaces

bool RoadSurface::contains(double x, double y) const {
    if (outline.empty()) return false;
    if (!(x >= min_x && x <= max_x && y >= min_y && y <= max_y)) return false;
    const Vec2 p{x, y};
    if (!point_in_ring(p, outline)) return false;
    for (const Polygon& hole : holes) {
        if (!hole.empty() && point_in_ring(p, hole)) return false;
    }
    return true;
}

namespace {

void add_surface(std::vector<RoadSurface>& out, const Polygon& outline, std::vector<Polygon> holes,
                 SurfaceOwner owner, SurfaceKind kind) {
    if (outline.size() < 3) return;
    RoadSurface s;
    s.outline = outline;
    s.holes = std::move(holes);
    s.owner = owner;
    s.kind = kind;
    s.min_x = s.max_x = outline[0].x;
    s.min_y = s.max_y = outline[0].y;
    for (const Vec2& p : outline) {
        s.min_x = num::min(s.min_x, p.x);
        s.min_y = num::min(s.min_y, p.y);
        s.max_x = num::max(s.max_x, p.x);
        s.max_y = num::max(s.max_y, p.y);
    }
    out.push_back(std::move(s));
}

// The edges of a ring in its own direction, skipping edges of 1e-7 or less.
template <class F>
void ring_edges(const Polygon& ring, F&& f) {
    const std::size_t n = ring.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2 a = ring[i];
        const Vec2 b = ring[(i + 1) % n];
        if (!(distance(a, b) > 1e-7)) continue;
        f(Segment{a.x, a.y, b.x, b.y});
    }
}

template <class F>
void surface_edges(const RoadSurface& s, F&& f) {
    ring_edges(s.outline, f);
    for (const Polygon& h : s.holes) ring_edges(h, f);
}

// An undirected segment with its ends rounded to 0.1 mm.
struct EdgeKey {
    std::int64_t ax, ay, bx, by;
    bool operator==(const EdgeKey&) const = default;
};

struct EdgeKeyHash {
    std::size_t operator()(const EdgeKey& k) const {
        std::uint64_t h = mix(static_cast<std::uint64_t>(k.ax), static_cast<std::uint64_t>(k.ay));
        h = mix(h, static_cast<std::uint64_t>(k.bx));
        h = mix(h, static_cast<std::uint64_t>(k.by));
        return static_cast<std::size_t>(h);
    }
};

std::int64_t round_tenth_mm(double v) { return num::sat_cast<std::int64_t>(num::round(v * 10000.0)); }

EdgeKey edge_key(const Segment& s) {
    std::int64_t ax = round_tenth_mm(s.x0), ay = round_tenth_mm(s.y0);
    std::int64_t bx = round_tenth_mm(s.x1), by = round_tenth_mm(s.y1);
    if (bx < ax || (bx == ax && by < ay)) {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    return {ax, ay, bx, by};
}

BucketGrid::Cell cell_at(Vec2 p) { return {BucketGrid::cell_of(p.x), BucketGrid::cell_of(p.y)}; }

}  // namespace

// [SECTION] Model

Wegmodel Wegmodel::build(const SurfaceFrame& frame, Graaf graph, Wegvlakken areas) {
    Wegmodel m;
    m.graph = std::move(graph);
    m.areas = std::move(areas);
    m.frame = frame;

    // Surfaces: junctions first, then strips.
    for (std::size_t k = 0; k < m.areas.kruispunten.size(); ++k) {
        const Kruispunt& j = m.areas.kruispunten[k];
        const SurfaceOwner owner = SurfaceOwner::junction(k);
        std::vector<Polygon> holes;
        for (const JunctionIsland& island : j.islands) holes.push_back(island.curb_ring);
        add_surface(m.surfaces, j.outline, std::move(holes), owner, SurfaceKind::Asfalt);
        for (const Polygon& p : j.corner_sidewalks) {
            add_surface(m.surfaces, p, {}, owner, SurfaceKind::Stoep);
        }
        for (const JunctionIsland& island : j.islands) {
            std::vector<Polygon> inner;
            if (island.inner_ring.size() >= 3) inner.push_back(island.inner_ring);
            add_surface(m.surfaces, island.curb_ring, std::move(inner), owner, SurfaceKind::Stoep);
        }
    }
    for (const RoadStrip& s : m.areas.strips) {
        const SurfaceOwner owner = SurfaceOwner::strip(s.edge);
        add_surface(m.surfaces, s.carriageway, {}, owner, SurfaceKind::Asfalt);
        add_surface(m.surfaces, s.left_sidewalk, {}, owner, SurfaceKind::Stoep);
        add_surface(m.surfaces, s.right_sidewalk, {}, owner, SurfaceKind::Stoep);
    }
    for (std::size_t i = 0; i < m.surfaces.size(); ++i) {
        const RoadSurface& s = m.surfaces[i];
        m.surface_grid.insert(i, s.min_x, s.min_y, s.max_x, s.max_y);
    }

    // Curb edges and outline candidates: edges no other polygon shares.
    std::unordered_map<EdgeKey, std::uint32_t, EdgeKeyHash> asfalt_count;
    std::unordered_map<EdgeKey, std::uint32_t, EdgeKeyHash> all_count;
    for (const RoadSurface& s : m.surfaces) {
        surface_edges(s, [&](const Segment& seg) {
            const EdgeKey key = edge_key(seg);
            if (s.kind == SurfaceKind::Asfalt) ++asfalt_count[key];
            ++all_count[key];
        });
    }
    struct Candidate {
        Segment seg;
        SurfaceKind kind;
    };
    std::vector<Candidate> candidates;
    auto count_of = [](const auto& map, const EdgeKey& key) {
        const auto it = map.find(key);
        if (it == map.end()) mirt::panic("stadsgen: road model edge missing from its count");
        return it->second;
    };
    for (const RoadSurface& s : m.surfaces) {
        surface_edges(s, [&](const Segment& seg) {
            const EdgeKey key = edge_key(seg);
            if (s.kind == SurfaceKind::Asfalt && count_of(asfalt_count, key) == 1) {
                m.curb_edges.push_back(seg);
            }
            if (count_of(all_count, key) == 1) candidates.push_back({seg, s.kind});
        });
    }

    // Outline edges: candidates without paved ground on both sides.
    auto paved = [&](Vec2 p) {
        bool hit = false;
        m.surface_grid.visit(cell_at(p), [&](std::uint64_t i) {
            hit = m.surfaces[i].contains(p.x, p.y);
            return !hit;
        });
        return hit;
    };
    for (const Candidate& c : candidates) {
        const Vec2 a{c.seg.x0, c.seg.y0};
        const Vec2 b{c.seg.x1, c.seg.y1};
        const double len = distance(a, b);
        const Vec2 n = len < 1e-12 ? Vec2{} : (0.05 / len) * Vec2{-(b.y - a.y), b.x - a.x};
        const Vec2 mid = 0.5 * (a + b);
        if (paved(mid + n) && paved(mid - n)) continue;
        m.outline_edges.push_back(c.seg);
        m.outline_kinds.push_back(c.kind);
    }

    for (std::size_t i = 0; i < m.curb_edges.size(); ++i) {
        const Segment& s = m.curb_edges[i];
        m.curb_grid.insert(i, num::min(s.x0, s.x1), num::min(s.y0, s.y1), num::max(s.x0, s.x1),
                           num::max(s.y0, s.y1));
    }
    for (std::size_t i = 0; i < m.outline_edges.size(); ++i) {
        const Segment& s = m.outline_edges[i];
        m.outline_grid.insert(i, num::min(s.x0, s.x1), num::min(s.y0, s.y1), num::max(s.x0, s.x1),
                              num::max(s.y0, s.y1));
    }

    // Centre segments: every live edge from node to node, in edge order.
    for (const GraafEdge& e : m.graph.edges) {
        if (e.alive != 1) continue;
        const Vec2 a = m.graph.pos(e.from);
        const Vec2 b = m.graph.pos(e.to);
        m.centre_segments.push_back(Segment{a.x, a.y, b.x, b.y});
    }
    for (std::size_t i = 0; i < m.centre_segments.size(); ++i) {
        const Segment& s = m.centre_segments[i];
        m.centre_grid.insert(i, num::min(s.x0, s.x1), num::min(s.y0, s.y1), num::max(s.x0, s.x1),
                             num::max(s.y0, s.y1));
    }
    return m;
}

std::uint8_t Wegmodel::classify_point(Vec2 p) const {
    std::uint8_t answer = POINT_OFF_ROAD;
    surface_grid.visit(cell_at(p), [&](std::uint64_t i) {
        const RoadSurface& s = surfaces[i];
        if (!s.contains(p.x, p.y)) return true;
        if (s.kind == SurfaceKind::Asfalt) {
            answer = POINT_ASFALT;
            return false;
        }
        answer = POINT_STOEP;
        return true;
    });
    return answer;
}

std::optional<SurfaceOwner> Wegmodel::owner_at(Vec2 p) const {
    std::optional<SurfaceOwner> answer;
    surface_grid.visit(cell_at(p), [&](std::uint64_t i) {
        const RoadSurface& s = surfaces[i];
        if (!s.contains(p.x, p.y)) return true;
        answer = s.owner;
        return s.owner.tag != SurfaceOwner::Tag::Strip;
    });
    return answer;
}

namespace {

// The nearest point of the listed segments within `radius` × the plane's
// stretch at p, its distance divided by that stretch.
std::optional<std::pair<double, Vec2>> nearest_segment_point(const std::vector<Segment>& segments,
                                                             const BucketGrid& grid, double scale, Vec2 p,
                                                             double radius) {
    const double stretch = 1.0 + (p.x * p.x + p.y * p.y) / (scale * scale);
    const double e = radius * stretch;
    if (grid.empty()) return std::nullopt;
    BucketGrid::Cell lo{BucketGrid::cell_of(p.x - e), BucketGrid::cell_of(p.y - e)};
    BucketGrid::Cell hi{BucketGrid::cell_of(p.x + e), BucketGrid::cell_of(p.y + e)};
    if (hi.x < lo.x || hi.y < lo.y) return std::nullopt;
    // Cells beyond the occupied box hold nothing; skipping them keeps a huge
    // search radius cheap.
    lo = {std::max(lo.x, grid.lower().x), std::max(lo.y, grid.lower().y)};
    hi = {std::min(hi.x, grid.upper().x), std::min(hi.y, grid.upper().y)};
    if (hi.x < lo.x || hi.y < lo.y) return std::nullopt;

    std::optional<std::pair<double, Vec2>> best;
    for (std::int64_t cx = lo.x;; ++cx) {
        for (std::int64_t cy = lo.y;; ++cy) {
            grid.visit({cx, cy}, [&](std::uint64_t i) {
                if (i >= segments.size()) mirt::panic("stadsgen: road model grid lists a segment beyond its list");
                const Segment& s = segments[i];
                const Vec2 a{s.x0, s.y0};
                const Vec2 ab = Vec2{s.x1, s.y1} - a;
                const double l2 = dot(ab, ab);
                const Vec2 q =
                    l2 < 1e-18 ? a : a + num::clamp(dot(p - a, ab) / l2, 0.0, 1.0) * ab;
                const double dist = distance(p, q);
                if (dist <= e && (!best || dist < best->first)) best = std::pair{dist, q};
                return true;
            });
            if (cy == hi.y) break;
        }
        if (cx == hi.x) break;
    }
    if (!best) return std::nullopt;
    return std::pair{best->first / stretch, best->second};
}

}  // namespace

std::optional<std::pair<double, Vec2>> Wegmodel::nearest_outline_point(Vec2 p, double radius) const {
    return nearest_segment_point(outline_edges, outline_grid, frame.radius, p, radius);
}

std::optional<std::pair<double, Vec2>> Wegmodel::nearest_centerline_point(Vec2 p, double radius) const {
    return nearest_segment_point(centre_segments, centre_grid, frame.radius, p, radius);
}

double Wegmodel::outline_distance(DVec3 direction, double max) const {
    const auto p = frame.dir_to_plane(normalise(direction));
    if (!p) return max;
    const auto hit = nearest_outline_point(*p, max);
    return hit ? hit->first : max;
}

std::optional<std::pair<double, DVec3>> Wegmodel::nearest_outline_direction(DVec3 direction,
                                                                            double radius) const {
    const auto p = frame.dir_to_plane(normalise(direction));
    if (!p) return std::nullopt;
    if (classify_point(*p) != POINT_OFF_ROAD) return std::nullopt;
    const auto hit = nearest_outline_point(*p, radius);
    if (!hit) return std::nullopt;
    return std::pair{hit->first, frame.plane_to_dir(hit->second)};
}

}  // namespace mirt::core::stadsgen
