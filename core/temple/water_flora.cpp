// Temple water flora: placement and stand-in shapes.
#include "core/temple/water_flora.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/procmesh/shapes.h"
#include "core/temple/hash.h"
#include "core/temple/ray.h"
#include "core/temple/run.h"
#include "core/temple/walls.h"

namespace mirt::core::temple {

namespace {

constexpr double CELL = 2.3;
constexpr float TWO_PI = 2.0f * std::numbers::pi_v<float>;

float u(std::uint32_t x) { return temple_fold(x); }

}  // namespace

std::vector<FloraPlacement> flora_placements(const TempleRun& run) {
    std::vector<FloraPlacement> out;
    const std::vector<RunSolid> solids = run.solid_boxes();
    const auto& volumes = run.level.water_volumes;
    for (std::uint32_t n = 0; n < volumes.size(); ++n) {
        const WaterVolume& v = volumes[n];
        const Box& b = v.box;
        const double cx = std::trunc((b.max.x - b.min.x) / CELL), cz = std::trunc((b.max.z - b.min.z) / CELL);
        if (cx < 0.0 || cz < 0.0) continue;
        const auto nx = static_cast<std::uint32_t>(cx), nz = static_cast<std::uint32_t>(cz);
        const double top = std::min(b.max.y, std::max({v.low, v.mid, v.high}));
        const double lowest = std::min({b.max.y, v.low, v.mid, v.high});
        const bool tidal = std::abs(v.low - v.high) >= 1e-6;
        const double py = top - 0.05;
        for (std::uint32_t N = 0; N <= nx; ++N) {
            for (std::uint32_t k = 0; k <= nz; ++k) {
                const std::uint32_t S = (131u * N + 7u * n) * LATTICE_X;
                const std::uint32_t O = ((71u * k + 13u * n) * LATTICE_Y) ^ S;
                const double x = b.min.x + CELL * (N + 0.2 + 0.6 * u(O ^ 0x9E3779B9u));
                const double z = b.min.z + CELL * (k + 0.2 + 0.6 * u(O ^ 0x3C6EF372u));
                if (x > b.max.x - 0.3 || z > b.max.z - 0.3) continue;
                const double D = py - (b.min.y - 0.5);
                double d = D;
                for (const RunSolid& s : solids) {
                    const RayEntry e = ray_box_entry(s.box, Vec3{x, py, z}, Vec3{0.0, -1.0, 0.0}, D);
                    if (e.hit) d = std::min(d, e.t);
                }
                if (d >= D - 0.001 || d < 0.05) continue;
                const double ground = py - d;
                if (ground < b.min.y - 0.2) continue;
                const double R = lowest - ground;
                const float s = u(O ^ 0xDAA66D2Bu);
                const float w = u(O ^ 0x78DDE6E4u);
                int kind = -1;
                float scale = 0.7f + 0.6f * w;
                if (R >= 6.0) {
                    if (!tidal && s < 0.12f) {
                        kind = FLORA_LANTERN;
                    } else if (s < 0.4f) {
                        kind = FLORA_KELP;
                    } else if (s < 0.6f) {
                        kind = FLORA_SEA_GRASS;
                    } else if (s < 0.65f) {
                        kind = FLORA_CORAL;
                    } else if (s < 0.7f) {
                        kind = FLORA_ANEMONE;
                    }
                } else if (R >= 0.8) {
                    if (s < 0.4f) {
                        kind = FLORA_SEA_GRASS;
                    } else if (s < 0.52f) {
                        kind = FLORA_CORAL;
                    } else if (s < 0.58f) {
                        kind = tidal ? FLORA_ANEMONE : FLORA_LANTERN;
                    }
                } else if (s < 0.12f && top - ground >= 3.0) {
                    kind = FLORA_CORAL;
                }
                if (kind < 0) continue;
                if (kind == FLORA_KELP) scale = std::clamp(static_cast<float>((R - 1.0) / 9.0), 0.6f, 1.3f);
                if (kind == FLORA_SEA_GRASS) scale = 0.8f + 0.5f * w;
                const float a = TWO_PI * u(O ^ 0x1715609Du);
                FloraPlacement p;
                p.kind = static_cast<std::uint8_t>(kind);
                p.matrix[0] = glm::vec4(scale * std::cos(a), 0.0f, -scale * std::sin(a), 0.0f);
                p.matrix[1] = glm::vec4(0.0f, scale, 0.0f, 0.0f);
                p.matrix[2] = glm::vec4(scale * std::sin(a), 0.0f, scale * std::cos(a), 0.0f);
                p.matrix[3] = glm::vec4(static_cast<float>(x), static_cast<float>(ground) + TEMPLE_ORIGIN.y,
                                        static_cast<float>(z) + TEMPLE_ORIGIN.z, 1.0f);
                out.push_back(p);
            }
        }
    }
    return out;
}

std::array<float, 4> flora_tint(std::uint8_t kind, std::size_t index) {
    const float U = static_cast<float>((37u * index) % 100u) / 100.0f;
    switch (kind) {
        case FLORA_LANTERN: return {0.35f + 0.3f * U, 1.4f, 1.8f, 0.0f};
        case FLORA_ANEMONE: return {1.6f, 0.6f + 0.6f * U, 1.0f, 0.0f};
        case FLORA_CORAL: return {1.0f, 0.55f + 0.4f * U, 0.6f + 0.4f * U, 0.0f};
        default: return {1.0f, 1.0f, 1.0f, 0.0f};
    }
}

std::array<float, 3> flora_look(std::uint8_t kind) {
    constexpr std::array<float, 3> LOOKS[FLORA_KINDS] = {
        {0.0f, 0.6f, 0.0f}, {0.0f, 0.7f, 0.0f}, {0.35f, 0.4f, 0.0f}, {0.5f, 0.5f, 0.4f}, {0.6f, 0.5f, 1.0f}};
    return LOOKS[std::min<std::size_t>(kind, FLORA_KINDS - 1)];
}

MeshData flora_mesh(std::uint8_t kind, std::uint32_t variant) {
    const auto v = static_cast<float>(variant);
    switch (kind) {
        case FLORA_KELP: return cone_frustum_mesh(0.04f, 0.08f + 0.02f * v, 9.0f, 6, {0.18f, 0.32f, 0.08f});
        case FLORA_SEA_GRASS: return procmesh::cone_mesh(0.25f, 0.6f + 0.1f * v, 9, {0.2f, 0.45f, 0.12f});
        case FLORA_CORAL: return uv_sphere_mesh(0.35f + 0.1f * v, 10, 6, {0.9f, 0.45f, 0.35f});
        case FLORA_ANEMONE: return cone_frustum_mesh(0.22f, 0.12f, 0.3f, 10, {0.8f, 0.3f, 0.5f});
        default: return procmesh::crystal_bicone_mesh(0.12f + 0.02f * v, 0.3f);
    }
}

}  // namespace mirt::core::temple
