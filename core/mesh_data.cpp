// Mesh records, appending under a transform, smooth normals, the primitive
// shapes and the unit icosphere.
//
// Sections: [SECTION] Matrices, [SECTION] MeshData, [SECTION] Primitives,
// [SECTION] Icosphere
#include "core/mesh_data.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/base/panic.h"
#include "core/base/vec.h"

namespace mirt::core {

// [SECTION] Matrices

Mat4 inverse(const Mat4& a) {
    // Cofactor expansion by 2 x 2 sub-determinants; mij is column i, row j.
    const auto m = [&](int col, int row) { return a.at(col, row); };

    const float coef00 = m(2, 2) * m(3, 3) - m(3, 2) * m(2, 3);
    const float coef02 = m(1, 2) * m(3, 3) - m(3, 2) * m(1, 3);
    const float coef03 = m(1, 2) * m(2, 3) - m(2, 2) * m(1, 3);
    const float coef04 = m(2, 1) * m(3, 3) - m(3, 1) * m(2, 3);
    const float coef06 = m(1, 1) * m(3, 3) - m(3, 1) * m(1, 3);
    const float coef07 = m(1, 1) * m(2, 3) - m(2, 1) * m(1, 3);
    const float coef08 = m(2, 1) * m(3, 2) - m(3, 1) * m(2, 2);
    const float coef10 = m(1, 1) * m(3, 2) - m(3, 1) * m(1, 2);
    const float coef11 = m(1, 1) * m(2, 2) - m(2, 1) * m(1, 2);
    const float coef12 = m(2, 0) * m(3, 3) - m(3, 0) * m(2, 3);
    const float coef14 = m(1, 0) * m(3, 3) - m(3, 0) * m(1, 3);
    const float coef15 = m(1, 0) * m(2, 3) - m(2, 0) * m(1, 3);
    const float coef16 = m(2, 0) * m(3, 2) - m(3, 0) * m(2, 2);
    const float coef18 = m(1, 0) * m(3, 2) - m(3, 0) * m(1, 2);
    const float coef19 = m(1, 0) * m(2, 2) - m(2, 0) * m(1, 2);
    const float coef20 = m(2, 0) * m(3, 1) - m(3, 0) * m(2, 1);
    const float coef22 = m(1, 0) * m(3, 1) - m(3, 0) * m(1, 1);
    const float coef23 = m(1, 0) * m(2, 1) - m(2, 0) * m(1, 1);

    using V4 = std::array<float, 4>;
    const V4 fac0{coef00, coef00, coef02, coef03};
    const V4 fac1{coef04, coef04, coef06, coef07};
    const V4 fac2{coef08, coef08, coef10, coef11};
    const V4 fac3{coef12, coef12, coef14, coef15};
    const V4 fac4{coef16, coef16, coef18, coef19};
    const V4 fac5{coef20, coef20, coef22, coef23};

    const V4 vec0{m(1, 0), m(0, 0), m(0, 0), m(0, 0)};
    const V4 vec1{m(1, 1), m(0, 1), m(0, 1), m(0, 1)};
    const V4 vec2{m(1, 2), m(0, 2), m(0, 2), m(0, 2)};
    const V4 vec3{m(1, 3), m(0, 3), m(0, 3), m(0, 3)};

    // inv = (p * f - q * g + r * h) * sign, per component.
    const auto column = [](const V4& p, const V4& f, const V4& q, const V4& g, const V4& r,
                           const V4& h, float sign_even) {
        V4 out;
        for (std::size_t i = 0; i < 4; ++i) {
            const float sign = (i % 2 == 0) ? sign_even : -sign_even;
            out[i] = (p[i] * f[i] - q[i] * g[i] + r[i] * h[i]) * sign;
        }
        return out;
    };
    const V4 inv0 = column(vec1, fac0, vec2, fac1, vec3, fac2, 1.0f);
    const V4 inv1 = column(vec0, fac0, vec2, fac3, vec3, fac4, -1.0f);
    const V4 inv2 = column(vec0, fac1, vec1, fac3, vec3, fac5, 1.0f);
    const V4 inv3 = column(vec0, fac2, vec1, fac4, vec2, fac5, -1.0f);

    // Determinant: the first column of a against the first row of the
    // adjugate.
    const float dot = m(0, 0) * inv0[0] + m(0, 1) * inv1[0] + m(0, 2) * inv2[0] + m(0, 3) * inv3[0];
    const float rcp_det = 1.0f / dot;

    Mat4 out;
    const V4* cols[4] = {&inv0, &inv1, &inv2, &inv3};
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) out.at(c, r) = (*cols[c])[static_cast<std::size_t>(r)] * rcp_det;
    }
    return out;
}

Mat4 transpose(const Mat4& a) {
    Mat4 out;
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) out.at(c, r) = a.at(r, c);
    }
    return out;
}

namespace {

// normalize_or_zero, visible to the compiler in the loops of this file.
inline std::array<float, 3> unit_or_zero(std::array<float, 3> v) {
    const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    const float r = 1.0f / len;
    if (std::isfinite(r) && r > 0.0f) return {v[0] * r, v[1] * r, v[2] * r};
    return {0.0f, 0.0f, 0.0f};
}

}  // namespace

std::array<float, 3> normalize_or_zero(std::array<float, 3> v) { return unit_or_zero(v); }

// [SECTION] MeshData

namespace {

// Room for `extra` more elements, growing geometrically so that appending
// many small parts stays linear.
template <class T>
void grow(std::vector<T>& v, std::size_t extra) {
    const std::size_t need = v.size() + extra;
    if (need > v.capacity()) v.reserve(std::max(need, 2 * v.capacity()));
}

}  // namespace

namespace Mesh {

void append_transformed(MeshData& target, const MeshData& source, const Mat4& m) {
    // Local copies of both matrices: the writes below cannot alias them.
    const std::array<float, 16> a = m.m;
    const std::array<float, 16> b = transpose(inverse(m)).m;

    // Counts first and pointers after growing, so that appending a mesh to
    // itself copies its former part.
    const std::size_t count = source.vertices.size();
    const std::size_t offset = target.vertices.size();
    grow(target.vertices, count);
    target.vertices.resize(offset + count);
    const MeshVertex* src = source.vertices.data();
    MeshVertex* dst = target.vertices.data() + offset;
    for (std::size_t i = 0; i < count; ++i) {
        MeshVertex out = src[i];
        const auto [x, y, z] = out.pos;
        out.pos = {a[0] * x + a[4] * y + a[8] * z + a[12], a[1] * x + a[5] * y + a[9] * z + a[13],
                   a[2] * x + a[6] * y + a[10] * z + a[14]};
        // The normal as a direction (nx, ny, nz, 0); the w term keeps a
        // singular matrix's non-finite entries in play.
        const auto [nx, ny, nz] = out.normal;
        out.normal = unit_or_zero({b[0] * nx + b[4] * ny + b[8] * nz + b[12] * 0.0f,
                                   b[1] * nx + b[5] * ny + b[9] * nz + b[13] * 0.0f,
                                   b[2] * nx + b[6] * ny + b[10] * nz + b[14] * 0.0f});
        dst[i] = out;
    }

    const std::size_t index_count = source.indices.size();
    const std::size_t index_offset = target.indices.size();
    grow(target.indices, index_count);
    target.indices.resize(index_offset + index_count);
    const std::uint32_t* isrc = source.indices.data();
    std::uint32_t* idst = target.indices.data() + index_offset;
    const auto shift = static_cast<std::uint32_t>(offset);
    for (std::size_t i = 0; i < index_count; ++i) idst[i] = isrc[i] + shift;
}

}  // namespace Mesh

void MeshData::compute_normals() {
    const std::size_t count = vertices.size();
    std::vector<std::array<float, 3>> sum(count, std::array<float, 3>{0.0f, 0.0f, 0.0f});
    const std::size_t whole = indices.size() - indices.size() % 3;
    for (std::size_t t = 0; t < whole; t += 3) {
        const std::uint32_t ia = indices[t], ib = indices[t + 1], ic = indices[t + 2];
        for (std::uint32_t i : {ia, ib, ic}) {
            if (i >= count) {
                mirt::panic("compute_normals: index out of bounds: the len is " + std::to_string(count) +
                            " but the index is " + std::to_string(i));
            }
        }
        const auto& a = vertices[ia].pos;
        const auto& b = vertices[ib].pos;
        const auto& c = vertices[ic].pos;
        const float ux = b[0] - a[0], uy = b[1] - a[1], uz = b[2] - a[2];
        const float vx = c[0] - a[0], vy = c[1] - a[1], vz = c[2] - a[2];
        const float fx = uy * vz - uz * vy;
        const float fy = uz * vx - ux * vz;
        const float fz = ux * vy - uy * vx;
        for (std::uint32_t i : {ia, ib, ic}) {
            sum[i][0] += fx;
            sum[i][1] += fy;
            sum[i][2] += fz;
        }
    }
    for (std::size_t i = 0; i < count; ++i) vertices[i].normal = unit_or_zero(sum[i]);
}

// [SECTION] Primitives

namespace {

constexpr Rgb WHITE{1.0f, 1.0f, 1.0f};

// Ring position i of n, radians, in single precision. A ring of no steps
// (only the UV sphere makes vertices then) uses angle 0 rather than 0 / 0.
float ring_angle(std::uint32_t i, std::uint32_t n) {
    if (n == 0) return 0.0f;
    return (static_cast<float>(i) / static_cast<float>(n)) * 6.2831855f;
}

MeshVertex make_vertex(std::array<float, 3> pos, std::array<float, 3> normal, Rgb color,
                       std::array<float, 2> uv = {0.0f, 0.0f}) {
    MeshVertex v;
    v.pos = pos;
    v.normal = normal;
    v.color = color;
    v.uv = uv;
    return v;
}

void push_triangle(std::vector<std::uint32_t>& out, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    out.push_back(a);
    out.push_back(b);
    out.push_back(c);
}

// The side of a tube or cone: vertex pairs (2i base, 2i + 1 top) joined to
// the next pair, the last pair to the first.
void ring_side_indices(std::vector<std::uint32_t>& out, std::uint32_t n) {
    out.reserve(6 * static_cast<std::size_t>(n));
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint32_t j = i + 1 == n ? 0 : 2 * (i + 1);
        push_triangle(out, 2 * i, 2 * i + 1, j);
        push_triangle(out, 2 * i + 1, j + 1, j);
    }
}

}  // namespace

MeshData quad_mesh() {
    const std::array<float, 3> n{0.0f, 0.0f, 1.0f};
    MeshData m;
    m.vertices = {make_vertex({-0.5f, -0.5f, 0.0f}, n, WHITE, {0.0f, 0.0f}),
                  make_vertex({0.5f, -0.5f, 0.0f}, n, WHITE, {1.0f, 0.0f}),
                  make_vertex({0.5f, 0.5f, 0.0f}, n, WHITE, {1.0f, 1.0f}),
                  make_vertex({-0.5f, 0.5f, 0.0f}, n, WHITE, {0.0f, 1.0f})};
    m.indices = {0, 1, 2, 0, 2, 3};
    return m;
}

MeshData disc_mesh(std::uint32_t n) {
    const std::array<float, 3> up{0.0f, 1.0f, 0.0f};
    MeshData m;
    m.vertices.reserve(static_cast<std::size_t>(n) + 1);
    m.vertices.push_back(make_vertex({0.0f, 0.0f, 0.0f}, up, WHITE, {0.5f, 0.5f}));
    for (std::uint32_t i = 0; i < n; ++i) {
        const float a = ring_angle(i, n);
        const float c = std::cos(a), s = std::sin(a);
        m.vertices.push_back(make_vertex({c, 0.0f, s}, up, WHITE, {0.5f + 0.5f * c, 0.5f + 0.5f * s}));
    }
    m.indices.reserve(3 * static_cast<std::size_t>(n));
    for (std::uint32_t k = 1; k <= n; ++k) push_triangle(m.indices, 0, k, k == n ? 1 : k + 1);
    return m;
}

MeshData box_mesh(float hx, float hy, float hz, Rgb color) {
    struct Face {
        std::array<float, 3> normal;
        std::array<std::array<float, 3>, 4> corners;
    };
    const std::array<Face, 6> faces{{
        {{1, 0, 0}, {{{hx, -hy, -hz}, {hx, hy, -hz}, {hx, hy, hz}, {hx, -hy, hz}}}},
        {{-1, 0, 0}, {{{-hx, -hy, hz}, {-hx, hy, hz}, {-hx, hy, -hz}, {-hx, -hy, -hz}}}},
        {{0, 1, 0}, {{{-hx, hy, -hz}, {-hx, hy, hz}, {hx, hy, hz}, {hx, hy, -hz}}}},
        {{0, -1, 0}, {{{-hx, -hy, hz}, {-hx, -hy, -hz}, {hx, -hy, -hz}, {hx, -hy, hz}}}},
        {{0, 0, 1}, {{{-hx, -hy, hz}, {hx, -hy, hz}, {hx, hy, hz}, {-hx, hy, hz}}}},
        {{0, 0, -1}, {{{hx, -hy, -hz}, {-hx, -hy, -hz}, {-hx, hy, -hz}, {hx, hy, -hz}}}},
    }};
    MeshData m;
    m.vertices.reserve(24);
    m.indices.reserve(36);
    for (std::uint32_t f = 0; f < 6; ++f) {
        for (const auto& corner : faces[f].corners) m.vertices.push_back(make_vertex(corner, faces[f].normal, color));
        const std::uint32_t o = 4 * f;
        push_triangle(m.indices, o, o + 1, o + 2);
        push_triangle(m.indices, o, o + 2, o + 3);
    }
    return m;
}

MeshData tube_mesh(float r, float h, std::uint32_t n, Rgb color) {
    MeshData m;
    m.vertices.reserve(2 * static_cast<std::size_t>(n));
    for (std::uint32_t i = 0; i < n; ++i) {
        const float a = ring_angle(i, n);
        const float c = std::cos(a), s = std::sin(a);
        m.vertices.push_back(make_vertex({r * c, 0.0f, r * s}, {c, 0.0f, s}, color));
        m.vertices.push_back(make_vertex({r * c, h, r * s}, {c, 0.0f, s}, color));
    }
    ring_side_indices(m.indices, n);
    return m;
}

MeshData cone_frustum_mesh(float rt, float rb, float h, std::uint32_t n, Rgb color) {
    const float k = (rb - rt) / std::fmax(h, 0.000001f);
    MeshData m;
    m.vertices.reserve(2 * static_cast<std::size_t>(n));
    for (std::uint32_t i = 0; i < n; ++i) {
        const float a = ring_angle(i, n);
        const float c = std::cos(a), s = std::sin(a);
        const std::array<float, 3> normal = unit_or_zero({c, k, s});
        m.vertices.push_back(make_vertex({rb * c, 0.0f, rb * s}, normal, color, {0.0f, 0.0f}));
        m.vertices.push_back(make_vertex({rt * c, h, rt * s}, normal, color, {0.0f, 1.0f}));
    }
    ring_side_indices(m.indices, n);
    return m;
}

MeshData torus_mesh(float big_r, float r, std::uint32_t m, std::uint32_t n, Rgb color) {
    MeshData out;
    const std::size_t count = static_cast<std::size_t>(m) * n;
    out.vertices.reserve(count);
    for (std::uint32_t j = 0; j < m; ++j) {
        const float theta = ring_angle(j, m);
        const float ct = std::cos(theta), st = std::sin(theta);
        for (std::uint32_t k = 0; k < n; ++k) {
            const float phi = ring_angle(k, n);
            const float cp = std::cos(phi), sp = std::sin(phi);
            const std::array<float, 3> d = unit_or_zero({ct * cp, sp, st * cp});
            out.vertices.push_back(
                make_vertex({big_r * ct + r * d[0], r * d[1], big_r * st + r * d[2]}, d, color));
        }
    }
    out.indices.reserve(6 * count);
    for (std::uint32_t j = 0; j < m; ++j) {
        const std::uint32_t j1 = j + 1 == m ? 0 : j + 1;
        for (std::uint32_t k = 0; k < n; ++k) {
            const std::uint32_t k1 = k + 1 == n ? 0 : k + 1;
            const std::uint32_t a = j * n + k, b = j * n + k1, c = j1 * n + k, e = j1 * n + k1;
            push_triangle(out.indices, a, b, c);
            push_triangle(out.indices, b, e, c);
        }
    }
    return out;
}

MeshData uv_sphere_mesh(float r, std::uint32_t s, std::uint32_t t, Rgb color) {
    MeshData m;
    const std::size_t row = static_cast<std::size_t>(s) + 1;
    m.vertices.reserve((static_cast<std::size_t>(t) + 1) * row);
    for (std::uint32_t q = 0; q <= t; ++q) {
        const float phi = t == 0 ? 0.0f : (static_cast<float>(q) / static_cast<float>(t)) * 3.1415927f;
        const float cphi = std::cos(phi), sphi = std::sin(phi);
        for (std::uint32_t p = 0; p <= s; ++p) {
            const float theta = ring_angle(p, s);
            const std::array<float, 3> n{std::cos(theta) * sphi, cphi, std::sin(theta) * sphi};
            m.vertices.push_back(make_vertex({r * n[0], r * n[1], r * n[2]}, n, color));
        }
    }
    m.indices.reserve(6 * static_cast<std::size_t>(t) * s);
    const std::uint32_t w = s + 1;
    for (std::uint32_t q = 0; q < t; ++q) {
        for (std::uint32_t p = 0; p < s; ++p) {
            const std::uint32_t d = q * w + p;
            push_triangle(m.indices, d, d + 1, d + w);
            push_triangle(m.indices, d + 1, d + w + 1, d + w);
        }
    }
    return m;
}

// [SECTION] Icosphere

UnitIcosphere unit_icosphere(std::uint32_t level) {
    // Level 15 would number more directions than a u32 index reaches.
    if (level > 14) mirt::panic("unit_icosphere: level " + std::to_string(level) + " is above 14");

    constexpr double a = 0.5257311121191336;
    constexpr double b = 0.85065080835204;
    UnitIcosphere ico;
    ico.directions = {{-a, b, 0}, {a, b, 0},   {-a, -b, 0}, {a, -b, 0}, {0, -a, b},  {0, a, b},
                      {0, -a, -b}, {0, a, -b}, {b, 0, -a},  {b, 0, a},  {-b, 0, -a}, {-b, 0, a}};
    ico.indices = {0, 11, 5, 0, 5,  1,  0, 1, 7, 0, 7,  10, 0, 10, 11, 1, 5, 9, 5, 11,
                   4, 11, 10, 2, 10, 7, 6, 7, 1, 8, 3,  9,  4, 3,  4,  2, 3, 2, 6, 3,
                   6, 8,  3,  8, 9,  4, 9, 5, 2, 4, 11, 6,  2, 10, 8,  6, 7, 9, 8, 1};

    // Every edge of one level is split at that level only (each new edge
    // has a new end), so the midpoint cache can start afresh per level. It
    // is kept per lower end: an icosphere vertex has at most six edges.
    constexpr std::size_t SLOTS = 6;
    std::vector<std::uint32_t> other, mid;
    std::vector<std::uint8_t> used;
    std::vector<std::uint32_t> next;
    for (std::uint32_t l = 0; l < level; ++l) {
        const std::size_t count = ico.directions.size();
        other.assign(count * SLOTS, 0);
        mid.assign(count * SLOTS, 0);
        used.assign(count, 0);
        ico.directions.reserve(count + ico.indices.size() / 2);

        auto midpoint = [&](std::uint32_t i, std::uint32_t j) {
            const std::uint32_t lo = std::min(i, j), hi = std::max(i, j);
            const std::size_t base = static_cast<std::size_t>(lo) * SLOTS;
            const std::uint8_t n = used[lo];
            for (std::size_t s = 0; s < n; ++s) {
                if (other[base + s] == hi) return mid[base + s];
            }
            if (n == SLOTS) mirt::panic("unit_icosphere: a vertex with more than six edges");
            const glm::dvec3 p = ico.directions[i];
            const glm::dvec3 q = ico.directions[j];
            const glm::dvec3 m{0.5 * (p.x + q.x), 0.5 * (p.y + q.y), 0.5 * (p.z + q.z)};
            const auto index = static_cast<std::uint32_t>(ico.directions.size());
            ico.directions.push_back(vec::normalise(m));
            other[base + n] = hi;
            mid[base + n] = index;
            used[lo] = static_cast<std::uint8_t>(n + 1);
            return index;
        };

        next.clear();
        next.reserve(ico.indices.size() * 4);
        for (std::size_t t = 0; t + 2 < ico.indices.size(); t += 3) {
            const std::uint32_t A = ico.indices[t], B = ico.indices[t + 1], C = ico.indices[t + 2];
            const std::uint32_t ab = midpoint(A, B);
            const std::uint32_t bc = midpoint(B, C);
            const std::uint32_t ca = midpoint(C, A);
            for (std::uint32_t v : {A, ab, ca, B, bc, ab, C, ca, bc, ab, bc, ca}) next.push_back(v);
        }
        ico.indices.swap(next);
    }
    return ico;
}

}  // namespace mirt::core
