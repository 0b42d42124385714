// Grav sled part looks from boxes, a tube, tori and a sphere.
#include "core/procmesh/gravsled_mesh.h"

#include <algorithm>
#include <cmath>

#include "core/procmesh/mesh_math.h"

namespace mirt::core::procmesh {

namespace {

constexpr Rgb PLANK_EVEN{0.29f, 0.14f, 0.055f};
constexpr Rgb PLANK_ODD{0.36f, 0.19f, 0.08f};
constexpr Rgb RAIL{0.12f, 0.16f, 0.18f};
constexpr Rgb DRUM{0.09f, 0.13f, 0.15f};
constexpr Rgb RING{0.45f, 0.22f, 0.075f};
constexpr Rgb CORE{0.12f, 0.8f, 0.65f};
constexpr Rgb BLOCK{0.075f, 0.12f, 0.15f};
constexpr Rgb RIB{0.23f, 0.75f, 0.5f};

constexpr float PLANK_PITCH = 0.3f;  // m of deck width per plank at most
constexpr float PLANK_FILL = 0.47f;  // half-width share of a plank's pitch

void put(MeshData& out, const MeshData& part, V3 at) { Mesh::append_transformed(out, part, translation(at)); }

MeshData deck(std::array<double, 3> size) {
    const float sx = static_cast<float>(size[0]);
    const float sy = static_cast<float>(size[1]);
    const float sz = static_cast<float>(size[2]);
    const int n = std::max(2, static_cast<int>(std::ceil(sx / PLANK_PITCH)));
    const float pitch = sx / static_cast<float>(n);
    MeshData out;
    for (int i = 0; i < n; ++i) {
        const Rgb colour = i % 2 == 0 ? PLANK_EVEN : PLANK_ODD;
        const float x = (static_cast<float>(i) + 0.5f) * pitch - sx / 2.0f;
        put(out, box_mesh(PLANK_FILL * pitch, 0.5f * sy, 0.5f * sz, colour), {x, 0.0f, 0.0f});
    }
    for (const float z : {-0.36f * sz, 0.36f * sz}) {
        put(out, box_mesh(sx / 2.0f, 0.52f * sy, 0.07f, RAIL), {0.0f, 0.0f, z});
    }
    return out;
}

MeshData core_part() {
    MeshData out;
    put(out, tube_mesh(0.5f, 0.24f, 20, DRUM), {0.0f, -0.12f, 0.0f});
    for (const float y : {-0.17f, 0.0f, 0.17f}) put(out, torus_mesh(0.47f, 0.06f, 24, 8, RING), {0.0f, y, 0.0f});
    put(out, uv_sphere_mesh(0.22f, 12, 8, CORE), {0.0f, 0.0f, 0.0f});
    return out;
}

MeshData generic_block() {
    MeshData out;
    put(out, box_mesh(0.4f, 0.28f, 0.4f, BLOCK), {0.0f, 0.0f, 0.0f});
    for (const float x : {-0.23f, 0.0f, 0.23f}) put(out, box_mesh(0.06f, 0.18f, 0.41f, RIB), {x, 0.0f, 0.0f});
    return out;
}

}  // namespace

MeshData gravsled_part_mesh(std::string_view name, std::array<double, 3> size) {
    if (name == "gravsled_deck") return deck(size);
    if (name == "gravsled_core") return core_part();
    return generic_block();
}

}  // namespace mirt::core::procmesh
