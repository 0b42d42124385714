// Rotation of a bone matrix and the two-bone solver.
#include "core/anim/two_bone_ik.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/base/panic.h"
#include "core/procmesh/mesh_math.h"

namespace mirt::core::anim {

namespace {

using procmesh::V3;

V3 column(const Mat4& m, int c) { return {m.at(c, 0), m.at(c, 1), m.at(c, 2)}; }

// Unit vector, or zero for a zero or non-finite difference.
V3 unit_or_zero(V3 v) {
    const float l = procmesh::length(v);
    if (!(l > 0.0f) || !std::isfinite(l)) return {0.0f, 0.0f, 0.0f};
    return procmesh::mul(v, 1.0f / l);
}

float safe_acos(float x) { return std::acos(std::clamp(x, -1.0f, 1.0f)); }

Quat axis_angle(V3 n, float theta) {
    const float s = std::sin(theta * 0.5f);
    return {n[0] * s, n[1] * s, n[2] * s, std::cos(theta * 0.5f)};
}

// local · conj(q) · r · q: turns a bone by the model-space rotation r
// expressed in its own frame.
Quat turn_local(const Quat& local, const Quat& q, const Quat& r) {
    return quat_normalize(quat_mul(quat_mul(quat_mul(local, quat_conj(q)), r), q));
}

}  // namespace

Quat matrix_rotation(const Mat4& m) {
    V3 x = column(m, 0), y = column(m, 1), z = column(m, 2);
    const float det = procmesh::dot(x, procmesh::cross(y, z));
    const float lx = procmesh::length(x), ly = procmesh::length(y), lz = procmesh::length(z);
    x = procmesh::mul(x, 1.0f / (det < 0.0f ? -lx : lx));
    y = procmesh::mul(y, 1.0f / ly);
    z = procmesh::mul(z, 1.0f / lz);
    // Rotation matrix entries r[row][col] = column col, row row.
    const float m00 = x[0], m10 = x[1], m20 = x[2];
    const float m01 = y[0], m11 = y[1], m21 = y[2];
    const float m02 = z[0], m12 = z[1], m22 = z[2];
    Quat q;
    if (m22 < 0.0f) {
        if (m00 > m11) {
            const float t = 1.0f + m00 - m11 - m22;
            q = {t, m01 + m10, m20 + m02, m21 - m12};
        } else {
            const float t = 1.0f - m00 + m11 - m22;
            q = {m01 + m10, t, m12 + m21, m02 - m20};
        }
    } else {
        if (m00 < -m11) {
            const float t = 1.0f - m00 - m11 + m22;
            q = {m20 + m02, m12 + m21, t, m10 - m01};
        } else {
            const float t = 1.0f + m00 + m11 + m22;
            q = {m21 - m12, m02 - m20, m10 - m01, t};
        }
    }
    return quat_normalize(q);
}

Quat shortest_arc(V3 a, V3 b) {
    constexpr float PARALLEL = 0.99999976f;  // 1 - 2 single-precision epsilons
    const float d = procmesh::dot(a, b);
    if (d > PARALLEL) return {0.0f, 0.0f, 0.0f, 1.0f};
    if (d < -PARALLEL) {
        V3 perp = procmesh::cross(a, {1.0f, 0.0f, 0.0f});
        if (procmesh::dot(perp, perp) < 1e-6f) perp = procmesh::cross(a, {0.0f, 1.0f, 0.0f});
        perp = unit_or_zero(perp);
        return {perp[0], perp[1], perp[2], 0.0f};
    }
    const V3 cr = procmesh::cross(a, b);
    return quat_normalize({cr[0], cr[1], cr[2], 1.0f + d});
}

void solve_two_bone_ik(const Skeleton& skeleton, Pose& pose, std::uint32_t root, std::uint32_t middle,
                       std::uint32_t end, std::array<float, 3> target, std::optional<Quat> end_rotation) {
    const std::size_t n = skeleton.bones.size();
    if (root >= n || middle >= n || end >= n) {
        mirt::panic("two-bone chain " + std::to_string(root) + ", " + std::to_string(middle) + ", " +
                    std::to_string(end) + " past " + std::to_string(n) + " bones");
    }
    using procmesh::sub;
    const std::vector<Mat4> g = global_matrices(skeleton, pose);
    const V3 a = column(g[root], 3), b = column(g[middle], 3), c = column(g[end], 3);
    const float l_ab = procmesh::length(sub(b, a));
    const float l_bc = procmesh::length(sub(c, b));
    if (l_ab < 1e-5f || l_bc < 1e-5f) return;
    const float reach = (l_ab + l_bc) * 0.9995f;
    if (reach < 1e-4f) return;
    const float l_at = std::clamp(procmesh::length(sub(target, a)), 1e-4f, reach);

    const float alpha0 = safe_acos(procmesh::dot(unit_or_zero(sub(c, a)), unit_or_zero(sub(b, a))));
    const float beta0 = safe_acos(procmesh::dot(unit_or_zero(sub(a, b)), unit_or_zero(sub(c, b))));
    const float alpha1 = safe_acos((l_bc * l_bc - l_ab * l_ab - l_at * l_at) / (-2.0f * l_ab * l_at));
    const float beta1 = safe_acos((l_at * l_at - l_ab * l_ab - l_bc * l_bc) / (-2.0f * l_ab * l_bc));

    const Quat qa = matrix_rotation(g[root]);
    const V3 bend = procmesh::cross(sub(c, a), sub(b, a));
    V3 axis;
    if (procmesh::dot(bend, bend) < 1e-10f) {
        axis = quat_rotate(qa, {1.0f, 0.0f, 0.0f});
    } else {
        axis = unit_or_zero(bend);
    }
    const Quat qb = matrix_rotation(g[middle]);
    pose[root].rotation = turn_local(pose[root].rotation, qa, axis_angle(axis, alpha1 - alpha0));
    pose[middle].rotation = turn_local(pose[middle].rotation, qb, axis_angle(axis, beta1 - beta0));

    // Aim the bent chain at the target.
    const std::vector<Mat4> g2 = global_matrices(skeleton, pose);
    const V3 u = unit_or_zero(sub(column(g2[end], 3), a));
    const V3 v = unit_or_zero(sub(target, a));
    pose[root].rotation = turn_local(pose[root].rotation, matrix_rotation(g2[root]), shortest_arc(u, v));

    if (end_rotation) {
        const std::vector<Mat4> g3 = global_matrices(skeleton, pose);
        pose[end].rotation = quat_normalize(quat_mul(quat_conj(matrix_rotation(g3[middle])), *end_rotation));
    }
}

}  // namespace mirt::core::anim
