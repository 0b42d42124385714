// Biome flora: habitat samples, densities, ground tests and the planet-wide scatter.
#include "core/planet/flora_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <unordered_map>

#include "core/base/num.h"
#include "core/base/vec.h"
#include "core/planet/ground_color.h"
#include "core/planet/planet.h"
#include "core/planet/planet_fields.h"
#include "core/planet/planet_ground.h"
#include "core/sim/road_network/road_network.h"

namespace mirt::core {

namespace {

// Kinds in processing order: trees first, then shrubs and ground cover.
constexpr FloraKindRule RULES[FLORA_KINDS] = {
    {"schermboom", 1, 4, 13.0, 2.6, 0.4, 2.5, 0.5, 3.0, 2, 0},
    {"droogboom", 2, 4, 7.0, 2.6, 0.3, 2.5, 0.5, 3.0, 2, 0},
    {"galerijboom", 1, 3, 6.0, 2.6, 0.5, 2.5, 0.5, 2.0, 1, 0},
    {"droogstruik", 1, 2, 2.5, 1.1, 0.3, 2.5, 0.6, 0.0, 2, 2},
    {"naaldboom", 2, 6, 8.0, 2.6, 0.4, 2.5, 0.5, 2.0, 1, 0},
    {"naaldboom-klein", 2, 5, 5.0, 1.8, 0.25, 2.5, 0.6, 2.0, 1, 1},
    {"kruiphout", 2, 5, 3.5, 1.1, 0.3, 2.5, 0.6, 2.0, 1, 2},
    {"dwergstruik", 2, 5, 2.5, 1.1, 0.3, 2.5, 0.6, 3.0, 2, 2},
    {"mosplak", 1, 4, 2.2, 0.7, 0.3, 0.35, 0.6, 3.0, 2, 3},
    {"helmpol", 2, 6, 2.5, 0.7, 0.3, 0.35, 0.6, 3.0, 2, 3},
    {"duinstruik", 1, 3, 3.0, 1.1, 0.3, 0.35, 0.6, 2.0, 1, 2},
    {"drijfhout", 1, 1, 0.0, 0.7, 0.3, 0.35, 0.6, 2.0, 1, 3},
};

constexpr std::uint32_t G = 0x9E3779B9u;
constexpr std::uint32_t KF = 0x8DA6B343u;
constexpr std::uint32_t KJ = 0xCB1AB31Fu;
constexpr std::uint32_t KI = 0xD8163841u;

constexpr double SPACING_CELL = 4.0;  // m

double ss(double t) { return smoothstep01(t); }

std::uint32_t mix(std::uint32_t x) {
    x ^= x >> 15;
    x *= 0x2C1B3C6Du;
    x ^= x >> 12;
    x *= 0x297A2D39u;
    return x;
}

double rnd(std::uint32_t x) {
    const std::uint32_t m = mix(x);
    return static_cast<double>((m & 0xFFFFFFu) ^ (m >> 15)) * (1.0 / 16777216.0);
}

// Kinds sorted by (priority, index).
std::array<std::uint8_t, FLORA_KINDS> processing_order() {
    std::array<std::uint8_t, FLORA_KINDS> order{};
    for (std::uint8_t k = 0; k < FLORA_KINDS; ++k) order[k] = k;
    std::stable_sort(order.begin(), order.end(),
                     [](std::uint8_t a, std::uint8_t b) { return RULES[a].priority < RULES[b].priority; });
    return order;
}

// Face point of equal-angle face coordinates (a, b) in radians.
glm::dvec3 face_dir(std::uint8_t face, double a, double b) {
    const double s = face % 2 == 0 ? 1.0 : -1.0;
    const double u = std::tan(a), v = std::tan(b);
    switch (face / 2) {
        case 0: return vec::normalise(glm::dvec3{s, u, v});
        case 1: return vec::normalise(glm::dvec3{u, s, v});
        default: return vec::normalise(glm::dvec3{u, v, s});
    }
}

// Equal-angle face coordinate of a position x in cell units.
double face_angle(double x, double n) { return (2.0 * x / n - 1.0) * (std::numbers::pi / 4.0); }

// Tangent frame at d: east e1 and north e2.
std::pair<glm::dvec3, glm::dvec3> frame_at(const glm::dvec3& d) {
    const glm::dvec3 ref = std::fabs(d.y) < 0.99 ? glm::dvec3{0.0, 1.0, 0.0} : glm::dvec3{1.0, 0.0, 0.0};
    const glm::dvec3 e1 = vec::normalise(vec::cross(ref, d));
    return {e1, vec::cross(d, e1)};
}

std::int32_t saturate(double v) {
    if (std::isnan(v)) return 0;
    return static_cast<std::int32_t>(std::clamp(v, static_cast<double>(std::numeric_limits<std::int32_t>::min()),
                                                static_cast<double>(std::numeric_limits<std::int32_t>::max())));
}

struct CellKey {
    std::int32_t x, y, z;
    friend bool operator==(const CellKey&, const CellKey&) = default;
};

struct CellKeyHash {
    std::size_t operator()(const CellKey& k) const {
        std::uint64_t h = static_cast<std::uint32_t>(k.x);
        h = h * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint32_t>(k.y);
        h = h * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint32_t>(k.z);
        return static_cast<std::size_t>(h ^ (h >> 29));
    }
};

struct Spaced {
    glm::dvec3 dir;
    double spacing;
};

// Plants placed so far, by 4 m lattice cell.
class SpacingMap {
public:
    explicit SpacingMap(double radius) : scale_(radius / SPACING_CELL), radius_(radius) {}

    bool crowded(const glm::dvec3& d, double spacing) const {
        const CellKey c = key(d);
        for (std::int32_t dx = -1; dx <= 1; ++dx) {
            for (std::int32_t dy = -1; dy <= 1; ++dy) {
                for (std::int32_t dz = -1; dz <= 1; ++dz) {
                    const auto it = cells_.find({c.x + dx, c.y + dy, c.z + dz});
                    if (it == cells_.end()) continue;
                    for (const Spaced& s : it->second) {
                        if (vec::angle_between(d, s.dir) * radius_ < std::fmax(spacing, s.spacing)) return true;
                    }
                }
            }
        }
        return false;
    }

    void add(const glm::dvec3& d, double spacing) { cells_[key(d)].push_back({d, spacing}); }

private:
    CellKey key(const glm::dvec3& d) const {
        return {saturate(std::floor(d.x * scale_)), saturate(std::floor(d.y * scale_)),
                saturate(std::floor(d.z * scale_))};
    }
    double scale_;
    double radius_;
    std::unordered_map<CellKey, std::vector<Spaced>, CellKeyHash> cells_;
};

struct Candidate {
    std::uint8_t face;
    std::uint32_t i, j;
    double area;  // m²
    FloraHabitat env;
};

// Where the desert wind blows: the east direction at the desert centre
// turned by 0.6 rad.
const glm::dvec3& desert_wind() { return STRIPE_FRAME.e1; }

double scale_factor(std::uint8_t k, const FloraHabitat& e) {
    switch (k) {
        case 0: return 1.05 - 0.25 * ss((e.sand - 0.35) / 0.2);
        case 1: return 1.0 - 0.15 * ss((e.sand - 0.2) / 0.15);
        case 3: return 1.0 - 0.3 * ss((e.sand - 0.6) / 0.28);
        case 4: return 1.0 - 0.2 * ss((e.frost - 0.2) * 4.0);
        case 5: return 1.0 - 0.25 * ss((e.frost - 0.4) / 0.28);
        case 6: return 1.0 - 0.3 * ss((e.frost - 0.6) / 0.3);
        default: return 1.0;
    }
}

}  // namespace

// [SECTION] Kinds

const FloraKindRule& flora_kind_rule(std::uint8_t kind) { return RULES[kind < FLORA_KINDS ? kind : 0]; }

// [SECTION] Habitat

FloraHabitat flora_env_sample(const PlanetGround& ground, const glm::dvec3& d) {
    FloraHabitat e;
    e.noise = num::clamp(value_noise3(16.0 * d, 9187) * 1.3 + 0.5, 0.0, 1.0);
    if (!ground.planet) return e;
    const Planet& planet = *ground.planet;
    const std::array<double, 4> cover = ground.desert_cover_base_at(d);
    e.raw_sand = cover[0];
    e.sand = e.raw_sand;
    if (e.raw_sand > 0.1 && e.raw_sand < 0.95) {
        e.relief = ground_slope_probe([&](const glm::dvec3& q) { return ground.terrain_height_at(q); }, d,
                                      ground.radius);
        e.sand = relief_adjusted_sand(e.raw_sand, e.relief);
    }
    if (const std::optional<double> sea = planet.sea_level()) {
        const double h = ground.terrain_height_at(d) - *sea;
        const ShoreWeights shore = shore_weight_at(d, h);
        e.wet = shore.wet;
        e.beach = shore.beach;
        e.dune = shore.dune;
        e.bluff = shore_bluff_weight(d, h);
    }
    e.frost = cover[1];
    e.snow = cover[2];
    return e;
}

double flora_density(std::uint8_t kind, const FloraHabitat& e) {
    const double not_shore = 1.0 - ss((e.beach + e.dune - 0.05) / 0.15);
    const double snowy = ss((e.snow - 0.55) / 0.35);
    const double not_frost = 1.0 - ss((e.frost - 0.15) * 4.0);
    const double not_sand = 1.0 - ss((e.sand - 0.12) / 0.18);
    switch (kind < FLORA_KINDS ? kind : 0) {
        case 0:
            return not_frost * not_shore * ss((e.sand - 0.3) / 0.06) * arid_vegetation_curves(e.sand).savanna * 100.0 /
                   22.0;
        case 1: return not_frost * not_shore * ss((e.sand - 0.13) / 0.08) * (1.0 - ss((e.sand - 0.3) / 0.05)) * 0.6;
        case 2:
            return (e.sand < 0.55 ? 1.0 : 0.0) * not_shore * not_frost * 0.25 * ss((e.relief - 0.15) * 4.0) *
                   ss((e.raw_sand - 0.28) / 0.1) * (1.0 - ss((e.raw_sand - 0.7) / 0.08)) * 100.0 / 60.0;
        case 3:
            return not_frost * not_shore * ss((e.sand - 0.4) / 0.1) * arid_vegetation_curves(e.sand).dry_shrubs *
                   0.16 * 100.0 / 3.0;
        case 4:
            return not_shore * (1.0 - snowy) * not_sand * ss((e.frost - 0.06) / 0.1) *
                   (1.0 - ss((e.frost - 0.34) / 0.12));
        case 5:
            return not_shore * (1.0 - snowy) * not_sand * ss((e.noise - 0.4) / 0.2) * ss((e.frost - 0.3) / 0.1) *
                   (1.0 - ss((e.frost - 0.58) / 0.1)) * 2.0;
        case 6:
            return not_shore * (1.0 - snowy) * ss((e.noise - 0.35) / 0.2) * ss((e.frost - 0.46) / 0.1) *
                   (1.0 - ss((e.frost - 0.8) / 0.1)) * 4.4;
        case 7: return not_shore * ss((e.frost - 0.5) / 0.12) * (1.0 - ss((e.snow - 0.5) / 0.35)) * 3.0;
        case 8:
            return std::fmax(0.12 * ss((e.frost - 0.55) / 0.13) * (1.0 - ss((e.snow - 0.6) / 0.32)), 0.1 * e.bluff) *
                   15.0;
        case 9: return e.dune * 6.75;
        case 10: return (1.0 - e.dune) * e.bluff * (3.5 / 3.0);
        default: return (1.0 - e.dune) * (1.0 - e.wet) * e.beach;
    }
}

bool flora_ground_ok(const PlanetGround& ground, const glm::dvec3& d, std::uint8_t kind) {
    const FloraKindRule& rule = flora_kind_rule(kind);
    const double sea = ground.planet && ground.planet->sea_level() ? *ground.planet->sea_level() : -1e9;
    const double h = ground.terrain_height_at(d);
    if (sea + rule.sea_margin > h) return false;
    if (ground.is_unbuildable(d) || ground.on_road_or_park_path(d, 0.3)) return false;
    if (sim::within_road_margin_filtered(ground.roads.get(), nullptr, d, 2.0)) return false;
    if (ground.clearing_factor(d) > 0.2) return false;
    if (ground.planet) {
        for (const PlanetFeature& lake : ground.planet->features) {
            if (vec::dot(d, lake.dir) > std::cos(1.1 * lake.angular_radius)) return false;
        }
    }
    const auto [e1, e2] = frame_at(d);
    const double o = 1.5 / ground.radius;
    for (const glm::dvec3& t : {e1, e2}) {
        if (!(std::fabs(ground.terrain_height_at(vec::normalise(d + o * t)) - h) / 1.5 < rule.slope_limit)) {
            return false;
        }
    }
    return true;
}

// [SECTION] Placement

std::vector<FloraPlacement> place_biome_flora(const PlanetGround& ground, const FloraSpotTest& spot_ok) {
    std::vector<FloraPlacement> out;
    if (!ground.planet) return out;
    const double R = ground.radius;
    const bool has_sea = ground.planet->sea_level().has_value();
    const std::uint32_t n = static_cast<std::uint32_t>(std::ceil(R * (std::numbers::pi / 2.0) / 6.0));
    const double nd = static_cast<double>(n);

    // Cells that a biome can reach and whose centre offers something.
    const double g = 20.0 / R;
    const double desert_cos = std::cos(std::fmin(std::numbers::pi, 1.88692 + g));
    const double shore_cos = std::cos(std::fmin(std::numbers::pi, 1.45 + g));
    std::vector<Candidate> cells;
    for (std::uint8_t f = 0; f < 6; ++f) {
        for (std::uint32_t i = 0; i < n; ++i) {
            for (std::uint32_t j = 0; j < n; ++j) {
                const double a = face_angle(i + 0.5, nd), b = face_angle(j + 0.5, nd);
                const glm::dvec3 c = face_dir(f, a, b);
                if (!(c.y - g < 0.39 || vec::dot(c, DESERT_CENTRE) >= desert_cos ||
                      (has_sea && vec::dot(c, SEA_CENTRE) >= shore_cos))) {
                    continue;
                }
                const FloraHabitat e = flora_env_sample(ground, c);
                if (!(e.sand >= 0.1 || e.frost >= 0.04 || e.beach + e.dune + e.bluff > 0.0)) continue;
                const glm::dvec3 pa = face_dir(f, face_angle(i + 1.0, nd), b);
                const glm::dvec3 pb = face_dir(f, a, face_angle(j + 1.0, nd));
                const double area = vec::length(vec::cross(pa - c, pb - c)) * 4.0 * R * R;
                cells.push_back({f, i, j, area, e});
            }
        }
    }

    SpacingMap spacing(R);
    for (const std::uint8_t k : processing_order()) {
        const FloraKindRule& rule = RULES[k];
        const double mean_cluster = (rule.cluster_min + rule.cluster_max) / 2.0;
        const std::uint32_t T = 0x9FB0D5DCu - static_cast<std::uint32_t>(k) * 570124355u;
        for (const Candidate& cell : cells) {
            const double dens = flora_density(k, cell.env);
            if (!(dens > 0.0)) continue;
            const std::uint32_t f = cell.face, i = cell.i, j = cell.j;
            const double expected = cell.area * dens / 100.0 / mean_cluster;
            const std::uint32_t H = (f * KF) ^ (j * KJ) ^ (i * KI);
            const auto count = static_cast<std::uint32_t>(std::floor(expected)) +
                               (rnd(H ^ T) < expected - std::trunc(expected) ? 1u : 0u);
            for (std::uint32_t u = 0; u < count; ++u) {
                const std::uint32_t B = (101u * u + 37u * k + 701u) * G;
                const glm::dvec3 c = face_dir(cell.face, face_angle(i + rnd(H ^ (B + G)), nd),
                                              face_angle(j + rnd(H ^ (B + 2u * G)), nd));
                const FloraHabitat e2 = flora_env_sample(ground, c);
                const double dens2 = flora_density(k, e2);
                if (!(dens2 > 0.0) || rnd(H ^ (B + 3u * G)) >= std::fmin(1.0, dens2 / dens)) continue;
                const std::uint32_t members =
                    static_cast<std::uint32_t>(std::floor(rnd(H ^ (B + 4u * G)) *
                                                          (rule.cluster_max - rule.cluster_min + 1))) +
                    rule.cluster_min;
                const auto [ce1, ce2] = frame_at(c);
                for (std::uint32_t q = 0; q < members; ++q) {
                    const std::uint32_t h2 = ((i * KI) ^ (j * KJ)) ^ ((q + 7u * f) * KF);
                    glm::dvec3 d = c;
                    FloraHabitat e = e2;
                    if (q > 0) {
                        const double theta = 2.0 * std::numbers::pi * rnd(h2 ^ (B + 10u * G));
                        const double r = std::sqrt(rnd(h2 ^ (B + 11u * G))) * rule.spread / R;
                        d = vec::normalise(c + r * (std::cos(theta) * ce1 + std::sin(theta) * ce2));
                        e = flora_env_sample(ground, d);
                        const double dens3 = flora_density(k, e);
                        if (!(dens3 > 0.0) || rnd(h2 ^ (B + 12u * G)) >= std::fmin(1.0, dens3 / dens2)) continue;
                    }
                    if (spacing.crowded(d, rule.spacing)) continue;
                    if (!flora_ground_ok(ground, d, k) || !spot_ok(d, rule.clearance)) continue;
                    spacing.add(d, rule.spacing);

                    FloraPlacement p;
                    const double rv = rnd(h2 ^ (B + 13u * G));
                    if (k == 3) {
                        p.variant = rv < 0.3 ? 0 : rv < 0.65 ? 1 : 2;
                    } else {
                        p.variant = static_cast<std::uint8_t>(
                            std::min<double>(rule.variant_max, std::floor(rv * rule.variant_factor)));
                    }
                    p.scale = (0.85 + 0.35 * rnd(h2 ^ (B + 14u * G))) * scale_factor(k, e);
                    const double r15 = rnd(h2 ^ (B + 15u * G));
                    if (k == 6 || k == 10) {
                        const glm::dvec3& W = desert_wind();
                        const glm::dvec3 w = vec::normalise(W - vec::dot(W, d) * d);
                        const double phi = (r15 - 0.5) * 0.6;
                        p.forward = std::cos(phi) * vec::cross(w, d) + std::sin(phi) * w;
                    } else {
                        const glm::dvec3 e1 = frame_at(d).first;
                        const double t = 2.0 * std::numbers::pi * r15;
                        p.forward = std::cos(t) * e1 + std::sin(t) * vec::cross(d, e1);
                    }
                    p.habitat = e;
                    p.dir = d;
                    p.random = rnd(h2 ^ (B + 16u * G));
                    p.kind = k;
                    out.push_back(p);
                }
            }
        }
    }
    return out;
}

}  // namespace mirt::core
