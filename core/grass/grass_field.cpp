// Grass chunk grid, the streaming field and the chunk tuft sampler.
#include "core/grass/grass_field.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <glm/geometric.hpp>

#include "core/base/hash.h"
#include "core/base/panic.h"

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
// Surface samples per chunk edge for levels and slope.
constexpr int LEVEL_GRID = 8;

constexpr GrassLevelRadii LEVEL_RADII[] = {
    {30.8, 10.08, 0.6}, {88.0, 25.2, 1.25}, {85.8, 23.52, 1.25}, {110.0, 28.0, 1.25}};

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

double unit(std::uint64_t& state) {
    return static_cast<double>(hash::splitmix64_next(state) >> 11) * (1.0 / 9007199254740992.0);
}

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

GrassChunkTufts grass_generate_chunk(std::uint64_t k, std::uint64_t n, std::uint64_t seed,
                                     const GrassParams& params, const GrassCallbacks& cb) {
    GrassChunkTufts out;
    if (n == 0) panic("grass chunk grid with no chunks per edge");
    const std::uint64_t f = k / (n * n);
    const double nd = static_cast<double>(n);
    const double r0 = 2.0 * static_cast<double>((k % (n * n)) / n) / nd - 1.0;
    const double c0 = 2.0 * static_cast<double>((k % (n * n)) % n) / nd - 1.0;
    const double step = 2.0 / nd;
    auto dir_at = [&](double u, double v) { return normalise_or_one(face_point(f, r0 + u * step, c0 + v * step)); };

    // Surface levels on a grid over the chunk; slope per grid cell.
    constexpr int G = LEVEL_GRID;
    std::array<double, (G + 1) * (G + 1)> level{};
    for (int i = 0; i <= G; ++i) {
        for (int j = 0; j <= G; ++j) level[i * (G + 1) + j] = cb.surface(dir_at(double(i) / G, double(j) / G));
    }
    const glm::dvec3 centre = dir_at(0.5, 0.5);
    const double side = glm::length(dir_at(1.0, 0.5) - dir_at(0.0, 0.5)) * params.radius;
    const double cell = std::max(side / G, 1e-3);
    const std::array<double, 3> biome = cb.biome(centre);

    const double area = side * glm::length(dir_at(0.5, 1.0) - dir_at(0.5, 0.0)) * params.radius;
    const auto count = static_cast<std::uint64_t>(std::max(area * params.density * params.density_factor, 0.0));
    std::uint64_t state = hash::splitmix64_mix(k * 0x9e3779b97f4a7c15ull ^ (seed + 0x6a09e667f3bcc909ull));
    out.carpet.reserve(static_cast<std::size_t>(static_cast<double>(count) * params.carpet_share) + 1);
    out.detail.reserve(static_cast<std::size_t>(static_cast<double>(count) * (1.0 - params.carpet_share)) + 1);
    for (std::uint64_t i = 0; i < count; ++i) {
        const double u = unit(state), v = unit(state);
        const double pick = unit(state), keep = unit(state);
        const double yaw = unit(state) * 2.0 * std::numbers::pi;
        const double size = unit(state), tilt = unit(state), hue = unit(state);
        const double gu = u * G, gv = v * G;
        const int i0 = std::min(static_cast<int>(gu), G - 1), j0 = std::min(static_cast<int>(gv), G - 1);
        const double fu = gu - i0, fv = gv - j0;
        const double l00 = level[i0 * (G + 1) + j0], l01 = level[i0 * (G + 1) + j0 + 1];
        const double l10 = level[(i0 + 1) * (G + 1) + j0], l11 = level[(i0 + 1) * (G + 1) + j0 + 1];
        const double slope = std::hypot((l10 + l11 - l00 - l01) * 0.5, (l01 + l11 - l00 - l10) * 0.5) / cell;
        const double slope_keep = 1.0 - smooth(clamp01((slope - params.slope_start) /
                                                       std::max(params.slope_end - params.slope_start, 1e-6)));
        if (keep >= slope_keep) continue;
        const glm::dvec3 dir = dir_at(u, v);
        if (cb.blocked(dir)) continue;
        const double wear = cb.wear ? cb.wear(dir) : 0.0;
        if (unit(state) >= cb.accept(dir) * (1.0 - clamp01(wear))) continue;
        GrassInstance g;
        g.dir = dir;
        g.level = (l00 * (1 - fu) + l10 * fu) * (1 - fv) + (l01 * (1 - fu) + l11 * fu) * fv;
        g.yaw = yaw;
        g.scale = (0.75 + 0.5 * size) * (0.85 + 0.15 * clamp01(biome[0]));
        g.tilt = (tilt - 0.5) * 0.35;
        // Green on the grass biome, drier towards the other two.
        const double dry = clamp01(biome[1] + biome[2]);
        const glm::dvec3 lush{0.11, 0.30, 0.07}, straw{0.30, 0.27, 0.10};
        g.colour = (lush + (straw - lush) * dry) * (0.8 + 0.4 * hue);
        (pick < params.carpet_share ? out.carpet : out.detail).push_back(g);
    }
    return out;
}

}  // namespace mirt::core::grass
