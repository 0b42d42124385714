// Mesh records and appending a mesh under a transform.
#include "core/mesh_data.h"

#include <algorithm>
#include <cmath>

namespace mirt::core {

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

std::array<float, 3> normalize_or_zero(std::array<float, 3> v) {
    const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    const float r = 1.0f / len;
    if (std::isfinite(r) && r > 0.0f) return {v[0] * r, v[1] * r, v[2] * r};
    return {0.0f, 0.0f, 0.0f};
}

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
    const Mat4 n = transpose(inverse(m));
    const auto offset = static_cast<std::uint32_t>(target.vertices.size());
    grow(target.vertices, source.vertices.size());
    for (const MeshVertex& v : source.vertices) {
        MeshVertex out = v;
        const auto [x, y, z] = v.pos;
        for (int r = 0; r < 3; ++r) {
            out.pos[static_cast<std::size_t>(r)] =
                m.at(0, r) * x + m.at(1, r) * y + m.at(2, r) * z + m.at(3, r);
        }
        // The normal as a direction: (nx, ny, nz, 0).
        const auto [nx, ny, nz] = v.normal;
        std::array<float, 3> normal;
        for (int r = 0; r < 3; ++r) {
            normal[static_cast<std::size_t>(r)] =
                n.at(0, r) * nx + n.at(1, r) * ny + n.at(2, r) * nz + n.at(3, r) * 0.0f;
        }
        out.normal = normalize_or_zero(normal);
        target.vertices.push_back(out);
    }
    grow(target.indices, source.indices.size());
    for (std::uint32_t i : source.indices) target.indices.push_back(i + offset);
}

}  // namespace Mesh

}  // namespace mirt::core
