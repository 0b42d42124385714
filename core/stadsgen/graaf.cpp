// The street graph: projection of planet roads, road insertion with snapping,
// crossing splits and shared-stretch merging; road classes and profiles.
#include "core/stadsgen/graaf.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "core/base/num.h"
#include "core/base/panic.h"

namespace mirt::core::stadsgen {

// [SECTION] Road class

namespace {

struct ClassName {
    std::string_view name;
    RoadClass road_class;
};

constexpr std::array<ClassName, 16> CLASS_NAMES{{
    {"pad", RoadClass::Path},
    {"path", RoadClass::Path},
    {"voetpad", RoadClass::Path},
    {"steeg", RoadClass::Alley},
    {"alley", RoadClass::Alley},
    {"local", RoadClass::Local},
    {"wijkstraat", RoadClass::Local},
    {"woonstraat", RoadClass::Local},
    {"laan", RoadClass::Avenue},
    {"avenue", RoadClass::Avenue},
    {"hoofdweg", RoadClass::Avenue},
    {"boulevard", RoadClass::Avenue},
    {"snelweg", RoadClass::Highway},
    {"highway", RoadClass::Highway},
    {"motorway", RoadClass::Highway},
    {"straat", RoadClass::Street},
}};

}  // namespace

RoadClass road_class_from_name(std::string_view kind) {
    for (const ClassName& c : CLASS_NAMES) {
        if (c.name == kind) return c.road_class;
    }
    return RoadClass::Street;
}

// [SECTION] Street profile

namespace {

// Caps of the curb, sidewalk, verge and outer strip of the town classes.
struct ProfileCaps {
    double curb;
    double sidewalk;
    double verge;
    double outer;
};

constexpr ProfileCaps LOCAL_CAPS{0.2, 1.5, 0.9, 0.3};
constexpr ProfileCaps STREET_CAPS{0.3, 1.8, 1.2, 0.45};
constexpr ProfileCaps AVENUE_CAPS{0.5, 2.4, 1.5, 0.6};

void divide_town_profile(StreetProfile& p, double v, const ProfileCaps& caps) {
    p.curb = num::min(caps.curb, 0.1 * v);
    double rest = v - p.curb;
    const double a = num::min(caps.sidewalk, rest);
    rest -= a;
    const double b = num::min(caps.verge, rest);
    rest -= b;
    if (b < 0.5) {
        p.verge = 0.0;
        p.sidewalk = a + b;
    } else {
        p.verge = b;
        p.sidewalk = a;
    }
    p.outer_strip = num::min(caps.outer, rest);
    rest -= p.outer_strip;
    if (rest > 0.0) {
        if (p.verge > 0.0) {
            const double grow = num::max(0.0, num::min(2.0 - p.verge, 0.25 * rest));
            p.verge += grow;
            rest -= grow;
        }
        p.sidewalk += 2.0 / 3.0 * rest;
        p.outer_strip += 1.0 / 3.0 * rest;
    }
}

}  // namespace

StreetProfile StreetProfile::scaled(double s) const {
    return {outer_strip * s, sidewalk * s,       verge * s,       curb * s,
            carriageway * s, side_allowance * s, corner_reach * s};
}

StreetProfile street_profile(RoadClass road_class, double carriageway, double sidewalk,
                             double verge) {
    StreetProfile p;
    p.carriageway = carriageway;
    p.side_allowance = sidewalk + verge;
    p.corner_reach = num::min(9.0, num::max(1.5, 0.6 * carriageway));
    const double v = num::max(sidewalk + verge, 0.0);
    if (!(v > 1e-9)) return p;
    switch (road_class) {
        case RoadClass::Path:
        case RoadClass::Alley:
            p.sidewalk = v;
            break;
        case RoadClass::Highway:
            p.curb = num::min(0.25 * v, 0.5);
            p.verge = v - p.curb;
            break;
        case RoadClass::Local:
            divide_town_profile(p, v, LOCAL_CAPS);
            break;
        case RoadClass::Street:
            divide_town_profile(p, v, STREET_CAPS);
            break;
        case RoadClass::Avenue:
            divide_town_profile(p, v, AVENUE_CAPS);
            break;
    }
    return p;
}

// [SECTION] Graph

namespace {

[[noreturn]] void bad_id(std::string_view what, std::uint64_t id, std::size_t count) {
    mirt::panic("stadsgen: " + std::string(what) + " id " + std::to_string(id) +
                " outside the graph (" + std::to_string(count) + ")");
}

Vec2 closest_on_segment(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 ab = b - a;
    const double l2 = dot(ab, ab);
    if (l2 < 1e-18) return a;
    const double t = num::clamp(dot(p - a, ab) / l2, 0.0, 1.0);
    return a + t * ab;
}

}  // namespace

Graaf Graaf::from_roads(const SurfaceFrame& frame, std::span<const RoadInput> roads) {
    Graaf g;
    g.projected = true;
    g.frame = frame;
    g.snap_radius = 1.0;
    g.extension_reach = 0.0;
    g.split_snap = 1.0;
    g.sharp_angle = 20.0;
    std::vector<Vec2> plane;
    for (std::size_t i = 0; i < roads.size(); ++i) {
        const RoadInput& road = roads[i];
        const RoadClass road_class = road_class_from_name(road.type_id);
        plane.clear();
        for (const DVec3& p : road.points) {
            if (const auto q = frame.dir_to_plane(normalise(p))) plane.push_back(*q);
        }
        if (plane.size() < 2 || !(road.carriageway_width > 0.0)) continue;
        // Infinite widths would carry infinities into every polygon.
        if (!std::isfinite(road.carriageway_width) || !std::isfinite(road.sidewalk_width) ||
            !std::isfinite(road.verge_width)) {
            continue;
        }
        const StreetProfile profile = street_profile(road_class, road.carriageway_width,
                                                     road.sidewalk_width, road.verge_width);
        g.insert_road(plane, road_class, profile, static_cast<std::uint32_t>(i));
    }
    return g;
}

Vec2 Graaf::pos(std::uint32_t node) const {
    if (node >= nodes.size()) bad_id("node", node, nodes.size());
    return {nodes[node].x, nodes[node].y};
}

std::vector<std::uint32_t> Graaf::edges_at(std::uint32_t node) const {
    std::vector<std::uint32_t> out;
    for (const GraafEdge& e : edges) {
        if (e.alive == 1 && (e.from == node || e.to == node)) out.push_back(e.id);
    }
    return out;
}

std::optional<std::pair<std::uint32_t, Vec2>> Graaf::nearest_edge_point(Vec2 p,
                                                                         double radius) const {
    std::optional<std::pair<std::uint32_t, Vec2>> best;
    double best_d = 0.0;
    for (const GraafEdge& e : edges) {
        if (e.alive != 1) continue;
        const Vec2 q = closest_on_segment(p, pos(e.from), pos(e.to));
        const double d = distance(p, q);
        if (d <= radius && (!best || d < best_d)) {
            best = std::pair{e.id, q};
            best_d = d;
        }
    }
    return best;
}

std::uint32_t Graaf::split_edge(std::uint32_t edge, Vec2 p) {
    if (edge >= edges.size()) bad_id("edge", edge, edges.size());
    const GraafEdge old = edges[edge];
    const double half = 0.5 * split_snap;
    if (distance(p, pos(old.from)) < half) return old.from;
    if (distance(p, pos(old.to)) < half) return old.to;
    const auto node = static_cast<std::uint32_t>(nodes.size());
    nodes.push_back({p.x, p.y, node, 1});
    edges[edge].alive = 0;
    const auto first = static_cast<std::uint32_t>(edges.size());
    edges.push_back({edge, old.profile, first, old.from, node, old.road, 1, old.road_class});
    edges.push_back({edge, old.profile, first + 1, node, old.to, old.road, 1, old.road_class});
    return node;
}

std::vector<std::uint32_t> Graaf::insert_road(std::span<const Vec2> points, RoadClass road_class,
                                              const StreetProfile& profile, std::uint32_t road) {
    std::vector<std::uint32_t> chain;
    if (points.size() < 2) return chain;
    const double r = snap_radius;

    // Points to nodes: an existing node, a split of a nearby edge, or a new node.
    std::vector<std::uint32_t> path;
    for (const Vec2& p : points) {
        std::optional<std::uint32_t> node;
        double node_d = 0.0;
        for (const GraafNode& n : nodes) {
            if (n.alive != 1) continue;
            const double d = distance(p, Vec2{n.x, n.y});
            if (d <= r && (!node || d < node_d)) {
                node = n.id;
                node_d = d;
            }
        }
        if (!node) {
            if (const auto hit = nearest_edge_point(p, r)) node = split_edge(hit->first, hit->second);
        }
        if (!node) {
            node = static_cast<std::uint32_t>(nodes.size());
            nodes.push_back({p.x, p.y, *node, 1});
        }
        if (path.empty() || path.back() != *node) path.push_back(*node);
    }

    struct Stop {
        double t;
        std::uint32_t node;
    };
    struct Crossing {
        double t;
        std::uint32_t edge;
        double u;
    };
    std::vector<Stop> stops;
    std::vector<Crossing> crossings;
    for (std::size_t k = 0; k + 1 < path.size(); ++k) {
        const std::uint32_t a = path[k];
        const std::uint32_t b = path[k + 1];
        if (a == b) continue;
        const Vec2 pa = pos(a);
        const Vec2 d = pos(b) - pa;
        const double d2 = dot(d, d);
        stops.assign({{0.0, a}, {1.0, b}});

        // Nodes lying on the segment.
        if (!(d2 < 1e-18)) {
            for (const GraafNode& n : nodes) {
                if (n.alive != 1 || n.id == a || n.id == b) continue;
                const Vec2 pn{n.x, n.y};
                const double t = num::clamp(dot(pn - pa, d) / d2, 0.0, 1.0);
                if (t > 0.0 && t < 1.0 && distance(pa + t * d, pn) <= r) stops.push_back({t, n.id});
            }
        }

        // Crossings with alive edges, all collected before any split.
        crossings.clear();
        const double tol = 1e-12 * num::max(length(d), 1.0);
        for (const GraafEdge& e : edges) {
            if (e.alive != 1 || e.from == a || e.from == b || e.to == a || e.to == b) continue;
            const Vec2 ef = pos(e.from);
            const Vec2 ev = pos(e.to) - ef;
            const Vec2 w = ef - pa;
            const double den = cross(d, ev);
            if (std::fabs(den) < tol * num::max(length(ev), 1.0)) continue;
            const double t = cross(w, ev) / den;
            const double u = cross(w, d) / den;
            if (t >= -1e-9 && t <= 1.000000001 && u >= -1e-9 && u <= 1.000000001) {
                crossings.push_back({num::clamp(t, 0.0, 1.0), e.id, num::clamp(u, 0.0, 1.0)});
            }
        }
        for (const Crossing& c : crossings) {
            if (edges[c.edge].alive != 1) continue;
            // Copies: a split below grows the edge list.
            const std::uint32_t e_from = edges[c.edge].from;
            const std::uint32_t e_to = edges[c.edge].to;
            const Vec2 ef = pos(e_from);
            const Vec2 pt = ef + c.u * (pos(e_to) - ef);
            bool near_end = false;
            for (const Stop& s : stops) {
                if ((s.node == e_from || s.node == e_to) && distance(pos(s.node), pt) <= r) {
                    near_end = true;
                    break;
                }
            }
            if (near_end) continue;
            const std::uint32_t node = split_edge(c.edge, pt);
            stops.push_back({c.t, node});
        }

        std::stable_sort(stops.begin(), stops.end(), [](const Stop& x, const Stop& y) {
            return num::total_cmp(x.t, y.t) < 0;
        });
        std::size_t kept = 0;
        for (std::size_t i = 0; i < stops.size(); ++i) {
            if (kept > 0 && stops[kept - 1].node == stops[i].node) continue;
            stops[kept++] = stops[i];
        }
        stops.resize(kept);

        // Edges between consecutive stops: merge into an existing edge or add one.
        for (std::size_t i = 0; i + 1 < stops.size(); ++i) {
            const std::uint32_t p = stops[i].node;
            const std::uint32_t q = stops[i + 1].node;
            if (p == q) continue;
            GraafEdge* shared = nullptr;
            for (GraafEdge& e : edges) {
                if (e.alive == 1 && ((e.from == p && e.to == q) || (e.from == q && e.to == p))) {
                    shared = &e;
                    break;
                }
            }
            if (shared) {
                shared->road_class = std::max(shared->road_class, road_class);
                if (profile.corridor_half_width() > shared->profile.corridor_half_width()) {
                    shared->profile = profile;
                }
                chain.push_back(shared->id);
            } else {
                const auto id = static_cast<std::uint32_t>(edges.size());
                edges.push_back({std::nullopt, profile, id, p, q, road, 1, road_class});
                chain.push_back(id);
            }
        }
    }
    return chain;
}

StreetProfile Graaf::edge_profile_at(std::uint32_t edge, Vec2 p) const {
    if (edge >= edges.size()) bad_id("edge", edge, edges.size());
    const GraafEdge& e = edges[edge];
    if (!projected) return e.profile;
    const Vec2 v = pos(e.to) - pos(e.from);
    const double len = length(v);
    const Vec2 d = len < 1e-12 ? Vec2{} : Vec2{v.x / len, v.y / len};
    const double g = length(p);
    double factor = 1.0;
    if (!(g < 1e-9)) {
        const double rr = frame.radius;
        const double l = g * g / (rr * rr) + 1.0;
        const double o = num::clamp((d.x * p.y - d.y * p.x) / g, -1.0, 1.0);
        factor = std::sqrt((1.0 - o * o) * std::sqrt(l) * std::sqrt(l) + (l * o) * (l * o));
    }
    return e.profile.scaled(factor);
}

}  // namespace mirt::core::stadsgen
