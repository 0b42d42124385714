// Junction build: approaches, stop positions, junction lanes shaped along the
// street graph's node clusters, conflict tables and the signal plan.
//
// Sections: [SECTION] Node clusters, [SECTION] Junction lanes,
// [SECTION] Junction build
#include "core/verkeer/kruispunt.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "core/base/num.h"
#include "core/base/panic.h"
#include "core/verkeer/bocht.h"

namespace mirt::core::verkeer {

using stadsgen::cross;
using stadsgen::distance;
using stadsgen::dot;
using stadsgen::right;

namespace {

// Node-cluster merge distances: the corners of a wide junction, and none.
constexpr double CLUSTER_MERGE = 15.0;
constexpr double CLUSTER_NONE = 0.0;
// Movements turning more than this (degrees) at one node are U-turns and dropped.
constexpr double U_TURN_ANGLE = 165.0;
// Movements turning less than this (degrees) go straight on.
constexpr double STRAIGHT_BAND = 35.0;
// Stop positions before a lane's end: plain, and behind a zebra crossing.
constexpr double STOP_BEFORE_END = 0.5;
constexpr double STOP_BEFORE_CROSSING = 5.0;
// Conflict clearances of the two tables.
constexpr double CONFLICT_CLEARANCE = 2.7;
constexpr double WIDE_CLEARANCE = 4.6;
// Handle factors tried while the direct curve leaves the road.
constexpr double HANDLE_FACTORS[] = {1.25, 1.5, 0.8, 1.8, 0.6};

const stadsgen::GraafEdge& edge_of(const stadsgen::Graaf& graph, std::uint32_t e) {
    return at_index(graph.edges, e, "edge");
}

}  // namespace

// [SECTION] Node clusters

std::optional<NodeClusters::Link> ClusterLinkIter::next() {
    while (at_ < edges_.size()) {
        const std::uint32_t id = edges_[at_++];
        const stadsgen::GraafEdge& e = edge_of(graph_, id);
        if (!(distance(graph_.pos(e.from), graph_.pos(e.to)) >= merge_)) continue;
        const auto a = cluster_of_.find(e.from);
        const auto b = cluster_of_.find(e.to);
        if (a == cluster_of_.end() || b == cluster_of_.end() || a->second == b->second) continue;
        return NodeClusters::Link{a->second, id, b->second};
    }
    return std::nullopt;
}

std::optional<NodeClusters::Link> next_cluster_link(ClusterLinkIter& it) { return it.next(); }

NodeClusters cluster_junction_nodes(const stadsgen::Graaf& graph,
                                    std::span<const std::uint32_t> nodes,
                                    std::span<const std::uint32_t> edges, double merge) {
    std::vector<std::size_t> parent(nodes.size());
    for (std::size_t i = 0; i < parent.size(); ++i) parent[i] = i;
    auto find = [&](std::size_t x) {
        while (parent[x] != x) {
            parent[x] = parent[parent[x]];
            x = parent[x];
        }
        return x;
    };
    auto position = [&](std::uint32_t node) -> std::optional<std::size_t> {
        const auto it = std::find(nodes.begin(), nodes.end(), node);
        if (it == nodes.end()) return std::nullopt;
        return static_cast<std::size_t>(it - nodes.begin());
    };
    for (const std::uint32_t id : edges) {
        const stadsgen::GraafEdge& e = edge_of(graph, id);
        const auto a = position(e.from);
        const auto b = position(e.to);
        if (!a || !b) continue;
        if (distance(graph.pos(e.from), graph.pos(e.to)) < merge) {
            const std::size_t ra = find(*a);
            const std::size_t rb = find(*b);
            if (ra != rb) parent[ra] = rb;
        }
    }
    NodeClusters out;
    std::map<std::size_t, std::uint64_t> number;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const std::size_t root = find(i);
        auto [it, added] = number.emplace(root, out.count);
        if (added) ++out.count;
        out.cluster_of.emplace(nodes[i], it->second);
    }
    ClusterLinkIter links(graph, edges, out.cluster_of, merge);
    while (const auto link = next_cluster_link(links)) out.links.push_back(*link);
    return out;
}

std::vector<GuideSegment> guide_path(const NodeClusters& clusters, const stadsgen::Graaf& graph,
                                     std::uint32_t a, std::uint32_t b) {
    const auto ca = clusters.cluster_of.find(a);
    const auto cb = clusters.cluster_of.find(b);
    if (ca == clusters.cluster_of.end() || cb == clusters.cluster_of.end() ||
        ca->second == cb->second || clusters.links.empty()) {
        return {};
    }
    const std::size_t n = clusters.count;
    constexpr double INF = std::numeric_limits<double>::infinity();
    std::vector<double> dist(n, INF);
    std::vector<std::uint8_t> done(n, 0);
    // Predecessor per cluster: (link index, cluster it was reached from).
    std::vector<std::optional<std::pair<std::size_t, std::uint64_t>>> pred(n);
    dist[ca->second] = 0.0;
    while (true) {
        std::optional<std::uint64_t> take;
        for (std::size_t c = 0; c < n; ++c) {
            if (!done[c] && dist[c] < INF && (!take || dist[c] < dist[*take])) take = c;
        }
        if (!take) break;
        done[*take] = 1;
        if (*take == cb->second) break;
        for (std::size_t li = 0; li < clusters.links.size(); ++li) {
            const NodeClusters::Link& l = clusters.links[li];
            std::uint64_t other;
            if (l.a == *take) {
                other = l.b;
            } else if (l.b == *take) {
                other = l.a;
            } else {
                continue;
            }
            const stadsgen::GraafEdge& e = edge_of(graph, l.edge);
            const double d = dist[*take] + distance(graph.pos(e.from), graph.pos(e.to));
            if (d < dist[other]) {
                dist[other] = d;
                pred[other] = {li, *take};
            }
        }
    }
    if (!(dist[cb->second] < INF)) return {};

    // Edges from a to b, each oriented away from the side the path comes from.
    std::vector<std::pair<std::uint32_t, bool>> path;  // (edge, runs from->to)
    for (std::uint64_t c = cb->second; pred[c];) {
        const auto [li, from_cluster] = *pred[c];
        const NodeClusters::Link& l = clusters.links[li];
        path.emplace_back(l.edge, l.a == from_cluster);
        c = from_cluster;
    }
    std::reverse(path.begin(), path.end());

    std::vector<GuideSegment> out;
    for (const auto& [id, forward] : path) {
        const stadsgen::GraafEdge& e = edge_of(graph, id);
        const Vec2 p = graph.pos(forward ? e.from : e.to);
        const Vec2 q = graph.pos(forward ? e.to : e.from);
        const Vec2 d = unit_or_zero(q - p);
        const double w = lane_layout(e.profile.carriageway, e.road_class).width;
        const double setback = num::min(distance(p, q) / 3.0, 6.0);
        const Vec2 side = (w / 2.0) * right(d);
        out.emplace_back(p + setback * d + side, q - setback * d + side);
    }
    return out;
}

std::vector<Vec2> follow_guide(Vec2 p0, Vec2 d0, Vec2 p3, Vec2 d3,
                               std::span<const GuideSegment> guide) {
    std::vector<GuideSegment> segs(guide.begin(), guide.end());
    segs.emplace_back(p3, p3 + d3);
    std::vector<Vec2> out;
    Vec2 at = p0;
    Vec2 dir = d0;
    for (const auto& [a, b] : segs) {
        const Vec2 u = unit_or_zero(b - a);
        const double h = num::max(0.42 * distance(a, at), 0.5);
        for (const Vec2& p : bezier_path(at, dir, a, u, h)) {
            if (out.empty() || !(distance(out.back(), p) <= 1e-6)) out.push_back(p);
        }
        at = b;
        dir = u;
    }
    return out;
}

// [SECTION] Junction lanes

namespace {

// What the junction-lane builder needs of the junction being built.
struct JunctionContext {
    const stadsgen::Graaf& graph;
    const stadsgen::Kruispunt& area;
    Rijvlak drivable;
    NodeClusters merged;    // 15 m clusters
    NodeClusters separate;  // every node its own cluster
    std::uint32_t index = 0;
};

double smallest_circumradius(std::span<const Vec2> path) {
    double r = std::numeric_limits<double>::infinity();
    for (std::size_t i = 2; i < path.size(); ++i) {
        const Vec2 a = path[i - 2];
        const Vec2 b = path[i - 1];
        const Vec2 c = path[i];
        const double cr = cross(b - a, c - a);
        if (!(std::fabs(cr) > 1e-9)) continue;
        r = num::min(r, distance(a, b) * distance(b, c) * distance(c, a) / (2.0 * std::fabs(cr)));
    }
    return r;
}

// Appends one junction lane from lane `in` (of approach a) to lane `out`
// (of approach b), unless a U-turn cannot be placed from other than the
// approach's first incoming lane.
void connect_lanes(VerkeersNet& net, Kruispunt& k, const JunctionContext& ctx, std::uint8_t a,
                   std::uint8_t b, std::uint32_t in, std::uint32_t out, std::uint8_t turn) {
    const Rijstrook& li = at_index(net.lanes, in, "lane");
    const Rijstrook& lo = at_index(net.lanes, out, "lane");
    if (li.points.size() < 2 || lo.points.size() < 2)
        mirt::panic("verkeer: lane without a polyline");
    const Vec2 p0 = li.points.back();
    const Vec2 d0 = unit_or_zero(p0 - li.points[li.points.size() - 2]);
    const Vec2 p3 = lo.points.front();
    const Vec2 d3 = unit_or_zero(lo.points[1] - p3);
    const std::uint32_t node_a = at_index(ctx.area.arms, a, "arm").node;
    const std::uint32_t node_b = at_index(ctx.area.arms, b, "arm").node;

    std::vector<Vec2> path;
    if (turn == TURN_U) {
        UTurn u = u_turn_curve(p0, d0, p3, d3, [&](Vec2 p) { return ctx.drivable.contains(p); });
        if (u.failed &&
            at_index(at_index(k.approaches, a, "approach").incoming, 0, "incoming lane") != in)
            return;
        path = std::move(u.points);
    } else {
        const std::vector<GuideSegment> g = guide_path(ctx.merged, ctx.graph, node_a, node_b);
        std::size_t score = 0;
        if (!g.empty()) {
            path = follow_guide(p0, d0, p3, d3, g);
            score = ctx.drivable.outside_count(path);
        } else {
            const double j = num::max(0.42 * distance(p0, p3), 0.5);
            path = bezier_path(p0, d0, p3, d3, j);
            score = ctx.drivable.outside_count(path);
            for (const double f : HANDLE_FACTORS) {
                if (score == 0) break;
                std::vector<Vec2> alt = bezier_path(p0, d0, p3, d3, f * j);
                const std::size_t s = ctx.drivable.outside_count(alt);
                if (s < score) {
                    path = std::move(alt);
                    score = s;
                }
            }
        }
        if (path.size() > 2 && score > 0) {
            const std::vector<GuideSegment> g2 =
                guide_path(ctx.separate, ctx.graph, node_a, node_b);
            if (!g2.empty()) {
                std::vector<Vec2> alt = follow_guide(p0, d0, p3, d3, g2);
                if (ctx.drivable.outside_count(alt) < score) path = std::move(alt);
            }
        }
    }

    const RoadClass cls = std::min(li.road_class, lo.road_class);
    Rijstrook lane;
    lane.cum = cumulative_lengths(path);
    lane.length = lane.cum.empty() ? 0.0 : lane.cum.back();
    lane.speed_limit =
        num::min(speed_by_class(cls), num::max(2.5, std::sqrt(2.4 * smallest_circumradius(path))));
    lane.points = std::move(path);
    lane.kind = JunctionLane{a, b, turn, static_cast<std::uint16_t>(k.lanes.size()), ctx.index};
    lane.index = static_cast<std::uint32_t>(net.lanes.size());
    lane.road_class = cls;
    lane.successors = {out};
    lane.predecessors = {in};
    at_index(net.lanes, in, "lane").successors.push_back(lane.index);
    at_index(net.lanes, out, "lane").predecessors.push_back(lane.index);
    k.lanes.push_back(lane.index);
    net.lanes.push_back(std::move(lane));
}

}  // namespace

// [SECTION] Junction build

void build_junction(VerkeersNet& net, const stadsgen::Graaf& graph,
                    const stadsgen::Wegvlakken& areas, const NetBuildMaps& maps,
                    const stadsgen::Kruispunt& area, std::uint32_t index) {
    Kruispunt k;
    static const std::vector<std::uint32_t> NONE;
    auto lanes_of = [&](std::uint32_t edge,
                        std::uint8_t flag) -> const std::vector<std::uint32_t>& {
        const auto it = maps.lanes_by.find({edge, flag});
        return it == maps.lanes_by.end() ? NONE : it->second;
    };

    // Approaches and their stop positions.
    for (const stadsgen::KruispuntArm& arm : area.arms) {
        const bool towards = edge_of(graph, arm.edge).to == arm.node;
        Tak t;
        t.incoming = lanes_of(arm.edge, towards ? 1 : 0);
        t.outgoing = lanes_of(arm.edge, towards ? 0 : 1);
        t.direction = arm.dir;
        t.edge = arm.edge;
        t.road_class = arm.road_class;
        const auto c = maps.crossing_at.find({arm.edge, arm.node});
        if (c != maps.crossing_at.end()) {
            t.has_crossing = 1;
            at_index(net.crossings, c->second, "crossing").junction = index;
        }
        const auto approach = static_cast<std::uint8_t>(k.approaches.size());
        for (const std::uint32_t l : t.incoming) {
            Rijstrook& lane = at_index(net.lanes, l, "lane");
            const double before = t.has_crossing ? STOP_BEFORE_CROSSING : STOP_BEFORE_END;
            lane.stop = Stop{num::max(lane.length - before, 0.0), index, approach};
        }
        k.approaches.push_back(std::move(t));
    }

    JunctionContext ctx{graph, area, {}, {}, {}, index};
    ctx.merged = cluster_junction_nodes(graph, area.nodes, area.inner_edges, CLUSTER_MERGE);
    ctx.separate = cluster_junction_nodes(graph, area.nodes, area.inner_edges, CLUSTER_NONE);
    ctx.drivable.main = area.outline;
    for (const stadsgen::JunctionIsland& island : area.islands)
        ctx.drivable.holes.push_back(island.curb_ring);
    for (const Tak& t : k.approaches) {
        const auto s = maps.strip_of_edge.find(t.edge);
        if (s == maps.strip_of_edge.end()) continue;
        const stadsgen::Polygon& c = at_index(areas.strips, s->second, "strip").carriageway;
        if (c.size() > 2) ctx.drivable.extra.push_back(c);
    }

    std::vector<std::uint8_t> active;
    for (std::size_t i = 0; i < k.approaches.size(); ++i) {
        if (!k.approaches[i].incoming.empty() || !k.approaches[i].outgoing.empty()) {
            active.push_back(static_cast<std::uint8_t>(i));
        }
    }

    if (active.size() == 1) {
        const std::uint8_t a = active[0];
        const std::size_t n =
            std::min(k.approaches[a].incoming.size(), k.approaches[a].outgoing.size());
        for (std::size_t i = 0; i < n; ++i) {
            connect_lanes(net, k, ctx, a, a, k.approaches[a].incoming[i],
                          k.approaches[a].outgoing[i], TURN_U);
        }
    } else {
        for (const std::uint8_t a : active) {
            const std::size_t n_in = k.approaches[a].incoming.size();
            if (n_in == 0) continue;
            struct Target {
                std::uint8_t b;
                std::uint8_t turn;
            };
            std::vector<Target> targets;
            for (const std::uint8_t b : active) {
                if (b == a || k.approaches[b].outgoing.empty()) continue;
                const Vec2 in = -1.0 * k.approaches[a].direction;
                const Vec2 out = k.approaches[b].direction;
                const double angle =
                    std::atan2(cross(in, out), dot(in, out)) * 180.0 / std::numbers::pi;
                if (std::fabs(angle) > U_TURN_ANGLE && area.arms[a].node == area.arms[b].node)
                    continue;
                std::uint8_t turn = TURN_STRAIGHT;
                if (!(active.size() == 2 || std::fabs(angle) < STRAIGHT_BAND)) {
                    turn = angle > 0.0 ? TURN_LEFT : TURN_RIGHT;
                }
                targets.push_back({b, turn});
            }
            const bool no_straight =
                std::none_of(targets.begin(), targets.end(),
                             [](const Target& t) { return t.turn == TURN_STRAIGHT; });
            for (const Target& t : targets) {
                const std::size_t m = k.approaches[t.b].outgoing.size();
                std::vector<std::pair<std::size_t, std::size_t>> pairs;
                if (t.turn == TURN_STRAIGHT) {
                    for (std::size_t i = 0; i < std::min(n_in, m); ++i) pairs.emplace_back(i, i);
                } else if (t.turn == TURN_LEFT) {
                    if (no_straight) {
                        for (std::size_t i = 0; i < std::min(m, (n_in + 1) / 2); ++i)
                            pairs.emplace_back(i, i);
                    } else {
                        pairs.emplace_back(0, 0);
                    }
                } else if (no_straight) {
                    const std::size_t count = std::min(m, std::max<std::size_t>(n_in / 2, 1));
                    for (std::size_t i = 0; i < count; ++i)
                        pairs.emplace_back(n_in - 1 - i, m - 1 - i);
                } else {
                    pairs.emplace_back(n_in - 1, m - 1);
                }
                for (const auto& [i, o] : pairs) {
                    connect_lanes(net, k, ctx, a, t.b, k.approaches[a].incoming[i],
                                  k.approaches[t.b].outgoing[o], t.turn);
                }
            }
        }
    }

    std::vector<ConflictItem> items;
    for (const std::uint32_t l : k.lanes) {
        const Rijstrook& lane = at_index(net.lanes, l, "lane");
        items.push_back({lane.points, at_index(lane.predecessors, 0, "predecessor"),
                         at_index(lane.successors, 0, "successor")});
    }
    k.conflicts = conflict_table(items, CONFLICT_CLEARANCE);
    k.wide_conflicts = conflict_table(items, WIDE_CLEARANCE);

    Vec2 centre;
    for (const std::uint32_t n : area.nodes) centre = centre + graph.pos(n);
    if (!area.nodes.empty()) centre = (1.0 / static_cast<double>(area.nodes.size())) * centre;
    k.centre = centre;
    for (const Zebrapad& z : net.crossings) {
        if (z.junction == index) k.crossings.push_back(z.index);
    }
    k.id = area.key_node;
    k.control = area.kind;
    if (k.control == SIGNAL_CONTROL && !k.lanes.empty())
        k.signal_plan = Regeling::build(k, net.lanes);
    net.junctions.push_back(std::move(k));
}

}  // namespace mirt::core::verkeer
