// Lane network build: road lanes, parking spots and zebra crossings per
// carriageway strip, then the junctions; the city-level builder; lane queries.
//
// Sections: [SECTION] Strips, [SECTION] Network, [SECTION] Lane queries
#include "core/verkeer/net.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/base/num.h"
#include "core/base/panic.h"
#include "core/verkeer/bocht.h"
#include "core/verkeer/kruispunt.h"

namespace mirt::core::verkeer {

using stadsgen::distance;
using stadsgen::dot;
using stadsgen::right;

namespace {

constexpr double SPEED_BY_CLASS[] = {3.0, 6.0, 8.5, 11.0, 14.0, 22.0};
// Parking spots lie from this far after a run's start to this far before its end.
constexpr double PARKING_MARGIN = 10.7;
constexpr double PARKING_STEP = 7.4;
// Roads of this kind make industrial lanes.
constexpr std::string_view INDUSTRIAL_KIND = "industrie";

// [SECTION] Strips

void build_strip(VerkeersNet& net, NetBuildMaps& maps, const stadsgen::Graaf& graph,
                 const stadsgen::RoadStrip& strip) {
    const stadsgen::GraafEdge& e = at_index(graph.edges, strip.edge, "edge");
    if (strip.carriageway.size() != 4 || e.road_class == RoadClass::Path) return;
    const Vec2 from = graph.pos(e.from);
    const Vec2 to = graph.pos(e.to);

    const double half = e.profile.carriageway / 2.0;
    const LaneLayout layout = lane_layout(e.profile.carriageway, e.road_class);
    const int n = layout.lanes;
    const double w = layout.width;
    const bool parking = layout.parking;

    const double hmax = num::max(half, 1e-9);
    const double scale_from = graph.edge_profile_at(e.id, from).carriageway / 2.0 / hmax;
    const double scale_to = graph.edge_profile_at(e.id, to).carriageway / 2.0 / hmax;
    const Vec2 dir = unit_or_zero(to - from);
    const Vec2 base_start = from + strip.setback_from * dir;
    const Vec2 base_end = to - strip.setback_to * dir;
    const double parking_offset = (n * w + half) / 2.0;

    struct Run {
        Vec2 start, end, d;
        double s0, s1;
        std::uint8_t flag;
    };
    const Run runs[2] = {{base_start, base_end, dir, scale_from, scale_to, 1},
                         {base_end, base_start, -1.0 * dir, scale_to, scale_from, 0}};
    for (const Run& run : runs) {
        const Vec2 r = right(run.d);
        std::vector<std::uint32_t> made;
        for (int j = 0; j < n; ++j) {
            const double off = (j + 0.5) * w;
            Rijstrook lane;
            lane.points = {run.start + run.s0 * off * r, run.end + run.s1 * off * r};
            lane.cum = cumulative_lengths(lane.points);
            lane.length = lane.cum.back();
            lane.speed_limit = speed_by_class(e.road_class);
            lane.kind = RoadLane{static_cast<std::uint8_t>(j), static_cast<std::uint8_t>(n),
                                 run.flag, e.id};
            lane.index = static_cast<std::uint32_t>(net.lanes.size());
            lane.road_class = e.road_class;
            if (j > 0) {
                lane.inner = lane.index - 1;
                net.lanes.back().outer = lane.index;
            }
            made.push_back(lane.index);
            net.lanes.push_back(std::move(lane));
        }
        maps.lanes_by[{e.id, run.flag}] = std::move(made);
    }
    if (parking) {
        for (const Run& run : runs) {
            const Vec2 r = right(run.d);
            const double lb = num::max(distance(run.start, run.end), 1e-9);
            for (std::uint32_t k = 0;; ++k) {
                const double s = PARKING_MARGIN + PARKING_STEP * k;
                if (!(s <= lb - PARKING_MARGIN)) break;
                const double scale = (s / lb) * (run.s1 - run.s0) + run.s0;
                net.parking.push_back({run.start + s * run.d + scale * parking_offset * r, run.d,
                                       e.id, static_cast<std::uint32_t>(1 - run.flag) + 2 * k});
            }
        }
    }

    // Zebra crossings.
    const double edge_len = distance(from, to);
    const double strip_len = edge_len - strip.setback_from - strip.setback_to;
    const std::vector<std::uint32_t>& fwd = maps.lanes_by[{e.id, 1}];
    const std::vector<std::uint32_t>& bwd = maps.lanes_by[{e.id, 0}];
    for (const stadsgen::Polygon& band : strip.crossings) {
        if (band.size() < 2) continue;
        const double a = num::min(dot(band[0] - from, dir), dot(band[1] - from, dir));
        Zebrapad z;
        z.index = static_cast<std::uint32_t>(net.crossings.size());
        z.edge = e.id;
        auto cut = [&](std::uint32_t lane, double stop_at, double clear_at) {
            net.lanes[lane].crossings.push_back({stop_at, z.index, clear_at});
            z.lanes.push_back({stop_at, lane, clear_at});
        };
        for (const std::uint32_t l : fwd) {
            cut(l, num::max(a - strip.setback_from, 0.0), a + CROSSING_DEPTH - strip.setback_from);
        }
        const double end = (edge_len - strip.setback_to) - a;
        for (const std::uint32_t l : bwd) cut(l, num::max(end - CROSSING_DEPTH, 0.0), end);
        const Vec2 centre = from + (a + CROSSING_DEPTH / 2.0) * dir;
        const double t =
            (a + CROSSING_DEPTH / 2.0 - strip.setback_from) / num::max(strip_len, 1e-9);
        const double scale = scale_from + t * (scale_to - scale_from);
        z.end_a = centre + half * scale * right(dir);
        z.end_b = centre - half * scale * right(dir);
        const std::uint32_t mouth = std::fabs(a - strip.setback_from) < 0.1 ? e.from : e.to;
        maps.crossing_at[{e.id, mouth}] = z.index;
        net.crossings.push_back(std::move(z));
    }
}

// A road lane is industrial when its road is; a junction lane when all the
// lanes it joins are.
void mark_industrial(VerkeersNet& net, const stadsgen::Graaf& graph,
                     std::span<const stadsgen::RoadInput> roads) {
    for (Rijstrook& lane : net.lanes) {
        const RoadLane* r = lane.road_lane();
        if (!r) continue;
        const std::uint32_t road = at_index(graph.edges, r->edge, "edge").road;
        lane.industrial = road < roads.size() && roads[road].type_id == INDUSTRIAL_KIND ? 1 : 0;
    }
    for (Rijstrook& lane : net.lanes) {
        if (!lane.junction_lane()) continue;
        if (lane.predecessors.empty() && lane.successors.empty()) continue;
        bool all = true;
        for (const std::uint32_t p : lane.predecessors)
            all = all && at_index(net.lanes, p, "lane").industrial;
        for (const std::uint32_t s : lane.successors)
            all = all && at_index(net.lanes, s, "lane").industrial;
        lane.industrial = all ? 1 : 0;
    }
}

}  // namespace

LaneLayout lane_layout(double carriageway, RoadClass c) {
    const double half = carriageway / 2.0;
    LaneLayout out;
    out.lanes = std::clamp(num::sat_cast<int>(std::floor(half / MAX_LANE_WIDTH)), 1, MAX_LANES);
    const double left = half - MAX_LANE_WIDTH * out.lanes;
    if (c <= RoadClass::Street) {
        out.parking = left >= PARKING_WIDTH || half - 2.7 * out.lanes >= 2.299999;
    } else if (c == RoadClass::Avenue) {
        out.parking = left >= PARKING_WIDTH;
    }
    out.width = out.parking ? num::min((half - PARKING_WIDTH) / out.lanes, MAX_LANE_WIDTH)
                            : half / out.lanes;
    return out;
}

double speed_by_class(RoadClass c) {
    const auto i = static_cast<std::size_t>(c);
    if (i >= std::size(SPEED_BY_CLASS)) mirt::panic("verkeer: road class " + std::to_string(i));
    return SPEED_BY_CLASS[i];
}

// [SECTION] Network

VerkeersNet VerkeersNet::build(const stadsgen::Graaf& graph, const stadsgen::Wegvlakken& areas) {
    VerkeersNet net;
    NetBuildMaps maps;
    for (std::size_t i = 0; i < areas.strips.size(); ++i) {
        maps.strip_of_edge[areas.strips[i].edge] = i;
        build_strip(net, maps, graph, areas.strips[i]);
    }
    for (const stadsgen::Kruispunt& area : areas.kruispunten) {
        build_junction(net, graph, areas, maps, area,
                       static_cast<std::uint32_t>(net.junctions.size()));
    }
    return net;
}

std::optional<StadsVerkeersnet> build_traffic_net(std::span<const stadsgen::RoadInput> roads,
                                                  double radius) {
    const bool any = std::any_of(roads.begin(), roads.end(),
                                 [](const stadsgen::RoadInput& r) { return r.points.size() >= 2; });
    if (!any) return std::nullopt;
    stadsgen::DVec3 sum;
    for (const stadsgen::RoadInput& r : roads) {
        for (const stadsgen::DVec3& p : r.points) sum = sum + stadsgen::normalise(p);
    }
    if (!(stadsgen::length(sum) >= 1e-9)) return std::nullopt;
    const stadsgen::SurfaceFrame frame = stadsgen::SurfaceFrame::make(sum, radius);
    for (const stadsgen::RoadInput& r : roads) {
        for (const stadsgen::DVec3& p : r.points) {
            if (!(stadsgen::dot(stadsgen::normalise(p), frame.up) >= stadsgen::PLANE_MIN_COSINE)) {
                return std::nullopt;
            }
        }
    }
    StadsVerkeersnet out;
    out.graph = stadsgen::Graaf::from_roads(frame, roads);
    out.road_areas = stadsgen::build_wegvlakken(out.graph);
    out.frame = frame;
    out.net = VerkeersNet::build(out.graph, out.road_areas);
    if (out.net.lanes.empty()) return std::nullopt;
    mark_industrial(out.net, out.graph, roads);
    return out;
}

// [SECTION] Lane queries

std::vector<double> cumulative_lengths(std::span<const Vec2> points) {
    std::vector<double> cum;
    cum.reserve(points.size());
    double s = 0.0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i > 0) s += distance(points[i - 1], points[i]);
        cum.push_back(s);
    }
    return cum;
}

std::pair<Vec2, Vec2> Rijstrook::point_at(double s) const {
    if (points.size() < 2 || cum.size() != points.size()) {
        mirt::panic("verkeer: lane " + std::to_string(index) + " without a polyline");
    }
    s = num::clamp(s, 0.0, length);
    auto it = std::lower_bound(cum.begin(), cum.end(), s,
                               [](double a, double b) { return num::total_cmp(a, b) < 0; });
    std::size_t i = static_cast<std::size_t>(it - cum.begin());
    i = std::clamp<std::size_t>(i, 1, points.size() - 1);
    const double t = num::clamp((s - cum[i - 1]) / num::max(cum[i] - cum[i - 1], 1e-9), 0.0, 1.0);
    const Vec2 a = points[i - 1];
    const Vec2 b = points[i];
    return {a + t * (b - a), unit_or_zero(b - a)};
}

SegmentNearest nearest_on_segment(Vec2 a, Vec2 b, Vec2 p) {
    const Vec2 ab = b - a;
    const double len2 = dot(ab, ab);
    SegmentNearest out;
    if (len2 >= 1e-18) out.t = num::clamp(dot(p - a, ab) / len2, 0.0, 1.0);
    out.point = a + out.t * ab;
    out.distance = distance(out.point, p);
    return out;
}

namespace {

// The nearest segment of a lane of at least two points: its index j (the
// segment from point j - 1 to j) and the nearest point on it; the first
// strictly nearest segment wins.
std::pair<std::size_t, SegmentNearest> nearest_segment(const Rijstrook& lane, Vec2 p) {
    std::size_t best_j = 1;
    SegmentNearest best = nearest_on_segment(lane.points[0], lane.points[1], p);
    for (std::size_t j = 2; j < lane.points.size(); ++j) {
        const SegmentNearest n = nearest_on_segment(lane.points[j - 1], lane.points[j], p);
        if (n.distance < best.distance) {
            best = n;
            best_j = j;
        }
    }
    return {best_j, best};
}

double along(const Rijstrook& lane, std::size_t j, double t) {
    return lane.cum[j - 1] + t * (lane.cum[j] - lane.cum[j - 1]);
}

}  // namespace

double Rijstrook::project(Vec2 p) const {
    if (points.size() < 2) return 0.0;
    const auto [j, n] = nearest_segment(*this, p);
    return along(*this, j, n.t);
}

std::pair<double, double> Rijstrook::project_offset(Vec2 p) const {
    if (points.size() < 2) return {0.0, 0.0};
    const auto [j, n] = nearest_segment(*this, p);
    const Vec2 d = points[j] - points[j - 1];
    const double side = dot(p - n.point, right(d)) < 0.0 ? -1.0 : 1.0;
    return {along(*this, j, n.t), side * n.distance};
}

std::pair<bool, double> Rijstrook::on_lane_at(Vec2 p) const {
    if (points.size() < 2) return {false, 0.0};
    const auto [j, n] = nearest_segment(*this, p);
    return {n.distance <= ON_LANE_REACH, along(*this, j, n.t)};
}

std::optional<LanePoint> nearest_lane_point(std::span<const Rijstrook> lanes, Vec2 p) {
    std::optional<LanePoint> best;
    for (const Rijstrook& lane : lanes) {
        if (lane.is_junction_lane() || lane.points.size() < 2) continue;
        const auto [j, n] = nearest_segment(lane, p);
        if (!best || n.distance < best->distance) {
            best = LanePoint{along(lane, j, n.t), lane.index, n.distance};
        }
    }
    return best;
}

std::vector<std::uint16_t> junction_turn_indices(std::span<const Rijstrook> lanes,
                                                 std::uint32_t lane) {
    std::vector<std::uint16_t> out;
    for (const std::uint32_t s : at_index(lanes, lane, "lane").successors) {
        if (const JunctionLane* j = at_index(lanes, s, "lane").junction_lane())
            out.push_back(j->turn_index);
    }
    return out;
}

}  // namespace mirt::core::verkeer
