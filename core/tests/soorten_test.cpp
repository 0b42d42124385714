// Species figures: bodies, skins and clips of every kind, the limb routines
// and the body-part pieces.
#include "core/soorten/skelet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>

#include "core/base/panic.h"
#include "core/procmesh/mesh_math.h"
#include "core/soorten/houding.h"
#include "core/soorten/lagen.h"
#include "core/soorten/mensvorm.h"
#include "core/soorten/ruis.h"

using namespace mirt::core;
using namespace mirt::core::soorten;

namespace {

bool finite(const BonePose& p) {
    for (float v : p.rotation)
        if (!std::isfinite(v)) return false;
    for (float v : p.translation)
        if (!std::isfinite(v)) return false;
    for (float v : p.scale)
        if (!std::isfinite(v)) return false;
    return true;
}

// The angle between two rotations, degrees (q and -q are the same turn):
// from the vector part of conj(a) * b, exact for small angles.
float angle_between(const Quat& a, const Quat& b) {
    const double ax = a[0], ay = a[1], az = a[2], aw = a[3];
    const double bx = b[0], by = b[1], bz = b[2], bw = b[3];
    const double w = aw * bw + ax * bx + ay * by + az * bz;
    const double x = aw * bx - ax * bw - ay * bz + az * by;
    const double y = aw * by - ay * bw - az * bx + ax * bz;
    const double z = aw * bz - az * bw - ax * by + ay * bx;
    return static_cast<float>(2.0 * std::atan2(std::sqrt(x * x + y * y + z * z), std::fabs(w)) * 57.29577951308232);
}

float distance(const std::array<float, 3>& a, const std::array<float, 3>& b) {
    return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

// What the crowd baker samples: frames = round(30 s) within [2, 120] (below 3
// becomes 2), t = i * s / (frames - 1 + loops).
std::vector<float> bake_times(const SpeciesClip& clip) {
    int frames = static_cast<int>(std::lround(30.0f * clip.seconds));
    if (frames < 3) frames = 2;
    frames = std::min(frames, 120);
    std::vector<float> out;
    for (int i = 0; i < frames; ++i) {
        out.push_back(static_cast<float>(i) * clip.seconds / static_cast<float>(frames - 1 + clip.loops));
    }
    return out;
}

Pose pose_at(const SpeciesFigure& fig, const SpeciesClip& clip, float t, Mat4* root = nullptr) {
    Pose pose = rest_pose(fig.skeleton);
    const Mat4 m = clip.pose(t, fig.skeleton, pose);
    if (root) *root = m;
    return pose;
}

std::string panic_message(const std::function<void()>& f) {
    try {
        f();
    } catch (const mirt::PanicUnwind& p) {
        return p.message;
    }
    return "";
}

Skeleton specs_skeleton(std::vector<BoneSpec> specs) { return skeleton_from_specs(specs); }

// A small humanoid reference rig, L at -x, with looping idle, walk, jog and
// run clips that move the hips and swing the upper arms.
struct Reference {
    Skeleton skeleton;
    std::vector<AnimClip> clips;
    ReferenceRig rig() const { return ReferenceRig{&skeleton, clips}; }
};

Reference make_reference() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const char* side : {"L", "R"}) {
            for (const char* base : {"shoulder", "upperArm", "forearm", "hand", "thumb", "f1", "f2", "f3", "upperLeg",
                                     "lowerLeg", "foot"}) {
                out.push_back(std::string(base) + side);
            }
        }
        return out;
    }();
    std::vector<BoneSpec> specs{{"hips", std::nullopt, {0.0f, 0.95f, 0.0f}},
                                {"spine", "hips", {0.0f, 1.1f, 0.0f}},
                                {"neck", "spine", {0.0f, 1.45f, 0.0f}},
                                {"head", "neck", {0.0f, 1.55f, 0.02f}}};
    for (int side = 0; side < 2; ++side) {
        const float s = side == 0 ? -1.0f : 1.0f;
        const auto name = [&](int i) { return std::string_view(names[static_cast<std::size_t>(side * 11 + i)]); };
        specs.push_back({name(0), "spine", {0.06f * s, 1.38f, 0.0f}});
        specs.push_back({name(1), name(0), {0.18f * s, 1.38f, 0.0f}});
        specs.push_back({name(2), name(1), {0.2f * s, 1.1f, 0.0f}});
        specs.push_back({name(3), name(2), {0.22f * s, 0.85f, 0.02f}});
        specs.push_back({name(4), name(3), {0.2f * s, 0.82f, 0.05f}});
        specs.push_back({name(5), name(3), {0.21f * s, 0.76f, 0.04f}});
        specs.push_back({name(6), name(3), {0.22f * s, 0.75f, 0.02f}});
        specs.push_back({name(7), name(3), {0.23f * s, 0.76f, 0.0f}});
        specs.push_back({name(8), "hips", {0.1f * s, 0.92f, 0.0f}});
        specs.push_back({name(9), name(8), {0.1f * s, 0.5f, 0.01f}});
        specs.push_back({name(10), name(9), {0.1f * s, 0.08f, -0.01f}});
    }
    Reference out;
    out.skeleton = skeleton_from_specs(specs);
    const std::uint32_t hips = bone_index(out.skeleton, "hips");
    const std::uint32_t arm = bone_index(out.skeleton, "upperArmR");
    const auto clip = [&](const char* name, float seconds, float bob, float swing) {
        AnimClip c;
        c.name = name;
        c.duration = seconds;
        AnimChannel move{hips, ChannelPath::Translation, {0.0f, seconds / 2.0f, seconds}, {}};
        move.keys = {{0.0f, 0.95f, 0.0f, 0.0f}, {0.0f, 0.95f + bob, 0.0f, 0.0f}, {0.0f, 0.95f, 0.0f, 0.0f}};
        AnimChannel turn{arm, ChannelPath::Rotation, {0.0f, seconds / 2.0f, seconds}, {}};
        const Quat q = quat_x_deg(swing);
        turn.keys = {{0.0f, 0.0f, 0.0f, 1.0f}, {q[0], q[1], q[2], q[3]}, {0.0f, 0.0f, 0.0f, 1.0f}};
        c.channels = {move, turn};
        return c;
    };
    out.clips = {clip("idle", 1.0f, 0.01f, 3.0f), clip("walk", 1.0f, 0.03f, 20.0f), clip("jog", 0.7f, 0.04f, 30.0f),
                 clip("run", 0.5f, 0.05f, 40.0f)};
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------
// Figures
// ---------------------------------------------------------------------------

TEST(SpeciesFigure, EveryKindBuildsASoundFigureOrNone) {
    struct Case {
        SpeciesKind kind;
        bool built;
        std::uint64_t budget;
    };
    const Case cases[] = {
        {SpeciesKind::Clone, false, 0},    {SpeciesKind::Vorrak, true, 1400}, {SpeciesKind::Talqin, true, 1300},
        {SpeciesKind::Grax, true, 1300},   {SpeciesKind::Ysra, true, 1200},   {SpeciesKind::Veyl, false, 0},
        {SpeciesKind::Kuvaar, true, 1500}, {SpeciesKind::Zeek, true, 1100},
    };
    const Reference reference = make_reference();
    const ReferenceRig rig = reference.rig();
    for (const Case& c : cases) {
        SCOPED_TRACE(SPECIES_DISPLAY_NAMES[static_cast<std::size_t>(c.kind)]);
        const std::optional<SpeciesFigure> fig = build_species_figure(c.kind, &rig);
        ASSERT_EQ(fig.has_value(), c.built);
        if (!fig) continue;
        EXPECT_EQ(fig->kind, c.kind);
        EXPECT_EQ(fig->triangle_budget, c.budget);
        const bool humanoid =
            c.kind == SpeciesKind::Vorrak || c.kind == SpeciesKind::Talqin || c.kind == SpeciesKind::Grax;
        if (!humanoid) EXPECT_EQ(fig->scale, 1.0f);
        ASSERT_FALSE(fig->vertices.empty());
        EXPECT_EQ(fig->channels.size(), fig->vertices.size());
        ASSERT_EQ(fig->indices.size() % 3, 0u);
        for (std::uint32_t i : fig->indices) ASSERT_LT(i, fig->vertices.size());

        const Skeleton& sk = fig->skeleton;
        ASSERT_EQ(sk.joints.size(), sk.inverse_bind.size());
        std::set<std::uint32_t> used;
        for (std::size_t v = 0; v < fig->vertices.size(); ++v) {
            const SkinnedVertex& vx = fig->vertices[v];
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) {
                EXPECT_GE(vx.weights[k], 0.0f);
                if (vx.weights[k] > 0.0f) {
                    ASSERT_LT(vx.joint_ids[k], sk.joints.size()) << "vertex " << v;
                    ASSERT_LT(sk.joints[vx.joint_ids[k]], sk.bones.size());
                    used.insert(vx.joint_ids[k]);
                } else {
                    EXPECT_EQ(vx.joint_ids[k], 0u);
                }
                sum += vx.weights[k];
            }
            ASSERT_NEAR(sum, 1.0f, 1e-5f) << "vertex " << v;
            ASSERT_LE(fig->channels[v], 4);
            for (float n : vx.normal) ASSERT_TRUE(std::isfinite(n));
        }
        // Every limb that moves is skinned to something.
        EXPECT_GT(used.size(), sk.bones.size() / 2);

        std::set<std::uint16_t> ids;
        for (const SpeciesClip& clip : fig->clips) {
            ids.insert(clip.clip_id);
            EXPECT_EQ(clip.loops, 1);
            EXPECT_GT(clip.seconds, 0.0f);
        }
        std::set<std::uint16_t> expected{0, 1, 2, 3, 4, 5, 6};
        if (humanoid) expected.insert({8, 9, 11, 12, 13, 14, 15, 16, 17, 18});
        EXPECT_EQ(ids, expected);
        EXPECT_EQ(fig->clips.size(), expected.size());
    }
}

TEST(SpeciesFigure, ReferenceRigKindsNeedARig) {
    for (SpeciesKind kind :
         {SpeciesKind::Vorrak, SpeciesKind::Talqin, SpeciesKind::Grax, SpeciesKind::Clone, SpeciesKind::Veyl}) {
        EXPECT_FALSE(build_species_figure(kind, nullptr).has_value());
    }
}

TEST(SpeciesFigure, BuildingTwiceGivesTheSameBody) {
    const Reference reference = make_reference();
    const ReferenceRig rig = reference.rig();
    for (SpeciesKind kind : {SpeciesKind::Vorrak, SpeciesKind::Talqin, SpeciesKind::Grax, SpeciesKind::Ysra,
                             SpeciesKind::Kuvaar, SpeciesKind::Zeek}) {
        const SpeciesFigure a = *build_species_figure(kind, &rig);
        const SpeciesFigure b = *build_species_figure(kind, &rig);
        ASSERT_EQ(a.vertices.size(), b.vertices.size());
        EXPECT_EQ(std::memcmp(a.vertices.data(), b.vertices.data(), a.vertices.size() * sizeof(SkinnedVertex)), 0);
        EXPECT_EQ(a.indices, b.indices);
        EXPECT_EQ(a.channels, b.channels);
    }
}

TEST(SpeciesFigure, SkeletonFromSpecsMakesJointsAndBindMatrices) {
    const Skeleton sk = specs_skeleton({{"wortel", std::nullopt, {0.0f, 0.0f, 0.0f}},
                                        {"romp", "wortel", {0.0f, 1.0f, 0.0f}},
                                        {"kop", "romp", {0.0f, 1.5f, 0.2f}}});
    ASSERT_EQ(sk.bones.size(), 3u);
    EXPECT_EQ(sk.joints, (std::vector<std::uint32_t>{0, 1, 2}));
    EXPECT_EQ(sk.bones[2].translation, (std::array<float, 3>{0.0f, 0.5f, 0.2f}));
    EXPECT_EQ(bone_position(sk, "kop"), (std::array<float, 3>{0.0f, 1.5f, 0.2f}));
    EXPECT_NEAR(sk.inverse_bind[2].at(3, 1), -1.5f, 1e-6f);
    EXPECT_EQ(joint_index(sk, "romp"), 1u);
}

TEST(SpeciesFigure, BrokenBuiltInDataStopsWithItsMessage) {
    EXPECT_EQ(panic_message([] { specs_skeleton({{"kop", "romp", {}}}); }), "ouder 'romp' van 'kop' onbekend");
    const Skeleton sk = specs_skeleton({{"wortel", std::nullopt, {}}});
    EXPECT_EQ(panic_message([&] { bone_index(sk, "staart"); }), "skelet mist bot 'staart'");
    Skeleton no_joints = sk;
    no_joints.joints.clear();
    EXPECT_EQ(panic_message([&] { joint_index(no_joints, "wortel"); }), "'wortel' is geen joint");
}

// ---------------------------------------------------------------------------
// Clips
// ---------------------------------------------------------------------------

TEST(SpeciesClips, SampleFiniteAndLoopWithoutAJump) {
    const Reference reference = make_reference();
    const ReferenceRig rig = reference.rig();
    for (SpeciesKind kind : {SpeciesKind::Vorrak, SpeciesKind::Talqin, SpeciesKind::Grax, SpeciesKind::Ysra,
                             SpeciesKind::Kuvaar, SpeciesKind::Zeek}) {
        const SpeciesFigure fig = *build_species_figure(kind, &rig);
        const Pose rest = rest_pose(fig.skeleton);
        const std::uint32_t wheel = find_bone(fig.skeleton, "wiel").value_or(UINT32_MAX);
        for (const SpeciesClip& clip : fig.clips) {
            // The humanoids' postures over the idle clip (4, and 8 up) move
            // the root; CrowdPostures checks them.
            const bool humanoid =
                kind == SpeciesKind::Vorrak || kind == SpeciesKind::Talqin || kind == SpeciesKind::Grax;
            if (humanoid && (clip.clip_id == CLIP_SIT || clip.clip_id >= CLIP_SEAT_DRIVER)) continue;
            SCOPED_TRACE(std::string(SPECIES_DISPLAY_NAMES[static_cast<std::size_t>(kind)]) + " clip " +
                         std::to_string(clip.clip_id));
            bool moved = false;
            std::vector<float> times = bake_times(clip);
            times.push_back(clip.seconds);
            Pose previous;
            Mat4 first_root;
            pose_at(fig, clip, 0.0f, &first_root);
            for (float t : times) {
                Mat4 root;
                const Pose pose = pose_at(fig, clip, t, &root);
                // A lift at most, the same all through the clip.
                EXPECT_EQ(root.m, first_root.m);
                for (int k = 0; k < 12; ++k) EXPECT_EQ(root.m[k], Mat4{}.m[k]);
                ASSERT_EQ(pose.size(), rest.size());
                for (std::size_t b = 0; b < pose.size(); ++b) {
                    ASSERT_TRUE(finite(pose[b])) << fig.skeleton.bones[b].name << " at " << t;
                    if (!(pose[b] == rest[b])) moved = true;
                    // No jump between neighbouring frames, the seam included.
                    if (previous.empty()) continue;
                    EXPECT_LT(angle_between(previous[b].rotation, pose[b].rotation), 30.0f)
                        << fig.skeleton.bones[b].name << " at " << t;
                    EXPECT_LT(distance(previous[b].translation, pose[b].translation), 0.05f);
                }
                previous = pose;
            }
            EXPECT_TRUE(moved);

            const Pose start = pose_at(fig, clip, 0.0f);
            const Pose end = pose_at(fig, clip, clip.seconds);
            const bool gait = clip.clip_id >= CLIP_WALK && clip.clip_id <= CLIP_RUN;
            for (std::size_t b = 0; b < start.size(); ++b) {
                const std::string& name = fig.skeleton.bones[b].name;
                const float turn = angle_between(start[b].rotation, end[b].rotation);
                if (gait && b == wheel) {
                    // The wheel rolls on by a whole number of spokes (60 degrees).
                    const float spokes = turn / 60.0f;
                    EXPECT_NEAR(spokes, std::round(spokes), 0.01f) << name;
                    EXPECT_GT(turn, 50.0f);
                    continue;
                }
                EXPECT_LT(turn, 0.05f) << name;
                EXPECT_LT(distance(start[b].translation, end[b].translation), 1e-4f) << name;
                EXPECT_LT(distance(start[b].scale, end[b].scale), 1e-4f) << name;
            }
        }
    }
}

TEST(SpeciesClips, GaitWheelTurnsHalfTwoThirdsAndFiveSixths) {
    const SpeciesFigure fig = *build_species_figure(SpeciesKind::Zeek);
    const std::uint32_t wheel = bone_index(fig.skeleton, "wiel");
    const std::map<std::uint16_t, float> expected{{CLIP_WALK, 180.0f}, {CLIP_JOG, 240.0f}, {CLIP_RUN, 300.0f}};
    for (const SpeciesClip& clip : fig.clips) {
        const auto it = expected.find(clip.clip_id);
        if (it == expected.end()) continue;
        const Pose end = pose_at(fig, clip, clip.seconds);
        // Rx(angle): w = cos(angle / 2).
        const float angle = 2.0f * std::acos(std::clamp(end[wheel].rotation[3], -1.0f, 1.0f)) * 57.29578f;
        EXPECT_NEAR(angle, it->second, 0.05f) << clip.clip_id;
    }
}

TEST(SpeciesClips, AMissingBoneLeavesTheOthersPosed) {
    // A Ysra without graspers and without tendril 2.
    std::vector<BoneSpec> specs{{"wortel", std::nullopt, {}}, {"lijf", "wortel", {0.0f, 1.0f, 0.0f}}};
    const std::array<const char*, 4> tendril0{"rank0_0", "rank0_1", "rank0_2", "rank0_3"};
    for (std::size_t d = 0; d < 4; ++d) specs.push_back({tendril0[d], d == 0 ? "lijf" : tendril0[d - 1], {}});
    const Skeleton sk = skeleton_from_specs(specs);
    const SpeciesClip walk = ysra_clip_set()[1];
    Pose pose = rest_pose(sk);
    walk.pose(0.3f, sk, pose);
    EXPECT_NE(pose[1].rotation, rest_pose(sk)[1].rotation);
    EXPECT_NE(pose[2].rotation, rest_pose(sk)[2].rotation);
}

TEST(SpeciesClips, KuvaarStanceEndBelongsToTheSwing) {
    const SpeciesFigure fig = *build_species_figure(SpeciesKind::Kuvaar);
    const KuvaarGait gait{1.0f, 0.5f, 0.59f, 0.297f, 16.0f};
    // Pair 0, side L: phase = x, so x = stance puts it on the swing's start.
    Pose pose = rest_pose(fig.skeleton);
    kuvaar_gait_pose(gait, 0.5f, fig.skeleton, pose);
    const std::uint32_t hip = bone_index(fig.skeleton, "poot0L_heup");
    const std::uint32_t knee = bone_index(fig.skeleton, "poot0L_knie");
    const float beta = std::asin(-0.297f / 0.59f) * 57.29578f;
    const Quat expected = quat_y_deg(-beta * -1.0f);
    EXPECT_LT(angle_between(pose[hip].rotation, expected), 0.01f);
    EXPECT_LT(angle_between(pose[knee].rotation, Quat{0.0f, 0.0f, 0.0f, 1.0f}), 0.01f);
}

// ---------------------------------------------------------------------------
// Limb poses
// ---------------------------------------------------------------------------

namespace {

Skeleton tendril_skeleton() {
    static const std::array<std::string, 24> names = [] {
        std::array<std::string, 24> out;
        for (std::size_t i = 0; i < out.size(); ++i) {
            out[i] = "rank" + std::to_string(i / 4) + "_" + std::to_string(i % 4);
        }
        return out;
    }();
    std::vector<BoneSpec> specs{{"lijf", std::nullopt, {}}};
    for (std::size_t i = 0; i < names.size(); ++i) {
        specs.push_back({names[i], i % 4 == 0 ? "lijf" : std::string_view(names[i - 1]), {}});
    }
    return skeleton_from_specs(specs);
}

}  // namespace

TEST(LimbPoses, TendrilWaveAtRestAndCurl) {
    const Skeleton sk = tendril_skeleton();
    Pose pose = rest_pose(sk);
    ysra_tendril_wave(sk, pose, 0.7f, 2.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    for (std::size_t b = 1; b < pose.size(); ++b) EXPECT_LT(angle_between(pose[b].rotation, Quat{0, 0, 0, 1}), 1e-4f);

    Pose flat = rest_pose(sk);
    Pose curled = rest_pose(sk);
    ysra_tendril_wave(sk, flat, 0.0f, 2.0f, 0.0f, 30.0f, 0.0f, 0.0f);
    ysra_tendril_wave(sk, curled, 0.0f, 2.0f, 0.0f, 30.01f, 0.0f, 0.0f);
    for (std::size_t b = 1; b < pose.size(); ++b) {
        const bool root = (b - 1) % 4 == 0;
        EXPECT_NEAR(angle_between(flat[b].rotation, curled[b].rotation), root ? 0.01f : 9.0f, 1e-2f) << b;
    }
}

TEST(LimbPoses, ZeekArmsAndYsraGraspers) {
    const Skeleton sk = specs_skeleton({{"armL", std::nullopt, {}},
                                        {"elleboogL", "armL", {}},
                                        {"armR", std::nullopt, {}},
                                        {"elleboogR", "armR", {}},
                                        {"grijp0_0", std::nullopt, {}},
                                        {"grijp1_0", std::nullopt, {}}});
    Pose pose = rest_pose(sk);
    zeek_arm_pose(sk, pose, 0.0f, 40.0f);
    EXPECT_LT(angle_between(pose[0].rotation, quat_x_deg(-40.0f)), 1e-3f);
    EXPECT_LT(angle_between(pose[2].rotation, quat_x_deg(-40.0f)), 1e-3f);
    zeek_arm_pose(sk, pose, 25.0f, 40.0f);
    EXPECT_LT(angle_between(pose[1].rotation, quat_x_deg(-24.0f)), 1e-3f);
    EXPECT_LT(angle_between(pose[3].rotation, quat_x_deg(-24.0f)), 1e-3f);
    EXPECT_GT(angle_between(pose[0].rotation, pose[2].rotation), 1.0f);

    ysra_grasper_pose(sk, pose, -10.0f, -15.0f, -20.0f);
    EXPECT_EQ(pose[4].rotation, pose[5].rotation);
    EXPECT_LT(angle_between(pose[4].rotation, quat_x_deg(-10.0f)), 1e-3f);
}

// ---------------------------------------------------------------------------
// Surface functions and body pieces
// ---------------------------------------------------------------------------

TEST(BodySurface, PathSkinRampsAroundInteriorNodes) {
    const std::vector<PathNode> chain{{3, {0.0f, 0.0f, 0.0f}}, {5, {0.0f, -1.0f, 0.0f}}, {7, {0.0f, -2.0f, 0.0f}}};
    struct Case {
        std::array<float, 3> p;
        SkinBinding expected;
    };
    const Case cases[] = {
        {{0.0f, -1.0f, 0.1f}, {{3, 5, 0, 0}, {0.5f, 0.5f, 0.0f, 0.0f}}},  // on the interior node
        {{0.0f, 5.0f, 0.0f}, {{3, 0, 0, 0}, {1.0f, 0.0f, 0.0f, 0.0f}}},   // far behind the first node
        {{0.0f, -0.5f, 0.0f}, {{3, 0, 0, 0}, {1.0f, 0.0f, 0.0f, 0.0f}}},  // mid first span
        {{0.0f, -4.0f, 0.0f}, {{7, 0, 0, 0}, {1.0f, 0.0f, 0.0f, 0.0f}}},  // past the last node
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const SkinBinding got = path_skin(chain, 0.2f, cases[i].p);
        EXPECT_EQ(got.joints, cases[i].expected.joints) << i;
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(got.weights[k], cases[i].expected.weights[k], 1e-5f) << i;
    }
    // Inside the band before the last node: w = s((e - s2 + b) / 2b).
    const SkinBinding near_end = path_skin(chain, 0.2f, {0.0f, -1.9f, 0.0f});
    const float w = smoothstep01((1.9f - 2.0f + 0.2f) / 0.4f);
    EXPECT_EQ(near_end.joints, (std::array<std::uint32_t, 4>{5, 7, 0, 0}));
    EXPECT_NEAR(near_end.weights[1], w, 1e-5f);

    const std::vector<PathNode> one{{4, {1.0f, 1.0f, 1.0f}}};
    EXPECT_EQ(path_skin(one, 0.5f, {9.0f, -3.0f, 2.0f}), (SkinBinding{{4, 0, 0, 0}, {1.0f, 0.0f, 0.0f, 0.0f}}));
}

TEST(BodySurface, VerticalBlendAndColourClamp) {
    const SkinFn same = vertical_blend_skin(2, 2, 1.0f, VerticalBand::Wide);
    for (float y : {0.0f, 1.1f, 5.0f}) EXPECT_EQ(same({0.0f, y, 0.0f}), (SkinBinding{{2, 0, 0, 0}, {1, 0, 0, 0}}));
    const SkinFn narrow = vertical_blend_skin(1, 4, 1.0f, VerticalBand::Narrow);
    EXPECT_EQ(narrow({0.0f, 0.9f, 0.0f}).joints[0], 1u);
    EXPECT_EQ(narrow({0.0f, 1.1f, 0.0f}).joints[0], 4u);
    EXPECT_NEAR(narrow({0.0f, 1.0f, 0.0f}).weights[1], 0.5f, 1e-5f);
    const ColorResult c = copy_color({1.5f, -0.2f, 0.4f}, 4)(SurfaceSample{});
    EXPECT_EQ(c.color, (Rgb{1.0f, 0.0f, 0.4f}));
    EXPECT_EQ(c.channel, 4);
}

TEST(BodyPieces, TubeCapsNormalsAndPoles) {
    std::vector<TubePathPoint> path(1);
    path[0].center = {0.0f, 0.0f, 0.0f};
    path[0].ra = 0.1f;
    path[0].rb = 0.2f;
    path[0].tangent = {0.0f, 0.0f, 1.0f};
    std::vector<TubeRingSample> start;
    tube_cap_samples(start, path, 0, -1.0f, 1.0f, true);
    ASSERT_EQ(start.size(), 3u);
    const float deg[] = {67.5f, 45.0f, 22.5f};
    for (int i = 0; i < 3; ++i) {
        const float phi = deg[i] * 0.017453292f;
        EXPECT_NEAR(start[i].center[2], -0.2f * std::sin(phi), 1e-6f);
        EXPECT_NEAR(start[i].ra, 0.1f * std::cos(phi), 1e-6f);
        EXPECT_NEAR(start[i].rb, 0.2f * std::cos(phi), 1e-6f);
    }
    EXPECT_EQ(panic_message([&] { tube_cap_samples(start, path, 1, 1.0f, 1.0f, false); }).empty(), false);

    BodyBuilder body;
    const EllipsoidContext ctx{
        {1.0f, 2.0f, 3.0f},  {0.5f, 0.7f, 0.9f}, quat_z_deg(90.0f), identity_shape(), copy_color({0.5f, 0.5f, 0.5f}, 1),
        single_joint_skin(0)};
    body_ellipsoid_pole(body, ctx, {0.0f, 1.0f, 0.0f}, 0.0f, 1.0f);
    EXPECT_NEAR(body.vertices[0].pos[0], 1.0f - 0.7f, 1e-6f);
    EXPECT_NEAR(body.vertices[0].pos[1], 2.0f, 1e-6f);
    EXPECT_EQ(face_normal_sums(body, 0, 0), (std::vector<V3>{V3{}}));

    body_ellipsoid(body, ctx, 6, 8);
    EXPECT_EQ(body.channels.size(), body.vertices.size());
    for (std::size_t i = 1; i < body.vertices.size(); ++i) {
        const V3 out{body.vertices[i].pos[0] - 1.0f, body.vertices[i].pos[1] - 2.0f, body.vertices[i].pos[2] - 3.0f};
        const V3 n = body.vertices[i].normal;
        EXPECT_GT(out[0] * n[0] + out[1] * n[1] + out[2] * n[2], 0.0f) << "normal points inwards at " << i;
    }
}

TEST(BodyPieces, EllipsoidRaisesItsCountsAndTubeCountsRingsAndCaps) {
    BodyBuilder body;
    body_ellipsoid(body,
                   EllipsoidContext{{},
                                    {1.0f, 1.0f, 1.0f},
                                    {0.0f, 0.0f, 0.0f, 1.0f},
                                    identity_shape(),
                                    copy_color({1.0f, 1.0f, 1.0f}, 1),
                                    single_joint_skin(0)},
                   2, 3);
    EXPECT_EQ(body.vertices.size(), 10u);

    BodyBuilder tube;
    body_path_tube(tube, {{{0.0f, 0.0f, 0.0f}, 0.1f, 0.1f}, {{0.0f, 1.0f, 0.0f}, 0.1f, 0.1f}},
                   tube_options(1.0f, 1.0f, 8, 4), copy_color({1.0f, 1.0f, 1.0f}, 1), single_joint_skin(0));
    ASSERT_EQ(tube.vertices.size(), 90u);
    EXPECT_EQ(tube.channels.size(), 90u);
    // The caps' tips lie one cap depth beyond the ends.
    EXPECT_NEAR(tube.vertices[88].pos[1], -0.1f, 1e-5f);
    EXPECT_NEAR(tube.vertices[89].pos[1], 1.1f, 1e-5f);
    for (const SkinnedVertex& v : tube.vertices) {
        const V3 out{v.pos[0], v.pos[1] - 0.5f, v.pos[2]};
        EXPECT_GT(out[0] * v.normal[0] + out[1] * v.normal[1] + out[2] * v.normal[2], 0.0f);
    }
    EXPECT_EQ(panic_message([] {
                  BodyBuilder b;
                  body_path_tube(b, {{{0.0f, 0.0f, 0.0f}, 0.1f, 0.1f}}, tube_options(1.0f, 1.0f, 8, 4),
                                 copy_color({1.0f, 1.0f, 1.0f}, 1), single_joint_skin(0));
              }),
              "assertion failed: pad.len() >= 2");
}

TEST(BodyPieces, TubeSectionsSquareUpWithThePowerAndRingsTakeTheirCentresSkin) {
    BodyBuilder body;
    std::vector<V3> centres;
    body_path_tube(body, {{{0.0f, 0.0f, 0.0f}, 0.2f, 0.1f}, {{0.0f, 0.0f, 1.0f}, 0.2f, 0.1f}},
                   tube_options(0.0f, 0.0f, 8, 1, 4.0f, {1.0f, 0.0f, 0.0f}), copy_color({1.0f, 1.0f, 1.0f}, 1),
                   [&](const V3& p) {
                       centres.push_back(p);
                       return blend_joints(p[2] > 0.5f ? 1u : 0u, 0u, 0.0f);
                   });
    // Two rings of 8, then the two end centres; flat ends.
    ASSERT_EQ(body.vertices.size(), 18u);
    EXPECT_EQ(centres.size(), 4u);
    for (const V3& c : centres) {
        EXPECT_EQ(c[0], 0.0f);
        EXPECT_EQ(c[1], 0.0f);
    }
    // The diagonal vertex of a power-4 section sits at sqrt(cos 45) of the radii.
    const float k = std::sqrt(std::cos(0.7853982f));
    EXPECT_NEAR(std::fabs(body.vertices[1].pos[0]), 0.2f * k, 1e-5f);
    EXPECT_NEAR(std::fabs(body.vertices[1].pos[1]), 0.1f * k, 1e-5f);
    EXPECT_EQ(body.vertices[0].joint_ids[0], 0u);
    EXPECT_EQ(body.vertices[8].joint_ids[0], 1u);
}

TEST(BodyPieces, InwardPartsTurnAroundAndSpikesAndToriFaceOut) {
    BodyBuilder body;
    body.vertices.resize(3);
    body.vertices[0].pos = {0.0f, 0.0f, 1.0f};
    body.vertices[1].pos = {1.0f, 0.0f, 1.0f};
    body.vertices[2].pos = {0.0f, 1.0f, 1.0f};
    body.channels.resize(3);
    body.indices = {0, 2, 1};  // faces -z, away from an outside at +z
    finish_part_normals(body, 0, 0, V3{0.0f, 0.0f, 0.0f});
    EXPECT_EQ(body.indices, (std::vector<std::uint32_t>{0, 1, 2}));
    EXPECT_NEAR(body.vertices[0].normal[2], 1.0f, 1e-6f);

    BodyBuilder spike;
    body_spike(spike, {0.0f, 0.0f, 0.0f}, {0.0f, 2.0f, 0.0f}, 0.5f, 0.1f, 2, 0.3f, copy_color({0.5f, 0.9f, 1.0f}, 4),
               SkinBinding{{3, 0, 0, 0}, {1, 0, 0, 0}});
    ASSERT_EQ(spike.vertices.size(), 3u * 3u * 3u);  // raised to three sides
    for (std::size_t i = 0; i < spike.vertices.size(); i += 9) {
        EXPECT_EQ(spike.vertices[i].color, (Rgb{0.5f, 0.9f, 1.0f}));
        EXPECT_NEAR(spike.vertices[i + 6].color[0], 0.59f, 1e-6f);
        EXPECT_EQ(spike.vertices[i + 6].color[2], 1.0f);
        EXPECT_EQ(spike.vertices[i].joint_ids[0], 3u);
    }
    for (std::size_t i = 0; i < spike.vertices.size(); ++i) {
        const SkinnedVertex& v = spike.vertices[i];
        const V3 out{v.pos[0], v.pos[1] - 0.175f, v.pos[2]};
        EXPECT_GT(out[0] * v.normal[0] + out[1] * v.normal[1] + out[2] * v.normal[2], 0.0f) << i;
    }

    BodyBuilder torus;
    body_torus_ring(torus, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 3.0f}, 0.5f, 0.1f, 16, 8, unit_profile(),
                    copy_color({1.0f, 1.0f, 1.0f}, 2), single_joint_skin(0));
    ASSERT_EQ(torus.vertices.size(), 128u);
    for (const SkinnedVertex& v : torus.vertices) {
        const float flat = std::hypot(v.pos[0], v.pos[1] - 1.0f);
        const V3 core{v.pos[0] * 0.5f / flat, 1.0f + (v.pos[1] - 1.0f) * 0.5f / flat, 0.0f};
        const V3 out{v.pos[0] - core[0], v.pos[1] - core[1], v.pos[2] - core[2]};
        EXPECT_NEAR(std::hypot(out[0], out[1], out[2]), 0.1f, 1e-5f);
        EXPECT_GT(out[0] * v.normal[0] + out[1] * v.normal[1] + out[2] * v.normal[2], 0.0f);
    }
    BodyBuilder none;
    body_torus_ring(none, {}, {0.0f, 1.0f, 0.0f}, 1.0f, 0.1f, 0, 8, unit_profile(), copy_color({}, 1),
                    single_joint_skin(0));
    EXPECT_TRUE(none.vertices.empty());
}

TEST(BodySurface, SeededValueNoise) {
    // On a lattice node the value is that node's hash.
    const auto node = [](std::uint32_t i, std::uint32_t j, std::uint32_t k, std::uint32_t seed) {
        std::uint32_t h = (i * 0x8DA6B343u) ^ (j * 0xD8163841u) ^ (k * 0xCB1AB31Fu) ^ (seed * 0x9E3779B9u);
        h ^= h >> 13;
        h *= 0x5BD1E995u;
        h ^= h >> 15;
        return static_cast<float>(h & 0xFFFFu) / 65535.0f;
    };
    EXPECT_EQ(value_noise3_2ch({2.0f, -3.0f, 5.0f}, 1.0f, 7), node(2, static_cast<std::uint32_t>(-3), 5, 7));
    EXPECT_EQ(value_noise3_2ch({0.25f, 0.5f, 0.75f}, 8.0f, 7), value_noise3_2ch({2.0f, 4.0f, 6.0f}, 1.0f, 7));
    EXPECT_NE(value_noise3_2ch({0.3f, 0.1f, 0.2f}, 1.0f, 1), value_noise3_2ch({0.3f, 0.1f, 0.2f}, 1.0f, 2));
    // Floor, not truncation: halfway between the nodes -1 and 0 on x.
    const float mid = value_noise3_2ch({-0.5f, 0.0f, 0.0f}, 1.0f, 3);
    EXPECT_NEAR(mid, 0.5f * (node(static_cast<std::uint32_t>(-1), 0, 0, 3) + node(0, 0, 0, 3)), 1e-6f);
    for (int i = 0; i < 200; ++i) {
        const float x = static_cast<float>(i) * 0.731f - 50.0f;
        const float v = value_noise3_2ch({x, x * 0.37f, -x * 1.3f}, 3.1f, 11);
        EXPECT_GE(v, 0.0f);
        EXPECT_LE(v, 1.0f);
    }
}

TEST(SpeciesFigure, ZeekWheelAndBodyBindApartAndOnlyLightsGlow) {
    const SpeciesFigure zeek = *build_species_figure(SpeciesKind::Zeek);
    const std::uint32_t wheel = joint_index(zeek.skeleton, "wiel");
    const std::uint32_t trunk = joint_index(zeek.skeleton, "romp");
    for (std::size_t i = 0; i < zeek.vertices.size(); ++i) {
        const SkinnedVertex& v = zeek.vertices[i];
        const float radial = std::hypot(v.pos[1] - 0.33f, v.pos[2]);
        // The wheel comes first: tyre 72 x 12, rim 48 x 8, six spokes of nine
        // rings of 6 and two centres, hub 2 + 7 x 12 vertices; nothing after
        // it moves with the wheel.
        constexpr std::size_t WHEEL_VERTICES = 864 + 384 + 6 * 56 + 86;
        if (i < WHEEL_VERTICES) {
            EXPECT_EQ(v.joint_ids[0], wheel) << i;
            EXPECT_EQ(v.weights[0], 1.0f) << i;
        } else {
            for (int k = 0; k < 4; ++k) EXPECT_TRUE(v.joint_ids[k] != wheel || v.weights[k] == 0.0f) << i;
        }
        if (i >= WHEEL_VERTICES && v.pos[1] < 0.56f) EXPECT_EQ(v.joint_ids[0], trunk) << i;
        if (zeek.channels[i] == 4) {
            const bool stripe = std::fabs(v.pos[1] - 0.82f) < 0.03f;
            const bool hub = radial < 0.08f;
            const bool head = v.pos[1] > 0.85f;
            EXPECT_TRUE(stripe || hub || head) << i;
        }
    }
    // The untreaded rim torus plus the tyre's tube radius reach the ground.
    float lowest = 1.0f;
    for (const SkinnedVertex& v : zeek.vertices) lowest = std::min(lowest, v.pos[1]);
    EXPECT_LT(lowest, 0.0f);  // tread blocks bulge below the plain tyre's 0
    EXPECT_GT(lowest, -0.07f * 0.16f - 1e-4f);
}

TEST(SpeciesFigure, YsraBellProfileAndFloatingTendrils) {
    const V3 bottom = ysra_bell_shape({0.0f, -1.0f, 0.0f});
    EXPECT_NEAR(bottom[1] + 1.0f, 0.4f, 1e-6f);
    EXPECT_NEAR(bottom[0], 0.0f, 1e-6f);
    // A row boundary: exactly the row's height and radius (no ribs or lobes
    // where cos(8a) and cos(12a) vanish... pick a = 0 where both apply).
    const float d1 = -0.1f;
    const float flat = std::sqrt(1.0f - d1 * d1);
    const V3 edge = ysra_bell_shape({flat, d1, 0.0f});
    EXPECT_NEAR(edge[1] + 1.0f, 0.8f, 1e-6f);
    const float ribs = 1.0f + 0.07f * smoothstep01((d1 + 0.3f) / 0.1f) * smoothstep01((d1 + 0.08f) / -0.08f);
    const float lobes = 1.0f + 0.06f * smoothstep01((d1 + 0.08f) / 0.13f);
    EXPECT_NEAR(edge[0], 0.36f * ribs * lobes, 1e-6f);

    const SpeciesFigure ysra = *build_species_figure(SpeciesKind::Ysra);
    float lowest = 10.0f;
    for (const SkinnedVertex& v : ysra.vertices) lowest = std::min(lowest, v.pos[1]);
    EXPECT_GT(lowest, 0.2f);  // the tendril tips float about 0.25 m up
    EXPECT_LT(lowest, 0.26f);
}

// ---------------------------------------------------------------------------
// Humanoid species
// ---------------------------------------------------------------------------

TEST(HumanoidRig, NeutralProportionsKeepTheRigAndLegsReseatTheHips) {
    const Reference reference = make_reference();
    const Skeleton& base = reference.skeleton;
    const auto local = [](const Skeleton& sk, std::string_view name) {
        return sk.bones[bone_index(sk, name)].translation;
    };
    const std::array<float, 3> head = local(base, "head");
    const float ankle = bone_position(base, "footL")[1];
    HumanoidProportions neutral{1, 1, 1, 1, 1, 1, 1, head[0], head[1], head[2], 1, 1, 1, ankle};
    const HumanoidRig same = derive_humanoid_rig(base, neutral);
    EXPECT_NEAR(same.height_ratio, 1.0f, 1e-6f);
    for (std::size_t b = 0; b < base.bones.size(); ++b) {
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(same.skeleton.bones[b].translation[i], base.bones[b].translation[i], 1e-6f);
    }

    HumanoidProportions legs = neutral;
    legs[2] = 2.0f;   // thigh
    legs[3] = 2.0f;   // shin
    legs[4] = 1.5f;   // hip width
    legs[13] = 0.1f;  // ankle height
    const HumanoidRig tall = derive_humanoid_rig(base, legs);
    EXPECT_NEAR(bone_position(tall.skeleton, "footL")[1], 0.1f, 1e-5f);
    const std::array<float, 3> hip = local(tall.skeleton, "upperLegR");
    EXPECT_NEAR(hip[0], 1.5f * local(base, "upperLegR")[0], 1e-6f);
    EXPECT_EQ(hip[1], local(base, "upperLegR")[1]);
    EXPECT_NEAR(tall.height_ratio, bone_position(tall.skeleton, "hips")[1] / bone_position(base, "hips")[1], 1e-6f);
    EXPECT_GT(tall.height_ratio, 1.7f);
    // The inverse bind matrices follow the new rest pose.
    const std::vector<Mat4> rest = global_matrices(tall.skeleton, rest_pose(tall.skeleton));
    const std::uint32_t foot = bone_index(tall.skeleton, "footL");
    EXPECT_NEAR(tall.skeleton.inverse_bind[foot].at(3, 1), -rest[foot].at(3, 1), 1e-5f);

    const std::uint32_t hips = bone_index(base, "hips");
    const std::vector<AnimClip> scaled = retarget_reference_clips(reference.clips, hips, 2.0f);
    EXPECT_EQ(scaled[1].channels[0].keys[1][1], 2.0f * reference.clips[1].channels[0].keys[1][1]);
    EXPECT_EQ(scaled[1].channels[1].keys, reference.clips[1].channels[1].keys);  // arm rotation untouched
    EXPECT_EQ(panic_message([&] {
                  Skeleton no_neck = base;
                  no_neck.bones[bone_index(base, "neck")].name = "nek";
                  derive_humanoid_rig(no_neck, neutral);
              }),
              "skelet mist bot 'neck'");
}

TEST(HumanoidRig, HandsTakeTwoOrThreeFingersAndAThumb) {
    const Reference reference = make_reference();
    for (const int fingers : {2, 3}) {
        BodyBuilder body;
        hand_with_fingers(body, reference.skeleton, "R",
                          HandSizes{{0.035f, 0.016f, 0.04f}, 0.14f, 0.011f, 0.08f, 0.011f, fingers},
                          copy_color({0.5f, 0.5f, 0.5f}, 1));
        // A palm of 8 x 12, then per segment 11 rings of 8 and two centres.
        EXPECT_EQ(body.vertices.size(), 86u + static_cast<std::size_t>(fingers + 1) * 90u) << fingers;
        const std::uint32_t hand = joint_index(reference.skeleton, "handR");
        const std::uint32_t f1 = joint_index(reference.skeleton, "f1R");
        EXPECT_EQ(body.vertices[86].joint_ids, (std::array<std::uint32_t, 4>{hand, f1, 0, 0}));
        EXPECT_EQ(body.vertices[86].weights, (std::array<float, 4>{0.3f, 0.7f, 0.0f, 0.0f}));
    }
}

TEST(HumanoidRig, ExtraBonesOfTalqinAndVorrak) {
    const Reference reference = make_reference();
    const ReferenceRig rig = reference.rig();
    const SpeciesFigure talqin = *build_species_figure(SpeciesKind::Talqin, &rig);
    const std::uint32_t kam = joint_index(talqin.skeleton, "kam");
    EXPECT_EQ(kam, talqin.skeleton.joints.size() - 1);
    const V3 crest = bone_position(talqin.skeleton, "kam");
    std::size_t on_crest = 0;
    for (const SkinnedVertex& v : talqin.vertices) {
        // The crest fan rises well above and behind the head.
        if (v.pos[1] > crest[1] + 0.05f && v.pos[2] < crest[2]) {
            ++on_crest;
            EXPECT_EQ(v.joint_ids[0], kam);
            EXPECT_EQ(v.weights[0], 1.0f);
        }
    }
    EXPECT_GT(on_crest, 100u);

    const SpeciesFigure vorrak = *build_species_figure(SpeciesKind::Vorrak, &rig);
    const Skeleton& sk = vorrak.skeleton;
    EXPECT_EQ(sk.bones.size(), reference.skeleton.bones.size() + 8);
    EXPECT_EQ(sk.bones[sk.joints.back()].name, "hand2L");
    EXPECT_EQ(sk.bones[bone_index(sk, "upperArm2R")].translation, (std::array<float, 3>{0.08f, 0.0f, 0.0f}));
    EXPECT_EQ(sk.bones[bone_index(sk, "shoulder2L")].translation, (std::array<float, 3>{-0.27f, 0.12f, 0.05f}));
    const std::array<float, 3> forearm = sk.bones[bone_index(sk, "forearmR")].translation;
    const std::array<float, 3> forearm2 = sk.bones[bone_index(sk, "forearm2R")].translation;
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(forearm2[i], 0.8f * forearm[i]);
}

TEST(ClipLayers, LoopingSamplerAndCrowdClipCycles) {
    AnimClip clip;
    clip.name = "idle";
    clip.duration = 2.0f;
    clip.channels.push_back(AnimChannel{0, ChannelPath::Translation, {0.0f, 2.0f}, {{0, 0, 0, 0}, {2, 0, 0, 0}}});
    const Skeleton sk = specs_skeleton({{"wortel", std::nullopt, {}}});
    const ClipPoseFn loop = anim_clip_pose(clip, 2.0f);
    Pose pose = rest_pose(sk);
    loop(-0.5f, sk, pose);
    EXPECT_NEAR(pose[0].translation[0], 1.5f, 1e-6f);
    loop(4.5f, sk, pose);
    EXPECT_NEAR(pose[0].translation[0], 0.5f, 1e-6f);

    EXPECT_TRUE(bake_crowd_clips({}).empty());
    const auto cycles = [](std::vector<AnimClip> clips) {
        std::map<std::uint16_t, float> out;
        for (const SpeciesClip& c : bake_crowd_clips(clips)) out[c.clip_id] = c.seconds;
        return out;
    };
    clip.duration = 0.3f;
    EXPECT_EQ(cycles({clip}), (std::map<std::uint16_t, float>{{0, 0.5f},
                                                               {4, 0.5f},
                                                               {5, 4.0f},
                                                               {6, 6.0f},
                                                               {8, 0.5f},
                                                               {9, 8.0f},
                                                               {11, 9.0f},
                                                               {12, 5.0f},
                                                               {13, 7.0f},
                                                               {14, 0.5f},
                                                               {15, 4.0f},
                                                               {16, 0.5f},
                                                               {18, 0.5f}}));
    clip.duration = 1.7f;
    const std::map<std::uint16_t, float> long_idle = cycles({clip});
    EXPECT_FLOAT_EQ(long_idle.at(5), 3.4f);
    EXPECT_FLOAT_EQ(long_idle.at(6), 6.8f);
    clip.name = "walk";
    clip.duration = 0.1f;
    const std::map<std::uint16_t, float> walk_only = cycles({clip});
    EXPECT_EQ(walk_only.at(0), 0.5f);  // the first clip serves as idle
    EXPECT_EQ(walk_only.at(1), 0.2f);
    EXPECT_EQ(walk_only.count(2), 0u);
    EXPECT_EQ(walk_only.at(17), 0.5f);  // waving on the walk clip
}

TEST(ClipLayers, SpeciesMotionOnTopOfTheBaseClip) {
    const Reference reference = make_reference();
    const ReferenceRig rig = reference.rig();
    const SpeciesFigure talqin = *build_species_figure(SpeciesKind::Talqin, &rig);
    const SpeciesFigure grax = *build_species_figure(SpeciesKind::Grax, &rig);
    const SpeciesFigure vorrak = *build_species_figure(SpeciesKind::Vorrak, &rig);
    const auto base = [](float, const Skeleton&, Pose&) { return Mat4{}; };

    // Talqin at clip 7: the base pose and root unchanged.
    Pose pose = rest_pose(talqin.skeleton);
    const Mat4 root = species_layer(SpeciesLayer::Talqin, base, 7, 1.0f)(0.3f, talqin.skeleton, pose);
    EXPECT_EQ(pose, rest_pose(talqin.skeleton));
    EXPECT_EQ(root.m, Mat4{}.m);

    // Grax walking a quarter in: hips 4 degrees about y and 9 about z.
    pose = rest_pose(grax.skeleton);
    species_layer(SpeciesLayer::Grax, base, CLIP_WALK, 2.0f)(0.5f, grax.skeleton, pose);
    const std::uint32_t hips = bone_index(grax.skeleton, "hips");
    EXPECT_LT(angle_between(pose[hips].rotation, quat_euler_deg(0.0f, 4.0f, 9.0f)), 0.01f);

    // Vorrak sitting: raised by 0.12, the second forearms bent.
    pose = rest_pose(vorrak.skeleton);
    const Mat4 lifted = species_layer(SpeciesLayer::Vorrak, base, CLIP_SIT, 1.0f)(0.0f, vorrak.skeleton, pose);
    EXPECT_NEAR(lifted.at(3, 1), 0.12f, 1e-6f);
    const std::uint32_t fore2 = bone_index(vorrak.skeleton, "forearm2R");
    EXPECT_GT(angle_between(pose[fore2].rotation, vorrak.skeleton.bones[fore2].rotation), 70.0f);

    const Skeleton bare = specs_skeleton({{"wortel", std::nullopt, {}}});
    Pose small = rest_pose(bare);
    EXPECT_EQ(panic_message([&] { species_layer(SpeciesLayer::Grax, base, CLIP_WALK, 1.0f)(0.1f, bare, small); }),
              "grax-bot");
}

TEST(BodySurface, KuvaarBodySkinBlendsAlongItsLength) {
    const SkinFn skin = kuvaar_body_skin(1, 3);
    EXPECT_EQ(skin({0.0f, 1.0f, -0.5f}), (SkinBinding{{1, 0, 0, 0}, {1, 0, 0, 0}}));
    EXPECT_EQ(skin({0.0f, 1.0f, -0.95f}), (SkinBinding{{3, 0, 0, 0}, {1, 0, 0, 0}}));
    EXPECT_NEAR(skin({0.0f, 1.0f, -0.725f}).weights[1], 0.5f, 1e-5f);
    // The Vorrak's scales: centre 0, rim 1, never past it.
    for (int i = 0; i < 100; ++i) {
        const float a = static_cast<float>(i) * 0.173f;
        const V3 d = normalize_or_zero({std::sin(a), std::cos(1.7f * a), std::cos(a)});
        const float h = vorrak_scale_measure(d);
        EXPECT_GE(h, 0.0f);
        EXPECT_LE(h, 1.0f);
    }
    EXPECT_NEAR(vorrak_scale_measure({0.0f, -0.3f / 2.2f, -1.0f}), 0.0f, 1e-2f);
}

// ---------------------------------------------------------------------------
// Crowd postures
// ---------------------------------------------------------------------------

namespace {

// Model-space joint origins of a clip's frame with its root applied.
std::vector<std::array<float, 3>> posed_joints(const Skeleton& sk, const SpeciesClip& clip, float t) {
    Pose pose = rest_pose(sk);
    const Mat4 root = clip.pose(t, sk, pose);
    std::vector<std::array<float, 3>> out;
    for (const Mat4& g : global_matrices(sk, pose)) {
        out.push_back(procmesh::transform_point(root, {g.at(3, 0), g.at(3, 1), g.at(3, 2)}));
    }
    return out;
}

std::array<float, 3> joint_of(const Skeleton& sk, const std::vector<std::array<float, 3>>& joints,
                              std::string_view name) {
    return joints[bone_index(sk, name)];
}

const SpeciesClip& clip_with(const std::vector<SpeciesClip>& clips, std::uint16_t id) {
    for (const SpeciesClip& c : clips) {
        if (c.clip_id == id) return c;
    }
    ADD_FAILURE() << "no clip " << id;
    return clips.front();
}

}  // namespace

TEST(CrowdPostures, BakeOrderAndEveryIdFiniteAndSeamless) {
    const Reference reference = make_reference();
    const std::vector<SpeciesClip> plain = bake_crowd_clips(reference.clips);
    std::vector<std::uint16_t> order;
    for (const SpeciesClip& c : plain) order.push_back(c.clip_id);
    EXPECT_EQ(order, (std::vector<std::uint16_t>{0, 1, 2, 3, 4, 5, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 6}));

    const ReferenceRig rig = reference.rig();
    struct Set {
        std::string name;
        const Skeleton* skeleton;
        const std::vector<SpeciesClip>* clips;
    };
    std::vector<SpeciesFigure> figures;
    for (SpeciesKind kind : {SpeciesKind::Vorrak, SpeciesKind::Talqin, SpeciesKind::Grax}) {
        figures.push_back(*build_species_figure(kind, &rig));
    }
    std::vector<Set> sets{{"reference", &reference.skeleton, &plain}};
    for (const SpeciesFigure& f : figures) {
        sets.push_back({std::string(SPECIES_DISPLAY_NAMES[static_cast<std::size_t>(f.kind)]), &f.skeleton, &f.clips});
    }
    for (const Set& set : sets) {
        for (const SpeciesClip& clip : *set.clips) {
            if (clip.clip_id < CLIP_SIT) continue;
            SCOPED_TRACE(set.name + " clip " + std::to_string(clip.clip_id));
            std::vector<float> times = bake_times(clip);
            times.push_back(clip.seconds);
            std::vector<std::array<float, 3>> previous;
            // The fight's beats and the rider's five seats change at once.
            const bool smooth = clip.clip_id != CLIP_FIGHT && clip.clip_id != CLIP_RIDER;
            for (float t : times) {
                const std::vector<std::array<float, 3>> joints = posed_joints(*set.skeleton, clip, t);
                for (const auto& p : joints) {
                    for (float v : p) ASSERT_TRUE(std::isfinite(v)) << "at " << t;
                }
                if (smooth && !previous.empty()) {
                    for (std::size_t b = 0; b < joints.size(); ++b) {
                        ASSERT_LT(distance(previous[b], joints[b]), 0.12f)
                            << set.skeleton->bones[b].name << " at " << t;
                    }
                }
                previous = joints;
            }
            const auto start = posed_joints(*set.skeleton, clip, 0.0f);
            const auto end = posed_joints(*set.skeleton, clip, clip.seconds);
            for (std::size_t b = 0; b < start.size(); ++b) {
                // Short legs dangle from the bench with a 4.5 s swing, which
                // the snack's 5 s cycle cuts off.
                const std::string& name = set.skeleton->bones[b].name;
                if (clip.clip_id == CLIP_BENCH_SNACK && name.starts_with("foot")) continue;
                EXPECT_LT(distance(start[b], end[b]), 2e-3f) << set.skeleton->bones[b].name;
            }
        }
    }
}

TEST(CrowdPostures, EachPostureHasItsDefiningShape) {
    const Reference reference = make_reference();
    const Skeleton& sk = reference.skeleton;
    const std::vector<SpeciesClip> clips = bake_crowd_clips(reference.clips);
    const auto at = [&](std::uint16_t id, float t) { return posed_joints(sk, clip_with(clips, id), t); };
    const auto y_of = [&](const std::vector<std::array<float, 3>>& j, std::string_view name) {
        return joint_of(sk, j, name)[1];
    };

    // Sitting on the ground, in a car seat and on a bench: the hips' height.
    EXPECT_NEAR(y_of(at(CLIP_SIT, 0.3f), "hips"), 0.16f, 1e-4f);
    for (std::uint16_t id : {CLIP_SEAT_DRIVER, CLIP_SEAT_PASSENGER}) {
        const auto j = at(id, 1.0f);
        EXPECT_LT(distance(joint_of(sk, j, "hips"), {0.0f, 0.45f, 0.0f}), 1e-4f) << id;
        // Knees forward of the hips, feet below the knees.
        EXPECT_GT(joint_of(sk, j, "lowerLegL")[2], 0.2f) << id;
    }
    for (std::uint16_t id : {CLIP_BENCH_LOOK, CLIP_BENCH_SNACK}) {
        const auto j = at(id, 0.0f);
        EXPECT_NEAR(y_of(j, "hips"), 0.6f, 1e-4f) << id;
        // The hands rest on the knees at first.
        EXPECT_LT(distance(joint_of(sk, j, "handR"), joint_of(sk, j, "lowerLegR")), 0.3f) << id;
    }
    // The snack: the right hand at the mouth between 1.25 and 2.5 s.
    {
        const auto j = at(CLIP_BENCH_SNACK, 1.9f);
        EXPECT_LT(distance(joint_of(sk, j, "handR"), joint_of(sk, j, "head")), 0.2f);
    }
    // Wall lean: back tilted, right foot raised against the wall.
    {
        const auto j = at(CLIP_WALL_LEAN, 0.0f);
        EXPECT_LT(joint_of(sk, j, "head")[2], -0.1f);
        EXPECT_GT(y_of(j, "footR"), y_of(j, "footL") + 0.1f);
    }
    // Lying on the back: the head low, towards -z.
    {
        const auto j = at(CLIP_LIE, 0.0f);
        EXPECT_LT(y_of(j, "head"), 0.3f);
        EXPECT_LT(joint_of(sk, j, "head")[2], -1.2f);
    }
    // Fight: fists before the chin in guard, then kneeling on the knees.
    {
        const auto guard = at(CLIP_FIGHT, 0.5f);
        for (std::string_view hand : {"handL", "handR"}) {
            EXPECT_GT(joint_of(sk, guard, hand)[2], 0.12f) << hand;
            EXPECT_GT(y_of(guard, hand), 1.2f) << hand;
        }
        const auto kneel = at(CLIP_FIGHT, 3.8f);
        EXPECT_NEAR(std::min(y_of(kneel, "lowerLegL"), y_of(kneel, "lowerLegR")), 0.06f, 1e-4f);
        EXPECT_GT(y_of(kneel, "handL"), y_of(kneel, "head"));
    }
    // Rider on the first motorbike: hips on the saddle, hands on the grips.
    {
        const auto j = at(CLIP_RIDER, 0.05f);
        const MotorSockets& bike = motor_socket_table()[0];
        const std::array<float, 3> shift = procmesh::sub(bike.saddle, {0.0f, 0.45f, 0.0f});
        const auto on_bike = [&](std::string_view name) { return procmesh::add(joint_of(sk, j, name), shift); };
        EXPECT_LT(distance(on_bike("hips"), bike.saddle), 1e-4f);
        EXPECT_LT(distance(on_bike("handR"), bike.grips[0]), 0.02f);
        EXPECT_LT(distance(on_bike("handL"), bike.grips[1]), 0.02f);
        EXPECT_LT(distance(on_bike("footR"), bike.pegs[0]), 0.05f);
    }
    // Waving: the right hand above the shoulder, on both wave clips.
    for (std::uint16_t id : {CLIP_WALK_WAVE, CLIP_WAVE}) {
        const auto j = at(id, 0.2f);
        EXPECT_GT(y_of(j, "handR"), y_of(j, "upperArmR") + 0.2f) << id;
        EXPECT_LT(y_of(j, "handL"), y_of(j, "upperArmL")) << id;
    }
    // Talking moves both arms off the idle; looking around turns the head.
    {
        Pose idle = rest_pose(sk);
        clip_with(clips, CLIP_IDLE).pose(0.25f, sk, idle);
        Pose look = rest_pose(sk);
        clip_with(clips, CLIP_LOOK).pose(0.25f, sk, look);
        const std::uint32_t head = bone_index(sk, "head");
        EXPECT_NEAR(angle_between(idle[head].rotation, look[head].rotation), 48.0f, 1.0f);
        Pose talk = rest_pose(sk);
        clip_with(clips, CLIP_TALK).pose(0.25f, sk, talk);
        for (std::string_view arm : {"upperArmR", "forearmR", "upperArmL", "forearmL"}) {
            const std::uint32_t b = bone_index(sk, arm);
            EXPECT_GT(angle_between(idle[b].rotation, talk[b].rotation), 10.0f) << arm;
        }
    }
}

TEST(CrowdPostures, ArmReachAndFightBeats) {
    const Reference reference = make_reference();
    const Skeleton& sk = reference.skeleton;
    // Within reach the hand lands on the target; beyond it the arm points
    // straight at it.
    Pose pose = rest_pose(sk);
    solve_arm_ik(sk, pose, "R", {0.3f, 1.2f, 0.3f}, quat_x_deg(0.0f));
    EXPECT_LT(distance(*bone_model_position(sk, pose, "handR"), {0.3f, 1.2f, 0.3f}), 1e-4f);
    const Pose rest = rest_pose(sk);
    const std::array<float, 3> shoulder = *bone_model_position(sk, rest, "upperArmR");
    const float reach = distance(shoulder, *bone_model_position(sk, rest, "forearmR")) +
                        distance(*bone_model_position(sk, rest, "forearmR"), *bone_model_position(sk, rest, "handR"));
    solve_arm_ik(sk, pose, "R", {0.18f, 1.38f, 2.0f}, quat_x_deg(0.0f));
    const std::array<float, 3> hand = *bone_model_position(sk, pose, "handR");
    EXPECT_NEAR(hand[0], shoulder[0], 1e-4f);
    EXPECT_NEAR(hand[2] - shoulder[2], reach - 0.001f, 1e-4f);

    struct Beat {
        float t;
        std::uint32_t key;
        float progress;
    };
    for (const Beat& b : {Beat{1.0f, 1, 0.0f}, Beat{3.99f, 5, 0.982f}, Beat{-3.0f, 1, 0.0f}, Beat{NAN, 0, 0.0f}}) {
        const FightBeat got = fight_beat(b.t);
        EXPECT_EQ(got.key, b.key) << b.t;
        EXPECT_NEAR(got.progress, b.progress, 1e-3f) << b.t;
    }
    // A rig without hips sits as if they were 0.9 m up.
    const Skeleton bare = specs_skeleton({{"wortel", std::nullopt, {}}});
    Pose bare_pose = rest_pose(bare);
    EXPECT_NEAR(apply_rest_pose(bare, bare_pose, RestKind::SitGround).at(3, 1), -0.74f, 1e-6f);
    EXPECT_NEAR(apply_rest_pose(bare, bare_pose, RestKind::SitSeat).at(3, 1), -0.3f, 1e-6f);
}
