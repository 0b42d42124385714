// Builds a city's sidewalk network from its roads: strips, corners, crossings, footpaths, graph.
//
// Sections: [SECTION] Helpers, [SECTION] Strips, [SECTION] Junctions,
// [SECTION] Footpaths, [SECTION] Ground, [SECTION] Graph, [SECTION] Build
#include "core/stadsleven/stoepnet_bouw.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include "core/base/num.h"
#include "core/base/panic.h"
#include "core/sim/road_network/road_model.h"
#include "core/sim/road_network/road_types.h"
#include "core/stadsgen/graaf.h"
#include "core/stadsgen/kruispunt.h"
#include "core/stadsgen/wegmodel.h"
#include "core/stadsgen/wegvlak.h"
#include "core/verkeer/net.h"

namespace mirt::core::stadsleven {

using stadsgen::Graaf;
using stadsgen::GraafEdge;
using stadsgen::Kruispunt;
using stadsgen::KruispuntArm;
using stadsgen::Polygon;
using stadsgen::RoadStrip;
using stadsgen::Wegmodel;

namespace {

// [SECTION] Helpers

constexpr double RUNG_FIRST = 12.0;
constexpr double RUNG_STEP = 30.0;
constexpr double RUNG_END_GAP = 8.0;
constexpr double CORNER_STEP = 0.8;
constexpr std::size_t CORNER_MAX_STEPS = 96;
constexpr double CONNECT_MIN = 0.02;
constexpr double CONNECT_MAX = 6.0;
constexpr double CROSSING_INTO_BAND = 2.0;
constexpr double SNAP_CELL = 0.02;
constexpr double SNAP_RADIUS = 0.015;
constexpr double ASPHALT_LIFT = 0.09;
constexpr double SIDEWALK_LIFT = 0.22;
constexpr double CLEARANCE_LIMIT = 1.2;

double polyline_length(std::span<const Vec2> line) {
    return line.empty() ? 0.0 : verkeer::cumulative_lengths(line).back();
}

// The point at distance s along the polyline; past the end its last point.
Vec2 point_along(std::span<const Vec2> line, double s) {
    double left = s;
    for (std::size_t i = 1; i < line.size(); ++i) {
        const double seg = stadsgen::distance(line[i - 1], line[i]);
        if (seg >= left) {
            if (seg < 1e-12) return line[i - 1];
            return line[i - 1] + (line[i] - line[i - 1]) * (left / seg);
        }
        left -= seg;
    }
    return line.back();
}

// The foot of p on a line's first segment, kept only clear of both segment
// ends (0.3 m) and near p (0.25 m).
std::optional<Vec2> nearest_on_first_segment(const std::vector<Looplijn>& lines, std::size_t line,
                                             Vec2 p) {
    const Looplijn& l = lines.at(line);
    const Vec2 a = l.points.at(0);
    const Vec2 b = l.points.at(1);
    const Vec2 ab = b - a;
    const double l2 = stadsgen::dot(ab, ab);
    if (l2 < 1e-18) return std::nullopt;
    const double t = num::clamp(stadsgen::dot(p - a, ab) / l2, 0.0, 1.0);
    const double len = std::sqrt(l2);
    const Vec2 foot = a + ab * t;
    if (!(len * t > 0.3 && len * (1.0 - t) > 0.3)) return std::nullopt;
    if (!(stadsgen::distance(foot, p) < 0.25)) return std::nullopt;
    return foot;
}

std::uint64_t strip_key(std::uint32_t edge, std::uint8_t side) {
    return (std::uint64_t{edge} << 1) | side;
}

std::uint64_t arm_key(std::uint32_t junction, std::uint64_t arm) {
    return (std::uint64_t{junction} << 32) ^ arm;
}

struct Work {
    const Graaf& graaf;
    const stadsgen::Wegvlakken& areas;
    StoepnetBouw bouw;
    std::unordered_map<std::uint64_t, std::uint32_t> strip_map;  // (edge, side) -> strip
    std::unordered_map<std::uint64_t, std::array<std::int64_t, 3>> corner_map;  // (junction, arm) -> lanes
    std::unordered_map<std::uint32_t, std::size_t> edge_area;  // edge -> road strip

    const Stoepstrook* strip(std::uint32_t edge, std::uint8_t side) const {
        const auto it = strip_map.find(strip_key(edge, side));
        return it == strip_map.end() ? nullptr : &bouw.strips[it->second];
    }
    // The made lane-0 line of a corner, or none.
    const Looplijn* corner_lane0(std::uint32_t junction, std::uint64_t arm) const {
        const auto it = corner_map.find(arm_key(junction, arm));
        if (it == corner_map.end() || it->second[0] < 0) return nullptr;
        return &bouw.lines[static_cast<std::size_t>(it->second[0])];
    }
    // The side of an arm's edge that lies left of the arm, seen from the junction.
    std::uint8_t left_side(const KruispuntArm& arm) const {
        return graaf.edges.at(arm.edge).from == arm.node ? 0 : 1;
    }
};

void push_line(Work& w, std::vector<Vec2> points, std::uint8_t kind, std::uint8_t lane,
               std::uint32_t source, std::int32_t crossing = -1) {
    Looplijn l;
    l.points = std::move(points);
    l.kind = kind;
    l.lane = lane;
    l.source = source;
    l.crossing = crossing;
    w.bouw.lines.push_back(std::move(l));
}

// [SECTION] Strips

void add_strip(Work& w, const RoadStrip& area, std::uint8_t side, const Polygon& quad) {
    if (quad.size() != 4) return;
    const GraafEdge& edge = w.graaf.edges.at(area.edge);
    const Vec2 p0 = quad[0], p1 = quad[1], p2 = quad[2], p3 = quad[3];
    StoepnetBouw& b = w.bouw;

    const double d03 = stadsgen::distance(p0, p3);
    const double d12 = stadsgen::distance(p1, p2);
    const double width = std::isnan(d12) ? d03 : num::min(d03, d12);
    const auto cls = static_cast<std::uint8_t>(edge.road_class);
    const auto source = static_cast<std::uint32_t>(b.sources.size());
    b.sources.push_back({side + 4ull * area.edge, width, cls, SOURCE_SIDEWALK});

    Stoepstrook s;
    s.kerb_start = p0;
    s.kerb_end = p1;
    s.far_start = p3;
    s.far_end = p2;
    s.source = source;
    s.road_class = cls;
    for (std::size_t k = 0; k < 3; ++k) {
        const double f = LANE_FRACTIONS[k];
        s.lanes[k] = b.lines.size();
        push_line(w, {p0 + (p3 - p0) * f, p1 + (p2 - p1) * f}, LINE_SIDEWALK,
                  static_cast<std::uint8_t>(k), source);
    }

    const double ul = stadsgen::distance(p0, p1);
    const Vec2 u = ul < 1e-12 ? Vec2{} : (p1 - p0) * (1.0 / ul);
    const Vec2 across = p3 - p0;
    s.normal = across.x * u.y > across.y * u.x ? Vec2{u.y, -u.x} : Vec2{-u.y, u.x};

    // Rungs at 12, 42, 72 ... m short of the last 8 m; else one in the middle.
    const Looplijn& mid = b.lines[s.lanes[1]];
    const double len = polyline_length(mid.points);
    std::vector<double> rungs;
    for (double t = RUNG_FIRST; t < len - RUNG_END_GAP; t += RUNG_STEP) rungs.push_back(t / len);
    const bool computed = !rungs.empty();
    if (!computed && len > 2.0) rungs.push_back(0.5);
    for (const double t : rungs) {
        const Vec2 a = p0 + (p1 - p0) * t;
        const Vec2 c = p3 + (p2 - p3) * t;
        std::array<Vec2, 3> q;
        for (std::size_t k = 0; k < 3; ++k) {
            q[k] = a + (c - a) * LANE_FRACTIONS[k];
            b.lines[s.lanes[k]].anchors.push_back(q[k]);
        }
        push_line(w, {q[0], q[1]}, LINE_RUNG, NO_LANE, source);
        push_line(w, {q[1], q[2]}, LINE_RUNG, NO_LANE, source);
        if (computed) b.spots.push_back({q[1], u, s.normal, source, width});
    }

    const stadsgen::StreetProfile& p = edge.profile;
    s.zones = sidewalk_zones({p.outer_strip, p.sidewalk, p.verge, p.curb}, cls, width);
    w.strip_map[strip_key(area.edge, side)] = static_cast<std::uint32_t>(b.strips.size());
    b.strips.push_back(s);
}

// [SECTION] Junctions

void add_corner_lanes(Work& w, const Kruispunt& k, std::uint32_t id) {
    for (std::size_t i = 0; i < k.arms.size() && i < k.corner_sidewalks.size(); ++i) {
        const Polygon& whole = k.corner_sidewalks[i];
        const std::size_t curb = i < k.corner_curb_counts.size() ? k.corner_curb_counts[i] : 0;
        if (whole.empty() || curb == 0 || curb > whole.size()) continue;
        const std::span<const Vec2> near(whole.data(), curb);
        const std::vector<Vec2>& far = k.corner_outer_lines.at(i);
        if (far.empty()) continue;
        const std::size_t o = k.corner_next_arm.at(i);
        const KruispuntArm& ai = k.arms[i];
        const KruispuntArm& ao = k.arms.at(o);
        if (ai.profile.side_allowance <= 1e-6 && ao.profile.side_allowance <= 1e-6) continue;

        double la = polyline_length(near);
        double lb = polyline_length(far);
        if (std::isnan(la)) la = lb;
        if (std::isnan(lb)) lb = la;
        std::size_t n = static_cast<std::size_t>(
            num::clamp(std::ceil(num::max(la, lb) / CORNER_STEP), 0.0, 1e6));
        if (n < 3) n = 2;
        n = std::min(n, CORNER_MAX_STEPS);

        const auto source = static_cast<std::uint32_t>(w.bouw.sources.size());
        w.bouw.sources.push_back({corner_key(id, i),
                                  0.5 * (ai.profile.side_allowance + ao.profile.side_allowance),
                                  static_cast<std::uint8_t>(std::max(ai.road_class, ao.road_class)),
                                  SOURCE_CORNER});
        std::array<std::int64_t, 3> made{-1, -1, -1};
        for (std::size_t lane = 0; lane < 3; ++lane) {
            std::vector<Vec2> kept;
            for (std::size_t step = 0; step <= n; ++step) {
                const double s = num::min(static_cast<double>(step) / static_cast<double>(n), 1.0);
                const Vec2 p = (la < 1e-9 || near.size() == 1) ? near.front() : point_along(near, s * la);
                const Vec2 q = (lb < 1e-9 || far.size() == 1) ? far.front() : point_along(far, s * lb);
                const Vec2 c = p + (q - p) * LANE_FRACTIONS[lane];
                const bool end = step == 0 || s == 1.0;
                if (!end && !kept.empty() && !(stadsgen::distance(c, kept.back()) > 0.05)) continue;
                kept.push_back(c);
            }
            if (kept.size() < 2) continue;
            made[lane] = static_cast<std::int64_t>(w.bouw.lines.size());
            push_line(w, std::move(kept), LINE_CORNER, static_cast<std::uint8_t>(lane), source);
        }
        w.corner_map[arm_key(id, i)] = made;
    }
}

// The end of a lane nearer to a point; the last on a tie.
Vec2 nearer_end(const Looplijn& lane, Vec2 p) {
    const Vec2 first = lane.points.front();
    const Vec2 last = lane.points.back();
    return stadsgen::distance(first, p) < stadsgen::distance(last, p) ? first : last;
}

void add_corner_connectors(Work& w, const Kruispunt& k, std::uint32_t id) {
    for (std::size_t i = 0; i < k.arms.size() && i < k.corner_next_arm.size(); ++i) {
        if (w.corner_lane0(id, i) != nullptr) continue;
        const std::size_t o = k.corner_next_arm[i];
        if (o == i || o >= k.arms.size()) continue;
        const KruispuntArm& ai = k.arms[i];
        const KruispuntArm& ao = k.arms[o];
        if (ai.profile.side_allowance <= 1e-6 || ao.profile.side_allowance <= 1e-6) continue;
        const Stoepstrook* s1 = w.strip(ai.edge, w.left_side(ai));
        const Stoepstrook* s2 = w.strip(ao.edge, static_cast<std::uint8_t>(1 - w.left_side(ao)));
        if (s1 == nullptr || s2 == nullptr) continue;
        const Stoepstrook a = *s1;
        const Stoepstrook b = *s2;
        for (std::size_t m = 0; m < 3; ++m) {
            const Vec2 pa = nearer_end(w.bouw.lines[a.lanes[m]], ai.origin);
            const Vec2 pb = nearer_end(w.bouw.lines[b.lanes[m]], ao.origin);
            const double d = stadsgen::distance(pa, pb);
            if (d > CONNECT_MIN && d < CONNECT_MAX) {
                push_line(w, {pa, pb}, LINE_CORNER, static_cast<std::uint8_t>(m), a.source);
            }
        }
    }
}

void push_crossing(Work& w, std::vector<Vec2> points, const Kruispunt& k, std::uint32_t id,
                   std::size_t arm, std::uint8_t flag) {
    const Vec2 d0 = k.arms.front().dir;
    const Vec2 di = k.arms[arm].dir;
    Oversteek o;
    o.line = w.bouw.lines.size();
    o.junction = id;
    o.arm = static_cast<std::uint8_t>(arm);
    o.square = std::fabs(stadsgen::dot(d0, di)) < 0.707 ? 1 : 0;
    o.type6 = k.kind == 6 ? 1 : 0;
    o.arm_flag = flag;
    push_line(w, std::move(points), LINE_CROSSING, NO_LANE, NO_INDEX,
              static_cast<std::int32_t>(w.bouw.crossings.size()));
    w.bouw.crossings.push_back(o);
}

void add_crossings(Work& w, const Kruispunt& k, std::uint32_t id) {
    for (std::size_t i = 0; i < k.arms.size() && i < k.crossings.size(); ++i) {
        if (k.crossings[i] == 0) continue;
        const KruispuntArm& arm = k.arms[i];
        const double h = arm.half_width();
        if (!(h > 1e-6)) continue;
        const auto area = w.edge_area.find(arm.edge);
        if (area == w.edge_area.end()) continue;
        const double along = (i < k.setbacks.size() ? k.setbacks[i] : 0.0) + CROSSING_INTO_BAND;
        const Vec2 p = arm.origin + arm.dir * along;
        bool inside = false;
        for (const Polygon& band : w.areas.strips[area->second].crossings) {
            if (stadsgen::point_in_ring(p, band)) {
                inside = true;
                break;
            }
        }
        if (!inside) continue;

        const double walk = arm.profile.side_allowance;
        if (walk > 1e-6) {
            const std::uint8_t first = w.left_side(arm);
            const Stoepstrook* s1 = w.strip(arm.edge, first);
            const Stoepstrook* s2 = w.strip(arm.edge, static_cast<std::uint8_t>(1 - first));
            if (s1 == nullptr || s2 == nullptr) continue;
            const Vec2 t = stadsgen::left(arm.dir);
            const double r = h + 0.5 * walk;
            const std::size_t l1 = s1->lanes[0];
            const std::size_t l2 = s2->lanes[0];
            const std::optional<Vec2> f1 = nearest_on_first_segment(w.bouw.lines, l1, p + t * r);
            const std::optional<Vec2> f2 = nearest_on_first_segment(w.bouw.lines, l2, p - t * r);
            if (!f1 || !f2) continue;
            w.bouw.lines[l1].anchors.push_back(*f1);
            w.bouw.lines[l2].anchors.push_back(*f2);
            push_crossing(w, {*f1, *f2}, k, id, i, k.crossings[i]);
        } else {
            std::size_t j = k.arms.size();
            for (std::size_t c = 0; c < k.corner_next_arm.size(); ++c) {
                if (k.corner_next_arm[c] == i) {
                    j = c;
                    break;
                }
            }
            if (j == k.arms.size()) continue;
            const Looplijn* from = w.corner_lane0(id, j);
            const Looplijn* to = w.corner_lane0(id, i);
            if (from == nullptr || to == nullptr) continue;
            push_crossing(w, {from->points.back(), to->points.front()}, k, id, i, 1);
        }
    }
}

// [SECTION] Footpaths

void link_footpath_end(Work& w, std::uint32_t edge, std::uint32_t node, Vec2 end) {
    for (std::size_t kj = 0; kj < w.areas.kruispunten.size(); ++kj) {
        const Kruispunt& k = w.areas.kruispunten[kj];
        if (std::find(k.nodes.begin(), k.nodes.end(), node) == k.nodes.end()) continue;
        const std::uint32_t id = k.key_node;
        std::size_t x = k.arms.size();
        for (std::size_t a = 0; a < k.arms.size(); ++a) {
            if (k.arms[a].edge == edge && k.arms[a].node == node) {
                x = a;
                break;
            }
        }
        if (x == k.arms.size()) return;
        const bool paths_only = std::all_of(k.arms.begin(), k.arms.end(), [](const KruispuntArm& a) {
            return a.road_class == stadsgen::RoadClass::Path;
        });
        if (paths_only) {
            if (k.arms.size() > 1) push_line(w, {end, w.graaf.pos(node)}, LINE_PATH, NO_LANE, NO_INDEX);
            return;
        }
        if (const Looplijn* c = w.corner_lane0(id, x);
            c != nullptr && stadsgen::distance(c->points.front(), end) > 0.05) {
            push_line(w, {end, c->points.front()}, LINE_PATH, NO_LANE, NO_INDEX);
        }
        for (std::size_t y = 0; y < k.corner_next_arm.size(); ++y) {
            if (k.corner_next_arm[y] != x) continue;
            if (const Looplijn* c = w.corner_lane0(id, y);
                c != nullptr && stadsgen::distance(c->points.back(), end) > 0.05) {
                push_line(w, {end, c->points.back()}, LINE_PATH, NO_LANE, NO_INDEX);
            }
            break;
        }
        return;
    }
}

void add_footpaths(Work& w) {
    for (const RoadStrip& area : w.areas.strips) {
        const GraafEdge& edge = w.graaf.edges.at(area.edge);
        if (edge.road_class != stadsgen::RoadClass::Path || area.carriageway.size() != 4) continue;
        const Polygon& q = area.carriageway;
        const Vec2 m0 = (q[0] + q[3]) * 0.5;
        const Vec2 m1 = (q[1] + q[2]) * 0.5;
        const double len = stadsgen::distance(m0, m1);
        const double r = num::min(0.02 / num::max(len, 0.04), 0.5);
        const Vec2 a = m0 + (m1 - m0) * r;
        const Vec2 b = m1 + (m0 - m1) * r;
        if (stadsgen::distance(a, b) >= 0.05) push_line(w, {a, b}, LINE_PATH, NO_LANE, NO_INDEX);
        link_footpath_end(w, edge.id, edge.from, a);
        link_footpath_end(w, edge.id, edge.to, b);
    }
}

// [SECTION] Graph

struct CellHash {
    std::size_t operator()(const std::pair<std::int64_t, std::int64_t>& c) const {
        const auto x = static_cast<std::uint64_t>(c.first) * 0x9E3779B97F4A7C15ull;
        return static_cast<std::size_t>(x ^ (static_cast<std::uint64_t>(c.second) + 0x632BE59BD9B4E019ull +
                                             (x << 6) + (x >> 2)));
    }
};

using SnapGrid = std::unordered_map<std::pair<std::int64_t, std::int64_t>, std::vector<std::uint32_t>, CellHash>;

std::pair<std::int64_t, std::int64_t> snap_cell(Vec2 p) {
    return {num::sat_cast<std::int64_t>(std::floor(p.x / SNAP_CELL)),
            num::sat_cast<std::int64_t>(std::floor(p.y / SNAP_CELL))};
}

// The first node of the nine cells round p nearer than 1.5 cm.
std::optional<std::uint32_t> find_snapped_node(const SnapGrid& grid, const std::vector<Vec2>& nodes,
                                               Vec2 p) {
    if (grid.empty()) return std::nullopt;
    const auto [cx, cy] = snap_cell(p);
    for (std::int64_t dx = -1; dx <= 1; ++dx) {
        for (std::int64_t dy = -1; dy <= 1; ++dy) {
            const auto it = grid.find({num::wrapping_add(cx, dx), num::wrapping_add(cy, dy)});
            if (it == grid.end()) continue;
            for (const std::uint32_t n : it->second) {
                if (stadsgen::distance(nodes.at(n), p) < SNAP_RADIUS) return n;
            }
        }
    }
    return std::nullopt;
}

std::uint32_t snap(SnapGrid& grid, std::vector<Vec2>& nodes, Vec2 p) {
    if (const std::optional<std::uint32_t> n = find_snapped_node(grid, nodes, p)) return *n;
    const auto n = static_cast<std::uint32_t>(nodes.size());
    nodes.push_back(p);
    grid[snap_cell(p)].push_back(n);
    return n;
}

struct Entry {
    double s = 0.0;
    Vec2 p;
};

void convert_line(const Looplijn& line, SnapGrid& grid, std::vector<Vec2>& nodes,
                  std::unordered_set<std::uint64_t>& seen, std::vector<StoepRand>& edges,
                  std::vector<StoepOversteek>& crossings) {
    const std::vector<Vec2>& pts = line.points;
    const std::vector<double> cum = verkeer::cumulative_lengths(pts);
    std::vector<Entry> entries;
    entries.reserve(pts.size() + line.anchors.size() + 1);
    for (std::size_t i = 0; i < pts.size(); ++i) entries.push_back({cum[i], pts[i]});
    if (pts.size() >= 2) {
        for (const Vec2 a : line.anchors) {
            double best = std::numeric_limits<double>::infinity();
            double s = 0.0;
            for (std::size_t j = 0; j + 1 < pts.size(); ++j) {
                const Vec2 d = pts[j + 1] - pts[j];
                const double l2 = stadsgen::dot(d, d);
                const double t = l2 < 1e-18 ? 0.0 : num::clamp(stadsgen::dot(a - pts[j], d) / l2, 0.0, 1.0);
                const double dist = stadsgen::distance(a, pts[j] + d * t);
                if (dist < best) {
                    best = dist;
                    s = cum[j] + t * std::sqrt(l2);
                }
            }
            entries.push_back({s, a});
        }
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& x, const Entry& y) { return num::total_cmp(x.s, y.s) < 0; });
    if (line.closed == 1) entries.push_back({std::numeric_limits<double>::max(), pts.at(0)});

    std::vector<std::uint32_t> ids;
    ids.reserve(entries.size());
    for (const Entry& e : entries) ids.push_back(snap(grid, nodes, e.p));
    for (std::size_t i = 1; i < ids.size(); ++i) {
        const std::uint32_t na = ids[i - 1];
        const std::uint32_t nb = ids[i];
        if (na == nb) continue;
        const std::uint64_t key = (std::uint64_t{std::min(na, nb)} << 32) | std::max(na, nb);
        if (!seen.insert(key).second) continue;
        const auto index = static_cast<std::int32_t>(edges.size());
        edges.push_back({na, nb, static_cast<float>(stadsgen::distance(nodes[na], nodes[nb])), line.source,
                         line.crossing, line.lane, line.kind});
        if (line.crossing != -1) crossings.at(static_cast<std::size_t>(line.crossing)).edge = index;
    }
}

// Free width beside the midpoint on one side, in steps of 0.1 m up to the limit.
float side_clearance(double limit, Vec2 m, Vec2 n, const StoepGrond& ground, std::uint8_t kind, Vec2 a,
                     Vec2 b, double side) {
    if (!(limit > 0.0)) return 0.0f;
    double d = 0.0;
    while (true) {
        const double next = d + 0.1;
        const Vec2 p = m + n * (side * next);
        if (ground.surface_kind(p) != kind || ground.surface_kind(p + (a - m) * 0.9) != kind ||
            ground.surface_kind(p + (b - m) * 0.9) != kind) {
            return static_cast<float>(d);
        }
        d = next;
        if (!(next < limit)) return static_cast<float>(next);
    }
}

// A start-offset list of the owners' items: start[i]..start[i + 1].
template <typename OwnerOf>
void group_by_owner(std::size_t owners, std::size_t items, OwnerOf owner_of,
                    std::vector<std::uint32_t>& start, std::vector<std::uint32_t>& list) {
    start.assign(owners + 1, 0);
    for (std::size_t i = 0; i < items; ++i) {
        const std::uint32_t o = owner_of(i);
        if (o < owners) ++start[o + 1];
    }
    for (std::size_t o = 0; o < owners; ++o) start[o + 1] += start[o];
    list.assign(start.back(), 0);
    std::vector<std::uint32_t> fill(start.begin(), start.end() - 1);
    for (std::size_t i = 0; i < items; ++i) {
        const std::uint32_t o = owner_of(i);
        if (o < owners) list[fill[o]++] = static_cast<std::uint32_t>(i);
    }
}

}  // namespace

// [SECTION] Strips

std::array<double, 4> sidewalk_zones(const std::array<double, 4>& edge_zones, std::uint8_t road_class,
                                     double width) {
    const double sum = edge_zones[0] + edge_zones[1] + edge_zones[2] + edge_zones[3];
    if (sum > 1e-6) {
        return {edge_zones[0] * width / sum, edge_zones[1] * width / sum, edge_zones[2] * width / sum,
                edge_zones[3] * width / sum};
    }
    const double a = num::max(width, 0.0);
    if (!(a > 1e-9)) return {0.0, 0.0, 0.0, 0.0};
    if (road_class <= 1) return {0.0, a, 0.0, 0.0};
    if (road_class == 5) {
        const double k = num::min(0.25 * a, 0.5);
        return {0.0, 0.0, a - k, k};
    }
    struct Caps {
        double kerb, walking, furniture, frontage;
    };
    static constexpr Caps CAPS[3] = {{0.2, 1.5, 0.9, 0.3}, {0.3, 1.8, 1.2, 0.45}, {0.5, 2.4, 1.5, 0.6}};
    const Caps& c = CAPS[std::min<std::uint8_t>(road_class, 4) - 2];
    const double k = num::min(c.kerb, 0.1 * a);
    double r = a - k;
    double wk = num::min(c.walking, r);
    r -= wk;
    double f = num::min(c.furniture, r);
    r -= f;
    if (f < 0.5) {
        wk += f;
        f = 0.0;
    }
    double g = num::min(c.frontage, r);
    r -= g;
    if (r > 0.0) {
        if (f > 0.0) {
            const double e = num::max(0.0, num::min(2.0 - f, r / 4.0));
            f += e;
            r -= e;
        }
        wk += 2.0 * r / 3.0;
        g += r / 3.0;
    }
    return {g, wk, f, k};
}

// [SECTION] Ground

std::uint8_t StoepGrond::surface_kind(Vec2 p) const {
    if (model == nullptr || model->surfaces.empty()) return GROUND_OFF_ROAD;
    return model->classify_point(p);
}

double StoepGrond::height_at(Vec2 p, std::uint8_t kind, const HeightFn& h1, const HeightFn& h2) const {
    const DVec3 d = frame.plane_to_dir(p);
    if (kind == GROUND_ASPHALT) return h1(d) + ASPHALT_LIFT;
    if (kind == GROUND_SIDEWALK) return h1(d) + SIDEWALK_LIFT;
    return h2 ? h2(d) : h1(d);
}

std::vector<ProfielPunt> StoepGrond::height_profile(Vec2 a, Vec2 b, const HeightFn& h1,
                                                    const HeightFn& h2) const {
    const double len = stadsgen::distance(a, b);
    const auto at = [&](double t) { return a + (b - a) * t; };
    struct Break {
        double t;
        std::uint8_t kind;
    };
    const std::size_t n = static_cast<std::size_t>(num::max(1.0, std::ceil(num::min(2.0 * len, 1e6))));
    std::vector<std::uint8_t> kinds(n + 1);
    for (std::size_t i = 0; i <= n; ++i) kinds[i] = surface_kind(at(static_cast<double>(i) / n));
    std::vector<Break> breaks{{0.0, kinds[0]}};
    for (std::size_t i = 0; i < n; ++i) {
        if (kinds[i] == kinds[i + 1]) continue;
        double lo = static_cast<double>(i) / n;
        double hi = static_cast<double>(i + 1) / n;
        while ((hi - lo) * len > 0.01) {
            const double mid = 0.5 * (lo + hi);
            if (surface_kind(at(mid)) == kinds[i]) {
                lo = mid;
            } else {
                hi = mid;
            }
        }
        breaks.push_back({lo, kinds[i]});
        breaks.push_back({hi, kinds[i + 1]});
    }
    breaks.push_back({1.0, kinds[n]});

    struct Sample {
        double t;
        std::uint8_t kind;
        double h;
    };
    std::vector<Sample> pts;
    const auto sample = [&](double t, std::uint8_t kind) { return Sample{t, kind, height_at(at(t), kind, h1, h2)}; };
    pts.push_back(sample(breaks[0].t, breaks[0].kind));
    for (std::size_t i = 1; i < breaks.size(); ++i) {
        const Break& p = breaks[i - 1];
        const Break& q = breaks[i];
        if (p.kind == q.kind) {
            const auto m = static_cast<std::size_t>(num::max(1.0, std::ceil(0.5 * (q.t - p.t) * len)));
            for (std::size_t k = 1; k < m; ++k) pts.push_back(sample(p.t + (q.t - p.t) * k / m, p.kind));
        }
        pts.push_back(sample(q.t, q.kind));
    }
    for (int pass = 0; pass < 6; ++pass) {
        std::vector<Sample> next{pts.front()};
        bool inserted = false;
        for (std::size_t i = 1; i < pts.size(); ++i) {
            const Sample& p = pts[i - 1];
            const Sample& q = pts[i];
            if (p.kind == q.kind && (q.t - p.t) * len > 0.5) {
                for (const double f : {0.5, 0.25, 0.75}) {
                    const Sample s = sample(p.t + (q.t - p.t) * f, p.kind);
                    if (std::fabs(s.h - (p.h + (q.h - p.h) * f)) > 0.02) {
                        next.push_back(f == 0.5 ? s : sample(p.t + (q.t - p.t) * 0.5, p.kind));
                        inserted = true;
                        break;
                    }
                }
            }
            next.push_back(q);
        }
        pts = std::move(next);
        if (!inserted) break;
    }
    std::vector<ProfielPunt> out;
    out.reserve(pts.size());
    for (const Sample& s : pts) out.push_back({static_cast<float>(s.t * len), static_cast<float>(s.h)});
    return out;
}

// [SECTION] Graph

Stoepnet finish_stoepnet(const StoepnetInvoer& input, const StoepGrond& ground,
                         const stadsgen::SurfaceFrame& frame, bool fallback, StoepnetBouw bouw,
                         std::vector<Bestemming> destinations) {
    Stoepnet net;
    for (const Oversteek& o : bouw.crossings) {
        net.crossings.push_back({-1, o.junction, o.arm, o.square, o.type6, o.arm_flag});
    }

    SnapGrid grid;
    std::vector<Vec2> nodes;
    std::unordered_set<std::uint64_t> seen;
    for (const Looplijn& line : bouw.lines) convert_line(line, grid, nodes, seen, net.edges, net.crossings);

    std::vector<StoepOversteek> kept;
    for (const StoepOversteek& c : net.crossings) {
        if (c.edge == -1) continue;
        net.edges.at(static_cast<std::size_t>(c.edge)).crossing = static_cast<std::int32_t>(kept.size());
        kept.push_back(c);
    }
    net.crossings = std::move(kept);

    net.nodes.reserve(nodes.size());
    for (const Vec2 p : nodes) {
        const std::uint8_t kind = ground.surface_kind(p);
        net.nodes.push_back({static_cast<float>(p.x), static_cast<float>(p.y),
                             static_cast<float>(ground.height_at(p, kind, input.height, input.height_2))});
    }

    net.edge_profile_start.push_back(0);
    for (const StoepRand& e : net.edges) {
        const Vec2 a = nodes[e.a];
        const Vec2 b = nodes[e.b];
        const std::vector<ProfielPunt> profile = ground.height_profile(a, b, input.height, input.height_2);
        net.edge_profile.insert(net.edge_profile.end(), profile.begin(), profile.end());
        net.edge_profile_start.push_back(static_cast<std::uint32_t>(net.edge_profile.size()));
        const Vec2 m = (a + b) * 0.5;
        const Vec2 d = b - a;
        const double dl = stadsgen::length(d);
        const Vec2 n = dl < 1e-12 ? Vec2{-0.0, 0.0} : Vec2{-d.y / dl, d.x / dl};
        const std::uint8_t kind = ground.surface_kind(m);
        net.edge_clearance.push_back({side_clearance(CLEARANCE_LIMIT, m, n, ground, kind, a, b, 1.0),
                                      side_clearance(CLEARANCE_LIMIT, m, n, ground, kind, a, b, -1.0)});
    }

    // Each edge is listed at a and at b, in edge order.
    net.node_edge_start.assign(net.nodes.size() + 1, 0);
    for (const StoepRand& e : net.edges) {
        ++net.node_edge_start[e.a + 1];
        ++net.node_edge_start[e.b + 1];
    }
    for (std::size_t i = 0; i < net.nodes.size(); ++i) net.node_edge_start[i + 1] += net.node_edge_start[i];
    net.node_edges.assign(net.node_edge_start.back(), 0);
    {
        std::vector<std::uint32_t> fill(net.node_edge_start.begin(), net.node_edge_start.end() - 1);
        for (std::size_t i = 0; i < net.edges.size(); ++i) {
            net.node_edges[fill[net.edges[i].a]++] = static_cast<std::uint32_t>(i);
            net.node_edges[fill[net.edges[i].b]++] = static_cast<std::uint32_t>(i);
        }
    }

    for (const LijnBron& s : bouw.sources) {
        StoepBron b;
        b.key = s.key;
        b.width = static_cast<float>(s.width);
        b.road_class = s.road_class;
        b.kind = s.kind;
        net.sources.push_back(b);
    }
    group_by_owner(
        net.sources.size(), net.edges.size(),
        [&](std::size_t e) { return net.edges[e].kind == LINE_ENTRANCE ? NO_INDEX : net.edges[e].source; },
        net.source_edge_start, net.source_edges);
    for (const Stoepplek& s : bouw.spots) {
        const std::optional<std::uint32_t> node = find_snapped_node(grid, nodes, s.point);
        if (!node) continue;
        net.spots.push_back({{static_cast<float>(s.direction.x), static_cast<float>(s.direction.y)},
                             {static_cast<float>(s.normal.x), static_cast<float>(s.normal.y)},
                             *node,
                             s.source,
                             static_cast<float>(s.width)});
    }
    net.destinations = std::move(destinations);
    net.source_destination_start.assign(net.sources.size() + 1, 0);
    for (std::size_t i = 0; i < net.destinations.size(); ++i) {
        if (net.destinations[i].kind != 0) net.typed_destinations.push_back(static_cast<std::uint32_t>(i));
    }
    net.frame = frame;
    net.fallback = fallback;
    return net;
}

// [SECTION] Build

std::optional<Stoepnet> build_stoepnet(const StoepnetInvoer& input) {
    std::optional<Wegmodel> model = sim::wegmodel_build(input.roads, input.planet_radius);
    if (!model) return std::nullopt;

    Work w{model->graph, model->areas, {}, {}, {}, {}};
    for (std::size_t i = 0; i < w.areas.strips.size(); ++i) w.edge_area[w.areas.strips[i].edge] = i;
    for (const RoadStrip& area : w.areas.strips) {
        add_strip(w, area, 0, area.left_sidewalk);
        add_strip(w, area, 1, area.right_sidewalk);
    }
    for (const Kruispunt& k : w.areas.kruispunten) {
        add_corner_lanes(w, k, k.key_node);
        add_corner_connectors(w, k, k.key_node);
        add_crossings(w, k, k.key_node);
    }
    add_footpaths(w);

    const bool fallback = w.bouw.strips.empty();
    const StoepGrond ground{&*model, model->frame};
    return finish_stoepnet(input, ground, model->frame, fallback, std::move(w.bouw), {});
}

}  // namespace mirt::core::stadsleven
