// The moon's cube-sphere surface, its in-place regrading and the rock shapes.
#include "core/maan/oppervlak.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <utility>

#include "core/base/vec.h"
#include "core/planet/planet.h"
#include "core/procmesh/mesh_math.h"
#include "core/procmesh/shape_hash.h"
#include "core/sim/site_grade.h"

namespace mirt::core::maan {

namespace {

using glm::dvec3;
using procmesh::GOLDEN;
using procmesh::hash16;
using procmesh::V3;

V3 f32(const dvec3& v) { return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)}; }

// Truncation to i32 with the upper bound saturated and NaN at 0.
std::int32_t truncate_i32(float x) {
    if (std::isnan(x)) return 0;
    if (x >= 2147483647.0f) return std::numeric_limits<std::int32_t>::max();
    if (x <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(x);
}

}  // namespace

void orient_outward(MeshData& mesh) {
    if (mesh.indices.size() < 3) return;
    const V3 p0 = mesh.vertices[mesh.indices[0]].pos;
    const V3 p1 = mesh.vertices[mesh.indices[1]].pos;
    const V3 p2 = mesh.vertices[mesh.indices[2]].pos;
    const V3 n = procmesh::cross(procmesh::sub(p1, p0), procmesh::sub(p2, p0));
    if (procmesh::dot(n, procmesh::add(procmesh::add(p0, p1), p2)) >= 0.0f) return;
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) std::swap(mesh.indices[i + 1], mesh.indices[i + 2]);
}

std::vector<dvec3> moon_surface_dirs() {
    std::vector<dvec3> out;
    out.reserve(SURFACE_VERTICES);
    for (std::uint8_t face = 0; face < 6; ++face) {
        for (std::uint32_t row = 0; row < SURFACE_GRID; ++row) {
            for (std::uint32_t col = 0; col < SURFACE_GRID; ++col) out.push_back(planet_vertex_dir(SURFACE_GRID - 1, face, col, row));
        }
    }
    return out;
}

MeshVertex moon_surface_vertex(const MaanTerrein& terrain, const dvec3& d) {
    const double r = terrain.surface_height(d);
    const double basin = terrain.basin_weight(d);
    const double graded = terrain.sites.sites.empty() ? 0.0 : 0.22 * sim::influence_at(terrain.sites, d);
    const auto v = static_cast<float>(terrain.albedo_at(d) * 0.4 * (1.0 - graded));
    const auto f = static_cast<float>(basin);
    MeshVertex out;
    out.pos = f32(d * r);
    out.normal = f32(terrain.surface_normal_at(d, SURFACE_NORMAL_STEP));
    out.color = {v * (1.02f - 0.06f * f), v * (0.99f - 0.02f * f), v * (0.95f + 0.04f * f)};
    return out;
}

MeshData moon_surface_mesh(const MaanTerrein& terrain) {
    MeshData m;
    m.vertices.reserve(SURFACE_VERTICES);
    for (const dvec3& d : moon_surface_dirs()) m.vertices.push_back(moon_surface_vertex(terrain, d));
    constexpr std::uint32_t N = SURFACE_GRID;
    m.indices.reserve(6 * static_cast<std::size_t>(N - 1) * (N - 1) * 6);
    for (std::uint32_t face = 0; face < 6; ++face) {
        for (std::uint32_t l = 0; l + 1 < N; ++l) {
            for (std::uint32_t c = 0; c + 1 < N; ++c) {
                const std::uint32_t i = face * N * N + l * N + c;
                procmesh::push_tri(m, i, i + N, i + 1);
                procmesh::push_tri(m, i + 1, i + N, i + N + 1);
            }
        }
    }
    orient_outward(m);
    return m;
}

std::vector<VertexRun> vertex_runs(std::span<const std::uint32_t> indices) {
    std::vector<VertexRun> out;
    for (const std::uint32_t i : indices) {
        if (out.empty() || i > out.back().last + SURFACE_RUN_GAP) out.push_back({i, i});
        else out.back().last = i;
    }
    return out;
}

std::vector<VertexRun> regrade_surface(std::span<MeshVertex> vertices, std::span<const dvec3> dirs,
                                       const MaanTerrein& terrain, std::span<const GradedSite> sites) {
    if (sites.empty()) return {};
    std::vector<std::pair<dvec3, double>> caps;
    caps.reserve(sites.size());
    for (const GradedSite& s : sites) caps.emplace_back(s.centre, std::cos((s.radius + s.falloff + 2.0) / terrain.radius));
    std::vector<std::uint32_t> changed;
    const std::size_t n = std::min(vertices.size(), dirs.size());
    for (std::size_t i = 0; i < n; ++i) {
        bool inside = false;
        for (const auto& [dir, cos_reach] : caps) inside = inside || vec::dot(dirs[i], dir) > cos_reach;
        if (!inside) continue;
        vertices[i] = moon_surface_vertex(terrain, dirs[i]);
        changed.push_back(static_cast<std::uint32_t>(i));
    }
    return vertex_runs(changed);
}

std::array<std::vector<InstanceData>, MOON_ROCK_SHAPES> moon_rock_instances(const MaanTerrein& terrain,
                                                                           std::span<const MaanKei> rocks) {
    using Q = std::array<float, 4>;  // x, y, z, w
    const auto mul = [](const Q& a, const Q& b) {
        return Q{a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1], a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0],
                 a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3], a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2]};
    };
    const bool graded = !terrain.sites.sites.empty();
    std::array<std::vector<InstanceData>, MOON_ROCK_SHAPES> out;
    for (const MaanKei& rock : rocks) {
        if (graded && sim::contains(terrain.sites, rock.dir, 1.0)) continue;
        const double r = terrain.surface_height(rock.dir);
        const V3 d = f32(rock.dir);
        // Shortest arc from +y to d, then the turn about the rock's own up axis.
        Q a{0.0f, 0.0f, 0.0f, 1.0f};
        if (d[1] < -0.9999998f) {
            a = {0.0f, 0.0f, -1.0f, -4.371139e-8f};
        } else if (!(d[1] > 0.9999998f)) {
            const Q raw{d[2], 0.0f, -d[0], 1.0f + d[1]};
            const float len = std::sqrt(raw[0] * raw[0] + raw[1] * raw[1] + raw[2] * raw[2] + raw[3] * raw[3]);
            a = {raw[0] / len, raw[1] / len, raw[2] / len, raw[3] / len};
        }
        const auto half = static_cast<float>(rock.angle / 2.0);
        const Q q = mul(a, {0.0f, std::sin(half), 0.0f, std::cos(half)});
        const float x = q[0], y = q[1], z = q[2], w = q[3];
        const auto size = static_cast<float>(rock.size);
        InstanceData inst;
        inst.m0 = {(1.0f - 2.0f * (y * y + z * z)) * size, 2.0f * (x * y + w * z) * size, 2.0f * (x * z - w * y) * size, 0.0f};
        inst.m1 = {2.0f * (x * y - w * z) * size, (1.0f - 2.0f * (x * x + z * z)) * size, 2.0f * (y * z + w * x) * size, 0.0f};
        inst.m2 = {2.0f * (x * z + w * y) * size, 2.0f * (y * z - w * x) * size, (1.0f - 2.0f * (x * x + y * y)) * size, 0.0f};
        const V3 origin = f32(rock.dir * (r + 0.25 * rock.size));
        inst.m3 = {origin[0], origin[1], origin[2], 1.0f};
        inst.tint = {1.0f, 1.0f, 1.0f, 0.0f};
        out[rock.seed & 3u].push_back(inst);
    }
    return out;
}

MeshData moon_rock_mesh(std::uint32_t seed) {
    constexpr float A = 0.5257f, B = 0.8507f;
    std::vector<V3> p{{-A, B, 0}, {A, B, 0}, {-A, -B, 0}, {A, -B, 0}, {0, -A, B}, {0, A, B},
                      {0, -A, -B}, {0, A, -B}, {B, 0, -A}, {B, 0, A}, {-B, 0, -A}, {-B, 0, A}};
    constexpr std::uint32_t BASE_FACES[20][3] = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                                                 {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                                 {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                                                 {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> mids;
    const auto mid = [&](std::uint32_t a, std::uint32_t b) {
        const auto key = std::minmax(a, b);
        const auto it = mids.find(key);
        if (it != mids.end()) return it->second;
        const auto index = static_cast<std::uint32_t>(p.size());
        p.push_back(normalize_or_zero(procmesh::mul(procmesh::add(p[a], p[b]), 0.5f)));
        mids.emplace(key, index);
        return index;
    };
    std::vector<std::uint32_t> tris;
    tris.reserve(240);
    for (const auto& f : BASE_FACES) {
        const std::uint32_t m1 = mid(f[0], f[1]), m2 = mid(f[1], f[2]), m3 = mid(f[2], f[0]);
        for (const std::uint32_t t : {f[0], m1, m3, f[1], m2, m1, f[2], m3, m2, m1, m2, m3}) tris.push_back(t);
    }
    const float squash = 0.62f + 0.2f * hash16((seed ^ 0x51u) * GOLDEN);
    for (std::uint32_t i = 0; i < p.size(); ++i) {
        const float f = 0.75f + 0.45f * hash16((97u * seed + i) * GOLDEN);
        p[i] = {p[i][0] * f, p[i][1] * f * squash, p[i][2] * f};
    }
    std::vector<V3> normals(p.size(), V3{0.0f, 0.0f, 0.0f});
    for (std::size_t t = 0; t < tris.size(); t += 3) {
        const V3 n = procmesh::cross(procmesh::sub(p[tris[t + 1]], p[tris[t]]), procmesh::sub(p[tris[t + 2]], p[tris[t]]));
        for (std::size_t k = 0; k < 3; ++k) normals[tris[t + k]] = procmesh::add(normals[tris[t + k]], n);
    }
    const float grey = 0.34f + 0.08f * hash16((seed ^ 0x77u) * GOLDEN);
    MeshData m;
    m.vertices.reserve(p.size());
    for (std::size_t i = 0; i < p.size(); ++i) {
        const auto t = static_cast<std::uint32_t>(truncate_i32(p[i][0] * 91.0f + p[i][2] * 37.0f));
        const float v = (1.0f - 0.25f * hash16(t * GOLDEN)) * grey;
        m.vertices.push_back(procmesh::vertex(p[i], normalize_or_zero(normals[i]), {v, 0.98f * v, 0.95f * v}));
    }
    m.indices = std::move(tris);
    orient_outward(m);
    return m;
}

}  // namespace mirt::core::maan
