// Door leaves and lift of the Haven: meshes and placements.
#include "core/haven/binnen.h"

#include <cmath>
#include <numbers>

#include "core/base/vec.h"
#include "core/procmesh/mesh_math.h"

namespace mirt::core::haven {

namespace {

using glm::dvec3;

constexpr Rgb LEAF{0.82f, 0.85f, 0.88f};
constexpr Rgb GLOW{0.3f, 0.85f, 1.0f};
constexpr double RAD_PER_DEG = std::numbers::pi / 180.0;

// Columns x, y, z and the translation, in single precision.
Mat4 matrix(const dvec3& x, const dvec3& y, const dvec3& z, const dvec3& t) {
    Mat4 m;
    const dvec3* cols[4] = {&x, &y, &z, &t};
    for (int c = 0; c < 4; ++c) {
        m.at(c, 0) = static_cast<float>(cols[c]->x);
        m.at(c, 1) = static_cast<float>(cols[c]->y);
        m.at(c, 2) = static_cast<float>(cols[c]->z);
        m.at(c, 3) = c == 3 ? 1.0f : 0.0f;
    }
    return m;
}

}  // namespace

StationBasis station_basis(const dvec3& pos, const dvec3& up, const dvec3& fwd) {
    StationBasis b;
    b.pos = pos;
    b.fwd = vec::normalise(fwd);
    b.up = vec::normalise(up);
    b.right = vec::normalise(vec::cross(up, b.fwd));
    return b;
}

MeshData door_leaf_mesh(double width, double height) {
    const auto w = static_cast<float>(width), h = static_cast<float>(height);
    MeshData m = box_mesh(w / 4.0f, h / 2.0f, 0.08f, LEAF);
    Mesh::append_transformed(m, box_mesh(0.03f, 0.35f * h, 0.09f, GLOW), procmesh::translation({0.22f * w, 0.0f, 0.0f}));
    return m;
}

MeshData lift_mesh() {
    MeshData m = tube_mesh(1.55f, 0.3f, 32, {0.78f, 0.8f, 0.84f});
    MeshData top = disc_mesh(32);
    for (MeshVertex& v : top.vertices) v.color = {0.7f, 0.73f, 0.78f};
    Mesh::append_transformed(m, top, procmesh::mat_mul(procmesh::translation({0.0f, 0.3f, 0.0f}), procmesh::scaling({1.55f, 1.0f, 1.55f})));
    Mesh::append_transformed(m, tube_mesh(1.57f, 0.05f, 32, GLOW), procmesh::translation({0.0f, 0.27f, 0.0f}));
    return m;
}

std::optional<std::array<Mat4, 2>> door_leaf_matrices(const StationBasis& b, const HavenDoor& door, double p) {
    const auto open = static_cast<float>(p);
    if (!(open < 0.999f)) return std::nullopt;
    const double a = door.angle * RAD_PER_DEG;
    const dvec3 centre = b.pos + 10.85 * std::sin(a) * b.right + door.height / 2.0 * b.up + 10.85 * std::cos(a) * b.fwd;
    const dvec3 tangent = std::cos(a) * b.right - std::sin(a) * b.fwd;
    const dvec3 normal = std::sin(a) * b.right + std::cos(a) * b.fwd;
    const double spread = 0.5 * static_cast<double>(open) + 0.25;
    return std::array<Mat4, 2>{matrix(tangent, b.up, normal, centre - door.width * spread * tangent),
                               matrix(tangent, b.up, normal, centre + door.width * spread * tangent)};
}

Mat4 model_door_matrix(const StationBasis& b, const HavenDoor& door, double p) {
    const double a = (door.angle + 90.0) * RAD_PER_DEG;
    const double slide = 2.6 * static_cast<double>(static_cast<float>(p));
    return matrix(b.right, b.up, b.fwd, b.pos + slide * (std::sin(a) * b.right + std::cos(a) * b.fwd));
}

Mat4 lift_matrix(const StationBasis& b, double lift_height, bool procedural) {
    const double y = lift_height - (procedural ? PROCEDURAL_LIFT_TOP : 0.0);
    return matrix(b.right, b.up, b.fwd, b.pos + y * b.up);
}

}  // namespace mirt::core::haven
