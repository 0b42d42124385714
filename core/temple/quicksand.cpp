// Quicksand and liquid pit surfaces.
#include "core/temple/quicksand.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/temple/hash.h"
#include "core/temple/masonry.h"
#include "core/temple/walls.h"

namespace mirt::core::temple {

namespace {

constexpr double BAND = 0.3;
constexpr float MIN_VORTEX_PIT = 5.0f;
constexpr float NO_VORTEX = 8.0f;

struct Grid {
    float x0, z0, w, d, top;
    std::uint32_t nx, nz;
};

std::uint32_t cells(float metres) {
    const float c = std::ceil(2.0f * metres);
    if (!(c > 0.0f)) return 0;
    return c >= 4294967295.0f ? std::numeric_limits<std::uint32_t>::max() : static_cast<std::uint32_t>(c);
}

Grid grid_of(const Box& pit) {
    Grid g;
    g.x0 = static_cast<float>(pit.min.x);
    g.z0 = static_cast<float>(pit.min.z);
    g.w = static_cast<float>(pit.max.x) - g.x0;
    g.d = static_cast<float>(pit.max.z) - g.z0;
    g.top = static_cast<float>(pit.max.y) + static_cast<float>(QUICKSAND_RISE);
    g.nx = cells(g.w);
    g.nz = cells(g.d);
    return g;
}

// Appends the grid's vertices by `vertex(x, z)` and its triangles.
template <class Vertex>
MeshData grid_mesh(const Grid& g, Vertex vertex) {
    MeshData m;
    for (std::uint32_t r = 0; r <= g.nz; ++r) {
        const float z = g.z0 + static_cast<float>(r) * g.d / static_cast<float>(g.nz);
        for (std::uint32_t c = 0; c <= g.nx; ++c) {
            m.vertices.push_back(vertex(g.x0 + static_cast<float>(c) * g.w / static_cast<float>(g.nx), z));
        }
    }
    const std::uint32_t W = g.nx + 1;
    for (std::uint32_t r = 0; r < g.nz; ++r) {
        for (std::uint32_t c = 0; c < g.nx; ++c) {
            const std::uint32_t a = r * W + c;
            m.indices.insert(m.indices.end(), {a, a + W + 1, a + 1, a, a + W, a + W + 1});
        }
    }
    return m;
}

std::array<float, 3> render(float x, float y, float z) {
    return {x + TEMPLE_ORIGIN.x, y + TEMPLE_ORIGIN.y, z + TEMPLE_ORIGIN.z};
}

std::uint32_t jitter(std::uint32_t i) {
    std::uint32_t v = i * LATTICE_X + 3589574785u;
    v ^= v >> 16;
    v *= 73244475u;
    return (v & 0xFFFFu) ^ (v >> 16);
}

}  // namespace

std::vector<Box> quicksand_walls(const TempleLevel& level, const Box& pit) {
    const double top = pit.max.y + QUICKSAND_RISE;
    std::vector<Box> out;
    for (const SolidBox& b : level.zudadi) {
        if (b.solid == 1 && b.kind != static_cast<std::uint8_t>(TempleSurface::Sand) && b.box.min.y < top + BAND &&
            b.box.max.y > top - BAND) {
            out.push_back(b.box);
        }
    }
    return out;
}

double wall_distance(std::span<const Box> walls, double x, double z) {
    double best = WALL_REACH;
    for (const Box& b : walls) {
        const double dx = std::max({b.min.x - x, 0.0, x - b.max.x});
        const double dz = std::max({b.min.z - z, 0.0, z - b.max.z});
        best = std::min(best, std::sqrt(dx * dx + dz * dz));
    }
    return best;
}

std::vector<QuicksandVortex> quicksand_vortices(const Box& pit) {
    const Grid g = grid_of(pit);
    const float short_side = std::min(g.w, g.d);
    const float long_side = std::max(g.w, g.d);
    std::vector<QuicksandVortex> out;
    if (short_side < MIN_VORTEX_PIT) return out;
    const int count = std::max(static_cast<int>(std::round(long_side / (1.1f * short_side))), 1);
    const float spacing = long_side / static_cast<float>(count);
    const float Q = std::min(short_side, spacing);
    const bool along_x = g.w >= g.d;
    for (int i = 0; i < count; ++i) {
        const float along = (along_x ? g.x0 : g.z0) + (static_cast<float>(i) + 0.5f) * spacing;
        const float shift =
            (static_cast<float>(jitter(static_cast<std::uint32_t>(i))) / 65535.0f - 0.5f) * short_side * 0.25f;
        const float across = along_x ? g.z0 + 0.5f * g.d + shift : g.x0 + 0.5f * g.w + shift;
        QuicksandVortex v;
        v.x = along_x ? along : across;
        v.z = along_x ? across : along;
        v.core = 0.16f * Q;
        v.reach = 0.55f * Q;
        v.spin = i % 2 == 0 ? 1.0f : -1.0f;
        out.push_back(v);
    }
    return out;
}

MeshData quicksand_mesh(const TempleLevel& level, const Box& pit) {
    const Grid g = grid_of(pit);
    const std::vector<Box> walls = quicksand_walls(level, pit);
    const std::vector<QuicksandVortex> vortices = quicksand_vortices(pit);
    const bool along_x = g.w >= g.d;
    const auto wall = [&](float x, float z) { return static_cast<float>(wall_distance(walls, x, z)); };
    const auto sink = [&](float x, float z) {
        float s = 0.0f;
        for (const QuicksandVortex& v : vortices) {
            const float q = std::hypot(x - v.x, z - v.z) / v.core;
            s += 0.42f * std::exp(-0.45f * q * q);
        }
        return s * std::clamp(wall(x, z) / 1.5f, 0.0f, 1.0f);
    };
    return grid_mesh(g, [&](float x, float z) {
        const float e = wall(x, z);
        const float h = sink(x, z);
        const float gx = (sink(x + 0.25f, z) - sink(x - 0.25f, z)) * 2.0f;
        const float gz = (sink(x, z + 0.25f) - sink(x, z - 0.25f)) * 2.0f;
        const float len = std::sqrt(gx * gx + 1.0f + gz * gz);
        float fx = 0.0f, fz = 0.0f, nearest = NO_VORTEX;
        for (const QuicksandVortex& v : vortices) {
            const float dx = x - v.x, dz = z - v.z;
            const float dist = std::hypot(dx, dz);
            nearest = std::min(nearest, dist / v.core);
            if (dist < 0.001f) continue;
            const float f = v.core > dist ? dist / v.core : v.core / dist;
            const float fade = 1.0f - std::clamp((dist - 0.7f * v.reach) / (0.3f * v.reach), 0.0f, 1.0f);
            const float k = fade * f * 1.2f;
            fx += k * (v.spin * -dz / dist - 0.35f * dx / dist);
            fz += k * (v.spin * dx / dist - 0.35f * dz / dist);
        }
        if (vortices.empty()) {
            const float ax = along_x ? 1.0f : 0.0f, az = along_x ? 0.0f : 1.0f;
            const float meander = 0.12f * std::sin(0.4f * (ax * x + az * z));
            fx = -az * meander + 0.35f * ax;
            fz = ax * meander + 0.35f * az;
        }
        const float dry = std::clamp((e - 0.2f) / 1.4f, 0.0f, 1.0f);
        return MeshVertex{render(x, g.top - h, z), {gx / len, 1.0f / len, gz / len}, {fx * dry, fz * dry, nearest},
                          {e, 0.0f}};
    });
}

MeshData liquid_pit_mesh(const TempleLevel& level, const Box& pit) {
    const Grid g = grid_of(pit);
    const std::vector<Box> walls = quicksand_walls(level, pit);
    return grid_mesh(g, [&](float x, float z) {
        const auto e = static_cast<float>(wall_distance(walls, x, z));
        return MeshVertex{render(x, g.top, z), {0.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 1.0f},
                          {e, std::clamp(1.0f - 0.25f * e, 0.0f, 1.0f)}};
    });
}

}  // namespace mirt::core::temple
