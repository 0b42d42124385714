// Part looks: the choice of look, the looks built from primitives, and the
// posed part mesh.
#include "app/blueprint/part_mesh.h"

#include <cmath>
#include <numbers>
#include <string_view>

#include "core/procmesh/force_mesh.h"
#include "core/procmesh/gravsled_mesh.h"
#include "core/procmesh/rover_mesh.h"
#include "core/sim/blueprint/assembly.h"

namespace mirt::app::blueprint {

namespace {

using core::MeshData;
using core::Rgb;
using core::procmesh::PartMeshBuilder;
using V3 = std::array<float, 3>;

constexpr float PI = std::numbers::pi_v<float>;
constexpr V3 NO_ROT{0.0f, 0.0f, 0.0f};
// A torus standing in x-y turned to ring a vertical cylinder.
constexpr V3 FLAT_RING{PI / 2.0f, 0.0f, 0.0f};
constexpr V3 ALONG_X{0.0f, 0.0f, PI / 2.0f};

constexpr Rgb DARK{0.0189f, 0.0242f, 0.0329f};
constexpr Rgb STEEL{0.4259f, 0.4762f, 0.4820f};
constexpr Rgb TEAL{0.2158f, 0.7519f, 0.6388f};
constexpr Rgb LIGHT_PANEL{0.5860f, 0.6388f, 0.6941f};
constexpr Rgb ACCENT{0.2801f, 0.6388f, 1.0f};
constexpr Rgb SIGNAL{0.0170f, 0.2047f, 0.6055f};
constexpr Rgb TYRE{0.0050f, 0.0072f, 0.0078f};
constexpr Rgb TREAD{0.0152f, 0.0210f, 0.0231f};
constexpr Rgb SOLAR_CELL{0.0084f, 0.0399f, 0.1332f};
constexpr Rgb SILO_ROOF{0.2590f, 0.0677f, 0.0385f};
constexpr Rgb ANTENNA_TIP{0.680f, 0.916f, 1.0f};
constexpr Rgb CORE_GLOW{1.0f, 0.259f, 0.043f};
constexpr Rgb PLATE_LIGHT{0.8513f, 0.8994f, 0.8994f};

// The kit wheel's rolling radius: the wheel look is built for it.
constexpr float KIT_WHEEL_RADIUS = 0.79f;

constexpr std::array<std::string_view, 14> KIT_LOOKS{"bed",     "hood",    "cage",    "seat",   "lamp",
                                                     "wheel",   "motor",   "bumper",  "fender", "chassis",
                                                     "battery", "scanner", "passenger", "suspension"};
constexpr std::array<std::string_view, 21> NAMED_LOOKS{
    "fin",   "jet",   "cell",  "tank",    "silo",    "seat",    "wing",     "hull",     "frame",     "solar",    "track",
    "float", "reactor", "refiner", "antenna", "thruster", "hoverpad", "tailwing", "passenger", "propeller", "thermalcore"};
constexpr std::array<std::string_view, 7> FORCE_LOOKS{"fin", "jet", "wing", "hull", "float", "tailwing", "propeller"};

template <std::size_t N>
bool listed(const std::array<std::string_view, N>& names, std::string_view name) {
    for (std::string_view n : names) {
        if (n == name) return true;
    }
    return false;
}

V3 to_f(const core::sim::BpVec3& v) {
    return {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
}

float wheel_scale(const PartDef& def) {
    return static_cast<float>(def.wheel_radius.value_or(0.5)) / KIT_WHEEL_RADIUS;
}

std::optional<PartShape> named_by(std::string_view name, const PartDef& def) {
    if (name == "wheel") return WheelShape{wheel_scale(def)};
    if (listed(NAMED_LOOKS, name)) return NamedShape{std::string(name)};
    return std::nullopt;
}

// [SECTION] Looks built from primitives

void cyl(PartMeshBuilder& b, float r, float len, V3 at, Rgb c, V3 rot = NO_ROT) {
    core::procmesh::mesh_add_cylinder_part(b, r, len, at, rot, c);
}
void frustum(PartMeshBuilder& b, float top, float bottom, float h, std::uint32_t sides, V3 at, Rgb c) {
    core::procmesh::mesh_add_frustum_part(b, top, bottom, h, sides, at, NO_ROT, c);
}
void ring(PartMeshBuilder& b, float big, float tube, V3 at, Rgb c) {
    core::procmesh::mesh_add_torus_part(b, big, tube, at, FLAT_RING, c);
}
void rbox(PartMeshBuilder& b, V3 size, V3 at, Rgb c, V3 rot = NO_ROT) {
    core::procmesh::mesh_add_rounded_box_part(b, size, at, rot, c);
}
void sphere(PartMeshBuilder& b, float r, std::uint32_t segs, std::uint32_t rings, V3 at, Rgb c) {
    core::procmesh::mesh_add_mesh_part(b, core::uv_sphere_mesh(r, segs, rings, c),
                                       core::procmesh::part_translation_matrix(at));
}

void cell(PartMeshBuilder& b) {
    cyl(b, 0.34f, 0.8f, {0.0f, 0.0f, 0.0f}, DARK);
    for (float y : {-0.42f, 0.42f}) cyl(b, 0.38f, 0.08f, {0.0f, y, 0.0f}, STEEL);
    cyl(b, 0.345f, 0.1f, {0.0f, 0.1f, 0.0f}, TEAL);
    cyl(b, 0.08f, 0.04f, {0.0f, 0.48f, 0.0f}, SIGNAL);
}

void tank_or_silo(PartMeshBuilder& b, bool silo) {
    frustum(b, 0.45f, 0.48f, 0.15f, 20, {0.0f, -0.925f, 0.0f}, DARK);
    cyl(b, 0.45f, 1.5f, {0.0f, -0.1f, 0.0f}, LIGHT_PANEL);
    for (float y : {-0.5f, 0.3f}) ring(b, 0.455f, 0.025f, {0.0f, y, 0.0f}, DARK);
    core::procmesh::mesh_add_strut(b, {0.3f, -0.6f, 0.0f}, {0.5f, -0.6f, 0.0f}, 0.06f, SIGNAL);
    if (silo) {
        frustum(b, 0.06f, 0.47f, 0.35f, 20, {0.0f, 0.825f, 0.0f}, SILO_ROOF);
    } else {
        sphere(b, 0.45f, 20, 10, {0.0f, 0.65f, 0.0f}, LIGHT_PANEL);
        cyl(b, 0.1f, 0.06f, {0.0f, 0.95f, 0.0f}, DARK);
    }
}

void frame(PartMeshBuilder& b) {
    rbox(b, {1.0f, 0.84f, 1.0f}, {0.0f, -0.08f, 0.0f}, LIGHT_PANEL);
    for (float x : {-0.25f, 0.25f}) {
        for (float z : {-0.25f, 0.25f}) cyl(b, 0.16f, 0.16f, {x, 0.42f, z}, ACCENT);
    }
}

void solar(PartMeshBuilder& b) {
    rbox(b, {0.5f, 0.1f, 0.5f}, {0.0f, -0.3f, 0.0f}, DARK);
    core::procmesh::mesh_add_strut(b, {0.0f, -0.25f, 0.0f}, {0.0f, 0.08f, 0.0f}, 0.05f, STEEL);
    // The panel, raised and tilted towards the sky.
    const float c = std::cos(0.35f), s = std::sin(0.35f);
    core::Mat4 tilt;
    tilt.at(1, 1) = c;
    tilt.at(1, 2) = s;
    tilt.at(2, 1) = -s;
    tilt.at(2, 2) = c;
    tilt.at(3, 1) = 0.12f;
    const core::Mat4 saved = b.base;
    b.base = tilt;
    rbox(b, {1.0f, 0.05f, 0.92f}, {0.0f, 0.0f, 0.0f}, STEEL);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 3; ++j) {
            core::procmesh::mesh_add_box_part(
                b, {0.22f, 0.02f, 0.27f},
                {0.24f * static_cast<float>(i) - 0.36f, 0.03f, 0.29f * static_cast<float>(j) - 0.29f}, NO_ROT,
                SOLAR_CELL);
        }
    }
    b.base = saved;
}

void track(PartMeshBuilder& b) {
    rbox(b, {0.46f, 0.62f, 1.0f}, {0.0f, 0.0f, 0.0f}, DARK);
    for (float y : {-0.47f, 0.47f}) core::procmesh::mesh_add_box_part(b, {0.52f, 0.04f, 1.0f}, {0.0f, y, 0.0f}, NO_ROT, TYRE);
    for (float z : {-0.5f, 0.5f}) {
        cyl(b, 0.49f, 0.52f, {0.0f, 0.0f, z}, TYRE, ALONG_X);
        cyl(b, 0.3f, 0.56f, {0.0f, 0.0f, z}, STEEL, ALONG_X);
        cyl(b, 0.1f, 0.58f, {0.0f, 0.0f, z}, DARK, ALONG_X);
    }
    for (float z : {-0.25f, 0.0f, 0.25f}) cyl(b, 0.14f, 0.54f, {0.0f, -0.3f, z}, STEEL, ALONG_X);
    // Tread links spaced evenly round the loop: the top run forward, the
    // front half circle, the bottom run back, the rear half circle.
    constexpr float R = 0.53f;
    constexpr int LINKS = 26;
    const float arc = PI * R;
    const float length = 2.0f + 2.0f * arc;
    for (int k = 0; k < LINKS; ++k) {
        float d = length * static_cast<float>(k) / static_cast<float>(LINKS);
        float y = 0.0f, z = 0.0f, angle = 0.0f;
        if (d < 1.0f) {
            y = R;
            z = -0.5f + d;
        } else if ((d -= 1.0f) < arc) {
            angle = d / R;
            y = R * std::cos(angle);
            z = 0.5f + R * std::sin(angle);
        } else if ((d -= arc) < 1.0f) {
            angle = PI;
            y = -R;
            z = 0.5f - d;
        } else {
            d -= 1.0f;
            angle = PI + d / R;
            y = R * std::cos(angle);
            z = -0.5f + R * std::sin(angle);
        }
        core::procmesh::mesh_add_box_part(b, {0.58f, 0.07f, 0.12f}, {0.0f, y, z}, {angle, 0.0f, 0.0f}, TREAD);
    }
}

void hoverpad(PartMeshBuilder& b) {
    frustum(b, 0.36f, 0.45f, 0.14f, 20, {0.0f, 0.06f, 0.0f}, DARK);
    cyl(b, 0.14f, 0.04f, {0.0f, 0.15f, 0.0f}, STEEL);
    frustum(b, 0.34f, 0.3f, 0.06f, 20, {0.0f, -0.04f, 0.0f}, STEEL);
    frustum(b, 0.3f, 0.26f, 0.05f, 20, {0.0f, -0.095f, 0.0f}, TEAL);
    ring(b, 0.38f, 0.015f, {0.0f, -0.11f, 0.0f}, TEAL);
}

void antenna(PartMeshBuilder& b) {
    rbox(b, {0.6f, 0.12f, 0.6f}, {0.0f, -0.94f, 0.0f}, DARK);
    core::procmesh::mesh_add_strut(b, {0.0f, -0.88f, 0.0f}, {0.0f, 0.62f, 0.0f}, 0.06f, STEEL);
    for (float y : {0.0f, 0.35f}) core::procmesh::mesh_add_strut(b, {-0.25f, y, 0.0f}, {0.25f, y, 0.0f}, 0.02f, STEEL);
    sphere(b, 0.2f, 12, 8, {0.0f, 0.8f, 0.0f}, ANTENNA_TIP);
}

void refiner(PartMeshBuilder& b) {
    rbox(b, {1.0f, 0.1f, 1.0f}, {0.0f, -0.95f, 0.0f}, DARK);
    rbox(b, {0.9f, 1.2f, 0.9f}, {0.0f, -0.3f, 0.0f}, STEEL);
    for (float x : {-0.25f, 0.25f}) {
        cyl(b, 0.12f, 0.7f, {x, 0.65f, 0.0f}, DARK);
        ring(b, 0.12f, 0.02f, {x, 0.98f, 0.0f}, TEAL);
    }
    rbox(b, {0.4f, 0.4f, 0.05f}, {0.0f, -0.2f, 0.47f}, SIGNAL);
}

void reactor(PartMeshBuilder& b) {
    rbox(b, {1.0f, 0.14f, 1.0f}, {0.0f, -0.43f, 0.0f}, DARK);
    rbox(b, {0.9f, 0.1f, 0.9f}, {0.0f, 0.45f, 0.0f}, DARK);
    for (float x : {-0.4f, 0.4f}) {
        for (float z : {-0.4f, 0.4f}) core::procmesh::mesh_add_strut(b, {x, -0.36f, z}, {x, 0.4f, z}, 0.045f, STEEL);
    }
    frustum(b, 0.24f, 0.32f, 0.72f, 16, {0.0f, 0.0f, 0.0f}, TEAL);
    for (float y : {-0.18f, 0.14f}) ring(b, 0.33f, 0.03f, {0.0f, y, 0.0f}, STEEL);
}

void thermalcore(PartMeshBuilder& b) {
    frustum(b, 0.46f, 0.5f, 0.14f, 6, {0.0f, -0.43f, 0.0f}, DARK);
    frustum(b, 0.38f, 0.44f, 0.12f, 6, {0.0f, 0.44f, 0.0f}, DARK);
    cyl(b, 0.26f, 0.76f, {0.0f, 0.0f, 0.0f}, CORE_GLOW);
    for (int k = 0; k < 6; ++k) {
        const float a = PI / 6.0f + PI / 3.0f * static_cast<float>(k);
        core::procmesh::mesh_add_box_part(b, {0.06f, 0.74f, 0.2f}, {0.36f * std::cos(a), 0.0f, 0.36f * std::sin(a)},
                                          {0.0f, PI / 2.0f - a, 0.0f}, STEEL);
    }
}

// A look built here, or nothing for a name without one.
std::optional<MeshData> primitive_look(std::string_view name) {
    PartMeshBuilder b;
    if (name == "cell") cell(b);
    else if (name == "tank") tank_or_silo(b, false);
    else if (name == "silo") tank_or_silo(b, true);
    else if (name == "frame") frame(b);
    else if (name == "solar") solar(b);
    else if (name == "track") track(b);
    else if (name == "hoverpad") hoverpad(b);
    else if (name == "antenna") antenna(b);
    else if (name == "refiner") refiner(b);
    else if (name == "reactor") reactor(b);
    else if (name == "thermalcore") thermalcore(b);
    else return std::nullopt;
    return std::move(b.mesh);
}

// Moves the mesh so that the middle of its vertex box is the origin.
void recentre(MeshData& mesh) {
    if (mesh.vertices.empty()) return;
    V3 lo = mesh.vertices[0].pos, hi = lo;
    for (const core::MeshVertex& v : mesh.vertices) {
        for (int i = 0; i < 3; ++i) {
            lo[i] = std::fmin(lo[i], v.pos[i]);
            hi[i] = std::fmax(hi[i], v.pos[i]);
        }
    }
    const V3 c{(lo[0] + hi[0]) * 0.5f, (lo[1] + hi[1]) * 0.5f, (lo[2] + hi[2]) * 0.5f};
    if (c[0] * c[0] + c[1] * c[1] + c[2] * c[2] < 1e-10f) return;
    for (core::MeshVertex& v : mesh.vertices) {
        for (int i = 0; i < 3; ++i) v.pos[i] -= c[i];
    }
}

MeshData plate(const PartPlacement* placement, V3 size) {
    const bool steel = placement && placement->material && *placement->material == "steel";
    PartMeshBuilder b;
    rbox(b, size, {0.0f, 0.0f, 0.0f}, steel ? STEEL : PLATE_LIGHT);
    const MeshData bolt = core::procmesh::capped_frustum_mesh(0.022f, 0.022f, 0.018f, 6, true, STEEL);
    for (float sx : {-0.4f, 0.4f}) {
        for (float sz : {-0.4f, 0.4f}) {
            core::procmesh::mesh_add_mesh_part(
                b, bolt, core::procmesh::part_translation_matrix({sx * size[0], size[1] / 2.0f + 0.004f, sz * size[2]}));
        }
    }
    return std::move(b.mesh);
}

MeshData scaled(MeshData mesh, float s) {
    core::Mat4 m;
    for (int i = 0; i < 3; ++i) m.at(i, i) = s;
    MeshData out;
    core::Mesh::append_transformed(out, mesh, m);
    return out;
}

// Built size of a look before the definition's size is applied.
V3 built_size(const PartShape& shape) {
    if (const auto* w = std::get_if<WheelShape>(&shape)) return {0.58f * w->scale, 1.58f * w->scale, 1.58f * w->scale};
    if (const auto* box = std::get_if<BoxShape>(&shape)) return box->size;
    struct Row {
        std::string_view name;
        V3 size;
    };
    static constexpr Row KIT[] = {
        {"bed", {2.12f, 0.92f, 1.48f}},     {"hood", {2.2f, 0.72f, 1.92f}},     {"cage", {2.44f, 2.82f, 2.22f}},
        {"seat", {0.7f, 1.92f, 1.36f}},      {"passenger", {0.7f, 1.92f, 1.36f}}, {"lamp", {0.52f, 0.18f, 0.23f}},
        {"wheel", {0.58f, 1.58f, 1.58f}},   {"motor", {1.2f, 0.78f, 1.0f}},     {"bumper", {2.52f, 0.64f, 0.52f}},
        {"fender", {0.62f, 0.38f, 1.94f}},  {"chassis", {2.17f, 0.42f, 5.1f}},  {"battery", {1.5f, 0.46f, 1.25f}},
        {"scanner", {0.7f, 2.1f, 0.7f}},    {"suspension", {1.06f, 0.88f, 0.8f}},
    };
    static constexpr Row NAMED[] = {
        {"cell", {0.8f, 1.0f, 0.8f}},      {"tank", {1.0f, 2.0f, 1.0f}},       {"silo", {1.0f, 2.0f, 1.0f}},
        {"refiner", {1.0f, 2.0f, 1.0f}},   {"seat", {0.7f, 1.04f, 1.06f}},     {"passenger", {0.7f, 1.04f, 1.06f}},
        {"solar", {1.0f, 0.66f, 0.9f}},    {"track", {0.6f, 1.2f, 2.2f}},      {"antenna", {0.6f, 2.0f, 0.6f}},
        {"thruster", {0.74f, 0.78f, 1.04f}}, {"hoverpad", {0.9f, 0.3f, 0.9f}},
    };
    if (const auto* k = std::get_if<KitShape>(&shape)) {
        for (const Row& r : KIT) {
            if (r.name == k->name) return r.size;
        }
    } else if (const auto* n = std::get_if<NamedShape>(&shape)) {
        for (const Row& r : NAMED) {
            if (r.name == n->name) return r.size;
        }
    }
    return {1.0f, 1.0f, 1.0f};
}

}  // namespace

PartShape part_shape(const PartPlacement* placement, const PartDef& def) {
    if (def.kit_key) {
        if (listed(KIT_LOOKS, *def.kit_key)) return KitShape{*def.kit_key};
        if (auto s = named_by(*def.kit_key, def)) return *s;
    } else if (auto s = named_by(def.id, def)) {
        return *s;
    }
    if (placement && placement->size) return BoxShape{to_f(*placement->size)};
    if (def.size) return BoxShape{to_f(*def.size)};
    using C = core::sim::PartCategory;
    switch (def.category) {
        case C::Structure: return NamedShape{"frame"};
        case C::Energy: return NamedShape{"cell"};
        case C::Storage: return NamedShape{"tank"};
        case C::Processing: return NamedShape{"refiner"};
        case C::Sensors: return NamedShape{"antenna"};
        case C::Motion: return WheelShape{wheel_scale(def)};
        case C::Controls: return NamedShape{"seat"};
    }
    return NamedShape{"frame"};
}

std::array<float, 3> part_mesh_nominal_size(const PartPlacement* placement, const PartDef& def) {
    const PartShape shape = part_shape(placement, def);
    const auto* named = std::get_if<NamedShape>(&shape);
    if (named && listed(FORCE_LOOKS, named->name)) return def.size ? to_f(*def.size) : V3{1.0f, 1.0f, 1.0f};
    if (std::holds_alternative<WheelShape>(shape) && def.size) return to_f(*def.size);
    V3 size = built_size(shape);
    if (def.size) {
        const V3 d = to_f(*def.size);
        for (int i = 0; i < 3; ++i) size[i] = std::fmax(size[i], d[i]);
    }
    return size;
}

core::MeshData part_local_mesh(const PartPlacement* placement, const PartDef& def) {
    if (def.id == "gravsled_deck" || def.id == "gravsled_core") {
        const std::array<double, 3> size =
            placement && placement->size ? *placement->size : def.size.value_or(std::array<double, 3>{1.0, 1.0, 1.0});
        return core::procmesh::gravsled_part_mesh(def.id, size);
    }
    const PartShape shape = part_shape(placement, def);
    if (const auto* k = std::get_if<KitShape>(&shape)) {
        return core::procmesh::rover_part_mesh(k->name).value_or(MeshData{});
    }
    if (const auto* w = std::get_if<WheelShape>(&shape)) {
        return scaled(core::procmesh::rover_part_mesh("wheel").value_or(MeshData{}), w->scale);
    }
    if (const auto* box = std::get_if<BoxShape>(&shape)) return plate(placement, box->size);
    const std::string& name = std::get<NamedShape>(shape).name;
    if (listed(FORCE_LOOKS, name)) {
        return core::procmesh::force_part_mesh(name, part_mesh_nominal_size(placement, def)).value_or(MeshData{});
    }
    std::optional<MeshData> look = primitive_look(name);
    if (!look) look = core::procmesh::rover_part_mesh(name);
    MeshData mesh = look ? std::move(*look) : MeshData{};
    recentre(mesh);
    return mesh;
}

core::MeshData posed_part_mesh(const PartPlacement& placement, const PartDef& def) {
    const core::sim::PartRotation r = core::sim::part_rotation(placement.rot);
    const core::sim::BpVec3 at = placement.at.value_or(core::sim::BpVec3{});
    core::Mat4 m;
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) m.at(col, row) = static_cast<float>(r[row][col]);
        m.at(3, row) = static_cast<float>(at[row]);
    }
    MeshData out;
    core::Mesh::append_transformed(out, part_local_mesh(&placement, def), m);
    return out;
}

}  // namespace mirt::app::blueprint
