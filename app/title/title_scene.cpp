// The title's 3D scene: building the planet, the camera and frame values of
// each title frame, and the offscreen capture of a title frame.
#include "app/title/title_scene.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/geometric.hpp>

#include "app/gltf_load.h"
#include "app/gpu/webgpu.h"
#include "app/hud/hud.h"
#include "app/nature/ocean_scene.h"
#include "app/renderer/mesh_registry.h"
#include "app/tree_gen.h"
#include "app/renderer/capture.h"
#include "app/renderer/prepare.h"
#include "app/renderer/renderer.h"
#include "app/renderer/quality.h"
#include "app/renderer/renderer_state.h"
#include "core/base/num.h"
#include "core/planet/planet.h"
#include "core/planet/planet_fields.h"
#include "save/placements.h"
#include "core/planet/planet_ground.h"
#include "core/planet/planet_mesh.h"
#include "core/procmesh/mesh_math.h"

namespace mirt::app::title {

namespace {

// The turn of the scene direction away from home: 51.709°.
constexpr double TURN_COS = 0.6196497105063699;
constexpr double TURN_SIN = 0.784878485034067;
constexpr double TURN_VERSINE = 0.38035028949363014;

// The home world's reference direction, until the world's frame is shared.
constexpr glm::dvec3 HOME_DIRECTION{0.0, 0.0, 1.0};

constexpr float DEG = std::numbers::pi_v<float> / 180.0f;

// Mirt's forward lean on the jetpack: 20°.
constexpr float LEAN_COS = 0.9396926f;
constexpr float LEAN_SIN = 0.3420201f;

constexpr float MIN_HEIGHT = 0.5f;  // m, Mirt's height is clamped into this range
constexpr float MAX_HEIGHT = 3.0f;

// The jet flames' lights: socket name, side offset, colour, intensity.
constexpr std::array<std::string_view, 2> FLAME_SOCKETS = {"jetFlame0", "jetFlame1"};
constexpr std::array<float, 2> FLAME_SIDE = {-0.24f, 0.24f};
constexpr glm::vec3 FLAME_COLOUR{0.45f, 0.7f, 1.0f};
constexpr float FLAME_INTENSITY = 3.5f;
constexpr float FLAME_RANGE = 1.9f;

// The largest vertex height of the skinned mesh (a NaN vertex ignored),
// clamped into 0.5..3 m.
float figure_height(const core::SkinnedMeshData& mesh) {
    float top = MIN_HEIGHT;
    for (const core::SkinnedVertex& v : mesh.vertices) top = std::fmax(top, v.pos[1]);
    return std::clamp(top, MIN_HEIGHT, MAX_HEIGHT);
}

// Registers Mirt's slots; none without a skinned mesh and skeleton.
std::optional<TitleMirt> build_mirt(const GltfModel& model, renderer::Renderer& renderer,
                                    std::vector<renderer::MeshHandle>& meshes) {
    if (!model.skinned || !model.skeleton) return std::nullopt;
    TitleMirt mirt;
    mirt.skeleton = *model.skeleton;
    mirt.skinned = renderer.add_skinned_mesh(*model.skinned, "titel-mirt");
    meshes.push_back(mirt.skinned);
    if (!model.mesh.indices.empty()) {
        auto [vertices, indices] = renderer.create_mesh_buffers(model.mesh, "titel-mirt-vast");
        const renderer::MeshHandle slot =
            renderer.insert_mesh(std::move(vertices), std::move(indices),
                                 static_cast<std::uint32_t>(model.mesh.indices.size()),
                                 renderer::MeshKind::plain(), "titel-mirt-vast");
        renderer.set_mesh_bounds(slot, model.mesh.vertices, {});
        mirt.fixed = slot;
        meshes.push_back(slot);
    }
    mirt.neck = core::find_bone(mirt.skeleton, "neck");
    mirt.head = core::find_bone(mirt.skeleton, "head");
    for (std::size_t i = 0; i < FLAME_SOCKETS.size(); ++i) {
        const std::optional<std::uint32_t> bone = core::find_bone(mirt.skeleton, FLAME_SOCKETS[i]);
        if (bone && *bone < mirt.skeleton.bones.size()) mirt.flames[i] = bone;
    }
    mirt.anim = title_mirt_animation(model.clips);
    mirt.flame = build_jetpack_flame(renderer);
    meshes.push_back(mirt.flame.slot);
    return mirt;
}

glm::mat4 to_glm(const core::Mat4& m) {
    glm::mat4 out;
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) out[c][r] = m.at(c, r);
    }
    return out;
}

// [SECTION] Trees

struct TreeKind {
    std::string_view proto;
    glm::vec3 factor;  // tint of the pastel ramp colour
};

// Tree kinds 0 to 6 by prototype name.
constexpr std::array<TreeKind, 7> TREE_KINDS = {{
    {"proto.boom", {0.78f, 0.84f, 0.72f}},
    {"proto.boom2", {1.08f, 1.10f, 0.82f}},
    {"proto.boom3", {0.95f, 1.00f, 0.84f}},
    {"proto.den", {0.72f, 0.82f, 0.78f}},
    {"proto.densneeuw", {0.58f, 0.70f, 0.70f}},
    {"proto.oerwoud", {0.72f, 0.80f, 0.68f}},
    {"proto.oerwoud2", {0.74f, 0.84f, 0.70f}},
}};

constexpr std::uint32_t TREE_SEED_BASE = 17;

// The ten stops of the pastel ramp, linear RGB of E9BFD2, E3C4C0, D7DDA6,
// B3CFA4, A6C99C, B2DBC0, A6D1D3, B4C8E6, C6C2E6 and DCC0E0.
constexpr std::array<glm::vec3, 10> PASTEL_STOPS = {{
    {0.8148466f, 0.5209956f, 0.6444797f}, {0.7681511f, 0.5520114f, 0.5271151f},
    {0.6795425f, 0.7230551f, 0.3813260f}, {0.4507858f, 0.6239604f, 0.3712377f},
    {0.3813260f, 0.5840784f, 0.3324515f}, {0.4452012f, 0.7083758f, 0.5271151f},
    {0.3813260f, 0.6375969f, 0.6514056f}, {0.4564110f, 0.5775804f, 0.7912979f},
    {0.5647115f, 0.5394795f, 0.7912979f}, {0.7156935f, 0.5271151f, 0.7454042f},
}};

}  // namespace

glm::vec3 pastel_ramp_colour(float t, float v) {
    const float s = std::clamp(t + (v - 0.5f) * 0.1f, 0.0f, 1.0f) * 9.0f;
    const float i = std::min(std::floor(s), 8.0f);
    const float f = s - i;
    const auto k = static_cast<std::size_t>(i);
    return (PASTEL_STOPS[k] + (PASTEL_STOPS[k + 1] - PASTEL_STOPS[k]) * f) * (0.84f + 0.16f * v);
}

namespace {

// The position's variation 0..1, from its coordinates in 1/65536 steps.
float variation_at(const glm::dvec3& p) {
    const auto coord = [](double x) {
        return static_cast<std::uint32_t>(core::num::sat_cast<std::int32_t>(std::round(x * 65536.0)));
    };
    std::uint32_t h = (coord(p.z) * 0x4bf19f61u) ^ (coord(p.y) * 0x27d4eb2fu) ^ (coord(p.x) * 0x165667b1u);
    h = ((h >> 13) ^ h ^ 0x14bu) * 0x4bf19f61u;
    return static_cast<float>(static_cast<double>((h >> 16) ^ h) / 4294967296.0);
}

}  // namespace

std::pair<core::InstanceData, core::InstanceData> tree_instances(const core::PlanetGround& ground,
                                                                 const core::Planet* planet,
                                                                 const std::array<double, 5>& item,
                                                                 const glm::vec3& factor) {
    const glm::dvec3 p = glm::normalize(glm::dvec3(item[1], item[2], item[3]));
    const double yaw = item[4] * std::numbers::pi / 180.0;
    const glm::dvec3 q = std::fabs(p.y) >= 0.99 ? glm::dvec3(1.0, 0.0, 0.0) : glm::dvec3(0.0, 1.0, 0.0);
    const glm::dvec3 e = glm::normalize(glm::cross(q, p));
    const glm::dvec3 turned = glm::normalize(e * std::cos(yaw) + glm::cross(p, e) * std::sin(yaw) +
                                             p * glm::dot(p, e) * (1.0 - std::cos(yaw)));
    const glm::dvec3 x = glm::normalize(glm::cross(p, turned));
    const glm::dvec3 position = p * ground.surface_height_at(p);

    float snow = 0.0f;
    if (planet) {
        const float w = planet->biome_at(p)[2];
        snow = std::isnan(w) ? 0.0f : std::clamp(w, 0.0f, 1.0f);
    }
    const double n = core::value_noise3_fbm(4.3 * p.x + 61.7, 4.3 * p.y - 18.2, 4.3 * p.z + 9.4, 2, 0.5, 2.0);
    const float tone = std::clamp(static_cast<float>((n - 0.5) * 1.75 + 0.5), 0.0f, 1.0f);
    const glm::vec3 tint = pastel_ramp_colour(tone, variation_at(p)) * factor;

    core::InstanceData tinted;
    tinted.m0 = {static_cast<float>(x.x), static_cast<float>(x.y), static_cast<float>(x.z), 0.0f};
    tinted.m1 = {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z), 0.0f};
    tinted.m2 = {static_cast<float>(turned.x), static_cast<float>(turned.y), static_cast<float>(turned.z), 0.0f};
    tinted.m3 = {static_cast<float>(position.x), static_cast<float>(position.y), static_cast<float>(position.z), 1.0f};
    tinted.tint = {tint.x, tint.y, tint.z, 0.0f};
    tinted.extra = snow;
    core::InstanceData plain = tinted;
    plain.tint = {1.0f, 1.0f, 1.0f, 0.0f};
    return {tinted, plain};
}

namespace {

// The generated trees of every tree prototype at its placements: the bark
// untinted, the rest in the pastel tints.
void build_trees(const core::PlanetGround& ground, const core::Planet* planet,
                 const save::PlacementsFileJson& placements, renderer::Renderer& renderer,
                 std::vector<renderer::MeshHandle>& meshes) {
    for (std::size_t i = 0; i < placements.protos.size(); ++i) {
        const std::string& name = placements.protos[i];
        const auto kind = std::find_if(TREE_KINDS.begin(), TREE_KINDS.end(),
                                       [&](const TreeKind& k) { return k.proto == name; });
        if (kind == TREE_KINDS.end()) continue;
        std::vector<core::InstanceData> tinted;
        std::vector<core::InstanceData> plain;
        for (const save::Placement& item : placements.items) {
            if (placements.proto_index(item) != i) continue;
            auto [a, b] = tree_instances(ground, planet, item, kind->factor);
            tinted.push_back(a);
            plain.push_back(b);
        }
        if (tinted.empty()) continue;
        GltfModel tree = tree_gen::generate_tree(static_cast<std::uint32_t>(kind - TREE_KINDS.begin()),
                                                 static_cast<std::uint32_t>(i) + TREE_SEED_BASE);
        GltfModel bark;
        std::erase_if(tree.textured, [&](TexturedPart& part) {
            if (part.alpha_cutoff != renderer::BARK_CUTOFF) return false;
            bark.textured.push_back(std::move(part));
            return true;
        });
        for (const std::uint64_t slot : upload_model_meshes(renderer, tree, tinted, name)) meshes.push_back(slot);
        for (const std::uint64_t slot : upload_model_meshes(renderer, bark, plain, name)) meshes.push_back(slot);
    }
}

// Packs Mirt's face, with the eyes shut while blinking, into the skinned
// slot's face uniform.
void paint_face(const TitleMirt& mirt, renderer::Renderer& renderer, bool blink) {
    if (!mirt.face) return;
    core::face::ExpressionWeights weights;
    if (blink) weights.emplace("knipper", 1.0f);
    core::face::Face block;
    mirt.face->pack_uniform(weights, block);
    renderer.set_face_uniform(mirt.skinned, block);
}

// The hover point P for clock t and scroll amount S.
glm::vec3 hover_point(const TitleScene& scene, float t, float scroll) {
    const float h = scene.height;
    const float hover = -52.0f * scroll + h * (0.035f * std::sin(1.3f * t) + 0.02f * std::sin(0.47f * t));
    return scene.anchor + hover * scene.up;
}

}  // namespace

glm::dvec3 scene_direction(const glm::dvec3& home) {
    const glm::dvec3 k = glm::normalize(glm::cross(home, glm::dvec3(0.0, 1.0, 0.0)));
    return home * TURN_COS + glm::cross(k, home) * TURN_SIN + k * glm::dot(k, home) * TURN_VERSINE;
}

BuiltTitleScene build_title_scene(std::shared_ptr<const core::Planet> planet, const GltfModel* model,
                                  std::optional<core::face::FaceSpec> face,
                                  const save::PlacementsFileJson* placements, renderer::Renderer& renderer) {
    core::PlanetGround ground;
    if (planet) {
        ground.radius = planet->radius();
        ground.planet = std::move(planet);
    } else {
        ground.radius = FALLBACK_RADIUS;
        ground.amplitude = FALLBACK_AMPLITUDE;
        ground.seed = FALLBACK_SEED;
    }

    auto scene = std::make_unique<TitleScene>();
    const glm::dvec3 h = HOME_DIRECTION;
    const glm::dvec3 d = scene_direction(h);
    const glm::dvec3 f = glm::normalize(h - glm::dot(h, d) * d);
    const glm::dvec3 r = glm::normalize(glm::cross(d, f));
    scene->up = glm::vec3(d);
    scene->forward = glm::vec3(f);
    scene->right = glm::vec3(r);
    scene->anchor = glm::vec3(d * (ground.surface_height_at(d) + HOVER_HEIGHT));
    scene->planet_radius = static_cast<float>(ground.radius);

    const core::MeshData mesh = core::planet_ground_mesh(ground, PLANET_LEVEL);
    BuiltTitleScene built;
    built.planet_triangles = mesh.indices.size() / 3;
    scene->meshes.push_back(renderer.add_terrain_mesh(mesh, "titel-planeet"));
    if (ground.planet) {
        for (const renderer::MeshHandle slot : nature::build_ocean_scene(ground, renderer)) scene->meshes.push_back(slot);
    }
    if (placements) build_trees(ground, ground.planet.get(), *placements, renderer, scene->meshes);

    // The title's look: no haze, the orbit atmosphere, clouds, god rays,
    // shadows and bloom, at full render scale.
    renderer::RendererState& rs = renderer::state_of(renderer);
    scene->saved_haze = rs.look.haze_strength;
    rs.look.haze_strength = 0.0f;
    scene->saved_orbit_view = rs.orbit_view;
    scene->saved_gfx = rs.gfx;
    rs.orbit_view = true;
    GfxSettings look = rs.gfx;
    look.clouds = true;
    look.godrays = true;
    look.shadows = true;
    look.bloom = true;
    renderer.apply_graphics_settings(look);
    if (std::fabs(rs.render_scale - 1.0f) >= 0.0001f) {
        rs.render_scale = 1.0f;
        rs.resize(rs.config.width, rs.config.height);
    }

    if (model) {
        scene->mirt = build_mirt(*model, renderer, scene->meshes);
        if (scene->mirt) {
            scene->height = figure_height(*model->skinned);
            scene->mirt->face = std::move(face);
            paint_face(*scene->mirt, renderer, false);
        }
    }
    built.scene = std::move(scene);
    return built;
}

void title_frame_input(const TitleScene& scene, double t, float scroll, std::uint32_t width,
                       std::uint32_t height, renderer::FrameInput& out) {
    const float tf = static_cast<float>(t);
    const float h = scene.height;
    const glm::vec3 u = scene.up;
    const glm::vec3 f = scene.forward;
    const glm::vec3 r = scene.right;
    const glm::vec3 p = hover_point(scene, tf, scroll);

    const glm::vec3 focus = p + 0.82f * h * u;
    const float phi = 0.12f * std::sin(0.07f * tf);
    const glm::vec3 g = glm::normalize(std::cos(phi) * f + std::sin(phi) * r);
    const float elevation = (50.0f + 30.0f * scroll) * DEG;
    const glm::vec3 eye =
        focus + 2.35f * h * (std::cos(elevation) * g + std::sin(elevation) * u) + 0.45f * h * r;
    const glm::vec3 target = p + 0.5f * h * u;

    const float aspect = static_cast<float>(width) / static_cast<float>(std::max(height, 1u));
    glm::mat4 projection = glm::perspectiveRH_ZO(FOV_Y, aspect, NEAR_PLANE, FAR_PLANE);
    if (aspect > 1.25f) projection[2][0] = -WIDE_SHIFT;

    out.projection = projection;
    out.view = glm::lookAtRH(eye, target, u);
    out.view_proj = projection * out.view;
    out.camera_position = eye;
    out.fov_y = FOV_Y;
    out.sun_dir = glm::normalize(0.42f * u + 0.55f * f - 0.72f * r);
    out.time = tf;
    out.planet_radius = scene.planet_radius;
    out.sun_up = std::clamp(glm::dot(out.sun_dir, u), -1.0f, 1.0f);
    out.focus = p;
}

std::vector<renderer::GpuMat4> skin_matrices(const core::Skeleton& skeleton,
                                             const std::vector<core::Mat4>& globals) {
    std::vector<renderer::GpuMat4> out;
    out.reserve(skeleton.joints.size());
    for (std::size_t j = 0; j < skeleton.joints.size(); ++j) {
        const std::uint32_t bone = skeleton.joints[j];
        const core::Mat4 global = bone < globals.size() ? globals[bone] : core::Mat4{};
        const core::Mat4 bind = j < skeleton.inverse_bind.size() ? skeleton.inverse_bind[j] : core::Mat4{};
        out.push_back(core::procmesh::mat_mul(global, bind).m);
    }
    return out;
}

std::optional<core::anim::AnimPlayer> title_mirt_animation(std::vector<core::AnimClip> clips) {
    core::anim::AnimPlayer player(std::move(clips));
    std::optional<std::size_t> clip = player.find_clip("fly");
    if (!clip) clip = player.find_clip("idle");
    if (!clip) return std::nullopt;
    core::anim::AnimTrack track;
    track.kind = core::anim::TrackKind::Single;
    track.clip = *clip;
    player.play(track, 0.0f);
    return player;
}

void title_scene_step(TitleScene& scene, double t, float dt, float scroll, renderer::Renderer& renderer,
                      renderer::FrameInput& out) {
    renderer::RendererState& rs = renderer::state_of(renderer);
    title_frame_input(scene, t, scroll, rs.config.width, rs.config.height, out);
    const float tf = static_cast<float>(t);
    const bool blink = std::fmod(tf, BLINK_PERIOD) < BLINK_CLOSED;
    if (blink != scene.blink) {
        scene.blink = blink;
        if (scene.mirt) paint_face(*scene.mirt, renderer, blink);
    }
    if (!scene.mirt) return;
    TitleMirt& mirt = *scene.mirt;

    // Pose: the rest pose under the flying clip, with the neck and head
    // looking around and down.
    core::Pose pose = core::rest_pose(mirt.skeleton);
    if (mirt.anim) mirt.anim->advance(dt, pose);
    const auto turn = [&](std::optional<std::uint32_t> bone, float yaw, float pitch) {
        if (!bone || *bone >= pose.size()) return;
        core::Quat& q = pose[*bone].rotation;
        q = core::quat_mul(core::quat_mul(q, core::quat_y_deg(yaw)), core::quat_x_deg(pitch));
    };
    turn(mirt.neck, 1.2f * std::sin(0.35f * tf), -(14.0f + 12.0f * scroll));
    turn(mirt.head, 1.8f * std::sin(0.35f * tf), -(16.0f + 18.0f * scroll));
    const std::vector<core::Mat4> globals = core::global_matrices(mirt.skeleton, pose);
    const std::vector<renderer::GpuMat4> skin = skin_matrices(mirt.skeleton, globals);
    renderer.set_skin_pose(mirt.skinned, skin);

    // Body: leaning forward, rolling gently, at the hover point.
    const float roll = 0.03f * std::sin(0.6f * tf);
    const glm::vec3 fh = glm::normalize(scene.forward);
    const glm::vec3 uh = glm::normalize(scene.up);
    const glm::vec3 rh = glm::normalize(glm::cross(uh, fh));
    const glm::vec3 f2 = LEAN_COS * fh + LEAN_SIN * uh;
    const glm::vec3 u2 = LEAN_COS * uh - LEAN_SIN * fh;
    const glm::vec3 x = std::cos(roll) * rh + std::sin(roll) * u2;
    const glm::vec3 y = -std::sin(roll) * rh + std::cos(roll) * u2;
    const glm::vec3 p = hover_point(scene, tf, scroll);
    glm::mat4 model(1.0f);
    model[0] = glm::vec4(x, 0.0f);
    model[1] = glm::vec4(y, 0.0f);
    model[2] = glm::vec4(f2, 0.0f);
    model[3] = glm::vec4(p, 1.0f);
    for (const std::optional<renderer::MeshHandle> slot : {std::optional(mirt.skinned), mirt.fixed}) {
        if (!slot) continue;
        renderer::MeshSlot& s = renderer::slot_at(rs.slots, *slot);
        std::copy_n(&model[0][0], 16, s.transform.begin());
        s.visible = true;
    }

    // Jet flames: a fire volume and a blue light at each socket.
    std::array<FlameEmitter, 2> emitters{};
    for (std::size_t i = 0; i < mirt.flames.size(); ++i) {
        if (!mirt.flames[i]) continue;
        const glm::mat4 socket = model * to_glm(globals[*mirt.flames[i]]);
        const glm::vec3 along = FLAME_SIDE[i] * glm::vec3(socket[0]) - glm::vec3(socket[1]) -
                                0.12f * glm::vec3(socket[2]);
        const float len = glm::length(along);
        emitters[i].state = 1;
        emitters[i].position = glm::vec3(socket[3]);
        emitters[i].direction = len > 0.0f && std::isfinite(len) ? along / len : -scene.up;
        renderer::PointLight light;
        light.position = glm::vec3(socket[3]);
        light.colour = FLAME_COLOUR;
        light.intensity = FLAME_INTENSITY;
        light.range = FLAME_RANGE * (1.0f + 0.15f * std::sin(2.1f * static_cast<float>(i) + 23.0f * tf));
        out.lights.push_back(light);
    }
    build_flame_billboards(mirt.flame, emitters, true, 0.6f + 0.4f * scroll, 0.0f, dt, renderer);
}

void teardown_title_scene(TitleScene& scene, renderer::Renderer& renderer, float render_scale) {
    renderer::RendererState& rs = renderer::state_of(renderer);
    rs.look.haze_strength = scene.saved_haze;
    rs.orbit_view = false;
    renderer.apply_graphics_settings(scene.saved_gfx);
    const float scale = std::clamp(render_scale, renderer::MIN_RENDER_SCALE, renderer::MAX_RENDER_SCALE);
    if (std::fabs(scale - rs.render_scale) >= 0.0001f) {
        rs.render_scale = scale;
        rs.resize(rs.config.width, rs.config.height);
    }
    for (auto it = scene.meshes.rbegin(); it != scene.meshes.rend(); ++it) renderer.remove_mesh(*it);
    scene.meshes.clear();
}

core::Result<void> capture_title_screenshot(renderer::Renderer& renderer,
                                            const std::filesystem::path& path,
                                            const renderer::FrameInput& frame) {
    renderer::RendererState& r = renderer::state_of(renderer);
    r.camera_position = frame.camera_position;
    renderer.prepare_frame(frame);
    renderer::Shot shot(r.device.get(), r.config.width, r.config.height, r.config.view_format);
    r.record_passes(shot.encoder(), shot.view(), frame);
    renderer.hud->render(r.device.get(), r.queue.get(), shot.encoder(), shot.view());
    core::Result<std::vector<std::uint8_t>> pixels = shot.finish(r.instance, r.device.get(), r.queue.get());
    if (!pixels) return core::Err(pixels.error());
    return renderer::write_rgba_png(path, r.config.width, r.config.height, *pixels);
}

}  // namespace mirt::app::title
