#pragma once
// Small single-precision vector and matrix helpers shared by the mesh
// generators: 3-vectors as std::array<float, 3> and the column-major Mat4.

#include <array>
#include <cmath>

#include "core/mesh_data.h"

namespace mirt::core::procmesh {

using V3 = std::array<float, 3>;

inline V3 add(V3 a, V3 b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
inline V3 sub(V3 a, V3 b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
inline V3 mul(V3 a, float s) { return {a[0] * s, a[1] * s, a[2] * s}; }
inline float dot(V3 a, V3 b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline V3 cross(V3 a, V3 b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
inline float length(V3 a) { return std::sqrt(dot(a, a)); }
inline V3 lerp(V3 a, V3 b, float t) { return add(a, mul(sub(b, a), t)); }

// a · b of two column-major matrices.
inline Mat4 mat_mul(const Mat4& a, const Mat4& b) {
    Mat4 out;
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k) s += a.at(k, r) * b.at(c, k);
            out.at(c, r) = s;
        }
    }
    return out;
}

inline Mat4 translation(V3 t) {
    Mat4 m;
    m.at(3, 0) = t[0];
    m.at(3, 1) = t[1];
    m.at(3, 2) = t[2];
    return m;
}

inline Mat4 scaling(V3 s) {
    Mat4 m;
    m.at(0, 0) = s[0];
    m.at(1, 1) = s[1];
    m.at(2, 2) = s[2];
    return m;
}

inline Mat4 rot_x(float a) {
    const float c = std::cos(a), s = std::sin(a);
    Mat4 m;
    m.at(1, 1) = c;
    m.at(1, 2) = s;
    m.at(2, 1) = -s;
    m.at(2, 2) = c;
    return m;
}

inline Mat4 rot_y(float a) {
    const float c = std::cos(a), s = std::sin(a);
    Mat4 m;
    m.at(0, 0) = c;
    m.at(0, 2) = -s;
    m.at(2, 0) = s;
    m.at(2, 2) = c;
    return m;
}

inline Mat4 rot_z(float a) {
    const float c = std::cos(a), s = std::sin(a);
    Mat4 m;
    m.at(0, 0) = c;
    m.at(0, 1) = s;
    m.at(1, 0) = -s;
    m.at(1, 1) = c;
    return m;
}

// R = Rx(a) · Ry(b) · Rz(c): a point turns about z first, then y, then x.
inline Mat4 euler_xyz(V3 r) { return mat_mul(rot_x(r[0]), mat_mul(rot_y(r[1]), rot_z(r[2]))); }

// T(offset) · Rx · Ry · Rz: where a placed part lands.
inline Mat4 offset_rotation(V3 offset, V3 rotation) { return mat_mul(translation(offset), euler_xyz(rotation)); }

inline V3 transform_point(const Mat4& m, V3 p) {
    return {m.at(0, 0) * p[0] + m.at(1, 0) * p[1] + m.at(2, 0) * p[2] + m.at(3, 0),
            m.at(0, 1) * p[0] + m.at(1, 1) * p[1] + m.at(2, 1) * p[2] + m.at(3, 1),
            m.at(0, 2) * p[0] + m.at(1, 2) * p[1] + m.at(2, 2) * p[2] + m.at(3, 2)};
}

// A packed 0xRRGGBB value, each channel (value / 255)^2.2.
inline Rgb packed_rgb(std::uint32_t p) {
    const auto ch = [](std::uint32_t v) { return std::pow(static_cast<float>(v) / 255.0f, 2.2f); };
    return {ch((p >> 16) & 255u), ch((p >> 8) & 255u), ch(p & 255u)};
}

inline MeshVertex vertex(V3 pos, V3 normal, Rgb color, std::array<float, 2> uv = {0.0f, 0.0f}) {
    return MeshVertex{pos, normal, color, uv};
}

inline void push_tri(MeshData& m, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    m.indices.push_back(a);
    m.indices.push_back(b);
    m.indices.push_back(c);
}

inline std::uint32_t vcount(const MeshData& m) { return static_cast<std::uint32_t>(m.vertices.size()); }

// (k / n) · 2π in single precision.
inline float ring_angle(std::uint32_t k, std::uint32_t n) {
    return (static_cast<float>(k) / static_cast<float>(n)) * 6.2831855f;
}

}  // namespace mirt::core::procmesh
