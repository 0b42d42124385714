// The player rig: registration of the body from the player model and the
// frame's posing.
#include "app/anim/player_rig.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/boot/booted_world.h"
#include "app/cinematics/cinematic_run.h"
#include "app/gltf_load.h"
#include "app/play/play_core.h"
#include "app/renderer/mesh_slots.h"
#include "app/renderer/renderer.h"
#include "core/anim/player_anim.h"
#include "core/base/log.h"
#include "core/face/face.h"

namespace mirt::app::anim {

namespace {

constexpr std::string_view LOG_TARGET = "mirt_app::app::scene_build";
constexpr double MAX_ANIM_STEP = 0.05;  // s, as the walking world's step

std::string clip_names(const std::vector<core::AnimClip>& clips) {
    std::string out = "[";
    for (std::size_t i = 0; i < clips.size(); ++i) {
        if (i > 0) out += ", ";
        out += "\"" + clips[i].name + "\"";
    }
    return out + "]";
}

}  // namespace

bool build_player_rig(App& app, boot::BootedWorld& world) {
    if (!app.renderer || !world.player_model) return false;
    GltfModel& model = *world.player_model;
    if (!model.skeleton || !model.skinned || model.skinned->indices.empty()) return false;
    renderer::Renderer& r = *app.renderer;
    play::PlayCore& play = *app.play;

    play.body_slot = r.add_skinned_mesh(*model.skinned, "mirt");
    play.rigid_slot.reset();
    if (!model.mesh.indices.empty()) {
        auto [vertices, indices] = r.create_mesh_buffers(model.mesh, "mirt-vast");
        play.rigid_slot = r.insert_mesh(std::move(vertices), std::move(indices),
                                        static_cast<std::uint32_t>(model.mesh.indices.size()),
                                        renderer::MeshKind::plain(), "mirt-vast");
        r.set_mesh_bounds(*play.rigid_slot, model.mesh.vertices, {});
    }
    MIRT_INFO(LOG_TARGET, "mirt: {} tris, {} joints, clips {}", model.skinned->indices.size() / 3,
              model.skeleton->joints.size(), clip_names(model.clips));
    play.rig = std::make_unique<core::anim::PlayerRig>(
        core::anim::build_player_rig(std::move(*model.skeleton), std::move(model.clips), model.skinned->vertices));
    const auto face = world.faces.find("speler");
    play.player_face = face != world.faces.end() ? face->second : nullptr;
    return true;
}

void animate_player(App& app, double dt) {
    play::PlayCore& play = *app.play;
    if (!play.rig || !app.renderer || !play.body_slot) return;
    const float step = static_cast<float>(std::clamp(dt, 0.0, MAX_ANIM_STEP));
    core::anim::PlayerAnimInput input;
    input.radius = play.ground.radius;
    input.cutscene = app.cinematic != nullptr;
    if (app.cinematic && app.cinematic->line_state) input.cinematic = &*app.cinematic->line_state;
    const core::anim::PlayerAnimCues cues =
        core::anim::animate_player(*play.rig, play.player.controller, play.player.tuning, input, step);
    // Gaze, expressions and blinks on the player's painted face.
    if (play.player_face) {
        core::face::Face block;
        play.player_face->pack_uniform(cues.face, block);
        app.renderer->set_face_uniform(*play.body_slot, block);
    }
    const core::Skeleton& sk = play.rig->skeleton;
    const std::vector<core::Mat4> joints = core::skin_matrices(sk, core::global_matrices(sk, play.rig->pose));
    std::vector<renderer::GpuMat4> matrices(joints.size());
    for (std::size_t i = 0; i < joints.size(); ++i) matrices[i] = joints[i].m;
    app.renderer->set_skin_pose(*play.body_slot, matrices);
}

}  // namespace mirt::app::anim
