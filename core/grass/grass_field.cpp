// Grass chunk grid, the streaming field and the chunk tuft sampler.
#include "core/grass/grass_field.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <glm/geometric.hpp>

#include "core/base/panic.h"
#include "core/planet/ground_color.h"
#include "core/planet/planet_fields.h"

namespace mirt::core::grass {

namespace {

constexpr double CHUNK_WIDTH = 14.0;
constexpr std::uint64_t MIN_CHUNKS_PER_EDGE = 8;
constexpr double INV_SQRT3 = 0.57735026918962576;
constexpr double KEEP_FACTOR = 1.4;
// Look-ahead: how fast the velocity follows the viewer (per second, of the
// frame time capped at 0.25 s), how far ahead in seconds the planning
// direction runs, and at most which share of the field's reach.
constexpr double VELOCITY_RATE = 2.5;
constexpr double MAX_LOOK_DT = 0.25;
constexpr double LOOK_AHEAD_SECONDS = 2.5;
constexpr double LOOK_AHEAD_REACH = 0.4;
// Colours the tufts blend toward (linear): straw, snow white, trodden green.
constexpr glm::dvec3 STRAW{0.5776, 0.4342, 0.1441};
constexpr glm::dvec3 SNOW_WHITE{0.7605, 0.8308, 0.8879};
constexpr glm::dvec3 TRODDEN{0.1095, 0.1470, 0.0595};
constexpr std::uint32_t GOLDEN32 = 0x9E3779B9u;

constexpr GrassLevelRadii LEVEL_RADII[] = {{30.8, 10.08}, {88.0, 25.2}, {85.8, 23.52}, {110.0, 28.0}};

glm::dvec3 normalise_or_one(const glm::dvec3& v) {
    const double len = glm::length(v);
    return v / (len > 0.0 ? len : 1.0);
}

// The unnormalised face point of face f at row coordinate s, column t.
glm::dvec3 face_point(std::uint64_t f, double s, double t) {
    switch (f) {
        case 0: return {1.0, s, t};
        case 1: return {-1.0, s, t};
        case 2: return {t, 1.0, s};
        case 3: return {t, -1.0, s};
        case 4: return {t, s, 1.0};
        default: return {t, s, -1.0};
    }
}

// Axis component, row component and column component of u on face f.
std::array<double, 3> face_parts(std::uint64_t f, const glm::dvec3& u) {
    switch (f) {
        case 0: return {u.x, u.y, u.z};
        case 1: return {-u.x, u.y, u.z};
        case 2: return {u.y, u.z, u.x};
        case 3: return {-u.y, u.z, u.x};
        case 4: return {u.z, u.y, u.x};
        default: return {-u.z, u.y, u.x};
    }
}

double clamp01(double x) { return std::clamp(x, 0.0, 1.0); }
double smooth(double x) { return x * x * (3.0 - 2.0 * x); }
double ss(double x) { return smoothstep01(x); }

// Nearest integer, halves away from zero.
double nint(double v) { return std::round(v); }

// The generator's random stream: an LCG modulo 2^31.
struct Lcg {
    std::uint32_t s;
    double draw() {
        s = static_cast<std::uint32_t>((static_cast<std::uint64_t>(s) * 1103515245u + 12345u) % 2147483648u);
        return static_cast<double>(s) / 2147483647.0;
    }
};

// A hue-0 HSL colour (red tones; grey when unsaturated).
glm::dvec3 hsl_red(double s, double l) {
    const double c = (1.0 - std::fabs(2.0 * l - 1.0)) * s;
    return {l + c / 2.0, l - c / 2.0, l - c / 2.0};
}

glm::dvec3 blend(const glm::dvec3& a, const glm::dvec3& b, double t) { return a + (b - a) * t; }

}  // namespace

// [SECTION] Chunks

std::uint64_t chunks_per_edge(double radius) {
    const double n = std::round(radius * std::numbers::pi / 2.0 / CHUNK_WIDTH);
    return std::max(static_cast<std::uint64_t>(std::max(n, 0.0)), MIN_CHUNKS_PER_EDGE);
}

glm::dvec3 grass_chunk_centre(std::uint64_t k, std::uint64_t n) {
    if (n == 0) panic("grass chunk grid with no chunks per edge");
    const std::uint64_t f = k / (n * n);
    const std::uint64_t r = (k % (n * n)) / n;
    const std::uint64_t c = (k % (n * n)) % n;
    const double s = 2.0 * (static_cast<double>(r) + 0.5) / static_cast<double>(n) - 1.0;
    const double t = 2.0 * (static_cast<double>(c) + 0.5) / static_cast<double>(n) - 1.0;
    return normalise_or_one(face_point(f, s, t));
}

std::vector<ConeChunk> grass_chunks_in_cone(const glm::dvec3& view, double limit, std::uint64_t n) {
    if (n == 0) panic("grass chunk grid with no chunks per edge");
    std::vector<ConeChunk> out;
    const double chord = std::sqrt(std::max(2.0 * (1.0 - limit), 0.0)) + 1e-12;
    const double nd = static_cast<double>(n);
    for (std::uint64_t f = 0; f < 6; ++f) {
        const auto [va, vs, vt] = face_parts(f, view);
        const double a_hi = std::min(1.0, va + chord);
        if (a_hi < INV_SQRT3) continue;
        const double a_lo = std::max(INV_SQRT3, va - chord);
        // The face coordinate u/a over the box of reachable components.
        auto range = [&](double v) {
            const double lo = v - chord, hi = v + chord;
            const double q[4] = {lo / a_lo, lo / a_hi, hi / a_lo, hi / a_hi};
            return std::pair{*std::min_element(q, q + 4), *std::max_element(q, q + 4)};
        };
        const auto [s_lo, s_hi] = range(vs);
        const auto [t_lo, t_hi] = range(vt);
        auto cell = [&](double x) {
            return static_cast<std::int64_t>(std::clamp(std::floor((x + 1.0) / 2.0 * nd), 0.0, nd - 1.0));
        };
        for (std::int64_t r = cell(s_lo); r <= cell(s_hi); ++r) {
            for (std::int64_t c = cell(t_lo); c <= cell(t_hi); ++c) {
                const std::uint64_t k = f * n * n + static_cast<std::uint64_t>(r) * n + static_cast<std::uint64_t>(c);
                const glm::dvec3 centre = grass_chunk_centre(k, n);
                if (glm::dot(centre, view) >= limit) out.push_back({k, centre});
            }
        }
    }
    return out;
}

bool grass_chunk_order(std::uint64_t n, const glm::dvec3& view, std::uint64_t a, std::uint64_t b) {
    const double da = glm::dot(grass_chunk_centre(a, n), view);
    const double db = glm::dot(grass_chunk_centre(b, n), view);
    if (std::isnan(da) || std::isnan(db)) panic("grass chunk order on a NaN direction");
    return da > db;
}

// [SECTION] Field

GrassLevelRadii grass_level_radii(std::uint8_t level) { return LEVEL_RADII[std::min<std::uint8_t>(level, 3)]; }

GrassField GrassField::create(double radius, std::uint8_t level) {
    GrassField g;
    const GrassLevelRadii radii = grass_level_radii(level);
    const double n0 = static_cast<double>(chunks_per_edge(radius));
    g.radius = radius;
    g.margin = std::atan(std::sqrt(2.0) / n0) + 2.0 / radius;
    g.near_base = radii.near / radius;
    g.detail_base = radii.detail / radius;
    g.near_radius = radius * g.near_base;
    g.detail_radius = radius * g.detail_base > 0.5 ? radii.detail : 0.0;
    const double a = g.near_base + g.margin;
    g.near_cos = std::cos(a);
    g.keep_cos = std::cos(KEEP_FACTOR * a);
    g.detail_cos = g.detail_radius > 0.0 ? std::cos(g.detail_radius / radius + g.margin) : 2.0;
    return g;
}

void GrassField::set_view(double h, double q, double v) {
    const double a = clamp01((h - 3.0) / std::max(v, 12.0));
    const double bn = clamp01((h - 6.0) / std::max(1.2 * v, 18.0));
    const double bf = clamp01((h - 8.0) / std::max(v - 8.0, 12.0));
    near_radius = (1.0 - 0.3 * q) * (1.0 - a * (0.32 - 0.1 * smooth(bf))) * near_base * radius;
    const double x = (1.0 - 0.2 * q) * (1.0 - 0.55 * smooth(bn)) * detail_base * radius;
    detail_radius = x > 0.5 ? x : 0.0;
    const double angle = near_radius / radius + margin;
    near_cos = std::cos(angle);
    keep_cos = std::cos(KEEP_FACTOR * angle);
    detail_cos = detail_radius > 0.0 ? std::cos(margin + detail_radius / radius) : 2.0;
}

GrassChunkPlan GrassField::plan_chunks(const glm::dvec3& view, std::uint64_t n) {
    const double limit = std::isnan(near_cos) ? keep_cos : std::min(near_cos, keep_cos);
    std::set<std::uint64_t> new_loaded;
    std::set<std::uint64_t> new_detail;
    for (const ConeChunk& c : grass_chunks_in_cone(view, limit, n)) {
        const double d = glm::dot(c.centre, view);
        if (d >= near_cos) {
            new_loaded.insert(c.index);
            if (d >= detail_cos) new_detail.insert(c.index);
        } else if (d >= keep_cos) {
            new_loaded.insert(c.index);
        }
    }
    GrassChunkPlan plan;
    std::set_difference(new_loaded.begin(), new_loaded.end(), loaded.begin(), loaded.end(),
                        std::back_inserter(plan.build));
    std::stable_sort(plan.build.begin(), plan.build.end(),
                     [&](std::uint64_t a, std::uint64_t b) { return grass_chunk_order(n, view, a, b); });
    std::set_difference(loaded.begin(), loaded.end(), new_loaded.begin(), new_loaded.end(),
                        std::back_inserter(plan.drop));
    std::set_difference(new_detail.begin(), new_detail.end(), detail.begin(), detail.end(),
                        std::back_inserter(plan.detail_build));
    std::set_difference(detail.begin(), detail.end(), new_detail.begin(), new_detail.end(),
                        std::back_inserter(plan.detail_drop));
    loaded = std::move(new_loaded);
    detail = std::move(new_detail);
    return plan;
}

glm::dvec3 GrassField::look_ahead(const glm::dvec3& dir, double dt) {
    const double x = std::min(dt, MAX_LOOK_DT);
    if (x > 0.001 && has_last) velocity += std::min(VELOCITY_RATE * x, 1.0) * ((dir - last_dir) / x - velocity);
    has_last = true;
    last_dir = dir;
    const double speed = glm::length(velocity) * radius;  // m/s
    const double reach = LOOK_AHEAD_REACH * (margin * radius + near_radius);
    const double lead = std::isnan(reach) ? LOOK_AHEAD_SECONDS * speed : std::min(LOOK_AHEAD_SECONDS * speed, reach);
    if (!(lead > 1.0)) return dir;
    return normalise_or_one(dir + velocity * (lead / speed));
}

// [SECTION] Generator

double grass_density(const GrassParams& params) {
    return std::max(params.density, 0.0) * params.density_factor * (params.quality == 0 ? 0.6 : 1.25);
}

glm::dvec3 grass_tint(double sand, double frost) {
    const double f = ss((sand - 0.06) / 0.24), g = ss((sand - 0.25) / 0.2), h = ss((sand - 0.5) * 4.0);
    const double u = ss((frost - 0.12) / 0.3), v = ss((frost - 0.45) / 0.35);
    double r = 1.0 - 0.05 * f, gr = 1.0 - 0.08 * f, b = 1.0 - 0.45 * f;
    r += g * (1.22 - r);
    gr += g * (0.95 - gr);
    b += g * (0.4 - b);
    r += h * (1.12 - r);
    gr += h * (0.9 - gr);
    b += h * (0.5 - b);
    return {r * (1.0 - 0.2 * u) * (1.0 + 0.225 * v), gr * (1.0 - 0.14 * u), b * (1.0 - 0.08 * u) * (1.0 - (6.0 / 23.0) * v)};
}

GrassChunkTufts grass_generate_chunk(std::uint64_t k, std::uint64_t n, std::uint32_t seed,
                                     const GrassParams& params, const GrassCallbacks& cb) {
    GrassChunkTufts out;
    const double density = grass_density(params);
    if (!(density > 0.0)) return out;
    if (n == 0) panic("grass chunk grid with no chunks per edge");
    const std::uint64_t face = k / (n * n);
    const double nd = static_cast<double>(n);
    const double row = static_cast<double>((k % (n * n)) / n);
    const double column = static_cast<double>(k % n);
    const double edge = params.radius * (std::numbers::pi / 2.0) / nd;
    // Column fraction x and row fraction y of the chunk to a direction.
    auto dir_at = [&](double x, double y) {
        return normalise_or_one(face_point(face, (row + y) / nd * 2.0 - 1.0, (column + x) / nd * 2.0 - 1.0));
    };
    const double attempts = std::max(0.0, nint(density * edge * edge));

    // Heights on a lattice of about 1 m, ground cover on a 5 x 5 lattice.
    const int g = static_cast<int>(std::max(4.0, nint(edge)));
    std::vector<double> heights(static_cast<std::size_t>((g + 1) * (g + 1)));
    for (int I = 0; I <= g; ++I) {
        for (int i = 0; i <= g; ++i) heights[I * (g + 1) + i] = cb.surface(dir_at(double(i) / g, double(I) / g));
    }
    auto H = [&](int i, int I) { return heights[I * (g + 1) + i]; };
    std::array<std::array<double, 3>, 25> cover{};
    std::array<double, 3> cover_max{};
    for (int I = 0; I < 5; ++I) {
        for (int i = 0; i < 5; ++i) {
            const std::array<double, 4> c = cb.cover(dir_at(0.25 * i, 0.25 * I));
            for (int ch = 0; ch < 3; ++ch) {
                cover[I * 5 + i][ch] = c[ch];
                cover_max[ch] = std::max(cover_max[ch], c[ch]);
            }
        }
    }
    const bool no_biome = !(cover_max[0] > 0.0 || cover_max[1] > 0.0 || cover_max[2] > 0.0);
    const int N = static_cast<int>(std::max(1.0, nint(3.5 / (edge / g))));
    const double cell = edge / g;

    Lcg rng{static_cast<std::uint32_t>(k * 0x9E3779B1ull) ^ seed ^ GOLDEN32};
    std::vector<GrassInstance> kept;
    kept.reserve(static_cast<std::size_t>(attempts));
    for (double a = 0.0; a < attempts; a += 1.0) {
        const double r1 = rng.draw(), r2 = rng.draw();
        const glm::dvec3 dir = dir_at(r1, r2);
        const int gx = std::clamp(static_cast<int>(std::floor(r1 * g)), 0, g - 1);
        const int gy = std::clamp(static_cast<int>(std::floor(r2 * g)), 0, g - 1);
        const double fx = r1 * g - gx, fy = r2 * g - gy;
        const double level = (H(gx, gy) * (1.0 - fx) + H(gx + 1, gy) * fx) * (1.0 - fy) +
                             (H(gx, gy + 1) * (1.0 - fx) + H(gx + 1, gy + 1) * fx) * fy;
        const int x0 = std::max(gx - N, 0), x1 = std::min(gx + N, g), y0 = std::max(gy - N, 0), y1 = std::min(gy + N, g);
        const double slope = std::hypot((H(x1, gy) - H(x0, gy)) / ((x1 - x0) * cell),
                                        (H(gx, y1) - H(gx, y0)) / ((y1 - y0) * cell));
        const double q = std::max(0.0, (slope - params.slope_start) / (params.slope_end - params.slope_start));
        if (rng.draw() > 1.0 - std::min(1.0, q)) continue;
        if (cb.blocked(dir)) continue;
        const std::array<double, 3> climate = cb.biome(dir);  // flowering, dryness, snow

        // Ground cover at the point, bilinear in the 5 x 5 lattice.
        const int cx = std::clamp(static_cast<int>(std::floor(4.0 * r1)), 0, 3);
        const int cy = std::clamp(static_cast<int>(std::floor(4.0 * r2)), 0, 3);
        const double ux = 4.0 * r1 - cx, uy = 4.0 * r2 - cy;
        std::array<double, 3> here{};
        for (int ch = 0; ch < 3; ++ch) {
            if (!(cover_max[ch] > 0.0)) continue;
            here[ch] = (cover[cy * 5 + cx][ch] * (1.0 - ux) + cover[cy * 5 + cx + 1][ch] * ux) * (1.0 - uy) +
                       (cover[(cy + 1) * 5 + cx][ch] * (1.0 - ux) + cover[(cy + 1) * 5 + cx + 1][ch] * ux) * uy;
        }
        const auto [sand, frost, snow] = here;
        if (no_biome) {
            if (climate[2] > 0.3 || climate[1] > 0.3) continue;
        } else {
            const double threshold = rng.draw();
            const double patch = clamp01((0.4 * value_noise3(95.0 * dir, 4127) + 0.4 * value_noise3(32.0 * dir, 4141) +
                                          0.2 * value_noise3(240.0 * dir, 4133)) *
                                             1.3 +
                                         0.5);
            double grown = 1.0;
            if (sand > 0.0) {
                const double c = arid_vegetation_curves(sand).cover;
                grown = c >= 1.0 ? 1.0 : c <= 0.0 ? 0.0 : ss((patch - (0.95 - c)) / 0.1);
            }
            if (snow > 0.0) grown *= 1.0 - pale_patch_cover_at(dir, snow, (patch - 0.5) * 0.4).cover;
            if (grown < threshold) continue;
        }
        if (rng.draw() > cb.accept(dir)) continue;
        const double p = cb.wear ? cb.wear(dir) : 0.0;
        if (p > 0.001 && 0.45 * p > rng.draw()) continue;
        if (p < 0.4 && frost < 0.15 && sand < 0.15 && climate[0] > 0.72) {
            if ((1.0 - sand / 0.15) * 0.009 > rng.draw()) {
                GrassFlower flower;
                flower.dir = dir;
                flower.yaw = 2.0 * std::numbers::pi * rng.draw();
                flower.size = 0.45 + 0.25 * rng.draw();
                flower.level = level;
                out.flowers.push_back(flower);
                continue;
            }
        }
        const double l = (rng.draw() - 0.5) * 0.2;
        glm::dvec3 colour = hsl_red(std::clamp(l / 2.0, 0.0, 1.0), std::clamp(1.0 + l, 0.0, 1.0));
        if (no_biome) {
            if (0.85 * climate[1] > 0.001) colour = blend(colour, STRAW, 0.85 * climate[1]);
            if (0.8 * climate[2] > 0.001) colour = blend(colour, SNOW_WHITE, 0.8 * climate[2]);
        } else {
            colour *= grass_tint(sand, frost);
            if (snow > 0.001) colour = blend(colour, SNOW_WHITE, 0.35 * snow);
        }
        if (p > 0.001) colour = blend(colour, TRODDEN, 0.8 * p);
        GrassInstance t;
        t.dir = dir;
        t.level = level;
        t.colour = colour;
        t.yaw = 2.0 * std::numbers::pi * rng.draw();
        t.tilt = (rng.draw() - 0.5) * 0.24;
        t.scale = 0.55 + 0.4 * rng.draw();
        if (!no_biome) {
            t.scale *= (1.0 + 0.15 * ss((sand - 0.15) / 0.21) * (1.0 - ss((sand - 0.42) / 0.18))) *
                       (1.0 - 0.45 * ss((sand - 0.45) / 0.33)) * (1.0 - 0.42 * ss((frost - 0.15) / 0.55));
        }
        kept.push_back(t);
    }
    const auto carpet = static_cast<std::size_t>(std::floor(std::clamp(params.carpet_share, 0.05, 1.0) *
                                                            static_cast<double>(kept.size())));
    out.carpet.assign(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(carpet));
    out.detail.assign(kept.begin() + static_cast<std::ptrdiff_t>(carpet), kept.end());
    return out;
}

}  // namespace mirt::core::grass
