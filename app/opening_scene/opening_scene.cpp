// The opening scene: its slots, the ship's meshes, begin, the per-frame
// upload and the anchors.
#include "app/opening_scene/opening_scene.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <glm/geometric.hpp>

#include "app/asset.h"
#include "app/gltf_load.h"
#include "app/renderer/mesh_registry.h"
#include "app/renderer/mesh_slots.h"
#include "app/renderer/renderer.h"
#include "app/renderer/renderer_state.h"
#include "core/base/log.h"
#include "core/base/panic.h"
#include "core/cinematics/rocket_model.h"
#include "core/mesh_data.h"
#include "core/planet/planet_ground.h"
#include "core/procmesh/shapes.h"
#include "save/json.h"

namespace mirt::app::opening_scene {

namespace {

namespace cn = core::cinematics;

constexpr std::string_view LOG_TARGET = "mirt_app::opening_scene";

constexpr double ROCKET_ANCHOR_FROM = 9.0;    // s: the nose anchor holds the flight's first pose before
constexpr double ROCKET_ANCHOR_UNTIL = 20.999; // and its last after

renderer::MeshSlot& slot_of(renderer::Renderer& r, renderer::MeshHandle h) {
    renderer::RendererState& s = renderer::state_of(r);
    if (h >= s.slots.meshes.size()) mirt::panic("opening: mesh slot outside the slot table");
    return s.slots.meshes[h];
}

void set_visible(renderer::Renderer& r, renderer::MeshHandle h, bool visible) { slot_of(r, h).visible = visible; }

void set_transform(renderer::Renderer& r, renderer::MeshHandle h, const glm::mat4& m) {
    std::memcpy(slot_of(r, h).transform.data(), &m[0][0], sizeof(float) * 16);
}

renderer::MeshHandle register_plain(renderer::Renderer& r, const core::MeshData& mesh, std::string_view label) {
    auto [vb, ib] = r.create_mesh_buffers(mesh, label);
    const renderer::MeshHandle h = r.insert_mesh(std::move(vb), std::move(ib),
                                                 static_cast<std::uint32_t>(mesh.indices.size()),
                                                 renderer::MeshKind{}, label);
    r.set_mesh_bounds(h, mesh.vertices, {});
    return h;
}

// The grass pipeline takes its colour from the tint alone: the tufts'
// tints are carried over the tuft's tip colour (0x83AE4B, linear).
constexpr std::array<float, 3> GRASS_SHADE{0.231f, 0.423f, 0.072f};

std::vector<core::InstanceData> shaded_grass(std::vector<core::InstanceData> tufts) {
    for (core::InstanceData& d : tufts) {
        for (std::size_t i = 0; i < 3; ++i) d.tint[i] *= GRASS_SHADE[i];
    }
    return tufts;
}

// A butterfly: two pairs of wings hinged on a thin body.
core::MeshData butterfly_mesh() {
    core::MeshData m;
    const core::Rgb wing{0.95f, 0.62f, 0.12f};
    core::Mat4 left;
    left.m[12] = -0.045f;
    core::Mat4 right;
    right.m[12] = 0.045f;
    core::Mesh::append_transformed(m, core::box_mesh(0.04f, 0.004f, 0.035f, wing), left);
    core::Mesh::append_transformed(m, core::box_mesh(0.04f, 0.004f, 0.035f, wing), right);
    core::Mesh::append_transformed(m, core::box_mesh(0.006f, 0.006f, 0.03f, {0.1f, 0.08f, 0.06f}), core::Mat4{});
    return m;
}

bool has_glow(std::string_view name, std::span<const std::string> ancestors) {
    if (name.find("_glow") != std::string_view::npos) return true;
    return std::any_of(ancestors.begin(), ancestors.end(),
                       [](const std::string& a) { return a.find("_glow") != std::string::npos; });
}

std::optional<glm::vec3> vec3_of(const save::json::Value* v) {
    const save::json::Array* a = v ? v->as_array() : nullptr;
    if (!a || a->size() != 3) return std::nullopt;
    glm::vec3 out;
    for (std::size_t i = 0; i < 3; ++i) {
        const auto x = (*a)[i].as_f64();
        if (!x) return std::nullopt;
        out[static_cast<glm::length_t>(i)] = static_cast<float>(*x);
    }
    return out;
}

std::optional<float> float_of(const save::json::Value* v) {
    const auto x = v ? v->as_f64() : std::nullopt;
    if (!x) return std::nullopt;
    return static_cast<float>(*x);
}

}  // namespace

struct RocketLoad {
    GltfModel body;
    GltfModel glow;
    std::optional<cn::RaketInfo> info;
};

std::optional<cn::RaketInfo> read_raket_info(std::string_view text) {
    const auto doc = save::json::read(text);
    if (!doc || !doc->is_object()) return std::nullopt;
    cn::RaketInfo info;
    const auto lengte = float_of(doc->find("lengte"));
    const auto neus = vec3_of(doc->find("neus"));
    const auto hitteschild = vec3_of(doc->find("hitteschild"));
    const save::json::Value* motoren = doc->find("motoren");
    if (!lengte || !neus || !hitteschild || !motoren || !motoren->is_array()) return std::nullopt;
    info.lengte = *lengte;
    info.neus = *neus;
    info.hitteschild = *hitteschild;
    info.motoren.clear();
    for (const save::json::Value& m : *motoren->as_array()) {
        const auto pos = vec3_of(m.find("pos"));
        const auto richting = vec3_of(m.find("richting"));
        const auto straal = float_of(m.find("straal"));
        if (!pos || !richting || !straal) return std::nullopt;
        info.motoren.push_back({*pos, *richting, *straal});
    }
    return info;
}

std::unique_ptr<RocketLoad> load_rocket() {
    const core::Result<std::vector<std::uint8_t>> bytes = asset::read("opening/raket.glb");
    if (!bytes) {
        MIRT_WARN(LOG_TARGET, "opening/raket.glb niet geladen ({})", bytes.error());
        return nullptr;
    }
    core::Result<GltfModel> body = load_gltf_model(*bytes, [](std::string_view name, std::span<const std::string> up) {
        return !has_glow(name, up);
    });
    core::Result<GltfModel> glow = load_gltf_model(*bytes, has_glow);
    if (!body || !glow) {
        MIRT_WARN(LOG_TARGET, "opening/raket.glb: {}", body ? glow.error() : body.error());
        return nullptr;
    }
    auto out = std::make_unique<RocketLoad>(RocketLoad{std::move(*body), std::move(*glow), std::nullopt});
    if (const core::Result<std::vector<std::uint8_t>> json = asset::read("opening/raket.json")) {
        out->info = read_raket_info(std::string_view(reinterpret_cast<const char*>(json->data()), json->size()));
        if (!out->info) MIRT_WARN(LOG_TARGET, "raket.json: {}", "ongeldige beschrijving");
    }
    return out;
}

OpeningScene::OpeningScene() = default;
OpeningScene::~OpeningScene() = default;

void OpeningScene::take_rocket(renderer::Renderer& r) {
    if (!rocket_loader.valid() || rocket_loader.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
    const std::unique_ptr<RocketLoad> load = rocket_loader.get();
    if (!load) return;
    if (load->info) info = *load->info;
    if (rocket) {
        rocket->place(false, glm::mat4(1.0f), false, false, r);
        for (const renderer::MeshHandle h : {rocket->body, rocket->strips, rocket->engine_glow, rocket->cold_engines}) {
            r.remove_mesh(h);
        }
        for (const renderer::MeshHandle h : rocket->textured) r.remove_mesh(h);
    }
    rocket = build_rocket_meshes(load->body.mesh, load->glow.mesh, info.motoren, r);
    for (TexturedPart& part : load->body.textured) {
        if (!part.image) continue;
        renderer::TexturedMeshDesc desc;
        desc.mesh = std::move(part.mesh);
        if (part.alpha_test) desc.alpha_cutoff = part.alpha_cutoff;
        desc.image = part.image;
        rocket->textured.push_back(r.add_textured_mesh(desc, {}, "opening-raket"));
    }
    rocket->place(false, glm::mat4(1.0f), false, false, r);
    MIRT_INFO(LOG_TARGET, "opening: Derevara geladen ({} getextureerde delen)", rocket->textured.size());
}

double OpeningScene::ground_radius_at(const glm::dvec3& d) const { return surface ? surface(d) : glm::length(clearing.origin); }

void RocketMeshes::place(bool visible, const glm::mat4& matrix, bool burning, bool strips_on,
                         renderer::Renderer& r) const {
    for (const renderer::MeshHandle h : {body, strips, engine_glow, cold_engines}) set_visible(r, h, visible);
    for (const renderer::MeshHandle h : textured) set_visible(r, h, visible);
    if (!visible) return;
    for (const renderer::MeshHandle h : {body, strips, engine_glow, cold_engines}) set_transform(r, h, matrix);
    core::InstanceData one;
    one.m0 = {matrix[0][0], matrix[0][1], matrix[0][2], matrix[0][3]};
    one.m1 = {matrix[1][0], matrix[1][1], matrix[1][2], matrix[1][3]};
    one.m2 = {matrix[2][0], matrix[2][1], matrix[2][2], matrix[2][3]};
    one.m3 = {matrix[3][0], matrix[3][1], matrix[3][2], matrix[3][3]};
    one.tint = {1.0f, 1.0f, 1.0f, 0.0f};
    for (const renderer::MeshHandle h : textured) r.set_instances(h, std::span(&one, 1));
    set_visible(r, engine_glow, burning);
    set_visible(r, cold_engines, !burning);
    set_visible(r, strips, strips_on);
}

RocketMeshes build_rocket_meshes(const core::MeshData& body, const core::MeshData& glow,
                                 const std::vector<cn::RaketMotor>& engines, renderer::Renderer& r) {
    const cn::RocketGlowSplit split = cn::split_rocket_glow(glow, engines);
    RocketMeshes out;
    out.body = register_plain(r, body, "opening-raket");
    out.strips = register_plain(r, split.strips, "opening-raket-lichtstrips");
    out.engine_glow = register_plain(r, split.engine_glow, "opening-raket-motorgloed");
    out.cold_engines = register_plain(r, split.cold_engines, "opening-raket-motor-koud");
    for (const renderer::MeshHandle h : {out.strips, out.engine_glow}) slot_of(r, h).emissive = true;
    return out;
}

std::unique_ptr<OpeningScene> OpeningScene::make(const GltfModel& deer_model, renderer::Renderer& r,
                                                 bool load_ship_file) {
    if (!deer_model.skinned || !deer_model.skeleton) return nullptr;
    auto s = std::make_unique<OpeningScene>();
    s->deer_skeleton = *deer_model.skeleton;
    s->deer_clips = deer_model.clips;
    s->deer = r.add_skinned_mesh(*deer_model.skinned, "opening-hertje");
    s->plasma = r.add_fire_instances(core::box_mesh(0.5f, 0.5f, 0.5f, {1.0f, 1.0f, 1.0f}), {},
                                     "opening-herintreding-plasma");
    s->clouds = r.upload_mesh(core::quad_mesh(), {}, "opening-wolken-en-inslagstof");
    s->sparks = r.add_particle_instances(core::quad_mesh(), {}, "opening-vonken");
    s->debris = r.add_instanced_mesh(core::box_mesh(0.16f, 0.05f, 0.26f, {1.0f, 1.0f, 1.0f}), {}, "opening-brokstukken");
    s->butterflies = r.add_instanced_mesh(butterfly_mesh(), {}, "opening-vlinders");
    s->grass_slot = r.add_grass_instances(
        core::procmesh::grass_tuft_mesh(0x355526, 0x83AE4B, core::procmesh::TuftParams{11, 4, 0.07f}), {}, 1.0f,
        "opening-voorgrondgras");
    const cn::RocketModels ship = cn::procedural_rocket(s->info);
    s->rocket = build_rocket_meshes(ship.body, ship.glow, s->info.motoren, r);
    if (load_ship_file) s->rocket_loader = std::async(std::launch::async, load_rocket);
    s->hide(r);
    return s;
}

void OpeningScene::hide(renderer::Renderer& r) const {
    for (const renderer::MeshHandle h : {deer, plasma, clouds, sparks, debris, butterflies, grass_slot}) set_visible(r, h, false);
    if (rocket) rocket->place(false, glm::mat4(1.0f), false, false, r);
}

void OpeningScene::begin(const cn::AnchorFrame& clearing_frame, const cn::AnchorFrame& crash_frame,
                         const core::PlanetGround& planet, renderer::Renderer& r) {
    placed = true;
    clearing = clearing_frame;
    crash = crash_frame;
    ground = cn::OpeningGround::build(planet, crash);
    surface = [planet](const glm::dvec3& d) { return planet.surface_height_at(d); };
    grass = cn::scatter_opening_grass(planet, clearing);
    std::vector<core::InstanceData> rest;
    rest.reserve(grass.size());
    for (const cn::GrassTuft& t : grass) rest.push_back(t.rest);
    r.set_instances(grass_slot, shaded_grass(std::move(rest)));
    MIRT_DEBUG(LOG_TARGET, "opening: {} grasspollen", grass.size());
    update(0.0, r);
}

void OpeningScene::update(double t, renderer::Renderer& r) {
    take_rocket(r);
    if (!placed) return;
    const cn::OpeningFrame f = cn::opening_frame(t, clearing, crash, info, ground, grass);
    for (const renderer::MeshHandle h : {plasma, clouds, sparks, debris}) set_visible(r, h, true);
    set_visible(r, grass_slot, f.grass_visible);
    set_visible(r, deer, f.deer_visible);
    pose_deer(f.deer, r);
    set_visible(r, butterflies, f.butterflies_visible);
    r.set_instances(butterflies, f.butterflies);
    light = f.light;
    if (rocket) {
        rocket->place(f.rocket.has_value(), f.rocket.value_or(glm::mat4(1.0f)), f.engine_burning, f.strips_on, r);
    }
    r.set_instances(plasma, f.fire);
    r.set_instances(clouds, f.smoke);
    r.set_instances(sparks, f.glow);
    r.set_instances(debris, f.pieces);
    if (f.grass) r.set_instances(grass_slot, shaded_grass(*f.grass));
}

void OpeningScene::pose_deer(const cn::DeerState& d, renderer::Renderer& r) {
    core::Pose pose = core::rest_pose(deer_skeleton);
    for (const core::AnimClip& clip : deer_clips) {
        if (clip.name != d.clip) continue;
        const double length = std::max(static_cast<double>(clip.duration), 0.001);
        core::sample_into(clip, static_cast<float>(std::fmod(d.clip_time, length)), 1.0f, pose);
        break;
    }
    // Ears up, then the head; both drop as the deer bolts.
    const auto turn = [&](std::string_view bone, core::Quat q) {
        if (const auto i = core::find_bone(deer_skeleton, bone)) {
            pose[*i].rotation = core::quat_mul(pose[*i].rotation, q);
        }
    };
    const float ears = static_cast<float>(d.ears);
    const float head_up = static_cast<float>(d.head);
    constexpr float DEG = 57.29578f;
    turn("neck", core::quat_x_deg(-0.45f * head_up * DEG));
    turn("head", core::quat_x_deg(-0.4f * head_up * DEG));
    turn("earL", core::quat_z_deg(-0.3f * ears * DEG));
    turn("earR", core::quat_z_deg(0.3f * ears * DEG));

    // Standing on the clearing's ground, facing along the heading.
    const glm::dvec3 dir = glm::normalize(clearing.origin + d.along_x * clearing.x + d.along_z * clearing.z);
    const glm::dvec3 foot = dir * ground_radius_at(dir);
    const glm::dvec3 up = dir;
    const glm::dvec3 e = glm::normalize(glm::cross(up, clearing.z));
    const double c = std::cos(d.heading);
    const double sn = std::sin(d.heading);
    constexpr double SCALE = 1.8;
    glm::dmat4 m(1.0);
    m[0] = glm::dvec4((c * e - sn * clearing.z) * SCALE, 0.0);
    m[1] = glm::dvec4(up * SCALE, 0.0);
    m[2] = glm::dvec4((c * clearing.z + sn * e) * SCALE, 0.0);
    m[3] = glm::dvec4(foot, 1.0);
    const glm::mat4 model(m);

    const std::vector<core::Mat4> globals = core::global_matrices(deer_skeleton, pose);
    const std::vector<core::Mat4> joints = core::skin_matrices(deer_skeleton, globals);
    std::vector<renderer::GpuMat4> matrices;
    matrices.reserve(joints.size());
    for (const core::Mat4& j : joints) matrices.push_back(j.m);
    r.set_skin_pose(deer, matrices);
    set_transform(r, deer, model);
    if (const auto h = core::find_bone(deer_skeleton, "head")) {
        const auto& g = globals[*h].m;
        deer_head = glm::dvec3(m * glm::dvec4(g[12], g[13], g[14], 1.0));
    }
}

std::vector<std::pair<std::string, cn::AnchorFrame>> OpeningScene::anchors(double t) const {
    std::vector<std::pair<std::string, cn::AnchorFrame>> out;
    if (!placed) return out;
    out.emplace_back("clearing", clearing);
    out.emplace_back("crash", crash);
    const auto pose = cn::opening_flight_pose(std::clamp(t, ROCKET_ANCHOR_FROM, ROCKET_ANCHOR_UNTIL), ground);
    if (!pose) mirt::panic("binnen de vlucht");
    const glm::mat4 m = cn::rocket_matrix(*pose, crash);
    cn::AnchorFrame nose = crash;
    nose.origin = glm::dvec3(m * glm::vec4(info.neus, 1.0f));
    out.emplace_back("rocket", nose);
    cn::AnchorFrame head = clearing;
    if (deer_head) head.origin = *deer_head;
    out.emplace_back("deer_head", head);
    return out;
}

}  // namespace mirt::app::opening_scene
