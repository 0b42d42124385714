// The shore grid builder, its lookup, packing, grid tools and active slot.
#include "core/planet/ocean_shore.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/base/hash.h"
#include "core/base/num.h"
#include "core/base/vec.h"
#include "core/planet/fixed_sites.h"
#include "core/planet/planet.h"
#include "core/planet/planet_ground.h"

namespace mirt::core {

// [SECTION] Grid tools

namespace {

double lattice(std::int32_t i, std::int32_t j) {
    const std::uint32_t h = hash::pcg_hash(hash::pcg_hash(static_cast<std::uint32_t>(j)) + static_cast<std::uint32_t>(i));
    return static_cast<double>(h) / 4294967295.0;
}

}  // namespace

double value_noise_2d(double x, double y) {
    const double fx0 = std::floor(x);
    const double fy0 = std::floor(y);
    const auto ix = num::sat_cast<std::int32_t>(fx0);
    const auto iy = num::sat_cast<std::int32_t>(fy0);
    const double fx = x - fx0;
    const double fy = y - fy0;
    const double sx = (3.0 - 2.0 * fx) * fx * fx;
    const double sy = (3.0 - 2.0 * fy) * fy * fy;
    const std::int32_t ix1 = num::wrapping_add(ix, 1);
    const std::int32_t iy1 = num::wrapping_add(iy, 1);
    return (1.0 - sy) * ((1.0 - sx) * lattice(ix, iy) + sx * lattice(ix1, iy)) +
           sy * ((1.0 - sx) * lattice(ix, iy1) + sx * lattice(ix1, iy1));
}

void distance_transform_1d(std::span<const double> f, std::span<double> d, std::span<std::size_t> v,
                           std::span<double> z) {
    const std::size_t n = f.size();
    constexpr double INF = std::numeric_limits<double>::infinity();
    std::size_t k = 0;
    v[0] = 0;
    z[0] = -INF;
    z[1] = INF;
    for (std::size_t q = 1; q < n; ++q) {
        const double dq = static_cast<double>(q);
        const auto cut = [&] {
            const double p = static_cast<double>(v[k]);
            return ((f[q] + dq * dq) - (f[v[k]] + p * p)) / (2.0 * dq - 2.0 * p);
        };
        double s = cut();
        while (s <= z[k]) {  // z[0] is -inf, so k never passes below 0
            --k;
            s = cut();
        }
        ++k;
        v[k] = q;
        z[k] = s;
        z[k + 1] = INF;
    }
    k = 0;
    for (std::size_t q = 0; q < n; ++q) {
        while (z[k + 1] < static_cast<double>(q)) ++k;
        const double dq = static_cast<double>(q) - static_cast<double>(v[k]);
        d[q] = dq * dq + f[v[k]];
    }
}

std::vector<float> box_blur_grid(std::span<const float> values, std::size_t n, std::size_t r) {
    std::vector<float> work(n * n);
    std::vector<float> out(n * n);
    const double width = static_cast<double>(2 * r + 1);
    const auto at = [n](std::ptrdiff_t i) {
        return static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(i, 0, static_cast<std::ptrdiff_t>(n) - 1));
    };
    const auto pass = [&](std::span<const float> in, std::span<float> dst, std::size_t line_step,
                          std::size_t cell_step) {
        const auto ir = static_cast<std::ptrdiff_t>(r);
        for (std::size_t line = 0; line < n; ++line) {
            const std::size_t base = line * line_step;
            double sum = 0.0;
            for (std::ptrdiff_t k = -ir; k <= ir; ++k) sum += static_cast<double>(in[base + at(k) * cell_step]);
            dst[base] = static_cast<float>(sum / width);
            for (std::size_t i = 1; i < n; ++i) {
                const auto si = static_cast<std::ptrdiff_t>(i);
                sum += static_cast<double>(in[base + at(si + ir) * cell_step]);
                sum -= static_cast<double>(in[base + at(si - ir - 1) * cell_step]);
                dst[base + i * cell_step] = static_cast<float>(sum / width);
            }
        }
    };
    pass(values, work, n, 1);
    pass(work, out, 1, n);
    return out;
}

std::uint16_t half_bits(float value) {
    const double x = num::clamp(static_cast<double>(value), -65504.0, 65504.0);
    const std::uint16_t sign = std::signbit(x) ? 0x8000u : 0u;
    const double mag = std::fabs(x);
    if (mag < std::ldexp(1.0, -25)) return sign;
    if (mag < std::ldexp(1.0, -14)) {
        const auto q = static_cast<std::uint16_t>(std::floor(mag * std::ldexp(1.0, 24) + 0.5));
        return static_cast<std::uint16_t>(sign | q);  // 1024 is the smallest normal
    }
    int k = 0;
    const double f = std::frexp(mag, &k);  // mag = f 2^k, f in [0.5, 1)
    int e = k - 1;
    auto m = static_cast<std::uint32_t>(std::floor((2.0 * f - 1.0) * 1024.0 + 0.5));
    if (m == 1024) {
        m = 0;
        ++e;
    }
    if (e + 15 >= 31) return static_cast<std::uint16_t>(sign | 0x7BFFu);
    return static_cast<std::uint16_t>(sign | (static_cast<std::uint32_t>(e + 15) << 10) | m);
}

// [SECTION] Shore frame

ShoreFrame ShoreFrame::at_radius(double radius) {
    return ShoreFrame{sea_centre(), sea_east(), sea_north(), radius};
}

glm::dvec2 ShoreFrame::to_local(const glm::dvec3& dir) const {
    const glm::dvec3 d = vec::normalise(dir);
    const double e = vec::dot(d, east);
    const double n = vec::dot(d, north);
    const double s = std::sqrt(e * e + n * n);
    if (s > 1e-9) {
        const double k = radius * std::atan2(s, vec::dot(d, centre)) / s;
        return {e * k, n * k};
    }
    return {e * radius, n * radius};
}

glm::dvec3 ShoreFrame::to_dir(const glm::dvec2& p) const {
    const double r = std::hypot(p.x, p.y);
    if (r < 1e-9) return centre;
    const double t = r / radius;
    const double ux = p.x / r;
    const double uz = p.y / r;
    const double c = std::cos(t);
    const double s = std::sin(t);
    return vec::normalise(glm::dvec3{c * centre.x + s * (ux * east.x + uz * north.x),
                                     c * centre.y + s * (ux * east.y + uz * north.y),
                                     c * centre.z + s * (ux * east.z + uz * north.z)});
}

// [SECTION] Shore grid

namespace {

constexpr double FAR = 1e20;
constexpr double CAP = 1e12;

// Squared distances in texels from every texel to the nearest feature
// texel (columns first, then rows), capped.
std::vector<double> squared_distances(const std::vector<bool>& feature, std::size_t n) {
    std::vector<double> grid(n * n);
    for (std::size_t i = 0; i < n * n; ++i) grid[i] = feature[i] ? 0.0 : FAR;
    std::vector<double> f(n), d(n), z(n + 1);
    std::vector<std::size_t> v(n);
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < n; ++j) f[j] = grid[i + n * j];
        distance_transform_1d(f, d, v, z);
        for (std::size_t j = 0; j < n; ++j) grid[i + n * j] = d[j];
    }
    for (std::size_t j = 0; j < n; ++j) {
        std::copy_n(grid.begin() + static_cast<std::ptrdiff_t>(n * j), n, f.begin());
        distance_transform_1d(f, d, v, z);
        for (std::size_t i = 0; i < n; ++i) grid[i + n * j] = std::min(d[i], CAP);
    }
    return grid;
}

// Whole cells for a length in metres: rounded, at least 1.
std::size_t cells_for(double metres, double c) {
    return static_cast<std::size_t>(std::max(1.0, std::round(metres / c)));
}

std::vector<float> clamped_blur(const std::vector<float>& sd, std::size_t n, std::size_t r) {
    std::vector<float> field(sd.size());
    for (std::size_t i = 0; i < sd.size(); ++i) field[i] = std::clamp(sd[i], -80.0f, 120.0f);
    field = box_blur_grid(field, n, r);
    return box_blur_grid(field, n, r);
}

}  // namespace

std::optional<OceanShore> OceanShore::build(const PlanetGround& ground, std::size_t n, const ParallelFor& loop) {
    if (!ground.planet || !ground.planet->sea_level() || n < 2) return std::nullopt;
    const Planet& planet = *ground.planet;
    const double radius = ground.radius + *planet.sea_level();
    OceanShore out;
    out.frame = ShoreFrame::at_radius(radius);
    out.resolution = n;
    const double a = SEA_CAP_ANGLE * radius + 4.0;
    out.half_extent = a;
    const double c = 2.0 * a / static_cast<double>(n);
    const double disc = SEA_CAP_ANGLE * radius;

    // Coarse grid: the ground query runs only here.
    const std::size_t m = n / 2;
    const std::size_t row = m + 1;
    const double cc = 2.0 * a / static_cast<double>(m);
    std::vector<double> coarse_depth(row * row, -50.0);
    std::vector<double> coarse_snow(row * row, 0.0);
    loop.run(row, 1, [&](std::size_t begin, std::size_t end) {
        for (std::size_t j = begin; j < end; ++j) {
            for (std::size_t i = 0; i < row; ++i) {
                const glm::dvec2 p{static_cast<double>(i) * cc - a, static_cast<double>(j) * cc - a};
                if (std::hypot(p.x, p.y) > disc + 2.0 * cc) continue;
                const glm::dvec3 dir = out.frame.to_dir(p);
                coarse_depth[i + row * j] = radius - ground.surface_height_at(dir);
                coarse_snow[i + row * j] = static_cast<double>(planet.biome_at(dir)[2]);
            }
        }
    });

    const auto centre_of = [a, c](std::size_t i) { return -a + (static_cast<double>(i) + 0.5) * c; };
    const std::size_t count = n * n;

    // Fine depth from the coarse nodes.
    out.depth.assign(count, -50.0f);
    const double top = static_cast<double>(m) - 1e-9;
    for (std::size_t j = 0; j < n; ++j) {
        for (std::size_t i = 0; i < n; ++i) {
            const double x = centre_of(i);
            const double z = centre_of(j);
            if (std::hypot(x, z) > disc) continue;
            const double u = num::clamp((x + a) / cc, 0.0, top);
            const double v = num::clamp((z + a) / cc, 0.0, top);
            const auto i0 = static_cast<std::size_t>(u);
            const auto j0 = static_cast<std::size_t>(v);
            const double fu = u - static_cast<double>(i0);
            const double fv = v - static_cast<double>(j0);
            const auto node = [&](std::size_t di, std::size_t dj) { return coarse_depth[(i0 + di) + row * (j0 + dj)]; };
            const double d = (1.0 - fv) * ((1.0 - fu) * node(0, 0) + fu * node(1, 0)) +
                             fv * ((1.0 - fu) * node(0, 1) + fu * node(1, 1));
            out.depth[i + n * j] = static_cast<float>(d);
        }
    }

    // The ocean: the water body connected to the deepest texel.
    std::vector<bool> ocean(count, false);
    std::size_t best = 0;
    float best_depth = -std::numeric_limits<float>::max();
    for (std::size_t k = 0; k < count; ++k) {
        if (out.depth[k] > best_depth) {
            best_depth = out.depth[k];
            best = k;
        }
    }
    if (best_depth > 0.0f) {
        std::vector<std::size_t> stack{best};
        ocean[best] = true;
        while (!stack.empty()) {
            const std::size_t k = stack.back();
            stack.pop_back();
            const std::size_t i = k % n;
            const std::size_t j = k / n;
            const auto push = [&](std::size_t t) {
                if (!ocean[t] && out.depth[t] > 0.0f) {
                    ocean[t] = true;
                    stack.push_back(t);
                }
            };
            if (i > 0) push(k - 1);
            if (i + 1 < n) push(k + 1);
            if (j > 0) push(k - n);
            if (j + 1 < n) push(k + n);
        }
    }

    // Signed distance to the ocean's edge.
    std::vector<float> sd(count);
    {
        std::vector<bool> land(count);
        for (std::size_t k = 0; k < count; ++k) land[k] = !ocean[k];
        const std::vector<double> d_in = squared_distances(land, n);
        const std::vector<double> d_out = squared_distances(ocean, n);
        for (std::size_t k = 0; k < count; ++k) {
            const double din = static_cast<float>(d_in[k]);
            const double dout = static_cast<float>(d_out[k]);
            sd[k] = ocean[k] ? static_cast<float>((std::sqrt(din) - 0.5) * c)
                             : static_cast<float>(-(std::sqrt(dout) - 0.5) * c);
        }
    }

    // Sharper distances near the coast from the depth slope.
    for (std::size_t j = 1; j + 1 < n; ++j) {
        for (std::size_t i = 1; i + 1 < n; ++i) {
            const std::size_t k = i + n * j;
            if (std::fabs(static_cast<double>(sd[k])) > 2.5 * c || out.depth[k] <= -49.0f) continue;
            const double gx = (static_cast<double>(out.depth[k + 1]) - static_cast<double>(out.depth[k - 1])) / (2.0 * c);
            const double gz = (static_cast<double>(out.depth[k + n]) - static_cast<double>(out.depth[k - n])) / (2.0 * c);
            const double g = std::hypot(gx, gz);
            if (g <= 0.02) continue;
            const auto s = static_cast<float>(num::clamp(static_cast<double>(out.depth[k]) / g, -2.5 * c, 2.5 * c));
            if ((s < 0.0f && !ocean[k]) || (s >= 0.0f && ocean[k])) sd[k] = s;
        }
    }

    // Direction to the coast from the smoothed distance.
    out.shoreward.assign(count, glm::vec2{0.0f, 0.0f});
    {
        const std::vector<float> smooth = clamped_blur(sd, n, cells_for(5.0, c));
        for (std::size_t j = 1; j + 1 < n; ++j) {
            for (std::size_t i = 1; i + 1 < n; ++i) {
                const std::size_t k = i + n * j;
                const double gx = (static_cast<double>(smooth[k + 1]) - static_cast<double>(smooth[k - 1])) / (2.0 * c);
                const double gz = (static_cast<double>(smooth[k + n]) - static_cast<double>(smooth[k - n])) / (2.0 * c);
                const double g = std::hypot(gx, gz);
                if (g <= 1e-6) continue;
                const double s = std::min(g, 1.0) / g;
                out.shoreward[k] = glm::vec2{static_cast<float>(-gx * s), static_cast<float>(-gz * s)};
            }
        }
    }

    // Shore distance: sharp at the coast, smooth from 18 m out.
    out.shore_distance.resize(count);
    {
        const std::vector<float> smooth = clamped_blur(sd, n, cells_for(8.0, c));
        for (std::size_t k = 0; k < count; ++k) {
            const float t = std::clamp((sd[k] - 3.0f) / 15.0f, 0.0f, 1.0f);
            const float w = (3.0f - 2.0f * t) * t * t;
            out.shore_distance[k] = sd[k] + (smooth[k] - sd[k]) * w;
        }
    }

    // Nearness of snowy land or coastline.
    out.snow_coast.resize(count);
    {
        std::vector<bool> snowy(count);
        const auto node_of = [&](double x) {
            return static_cast<std::size_t>(num::clamp(std::round((x + a) / cc), 0.0, static_cast<double>(m)));
        };
        for (std::size_t j = 0; j < n; ++j) {
            const std::size_t nj = node_of(centre_of(j));
            for (std::size_t i = 0; i < n; ++i) {
                const std::size_t k = i + n * j;
                snowy[k] = coarse_snow[node_of(centre_of(i)) + row * nj] > 0.4 && out.shore_distance[k] < 0.5f;
            }
        }
        const std::vector<double> d2 = squared_distances(snowy, n);
        for (std::size_t k = 0; k < count; ++k) {
            const double t = num::clamp((std::sqrt(d2[k]) * c - 45.0) / 65.0, 0.0, 1.0);
            out.snow_coast[k] = static_cast<float>(1.0 - (3.0 - 2.0 * t) * t * t);
        }
    }
    return out;
}

ShoreSample ocean_shore_sample(const OceanShore& grid, const glm::dvec2& p) {
    const std::size_t n = grid.resolution;
    const double a = grid.half_extent;
    const double c = grid.texel_size();
    const double u = (p.x + a) / c - 0.5;
    const double v = (p.y + a) / c - 0.5;
    const double last = static_cast<double>(n) - 1.0;
    if (!(u >= 0.0) || !(v >= 0.0) || u >= last || v >= last) return {};
    const auto i = static_cast<std::size_t>(u);
    const auto j = static_cast<std::size_t>(v);
    const double fx = u - static_cast<double>(i);
    const double fz = v - static_cast<double>(j);
    const std::size_t k = i + n * j;
    const auto mix = [&](auto get) {
        return (1.0 - fz) * ((1.0 - fx) * get(k) + fx * get(k + 1)) + fz * ((1.0 - fx) * get(k + n) + fx * get(k + n + 1));
    };
    ShoreSample s;
    s.shoreward = {mix([&](std::size_t t) { return static_cast<double>(grid.shoreward[t].x); }),
                   mix([&](std::size_t t) { return static_cast<double>(grid.shoreward[t].y); })};
    s.depth = mix([&](std::size_t t) { return static_cast<double>(grid.depth[t]); });
    s.shore_distance = mix([&](std::size_t t) { return static_cast<double>(grid.shore_distance[t]); });
    s.snow_coast = mix([&](std::size_t t) { return static_cast<double>(grid.snow_coast[t]); });
    return s;
}

std::optional<ShoreBox> snowy_band_box(const OceanShore& grid, double lo, double hi) {
    const std::size_t n = grid.resolution;
    const double a = grid.half_extent;
    const double c = grid.texel_size();
    std::optional<ShoreBox> box;
    for (std::size_t j = 0; j < n; ++j) {
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t k = i + n * j;
            const auto sd = static_cast<double>(grid.shore_distance[k]);
            if (!(grid.snow_coast[k] > 0.05f && sd > lo && sd < hi)) continue;
            const glm::dvec2 p{-a + (static_cast<double>(i) + 0.5) * c, -a + (static_cast<double>(j) + 0.5) * c};
            if (!box) box = ShoreBox{p, p};
            box->min = {std::min(box->min.x, p.x), std::min(box->min.y, p.y)};
            box->max = {std::max(box->max.x, p.x), std::max(box->max.y, p.y)};
        }
    }
    return box;
}

std::vector<std::uint16_t> OceanShore::pack_rgba16f() const {
    std::vector<std::uint16_t> out;
    out.reserve(4 * depth.size());
    for (std::size_t k = 0; k < depth.size(); ++k) {
        out.push_back(half_bits(depth[k]));
        out.push_back(half_bits(shore_distance[k]));
        out.push_back(half_bits(shoreward[k].x));
        out.push_back(half_bits(shoreward[k].y));
    }
    return out;
}

std::vector<std::uint16_t> OceanShore::pack_snow_coast_r16f() const {
    std::vector<std::uint16_t> out;
    out.reserve(snow_coast.size());
    for (float s : snow_coast) out.push_back(half_bits(s));
    return out;
}

// [SECTION] Active grid

namespace {

SharedSlot<OceanShore>& shared_shore() {
    static SharedSlot<OceanShore> slot;
    return slot;
}

}  // namespace

void OceanShore::set_shared(std::shared_ptr<const OceanShore> grid) { shared_shore().set(std::move(grid)); }

std::shared_ptr<const OceanShore> OceanShore::shared() { return shared_shore().get(); }

}  // namespace mirt::core
