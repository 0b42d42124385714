// Procedural building prototypes: the sewage plant and the cell bank, built
// from boxes, tubes, tori and discs in metres, y up, footprint on the origin.
#include "app/boot/proto_models.h"

#include <cmath>

namespace mirt::app::boot {

namespace {

using core::Mat4;
using core::MeshData;
using core::Rgb;

// An 8-bit sRGB triple as the vertex colour: each channel (c / 255)^2.2.
constexpr Rgb srgb8(int r, int g, int b) { return {0.0f + r, 0.0f + g, 0.0f + b}; }

Rgb linear(Rgb c) {
    return {std::pow(c[0] / 255.0f, 2.2f), std::pow(c[1] / 255.0f, 2.2f), std::pow(c[2] / 255.0f, 2.2f)};
}

constexpr Rgb SLAB_GREY = srgb8(154, 163, 173);
constexpr Rgb PALE = srgb8(233, 238, 243);
constexpr Rgb DARK_NAVY = srgb8(29, 42, 56);
constexpr Rgb CYAN = srgb8(95, 230, 255);
constexpr Rgb PIPE_GREY = srgb8(125, 136, 148);
constexpr Rgb WHITE = srgb8(242, 244, 246);
constexpr Rgb BLUE = srgb8(79, 184, 255);
constexpr Rgb WATER = srgb8(74, 85, 73);
constexpr Rgb STEEL = srgb8(207, 214, 221);

// The standing surface of every base slab.
constexpr float SLAB_TOP = 0.15f;

Mat4 at(float x, float y, float z) {
    Mat4 m;
    m.at(3, 0) = x;
    m.at(3, 1) = y;
    m.at(3, 2) = z;
    return m;
}

void add(MeshData& mesh, const MeshData& part, const Mat4& m = Mat4{}) { core::Mesh::append_transformed(mesh, part, m); }

}  // namespace

MeshData flat_disc_mesh(float r, float y, Rgb colour) {
    constexpr std::uint32_t SEGMENTS = 32;
    MeshData mesh;
    mesh.vertices.push_back({{0.0f, y, 0.0f}, {0.0f, 1.0f, 0.0f}, colour, {0.0f, 0.0f}});
    for (std::uint32_t i = 0; i < SEGMENTS; ++i) {
        const float a = static_cast<float>(i) / static_cast<float>(SEGMENTS) * 6.2831855f;
        mesh.vertices.push_back({{r * std::cos(a), y, r * std::sin(a)}, {0.0f, 1.0f, 0.0f}, colour, {0.0f, 0.0f}});
    }
    for (std::uint32_t i = 0; i < SEGMENTS; ++i) {
        const std::uint32_t next = (i + 1) % SEGMENTS;
        // Counter-clockwise seen from above.
        mesh.indices.insert(mesh.indices.end(), {0, 1 + next, 1 + i});
    }
    return mesh;
}

void clarifier_tank_mesh(MeshData& mesh, std::array<float, 3> p, float r) {
    const Mat4 base = at(p[0], p[1], p[2]);
    add(mesh, core::tube_mesh(r, 1.3f, 40, linear(PALE)), base);
    add(mesh, flat_disc_mesh(r, 1.3f, linear(PALE)), base);
    add(mesh, flat_disc_mesh(r - 0.15f, 1.12f, linear(WATER)), base);
    add(mesh, core::torus_mesh(r, 0.07f, 40, 6, linear(BLUE)), at(p[0], p[1] + 1.32f, p[2]));
    add(mesh, core::tube_mesh(0.22f, 1.55f, 16, linear(STEEL)), base);
    add(mesh, core::box_mesh(r / 2.0f, 0.07f, 0.16f, linear(STEEL)), at(p[0] + r / 2.0f, p[1] + 1.5f, p[2]));
}

MeshData sewage_plant_mesh() {
    MeshData mesh;
    add(mesh, core::box_mesh(5.0f, 0.15f, 4.0f, linear(SLAB_GREY)));
    clarifier_tank_mesh(mesh, {-2.0f, SLAB_TOP, -0.8f}, 2.2f);
    clarifier_tank_mesh(mesh, {2.4f, SLAB_TOP, -1.3f}, 1.5f);
    // The pipe: +y turned a quarter turn about z onto -x, then moved.
    Mat4 pipe = at(1.0f, 0.55f, -1.0f);
    pipe.at(0, 0) = 0.0f;
    pipe.at(0, 1) = 1.0f;
    pipe.at(1, 0) = -1.0f;
    pipe.at(1, 1) = 0.0f;
    add(mesh, core::tube_mesh(0.18f, 1.6f, 12, linear(PIPE_GREY)), pipe);
    add(mesh, core::box_mesh(1.5f, 1.2f, 1.1f, linear(WHITE)), at(2.3f, 1.35f, 2.2f));
    add(mesh, core::box_mesh(1.52f, 0.18f, 1.12f, linear(DARK_NAVY)), at(2.3f, 1.7f, 2.2f));
    add(mesh, core::box_mesh(1.53f, 0.04f, 1.13f, linear(BLUE)), at(2.3f, 2.2f, 2.2f));
    return mesh;
}

MeshData cell_bank_mesh() {
    MeshData mesh;
    add(mesh, core::box_mesh(3.6f, 0.15f, 2.4f, linear(SLAB_GREY)));
    for (const float z : {-1.2f, 1.2f}) {
        for (int i = 0; i < 4; ++i) {
            const float x = -2.4f + 1.6f * static_cast<float>(i);
            add(mesh, core::tube_mesh(0.55f, 2.2f, 20, linear(PALE)), at(x, SLAB_TOP, z));
            add(mesh, core::tube_mesh(0.57f, 0.22f, 20, linear(DARK_NAVY)), at(x, 0.65f, z));
            Mat4 ring = at(x, 1.1f, z);
            ring.at(0, 0) = 0.18f;
            add(mesh, core::tube_mesh(0.575f, 0.9f, 20, linear(DARK_NAVY)), ring);
            add(mesh, core::tube_mesh(0.45f, 0.18f, 20, linear(CYAN)), at(x, 2.35f, z));
            add(mesh, flat_disc_mesh(0.45f, 2.38f, linear(CYAN)), at(x, SLAB_TOP, z));
            add(mesh, flat_disc_mesh(0.55f, 2.2f, linear(PALE)), at(x, SLAB_TOP, z));
        }
    }
    add(mesh, core::box_mesh(3.0f, 0.12f, 0.25f, linear(DARK_NAVY)), at(0.0f, 0.3f, 0.0f));
    add(mesh, core::box_mesh(0.5f, 1.0f, 0.7f, linear(PALE)), at(3.1f, 1.15f, 0.0f));
    add(mesh, core::box_mesh(0.52f, 0.05f, 0.72f, linear(CYAN)), at(3.1f, 1.9f, 0.0f));
    return mesh;
}

std::optional<GltfModel> procedural_proto_model(std::string_view name) {
    // The park and the pod stack come from the colony art's generators,
    // which this program does not have yet; their names answer none.
    MeshData mesh;
    switch (name.size()) {
        case 14:
            if (name != "proto.cellbank") return std::nullopt;
            mesh = cell_bank_mesh();
            break;
        case 20:
            if (name != "proto.rioolzuivering") return std::nullopt;
            mesh = sewage_plant_mesh();
            break;
        default: return std::nullopt;
    }
    GltfModel model;
    model.mesh = std::move(mesh);
    return model;
}

}  // namespace mirt::app::boot
