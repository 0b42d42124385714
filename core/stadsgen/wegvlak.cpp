// Road areas: node groups and their junctions, the fitting passes that shrink
// or merge junctions, road strips with sidewalks and crossing bands, and
// flattening.
#include "core/stadsgen/wegvlak.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/base/num.h"
#include "core/base/panic.h"

namespace mirt::core::stadsgen {

namespace {

// At most this many fitting passes; a scale is halved only while above the
// floor, so a junction is built at scales 1, 0.5, 0.25 and 0.125 at most.
constexpr int MAX_PASSES = 16;
constexpr double SCALE_FLOOR = 0.13;
// Slack kept between a strip's cut lines.
constexpr double FIT_MARGIN = 0.05;
constexpr double CROSSING_BAND = 4.0;

struct Groups {
    std::vector<std::vector<std::uint32_t>> nodes;  // ascending per group
    std::vector<double> scale;
    std::vector<std::optional<Kruispunt>> junctions;
    std::unordered_map<std::uint32_t, std::size_t> of_node;

    std::size_t group(std::uint32_t node) const {
        const auto it = of_node.find(node);
        if (it == of_node.end()) {
            mirt::panic("stadsgen: edge end " + std::to_string(node) + " without a junction");
        }
        return it->second;
    }
};

// The arm of edge e at node n, or nothing.
const KruispuntArm* arm_for(const Groups& g, std::uint32_t node, std::uint32_t edge,
                            std::size_t* index = nullptr) {
    const auto hit = find_junction_arm(g.junctions, g.of_node, node, edge);
    if (!hit) return nullptr;
    if (index) *index = hit->second;
    return &g.junctions[hit->first]->arms[hit->second];
}

double setback_of(const Groups& g, std::uint32_t node, std::uint32_t edge) {
    std::size_t i = 0;
    if (!arm_for(g, node, edge, &i)) return 0.0;
    return g.junctions[g.group(node)]->setbacks[i];
}

SidewalkSetback sidewalk_setback_of(const Groups& g, std::uint32_t node, std::uint32_t edge) {
    std::size_t i = 0;
    if (!arm_for(g, node, edge, &i)) return {};
    return g.junctions[g.group(node)]->sidewalk_setbacks[i];
}

// Crossing priority of an edge end: 2 when its arm asks for no crossing,
// 1 at a junction of kind 6, else 0.
int crossing_priority(const Groups& g, std::uint32_t node, std::uint32_t edge, bool* wants) {
    std::size_t i = 0;
    *wants = false;
    if (!arm_for(g, node, edge, &i)) return 2;
    const Kruispunt& k = *g.junctions[g.group(node)];
    if (!k.crossings[i]) return 2;
    *wants = true;
    return k.kind == 6 ? 1 : 0;
}

void fitting_passes(const Graaf& graaf, Groups& g) {
    for (int pass = 0; pass < MAX_PASSES; ++pass) {
        std::vector<std::size_t> shrink;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> merges;
        for (const GraafEdge& e : graaf.edges) {
            if (e.alive != 1) continue;
            const std::size_t ga = g.group(e.from);
            const std::size_t gb = g.group(e.to);
            if (ga == gb) continue;
            const double sa = setback_of(g, e.from, e.id);
            const double sb = setback_of(g, e.to, e.id);
            const SidewalkSetback wa = sidewalk_setback_of(g, e.from, e.id);
            const SidewalkSetback wb = sidewalk_setback_of(g, e.to, e.id);
            const double side =
                e.profile.side_allowance > 0.0 ? num::max(wa.left + wb.right, wa.right + wb.left) : 0.0;
            const double need = num::max(sa + sb, side);
            const double len = distance(graaf.pos(e.from), graaf.pos(e.to));
            if (len - FIT_MARGIN >= need) continue;
            if (g.scale[ga] > SCALE_FLOOR || g.scale[gb] > SCALE_FLOOR) {
                for (const std::size_t x : {ga, gb}) {
                    if (g.scale[x] > SCALE_FLOOR &&
                        std::find(shrink.begin(), shrink.end(), x) == shrink.end()) {
                        shrink.push_back(x);
                    }
                }
            } else {
                merges.emplace_back(e.from, e.to);
            }
        }
        if (shrink.empty() && merges.empty()) return;
        for (const std::size_t x : shrink) {
            g.scale[x] *= 0.5;
            g.junctions[x] = Kruispunt::build(graaf, g.nodes[x], g.scale[x]);
        }
        for (const auto& [a, b] : merges) {
            const std::size_t ga = g.group(a);
            const std::size_t gb = g.group(b);
            if (ga == gb) continue;
            for (const std::uint32_t n : g.nodes[gb]) {
                g.of_node[n] = ga;
                g.nodes[ga].push_back(n);
            }
            std::sort(g.nodes[ga].begin(), g.nodes[ga].end());
            g.nodes[gb].clear();
            g.junctions[gb].reset();
            g.scale[ga] = num::min(g.scale[ga], g.scale[gb]);
            g.junctions[ga] = Kruispunt::build(graaf, g.nodes[ga], g.scale[ga]);
        }
    }
}

// The band across the carriageway between distances s0 and s1 from `from`.
Polygon crossing_band(Vec2 from, Vec2 d, double s0, double s1, double sf, double free, double hf,
                      double ht) {
    auto half = [&](double s) { return hf + (s - sf) / num::max(free, 1e-9) * (ht - hf); };
    const Vec2 r = right(d);
    const Vec2 a = from + s0 * d;
    const Vec2 b = from + s1 * d;
    return {a + half(s0) * r, b + half(s1) * r, b - half(s1) * r, a - half(s0) * r};
}

}  // namespace

std::optional<std::pair<std::size_t, std::size_t>> find_junction_arm(
    std::span<const std::optional<Kruispunt>> junctions,
    const std::unordered_map<std::uint32_t, std::size_t>& node_group, std::uint32_t node,
    std::uint32_t edge) {
    const auto it = node_group.find(node);
    if (it == node_group.end()) return std::nullopt;
    const std::size_t g = it->second;
    if (g >= junctions.size() || !junctions[g]) return std::nullopt;
    const auto& arms = junctions[g]->arms;
    for (std::size_t i = 0; i < arms.size(); ++i) {
        if (arms[i].edge == edge && arms[i].node == node) return std::pair{g, i};
    }
    return std::nullopt;
}

Wegvlakken build_wegvlakken(const Graaf& graaf) {
    Wegvlakken out;

    // Every alive node with an alive edge is a group of its own.
    std::vector<std::uint8_t> has_edge(graaf.nodes.size(), 0);
    for (const GraafEdge& e : graaf.edges) {
        if (e.alive != 1) continue;
        if (e.from >= has_edge.size() || e.to >= has_edge.size()) {
            mirt::panic("stadsgen: edge end outside the graph");
        }
        has_edge[e.from] = 1;
        has_edge[e.to] = 1;
    }
    Groups g;
    for (const GraafNode& n : graaf.nodes) {
        if (n.alive != 1 || !has_edge[n.id]) continue;
        g.of_node.emplace(n.id, g.nodes.size());
        g.nodes.push_back({n.id});
        g.scale.push_back(1.0);
        g.junctions.emplace_back(Kruispunt::build(graaf, g.nodes.back(), 1.0));
    }

    fitting_passes(graaf, g);

    // Strips.
    for (const GraafEdge& e : graaf.edges) {
        if (e.alive != 1) continue;
        const std::size_t ga = g.group(e.from);
        const std::size_t gb = g.group(e.to);
        if (ga == gb) continue;
        const double sf = setback_of(g, e.from, e.id);
        const double st = setback_of(g, e.to, e.id);
        const Vec2 pf = graaf.pos(e.from);
        const Vec2 pt = graaf.pos(e.to);
        const double len = distance(pf, pt);
        if (sf + st > len - FIT_MARGIN) {
            out.problems.push_back({WegvlakProblem::Tag::StripTooShort, e.id, len, sf + st});
            continue;
        }
        const Vec2 v = pt - pf;
        const double vl = length(v);
        const Vec2 d = vl < 1e-12 ? Vec2{} : Vec2{v.x / vl, v.y / vl};
        const StreetProfile prof_f = graaf.edge_profile_at(e.id, pf);
        const StreetProfile prof_t = graaf.edge_profile_at(e.id, pt);
        const double hf = 0.5 * prof_f.carriageway;
        const double ht = 0.5 * prof_t.carriageway;
        const double of = hf + prof_f.side_allowance;
        const double ot = ht + prof_t.side_allowance;
        const Vec2 start = pf + sf * d;
        const Vec2 end = pt - st * d;
        const Vec2 rn = right(d);
        const Vec2 ln = left(d);

        RoadStrip strip;
        strip.setback_from = sf;
        strip.setback_to = st;
        strip.edge = e.id;
        if (num::max(hf, ht) > 1e-6) {
            strip.carriageway = {start + hf * rn, end + ht * rn, end - ht * rn, start - hf * rn};
        }

        // Crossing bands.
        bool want_f = false;
        bool want_t = false;
        const int prio_f = crossing_priority(g, e.from, e.id, &want_f);
        const int prio_t = crossing_priority(g, e.to, e.id, &want_t);
        const double free = len - sf - st;
        const bool allowed = free >= 5.0 && num::max(hf, ht) >= 1e-6;
        const bool either = prio_f == 2 || prio_t == 2 || free >= 9.0;
        if (want_f && allowed && (either || prio_f >= prio_t)) {
            strip.crossings.push_back(
                crossing_band(pf, d, sf, sf + CROSSING_BAND, sf, free, hf, ht));
        }
        if (want_t && allowed && (either || prio_f < prio_t)) {
            strip.crossings.push_back(
                crossing_band(pf, d, len - st - CROSSING_BAND, len - st, sf, free, hf, ht));
        }

        // Sidewalks; the outer corners sit on the junctions' sidewalk cut lines.
        const SidewalkSetback wf = sidewalk_setback_of(g, e.from, e.id);
        const SidewalkSetback wt = sidewalk_setback_of(g, e.to, e.id);
        bool too_short = false;
        auto side_quad = [&](Vec2 u, double c, double dd) -> Polygon {
            if (!(of - hf > 1e-6 || ot - ht > 1e-6)) return {};
            if (c + dd > len - FIT_MARGIN) {
                too_short = true;
                return {};
            }
            return {start + hf * u, end + ht * u, pt - dd * d + ot * u, pf + c * d + of * u};
        };
        strip.left_sidewalk = side_quad(ln, wf.left, wt.right);
        strip.right_sidewalk = side_quad(rn, wf.right, wt.left);
        if (too_short) out.problems.push_back({WegvlakProblem::Tag::SidewalkTooShort, e.id, 0.0, 0.0});
        out.strips.push_back(std::move(strip));
    }

    // Junctions by key node.
    for (std::optional<Kruispunt>& k : g.junctions) {
        if (k) out.kruispunten.push_back(std::move(*k));
    }
    std::stable_sort(out.kruispunten.begin(), out.kruispunten.end(),
                     [](const Kruispunt& a, const Kruispunt& b) { return a.key_node < b.key_node; });
    return out;
}

std::vector<Wegvlak> Wegvlakken::flatten() const {
    constexpr std::string_view ASFALT = "asfalt";
    constexpr std::string_view STOEP = "stoep";
    std::vector<Wegvlak> out;
    for (const Kruispunt& k : kruispunten) {
        if (!k.outline.empty()) out.push_back({ASFALT, k.outline, k.islands, std::nullopt});
        for (const Polygon& p : k.corner_sidewalks) {
            if (!p.empty()) out.push_back({STOEP, p, {}, std::nullopt});
        }
        for (const JunctionIsland& island : k.islands) {
            std::optional<std::span<const Vec2>> inner;
            if (!island.inner_ring.empty()) inner = island.inner_ring;
            out.push_back({STOEP, island.curb_ring, {}, inner});
        }
    }
    for (const RoadStrip& s : strips) {
        if (!s.carriageway.empty()) out.push_back({ASFALT, s.carriageway, {}, std::nullopt});
        if (!s.left_sidewalk.empty()) out.push_back({STOEP, s.left_sidewalk, {}, std::nullopt});
        if (!s.right_sidewalk.empty()) out.push_back({STOEP, s.right_sidewalk, {}, std::nullopt});
    }
    return out;
}

}  // namespace mirt::core::stadsgen
