// Cinematic playback: the events of the scene clock across shots, cues at
// the edges, the frame's camera, fades, poses and missing anchors.
#include "core/cinematics/cinematic_player.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <set>
#include <string>

namespace cn = mirt::core::cinematics;

namespace {

cn::Shot shot(double duration, std::vector<cn::TimedCue> cues = {}) {
    cn::Shot s;
    s.duration = duration;
    s.eye = {"a", {0.0, 0.0, 0.0}};
    s.eye_end = {"a", {10.0, 0.0, 0.0}};
    s.look = {"b", {0.0, 1.0, 0.0}};
    s.fov = 40.0;
    s.cues = std::move(cues);
    return s;
}

cn::ActorPose pose(std::string actor) {
    cn::ActorPose p;
    p.actor = std::move(actor);
    return p;
}

cn::TimedCue action_at(double at, std::string name) { return {at, cn::ActionCue{std::move(name)}}; }

// The events as short texts: "start", "cue <name>", "end <id>".
std::vector<std::string> texts(const cn::CinematicPlayer& p) {
    std::vector<std::string> out;
    for (const cn::CinematicEvent& e : p.events) {
        if (std::holds_alternative<cn::ShotStart>(e)) {
            out.push_back("start");
        } else if (const auto* c = std::get_if<cn::CueFired>(&e)) {
            out.push_back("cue " + std::get<cn::ActionCue>(c->cue).name);
        } else {
            out.push_back("end " + std::get<cn::SceneEnd>(e).id);
        }
    }
    return out;
}

cn::Anchors anchors() {
    cn::Anchors a;
    a["a"] = cn::AnchorFrame{{0.0, 100.0, 0.0}, {1.0, 0.0, 0.0}, {0.0, 0.0, 1.0}, {0.0, -1.0, 0.0}};
    a["b"] = cn::AnchorFrame{{5.0, 0.0, 0.0}};
    return a;
}

TEST(Cinematic, OneLargeStepCrossesShotsWithTheirStartsAndCuesInOrder) {
    cn::CinematicPlayer p(cn::Scene{"s", 0.0, 0.0, {shot(2.0, {action_at(1.0, "x")}), shot(2.0, {action_at(0.5, "y")})}, 1, ""});
    p.advance(5.0);
    EXPECT_EQ(texts(p), (std::vector<std::string>{"start", "cue x", "start", "cue y", "end s"}));
    EXPECT_DOUBLE_EQ(p.scene_time, 4.0);
    EXPECT_TRUE(p.finished);
    p.events.clear();
    p.advance(1.0);
    EXPECT_TRUE(p.events.empty());
    const cn::Anchors a = anchors();
    EXPECT_FALSE(p.frame(&a)) << "no frame after the end";
}

TEST(Cinematic, CuesAtZeroAndAtTheShotsEndFire) {
    cn::CinematicPlayer p(cn::Scene{"s", 0.0, 0.0, {shot(1.0, {action_at(0.0, "first"), action_at(1.0, "last")}), shot(1.0)}, 1, ""});
    p.advance(0.0);
    EXPECT_EQ(texts(p), (std::vector<std::string>{"start", "cue first"}));
    p.advance(1.0);
    EXPECT_EQ(texts(p), (std::vector<std::string>{"start", "cue first", "cue last"}))
        << "the shot changes with nothing left to spend: the next start waits";
    EXPECT_EQ(p.shot_index, 1u);
    p.advance(-1.0);
    p.advance(std::nan(""));
    EXPECT_EQ(p.events.size(), 3u);
}

TEST(Cinematic, TheFrameEasesTheCameraAndFades) {
    cn::Scene scene{"s", 0.6, 1.0, {shot(2.0), shot(2.0)}, 1, ""};
    scene.shots[0].look_end.reset();
    cn::CinematicPlayer p(scene);
    const cn::Anchors a = anchors();
    p.advance(0.0);
    auto f = p.frame(&a);
    ASSERT_TRUE(f);
    EXPECT_DOUBLE_EQ(f->fade, 1.0);
    EXPECT_EQ(f->eye, glm::dvec3(0.0, 100.0, 0.0));
    EXPECT_EQ(f->up, glm::dvec3(0.0, 0.0, 1.0)) << "the eye anchor's Y axis";
    p.advance(1.0);
    f = p.frame(&a);
    EXPECT_DOUBLE_EQ(f->fade, 0.0);
    EXPECT_DOUBLE_EQ(f->eye.x, 5.0) << "halfway with the smoothstep";
    EXPECT_EQ(f->look, glm::dvec3(5.0, 1.0, 0.0)) << "no look_end: looks at look";
    p.advance(2.5);
    f = p.frame(&a);
    EXPECT_NEAR(f->fade, 0.5, 1e-12) << "half a second before the end of a 1 s fade-out";
    EXPECT_EQ(f->shot_index, 1u);
}

TEST(Cinematic, PosesBlendBonesFromZeroAndAMissingAnchorDropsTheFrame) {
    cn::Shot s = shot(2.0);
    cn::PoseTrack track;
    track.from = {"player", {0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, {{"head", {10.0, 0.0, 0.0}}}};
    track.to = {"player", {2.0, 0.0, 0.0}, {0.0, 90.0, 0.0}, {{"head", {20.0, 0.0, 0.0}}, {"neck", {0.0, 8.0, 0.0}}}};
    s.poses.push_back(track);
    cn::CinematicPlayer p(cn::Scene{"s", 0.0, 0.0, {s}, 1, ""});
    p.advance(1.0);
    const cn::Anchors a = anchors();
    const auto f = p.frame(&a);
    ASSERT_TRUE(f);
    ASSERT_EQ(f->poses.size(), 1u);
    const cn::PoseFrame& pose = f->poses[0];
    EXPECT_EQ(pose.offset.x, 1.0);
    ASSERT_EQ(pose.bones.size(), 3u) << "head from both maps, then neck";
    EXPECT_EQ(pose.bones[0].second.x, 15.0);
    EXPECT_EQ(pose.bones[1].second.x, 15.0);
    EXPECT_EQ(pose.bones[2].second.y, 4.0) << "a bone only in to's map blends from zero";

    cn::Anchors without_b = a;
    without_b.erase("b");
    EXPECT_FALSE(p.frame(&without_b));
    EXPECT_FALSE(p.frame(nullptr));
}

TEST(Cinematic, SkipEndsOnceWithTheSkippedFlag) {
    cn::CinematicPlayer p(cn::Scene{"s", 0.0, 0.0, {shot(2.0)}, 1, ""});
    p.advance(0.5);
    p.events.clear();
    p.skip();
    p.skip();
    ASSERT_EQ(p.events.size(), 1u);
    const auto& end = std::get<cn::SceneEnd>(p.events[0]);
    EXPECT_EQ(end.id, "s");
    EXPECT_TRUE(end.skipped);
    p.advance(5.0);
    EXPECT_EQ(p.events.size(), 1u) << "a finished scene queues nothing more";
}

TEST(Cinematic, ValidationNamesTheFirstFault) {
    struct Case {
        const char* name;
        void (*change)(cn::Scene&);
        std::optional<std::string> error;
    };
    const Case cases[] = {
        {"sound", [](cn::Scene&) {}, std::nullopt},
        {"version", [](cn::Scene& s) { s.version = 2; s.fade_out = -1.0; }, "invalid cinematic header"},
        {"no shots", [](cn::Scene& s) { s.shots.clear(); }, "invalid cinematic header"},
        {"fade", [](cn::Scene& s) { s.fade_out = -1.0; s.shots[0].fov = 1.0; }, "invalid fade"},
        {"fov 15 passes", [](cn::Scene& s) { s.shots[0].fov = 15.0; }, std::nullopt},
        {"fov", [](cn::Scene& s) { s.shots[0].fov = 14.9; }, "s: invalid duration/lens"},
        {"aperture while off", [](cn::Scene& s) { s.shots[0].depth_of_field.f_stop = 0.5; }, "invalid depth of field aperture"},
        {"anchor", [](cn::Scene& s) { s.shots[0].look.anchor.clear(); }, "invalid anchor"},
        {"cue at the end", [](cn::Scene& s) { s.shots[0].cues = {action_at(2.0, "x")}; }, "invalid cue order/time"},
        {"cues at one time", [](cn::Scene& s) { s.shots[0].cues = {action_at(1.0, "x"), action_at(1.0, "y")}; }, std::nullopt},
        {"pose actor", [](cn::Scene& s) { s.shots[0].poses = {{pose(""), pose("")}}; }, "pose actor mismatch"},
        {"pose value", [](cn::Scene& s) {
             cn::ActorPose bad = pose("player");
             bad.offset.y = NAN;
             s.shots[0].poses = {{bad, pose("player")}};
         }, "invalid pose"},
    };
    for (const Case& c : cases) {
        cn::Scene scene{"s", 0.0, 0.0, {shot(2.0)}, 1, ""};
        scene.shots[0].depth_of_field.f_stop = 2.0;
        c.change(scene);
        EXPECT_EQ(cn::validate_cinematic_scene(scene), c.error) << c.name;
    }
    cn::Scene scene{"s", 0.0, 0.0, {shot(2.0)}, 1, ""};
    scene.shots[0].look_end = cn::Point{"c", {}};
    EXPECT_EQ(cn::cinematic_required_anchors(scene), (std::set<std::string, std::less<>>{"a", "b", "c"}));
}

}  // namespace
