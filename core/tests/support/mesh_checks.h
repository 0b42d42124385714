#pragma once
// Shape checks for generated meshes: finite values, index range, normals
// that agree with the winding, closed surfaces, bounds and byte equality.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "core/mesh_data.h"

namespace mirt::core::test {

struct Bounds {
    std::array<float, 3> lo{};
    std::array<float, 3> hi{};
};

inline Bounds mesh_bounds(const MeshData& m) {
    Bounds b{{INFINITY, INFINITY, INFINITY}, {-INFINITY, -INFINITY, -INFINITY}};
    for (const MeshVertex& v : m.vertices) {
        for (std::size_t k = 0; k < 3; ++k) {
            b.lo[k] = std::min(b.lo[k], v.pos[k]);
            b.hi[k] = std::max(b.hi[k], v.pos[k]);
        }
    }
    return b;
}

inline bool all_finite(const MeshData& m) {
    for (const MeshVertex& v : m.vertices) {
        for (float f : v.pos) if (!std::isfinite(f)) return false;
        for (float f : v.normal) if (!std::isfinite(f)) return false;
        for (float f : v.color) if (!std::isfinite(f)) return false;
        for (float f : v.uv) if (!std::isfinite(f)) return false;
    }
    return true;
}

inline bool indices_in_range(const MeshData& m) {
    if (m.indices.size() % 3 != 0) return false;
    for (std::uint32_t i : m.indices) if (i >= m.vertices.size()) return false;
    return true;
}

inline std::array<float, 3> face_cross(const MeshData& m, std::size_t t) {
    const auto& a = m.vertices[m.indices[t]].pos;
    const auto& b = m.vertices[m.indices[t + 1]].pos;
    const auto& c = m.vertices[m.indices[t + 2]].pos;
    const std::array<float, 3> u{b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const std::array<float, 3> v{c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    return {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
}

// Triangles of clear area whose winding points against the sum of their
// vertex normals.
inline std::size_t normals_against_winding(const MeshData& m) {
    std::size_t bad = 0;
    for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const auto f = face_cross(m, t);
        const float area2 = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
        if (area2 < 1e-6f) continue;
        std::array<float, 3> n{0, 0, 0};
        for (std::size_t k = 0; k < 3; ++k) {
            for (std::size_t c = 0; c < 3; ++c) n[c] += m.vertices[m.indices[t + k]].normal[c];
        }
        if (f[0] * n[0] + f[1] * n[1] + f[2] * n[2] < 0.0f) ++bad;
    }
    return bad;
}

// Six times the enclosed volume: positive when a closed surface faces out.
inline double signed_volume6(const MeshData& m) {
    double sum = 0.0;
    for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const auto& a = m.vertices[m.indices[t]].pos;
        const auto f = face_cross(m, t);
        sum += static_cast<double>(a[0] * f[0] + a[1] * f[1] + a[2] * f[2]);
    }
    return sum;
}

// Directed edges, with vertices welded by position within `tol`, that have
// no matching reverse edge: 0 for a closed, consistently wound surface.
inline std::size_t open_edges(const MeshData& m, float tol = 2e-5f) {
    const std::size_t n = m.vertices.size();
    std::vector<std::size_t> order(n);
    for (std::size_t i = 0; i < n; ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return m.vertices[a].pos[0] < m.vertices[b].pos[0]; });
    // Union-find over coincident vertices.
    std::vector<std::size_t> weld(n);
    for (std::size_t i = 0; i < n; ++i) weld[i] = i;
    const auto root = [&](std::size_t i) {
        while (weld[i] != i) i = weld[i] = weld[weld[i]];
        return i;
    };
    for (std::size_t i = 0; i < n; ++i) {
        const auto& p = m.vertices[order[i]].pos;
        for (std::size_t j = i + 1; j < n && m.vertices[order[j]].pos[0] - p[0] <= tol; ++j) {
            const auto& q = m.vertices[order[j]].pos;
            if (std::fabs(q[1] - p[1]) <= tol && std::fabs(q[2] - p[2]) <= tol) {
                const std::size_t a = root(order[i]), b = root(order[j]);
                weld[std::max(a, b)] = std::min(a, b);
            }
        }
    }
    for (std::size_t i = 0; i < n; ++i) weld[i] = root(i);
    std::map<std::pair<std::size_t, std::size_t>, int> edges;
    for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        for (std::size_t k = 0; k < 3; ++k) {
            const std::size_t a = weld[m.indices[t + k]], b = weld[m.indices[t + (k + 1) % 3]];
            if (a == b) continue;
            if (a < b) {
                ++edges[{a, b}];
            } else {
                --edges[{b, a}];
            }
        }
    }
    std::size_t open = 0;
    for (const auto& [e, c] : edges) open += static_cast<std::size_t>(std::abs(c));
    return open;
}

inline bool same_bytes(const MeshData& a, const MeshData& b) {
    return a.vertices.size() == b.vertices.size() && a.indices == b.indices &&
           std::memcmp(a.vertices.data(), b.vertices.data(), a.vertices.size() * sizeof(MeshVertex)) == 0;
}

}  // namespace mirt::core::test
