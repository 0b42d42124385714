// The street-and-block generator driver, its lot probes and the city build
// entry.
#include "core/stadsgen/spel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string_view>

#include "core/base/env.h"
#include "core/base/num.h"
#include "core/sim/cube_cells.h"
#include "core/sim/roda_lots.h"
#include "core/stadsgen/blok.h"
#include "core/stadsgen/graaf.h"
#include "core/stadsgen/kavel.h"

namespace mirt::core::stadsgen {

namespace {

// The deepest industrial building of the city kit's catalogue, metres.
constexpr double KIT_INDUSTRIAL_MAX_DEPTH = 28.0;
constexpr double MIN_LOT_SIZE = 4.0;

glm::dvec3 to_glm(DVec3 v) { return {v.x, v.y, v.z}; }
DVec3 from_glm(const glm::dvec3& v) { return {v.x, v.y, v.z}; }

std::string cell_key_of(DVec3 dir, std::int64_t n) { return sim::cube_cell_key(cube_cell_of_dir(to_glm(dir), n)); }

double angle(DVec3 a, DVec3 b) { return vec::angle_between(a, b); }

// Block scale from the mean of its outline points.
double block_scale(const Blok& b, double radius) {
    Vec2 m{};
    if (!b.outline.empty()) {
        for (const Vec2 p : b.outline) m = m + p;
        m = (1.0 / static_cast<double>(b.outline.size())) * m;
    }
    const double q = 1.0 + dot(m, m) / (radius * radius);
    return (std::sqrt(q) + q) / 2.0;
}

// The nearest hit parameter of the ray from o along d on the ring's sides.
std::optional<double> ray_on_ring(Vec2 o, Vec2 d, std::span<const Vec2> ring) {
    std::optional<double> best;
    const std::size_t n = ring.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2 a = ring[i];
        const Vec2 side = ring[(i + 1) % n] - a;
        const double den = cross(d, side);
        if (std::fabs(den) < 1e-12) continue;
        const Vec2 w = a - o;
        const double t = cross(w, side) / den;
        const double u = cross(w, d) / den;
        if (!(t > 1e-9) || u < -1e-9 || u > 1.000000001) continue;
        if (!best || t < *best) best = t;
    }
    return best;
}

// The frontage segment nearest to m, the earlier one on a tie.
const FrontSegment& nearest_front(const Kavel& lot, Vec2 m) {
    const FrontSegment* best = &lot.frontage.front();
    double best_d = std::numeric_limits<double>::infinity();
    for (const FrontSegment& f : lot.frontage) {
        const Vec2 ab = f.end - f.start;
        const double l2 = dot(ab, ab);
        double d;
        if (l2 < 1e-18) {
            d = distance(m, f.start);
        } else {
            const double t = std::clamp(dot(m - f.start, ab) / l2, 0.0, 1.0);
            d = distance(m, f.start + t * ab);
        }
        if (d < best_d) {
            best_d = d;
            best = &f;
        }
    }
    return *best;
}

std::int64_t samples_of(double half) {
    const double c = std::ceil(half);
    if (!(c >= 1.0)) return 1;
    return num::sat_cast<std::int64_t>(c);
}

struct Sizes {
    double width = 0.0;
    double depth = 0.0;
    double s_max = 0.0;
    double d_cap = 0.0;
};

Sizes sizes(bool roda_kit, double w) {
    if (roda_kit) return {40.0, 40.0, 40.0, 32.0};
    return {0.85 * w, 2.0 * w, 1.2 * w, 9.5};
}

}  // namespace

// [SECTION] Probes

bool wegvlak_contains(const Wegvlak& area, Vec2 p) {
    if (!point_in_ring(p, area.outline)) return false;
    for (const JunctionIsland& island : area.holes) {
        if (point_in_ring(p, island.curb_ring)) return false;
    }
    if (area.inner_ring && point_in_ring(p, *area.inner_ring)) return false;
    return true;
}

std::uint8_t LotProbes::zone_at(DVec3 dir) const {
    const std::string key = cell_key_of(dir, cells_per_face);
    const auto it = zone_map.find(key);
    if (it != zone_map.end() && it->second <= 2) return it->second;
    if (road_cells && road_cells->contains(key)) return ZONE_ROAD_CELL;
    return ZONE_UNPAINTED;
}

bool LotProbes::wide_lot_zone(Vec2 p) const {
    const auto it = zone_map.find(cell_key_of(frame.plane_to_dir(p), cells_per_face));
    return it != zone_map.end() && it->second == 2;
}

std::uint8_t LotProbes::nearest_zone_around(const CubeCell& cell) const {
    static constexpr std::int64_t OFFSETS[5][2] = {{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto& [di, dj] : OFFSETS) {
        const CubeCell nb = sim::cube_cell_neighbor_center(cell, di, dj, cells_per_face);
        const std::uint8_t z = zone_at(from_glm(sim::cube_cell_center_dir(nb, cells_per_face)));
        if (z < ZONE_UNPAINTED) return z;
    }
    return ZONE_ROAD_CELL;
}

namespace {

constexpr double BUCKET = 16.0;
constexpr double MAX_BUCKET_SPAN = 64.0;

std::uint64_t bucket_key(std::int64_t ix, std::int64_t iy) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(ix)) << 32) |
           static_cast<std::uint32_t>(iy);
}

bool in_box(const RoadSurfaceBox& s, Vec2 p) {
    return p.x >= s.min_x && p.x <= s.max_x && p.y >= s.min_y && p.y <= s.max_y;
}

}  // namespace

void LotProbes::index_surfaces() {
    buckets.clear();
    unbucketed.clear();
    for (std::uint32_t k = 0; k < surfaces.size(); ++k) {
        const RoadSurfaceBox& s = surfaces[k];
        const double x0 = std::floor(s.min_x / BUCKET);
        const double x1 = std::floor(s.max_x / BUCKET);
        const double y0 = std::floor(s.min_y / BUCKET);
        const double y1 = std::floor(s.max_y / BUCKET);
        if (!(x1 - x0 <= MAX_BUCKET_SPAN && y1 - y0 <= MAX_BUCKET_SPAN && std::fabs(x0) < 1e9 &&
              std::fabs(y0) < 1e9)) {
            unbucketed.push_back(k);
            continue;
        }
        for (auto ix = static_cast<std::int64_t>(x0); ix <= static_cast<std::int64_t>(x1); ++ix) {
            for (auto iy = static_cast<std::int64_t>(y0); iy <= static_cast<std::int64_t>(y1); ++iy) {
                buckets[bucket_key(ix, iy)].push_back(k);
            }
        }
    }
}

bool LotProbes::on_road(Vec2 p) const {
    for (const std::uint32_t k : unbucketed) {
        if (in_box(surfaces[k], p) && wegvlak_contains(surfaces[k].area, p)) return true;
    }
    const double bx = std::floor(p.x / BUCKET);
    const double by = std::floor(p.y / BUCKET);
    if (!(std::fabs(bx) < 1e9 && std::fabs(by) < 1e9)) return false;
    const auto it = buckets.find(bucket_key(static_cast<std::int64_t>(bx), static_cast<std::int64_t>(by)));
    if (it == buckets.end()) return false;
    for (const std::uint32_t k : it->second) {
        if (in_box(surfaces[k], p) && wegvlak_contains(surfaces[k].area, p)) return true;
    }
    return false;
}

bool LotProbes::footprint_clear_of_roads(DVec3 c, DVec3 t, double a, double b) const {
    const double r = frame.radius;
    const DVec3 u = normalise(cross(c, t));
    const auto blocked = [&](DVec3 d) {
        const DVec3 n = normalise(d);
        const std::optional<Vec2> p = frame.dir_to_plane(n);
        return p && on_road(*p);
    };
    const std::int64_t h = samples_of(a);
    for (std::int64_t i = -h; i <= h; ++i) {
        const DVec3 along = c + ((static_cast<double>(i) * a / static_cast<double>(h)) / r) * t;
        if (blocked(along + (b / r) * u) || blocked(along - (b / r) * u)) return false;
    }
    const std::int64_t l = samples_of(b);
    for (std::int64_t j = -l; j <= l; ++j) {
        const DVec3 across = c + ((static_cast<double>(j) * b / static_cast<double>(l)) / r) * u;
        if (blocked(across + (a / r) * t) || blocked(across - (a / r) * t)) return false;
    }
    return true;
}

// [SECTION] Driver

RodaLots run_street_generator(const StreetGenInput& in) {
    const double R = in.planet_radius;
    const std::int64_t N = in.cells_per_face;
    const double w = in.cell_width;
    if (in.road_types.empty()) return {};

    // Roads with their types, corners rounded.
    std::vector<RoadInput> prepared;
    for (const PlanetRodaRoad& saved : in.roads) {
        if (saved.points.size() < 2) continue;
        const sim::Road road = sim::road_from_planet_roda_road(saved, in.road_types);
        RoadInput r;
        for (const glm::dvec3& p : road.points) r.points.push_back(from_glm(p));
        r.type_id = road.kind;
        r.carriageway_width = road.width;
        r.sidewalk_width = road.sidewalk;
        r.verge_width = road.verge;
        prepared.push_back(std::move(r));
    }
    if (prepared.empty()) return {};

    DVec3 sum{};
    for (const RoadInput& r : prepared) {
        if (!(r.carriageway_width > 0.0) || r.points.size() < 2) continue;
        for (const DVec3 p : r.points) sum = sum + normalise(p);
    }
    if (!(length(sum) >= 1e-9)) return {};
    LotProbes probes;
    probes.frame = SurfaceFrame::make(sum, R);
    probes.cells_per_face = N;
    probes.road_cells = in.road_cells;
    const SurfaceFrame& frame = probes.frame;
    for (const RoadInput& r : prepared) {
        if (!(r.carriageway_width > 0.0) || r.points.size() < 2) continue;
        for (const DVec3 p : r.points) {
            if (!(dot(normalise(p), frame.up) >= PLANE_MIN_COSINE)) return {};
        }
    }

    const Graaf graaf = Graaf::from_roads(frame, prepared);
    const Wegvlakken wegvlakken = build_wegvlakken(graaf);
    std::vector<Blok> blocks = build_blocks(graaf, wegvlakken.kruispunten, false);
    for (Blok& b : blocks) b.scale = block_scale(b, R);

    const Sizes sz = sizes(in.roda_kit, w);
    KavelParams params;
    params.class_widths_on = in.roda_kit && in.street_measure;
    params.class_depths_on = params.class_widths_on;
    params.wide_zone_on = params.class_widths_on;
    params.width = sz.width;
    params.depth = sz.depth;
    params.width_jitter = 0.25;
    params.min_frontage = 0.35 * w;
    params.seed = 49568;

    for (const ZoneCell& z : in.zones) probes.zone_map[cell_key_of(from_glm(z.dir), N)] = z.kind;
    const WideLotZone wide = [&probes](Vec2 p) { return probes.wide_lot_zone(p); };

    const BlockLots block_lots = lay_block_lots(graaf, blocks, params, wide);
    std::vector<Blok> outer = build_blocks(graaf, wegvlakken.kruispunten, true);
    for (Blok& b : outer) b.scale = block_scale(b, R);
    const std::vector<Kavel> outer_lots = lay_outer_lots(graaf, outer, params, wide);

    for (const Wegvlak& area : wegvlakken.flatten()) {
        RoadSurfaceBox box{area, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
        for (const Vec2 p : area.outline) {
            box.min_x = num::min(box.min_x, p.x);
            box.min_y = num::min(box.min_y, p.y);
            box.max_x = num::max(box.max_x, p.x);
            box.max_y = num::max(box.max_y, p.y);
        }
        probes.surfaces.push_back(box);
    }
    probes.index_surfaces();

    const bool debug = env_var("STADSGEN_DEBUG").has_value();
    if (debug) {
        const auto alive_nodes = std::count_if(graaf.nodes.begin(), graaf.nodes.end(), [](const GraafNode& n) { return n.alive == 1; });
        const auto alive_edges = std::count_if(graaf.edges.begin(), graaf.edges.end(), [](const GraafEdge& e) { return e.alive == 1; });
        std::fprintf(stderr, "stadsgen: %td knopen \u00b7 %td kanten \u00b7 %zu vlakken \u00b7 %zu blokken \u00b7 %zu kavels \u00b7 %zu meldingen\n",
                     alive_nodes, alive_edges, bounded_faces(graaf).size(), blocks.size(), block_lots.lots.size(),
                     wegvlakken.problems.size());
    }

    std::map<std::string, std::size_t> rejections;
    std::vector<std::pair<DVec3, double>> discs;
    // Two discs of at most s_max / 2 each never overlap beyond this cosine.
    const double far_cos = std::cos(std::min(0.95 * sz.s_max / R * 1.001 + 1e-9, 3.14159));
    RodaLots result;
    const auto place = [&](const Kavel& lot, bool is_outer) -> const char* {
        const Vec2 m = lot.gevel_anchor;
        const Vec2 n = lot.gevel_normal;
        if (is_outer) {
            if (lot.frontage.empty()) return "lint op de weg";
            const FrontSegment& f = lot.frontage.front();
            const double l = distance(f.start, f.end);
            const Vec2 u = l < 1e-12 ? Vec2{} : (1.0 / l) * (f.end - f.start);
            const double q = 1.0 + dot(m, m) / (R * R);
            const double fd = (std::sqrt(q) + q) / 2.0 * sz.d_cap;
            for (const double d : {0.5, fd / 2.0, fd}) {
                for (const double a : {-0.45 * l, 0.0, 0.45 * l}) {
                    if (probes.on_road(m + a * u - d * n)) return "lint op de weg";
                }
            }
        }
        const DVec3 A = frame.plane_to_dir(m);
        if (lot.frontage.empty()) return "geen gevel";
        const FrontSegment& S = nearest_front(lot, m);

        const DVec3 Q = frame.plane_to_dir(m + n);
        DVec3 f0 = Q - dot(Q, A) * A;
        if (!(length(f0) >= 1e-9)) return "richting";
        f0 = normalise(f0);

        const DVec3 e1 = frame.plane_to_dir(S.start);
        const DVec3 e2 = frame.plane_to_dir(S.end);
        DVec3 g = cross(e1, e2);
        g = g - dot(g, A) * A;
        DVec3 F = f0;
        if (length(g) > 1e-12) {
            F = normalise(g);
            if (dot(F, f0) < 0.0) F = -1.0 * F;
        }
        const double frontage_len = R * angle(e1, e2);

        const auto t = ray_on_ring(m - 0.0001 * n, -1.0 * n, lot.outline);
        if (!t) return "diepte";
        const double D = R * angle(A, frame.plane_to_dir(m - *t * n));

        double sigma = 0.0;
        double limit = 0.98 * D;
        if (in.roda_kit) {
            const double phi = D / (2.0 * R);
            if (probes.zone_at(normalise(std::cos(phi) * A - std::sin(phi) * F)) == 2) {
                if (S.edge && *S.edge < graaf.edges.size()) {
                    const GraafEdge& e = graaf.edges[*S.edge];
                    if (static_cast<int>(e.road_class) > 1 && e.profile.side_allowance <= 0.0) sigma = 2.0;
                }
                const double usable = 0.98 * (D - sigma);
                limit = usable >= KIT_INDUSTRIAL_MAX_DEPTH + 3.0 ? std::numeric_limits<double>::infinity() : usable;
            }
        }
        double s = num::min(num::min(limit, 0.92 * frontage_len), sz.s_max);
        if (!(s >= MIN_LOT_SIZE)) return "te klein";

        DVec3 C, Fc, back;
        std::uint8_t answers[6];
        while (true) {
            const double cs = std::min(s, sz.d_cap);
            const double theta = (cs / 2.0 + 0.1 + sigma) / R;
            C = normalise(std::cos(theta) * A - std::sin(theta) * F);
            const DVec3 h = A - dot(A, C) * C;
            if (!(length(h) >= 1e-9)) return "face";
            Fc = normalise(h);
            const DVec3 e = normalise(cross(C, Fc));
            const double alpha = 0.45 * cs / R;
            const double beta = 0.45 * s / R;
            back = normalise(std::cos(alpha) * C - std::sin(alpha) * Fc);
            const DVec3 fr = normalise(std::cos(alpha) * C + std::sin(alpha) * Fc);
            const DVec3 pts[6] = {back,
                                  C,
                                  normalise(std::cos(beta) * back + std::sin(beta) * e),
                                  normalise(std::cos(beta) * back - std::sin(beta) * e),
                                  normalise(std::cos(beta) * fr + std::sin(beta) * e),
                                  normalise(std::cos(beta) * fr - std::sin(beta) * e)};
            bool painted = true;
            for (int k = 0; k < 6; ++k) {
                answers[k] = probes.zone_at(pts[k]);
                if (answers[k] == ZONE_UNPAINTED) {
                    painted = false;
                    break;
                }
            }
            if (painted && probes.footprint_clear_of_roads(C, Fc, s / 2.0, cs / 2.0)) break;
            if (probes.zone_at(C) == ZONE_UNPAINTED) return "ongeverfd";
            s *= 0.9;
            if (s < MIN_LOT_SIZE) return "op de weg of ongeverfd";
        }

        std::uint8_t zone = ZONE_ROAD_CELL;
        for (const std::uint8_t a : answers) {
            if (a != ZONE_ROAD_CELL) {
                zone = a;
                break;
            }
        }
        if (zone == ZONE_ROAD_CELL) {
            zone = probes.nearest_zone_around(cube_cell_of_dir(to_glm(back), N));
            if (zone == ZONE_ROAD_CELL) return "alleen wegrand";
        }
        std::string id = "Ck" + cell_key_of(A, 8 * N);

        for (const auto& [di, ri] : discs) {
            // Discs beyond the largest reach are passed without the angle.
            if (dot(di, C) < far_cos) continue;
            if (0.95 * (ri + s / 2.0) > R * angle(di, C)) {
                if (is_outer) return "lint overlapt";
                break;
            }
        }
        discs.emplace_back(C, s / 2.0);
        if (result.contains(id)) return nullptr;
        RodaLot out;
        out.size = s;
        out.id = id;
        out.dir = C;
        out.facing = Fc;
        out.weight = 1.0;
        out.zone = zone;
        result.emplace(std::move(id), std::move(out));
        return nullptr;
    };
    for (const Kavel& lot : block_lots.lots) {
        if (const char* why = place(lot, false)) ++rejections[why];
    }
    for (const Kavel& lot : outer_lots) {
        if (const char* why = place(lot, true)) ++rejections[why];
    }

    if (debug) {
        std::string line = "stadsgen: afgewezen {";
        bool first = true;
        for (const auto& [why, count] : rejections) {
            if (!first) line += ", ";
            first = false;
            line += "\"" + why + "\": " + std::to_string(count);
        }
        line += "}\n";
        std::fputs(line.c_str(), stderr);
    }
    return result;
}

RodaLayoutConfig roda_layout_config(const sim::PlanetRodaSettings& settings) {
    const sim::RodaGenContext ctx = sim::roda_gen_context(settings);
    RodaLayoutConfig c;
    c.road_types = settings.road_types;
    c.planet_radius = settings.radius;
    c.grid_cell = settings.grid_cell;
    c.road_reach = settings.road_reach;
    c.road_access_boost = settings.road_access_boost;
    c.centrality_boost = settings.centrality_boost;
    c.roda_kit = settings.stadskit;
    c.street_measure = settings.stadskit_straatmaat;
    c.cells_per_face = ctx.grid;
    c.cell_width = ctx.cell_width;
    c.extent = 1.0;
    return c;
}

RodaLots build_roda(RodaLayoutConfig& config, std::span<const ZoneCell> zones, std::span<const PlanetRodaRoad> roads) {
    if (zones.empty()) {
        config.centre.reset();
        return {};
    }
    const std::vector<PlanetRodaRoadType> builtin =
        config.road_types.empty() ? PlanetRodaRoadType::builtin_list() : std::vector<PlanetRodaRoadType>{};
    const std::span<const PlanetRodaRoadType> types =
        config.road_types.empty() ? std::span(builtin) : std::span<const PlanetRodaRoadType>(config.road_types);
    const std::set<std::string> road_cells =
        sim::roda_road_cells(types, config.planet_radius, config.cells_per_face, config.cell_width, roads);

    StreetGenInput in;
    in.zones = zones;
    in.roads = roads;
    in.road_types = types;
    in.planet_radius = config.planet_radius;
    in.cells_per_face = config.cells_per_face;
    in.cell_width = config.cell_width;
    in.road_cells = &road_cells;
    in.roda_kit = config.roda_kit;
    in.street_measure = config.street_measure;
    RodaLots lots = run_street_generator(in);

    if (lots.empty()) {
        config.centre.reset();
        config.extent = 0.02;
        return lots;
    }
    DVec3 sum{};
    for (const auto& [id, lot] : lots) sum = sum + lot.dir;
    const DVec3 c = normalise(sum);
    config.centre = c;
    double extent = 0.02;
    for (const auto& [id, lot] : lots) {
        const double a = std::acos(num::clamp(dot(c, lot.dir), -1.0, 1.0));
        if (a > extent) extent = a;
    }
    config.extent = extent;
    return lots;
}

}  // namespace mirt::core::stadsgen
