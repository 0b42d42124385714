// Part palette, frustums, polygons, path tubes and the placed-part builder.
#include "core/procmesh/rover_mesh.h"

#include <algorithm>
#include <cmath>

#include "core/procmesh/mesh_math.h"

namespace mirt::core::procmesh {

// [SECTION] Primitives

void mesh_add_polygon(MeshData& mesh, std::span<const V3> corners, std::span<const V3> normals, Rgb color) {
    const std::size_t n = corners.size();
    V3 sum{0.0f, 0.0f, 0.0f};
    for (std::size_t k = 0; k < n; ++k) sum = add(sum, normals[k]);
    V3 newell{0.0f, 0.0f, 0.0f};
    for (std::size_t i = 0; i < n; ++i) {
        const V3& a = corners[i];
        const V3& b = corners[(i + 1) % n];
        newell[0] += (a[1] - b[1]) * (a[2] + b[2]);
        newell[1] += (a[2] - b[2]) * (a[0] + b[0]);
        newell[2] += (a[0] - b[0]) * (a[1] + b[1]);
    }
    const std::uint32_t base = vcount(mesh);
    for (std::size_t k = 0; k < n; ++k) mesh.vertices.push_back(vertex(corners[k], normalize_or_zero(normals[k]), color));
    if (n < 3) return;
    // A NaN test result keeps the first winding.
    const bool reverse = dot(sum, newell) < 0.0f;
    for (std::uint32_t k = 1; k + 1 < n; ++k) {
        if (reverse) {
            push_tri(mesh, base, base + k + 1, base + k);
        } else {
            push_tri(mesh, base, base + k, base + k + 1);
        }
    }
}

void mesh_add_flat_polygon(MeshData& mesh, std::span<const V3> corners, V3 normal, Rgb color) {
    const std::vector<V3> normals(corners.size(), normal);
    mesh_add_polygon(mesh, corners, normals, color);
}

MeshData capped_frustum_mesh(float rt, float rb, float h, std::uint32_t n, bool caps, Rgb color) {
    const float e = h / 2.0f;
    const float slope = (rb - rt) / std::fmax(h, 1e-6f);
    const bool cone = rt < 1e-5f;
    MeshData m;
    m.vertices.reserve(static_cast<std::size_t>(n) * 6);
    for (std::uint32_t i = 0; i < n; ++i) {
        const float t0 = ring_angle(i, n), t1 = ring_angle(i + 1, n);
        const float c0 = std::cos(t0), s0 = std::sin(t0), c1 = std::cos(t1), s1 = std::sin(t1);
        const V3 b0{rb * c0, -e, rb * s0}, b1{rb * c1, -e, rb * s1};
        const V3 top1{rt * c1, e, rt * s1}, top0{rt * c0, e, rt * s0};
        const V3 n0{c0, slope, s0}, n1{c1, slope, s1};
        if (cone) {
            const std::array<V3, 3> p{b0, b1, top1};
            const std::array<V3, 3> nn{n0, n1, V3{(c0 + c1) / 2.0f, slope, (s0 + s1) / 2.0f}};
            mesh_add_polygon(m, p, nn, color);
        } else {
            const std::array<V3, 4> p{b0, b1, top1, top0};
            const std::array<V3, 4> nn{n0, n1, n1, n0};
            mesh_add_polygon(m, p, nn, color);
        }
    }
    if (caps) {
        const auto cap = [&](float r, float y, V3 normal) {
            std::vector<V3> pts;
            pts.reserve(n);
            for (std::uint32_t k = 0; k < n; ++k) {
                const float a = ring_angle(k, n);
                pts.push_back({r * std::cos(a), y, r * std::sin(a)});
            }
            mesh_add_flat_polygon(m, pts, normal, color);
        };
        if (rt > 1e-5f) cap(rt, e, {0.0f, 1.0f, 0.0f});
        if (rb > 1e-5f) cap(rb, -e, {0.0f, -1.0f, 0.0f});
    }
    return m;
}

MeshData path_tube_mesh(std::span<const V3> path, float r, std::uint32_t sides, Rgb color) {
    MeshData out;
    const std::size_t n = path.size();
    if (n < 2) return out;
    const V3 d = sub(path[1], path[0]);
    const float len = length(d);
    const float rcp = 1.0f / len;
    V3 ref{1.0f, 0.0f, 0.0f};
    if (std::isfinite(rcp) && rcp > 0.0f && !(std::fabs(d[0] / len) < 0.9f)) ref = {0.0f, 1.0f, 0.0f};

    std::vector<V3> normals(n * sides);
    for (std::size_t i = 0; i < n; ++i) {
        const V3 t = normalize_or_zero(sub(path[std::min(i + 1, n - 1)], path[i == 0 ? 0 : i - 1]));
        ref = normalize_or_zero(sub(ref, mul(t, dot(ref, t))));
        const V3 b = cross(t, ref);
        for (std::uint32_t j = 0; j < sides; ++j) {
            const float a = ring_angle(j, sides);
            normals[i * sides + j] = add(mul(ref, std::cos(a)), mul(b, std::sin(a)));
        }
    }
    out.vertices.reserve((n - 1) * sides * 4);
    out.indices.reserve((n - 1) * sides * 6);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        for (std::uint32_t k = 0; k < sides; ++k) {
            const std::uint32_t k1 = k + 1 == sides ? 0 : k + 1;
            const std::array<V3, 4> nn{normals[i * sides + k], normals[i * sides + k1], normals[(i + 1) * sides + k1],
                                       normals[(i + 1) * sides + k]};
            const std::array<V3, 4> p{add(path[i], mul(nn[0], r)), add(path[i], mul(nn[1], r)),
                                      add(path[i + 1], mul(nn[2], r)), add(path[i + 1], mul(nn[3], r))};
            mesh_add_polygon(out, p, nn, color);
        }
    }
    return out;
}

Mat4 part_translation_matrix(V3 offset) { return mat_mul(translation(offset), euler_xyz({0.0f, 0.0f, 0.0f})); }

MeshData mesh_flipped_copy(const MeshData& mesh) {
    MeshData out = mesh;
    for (MeshVertex& v : out.vertices) v.normal = {-v.normal[0], -v.normal[1], -v.normal[2]};
    for (std::size_t t = 0; t + 2 < out.indices.size(); t += 3) std::swap(out.indices[t + 1], out.indices[t + 2]);
    return out;
}

// [SECTION] Part builder

namespace {

void place(PartMeshBuilder& b, const MeshData& solid, V3 offset, V3 rotation) {
    Mesh::append_transformed(b.mesh, solid, mat_mul(b.base, offset_rotation(offset, rotation)));
}

}  // namespace

void mesh_add_box_part(PartMeshBuilder& b, V3 size, V3 offset, V3 rotation, Rgb color) {
    place(b, box_mesh(size[0] / 2.0f, size[1] / 2.0f, size[2] / 2.0f, color), offset, rotation);
}

void mesh_add_mesh_part(PartMeshBuilder& b, const MeshData& mesh, const Mat4& m) {
    Mesh::append_transformed(b.mesh, mesh, mat_mul(b.base, m));
}

void mesh_add_cylinder_part(PartMeshBuilder& b, float r, float length, V3 offset, V3 rotation, Rgb color) {
    // `!(r >= x)` counts a NaN radius as small.
    const std::uint32_t sides = !(r >= 0.03f) ? 6 : r < 0.1f ? 10 : r < 0.2f ? 14 : 20;
    place(b, capped_frustum_mesh(r, r, length, sides, true, color), offset, rotation);
}

void mesh_add_rounded_box_part(PartMeshBuilder& b, V3 s, V3 offset, V3 rotation, Rgb color) {
    const float e = std::fmin(0.18f * std::fmin(s[0], std::fmin(s[1], s[2])), 0.035f);
    if (e < 0.006f) {
        mesh_add_box_part(b, s, offset, rotation, color);
        return;
    }
    const V3 h = mul(s, 0.5f);
    const V3 in = sub(h, {e, e, e});
    // A point given by its coordinates along axis A, the next axis and the
    // one after it.
    const auto at = [](int axis, float a, float n, float q) {
        V3 p{};
        p[static_cast<std::size_t>(axis)] = a;
        p[static_cast<std::size_t>((axis + 1) % 3)] = n;
        p[static_cast<std::size_t>((axis + 2) % 3)] = q;
        return p;
    };
    const auto idx = [](int axis) { return static_cast<std::size_t>(axis % 3); };
    MeshData m;
    m.vertices.reserve(96);
    m.indices.reserve(132);
    for (int A = 0; A < 3; ++A) {
        const float iN = in[idx(A + 1)], iQ = in[idx(A + 2)];
        for (float sg : {-1.0f, 1.0f}) {
            const float a = sg * h[idx(A)];
            const std::array<V3, 4> p{at(A, a, -iN, -iQ), at(A, a, iN, -iQ), at(A, a, iN, iQ), at(A, a, -iN, iQ)};
            mesh_add_flat_polygon(m, p, at(A, sg, 0.0f, 0.0f), color);
        }
    }
    for (int A = 0; A < 3; ++A) {
        const float hN = h[idx(A + 1)], hQ = h[idx(A + 2)];
        const float iA = in[idx(A)], iN = in[idx(A + 1)], iQ = in[idx(A + 2)];
        for (float sn : {-1.0f, 1.0f}) {
            for (float sq : {-1.0f, 1.0f}) {
                const std::array<V3, 4> p{at(A, -iA, sn * hN, sq * iQ), at(A, iA, sn * hN, sq * iQ),
                                          at(A, iA, sn * iN, sq * hQ), at(A, -iA, sn * iN, sq * hQ)};
                mesh_add_flat_polygon(m, p, normalize_or_zero(at(A, 0.0f, sn, sq)), color);
            }
        }
    }
    for (float sx : {-1.0f, 1.0f}) {
        for (float sy : {-1.0f, 1.0f}) {
            for (float sz : {-1.0f, 1.0f}) {
                const std::array<V3, 3> p{V3{sx * h[0], sy * in[1], sz * in[2]}, V3{sx * in[0], sy * h[1], sz * in[2]},
                                          V3{sx * in[0], sy * in[1], sz * h[2]}};
                mesh_add_flat_polygon(m, p, normalize_or_zero({sx, sy, sz}), color);
            }
        }
    }
    place(b, m, offset, rotation);
}

void mesh_add_torus_part(PartMeshBuilder& b, float big_r, float r, V3 offset, V3 rotation, Rgb color) {
    const std::uint32_t ring = big_r > 0.3f ? (r > 0.1f ? 40 : 28) : (big_r > 0.15f ? 24 : 16);
    const std::uint32_t tube = r >= 0.1f ? 10 : r >= 0.03f ? 6 : 5;
    const Mat4 m = mat_mul(mat_mul(b.base, offset_rotation(offset, rotation)), rot_x(1.5707964f));
    Mesh::append_transformed(b.mesh, torus_mesh(big_r, r, ring, tube, color), m);
}

void mesh_add_strut(PartMeshBuilder& b, V3 a, V3 end, float r, Rgb color) {
    const V3 d = sub(end, a);
    const float len = length(d);
    if (len < 1e-5f) return;
    const V3 u = mul(d, 1.0f / len);
    // Shortest arc from +y to u as a quaternion (x, y, z, w).
    std::array<float, 4> q{0.0f, 0.0f, 0.0f, 1.0f};
    if (u[1] < -0.99999976f) {
        q = {0.0f, 0.0f, 1.0f, 0.0f};
    } else if (!(u[1] > 0.99999976f)) {
        q = {u[2], 0.0f, -u[0], 1.0f + u[1]};
        const float ql = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
        for (float& c : q) c /= ql;
    }
    const auto [x, y, z, w] = q;
    Mat4 rot;
    rot.at(0, 0) = 1.0f - 2.0f * (y * y + z * z);
    rot.at(0, 1) = 2.0f * (x * y + w * z);
    rot.at(0, 2) = 2.0f * (x * z - w * y);
    rot.at(1, 0) = 2.0f * (x * y - w * z);
    rot.at(1, 1) = 1.0f - 2.0f * (x * x + z * z);
    rot.at(1, 2) = 2.0f * (y * z + w * x);
    rot.at(2, 0) = 2.0f * (x * z + w * y);
    rot.at(2, 1) = 2.0f * (y * z - w * x);
    rot.at(2, 2) = 1.0f - 2.0f * (x * x + y * y);
    const std::uint32_t sides = r < 0.03f ? 6 : 8;
    const Mat4 m = mat_mul(b.base, mat_mul(translation(mul(add(a, end), 0.5f)), rot));
    Mesh::append_transformed(b.mesh, capped_frustum_mesh(r, r, len, sides, true, color), m);
}

void mesh_add_frustum_part(PartMeshBuilder& b, float rt, float rb, float h, std::uint32_t segments, V3 offset,
                           V3 rotation, Rgb color) {
    place(b, capped_frustum_mesh(rt, rb, h, segments, true, color), offset, rotation);
}

}  // namespace mirt::core::procmesh
