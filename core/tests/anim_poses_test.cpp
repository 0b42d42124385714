// The arm solver, hands on ladder rungs, the seated and motorbike poses,
// the player's sound cues and the gathering of gaze candidates.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/anim/arm_ik.h"
#include "core/anim/gaze.h"
#include "core/anim/player_anim.h"
#include "core/anim/player_figure.h"
#include "core/anim/seated_pose.h"
#include "core/anim/two_bone_ik.h"
#include "core/locomotion/player_controller.h"
#include "core/procmesh/mesh_math.h"

namespace {

using namespace mirt::core;
using namespace mirt::core::anim;
using procmesh::V3;

const PlayerFigure& figure() {
    static const PlayerFigure fig = build_player_figure();
    return fig;
}

V3 joint(const Skeleton& sk, const Pose& pose, std::string_view name) {
    const Mat4 m = global_matrices(sk, pose)[*find_bone(sk, name)];
    return {m.at(3, 0), m.at(3, 1), m.at(3, 2)};
}

float dist(V3 a, V3 b) { return procmesh::length(procmesh::sub(a, b)); }

// |dot| of two unit quaternions: 1 when they turn alike.
float same_turn(const Quat& a, const Quat& b) {
    return std::fabs(a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3]);
}

// The elbow's offset from the shoulder-to-wrist line.
V3 elbow_offset(V3 shoulder, V3 elbow, V3 wrist) {
    const V3 dir = normalize_or_zero(procmesh::sub(wrist, shoulder));
    const V3 e = procmesh::sub(elbow, shoulder);
    return procmesh::sub(e, procmesh::mul(dir, procmesh::dot(e, dir)));
}

}  // namespace

// [SECTION] Arm solver

TEST(ArmIk, HandsReachTargetsOrTheNearestPointAndElbowsSwingOutward) {
    const Skeleton& sk = figure().skeleton;
    const Pose rest = rest_pose(sk);
    const float l1 = dist(joint(sk, rest, "upperArmR"), joint(sk, rest, "forearmR"));
    const float l2 = dist(joint(sk, rest, "forearmR"), joint(sk, rest, "handR"));
    struct Case {
        const char* what;
        std::string side;
        V3 target;
        float reach;  // expected shoulder-to-hand distance; 0: on the target
    };
    const Case cases[] = {
        {"ahead, right", "R", {0.25f, 1.3f, 0.35f}, 0.0f},
        {"ahead, left", "L", {-0.25f, 1.3f, 0.35f}, 0.0f},
        {"up, left", "L", {-0.3f, 1.8f, 0.1f}, 0.0f},
        {"too far", "R", {0.2f, 1.44f, 2.0f}, l1 + l2 - 0.001f},
        {"too near", "L", {-0.2f, 1.44f, 0.01f}, std::fabs(l1 - l2) + 0.001f},
    };
    for (const Case& c : cases) {
        Pose pose = rest;
        solve_arm_ik(sk, pose, c.side, c.target);
        const V3 s = joint(sk, pose, "upperArm" + c.side);
        const V3 e = joint(sk, pose, "forearm" + c.side);
        const V3 w = joint(sk, pose, "hand" + c.side);
        EXPECT_NEAR(dist(s, e), l1, 1e-4f) << c.what;
        EXPECT_NEAR(dist(e, w), l2, 1e-4f) << c.what;
        if (c.reach == 0.0f) {
            EXPECT_LT(dist(w, c.target), 1e-4f) << c.what;
        } else {
            EXPECT_NEAR(dist(w, s), c.reach, 1e-4f) << c.what;
            const V3 along = normalize_or_zero(procmesh::sub(c.target, s));
            EXPECT_NEAR(procmesh::dot(normalize_or_zero(procmesh::sub(w, s)), along), 1.0f, 1e-5f) << c.what;
        }
        if (c.reach == 0.0f) {
            const V3 out = elbow_offset(s, e, w);
            const float sign = c.side == "R" ? 1.0f : -1.0f;
            EXPECT_GT(out[0] * sign, 0.01f) << c.what << ": the elbow swings out";
            EXPECT_LT(out[1], 0.0f) << c.what << ": and down";
        }
        // The curl replaces the fingers' turn: rest · Rz(∓0.9 rad).
        const auto f1 = *find_bone(sk, "f1" + c.side);
        const Quat curl = quat_mul(sk.bones[f1].rotation, quat_z_deg((c.side == "R" ? -0.9f : 0.9f) * 57.29578f));
        EXPECT_NEAR(same_turn(pose[f1].rotation, curl), 1.0f, 1e-5f) << c.what;
    }
}

TEST(ArmIk, TurnsTheHandToTheGivenRotationAndLeavesArmlessRigsAlone) {
    const Skeleton& sk = figure().skeleton;
    Pose pose = rest_pose(sk);
    const Quat q = quat_mul(quat_y_deg(30.0f), quat_x_deg(-50.0f));
    solve_arm_ik(sk, pose, "R", {0.3f, 1.2f, 0.3f}, q);
    const Mat4 hand = global_matrices(sk, pose)[*find_bone(sk, "handR")];
    EXPECT_NEAR(same_turn(matrix_rotation(hand), q), 1.0f, 1e-5f);

    Pose untouched = rest_pose(sk);
    solve_arm_ik(sk, untouched, "r", {0.3f, 1.2f, 0.3f}, q);
    EXPECT_EQ(untouched, rest_pose(sk)) << "no \"upperArmr\": nothing changes";
    solve_arm_ik(sk, untouched, "R", {NAN, 1.0f, 0.0f});
    EXPECT_EQ(untouched[*find_bone(sk, "upperArmR")], rest_pose(sk)[*find_bone(sk, "upperArmR")])
        << "a target with a NaN leaves the arm";
}

// [SECTION] Ladder hands

namespace {

struct LadderRig {
    PlayerRig rig = build_player_rig(figure().skeleton, figure().clips);
    locomotion::LocomotionTuning tuning;
    locomotion::PlayerController c = locomotion::PlayerController::new_on_sphere({0.0, 1.0, 0.0}, tuning);
};

}  // namespace

TEST(PlayerRig, HandsGripTheRungsWhileClimbingAndOverTheTop) {
    struct Case {
        locomotion::LadderPhase phase;
        double travel;
        V3 left, right;
    };
    const float c = 0.13f * std::sin(5.0f * 0.7f);
    const Case cases[] = {
        {locomotion::LadderPhase::Climbing, 0.0, {-0.2f, 1.5f, 0.3f}, {0.2f, 1.5f, 0.3f}},
        {locomotion::LadderPhase::Climbing, 0.7, {-0.2f, 1.5f + c, 0.3f}, {0.2f, 1.5f - c, 0.3f}},
        {locomotion::LadderPhase::Transition, 0.7, {-0.22f, 1.62f, 0.32f}, {0.22f, 1.62f, 0.32f}},
    };
    for (const Case& k : cases) {
        LadderRig f;
        f.c.ladder_state.phase = k.phase;
        f.c.ladder_state.travel = k.travel;
        for (int i = 0; i < 3; ++i) animate_player(f.rig, f.c, f.tuning, {}, 1.0f / 60.0f);
        const Skeleton& sk = f.rig.skeleton;
        const Pose& pose = f.rig.pose;
        EXPECT_LT(dist(joint(sk, pose, "handL"), k.left), 1e-3f);
        EXPECT_LT(dist(joint(sk, pose, "handR"), k.right), 1e-3f);
        const V3 out_l = elbow_offset(joint(sk, pose, "upperArmL"), joint(sk, pose, "forearmL"), k.left);
        const V3 out_r = elbow_offset(joint(sk, pose, "upperArmR"), joint(sk, pose, "forearmR"), k.right);
        EXPECT_LT(out_l[0], -0.01f) << "the left elbow bends out to -x";
        EXPECT_GT(out_r[0], 0.01f) << "the right elbow bends out to +x";
    }
}

// [SECTION] Seats

TEST(SeatedPose, PutsTheHipsOnTheSeatAndLeansTheBodyBack) {
    Skeleton sk;
    sk.bones.push_back({"hips", std::nullopt, {0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.1f}});
    Pose pose = rest_pose(sk);
    const Mat4 root = apply_seated_pose(sk, pose, SeatVariant::Driver, 0.0f);
    EXPECT_NEAR(root.at(3, 0), 0.0f, 1e-6f);
    EXPECT_NEAR(root.at(3, 1), 0.45f - 0.76604444f - 0.064278764f, 1e-5f);
    EXPECT_NEAR(root.at(3, 2), 0.64278764f - 0.076604444f, 1e-5f);
    EXPECT_NEAR(root.at(1, 1), 0.76604444f, 1e-6f);
    EXPECT_NEAR(root.at(1, 2), -0.64278764f, 1e-6f) << "up leans back to -z";
    const V3 hips = procmesh::transform_point(root, {0.0f, 1.0f, 0.1f});
    EXPECT_NEAR(dist(hips, {0.0f, 0.45f, 0.0f}), 0.0f, 1e-5f);

    Skeleton none;
    Pose empty;
    const Mat4 fallback = apply_seated_pose(none, empty, SeatVariant::Passenger, 1.0f);
    EXPECT_NEAR(procmesh::transform_point(fallback, {0.0f, 0.9f, 0.0f})[1], 0.45f, 1e-5f) << "hips (0, 0.9, 0)";
}

TEST(SeatedPose, DriversReachForwardAndPassengersRestTheirHandsAndLookAbout) {
    const Skeleton& sk = figure().skeleton;
    struct Case {
        SeatVariant variant;
        float t;
        V3 hand;           // seated-frame target of the +x hand
        float head_degrees;  // about y
    };
    const Case cases[] = {
        {SeatVariant::Driver, 2.0f, {0.19f, 0.72f, 0.0f}, 0.0f},
        {SeatVariant::Passenger, 0.0f, {0.25f, 0.55f, -0.06f}, 0.0f},
        {SeatVariant::Passenger, 1.0f, {0.25f, 0.55f, -0.06f}, 35.0f * 0.35355339f},
        {SeatVariant::Passenger, 2.0f, {0.25f, 0.55f, -0.06f}, 35.0f},
        {SeatVariant::Passenger, 6.0f, {0.25f, 0.55f, -0.06f}, -35.0f},
    };
    for (const Case& c : cases) {
        Pose pose = rest_pose(sk);
        const Mat4 root = apply_seated_pose(sk, pose, c.variant, c.t);
        // This figure's right arm is on +x: its sign is +1, the left's -1.
        const V3 right = procmesh::transform_point(root, joint(sk, pose, "handR"));
        const V3 left = procmesh::transform_point(root, joint(sk, pose, "handL"));
        EXPECT_LT(dist(right, c.hand), 1e-3f);
        EXPECT_LT(dist(left, {-c.hand[0], c.hand[1], c.hand[2]}), 1e-3f);
        const auto hand = *find_bone(sk, "handR");
        EXPECT_NEAR(same_turn(pose[hand].rotation, sk.bones[hand].rotation), 1.0f, 1e-6f) << "hands at rest";
        const auto leg = *find_bone(sk, "upperLegL");
        EXPECT_NEAR(same_turn(pose[leg].rotation, quat_mul(sk.bones[leg].rotation, quat_x_deg(-50.0f))), 1.0f, 1e-6f);
        const auto head = *find_bone(sk, "head");
        const Quat want = c.variant == SeatVariant::Passenger
                              ? quat_mul(sk.bones[head].rotation, quat_y_deg(c.head_degrees))
                              : pose[head].rotation;
        EXPECT_NEAR(same_turn(pose[head].rotation, want), 1.0f, 1e-5f);
        EXPECT_NEAR(procmesh::transform_point(root, joint(sk, pose, "hips"))[1], 0.45f, 1e-5f);
    }
}

TEST(MotorbikeRider, SitsOnTheSaddleWithHandsOnTheGripsAndFeetOnThePegs) {
    const Skeleton& sk = figure().skeleton;
    struct Case {
        std::uint8_t kind;
        V3 saddle;
        std::array<V3, 2> grips, pegs;  // the +x side first
    };
    const Case cases[] = {
        {8, {0.0f, 0.98f, -0.30f}, {{{0.25f, 1.28f, 0.02f}, {-0.25f, 1.28f, 0.02f}}},
         {{{0.21f, 0.50f, -0.02f}, {-0.21f, 0.50f, -0.02f}}}},
        {9, {0.0f, 0.82f, -0.55f}, {{{0.27f, 1.22f, -0.37f}, {-0.27f, 1.22f, -0.37f}}},
         {{{0.20f, 0.50f, -0.08f}, {-0.20f, 0.50f, -0.08f}}}},
        {10, {0.0f, 0.98f, -0.62f}, {{{0.22f, 1.02f, 0.06f}, {-0.22f, 1.02f, 0.06f}}},
         {{{0.20f, 0.66f, -0.78f}, {-0.20f, 0.66f, -0.78f}}}},
    };
    for (const Case& c : cases) {
        PlayerSeat seat;
        seat.hover_kind = c.kind;
        seat.sockets = MotorSockets{};
        seat.sockets->saddle = c.saddle;
        seat.sockets->grips = c.grips;
        seat.sockets->pegs = c.pegs;
        Pose pose = rest_pose(sk);
        const Mat4 v = pose_seated_player(sk, pose, seat);  // rig to vehicle frame
        const auto at = [&](std::string_view bone) { return procmesh::transform_point(v, joint(sk, pose, bone)); };
        const int k = c.kind;
        EXPECT_LT(dist(at("hips"), c.saddle), 1e-4f) << k;
        EXPECT_LT(dist(at("handR"), c.grips[0]), 1e-3f) << k;
        EXPECT_LT(dist(at("handL"), c.grips[1]), 1e-3f) << k;
        EXPECT_LT(dist(at("footR"), c.pegs[0]), 1e-3f) << k;
        EXPECT_LT(dist(at("footL"), c.pegs[1]), 1e-3f) << k;
        const RiderStyle style = MOTORBIKE_RIDER_STYLES[c.kind - 8];
        const auto neck = *find_bone(sk, "neck");
        const Quat held = quat_mul(sk.bones[neck].rotation, quat_x_deg(-0.6f * style.lean * style.head_hold));
        EXPECT_NEAR(same_turn(pose[neck].rotation, held), 1.0f, 1e-6f) << k;
        // The hands are level in the vehicle frame: Rx(-lean) in the rider's.
        const Quat hand = matrix_rotation(global_matrices(sk, pose)[*find_bone(sk, "handR")]);
        EXPECT_NEAR(same_turn(hand, quat_x_deg(-style.lean)), 1.0f, 1e-5f) << k;
    }
}

TEST(MotorbikeRider, PlayersWithoutSocketsOrInAHijackedVehicleSitAsDrivers) {
    const Skeleton& sk = figure().skeleton;
    Pose driver = rest_pose(sk);
    const Mat4 want = apply_seated_pose(sk, driver, SeatVariant::Driver, 0.0f);
    PlayerSeat no_sockets;
    no_sockets.hover_kind = 9;
    PlayerSeat hijacked;
    hijacked.hijacked = true;
    hijacked.hover_kind = 8;
    hijacked.sockets = MotorSockets{};
    PlayerSeat car;
    car.hover_kind = 3;
    car.sockets = MotorSockets{};
    for (const PlayerSeat& seat : {no_sockets, hijacked, car}) {
        Pose pose = rest_pose(sk);
        EXPECT_EQ(pose_seated_player(sk, pose, seat).m, want.m);
        EXPECT_EQ(pose, driver);
    }

    Skeleton bare;
    bare.bones.push_back({"spine", std::nullopt, {}, {0.0f, 1.2f, 0.0f}});
    Pose pose = rest_pose(bare);
    const Mat4 m = pose_motorbike_rider(bare, pose, {0.0f, 0.0f, 0.0f}, {}, {}, {});
    EXPECT_NEAR(m.at(3, 1), 0.45f - 0.9f, 1e-6f) << "lean 0: a translation by (0, 0.45, 0) - (0, 0.9, 0)";
}

TEST(PlayerRig, SeatedPlayersLoopIdleAndCarryTheSeatTransform) {
    LadderRig f;
    PlayerAnimInput in;
    in.seat = PlayerSeat{};
    f.c.speed_ratio = 0.8;
    animate_player(f.rig, f.c, f.tuning, in, 1.0f / 60.0f);
    EXPECT_EQ(f.rig.player.clips[f.rig.player.current.clip].name, "idle");
    EXPECT_NEAR(f.rig.root.at(1, 2), -0.64278764f, 1e-6f);
    in.seat.reset();
    animate_player(f.rig, f.c, f.tuning, in, 1.0f / 60.0f);
    EXPECT_EQ(f.rig.root.m, Mat4{}.m) << "standing up clears the seat transform";
}

// [SECTION] Sound cues

TEST(PlayerRig, PushesTheTakeOffCueAndTheLandingThudOnTheirFrames) {
    LadderRig f;
    std::vector<audio::AmbientEvent> queue;
    struct Frame {
        const char* what;
        double altitude, impact;
        std::size_t events;
    };
    const Frame frames[] = {
        {"standing", 0.0, 0.0, 0}, {"take-off", 1.0, 0.0, 1}, {"rising", 1.5, 0.0, 0},
        {"falling", 0.5, 0.0, 0},  {"landing", 0.0, 7.5, 1},  {"standing", 0.0, 0.0, 0},
    };
    for (const Frame& fr : frames) {
        f.c.altitude = fr.altitude;
        f.c.landing_impact = fr.impact;
        queue.clear();
        push_sound_cues(animate_player(f.rig, f.c, f.tuning, {}, 1.0f / 60.0f), queue);
        ASSERT_EQ(queue.size(), fr.events) << fr.what;
        if (std::string_view(fr.what) == "take-off") {
            EXPECT_EQ(queue[0].kind, audio::AmbientKind::CueA);
        }
        if (std::string_view(fr.what) == "landing") {
            EXPECT_EQ(queue[0].kind, audio::AmbientKind::BodyThud);
            EXPECT_EQ(queue[0].strength, 7.5f);
        }
    }
}

// [SECTION] Gaze candidates

TEST(Gaze, GathersTheDroneAndTheAnimalsWithin46MetresAndPicksByTheRule) {
    const double R = 320.0;
    const glm::dvec3 player{0.0, 1.0, 0.0};
    // A direction `metres` along the ground toward +z.
    const auto ahead = [&](double metres) {
        const double a = metres / R;
        return glm::dvec3(0.0, std::cos(a), std::sin(a));
    };
    const GazeDrone dezo{ahead(5.0), 2.3};
    struct Case {
        const char* what;
        std::vector<HerdAnimal> animals;
        bool suppressed;
        std::size_t count;
        std::uint8_t picked;  // 0: nothing tracked
    };
    const Case cases[] = {
        {"an animal at 40 m wins over Dezo at 5 m", {{ahead(40.0), false}}, false, 2, GAZE_ANIMAL},
        {"an animal at 47 m is out of range", {{ahead(47.0), false}}, false, 1, GAZE_DRONE},
        {"an animal marked out is skipped", {{ahead(10.0), true}}, false, 1, GAZE_DRONE},
        {"a suppressed Dezo is skipped this frame", {{ahead(47.0), false}}, true, 0, 0},
    };
    for (const Case& c : cases) {
        bool suppressed = c.suppressed;
        const std::vector<GazeCandidate> got = gaze_candidates(dezo, suppressed, c.animals, player, R);
        EXPECT_FALSE(suppressed) << c.what << ": the switch is cleared";
        ASSERT_EQ(got.size(), c.count) << c.what;
        FaceAnimator face;
        std::uint64_t random = 3;
        FaceInput in;
        in.candidates = got;
        in.facing = {0.0, 0.0, 1.0};
        in.radius = R;
        face.step(0.3, in, random);
        EXPECT_EQ(face.tracking, c.picked != 0) << c.what;
        if (c.picked == GAZE_DRONE) {
            EXPECT_NEAR(face.target.z, dezo.dir.z * (R + 2.3), 1e-9) << c.what;
        } else if (c.picked == GAZE_ANIMAL) {
            EXPECT_NEAR(face.target.z, c.animals[0].dir.z * R, 1e-9) << c.what;
        }
    }
}
