// Builds a city's sidewalk network from its roads: strips, corners, crossings, footpaths, graph.
//
// Sections: [SECTION] Helpers, [SECTION] Strips, [SECTION] Junctions,
// [SECTION] Footpaths, [SECTION] Buildings, [SECTION] Plazas, [SECTION] Places,
// [SECTION] Seats, [SECTION] Fallback, [SECTION] Ground, [SECTION] Graph,
// [SECTION] Build
#include "core/stadsleven/stoepnet_bouw.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "core/base/num.h"
#include "core/base/panic.h"
#include "core/base/vec.h"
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

// A building's ground, blocked for the free-point test.
struct Footprint {
    Vec2 centre;
    Vec2 facing;
    double half_depth = 0.0;
    double half_width = 0.0;
};

// The first and last point of a plaza outline, with its source and line.
struct OutlineEnds {
    Vec2 start;
    Vec2 end;
    std::uint32_t source = NO_INDEX;
    std::size_t line = 0;
};

struct Work {
    const Graaf& graaf;
    const stadsgen::Wegvlakken& areas;
    const stadsgen::Wegmodel& model;
    const StoepnetInvoer& input;
    StoepnetBouw bouw;
    std::unordered_map<std::uint64_t, std::uint32_t> strip_map;  // (edge, side) -> strip
    std::unordered_map<std::uint64_t, std::array<std::int64_t, 3>> corner_map;  // (junction, arm) -> lanes
    std::unordered_map<std::uint32_t, std::size_t> edge_area;  // edge -> road strip
    std::vector<Bestemming> destinations;
    std::vector<Footprint> footprints;
    std::vector<IngangVoet> entrance_footprints;  // street entrances, for the seat finder
    std::vector<const stadsgen::RoadSurface*> asphalt;
    std::vector<OutlineEnds> outline_ends;

    const stadsgen::SurfaceFrame& frame() const { return model.frame; }

    // Free of buildings, of the input's obstacles and of asphalt.
    bool is_free_point(Vec2 p) const {
        for (const Footprint& f : footprints) {
            const Vec2 d = p - f.centre;
            if (std::fabs(stadsgen::dot(d, f.facing)) < f.half_depth - 0.05 &&
                std::fabs(stadsgen::dot(d, stadsgen::left(f.facing))) < f.half_width - 0.05) {
                return false;
            }
        }
        if (input.obstacle && input.obstacle(frame().plane_to_dir(p))) return false;
        return !on_asphalt(p);
    }
    bool on_asphalt(Vec2 p) const {
        for (const stadsgen::RoadSurface* a : asphalt) {
            if (a->contains(p.x, p.y)) return true;
        }
        return false;
    }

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

// [SECTION] Buildings

std::optional<Vec2> project(const stadsgen::SurfaceFrame& frame, DVec3 d) {
    return frame.dir_to_plane(stadsgen::normalise(d));
}

std::vector<Vec2> project_points(const stadsgen::SurfaceFrame& frame, std::span<const DVec3> points) {
    std::vector<Vec2> out;
    out.reserve(points.size());
    for (const DVec3& d : points) {
        if (const std::optional<Vec2> p = project(frame, d)) out.push_back(*p);
    }
    return out;
}

Vec2 unit_or_zero(Vec2 d) {
    const double l = stadsgen::length(d);
    return l < 1e-12 ? Vec2{} : d * (1.0 / l);
}

// The nearest strip far line that the building looks at along its facing.
struct FrontHit {
    std::size_t strip = 0;
    double t = 0.0;
    double u = 0.0;
};

std::optional<FrontHit> front_strip(const std::vector<Stoepstrook>& strips, Vec2 c, Vec2 f) {
    std::optional<FrontHit> best;
    for (std::size_t i = 0; i < strips.size(); ++i) {
        const Stoepstrook& s = strips[i];
        if (stadsgen::dot(s.normal, f) > -0.3) continue;
        const Vec2 e = s.far_end - s.far_start;
        const double denom = stadsgen::cross(f, e);
        if (std::fabs(denom) < 1e-12) continue;
        const Vec2 w = s.far_start - c;
        const double t = stadsgen::cross(w, e) / denom;
        const double u = stadsgen::cross(w, f) / denom;
        if (!(t > 1e-9 && u >= -1e-9 && u <= 1.000000001 && t < 60.0)) continue;
        const double v = num::min(u, 1.0);
        if (!(v >= 0.02 && v <= 0.98)) continue;
        if (!best || t < best->t) best = FrontHit{i, t, v};
    }
    return best;
}

void add_buildings(Work& w) {
    const stadsgen::SurfaceFrame& frame = w.frame();
    const double r = w.input.planet_radius;
    for (std::size_t i = 0; i < w.input.buildings.size(); ++i) {
        const PandInvoer& b = w.input.buildings[i];
        const DVec3 ahead = std::cos(1.0 / r) * b.position + std::sin(1.0 / r) * b.facing;
        const std::optional<Vec2> c = project(frame, b.position);
        const std::optional<Vec2> front = project(frame, ahead);
        if (!c || !front) continue;
        const Vec2 f = unit_or_zero(*front - *c);
        const double hw = 0.46 * b.size;
        std::int32_t entrance = -1;
        if (const std::optional<FrontHit> hit = front_strip(w.bouw.strips, *c, f)) {
            const Stoepstrook s = w.bouw.strips[hit->strip];
            w.footprints.push_back({*c, f, hit->t, hw});
            const Vec2 a = s.kerb_start + (s.kerb_end - s.kerb_start) * hit->u;
            const Vec2 e = s.far_start + (s.far_end - s.far_start) * hit->u;
            const Vec2 walk = a + (e - a) * LANE_FRACTIONS[2];
            w.bouw.lines[s.lanes[2]].anchors.push_back(walk);
            push_line(w, {walk, e}, LINE_ENTRANCE, NO_LANE, s.source);
            entrance = static_cast<std::int32_t>(w.bouw.entrances.size());
            w.bouw.entrances.push_back({e, walk, static_cast<std::uint32_t>(i), s.source, unit_or_zero(walk - e)});
            w.entrance_footprints.push_back({e, hit->strip, hw});
        } else {
            w.footprints.push_back({*c, f, hw, hw});
        }
        w.destinations.push_back({b.name, static_cast<float>(c->x), static_cast<float>(c->y), entrance,
                                  building_capacity(b.kind, b.size), b.kind});
    }
}

// [SECTION] Plazas

// The foot of p on a polyline (clamped per segment; the first nearest wins).
Vec2 nearest_on_line(std::span<const Vec2> line, Vec2 p) {
    Vec2 best = line.front();
    double best_d = std::numeric_limits<double>::infinity();
    for (std::size_t j = 0; j + 1 < line.size(); ++j) {
        const Vec2 d = line[j + 1] - line[j];
        const double l2 = stadsgen::dot(d, d);
        const double t = l2 < 1e-18 ? 0.0 : num::clamp(stadsgen::dot(p - line[j], d) / l2, 0.0, 1.0);
        const Vec2 q = line[j] + d * t;
        const double dist = stadsgen::distance(p, q);
        if (dist < best_d) {
            best_d = dist;
            best = q;
        }
    }
    return best;
}

void add_plazas(Work& w) {
    const stadsgen::SurfaceFrame& frame = w.frame();
    for (std::size_t q = 0; q < w.input.plazas.size(); ++q) {
        const PleinInvoer& plaza = w.input.plazas[q];
        const auto building = std::find_if(w.input.buildings.begin(), w.input.buildings.end(),
                                           [&](const PandInvoer& b) { return b.name == plaza.name; });
        if (building == w.input.buildings.end()) continue;
        const auto bi = static_cast<std::uint32_t>(building - w.input.buildings.begin());

        std::vector<std::size_t> made;
        for (const std::vector<DVec3>& path : plaza.paths) {
            std::vector<Vec2> pts = project_points(frame, path);
            if (pts.size() < 2 || !(polyline_length(pts) > 0.3)) continue;
            made.push_back(w.bouw.lines.size());
            push_line(w, std::move(pts), LINE_PATH, NO_LANE, NO_INDEX);
        }
        std::uint32_t source = NO_INDEX;
        std::vector<Vec2> outline = project_points(frame, plaza.outline);
        if (outline.size() >= 2) {
            source = static_cast<std::uint32_t>(w.bouw.sources.size());
            w.bouw.sources.push_back({PLAZA_KEY + q, 1.5, 1, SOURCE_SIDEWALK});
            made.push_back(w.bouw.lines.size());
            w.outline_ends.push_back({outline.front(), outline.back(), source, w.bouw.lines.size()});
            push_line(w, std::move(outline), LINE_SIDEWALK, 1, source);
        }

        // Paths that end on another path or on the outline meet it there.
        for (const std::size_t a : made) {
            for (const std::size_t b : made) {
                if (a == b) continue;
                for (const bool last : {false, true}) {
                    const Looplijn& la = w.bouw.lines[a];
                    const Looplijn& lb = w.bouw.lines[b];
                    if (la.points.size() < 2) continue;
                    const Vec2 p = last ? lb.points.back() : lb.points.front();
                    if (stadsgen::distance(nearest_on_line(la.points, p), p) < 0.05 &&
                        stadsgen::distance(p, la.points.front()) > 0.02 &&
                        stadsgen::distance(p, la.points.back()) > 0.02) {
                        w.bouw.lines[a].anchors.push_back(p);
                    }
                }
            }
        }

        if (source == NO_INDEX) continue;
        const auto dest = std::find_if(w.destinations.begin(), w.destinations.end(),
                                       [&](const Bestemming& d) { return d.name == plaza.name; });
        if (dest == w.destinations.end()) continue;
        for (const auto& [d1, d2] : plaza.gates) {
            const std::optional<Vec2> g1 = project(frame, d1);
            const std::optional<Vec2> g2 = project(frame, d2);
            if (!g1 || !g2) continue;
            push_line(w, {*g2, *g1}, LINE_ENTRANCE, NO_LANE, source);
            if (dest->entrance != -1) continue;
            dest->entrance = static_cast<std::int32_t>(w.bouw.entrances.size());
            w.bouw.entrances.push_back({*g1, *g2, bi, source, unit_or_zero(*g2 - *g1)});
        }
    }
}

// Outlines of different plazas that line up across a short gap are linked,
// unless a long gap crosses asphalt.
void link_plaza_outlines(Work& w) {
    const std::vector<OutlineEnds>& ends = w.outline_ends;
    for (std::size_t i = 0; i < ends.size(); ++i) {
        for (std::size_t j = i + 1; j < ends.size(); ++j) {
            const OutlineEnds& a = ends[i];
            const OutlineEnds& b = ends[j];
            const Vec2 u = unit_or_zero(a.end - a.start);
            const Vec2 v = unit_or_zero(b.end - b.start);
            if (!(std::fabs(stadsgen::dot(u, v)) >= 0.98)) continue;
            Vec2 pi = a.start;
            Vec2 pj = b.start;
            for (const auto& [x, y] : {std::pair{a.start, b.end}, {a.end, b.start}, {a.end, b.end}}) {
                if (stadsgen::distance(x, y) < stadsgen::distance(pi, pj)) {
                    pi = x;
                    pj = y;
                }
            }
            const double d = stadsgen::distance(pi, pj);
            if (!(d < 30.0 && std::fabs(stadsgen::cross(u, pj - pi)) <= 1.2 && d >= 0.02)) continue;
            if (d >= 14.0 && !w.asphalt.empty()) {
                const double n = std::ceil(d);
                bool blocked = false;
                for (double k = 1.0; k < n && !blocked; k += 1.0) blocked = w.on_asphalt(pi + (pj - pi) * (k / n));
                if (blocked) continue;
            }
            push_line(w, {pi, pj}, LINE_SIDEWALK, 1, a.source);
        }
    }
}

// [SECTION] Places

struct AccessCandidate {
    Vec2 point;
    double distance = 0.0;
    std::size_t lane = 0;  // line index
    Vec2 target;
};

// Points spaced along every strip's building-side lane, nearest first.
std::vector<AccessCandidate> lane_candidates(const Work& w, double per_metre, double reach,
                                             const auto& target_of) {
    std::vector<AccessCandidate> out;
    for (const Stoepstrook& s : w.bouw.strips) {
        const Looplijn& lane = w.bouw.lines[s.lanes[2]];
        if (lane.points.size() < 2) continue;
        const Vec2 a = lane.points[0];
        const Vec2 b = lane.points[1];
        const double m = std::floor(stadsgen::distance(a, b) * per_metre);
        for (double j = 1.0; j < m; j += 1.0) {
            const Vec2 p = a + (b - a) * (j / m);
            const Vec2 t = target_of(p);
            const double d = stadsgen::distance(p, t);
            if (d < reach) out.push_back({p, d, s.lanes[2], t});
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const AccessCandidate& x, const AccessCandidate& y) {
        return num::total_cmp(x.distance, y.distance) < 0;
    });
    return out;
}

// The first of at most `limit` candidates whose way to its target is free.
std::optional<AccessCandidate> find_access(const Work& w, const std::vector<AccessCandidate>& candidates,
                                           std::size_t limit) {
    for (std::size_t i = 0; i < candidates.size() && i < limit; ++i) {
        const AccessCandidate& c = candidates[i];
        if (!(c.distance > 0.6)) continue;
        const Vec2 s = c.point + (c.target - c.point) * (0.6 / c.distance);
        const double n = num::max(1.0, std::ceil(2.0 * stadsgen::distance(s, c.target)));
        bool free = true;
        for (double j = 1.0; j <= n && free; j += 1.0) free = w.is_free_point(s + (c.target - s) * (j / n));
        if (free) return c;
    }
    return std::nullopt;
}

void link_access(Work& w, const AccessCandidate& c) {
    w.bouw.lines[c.lane].anchors.push_back(c.point);
    push_line(w, {c.point, c.target}, LINE_PATH, NO_LANE, NO_INDEX);
}

// Polygons of a place: points closer than 1.5 m to the last kept one dropped.
std::vector<std::vector<Vec2>> project_polygons(const stadsgen::SurfaceFrame& frame,
                                                const std::vector<std::vector<DVec3>>& polygons) {
    std::vector<std::vector<Vec2>> out;
    for (const std::vector<DVec3>& poly : polygons) {
        std::vector<Vec2> kept;
        for (const DVec3& d : poly) {
            const std::optional<Vec2> p = project(frame, d);
            if (p && (kept.empty() || stadsgen::distance(kept.back(), *p) > 1.5)) kept.push_back(*p);
        }
        if (!poly.empty() && !kept.empty()) {
            const std::optional<Vec2> last = project(frame, poly.back());
            if (last && stadsgen::distance(kept.back(), *last) > 0.2) {
                kept.push_back(*last);
            }
        }
        if (kept.size() >= 2) out.push_back(std::move(kept));
    }
    return out;
}

constexpr std::size_t PARK_CANDIDATES = 40;
constexpr std::size_t MARKET_CANDIDATES = 60;

void add_park(Work& w, const PlaatsInvoer& place, std::size_t k, Vec2 t0) {
    const std::vector<std::vector<Vec2>> polys = project_polygons(w.frame(), place.polygons);
    const auto source = static_cast<std::uint32_t>(w.bouw.sources.size());
    w.bouw.sources.push_back({PLACE_KEY + k, 0.0, 0, SOURCE_PARK});
    if (polys.empty()) return;
    const Vec2 target = polys.front().front();
    const std::vector<AccessCandidate> candidates =
        lane_candidates(w, 0.5, 60.0, [&](Vec2) { return target; });
    const std::optional<AccessCandidate> access = find_access(w, candidates, PARK_CANDIDATES);

    Plaats out;
    if (access) {
        link_access(w, *access);
        const std::size_t first = w.bouw.lines.size();
        for (std::size_t i = 0; i < polys.size(); ++i) {
            push_line(w, polys[i], LINE_OUTLINE, NO_LANE, source);
            if (i > 0) w.bouw.lines[first].anchors.push_back(polys[i].front());
        }
        std::uint8_t flag = 0;
        for (const auto* list : {&place.gates_1, &place.gates_2}) {
            for (const auto& [d1, d2] : *list) {
                const std::optional<Vec2> g1 = project(w.frame(), d1);
                const std::optional<Vec2> g2 = project(w.frame(), d2);
                if (!g1 || !g2) continue;
                std::size_t line = first;
                Vec2 nearest = polys.front().front();
                double best = std::numeric_limits<double>::infinity();
                for (std::size_t i = 0; i < polys.size(); ++i) {
                    const Vec2 q = nearest_on_line(polys[i], *g1);
                    if (stadsgen::distance(q, *g1) < best) {
                        best = stadsgen::distance(q, *g1);
                        nearest = q;
                        line = first + i;
                    }
                }
                w.bouw.lines[line].anchors.push_back(nearest);
                out.gates.push_back({*g1, unit_or_zero(*g2 - *g1), nearest, flag});
            }
            flag = 1;
        }
        out.access = target;
        out.reached = 1;
    }
    double radius = 0.0;
    for (const Vec2 p : polys.front()) radius = num::max(radius, stadsgen::distance(t0, p));
    out.position = {static_cast<float>(t0.x), static_cast<float>(t0.y)};
    out.radius = static_cast<float>(radius);
    out.source = source;
    out.kind = 1;
    w.bouw.places.push_back(std::move(out));
}

// The 12-gon of radius r round c, when the ground along all its sides is free.
std::optional<std::vector<Vec2>> free_ring(const Work& w, Vec2 c, double r) {
    std::vector<Vec2> ring;
    for (int j = 0; j < 12; ++j) {
        const double a = static_cast<double>(j) * std::numbers::pi / 6.0;
        ring.push_back(c + Vec2{std::cos(a), std::sin(a)} * r);
    }
    for (std::size_t j = 0; j < ring.size(); ++j) {
        const Vec2 a = ring[j];
        const Vec2 b = ring[(j + 1) % ring.size()];
        const double n = num::max(1.0, std::ceil(2.0 * stadsgen::distance(a, b)));
        for (double i = 1.0; i <= n; i += 1.0) {
            if (!w.is_free_point(a + (b - a) * (i / n))) return std::nullopt;
        }
    }
    return ring;
}

void add_market(Work& w, std::size_t k, Vec2 t0, bool park) {
    double radius = 5.0;
    std::optional<std::vector<Vec2>> ring = free_ring(w, t0, 5.0);
    if (!ring) {
        radius = 3.0;
        ring = free_ring(w, t0, 3.0);
    }
    if (!ring) radius = 0.0;
    const std::vector<AccessCandidate> candidates = lane_candidates(w, 0.25, 90.0, [&](Vec2 p) {
        if (!ring) return t0;
        Vec2 best = ring->front();
        for (const Vec2 c : *ring) {
            if (stadsgen::distance(p, c) < stadsgen::distance(p, best)) best = c;
        }
        return best;
    });
    const std::optional<AccessCandidate> access = find_access(w, candidates, MARKET_CANDIDATES);
    const auto source = static_cast<std::uint32_t>(w.bouw.sources.size());
    w.bouw.sources.push_back({PLACE_KEY + k, 0.0, 0, park ? SOURCE_PARK : SOURCE_MARKET});
    Plaats out;
    if (access) {
        link_access(w, *access);
        if (ring) {
            Looplijn l;
            l.points = *ring;
            l.source = source;
            l.closed = 1;
            l.kind = LINE_OUTLINE;
            l.lane = NO_LANE;
            w.bouw.lines.push_back(std::move(l));
        }
        out.access = access->target;
        out.reached = 1;
    }
    out.position = {static_cast<float>(t0.x), static_cast<float>(t0.y)};
    out.radius = static_cast<float>(radius);
    out.source = source;
    out.kind = park ? 1 : 0;
    if (ring) out.ring = std::move(*ring);
    w.bouw.places.push_back(std::move(out));
}

void add_places(Work& w) {
    for (std::size_t k = 0; k < w.input.places.size(); ++k) {
        const PlaatsInvoer& place = w.input.places[k];
        const std::string& id = place.kind_id;
        const bool park = id == "park" || id == "tuin" || id == "plein" || id == "colossus" || id == "reservaat";
        if (!park && id.find("markt") == std::string::npos) continue;
        const std::optional<Vec2> t0 = project(w.frame(), place.position);
        if (!t0) continue;
        if (park && !place.polygons.empty()) {
            add_park(w, place, k, *t0);
        } else {
            add_market(w, k, *t0, park);
        }
    }
}

// [SECTION] Seats

void add_seats(Work& w) {
    StoepnetBouw& b = w.bouw;
    ZitplekInvoer in;
    for (const Stoepstrook& s : b.strips) {
        in.strips.push_back({s.kerb_start, s.kerb_end, s.far_start, s.far_end, s.normal, s.zones[0], s.zones[1],
                             s.zones[2], s.zones[3], s.source, s.road_class});
    }
    for (const Ingang& e : b.entrances) {
        const std::uint8_t kind = w.input.buildings.at(e.building).kind;
        in.entrance_points.push_back({e.facade_point, kind == 1 || kind == 2});
    }
    for (const Oversteek& c : b.crossings) {
        const Looplijn& l = b.lines.at(c.line);
        in.crossing_segments.emplace_back(l.points.at(0), l.points.at(1));
    }
    for (const Stoepplek& s : b.spots) in.spot_points.push_back(s.point);
    in.tree_points = project_points(w.frame(), w.input.tree_points);
    in.furniture_points = project_points(w.frame(), w.input.furniture_points);
    in.bench_points = project_points(w.frame(), w.input.bench_points);
    in.entrance_footprints = w.entrance_footprints;
    for (const Plaats& p : b.places) {
        if (!p.access) continue;
        PlaatsView v{p.ring, {p.position[0], p.position[1]}, p.radius, p.source, p.kind, {}};
        for (const PlaatsPoort& g : p.gates) v.gates.push_back({g.point, g.direction, g.nearest, g.second_list != 0});
        in.place_views.push_back(std::move(v));
    }
    in.is_free = [&w](Vec2 p) { return w.is_free_point(p); };

    Zitplekken seats = find_seats(in);
    const auto attach = [&](const std::optional<std::uint64_t>& strip, const std::vector<ToegangPunt>& access) {
        if (!strip) return;
        const Stoepstrook& s = b.strips.at(*strip);
        for (const ToegangPunt& a : access) b.lines.at(s.lanes.at(a.lane)).anchors.push_back(a.point);
    };
    for (const Bank& bank : seats.banks) attach(bank.strip, bank.access);
    for (const Zitplek& z : seats.spots) attach(z.strip, z.access);
    b.seats_a = std::move(seats.banks);
    b.seats_b = std::move(seats.spots);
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

// [SECTION] Buildings

std::uint16_t building_capacity(std::uint8_t kind, double size) {
    const double z = num::max(size, 4.0);
    double c = 0.0;
    switch (kind) {
        case 1: c = num::min(40.0, num::max(4.0, z * z / 60.0)); break;
        case 2: c = num::min(12.0, num::max(2.0, z / 4.0)); break;
        case 3: c = num::min(16.0, num::max(3.0, z / 3.0)); break;
        default: c = num::min(60.0, num::max(4.0, z * z / 40.0)); break;
    }
    return num::sat_cast<std::uint16_t>(std::round(c));
}

// [SECTION] Fallback

void road_side_lines(std::span<const sim::Road> roads, const stadsgen::SurfaceFrame& frame, StoepnetBouw& bouw) {
    for (std::size_t i = 0; i < roads.size(); ++i) {
        const sim::Road& road = roads[i];
        std::vector<Vec2> pts;
        for (const auto& p : road.points) {
            if (const std::optional<Vec2> q = project(frame, {p.x, p.y, p.z})) pts.push_back(*q);
        }
        if (pts.size() < 2) continue;
        const double d = 0.5 * road.width + 0.5 * num::max(road.sidewalk, 1.6);
        const auto cls = static_cast<std::uint8_t>(stadsgen::road_class_from_name(road.kind));
        const std::size_t m = pts.size();
        for (std::uint64_t j = 0; j < 2; ++j) {
            const double side = j == 0 ? 1.0 : -1.0;
            std::vector<Vec2> line;
            line.reserve(m);
            for (std::size_t k = 0; k < m; ++k) {
                const Vec2 chord = pts[std::min(k + 1, m - 1)] - pts[k - std::min<std::size_t>(k, 1)];
                const double l = stadsgen::length(chord);
                const Vec2 u = l < 1e-12 ? Vec2{} : chord * (1.0 / l);
                line.push_back(pts[k] + stadsgen::left(u) * (side * d));
            }
            const auto source = static_cast<std::uint32_t>(bouw.sources.size());
            bouw.sources.push_back({ROAD_SIDE_KEY + 2 * i + j, 0.0, cls, SOURCE_SIDEWALK});
            Looplijn l;
            l.points = std::move(line);
            l.source = source;
            l.kind = LINE_SIDEWALK;
            l.lane = 1;
            bouw.lines.push_back(std::move(l));
        }
    }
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
    // Length-weighted centre and walk length of each source.
    for (std::size_t i = 0; i < net.sources.size(); ++i) {
        double total = 0.0;
        double walk = 0.0;
        Vec2 sum;
        for (std::uint32_t k = net.source_edge_start[i]; k < net.source_edge_start[i + 1]; ++k) {
            const StoepRand& e = net.edges[net.source_edges[k]];
            const double len = e.length;
            total += len;
            sum = sum + (nodes[e.a] + nodes[e.b]) * (0.5 * len);
            if (e.lane == 1 || (e.lane == NO_LANE && e.kind != LINE_RUNG)) walk += len;
        }
        if (total > 0.0) {
            net.sources[i].cx = static_cast<float>(sum.x / total);
            net.sources[i].cy = static_cast<float>(sum.y / total);
        }
        net.sources[i].walk_length = static_cast<float>(walk);
    }

    // Entrances on nodes at both ends; each names its building's destination.
    std::vector<std::uint32_t> entrance_building;
    for (const Ingang& e : bouw.entrances) {
        const std::optional<std::uint32_t> facade = find_snapped_node(grid, nodes, e.facade_point);
        const std::optional<std::uint32_t> walk = find_snapped_node(grid, nodes, e.walk_point);
        if (!facade || !walk) continue;
        const PandInvoer& building = input.buildings.at(e.building);
        ++net.sources.at(e.source).entrances_by_kind.at(building.kind);
        net.entrances.push_back({{static_cast<float>(e.outward.x), static_cast<float>(e.outward.y)},
                                 e.building, *facade, *walk, e.source});
        entrance_building.push_back(e.building);
    }
    net.destinations = std::move(destinations);
    std::unordered_map<std::string_view, std::uint32_t> by_name;
    for (std::size_t i = 0; i < net.destinations.size(); ++i) {
        by_name[net.destinations[i].name] = static_cast<std::uint32_t>(i);
    }
    for (std::size_t i = 0; i < net.entrances.size(); ++i) {
        const auto it = by_name.find(input.buildings.at(entrance_building[i]).name);
        if (it == by_name.end()) panic("no entry found for key");
        net.entrances[i].destination = it->second;
        net.destinations.at(it->second).entrance = static_cast<std::int32_t>(i);
    }
    group_by_owner(
        net.sources.size(), net.entrances.size(), [&](std::size_t e) { return net.entrances[e].source; },
        net.source_destination_start, net.source_destinations);
    for (std::uint32_t& d : net.source_destinations) d = net.entrances[d].destination;

    for (const Stoepplek& s : bouw.spots) {
        const std::optional<std::uint32_t> node = find_snapped_node(grid, nodes, s.point);
        if (!node) continue;
        net.spots.push_back({{static_cast<float>(s.direction.x), static_cast<float>(s.direction.y)},
                             {static_cast<float>(s.normal.x), static_cast<float>(s.normal.y)},
                             *node,
                             s.source,
                             static_cast<float>(s.width)});
    }

    for (Plaats& p : bouw.places) {
        StoepPlaats out;
        if ((p.reached & 1u) != 0) {
            for (const Vec2 c : p.ring) {
                if (const std::optional<std::uint32_t> n = find_snapped_node(grid, nodes, c)) {
                    out.ring_nodes.push_back(*n);
                }
            }
        } else {
            out.ring_nodes = std::move(p.members);
        }
        out.position = p.position;
        out.radius = p.radius;
        out.source = p.source;
        out.kind = p.kind;
        out.reached = p.reached;
        net.places.push_back(std::move(out));
    }

    const auto seat_height = [&](float x, float y) {
        const Vec2 p{x, y};
        return static_cast<float>(ground.height_at(p, ground.surface_kind(p), input.height, input.height_2));
    };
    const auto node_of = [&](const std::vector<ToegangPunt>& access, std::size_t k) {
        if (access.size() <= k) return -1;
        const std::optional<std::uint32_t> n = find_snapped_node(grid, nodes, access[k].point);
        return n ? static_cast<std::int32_t>(*n) : -1;
    };
    for (const Bank& b : bouw.seats_a) {
        StoepBank out = b.seat;
        out.height = seat_height(out.x, out.y);
        for (std::size_t k = 0; k < 3; ++k) out.node[k] = node_of(b.access, k);
        net.seats_a.push_back(out);
    }
    for (const Zitplek& z : bouw.seats_b) {
        StoepZitplek out = z.seat;
        out.node = node_of(z.access, 0);
        if (out.node == -1) continue;
        out.height = seat_height(out.x, out.y);
        net.seats_b.push_back(out);
    }
    for (std::size_t i = 0; i < net.destinations.size(); ++i) {
        if (net.destinations[i].kind != 0) net.typed_destinations.push_back(static_cast<std::uint32_t>(i));
    }
    net.frame = frame;
    net.fallback = fallback;
    return net;
}

// [SECTION] Build

std::optional<Stoepnet> build_stoepnet(const StoepnetInvoer& input) {
    // The centre of every road's points; points too far from it to project
    // drop out of the streets on their own.
    glm::dvec3 sum{0.0};
    for (const sim::Road& r : input.roads) {
        for (const glm::dvec3& p : r.points) sum += vec::normalise(p);
    }
    if (!(vec::length(sum) > 1e-9)) return std::nullopt;
    const stadsgen::SurfaceFrame frame = stadsgen::SurfaceFrame::make({sum.x, sum.y, sum.z}, input.planet_radius);
    std::optional<Wegmodel> model = sim::wegmodel_in_frame(input.roads, frame);

    Work w{model->graph, model->areas, *model, input, {}, {}, {}, {}, {}, {}, {}, {}};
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
    add_buildings(w);
    add_plazas(w);
    for (const stadsgen::RoadSurface& s : model->surfaces) {
        if (s.kind == stadsgen::SurfaceKind::Asfalt) w.asphalt.push_back(&s);
    }
    link_plaza_outlines(w);
    add_places(w);

    const bool fallback = w.bouw.strips.empty();
    if (fallback) {
        road_side_lines(input.roads, model->frame, w.bouw);
    } else {
        add_seats(w);
    }
    const StoepGrond ground{&*model, model->frame};
    return finish_stoepnet(input, ground, model->frame, fallback, std::move(w.bouw), std::move(w.destinations));
}

}  // namespace mirt::core::stadsleven
