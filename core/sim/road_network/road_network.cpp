// The road network: building it from saved roads, and the road probes.
//
// Sections: [SECTION] Helpers, [SECTION] Build, [SECTION] Cells and hits,
// [SECTION] Deck and probe, [SECTION] Margin tests
#include "core/sim/road_network/road_network.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string_view>

#include "core/base/num.h"
#include "core/base/panic.h"
#include "core/base/vec.h"
#include "core/planet/planet_ground.h"
#include "core/sim/clear_zones.h"
#include "core/sim/road_network/road_model.h"
#include "core/sim/site_grade.h"

namespace mirt::core::sim {

using glm::dvec3;

namespace {

// [SECTION] Helpers

constexpr double INF = std::numeric_limits<double>::infinity();

struct SegDist {
    double distance;  // metres
    double t;
};

// Chord distance from p to the straight segment a-b, scaled by R.
SegDist segment_distance(const dvec3& p, const dvec3& a, const dvec3& b, double R) {
    const dvec3 ab = b - a;
    const double l2 = vec::dot(ab, ab);
    const double t = l2 > 0.0 ? num::clamp(vec::dot(p - a, ab) / l2, 0.0, 1.0) : 0.0;
    return {vec::length(p - a - t * ab) * R, t};
}

std::int64_t cell_coord(double v) { return num::sat_cast<std::int64_t>(std::floor(v)); }

// smin(x, y) = min - max(2 - |x - y|, 0)^2 / 8: rounds the inside corner
// where two roads meet.
double smooth_min(double x, double y) {
    const double k = std::fmax(2.0 - std::fabs(x - y), 0.0);
    return num::min(x, y) - k * k * 0.125;
}

}  // namespace

std::size_t RoadCellHash::operator()(const RoadCellKey& k) const {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (const std::int64_t v : {k.x, k.y, k.z}) {
        h ^= static_cast<std::uint64_t>(v) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    }
    return static_cast<std::size_t>(h);
}

// [SECTION] Build

RoadNetwork RoadNetwork::build(const PlanetGround& ground, std::span<const PlanetRodaRoad> saved,
                               const PlanetRodaSettings& settings) {
    return build_from_roads(ground, resolve_planet_roda_roads(roda_gen_context(settings), saved));
}

RoadNetwork RoadNetwork::build_from_roads(const PlanetGround& ground, std::vector<Road> roads) {
    const double R = ground.radius;
    RoadNetwork net;
    net.radius = R;

    // The road-free ground: no network, and the graded sites without the
    // house pads of city lots.
    auto bare = std::make_shared<PlanetGround>(ground);
    bare->roads = nullptr;
    if (ground.grading) {
        SiteGrading kept = site_grading_new(R);
        for (const GradedSite& s : ground.grading->sites) {
            if (std::string_view(s.id).starts_with("pand:")) continue;
            add_site(kept, s);
        }
        bare->grading = kept.sites.empty() ? nullptr : std::make_shared<const SiteGrading>(std::move(kept));
    }
    net.ground = [bare, R](const dvec3& d) { return R + bare->terrain_height_at(d); };

    std::erase_if(roads, [](const Road& r) { return r.points.size() < 2 || !(r.width > 0.0); });
    for (Road& r : roads) {
        for (dvec3& p : r.points) p = vec::normalise(p);
    }

    std::vector<std::vector<dvec3>> lines;
    lines.reserve(roads.size());
    for (const Road& r : roads) lines.push_back(r.points);
    net.navgraph = NavGraph::build(lines, 0.05 / R, std::numbers::pi);
    net.junctions = road_junctions(net.navgraph, roads, R);

    std::vector<RoadProfile> profiles = road_profiles(roads, net.junctions, net.ground, R);
    net.wegmodel = wegmodel_build(roads, R);
    if (net.wegmodel) {
        const std::vector<CrossingGroup> groups = crossing_height_groups(*net.wegmodel, profiles, R);
        level_crossings(groups, profiles, R);
    }

    const std::size_t count = std::min(profiles.size(), roads.size());
    for (std::size_t r = 0; r < count; ++r) {
        const RoadProfile& prof = profiles[r];
        const double P = roads[r].paved_half_width();
        for (std::size_t k = 1; k < prof.points.size(); ++k) {
            RoadSegment s{prof.points[k - 1], prof.points[k], prof.heights[k - 1], prof.heights[k], r, 0.0};
            const double ea = s.height_a - net.ground(s.a);
            const double eb = s.height_b - net.ground(s.b);
            const double e = std::isnan(ea) ? eb : std::fmax(ea, eb);
            s.reach = P + std::fmax(std::fmin(2.0 * e + 2.0, 16.0), 3.0);
            net.segments.push_back(s);
        }
    }

    for (std::uint64_t i = 0; i < net.segments.size(); ++i) {
        const RoadSegment& s = net.segments[i];
        const double pad = s.reach + 2.0;
        std::int64_t lo[3], hi[3];
        for (int ax = 0; ax < 3; ++ax) {
            lo[ax] = cell_coord((std::min(s.a[ax], s.b[ax]) * R - pad) * 0.0625);
            hi[ax] = cell_coord((std::max(s.a[ax], s.b[ax]) * R + pad) * 0.0625);
        }
        for (std::int64_t x = lo[0]; x <= hi[0]; ++x) {
            for (std::int64_t y = lo[1]; y <= hi[1]; ++y) {
                for (std::int64_t z = lo[2]; z <= hi[2]; ++z) net.cells[{x, y, z}].push_back(i);
            }
        }
    }
    net.roads = std::move(roads);
    return net;
}

double RoadNetwork::ground_radius_at(const dvec3& dir) const { return ground(dir); }

// [SECTION] Cells and hits

RoadCellKey RoadNetwork::cell_of(const dvec3& d) const {
    return {cell_coord(d.x * radius / cell_size), cell_coord(d.y * radius / cell_size),
            cell_coord(d.z * radius / cell_size)};
}

std::span<const std::uint64_t> RoadNetwork::segments_in_cell(const dvec3& dir) const {
    const auto it = cells.find(cell_of(dir));
    if (it == cells.end()) return {};
    return it->second;
}

std::vector<RoadHit> RoadNetwork::hits(const dvec3& dir) const {
    std::vector<RoadHit> out;
    out.reserve(4);
    for (const std::uint64_t i : segments_in_cell(dir)) {
        const RoadSegment& s = segments[i];
        const SegDist sd = segment_distance(dir, s.a, s.b, radius);
        if (!(sd.distance <= s.reach + 2.0)) continue;
        const auto same = std::find_if(out.begin(), out.end(), [&](const RoadHit& h) { return h.road == s.road; });
        if (same == out.end()) {
            out.push_back({s, s.road, sd.distance, sd.t});
        } else if (sd.distance < same->distance) {
            *same = {s, s.road, sd.distance, sd.t};
        }
    }
    if (out.size() > 1) {
        std::stable_sort(out.begin(), out.end(), [](const RoadHit& a, const RoadHit& b) { return a.road < b.road; });
    }
    return out;
}

// [SECTION] Deck and probe

double RoadNetwork::deck_height(const dvec3& dir, std::span<const RoadHit> hs, double f) const {
    double result = f;
    const auto interpolated = [](const RoadHit& h) {
        return h.segment.height_a + (h.segment.height_b - h.segment.height_a) * h.t;
    };
    for (const RoadHit& h : hs) {
        const Road& r = roads[h.road];
        const double P = r.paved_half_width();
        const bool sided = r.sidewalk + r.verge > 0.0;
        const double w = h.segment.reach - P;
        const double x = num::clamp((h.segment.reach + (sided ? 0.6 : 0.0) - h.distance) / w, 0.0, 1.0);
        const double hh = interpolated(h);
        const double target = sided ? (hh + 0.22) - 0.03 : hh;
        const double deck = f + (3.0 - 2.0 * x) * x * x * (target - f);
        result = num::max(result, deck);
    }
    if (!wegmodel) return result;
    const stadsgen::Wegmodel& m = *wegmodel;
    const dvec3 n = vec::normalise(dir);
    const stadsgen::DVec3 nd{n.x, n.y, n.z};
    const double up = vec::dot(nd, m.frame.up);
    if (!(up >= stadsgen::PLANE_MIN_COSINE)) return result;
    const double s = m.frame.radius;
    const stadsgen::Vec2 q{s * vec::dot(m.frame.right, nd) / up, s * vec::dot(m.frame.forward, nd) / up};
    const auto place = locate(m, q);
    if (!place) return result;
    const auto hit_of = [&](std::uint64_t road) -> const RoadHit* {
        for (const RoadHit& h : hs) {
            if (h.road == road) return &h;
        }
        return nullptr;
    };
    double value = std::numeric_limits<double>::quiet_NaN();
    if (place->kind == ModelPlace::Kind::Piece) {
        if (const RoadHit* h = hit_of(piece_road(m, place->index))) value = interpolated(*h);
    } else {
        if (place->index >= m.areas.kruispunten.size()) mirt::panic("road model names a crossing beyond its list");
        const stadsgen::Kruispunt& x = m.areas.kruispunten[place->index];
        double sw = 0.0, swh = 0.0;
        const std::size_t arms = std::min(x.arms.size(), x.setbacks.size());
        for (std::size_t i = 0; i < arms; ++i) {
            const stadsgen::KruispuntArm& arm = x.arms[i];
            const RoadHit* h = hit_of(piece_road(m, arm.edge));
            if (!h) continue;
            const double delta = std::fmax(x.setbacks[i] - stadsgen::dot(q - arm.origin, arm.dir), 0.0);
            const double wgt = 1.0 / ((delta + 0.25) * (delta + 0.25));
            sw += wgt;
            swh += wgt * interpolated(*h);
        }
        if (sw > 0.0) value = swh / sw;
    }
    return num::max(result, value);
}

RoadProbe RoadNetwork::probe(const dvec3& dir, double f) const {
    RoadProbe p{INF, INF, INF, INF, f, 0};
    const std::vector<RoadHit> hs = hits(dir);
    std::optional<RoadModelProbe> model;
    if (wegmodel && !hs.empty()) model = probe_edges(*wegmodel, dir);
    for (const RoadHit& h : hs) {
        const Road& r = roads[h.road];
        const double u = h.distance - r.half_width();
        if (u < p.carriageway) p.road = h.road;
        p.carriageway = num::min(p.carriageway, u);
        p.sidewalk = num::min(p.sidewalk, u - r.sidewalk);
        p.verge = num::min(p.verge, u - r.sidewalk - r.verge);
        p.outer = num::min(p.outer, h.distance - h.segment.reach);
    }
    p.deck = deck_height(dir, hs, f);
    if (model) {
        p.carriageway = model->has_kerb ? model->kerb_distance : (model->region != 0 ? 64.0 : -64.0);
        const double edge = model->has_edge ? model->edge_distance : (model->region == 2 ? 64.0 : -64.0);
        p.sidewalk = edge;
        p.verge = edge;
        return p;
    }
    if (wegmodel || hs.size() < 2) return p;
    const RoadJunction* near = nullptr;
    for (const RoadJunction& j : junctions) {
        if (vec::angle_between(dir, j.dir) * radius < j.radius + 8.0) {
            near = &j;
            break;
        }
    }
    if (!near) return p;
    const auto tangent = [](const RoadSegment& s) { return s.b - vec::dot(s.a, s.b) * s.a; };
    for (std::size_t i = 0; i < hs.size(); ++i) {
        for (std::size_t k = i + 1; k < hs.size(); ++k) {
            const dvec3 ti = tangent(hs[i].segment), tk = tangent(hs[k].segment);
            if (vec::length(ti) <= 1e-9 || vec::length(tk) <= 1e-9) continue;
            if (std::fabs(vec::dot(vec::normalise(ti), vec::normalise(tk))) > 0.95) continue;
            const Road& ri = roads[hs[i].road];
            const Road& rk = roads[hs[k].road];
            const double ui = hs[i].distance - ri.half_width(), uk = hs[k].distance - rk.half_width();
            p.carriageway = num::min(p.carriageway, smooth_min(ui, uk));
            p.sidewalk = num::min(p.sidewalk, smooth_min(ui - ri.sidewalk, uk - rk.sidewalk));
            p.verge = num::min(p.verge, smooth_min(ui - ri.sidewalk - ri.verge, uk - rk.sidewalk - rk.verge));
        }
    }
    return p;
}

RoadProbe RoadNetwork::probe_on_ground(const dvec3& dir) const { return probe(dir, ground_radius_at(dir)); }

double RoadNetwork::deck_on_ground(const dvec3& dir) const { return probe_on_ground(dir).deck; }

// [SECTION] Margin tests

bool RoadNetwork::within_margin(const dvec3& dir, double margin) const {
    for (const std::uint64_t i : segments_in_cell(dir)) {
        const RoadSegment& s = segments[i];
        if (segment_distance(dir, s.a, s.b, radius).distance < roads[s.road].paved_half_width() + 0.6 + margin) {
            return true;
        }
    }
    return false;
}

bool RoadNetwork::covers_point(const dvec3& dir, bool use_reach) const {
    for (const std::uint64_t i : segments_in_cell(dir)) {
        const RoadSegment& s = segments[i];
        const double limit = use_reach ? s.reach : roads[s.road].paved_half_width() + 0.6;
        if (segment_distance(dir, s.a, s.b, radius).distance < limit) return true;
    }
    return false;
}

bool RoadNetwork::road_within(const dvec3& d, double r) const {
    if (segments.empty()) return false;
    if (wegmodel) {
        const RoadModelProbe m = probe_edges(*wegmodel, d);
        if (m.region == 0 || m.region == 1) return true;
        if (m.has_edge) return r > m.edge_distance;
        if (r < 23.0) return false;
    }
    const auto [e1, e2] = vec::dvec3_tangent_basis(d);
    const std::int64_t N = std::max<std::int64_t>(num::sat_cast<std::int64_t>(std::ceil(r / 1.5)), 1);
    for (std::int64_t i = 0; i <= N; ++i) {
        const double c = static_cast<double>(i) * r / static_cast<double>(N);
        if (i == 0) {
            if (probe(d, 0.0).verge <= 0.0) return true;
            continue;
        }
        const std::int64_t K =
            std::max<std::int64_t>(num::sat_cast<std::int64_t>(std::ceil(2.0 * std::numbers::pi * c / 1.5)), 8);
        for (std::int64_t j = 0; j < K; ++j) {
            const double th = 2.0 * std::numbers::pi * static_cast<double>(j) / static_cast<double>(K);
            const dvec3 t = vec::normalise(std::cos(th) * e1 + std::sin(th) * e2);
            const dvec3 q = vec::normalise(std::sin(c / radius) * t + std::cos(c / radius) * d);
            if (probe(q, 0.0).verge <= 0.0) return true;
        }
    }
    return false;
}

bool within_road_margin_filtered(const RoadNetwork* net, const RoadFilter* filter, const dvec3& dir, double m) {
    if (net && !net->segments.empty()) {
        const double m1 = std::fmin(m, 1.5);
        const auto test = [&](std::span<const std::uint64_t> list) {
            for (const std::uint64_t i : list) {
                const RoadSegment& s = net->segments[i];
                const Road& r = net->roads[s.road];
                const double P = r.paved_half_width();
                const bool flagged = filter && i < filter->flags.size() && filter->flags[i] != 0;
                const double limit = flagged ? P + 0.6 + m : std::fmax(P + 0.6 + m1, r.half_width() + m);
                if (segment_distance(dir, s.a, s.b, net->radius).distance < limit) return true;
            }
            return false;
        };
        if (std::fmax(m, 1.5) > 4.0) {
            const RoadCellKey c = net->cell_of(dir);
            for (std::int64_t dx = -1; dx <= 1; ++dx) {
                for (std::int64_t dy = -1; dy <= 1; ++dy) {
                    for (std::int64_t dz = -1; dz <= 1; ++dz) {
                        const auto it = net->cells.find({c.x + dx, c.y + dy, c.z + dz});
                        if (it != net->cells.end() && test(it->second)) return true;
                    }
                }
            }
        } else if (test(net->segments_in_cell(dir))) {
            return true;
        }
    }
    return filter && filter->zones && filter->zones->contains(dir, m);
}

RoadFilter road_filter(std::shared_ptr<const ClearZones> zones, const RoadNetwork* network) {
    RoadFilter f;
    f.zones = std::move(zones);
    if (!f.zones || (f.zones->circles.empty() && f.zones->cells.empty()) || !network) return f;
    f.flags.reserve(network->segments.size());
    for (const RoadSegment& s : network->segments) {
        f.flags.push_back(f.zones->contains(vec::normalise(s.a + s.b), 18.0) ? 1 : 0);
    }
    return f;
}

}  // namespace mirt::core::sim
