// Clip layers of the humanoid species.
#include "core/soorten/lagen.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "core/base/panic.h"
#include "core/procmesh/mesh_math.h"
#include "core/soorten/houding.h"
#include "core/soorten/mensvorm.h"
#include "core/soorten/skelet.h"
#include "core/soorten/vorm.h"

namespace mirt::core::soorten {

namespace {

constexpr float TWO_PI = 6.2831855f;
constexpr float MIN_CLIP_SECONDS = 0.2f;
constexpr float MIN_IDLE_SECONDS = 0.5f;
constexpr Quat IDENTITY{0.0f, 0.0f, 0.0f, 1.0f};

float wrap(float t, float period) {
    float r = std::fmod(t, period);
    if (r < 0.0f) r += std::fabs(period);
    return r;
}

// Replays the clip with its cycle stretched to a whole number of clip loops.
SpeciesClip replay(const AnimClip& clip, float period, float seconds, std::uint16_t id) {
    return SpeciesClip{anim_clip_pose(clip, period), seconds, id, 1};
}

}  // namespace

ClipPoseFn anim_clip_pose(AnimClip clip, float period) {
    return [clip = std::move(clip), period](float t, const Skeleton&, Pose& pose) {
        sample_into(clip, wrap(t, period), 1.0f, pose);
        return Mat4{};
    };
}

std::vector<SpeciesClip> clip_entries_by_name(std::span<const std::pair<std::string_view, std::uint16_t>> pairs,
                                              std::span<const AnimClip> clips) {
    std::vector<SpeciesClip> out;
    for (const auto& [name, id] : pairs) {
        const auto it = std::find_if(clips.begin(), clips.end(), [&](const AnimClip& c) { return c.name == name; });
        if (it == clips.end()) continue;
        const float period = std::max(it->duration, MIN_CLIP_SECONDS);
        out.push_back(replay(*it, period, period, id));
    }
    return out;
}

std::vector<SpeciesClip> bake_crowd_clips(std::span<const AnimClip> clips) {
    std::vector<SpeciesClip> out;
    if (clips.empty()) return out;
    const auto named = [&](std::string_view name) -> const AnimClip* {
        for (const AnimClip& c : clips) {
            if (c.name == name) return &c;
        }
        return nullptr;
    };
    const AnimClip* idle = named("idle");
    const AnimClip& base = idle ? *idle : clips.front();
    const float cycle = std::max(base.duration, MIN_IDLE_SECONDS);
    out.push_back(replay(base, cycle, cycle, CLIP_IDLE));
    constexpr std::array<std::pair<std::string_view, std::uint16_t>, 3> GAITS{
        {{"walk", CLIP_WALK}, {"jog", CLIP_JOG}, {"run", CLIP_RUN}}};
    const std::vector<SpeciesClip> gaits = clip_entries_by_name(GAITS, clips);
    out.insert(out.end(), gaits.begin(), gaits.end());
    out.push_back(sit_ground_clip(base));
    out.push_back(talk_clip(base));
    for (std::vector<SpeciesClip> set : {seated_clips(base), crowd_rest_clips(base)}) {
        for (SpeciesClip& c : set) out.push_back(std::move(c));
    }
    out.push_back(fight_clip(base));
    out.push_back(motor_rider_clip(base));
    if (const AnimClip* walk = named("walk")) out.push_back(wave_clip(*walk, CLIP_WALK_WAVE));
    out.push_back(wave_clip(base, CLIP_WAVE));
    out.push_back(look_around_clip(base));
    return out;
}

void rotate_bone_in_model_space(const Skeleton& skeleton, Pose& pose, std::uint32_t bone, const Quat& delta) {
    const std::vector<Mat4> globals = global_matrices(skeleton, pose);
    if (bone >= globals.size()) panic("botindex " + std::to_string(bone) + " buiten het skelet");
    const Mat4& g = globals[bone];
    std::array<procmesh::V3, 3> axes{};
    for (int c = 0; c < 3; ++c) {
        axes[c] = {g.at(c, 0), g.at(c, 1), g.at(c, 2)};
        const float len = procmesh::length(axes[c]);
        if (len > 0.0f) axes[c] = procmesh::mul(axes[c], 1.0f / len);
    }
    if (procmesh::dot(procmesh::cross(axes[0], axes[1]), axes[2]) < 0.0f) axes[0] = procmesh::mul(axes[0], -1.0f);
    const Quat w = quat_from_axes(axes[0], axes[1], axes[2]);
    if (bone >= pose.size()) return;
    Quat& r = pose[bone].rotation;
    r = quat_normalize(quat_mul(quat_mul(quat_mul(r, quat_conj(w)), delta), w));
}

namespace {

struct LayerBones {
    const Skeleton& skeleton;
    Pose& pose;
    const char* missing;

    std::uint32_t find(std::string_view name) const {
        const auto index = find_bone(skeleton, name);
        if (!index) panic(missing);
        return *index;
    }
    // bone rotation ⊗= q, in the bone's own frame.
    void turn(std::string_view name, const Quat& q) const {
        const std::uint32_t b = find(name);
        if (b < pose.size()) pose[b].rotation = quat_normalize(quat_mul(pose[b].rotation, q));
    }
};

float grax_layer(const LayerBones& bones, std::uint16_t id, float phi) {
    if (id >= CLIP_WALK && id <= CLIP_RUN) {
        const float g = std::sin(phi);
        const float d = id == CLIP_WALK ? 9.0f : 7.0f;
        bones.turn("hips", quat_euler_deg(0.0f, 4.0f * g, d * g));
        bones.turn("spine", quat_euler_deg(3.0f, 0.0f, -d * g / 2.0f));
        bones.turn("upperArmR", quat_euler_deg(0.0f, 0.0f, 8.0f));
        bones.turn("upperArmL", quat_euler_deg(0.0f, 0.0f, -8.0f));
    }
    if (id == CLIP_SIT) return 0.04f;
    if (id == 14) return 0.27f;
    return 0.0f;
}

float talqin_layer(const LayerBones& bones, std::uint16_t id, float phi) {
    if (id >= CLIP_WALK && id <= CLIP_RUN) {
        bones.turn("spine", quat_euler_deg(-4.0f, 0.0f, 0.0f));
        bones.turn("neck", quat_euler_deg(3.0f * std::sin(2.0f * phi), 0.0f, 0.0f));
        bones.turn("upperArmL", quat_euler_deg(0.0f, 0.0f, -6.0f));
        bones.turn("upperArmR", quat_euler_deg(0.0f, 0.0f, 6.0f));
        bones.turn("kam", quat_euler_deg(-8.0f, 0.0f, 0.0f));
    } else if (id == CLIP_TALK) {
        bones.turn("kam", quat_euler_deg(6.0f * std::sin(9.0f * phi), 0.0f, 4.0f * std::sin(7.0f * phi)));
    } else if (id == CLIP_LOOK) {
        bones.turn("kam", quat_euler_deg(-5.0f, 0.0f, 0.0f));
    }
    if (id == CLIP_SIT) return 0.17f;
    if (id == 14) return 0.26f;
    return 0.0f;
}

float vorrak_layer(const LayerBones& bones, std::uint16_t id, float phi) {
    const bool gait = id >= CLIP_WALK && id <= CLIP_RUN;
    if (gait) {
        constexpr std::array<float, 3> SWAY{5.0f, 6.5f, 7.5f};
        const float e = SWAY[id - CLIP_WALK];
        const float s = std::sin(phi);
        bones.turn("hips", quat_euler_deg(0.0f, 0.0f, e * s));
        bones.turn("spine", quat_euler_deg(4.0f, 0.0f, -0.6f * e * s));
        bones.turn("head", quat_euler_deg(2.5f * std::sin(2.0f * phi) - 3.0f, 0.0f, 0.3f * e * s));
    }
    for (const float sigma : {1.0f, -1.0f}) {
        const std::string letter = sigma > 0.0f ? "R" : "L";
        float bend = gait ? -55.0f : -75.0f;
        if (id == CLIP_TALK) bend += 18.0f * std::sin(3.0f * phi + sigma);
        const std::uint32_t upper = bones.find("upperArm" + letter);
        const std::uint32_t upper2 = bones.find("upperArm2" + letter);
        const std::uint32_t fore2 = bones.find("forearm2" + letter);
        const Quat& rest = bones.skeleton.bones[upper].rotation;
        const Quat current = upper < bones.pose.size() ? bones.pose[upper].rotation : rest;
        // The first arm's swing from rest, mirrored and taken at 0.55.
        const Quat delta = quat_mul(quat_conj(rest), current);
        Quat m{delta[0], -delta[1], -delta[2], delta[3]};
        if (m[3] < 0.0f) m = {-m[0], -m[1], -m[2], -m[3]};
        Quat r;
        if (m[3] > 0.9999999f) {
            r = quat_normalize({0.55f * m[0], 0.55f * m[1], 0.55f * m[2], 0.55f * m[3] + 0.45f});
        } else {
            r = slerp(IDENTITY, m, 0.55f);
        }
        if (upper2 < bones.pose.size()) {
            bones.pose[upper2].rotation = quat_mul(bones.skeleton.bones[upper2].rotation, r);
        }
        rotate_bone_in_model_space(bones.skeleton, bones.pose, upper2, quat_euler_deg(-12.0f, 0.0f, 8.0f * sigma));
        rotate_bone_in_model_space(bones.skeleton, bones.pose, fore2,
                                   quat_mul(quat_y_deg(-22.0f * sigma), quat_x_deg(bend)));
    }
    if (id == CLIP_SIT) return 0.12f;
    if (id == 14) return 0.33f;
    return 0.0f;
}

}  // namespace

ClipPoseFn species_layer(SpeciesLayer species, ClipPoseFn base, std::uint16_t clip_id, float seconds) {
    return [species, base = std::move(base), clip_id, seconds](float t, const Skeleton& skeleton, Pose& pose) {
        const Mat4 root = base(t, skeleton, pose);
        const float phi = TWO_PI * t / seconds;
        float lift = 0.0f;
        switch (species) {
            case SpeciesLayer::Grax:
                lift = grax_layer(LayerBones{skeleton, pose, "grax-bot"}, clip_id, phi);
                break;
            case SpeciesLayer::Talqin:
                lift = talqin_layer(LayerBones{skeleton, pose, "talqin-bot"}, clip_id, phi);
                break;
            case SpeciesLayer::Vorrak:
                lift = vorrak_layer(LayerBones{skeleton, pose, "vorrak-bot"}, clip_id, phi);
                break;
        }
        return procmesh::mat_mul(procmesh::translation({0.0f, lift, 0.0f}), root);
    };
}

std::vector<SpeciesClip> layered_clips(SpeciesLayer species, std::vector<SpeciesClip> clips) {
    for (SpeciesClip& clip : clips) {
        clip.pose = species_layer(species, std::move(clip.pose), clip.clip_id, clip.seconds);
    }
    return clips;
}

std::vector<SpeciesClip> reference_crowd_clips(SpeciesLayer species, std::span<const AnimClip> clips,
                                               const Skeleton& skeleton, float height_ratio) {
    const std::vector<AnimClip> scaled = retarget_reference_clips(clips, bone_index(skeleton, "hips"), height_ratio);
    return layered_clips(species, bake_crowd_clips(scaled));
}

}  // namespace mirt::core::soorten
