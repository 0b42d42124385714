// The player character's animation: gait mixing, the jump phase, body lean,
// the landing overlay, the rig's construction and the per-frame clip choice
// with its procedural layers.
#include "core/anim/player_anim.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include <glm/geometric.hpp>

#include "core/anim/arm_ik.h"
#include "core/anim/two_bone_ik.h"
#include "core/cinematics/cinematic_player.h"
#include "core/locomotion/player_controller.h"

namespace mirt::core::anim {

namespace {

constexpr float RAD_TO_DEG = 57.29578f;
constexpr float PI = std::numbers::pi_v<float>;
constexpr float AIR_GAP = 0.08f;  // m above the support that counts as in the air

float smooth01(float x) {
    const float t = std::clamp(x, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

float ease(float v, float target, float rate, float dt) {
    return v + (target - v) * (1.0f - std::exp(-rate * dt));
}

// Multiplies Rx · Ry · Rz (degrees) onto a bone's rotation; absent bones skip.
void turn_bone(const Skeleton& sk, Pose& pose, std::string_view name, float x, float y, float z) {
    const auto b = find_bone(sk, name);
    if (!b) return;
    pose[*b].rotation = quat_mul(pose[*b].rotation, quat_euler_deg(x, y, z));
}

void turn_index(Pose& pose, std::optional<std::uint32_t> b, const Quat& r) {
    if (b) pose[*b].rotation = quat_mul(pose[*b].rotation, r);
}

std::array<float, 3> origin_of(const Mat4& m) { return {m.at(3, 0), m.at(3, 1), m.at(3, 2)}; }

}  // namespace

// ============================================================================
// [SECTION] Gait and jump
// ============================================================================

GaitMix gait_mix(const std::array<float, 3>& lengths, float speed) {
    const float v = std::max(speed, 0.0f);
    const float lw = std::max(lengths[0], 0.001f);
    const float lj = std::max(lengths[1], 0.001f);
    const float lr = std::max(lengths[2], 0.001f);
    if (v <= 0.9f) return {"walk", "walk", 0.0f, std::max(v / (0.9f * lw), 0.5f / lw)};
    if (v <= 2.0f) {
        const float w = smooth01((v - 0.9f) / 1.1f);
        return {"walk", "jog", w, v / (0.9f * lw + (2.0f * lj - 0.9f * lw) * w)};
    }
    if (v <= 3.8f) {
        const float w = smooth01((v - 2.0f) / 1.8f);
        return {"jog", "run", w, v / (2.0f * lj + (3.8f * lr - 2.0f * lj) * w)};
    }
    return {"run", "run", 0.0f, std::min(v / (3.8f * lr), 1.75f / lr)};
}

float jump_phase(float v, float h, float g, float j) {
    if (v > 0.0f) return std::clamp((1.0f - v / std::max(j, 0.001f)) * 0.5f, 0.0f, 0.5f);
    const float gg = std::max(g, 0.001f);
    const float t = (std::sqrt(std::max(h, 0.0f) * 2.0f * gg + v * v) + v) / gg;
    return 0.5f + 0.5f * std::clamp(1.0f - t / 0.28f, 0.0f, 1.0f);
}

// ============================================================================
// [SECTION] Body lean and landing
// ============================================================================

std::array<float, 2> BodyLean::step(float dt, float speed_now, float turn_rate, bool grounded) {
    const float d = std::max(dt, 1e-4f);
    const float u = speed + (speed_now - speed) * (1.0f - std::exp(-9.0f * d));
    float fwd_target = 0.0f;
    float side_target = 0.0f;
    if (grounded) {
        const float a = (u - speed) / d;
        fwd_target = std::clamp(a * 0.011f, -0.24f, 0.2f) + 0.09f * std::clamp((speed_now - 3.8f) / 2.3f, 0.0f, 1.0f);
        side_target = std::clamp(turn_rate * u * 0.022f, -0.22f, 0.22f);
    }
    speed = u;
    const int n = std::clamp(static_cast<int>(std::ceil(d * 240.0f)), 1, 16);
    const float h = d / static_cast<float>(n);
    for (int i = 0; i < n; ++i) {
        forward_velocity += ((fwd_target - forward) * 121.0f - 11.0f * forward_velocity) * h;
        forward += forward_velocity * h;
        side_velocity += ((side_target - side) * 100.0f - 12.4f * side_velocity) * h;
        side += side_velocity * h;
    }
    return {forward, side};
}

LandingOverlay landing_overlay(float impact, float speed) {
    const float a = std::clamp(speed / 3.8f, 0.0f, 1.0f);
    LandingOverlay o;
    o.active = true;
    o.weight = std::min(std::max(impact / 10.5f, 0.3f), 1.45f) * (1.0f - 0.45f * a);
    o.rate = (1.0f - 0.3f * std::clamp((impact - 12.0f) * 0.125f, 0.0f, 1.0f)) * (1.0f + 0.4f * a);
    return o;
}

// ============================================================================
// [SECTION] Rig
// ============================================================================

RollGroundProfile roll_ground_profile(std::span<const SkinnedVertex> vertices, std::span<const Mat4> skin) {
    std::vector<std::array<float, 3>> samples;
    for (std::size_t i = 0; i < vertices.size(); i += 5) {
        const SkinnedVertex& v = vertices[i];
        std::array<float, 3> p{};
        for (std::size_t k = 0; k < 4; ++k) {
            const std::uint32_t j = v.joint_ids[k];
            if (j >= skin.size() || v.weights[k] == 0.0f) continue;
            const Mat4& m = skin[j];
            for (int r = 0; r < 3; ++r) {
                p[static_cast<std::size_t>(r)] += v.weights[k] * (m.at(0, r) * v.pos[0] + m.at(1, r) * v.pos[1] +
                                                                  m.at(2, r) * v.pos[2] + m.at(3, r));
            }
        }
        samples.push_back(p);
    }
    RollGroundProfile out;
    float lo = std::numeric_limits<float>::infinity();
    float hi = -std::numeric_limits<float>::infinity();
    for (const auto& q : samples) {
        if (std::isnan(q[1])) continue;
        lo = std::min(lo, q[1]);
        hi = std::max(hi, q[1]);
    }
    out.pivot = samples.empty() || !std::isfinite(lo) ? 0.5f : (lo + hi) / 2.0f;
    const float c = out.pivot;
    for (std::size_t k = 0; k < out.depth.size(); ++k) {
        const float phi = static_cast<float>(k) * 2.0f * PI / 48.0f;
        float low = std::numeric_limits<float>::infinity();
        for (const auto& q : samples) low = std::min(low, c + (q[1] - c) * std::cos(phi) - q[2] * std::sin(phi));
        out.depth[k] = std::isfinite(low) ? -low : 0.0f;
    }
    return out;
}

PlayerRig build_player_rig(Skeleton skeleton, std::vector<AnimClip> clips, std::span<const SkinnedVertex> body) {
    PlayerRig rig;
    rig.skeleton = std::move(skeleton);
    rig.player = AnimPlayer(std::move(clips));
    const Skeleton& sk = rig.skeleton;
    rig.pose = rest_pose(sk);
    rig.landing_clip = rig.player.find_clip("land");
    rig.hips = find_bone(sk, "hips");
    rig.spine = find_bone(sk, "spine");
    rig.neck = find_bone(sk, "neck");
    const std::array<std::string_view, 3> gaits{"walk", "jog", "run"};
    for (std::size_t i = 0; i < 3; ++i) {
        if (const auto c = rig.player.find_clip(gaits[i])) rig.gait_lengths[i] = rig.player.clips[*c].duration;
    }
    const auto chain = [&](char side) -> std::optional<LegChain> {
        const std::string s(1, side);
        const auto u = find_bone(sk, "upperLeg" + s);
        const auto l = find_bone(sk, "lowerLeg" + s);
        const auto f = find_bone(sk, "foot" + s);
        if (!u || !l || !f) return std::nullopt;
        return LegChain{*u, *l, *f};
    };
    const auto left = chain('L');
    const auto right = chain('R');
    if (left && right) rig.legs = std::array<LegChain, 2>{*left, *right};
    if (rig.hips) {
        const float h = global_matrices(sk, rig.pose)[*rig.hips].at(3, 1);
        if (h > 0.05f) rig.hip_height = h;
    }
    rig.jet_flames = {find_bone(sk, "jetFlame0"), find_bone(sk, "jetFlame1")};
    const auto idle = rig.player.find_clip("idle");
    if (idle) {
        AnimTrack t;
        t.kind = TrackKind::Single;
        t.clip = *idle;
        rig.player.play(t, 0.0f);
    }
    Pose sample = rig.pose;
    if (idle) sample_into(rig.player.clips[*idle], 0.0f, 1.0f, sample);
    rig.roll = roll_ground_profile(body, skin_matrices(sk, global_matrices(sk, sample)));
    return rig;
}

// ============================================================================
// [SECTION] Frame
// ============================================================================

namespace {

using locomotion::LadderPhase;
using locomotion::PlayerController;
using locomotion::SwimState;

float gait_speed(const PlayerController& c, const locomotion::LocomotionTuning& tuning) {
    if (c.speed_ratio <= 0.01) return 0.0f;
    double ref = tuning.walk_speed;
    if (c.hoverboard_on) {
        const double speed = tuning.hoverboard ? tuning.hoverboard->speed : 20.0;
        const double factor = tuning.hoverboard ? tuning.hoverboard->sprint_factor : 1.5;
        ref = speed * (c.sprinting ? factor : 1.0);
    } else if (c.sprinting) {
        ref = std::max(tuning.walk_speed * 1.2, tuning.sprint_speed);
    } else if (c.crouched) {
        ref = 1.5;
    }
    return static_cast<float>(c.speed_ratio * ref);
}

void swim_layer(const Skeleton& sk, Pose& pose, const PlayerController& c) {
    const float w = std::clamp(static_cast<float>(c.speed_ratio), 0.0f, 1.0f);
    const float tw = 1.0f - w;
    const float phi = static_cast<float>(c.stroke_phase);
    const float p = phi - std::floor(phi);
    const float s1 = std::sin(2.0f * PI * phi);
    const float s2 = std::sin(2.0f * PI * phi + PI);
    const float head = -RAD_TO_DEG * 0.55f * 0.5f * static_cast<float>(c.swim_pitch);
    turn_bone(sk, pose, "neck", head, 0.0f, 0.0f);
    turn_bone(sk, pose, "head", head, 0.0f, 0.0f);
    // Treading, weighted by 1 - w.
    turn_bone(sk, pose, "upperArmL", (18.0f * s1 - 25.0f) * tw, 0.0f, (-55.0f - 10.0f * s1) * tw);
    turn_bone(sk, pose, "upperArmR", (18.0f * s2 - 25.0f) * tw, 0.0f, (55.0f + 10.0f * s2) * tw);
    if (c.swim_state == SwimState::Diving) {
        float a = 20.0f, bend = 0.0f, lift = 15.0f, k = 0.0f;
        if (p < 0.4f) {
            const float u = p / 0.4f;
            a = 170.0f - 150.0f * smooth01(u);
            lift = 15.0f + 50.0f * std::sin(PI * u);
        } else if (p >= 0.55f) {
            const float u = (p - 0.55f) / 0.45f;
            a = 20.0f + 150.0f * smooth01(u);
            bend = 85.0f * std::sin(PI * u);
            lift = 12.0f;
            k = std::sin(PI * u);
        }
        turn_bone(sk, pose, "upperArmL", -a * w, 0.0f, -lift * w);
        turn_bone(sk, pose, "upperArmR", -a * w, 0.0f, lift * w);
        turn_bone(sk, pose, "forearmL", -bend * w, 0.0f, 0.0f);
        turn_bone(sk, pose, "forearmR", -bend * w, 0.0f, 0.0f);
        turn_bone(sk, pose, "upperLegL", (14.0f * s1 - 30.0f) * tw - 50.0f * k * w, 0.0f, -22.0f * k * w);
        turn_bone(sk, pose, "upperLegR", (14.0f * s2 - 30.0f) * tw - 50.0f * k * w, 0.0f, 22.0f * k * w);
        turn_bone(sk, pose, "lowerLegL", (18.0f * s2 + 55.0f) * tw + 95.0f * k * w, 0.0f, 0.0f);
        turn_bone(sk, pose, "lowerLegR", (18.0f * s1 + 55.0f) * tw + 95.0f * k * w, 0.0f, 0.0f);
        return;
    }
    const auto frac = [](float x) { return x - std::floor(x); };
    const float al = 180.0f - 360.0f * frac(phi);
    const float ar = 180.0f - 360.0f * frac(phi + 0.5f);
    const auto elbow = [](float a) { return a < 0.0f ? 70.0f * std::sin(PI * a / -180.0f) : 0.0f; };
    turn_bone(sk, pose, "upperArmL", -al * w, 0.0f, -14.0f * w);
    turn_bone(sk, pose, "upperArmR", -ar * w, 0.0f, 14.0f * w);
    turn_bone(sk, pose, "forearmL", -elbow(al) * w, 0.0f, 0.0f);
    turn_bone(sk, pose, "forearmR", -elbow(ar) * w, 0.0f, 0.0f);
    const float q = 16.0f * std::sin(6.0f * PI * phi);
    turn_bone(sk, pose, "upperLegL", (16.0f * s1 - 35.0f) * tw + q * w, 0.0f, -6.0f);
    turn_bone(sk, pose, "upperLegR", (16.0f * s2 - 35.0f) * tw - q * w, 0.0f, 6.0f);
    turn_bone(sk, pose, "lowerLegL", (20.0f * s2 + 60.0f) * tw + (0.6f * std::max(q, 0.0f) + 10.0f) * w, 0.0f, 0.0f);
    turn_bone(sk, pose, "lowerLegR", (20.0f * s1 + 60.0f) * tw + (0.6f * std::max(-q, 0.0f) + 10.0f) * w, 0.0f, 0.0f);
}

void board_layer(const Skeleton& sk, Pose& pose, const PlayerController& c,
                 const locomotion::LocomotionTuning& tuning) {
    const float b = std::min(static_cast<float>(c.board_blend), 1.0f);
    const float l = std::clamp(static_cast<float>(c.board_lean), -1.0f, 1.0f);
    const double height = tuning.hoverboard ? tuning.hoverboard->height : 0.42;
    const float k = std::clamp(static_cast<float>((c.altitude - height) / 1.5), 0.0f, 1.0f);
    struct Row {
        std::string_view bone;
        float x, y, z;
    };
    const Row rows[] = {
        {"hips", 14.0f * l, 6.0f, 0.0f},
        {"spine", 10.0f * l, -26.0f, 0.0f},
        {"neck", 0.0f, -14.0f, 0.0f},
        {"head", 0.0f, -20.0f, 0.0f},
        {"upperLegL", -10.0f - 16.0f * k, 0.0f, 5.0f * k - 24.0f},
        {"lowerLegL", 22.0f * k + 30.0f, 0.0f, 0.0f},
        {"footL", -14.0f, 0.0f, 6.0f},
        {"upperLegR", -10.0f - 16.0f * k, 0.0f, 24.0f - 5.0f * k},
        {"lowerLegR", 22.0f * k + 30.0f, 0.0f, 0.0f},
        {"footR", -14.0f, 0.0f, -6.0f},
        {"shoulderL", 0.0f, 0.0f, -6.0f - 14.0f * k},
        {"shoulderR", 0.0f, 0.0f, 14.0f * k + 6.0f},
        {"upperArmL", -10.0f - 22.0f * k, -6.0f, -52.0f - 16.0f * l + 34.0f * k},
        {"forearmL", 0.0f, 24.0f, -10.0f - 26.0f * k},
        {"upperArmR", -10.0f - 22.0f * k, 6.0f, 52.0f - 16.0f * l - 34.0f * k},
        {"forearmR", 0.0f, -24.0f, 26.0f * k + 10.0f},
    };
    for (const Row& r : rows) turn_bone(sk, pose, r.bone, r.x * b, r.y * b, r.z * b);
}

// Hands on the rungs, in the body frame (model space).
void ladder_layer(const Skeleton& sk, Pose& pose, const PlayerController& c) {
    const auto& ls = c.ladder_state;
    std::array<std::array<float, 3>, 2> targets;
    if (ls.phase == LadderPhase::Climbing) {
        const float k = 0.13f * std::sin(5.0f * static_cast<float>(ls.travel));
        targets = {{{-0.2f, 1.5f + k, 0.3f}, {0.2f, 1.5f - k, 0.3f}}};
    } else if (ls.phase == LadderPhase::Transition) {
        targets = {{{-0.22f, 1.62f, 0.32f}, {0.22f, 1.62f, 0.32f}}};
    } else {
        return;
    }
    solve_arm_ik(sk, pose, "L", targets[0]);
    solve_arm_ik(sk, pose, "R", targets[1]);
}

}  // namespace

PlayerAnimCues animate_player(PlayerRig& rig, const PlayerController& c,
                              const locomotion::LocomotionTuning& tuning, const PlayerAnimInput& in,
                              float dt) {
    PlayerAnimCues cues;
    AnimPlayer& player = rig.player;
    const bool leap = in.melee.move == MeleeMove::Leap;
    const float speed = in.melee.move == MeleeMove::Lunge ? 6.6f : gait_speed(c, tuning);
    const float height = static_cast<float>(c.altitude - c.support);
    const bool in_air = height > AIR_GAP && !in.riding_animal;
    const bool swimming = c.swim_blend > 0.02 && c.swim_state != SwimState::Dry;

    // Clip choice, the first rule that applies.
    const bool seated = in.seat.has_value();
    if (seated || in.cutscene || swimming || c.board_blend > 0.5) {
        float speed_now = 0.0f, fade = 0.25f;
        if (seated) {
            speed_now = 1.0f;
            fade = 0.15f;
        } else if (in.cutscene) {
            fade = 0.1f;
        } else if (!swimming) {
            fade = 0.15f;
        }
        player.play_loop("idle", fade, speed_now);
        rig.airborne = false;
        rig.landing.active = false;
    } else if (leap) {
        const float t = in.melee.length > 0.0f ? in.melee.time / in.melee.length : 1.0f;
        player.hold_at("jump", std::clamp(t, 0.0f, 1.0f), rig.airborne ? 0.2f : 0.08f);
        rig.airborne = true;
        rig.landing.active = false;
    } else if (c.jetpack_active) {
        player.play_loop("fly", 0.2f, 1.0f);
        rig.airborne = true;
        rig.landing.active = false;
    } else if (in_air) {
        const float phase = jump_phase(static_cast<float>(c.vertical_speed), height,
                                       static_cast<float>(tuning.gravity), static_cast<float>(tuning.jump_speed));
        if (!rig.airborne) {
            rig.airborne = true;
            rig.landing.active = false;
            rig.face.start(take_off_expression(), 3);
            cues.jump = true;
            player.hold_at("jump", phase, 0.1f);
        } else {
            player.hold_at("jump", phase, 0.2f);
        }
    } else {
        if (c.landing_impact > 0.0) {
            const float impact = static_cast<float>(c.landing_impact);
            rig.landing = landing_overlay(impact, speed);
            cues.landing = impact;
            if (impact > 6.0f) rig.face.start(hard_landing_expression(), 3);
        }
        const bool just_landed = rig.airborne;
        rig.airborne = false;
        if (speed < 0.05f) {
            player.play_loop("idle", just_landed ? 0.08f : 0.22f, 1.0f);
        } else {
            const GaitMix g = gait_mix(rig.gait_lengths, speed);
            float phase = 0.0f, fade = 0.18f;
            if (just_landed) {
                phase = rig.foot_toggle ? 0.0f : 0.5f;
                rig.foot_toggle = !rig.foot_toggle;
                fade = 0.1f;
            }
            const float rate = g.cycle_rate * (c.skidding ? 0.12f : 1.0f);
            player.play_blend(g.a, g.b, g.weight, rate, fade, phase);
        }
    }

    // Pose from the clips.
    Pose& pose = rig.pose;
    pose = rest_pose(rig.skeleton);
    player.advance(dt, pose);
    const Skeleton& sk = rig.skeleton;

    // Body layers.
    if (c.swim_blend < 0.5 && !in.cutscene && !seated) {
        const bool grounded = !in_air && !c.jetpack_active && !leap;
        std::array<Mat4, 2> planted{};
        const bool pin = rig.legs && grounded;
        if (pin) {
            const std::vector<Mat4> g = global_matrices(sk, pose);
            planted = {g[(*rig.legs)[0].foot], g[(*rig.legs)[1].foot]};
        }
        if (rig.landing.active && rig.landing_clip) {
            const AnimClip& clip = player.clips[*rig.landing_clip];
            rig.landing.time += rig.landing.rate * dt;
            if (rig.landing.time >= clip.duration) {
                rig.landing.active = false;
            } else {
                apply_delta(clip, rig.landing.time, 0.0f, rig.landing.weight, pose);
            }
        }
        const glm::dvec3 prev{rig.previous_facing[0], rig.previous_facing[1], rig.previous_facing[2]};
        float r = 0.0f;
        if (prev != glm::dvec3(0.0)) {
            r = static_cast<float>(-glm::dot(glm::cross(prev, c.facing), c.up) / std::max<double>(dt, 1e-4));
        }
        rig.previous_facing = {c.facing.x, c.facing.y, c.facing.z};
        r = std::clamp(r, -12.0f, 12.0f);
        const auto [f, s] = rig.lean.step(dt, speed, r, grounded);
        rig.crouch_blend = ease(rig.crouch_blend, c.crouched && grounded ? 1.0f : 0.0f, 10.0f, dt);
        rig.skid_blend = ease(rig.skid_blend, c.skidding && grounded ? 1.0f : 0.0f, c.skidding ? 30.0f : 9.0f, dt);
        const float cr = rig.crouch_blend;
        turn_index(pose, rig.spine,
                   quat_mul(quat_x_deg((0.38f * cr + f) * RAD_TO_DEG), quat_z_deg(0.7f * s * RAD_TO_DEG)));
        turn_index(pose, rig.hips, quat_mul(quat_z_deg(0.3f * s * RAD_TO_DEG), quat_x_deg(0.22f * cr * RAD_TO_DEG)));
        if (rig.hips) pose[*rig.hips].translation[1] -= rig.hip_height * 0.36f * cr + 0.06f * rig.skid_blend;
        turn_index(pose, rig.neck, quat_x_deg((-0.3f * cr - 0.5f * f) * RAD_TO_DEG));
        if (pin) {
            for (std::size_t i = 0; i < 2; ++i) {
                const LegChain& leg = (*rig.legs)[i];
                const std::array<float, 3> was = origin_of(planted[i]);
                const float w = std::max(1.0f - std::clamp((was[1] - 0.095f) / 0.05f, 0.0f, 1.0f), cr);
                if (w <= 0.0f) continue;
                const Mat4 now = global_matrices(sk, pose)[leg.foot];
                const std::array<float, 3> at = origin_of(now);
                const std::array<float, 3> d{was[0] - at[0], was[1] - at[1], was[2] - at[2]};
                if (d[0] * d[0] + d[1] * d[1] + d[2] * d[2] < 1e-8f) continue;
                const std::array<float, 3> target{at[0] + d[0] * w, at[1] + d[1] * w, at[2] + d[2] * w};
                const Quat rot = slerp(matrix_rotation(now), matrix_rotation(planted[i]), w);
                solve_two_bone_ik(sk, pose, leg.upper, leg.lower, leg.foot, target, rot);
            }
        }
    }
    if (c.swim_blend > 0.01 && !in.cutscene) swim_layer(sk, pose, c);
    ladder_layer(sk, pose, c);
    if (in.cinematic) {
        const auto& poses = in.cinematic->poses;
        const auto player_pose =
            std::find_if(poses.begin(), poses.end(), [](const auto& p) { return p.actor == "player"; });
        if (player_pose != poses.end()) {
            for (const auto& [bone, e] : player_pose->bones) {
                turn_bone(sk, pose, bone, static_cast<float>(e.x), static_cast<float>(e.y), static_cast<float>(e.z));
            }
        }
    }
    if (c.board_blend > 0.02) board_layer(sk, pose, c, tuning);
    rig.root = seated ? pose_seated_player(sk, pose, *in.seat) : Mat4{};

    // Face, gaze and the head's look.
    FaceInput face_in;
    face_in.candidates = in.gaze;
    face_in.up = c.up;
    face_in.altitude = c.altitude;
    face_in.facing = c.facing;
    face_in.gait_speed = speed;
    face_in.moving = c.speed_ratio > 0.01;
    face_in.radius = in.radius;
    FaceResult face = rig.face.step(dt, face_in, rig.random);
    if (c.board_blend <= 0.02 && !in.cutscene) {
        turn_bone(sk, pose, "head", 0.0f, static_cast<float>(face.head_yaw), 0.0f);
        turn_bone(sk, pose, "head", static_cast<float>(face.head_pitch), 0.0f, 0.0f);
        turn_bone(sk, pose, "neck", 0.0f, static_cast<float>(face.neck_yaw), 0.0f);
        turn_bone(sk, pose, "neck", static_cast<float>(face.neck_pitch), 0.0f, 0.0f);
    }
    cues.face = std::move(face.weights);
    return cues;
}

void push_sound_cues(const PlayerAnimCues& cues, std::vector<audio::AmbientEvent>& queue) {
    if (cues.jump) queue.push_back({audio::AmbientKind::CueA, 0.0f});
    if (cues.landing) queue.push_back({audio::AmbientKind::BodyThud, *cues.landing});
}

}  // namespace mirt::core::anim
