// Clip sampling, joint matrices, the animation player, the two-bone solver
// and the player animation's gait, jump and landing rules.
#include <gtest/gtest.h>

#include <cmath>

#include "core/anim/anim_player.h"
#include "core/anim/face_animator.h"
#include "core/anim/player_anim.h"
#include "core/anim/player_figure.h"
#include "core/anim/two_bone_ik.h"
#include "core/cinematics/cinematic_player.h"
#include "core/locomotion/player_controller.h"
#include "core/skeleton.h"

namespace {

using namespace mirt::core;
using namespace mirt::core::anim;

constexpr float EPS = 1e-5f;

AnimChannel translation_channel(std::uint32_t bone, std::vector<float> times, std::vector<float> xs) {
    AnimChannel ch;
    ch.target = bone;
    ch.path = ChannelPath::Translation;
    ch.times = std::move(times);
    for (float x : xs) ch.keys.push_back({x, 0.0f, 0.0f, 0.0f});
    return ch;
}

AnimClip clip_of(std::string name, float duration, std::vector<AnimChannel> channels) {
    return AnimClip{std::move(name), std::move(channels), duration};
}

std::array<float, 3> origin(const Mat4& m) { return {m.at(3, 0), m.at(3, 1), m.at(3, 2)}; }

float dist(std::array<float, 3> a, std::array<float, 3> b) {
    return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

TEST(KeyBracket, FindsTheKeysAroundATime) {
    const std::vector<float> times{0.0f, 1.0f, 2.0f, 4.0f};
    struct Case {
        float t;
        std::size_t lo, hi;
        float f;
    };
    const Case cases[] = {
        {-1.0f, 0, 0, 0.0f}, {0.0f, 0, 0, 0.0f},  {0.5f, 0, 1, 0.5f}, {1.0f, 1, 2, 0.0f},
        {3.0f, 2, 3, 0.5f},  {4.0f, 3, 3, 0.0f},  {9.0f, 3, 3, 0.0f},
    };
    for (const Case& c : cases) {
        const KeyBracket b = key_bracket(times, c.t);
        EXPECT_EQ(b.lo, c.lo) << c.t;
        EXPECT_EQ(b.hi, c.hi) << c.t;
        EXPECT_NEAR(b.fraction, c.f, EPS) << c.t;
    }
    EXPECT_EQ(key_bracket({}, 1.0f).lo, 0u);
    const std::vector<float> same{1.0f, 1.0f, 1.0f};
    EXPECT_EQ(key_bracket(same, 1.0f).fraction, 0.0f);
}

TEST(SampleInto, InterpolatesAtAndBetweenKeysAndHoldsTheEnds) {
    const AnimClip clip = clip_of("c", 2.0f, {translation_channel(0, {0.0f, 1.0f, 2.0f}, {0.0f, 4.0f, 6.0f})});
    struct Case {
        float t, weight, start, expected;
    };
    const Case cases[] = {
        {0.0f, 1.0f, 9.0f, 0.0f}, {0.25f, 1.0f, 9.0f, 1.0f}, {1.0f, 1.0f, 9.0f, 4.0f},
        {1.5f, 1.0f, 9.0f, 5.0f}, {7.0f, 1.0f, 9.0f, 6.0f},  {1.0f, 0.5f, 2.0f, 3.0f},
        {1.0f, 0.0f, 2.0f, 2.0f}, {1.0f, 3.0f, 2.0f, 4.0f},
    };
    for (const Case& c : cases) {
        Pose pose(1);
        pose[0].translation = {c.start, 0.0f, 0.0f};
        sample_into(clip, c.t, c.weight, pose);
        EXPECT_NEAR(pose[0].translation[0], c.expected, EPS) << c.t << " w " << c.weight;
    }
}

TEST(SampleInto, RotationsTakeTheShorterArcAndSingleKeysHold) {
    AnimChannel rot;
    rot.target = 0;
    rot.path = ChannelPath::Rotation;
    rot.times = {0.0f, 1.0f};
    const Quat a = quat_y_deg(10.0f);
    Quat b = quat_y_deg(90.0f);
    for (float& c : b) c = -c;  // the same turn on the other hemisphere
    rot.keys = {a, b};
    Pose pose(1);
    sample_into(clip_of("r", 1.0f, {rot}), 0.5f, 1.0f, pose);
    const Quat mid = quat_y_deg(50.0f);
    const float d = std::fabs(pose[0].rotation[0] * mid[0] + pose[0].rotation[1] * mid[1] +
                              pose[0].rotation[2] * mid[2] + pose[0].rotation[3] * mid[3]);
    EXPECT_NEAR(d, 1.0f, 1e-5f);

    const AnimClip single = clip_of("s", 0.0f, {translation_channel(0, {0.5f}, {3.0f})});
    for (float t : {-1.0f, 0.5f, 8.0f}) {
        Pose p(1);
        sample_into(single, t, 1.0f, p);
        EXPECT_EQ(p[0].translation[0], 3.0f);
    }
}

TEST(ApplyDelta, AddsTheMotionBetweenTwoTimes) {
    AnimChannel rot;
    rot.target = 0;
    rot.path = ChannelPath::Rotation;
    rot.times = {0.0f, 1.0f};
    rot.keys = {quat_z_deg(0.0f), quat_z_deg(40.0f)};
    const AnimClip clip =
        clip_of("land", 1.0f, {translation_channel(0, {0.0f, 1.0f}, {0.0f, 2.0f}), rot});
    Pose pose(1);
    pose[0].translation = {1.0f, 0.0f, 0.0f};
    pose[0].rotation = quat_x_deg(30.0f);
    apply_delta(clip, 1.0f, 0.0f, 0.5f, pose);
    EXPECT_NEAR(pose[0].translation[0], 2.0f, EPS);
    const Quat want = quat_mul(quat_x_deg(30.0f), quat_z_deg(20.0f));
    for (std::size_t k = 0; k < 4; ++k) EXPECT_NEAR(pose[0].rotation[k], want[k], 1e-5f);

    Pose same(1);
    same[0].translation = {1.0f, 0.0f, 0.0f};
    const Pose before = same;
    apply_delta(clip, 0.5f, 0.5f, 1.0f, same);
    EXPECT_EQ(same, before);
    apply_delta(clip, 1.0f, 0.0f, 1e-5f, same);
    EXPECT_EQ(same, before);
}

TEST(SkinMatrices, AreRelativeToTheMeshBoneAndCountTheShorterList) {
    Skeleton sk;
    sk.bones.push_back(Bone{"body", std::nullopt, {0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 2.0f, 0.0f}});
    sk.bones.push_back(Bone{"arm", 0u, {0.0f, 0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f}});
    sk.joints = {1, 0};
    sk.inverse_bind = {Mat4{}};
    const auto g = global_matrices(sk, rest_pose(sk));
    EXPECT_EQ(origin(g[1]), (std::array<float, 3>{1.0f, 2.0f, 0.0f}));

    auto m = skin_matrices(sk, g);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(origin(m[0]), (std::array<float, 3>{1.0f, 2.0f, 0.0f}));
    sk.mesh_bone = 0;
    m = skin_matrices(sk, g);
    EXPECT_EQ(origin(m[0]), (std::array<float, 3>{1.0f, 0.0f, 0.0f}));
}

// [SECTION] Animation player

AnimPlayer player_of_two() {
    // "a" holds x = 0, "b" holds x = 10; "long" runs x from 0 to 2 over 2 s.
    return AnimPlayer({clip_of("a", 1.0f, {translation_channel(0, {0.0f}, {0.0f})}),
                       clip_of("b", 1.0f, {translation_channel(0, {0.0f}, {10.0f})}),
                       clip_of("long", 2.0f, {translation_channel(0, {0.0f, 2.0f}, {0.0f, 2.0f})})});
}

float advance_x(AnimPlayer& p, float dt) {
    Pose pose(1);
    p.advance(dt, pose);
    return pose[0].translation[0];
}

TEST(AnimPlayer, CrossFadesWithASmoothstepAndShowsAFirstTrackAtOnce) {
    AnimPlayer p = player_of_two();
    ASSERT_TRUE(p.play_loop("a", 0.5f, 1.0f));
    EXPECT_EQ(advance_x(p, 0.0f), 0.0f) << "nothing played before: no fade";
    EXPECT_EQ(p.previous.kind, TrackKind::None);
    ASSERT_TRUE(p.play_loop("b", 0.25f, 1.0f));
    EXPECT_NEAR(advance_x(p, 0.125f), 5.0f, EPS) << "progress 0.5 blends halfway";
    EXPECT_NEAR(advance_x(p, 0.125f), 10.0f, EPS);
    EXPECT_EQ(p.previous.kind, TrackKind::None);
    EXPECT_FALSE(p.play_loop("missing", 0.1f, 1.0f));
}

TEST(AnimPlayer, ASecondStartInMidFadeFadesFromTheShownPose) {
    AnimPlayer p = player_of_two();
    p.play_loop("a", 0.0f, 1.0f);
    advance_x(p, 0.0f);
    p.play_loop("b", 1.0f, 1.0f);
    const float shown = advance_x(p, 0.5f);  // halfway: 5
    EXPECT_NEAR(shown, 5.0f, EPS);
    p.play_loop("a", 1.0f, 1.0f);
    EXPECT_NEAR(advance_x(p, 0.0f), shown, EPS) << "from the frozen pose, not from b";
}

TEST(AnimPlayer, LoopsWrapAndClampedHoldsStay) {
    AnimPlayer p = player_of_two();
    p.play_loop("a", 0.0f, 1.0f);
    advance_x(p, 2.5f);
    EXPECT_NEAR(p.current.time, 0.5f, EPS);
    p.current.time = 0.1f;
    advance_x(p, -0.25f);
    EXPECT_NEAR(p.current.time, 0.85f, EPS);

    ASSERT_TRUE(p.hold_at("long", 1.3f, 0.0f));
    EXPECT_NEAR(advance_x(p, 5.0f), 2.0f, EPS) << "fraction clamped to 1, frozen";
    p.current.frozen = false;
    p.current.speed = 1.0f;
    advance_x(p, 5.0f);
    EXPECT_EQ(p.current.time, 2.0f);
    advance_x(p, -9.0f);
    EXPECT_EQ(p.current.time, 0.0f);
}

TEST(AnimPlayer, GaitBlendsKeepTheirPhaseWhenTheyChange) {
    AnimPlayer p = player_of_two();
    ASSERT_TRUE(p.play_blend("a", "b", 0.3f, 1.0f, 0.0f, 0.5f));
    EXPECT_NEAR(advance_x(p, 0.0f), 3.0f, EPS);
    EXPECT_NEAR(p.current.time, 0.5f, EPS);
    ASSERT_TRUE(p.play_blend("long", "b", 0.0005f, 1.0f, 0.2f, 0.0f));
    EXPECT_NEAR(p.current.time, 1.0f, EPS) << "0.5 of 1 s becomes 1 of 2 s";
    EXPECT_NEAR(advance_x(p, 0.0f), 1.0f, EPS) << "a weight of 0.001 or less samples the primary only";
    EXPECT_FALSE(p.play_blend("a", "none", 0.5f, 1.0f, 0.0f, 0.0f));
}

// [SECTION] Two-bone solver

// A straight-down leg: hip at y 1, knee at 0.5, foot at 0, bent slightly
// forward at the knee.
Skeleton leg() {
    Skeleton sk;
    sk.bones.push_back(Bone{"hip", std::nullopt, {0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f}});
    sk.bones.push_back(Bone{"knee", 0u, quat_x_deg(-10.0f), {0.0f, -0.5f, 0.0f}});
    sk.bones.push_back(Bone{"foot", 1u, quat_x_deg(10.0f), {0.0f, -0.5f, 0.0f}});
    return sk;
}

TEST(TwoBoneIk, ReachesTargetsInReachAndStretchesTowardOthers) {
    const Skeleton sk = leg();
    struct Case {
        std::array<float, 3> target;
        std::array<float, 3> expected;
    };
    const Case cases[] = {
        {{0.0f, 0.3f, 0.2f}, {0.0f, 0.3f, 0.2f}},
        {{0.3f, 0.4f, 0.1f}, {0.3f, 0.4f, 0.1f}},
        // Out of reach: 0.9995 m along the direction to the target.
        {{0.0f, -2.0f, 0.0f}, {0.0f, 1.0f - 0.9995f, 0.0f}},
        {{3.0f, 1.0f, 0.0f}, {0.9995f, 1.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        Pose pose = rest_pose(sk);
        solve_two_bone_ik(sk, pose, 0, 1, 2, c.target);
        const auto g = global_matrices(sk, pose);
        EXPECT_LT(dist(origin(g[2]), c.expected), 2e-3f) << c.target[0] << " " << c.target[1];
        EXPECT_EQ(pose[2].rotation, sk.bones[2].rotation) << "only root and middle turn without an end rotation";
    }
}

TEST(TwoBoneIk, KeepsAChainWhoseEndIsOnTargetAndSetsTheEndRotation) {
    const Skeleton sk = leg();
    Pose pose = rest_pose(sk);
    const auto before = global_matrices(sk, pose);
    solve_two_bone_ik(sk, pose, 0, 1, 2, origin(before[2]));
    const auto after = global_matrices(sk, pose);
    EXPECT_LT(dist(origin(after[1]), origin(before[1])), 1e-4f);
    EXPECT_LT(dist(origin(after[2]), origin(before[2])), 1e-4f);

    const Quat want = quat_y_deg(35.0f);
    solve_two_bone_ik(sk, pose, 0, 1, 2, {0.1f, 0.3f, 0.1f}, want);
    const Quat got = matrix_rotation(global_matrices(sk, pose)[2]);
    const float d = std::fabs(got[0] * want[0] + got[1] * want[1] + got[2] * want[2] + got[3] * want[3]);
    EXPECT_NEAR(d, 1.0f, 1e-5f);
}

TEST(TwoBoneIk, LeavesAChainWithAZeroLengthBoneAlone) {
    Skeleton sk = leg();
    sk.bones[2].translation = {0.0f, 0.0f, 0.0f};
    Pose pose = rest_pose(sk);
    const Pose before = pose;
    solve_two_bone_ik(sk, pose, 0, 1, 2, {0.0f, 0.5f, 0.3f});
    EXPECT_EQ(pose, before);
}

TEST(MatrixRotation, RecoversRotationsFromScaledMatrices) {
    for (const Quat& q : {quat_x_deg(170.0f), quat_y_deg(-120.0f), quat_z_deg(45.0f),
                          quat_mul(quat_x_deg(30.0f), quat_y_deg(200.0f))}) {
        const Quat r = matrix_rotation(local_matrix(q, {1.0f, 2.0f, 3.0f}, {2.0f, 0.5f, 3.0f}));
        const float d = std::fabs(r[0] * q[0] + r[1] * q[1] + r[2] * q[2] + r[3] * q[3]);
        EXPECT_NEAR(d, 1.0f, 1e-5f);
    }
}

// [SECTION] Player animation rules

TEST(GaitMix, PicksClipsWeightsAndCycleRatesBySpeed) {
    const std::array<float, 3> L{1.04f, 0.74f, 0.58f};
    struct Case {
        float speed;
        std::string_view a, b;
        float weight, rate;
    };
    const Case cases[] = {
        {0.2f, "walk", "walk", 0.0f, 0.5f / 1.04f},
        {0.9f, "walk", "walk", 0.0f, 1.0f / 1.04f},
        {2.0f, "walk", "jog", 1.0f, 2.0f / (2.0f * 0.74f)},
        {2.9f, "jog", "run", 0.5f, 2.9f / (2.0f * 0.74f + (3.8f * 0.58f - 2.0f * 0.74f) * 0.5f)},
        {4.5f, "run", "run", 0.0f, 4.5f / (3.8f * 0.58f)},
        {20.0f, "run", "run", 0.0f, 1.75f / 0.58f},
    };
    for (const Case& c : cases) {
        const GaitMix g = gait_mix(L, c.speed);
        EXPECT_EQ(g.a, c.a) << c.speed;
        EXPECT_EQ(g.b, c.b) << c.speed;
        EXPECT_NEAR(g.weight, c.weight, 1e-5f) << c.speed;
        EXPECT_NEAR(g.cycle_rate, c.rate, 1e-4f) << c.speed;
    }
}

TEST(JumpPhase, FollowsTheClimbAndEndsAtTouchdown) {
    EXPECT_NEAR(jump_phase(10.5f, 0.0f, 20.0f, 10.5f), 0.0f, EPS);
    EXPECT_NEAR(jump_phase(5.25f, 2.0f, 20.0f, 10.5f), 0.25f, EPS);
    EXPECT_NEAR(jump_phase(-0.0f, 4.0f, 20.0f, 10.5f), 0.5f, EPS) << "far above: still at the top";
    EXPECT_NEAR(jump_phase(-5.0f, 0.0f, 20.0f, 10.5f), 1.0f, EPS) << "touching down";
    // 0.14 s before touchdown while falling at 0: h = g t^2 / 2.
    EXPECT_NEAR(jump_phase(0.0f, 0.5f * 20.0f * 0.14f * 0.14f, 20.0f, 10.5f), 0.75f, 1e-4f);
}

TEST(LandingOverlay, ScalesWithImpactAndSpeed) {
    const LandingOverlay soft = landing_overlay(4.0f, 0.0f);
    EXPECT_NEAR(soft.weight, 4.0f / 10.5f, EPS);
    EXPECT_NEAR(soft.rate, 1.0f, EPS);
    const LandingOverlay hard = landing_overlay(20.0f, 5.0f);
    EXPECT_NEAR(hard.weight, 1.45f * 0.55f, EPS);
    EXPECT_NEAR(hard.rate, 0.7f * 1.4f, EPS);
}

TEST(BodyLean, TurnsAtTwelveRadiansPerSecondAtMostAndSettlesInTheAir) {
    BodyLean a, b;
    for (int i = 0; i < 60; ++i) {
        a.step(1.0f / 60.0f, 3.0f, 12.0f, true);
        b.step(1.0f / 60.0f, 3.0f, 12.0f, true);
    }
    EXPECT_NEAR(a.side, 0.22f, 0.02f) << "the side lean's clamp";
    for (int i = 0; i < 240; ++i) a.step(1.0f / 60.0f, 3.0f, 12.0f, false);
    EXPECT_NEAR(a.side, 0.0f, 1e-3f);
    EXPECT_NEAR(a.forward, 0.0f, 1e-3f);
}

}  // namespace

// [SECTION] Player rig on the procedural figure

namespace {

using mirt::core::locomotion::LocomotionTuning;
using mirt::core::locomotion::PlayerController;

struct RigFixture {
    PlayerFigure fig = build_player_figure();
    PlayerRig rig = build_player_rig(fig.skeleton, fig.clips);
    LocomotionTuning tuning;
    PlayerController c = PlayerController::new_on_sphere({0.0, 1.0, 0.0}, tuning);

    std::string_view playing() const { return rig.player.clips[rig.player.current.clip].name; }
    PlayerAnimCues step(int frames = 1, PlayerAnimInput in = {}) {
        PlayerAnimCues cues;
        for (int i = 0; i < frames; ++i) cues = animate_player(rig, c, tuning, in, 1.0f / 60.0f);
        return cues;
    }
};

}  // namespace

TEST(PlayerRig, IsBuiltWithItsBonesClipsAndHipHeight) {
    const RigFixture f;
    EXPECT_EQ(f.rig.skeleton.bones.size(), 28u);
    ASSERT_TRUE(f.rig.legs);
    EXPECT_TRUE(f.rig.landing_clip);
    EXPECT_NEAR(f.rig.hip_height, 0.95f, 1e-5f);
    EXPECT_EQ(f.rig.gait_lengths, (std::array<float, 3>{1.04f, 0.74f, 0.58f}));
    EXPECT_EQ(f.playing(), "idle");

    Skeleton no_hips = f.fig.skeleton;
    no_hips.bones[0].name = "Hips";
    EXPECT_EQ(build_player_rig(no_hips, {}).hip_height, 0.9f) << "case-sensitive lookup";
}

TEST(PlayerRig, ChoosesClipsFromTheMovement) {
    struct Case {
        const char* what;
        double speed_ratio, altitude, vertical_speed;
        bool jetpack;
        std::string_view clip;
        TrackKind kind;
    };
    const Case cases[] = {
        {"standing", 0.0, 0.0, 0.0, false, "idle", TrackKind::Single},
        {"walking", 0.2, 0.0, 0.0, false, "walk", TrackKind::Blend},
        {"running", 1.1, 0.0, 0.0, false, "run", TrackKind::Blend},
        {"in the air", 0.0, 1.0, 2.0, false, "jump", TrackKind::Single},
        {"flying", 0.5, 5.0, 0.0, true, "fly", TrackKind::Single},
    };
    for (const Case& k : cases) {
        RigFixture f;
        f.c.speed_ratio = k.speed_ratio;
        f.c.altitude = k.altitude;
        f.c.vertical_speed = k.vertical_speed;
        f.c.jetpack_active = k.jetpack;
        const PlayerAnimCues cues = f.step();
        EXPECT_EQ(f.playing(), k.clip) << k.what;
        EXPECT_EQ(f.rig.player.current.kind, k.kind) << k.what;
        EXPECT_EQ(cues.jump, std::string_view(k.what) == "in the air") << k.what;
    }
}

TEST(PlayerRig, LandingsCueTheImpactAndAlternateTheStride) {
    RigFixture f;
    f.c.speed_ratio = 0.5;
    std::vector<float> phases;
    for (int jump = 0; jump < 2; ++jump) {
        f.c.altitude = 1.0;
        f.step();
        ASSERT_TRUE(f.rig.airborne);
        f.c.altitude = 0.0;
        f.c.landing_impact = 8.0;
        const PlayerAnimCues cues = f.step();
        f.c.landing_impact = 0.0;
        ASSERT_TRUE(cues.landing);
        EXPECT_EQ(*cues.landing, 8.0f);
        EXPECT_TRUE(f.rig.landing.active);
        const auto& t = f.rig.player.current;
        phases.push_back(t.time / f.rig.player.clips[t.clip].duration);
    }
    EXPECT_NEAR(phases[0], 0.5f, 0.05f);
    EXPECT_NEAR(phases[1], 0.0f, 0.05f);
}

TEST(PlayerRig, CrouchingSinksTheHipsWhileThePlantedFeetStay) {
    RigFixture f;
    f.step(30);
    const auto foot = f.rig.legs->at(0).foot;
    const auto before = global_matrices(f.rig.skeleton, f.rig.pose);
    f.c.crouched = true;
    f.step(120);
    const auto after = global_matrices(f.rig.skeleton, f.rig.pose);
    EXPECT_LT(origin(after[*f.rig.hips])[1], origin(before[*f.rig.hips])[1] - 0.25f) << "0.36 of the hip height";
    EXPECT_LT(dist(origin(after[foot]), origin(before[foot])), 0.02f) << "the foot stays planted";
}

// [SECTION] Face and gaze

TEST(FaceAnimator, AnAnimalWithinRangeWinsOverTheDroneAndTurnsTheHead) {
    const double R = 320.0;
    const glm::dvec3 up{0.0, 1.0, 0.0};
    const glm::dvec3 facing{0.0, 0.0, 1.0};
    // Directions at a given distance ahead (+z) and to the side (+x).
    const auto at = [&](double ahead, double side) {
        return glm::dvec3(side / R, 1.0, ahead / R);
    };
    struct Case {
        std::vector<GazeCandidate> candidates;
        bool tracking;
        bool toward_plus_x;
    };
    const Case cases[] = {
        {{{1, at(40.0, 10.0), 0.0}, {2, at(5.0, -3.0), 2.0}}, true, true},    // the animal 40 m away
        {{{1, at(50.0, 10.0), 0.0}, {2, at(5.0, -3.0), 2.0}}, true, false},   // beyond 46 m: the drone
        {{{1, at(-20.0, 1.0), 1.5}}, false, false},                           // behind: more than 87°
    };
    for (const Case& c : cases) {
        FaceAnimator face;
        std::uint64_t random = 7;
        FaceInput in;
        in.candidates = c.candidates;
        in.up = up;
        in.facing = facing;
        in.radius = R;
        FaceResult r;
        for (int i = 0; i < 60; ++i) r = face.step(1.0 / 60.0, in, random);
        EXPECT_EQ(face.tracking, c.tracking);
        if (c.tracking) {
            // Right is facing × up (-x here): a target toward +x has a positive yaw.
            EXPECT_EQ(r.head_yaw > 0.0, c.toward_plus_x);
            EXPECT_GT(std::fabs(r.head_yaw), 1.0);
        } else {
            EXPECT_NEAR(r.head_yaw, 0.0, 1e-9);
        }
    }
}

TEST(FaceAnimator, ExpressionsFadeAndBlinksCome) {
    FaceAnimator face;
    std::uint64_t random = 1;
    face.start(take_off_expression(), 3);
    FaceInput in;
    in.radius = 320.0;
    in.moving = true;
    const FaceResult first = face.step(0.02, in, random);
    EXPECT_NEAR(first.weights.at("oh"), 0.9 * 0.5, 1e-6) << "halfway through the 0.04 s fade-in";
    face.start(idle_glance_expression(), 1);
    EXPECT_EQ(face.expression.priority, 2) << "idle glances wait for expressions of priority 1 or more";
    bool blinked = false;
    for (int i = 0; i < 600 && !blinked; ++i) blinked = face.step(0.01, in, random).weights.count("knipper") > 0;
    EXPECT_TRUE(blinked);
    EXPECT_EQ(face.expression.priority, -1) << "the take-off expression ended";
}

TEST(PlayerRig, RollProfileMeasuresTheBodyAroundItsPivot) {
    const PlayerFigure fig = build_player_figure();
    const PlayerRig rig = build_player_rig(fig.skeleton, fig.clips, fig.body.vertices);
    EXPECT_GT(rig.roll.pivot, 0.8f);
    EXPECT_LT(rig.roll.pivot, 1.0f);
    // Upright, upside down and the full turn reach as far below as the feet
    // are below the pivot.
    float lowest = 1e9f, front = -1e9f;
    for (std::size_t i = 0; i < fig.body.vertices.size(); i += 5) {
        lowest = std::min(lowest, fig.body.vertices[i].pos[1]);
        front = std::max(front, fig.body.vertices[i].pos[2]);
    }
    EXPECT_NEAR(rig.roll.depth[0], -lowest, 0.05f);
    EXPECT_NEAR(rig.roll.depth[48], rig.roll.depth[0], 1e-4f);
    EXPECT_NEAR(rig.roll.depth[12], front - rig.roll.pivot, 0.05f) << "a quarter turn: the front faces down";
    EXPECT_TRUE(rig.jet_flames[0] && rig.jet_flames[1]);
    EXPECT_EQ(build_player_rig(fig.skeleton, fig.clips).roll.pivot, 0.5f) << "no samples";
}

TEST(PlayerRig, TheCinematicsPlayerPoseTurnsItsBones) {
    RigFixture plain, acted;
    mirt::core::cinematics::CinematicFrame frame;
    frame.poses.push_back({"deer", {}, {}, {{"head", {0.0, 0.0, 40.0}}}});
    frame.poses.push_back({"player", {}, {}, {{"head", {0.0, 30.0, 0.0}}}});
    PlayerAnimInput in;
    in.cinematic = &frame;
    plain.step();
    acted.step(1, in);
    const auto head = *find_bone(plain.rig.skeleton, "head");
    const Quat want = quat_mul(plain.rig.pose[head].rotation, quat_y_deg(30.0f));
    const Quat got = acted.rig.pose[head].rotation;
    const float d = std::fabs(got[0] * want[0] + got[1] * want[1] + got[2] * want[2] + got[3] * want[3]);
    EXPECT_NEAR(d, 1.0f, 1e-5f);
}

TEST(PlayerRig, MeleeLungesRunAndLeapsHoldTheJumpClip) {
    RigFixture lunge;
    PlayerAnimInput in;
    in.melee.move = MeleeMove::Lunge;
    lunge.step(1, in);
    EXPECT_EQ(lunge.playing(), "run") << "6.6 m/s whatever the speed ratio";

    RigFixture leap;
    in.melee = {MeleeMove::Leap, 0.3f, 0.6f};
    leap.step(1, in);
    EXPECT_EQ(leap.playing(), "jump");
    EXPECT_TRUE(leap.rig.player.current.frozen);
    EXPECT_NEAR(leap.rig.player.current.time, 0.5f * 0.71f, 1e-5f);
    EXPECT_TRUE(leap.rig.airborne);
}
