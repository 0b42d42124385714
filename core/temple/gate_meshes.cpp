// Gate meshes: grate, wooden gate and lock door.
#include "core/temple/gate_meshes.h"

#include <cmath>

#include "core/procmesh/mesh_math.h"

namespace mirt::core::temple {

namespace {

constexpr Rgb IRON{0.0384727f, 0.0384727f, 0.0477758f};
constexpr Rgb GATE_WOOD{0.101145f, 0.0581872f, 0.0277553f};
constexpr Rgb BRASS{0.68002f, 0.358654f, 0.0494335f};
constexpr Rgb BAND_IRON{0.127529f, 0.103634f, 0.163642f};
constexpr Rgb KEYHOLE{0.006585f, 0.006585f, 0.006585f};
constexpr float FACE_GAP = 0.02f;

float linear(int byte) { return std::pow(static_cast<float>(byte) / 255.0f, 2.2f); }

// A quarter turn about +x (+y goes to +z), then moved to (x, y, z).
Mat4 standing_at(float x, float y, float z) {
    Mat4 m = procmesh::translation({x, y, z});
    m.at(1, 1) = 0.0f;
    m.at(1, 2) = 1.0f;
    m.at(2, 1) = -1.0f;
    m.at(2, 2) = 0.0f;
    return m;
}

void add_box(MeshData& into, float hx, float hy, float hz, const Rgb& c, float x, float y, float z) {
    Mesh::append_transformed(into, box_mesh(hx, hy, hz, c), procmesh::translation({x, y, z}));
}

}  // namespace

MeshData grate_mesh(const glm::vec3& h) {
    MeshData m;
    for (int i = 0; i < 8; ++i) {
        const float t = 2.0f * static_cast<float>(i) / 7.0f - 1.0f;
        add_box(m, 0.05f, 0.08f, h.z, IRON, t * (h.x - 0.05f), 0.0f, 0.0f);
        add_box(m, h.x, 0.06f, 0.04f, IRON, 0.0f, 0.02f, t * (h.z - 0.05f));
    }
    return m;
}

MeshData wooden_gate_mesh(const glm::vec3& h) {
    MeshData m;
    add_box(m, h.x, h.y, h.z, GATE_WOOD, 0.0f, 0.0f, 0.0f);
    const MeshData ring = torus_mesh(0.7f, 0.07f, 24, 4, BRASS);
    const MeshData drum = tube_mesh(0.3f, 0.05f, 16, BRASS);
    for (const float side : {-1.0f, 1.0f}) {
        const Mat4 turn = standing_at(0.0f, 0.3f, side * (h.z + FACE_GAP));
        Mesh::append_transformed(m, ring, turn);
        Mesh::append_transformed(m, drum, turn);
    }
    return m;
}

MeshData lock_door_mesh(const glm::vec3& h, bool large_lock) {
    const Rgb body = large_lock ? Rgb{linear(0x2C), linear(0x35), linear(0x42)}
                                : Rgb{linear(0x39), linear(0x41), linear(0x4C)};
    const float w = large_lock ? 0.45f : 0.28f;
    const float v = large_lock ? 0.5f : 0.32f;
    MeshData m;
    add_box(m, h.x, h.y, h.z, body, 0.0f, 0.0f, 0.0f);
    for (const float side : {-1.0f, 1.0f}) {
        const float z = side * (h.z + FACE_GAP);
        for (const float y : {-0.6f * h.y, 0.0f, 0.6f * h.y}) add_box(m, 0.96f * h.x, 0.08f, 0.03f, BAND_IRON, 0.0f, y, z);
        add_box(m, w, v, 0.06f, BRASS, 0.0f, -0.1f * h.y, z);
        add_box(m, 0.05f, 0.12f, 0.08f, KEYHOLE, 0.0f, -0.1f * h.y - 0.05f, z);
        if (large_lock) {
            Mesh::append_transformed(m, torus_mesh(0.55f, 0.06f, 24, 4, BRASS), standing_at(0.0f, 0.35f * h.y, z));
        }
    }
    return m;
}

}  // namespace mirt::core::temple
