// The ground record's queries: terrain, sand and strata, walkable height.
//
// Sections: [SECTION] Helpers, [SECTION] Terrain, [SECTION] Sites,
// [SECTION] Walkable height, [SECTION] Placement tests,
// [SECTION] Crash site, [SECTION] Ground kinds
#include "core/planet/planet_ground.h"

#include <cmath>
#include <limits>
#include <optional>
#include <span>

#include "core/planet/cliff_faces.h"
#include "core/planet/ground_color.h"
#include "core/base/num.h"
#include "core/base/panic.h"
#include "core/base/vec.h"
#include "core/sim/obstacles/reserved_areas.h"
#include "core/sim/park.h"
#include "core/sim/road_network/road_model.h"
#include "core/sim/road_network/road_network.h"
#include "core/sim/site_grade.h"

namespace mirt::core {

namespace {

// [SECTION] Helpers

constexpr double INF = std::numeric_limits<double>::infinity();

// Sand and the desert channel it came from.
struct Sand {
    double sigma = 0.0;
    double desert = 0.0;  // biome channel 1, 0..1
};

// Strata coordinates (metres) of p in the stripe frame.
struct StrataCoords {
    double s;
    double t;
};

StrataCoords strata_coords(const glm::dvec3& p, double R) {
    return {R * std::asin(num::clamp(vec::dot(p, STRIPE_FRAME.e1), -1.0, 1.0)),
            R * std::asin(num::clamp(vec::dot(p, STRIPE_FRAME.e2), -1.0, 1.0))};
}

double hardness(double desert) { return smoothstep01((desert - 0.6) / 0.4); }

Sand sand_of(const Planet& planet, double R, const glm::dvec3& p) {
    Sand out;
    const double b = static_cast<double>(planet.biome_channel_at(p, 1));
    out.desert = b;
    const double d = smoothstep01((b - 0.45) / 0.39999999999999997);
    if (d == 0.0) return out;  // no desert: the bare-rock factor cannot matter
    double r = planet_layer_at(planet.resolution(), planet.bare_rock(), p);
    if (r > 0.0) r *= 1.0 - smoothstep01((b - 0.3) / 0.39999999999999997);
    double s = d * (1.0 - r);
    if (s <= 0.0) return out;
    if (const auto band = climate_band_at(vec::normalise(p))) {
        s *= 1.0 - smoothstep01((*band - 0.6) / 0.28);
        if (s <= 0.0) return out;
    }
    if (const auto sea = planet.sea_level()) {
        const double L = *sea;
        const double h = planet.height_at(p);
        s *= smoothstep01((h - (L + 2.0)) / ((L + 7.0) - (L + 2.0)));
    }
    for (const PlanetFeature& lake : planet.features) {
        s *= smoothstep01((vec::angle_between(p, lake.dir) - lake.angular_radius) * R / 5.0);
    }
    out.sigma = s;
    return out;
}

// The road network takes part when it holds at least one segment.
const sim::RoadNetwork* active_roads(const PlanetGround& ground) {
    const sim::RoadNetwork* net = ground.roads.get();
    return net && !net->segments.empty() ? net : nullptr;
}

// The road value at p: <= 0 on a road, the distance to it within 1.5 m (the
// verge distance without a city road model), 1.5 away from road cells and
// +inf without a road network.
double road_value(const PlanetGround& ground, const glm::dvec3& p) {
    const sim::RoadNetwork* net = active_roads(ground);
    if (!net) return ground.roads ? 1.5 : INF;
    if (net->segments_in_cell(p).empty()) return 1.5;
    if (net->wegmodel) return sim::road_distance(*net->wegmodel, p, 1.5);
    return net->probe(p, 0.0).verge;
}

// The ground lifted to the decks of nearby roads.
double road_deck(const PlanetGround& ground, const glm::dvec3& p, double G) {
    const sim::RoadNetwork* net = active_roads(ground);
    if (!net) return G;
    return net->deck_height(p, net->hits(p), G);
}

}  // namespace

// [SECTION] Terrain

double PlanetGround::height_at(const glm::dvec3& p) const {
    if (planet) return planet->height_at(p) + formation_height(p);
    const std::uint32_t s = seed;
    const double n = value_noise3(3.0 * p, s) + 0.5 * value_noise3(6.300000000000001 * p, s + 1u) +
                     0.25 * value_noise3(13.230000000000002 * p, s + 2u) +
                     0.125 * value_noise3(27.783000000000005 * p, s + 3u);
    return n / 1.875 * amplitude;
}

double PlanetGround::sand_at(const glm::dvec3& p) const {
    if (!planet) return 0.0;
    return sand_of(*planet, radius, p).sigma;
}

double PlanetGround::formation_height(const glm::dvec3& p) const {
    if (!planet) return 0.0;
    const Sand sand = sand_of(*planet, radius, p);
    double sigma = sand.sigma;
    if (!(sigma > 0.0)) return 0.0;
    for (const PlanetFeature& lake : planet->features) {
        sigma *= smoothstep01((vec::angle_between(p, lake.dir) - lake.angular_radius) * radius / 45.0);
    }
    if (!(sigma > 0.0)) return 0.0;
    const StrataCoords c = strata_coords(p, radius);
    return sigma * strata_relief(c.s, c.t, hardness(sand.desert)).height;
}

double PlanetGround::stripe_mask_at(const glm::dvec3& p) const {
    if (!planet) return 0.0;
    const Sand sand = sand_of(*planet, radius, p);
    if (!(sand.sigma >= 0.3)) return 0.0;
    const StrataCoords c = strata_coords(p, radius);
    return sand.sigma * strata_band_mask(c.s, c.t, hardness(sand.desert));
}

std::uint8_t PlanetGround::formation_class_at(const glm::dvec3& p) const {
    if (!planet) return 0;
    const Sand sand = sand_of(*planet, radius, p);
    if (!(sand.sigma >= 0.05)) return 0;
    if (sand.sigma <= 0.4) return 1;
    const double k = hardness(sand.desert);
    const StrataCoords c = strata_coords(p, radius);
    const double fp = strata_relief(c.s + 2.0, c.t, k).height;
    const double f0 = strata_relief(c.s, c.t, k).height;
    const double fm = strata_relief(c.s - 2.0, c.t, k).height;
    const double curvature = std::fabs(fp - 2.0 * f0 + fm) * 0.25;
    return sand.sigma * curvature > 0.02 ? 2 : 1;
}

std::array<double, 4> PlanetGround::desert_cover_base_at(const glm::dvec3& p) const {
    if (!planet) return {0.0, 0.0, 0.0, 1.0};
    const double b = static_cast<double>(planet->biome_channel_at(p, 1));
    return desert_cover_at(p, smoothstep01((b - 0.3) / 0.39999999999999997));
}

// [SECTION] Sites

double GradedSite::footprint_distance(const glm::dvec3& dir, double R) const {
    if (footprint == SiteFootprint::Round) return R * vec::angle_between(dir, centre);
    if (!(vec::dot(dir, centre) > 0.0)) return INF;
    const RectCoords c = rect_coords(dir, R);
    return std::hypot(std::fmax(std::fabs(c.across) - half_z, 0.0), std::fmax(std::fabs(c.along) - half_x, 0.0)) +
           radius;
}

GradedSite::RectCoords GradedSite::rect_coords(const glm::dvec3& dir, double R) const {
    const glm::dvec3 f = vec::normalise(axis - vec::dot(axis, centre) * centre);
    const glm::dvec3 s = vec::cross(f, centre);
    return {R * std::asin(num::clamp(vec::dot(s, dir), -1.0, 1.0)), R * std::asin(num::clamp(vec::dot(f, dir), -1.0, 1.0))};
}

namespace {

// The best pad of one footprint kind and the band sums of that kind.
struct KindAccum {
    bool hit = false;
    double w = 0.0;      // weight of the best pad
    double level = 0.0;  // its level
    double level_sum = 0.0;
    double weight_sum = 0.0;
    double blend = 0.0;

    void compete(double weight, double lvl) {
        if (!hit || weight > w || (weight == w && lvl > level)) {
            hit = true;
            w = weight;
            level = lvl;
        }
    }
};

}  // namespace

// [SECTION] Walkable height

double PlanetGround::terrain_height_at(const glm::dvec3& p) const {
    const double t = height_at(p);

    double c = 0.0;
    if (crash_site) {
        const CrashSite& cs = *crash_site;
        const double cd = vec::dot(cs.dir, p);
        if (cd >= std::cos(70.4 / cs.radius)) {
            const double x = cs.radius * vec::dot(cs.across, p) / cd;
            const double z = cs.radius * vec::dot(cs.along, p) / cd;
            c = crash_furrow_relief(x, z, cs.furrow_front).height;
        }
    }
    double G = t + c + radius;

    const std::vector<std::uint32_t>* bucket = nullptr;
    if (grading && !grading->sites.empty() && grading->n > 0) {
        const auto it = grading->buckets.find(cube_cell_index(p, grading->n));
        if (it != grading->buckets.end() && !it->second.empty()) bucket = &it->second;
    }
    if (!bucket) return road_deck(*this, p, G) - radius;

    // The road value is needed at most once per call.
    std::optional<double> road;
    auto road_v = [&] {
        if (!road) road = road_value(*this, p);
        return *road;
    };

    KindAccum round, rect;
    const SiteGrading& g = *grading;
    for (const std::uint32_t index : *bucket) {
        if (index >= g.sites.size()) {
            mirt::panic("graded-site bucket names site " + std::to_string(index) + " of " +
                        std::to_string(g.sites.size()));
        }
        const GradedSite& site = g.sites[index];
        const double reach = site.radius + site.falloff;
        const double d = site.footprint_distance(p, g.radius);
        if (!(d < reach)) continue;

        double w = 1.0;
        if (site.settle_time > 0.0 && site.elapsed / site.settle_time < 1.0) {
            const double a = std::fmax(0.0, site.elapsed / site.settle_time);
            const double q = num::clamp(d / std::fmax(reach, 1e-6), 0.0, 1.0);
            w = smoothstep01(1.55 * a - 0.55 * q);
        }
        if (!(w > 0.0)) continue;

        KindAccum& kind = site.footprint == SiteFootprint::Round ? round : rect;
        if (d <= site.radius) {
            kind.compete(w, site.level);
            continue;
        }
        const double f = site.falloff <= 0.0 ? 0.0 : smoothstep01(1.0 - (d - site.radius) / site.falloff);
        double w2 = w * f;
        if (site.footprint == SiteFootprint::Rect) {
            const double v = road_v();
            w2 *= v <= 0.0 ? 0.0 : smoothstep01(std::fmin(v, 1.5) / 1.5);
        }
        if (w2 > 0.0) {
            const double o = w2 / std::fmax(1.0 - w2, 1e-6);
            kind.weight_sum += o;
            kind.level_sum += site.level * o;
            kind.blend += w2;
        }
    }

    // The best round pad wins over bands; on a road only the deck follows.
    if (!round.hit) {
        if (round.blend > 0.0) {
            G += (round.level_sum / round.weight_sum - G) * std::fmin(round.blend, 1.0);
        }
        G = road_deck(*this, p, G);
    } else {
        G += (round.level - G) * round.w;
        if (road_v() <= 0.0) G = road_deck(*this, p, G);
    }
    if (rect.hit) {
        const bool round_wins = round.hit && (rect.w < round.w || (rect.w == round.w && rect.level <= round.level));
        if (!round_wins && !(road_v() <= 0.0)) G += rect.w * (rect.level - G);
    } else if (!round.hit && rect.blend > 0.0) {
        G += ((round.level_sum + rect.level_sum) / (round.weight_sum + rect.weight_sum) - G) *
             std::fmin(round.blend + rect.blend, 1.0);
    }
    return G - radius;
}

double PlanetGround::surface_height_at(const glm::dvec3& p) const {
    double H = radius + terrain_height_at(p);
    const sim::RoadNetwork* net = active_roads(*this);
    const stadsgen::Wegmodel* model = net && net->wegmodel ? &*net->wegmodel : nullptr;
    if (cliffs) {
        // Cliff tops stand back where the city road model holds the point.
        bool on_model = false;
        if (model) {
            const glm::dvec3 n = vec::normalise(p);
            const stadsgen::DVec3 d{n.x, n.y, n.z};
            const double up = vec::dot(d, model->frame.up);
            if (up >= stadsgen::PLANE_MIN_COSINE) {
                const double s = model->frame.radius;
                const stadsgen::Vec2 q{vec::dot(model->frame.right, d) * s / up, vec::dot(model->frame.forward, d) * s / up};
                on_model = model->classify_point(q) != stadsgen::POINT_OFF_ROAD;
            }
        }
        if (!on_model) H = cliffs->top_radius_at(p, H);
    }
    if (!net) return H;
    // Kerbs raise carriageway, sidewalk and verge a little above the deck.
    const sim::RoadProbe r = net->probe(p, H);
    if (r.carriageway <= 0.0) return H + 0.09;
    if (r.sidewalk <= 0.0) return H + (model ? 0.22 : 0.065);
    if (r.verge <= 0.0) return H + (model ? 0.22 : 0.035);
    return H;
}

// [SECTION] Placement tests

bool PlanetGround::on_road_or_park_path(const glm::dvec3& p, double margin) const {
    if (parks) {
        for (const sim::PlanetPark& park : *parks) {
            if (park.on_path_or_pond(p, margin)) return true;
        }
    }
    const sim::RoadNetwork* net = active_roads(*this);
    if (!net) return false;
    const double m = (std::isnan(margin) ? 0.0 : std::fmax(margin, 0.0)) + 1.0;
    const double R = net->radius;
    const auto hit = [&](std::span<const std::uint64_t> list) {
        for (const std::uint64_t i : list) {
            const sim::RoadSegment& s = net->segments[i];
            const double limit = (net->roads[s.road].paved_half_width() + m) / R;
            const glm::dvec3 ab = s.b - s.a;
            const double l2 = vec::dot(ab, ab);
            const double t = l2 > 0.0 ? num::clamp(vec::dot(p - s.a, ab) / l2, 0.0, 1.0) : 0.0;
            const glm::dvec3 d = p - s.a - t * ab;
            if (limit * limit > vec::dot(d, d)) return true;
        }
        return false;
    };
    if (m <= 4.0) return hit(net->segments_in_cell(p));
    const sim::RoadCellKey c = net->cell_of(p);
    for (std::int64_t i = -1; i <= 1; ++i) {
        for (std::int64_t j = -1; j <= 1; ++j) {
            for (std::int64_t k = -1; k <= 1; ++k) {
                const auto it = net->cells.find({c.x + i, c.y + j, c.z + k});
                if (it != net->cells.end() && hit(it->second)) return true;
            }
        }
    }
    return false;
}

bool PlanetGround::is_unbuildable(const glm::dvec3& p) const {
    if (on_road_or_park_path(p, 0.0)) return true;
    if (reserved && reserved->contains(p)) return true;
    if (grading && !grading->sites.empty() && sim::contains(*grading, p, 0.85)) return true;
    if (on_crash_scar(p)) return true;
    return park_planting_weight(p) > 0.25;
}

bool PlanetGround::on_crash_scar(const glm::dvec3& p) const {
    if (!crash_site) return false;
    const CrashSite& cs = *crash_site;
    const double up = vec::dot(cs.dir, p);
    if (!(std::cos(70.4 / cs.radius) <= up)) return false;
    const FurrowRelief r = crash_furrow_relief(cs.radius * vec::dot(cs.across, p) / up,
                                               cs.radius * vec::dot(cs.along, p) / up, cs.furrow_front);
    return r.disturbed > 0.35 || r.height < -0.08;
}

double PlanetGround::park_planting_weight(const glm::dvec3& p) const {
    double best = 0.0;
    if (!parks) return best;
    for (const sim::PlanetPark& park : *parks) best = std::fmax(best, park.planting_weight_at(p));
    return best;
}

double PlanetGround::clearing_factor(const glm::dvec3& p) const {
    double result = 0.0;
    if (!clearings) return result;
    for (const Clearing& c : *clearings) {
        const double h = c.radius;
        if (vec::dot(c.centre, p) < std::cos((2.6 * h + 3.0) / radius)) continue;
        const glm::dvec3 e1 = STRIPE_FRAME.e1;
        const glm::dvec3 along = e1 - c.centre * vec::dot(c.centre, e1);
        const double len = vec::length(along);
        const glm::dvec3 u = along / (len > 0.0 ? len : 1.0);
        const glm::dvec3 delta = (p - c.centre) * radius;
        const double a = vec::dot(delta, u);
        const double a2 = a > 0.0 ? a / 2.6 : a;
        const double dist = std::sqrt(std::fmax(vec::dot(delta, delta) - a * a, 0.0) + a2 * a2);
        if (dist > h + 3.0) continue;
        const double n = value_noise3(90.0 * p, 913);
        const double f = 1.0 - smoothstep01((dist + 1.2 * n - (h - 0.5)) / ((h + 2.5) - (h - 0.5)));
        result = std::fmax(result, f);
    }
    return result;
}

std::array<double, 4> PlanetGround::ground_cover_at(const glm::dvec3& p) const {
    std::array<double, 4> w = desert_cover_base_at(p);
    if (!planet) return w;
    const double s = w[0];
    if (!(s > 0.1 && s < 0.95)) return w;
    w[0] = relief_adjusted_sand(s, ground_slope_probe([&](const glm::dvec3& q) { return terrain_height_at(q); }, p,
                                                       radius));
    return w;
}

double relief_adjusted_sand(double s, double c) {
    const double a = smoothstep01((s - 0.1) / 0.19999999999999998);
    const double e = smoothstep01((s - 0.85) / 0.09999999999999998);
    const double k = c > 0.0 ? -0.24 : -0.06;
    return num::clamp(s + (1.0 - e) * a * c * k, 0.0, 1.0);
}

// [SECTION] Crash site

namespace {

struct Local {
    bool near = false;
    double x = 0.0;
    double z = 0.0;
};

Local local_of(const CrashSite& cs, const glm::dvec3& p) {
    const double c = vec::dot(cs.dir, p);
    if (!(c >= std::cos(70.4 / cs.radius))) return {};
    return {true, cs.radius * vec::dot(cs.across, p) / c, cs.radius * vec::dot(cs.along, p) / c};
}

bool furrow_ground(double x, double z) {
    const FurrowRelief r = crash_furrow_relief(x, z, INF);
    return r.disturbed > 0.35 || r.height < -0.08;
}

}  // namespace

bool CrashSite::near_furrow(const glm::dvec3& p, double m) const {
    const Local l = local_of(*this, p);
    if (!l.near) return false;
    return furrow_ground(l.x, l.z) || furrow_ground(l.x + m, l.z) || furrow_ground(l.x - m, l.z) ||
           furrow_ground(l.x, l.z + m) || furrow_ground(l.x, l.z - m);
}

bool CrashSite::on_scar(const glm::dvec3& p) const {
    const Local l = local_of(*this, p);
    if (!l.near) return false;
    if (l.z >= -70.0 && l.z < 7.4 && std::fabs(l.x) < (l.z < -30.0 ? 4.5 : 5.0)) return true;
    return near_furrow(p, 1.0);
}

// [SECTION] Ground kinds

GroundKindWeights ground_kind_weights(const glm::dvec3& p) {
    const double theta = vec::angle_between(vec::normalise(p), DESERT_CENTRE);
    const double h = value_noise3_fbm(1.6 * p.x + 40.0, 1.6 * p.y + 40.0, 1.6 * p.z + 40.0, 3, 0.5, 2.0);
    const double l = value_noise3_fbm(1.3 * p.x + 71.0, 1.3 * p.y + 71.0, 1.3 * p.z + 71.0, 3, 0.5, 2.0);
    const double m = ground_biome_noise_at(p);

    const double o = (h - 0.5) * 0.34;
    const double f = smoothstep01((p.y - 0.82) / (0.5 - 0.82)) *
                     smoothstep01((theta - (0.72 + o)) / ((0.396 + o) - (0.72 + o)));
    const double bos = num::clamp(f, 0.0, 1.0) * (1.0 - m);
    const double q = (l - 0.5) * 0.5;
    const double sneeuw =
        num::clamp((1.0 - 0.85 * f) * smoothstep01((p.y - (q - 0.32)) / ((q - 0.72) - (q - 0.32))), 0.0, 1.0) *
        (1.0 - m);
    const double vlakte = num::clamp(1.0 - bos - sneeuw - m, 0.0, 1.0);

    GroundKindWeights out;
    out.weights = {vlakte, bos, sneeuw, m};
    if (m >= vlakte && m >= bos && m >= sneeuw) {
        out.dominant = GroundKind::Oever;
    } else if (bos >= vlakte && bos >= sneeuw) {
        out.dominant = GroundKind::Bos;
    } else if (sneeuw >= vlakte) {
        out.dominant = GroundKind::Sneeuw;
    } else {
        out.dominant = GroundKind::Vlakte;
    }
    return out;
}

}  // namespace mirt::core
