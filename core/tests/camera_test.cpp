// Camera matrices and the aim pick, and the follow camera: the crosshair's
// ground point, the projection's planes, the camera's placement, smoothing
// and ground clearance.
#include "core/camera/camera_matrices.h"

#include <gtest/gtest.h>

#include <cmath>

#include <glm/geometric.hpp>
#include <glm/vec4.hpp>

#include "core/camera/follow_camera.h"
#include "core/locomotion/player_controller.h"
#include "core/planet/planet_ground.h"

namespace cam = mirt::core::camera;
namespace lc = mirt::core::locomotion;
using mirt::core::PlanetGround;

namespace {

PlanetGround hilly_ground() {
    PlanetGround g;
    g.radius = 320.0;
    g.amplitude = 6.0;
    return g;
}

double clearance(const PlanetGround& g, const glm::dvec3& p) {
    return glm::length(p) - g.surface_height_at(glm::normalize(p));
}

// The follow camera of a player standing at `dir` with `pitch`.
cam::FollowCamera placed_camera(const PlanetGround& g, const glm::dvec3& dir, double pitch,
                                cam::FollowSubject* out = nullptr) {
    const lc::LocomotionTuning tuning;
    lc::PlayerController p = lc::PlayerController::new_on_sphere(dir, tuning);
    p.pitch = pitch;
    cam::FollowCamera c;
    c.view_fov = 55.0;
    const cam::FollowSubject s = cam::follow_subject(p);
    c.update(cam::CameraSettings{}, g, s, 0.0);
    if (out != nullptr) *out = s;
    return c;
}

}  // namespace

// [SECTION] Camera matrices

TEST(CameraMatrices, AimPickHitsTheGroundUnderTheCrosshair) {
    const PlanetGround g = hilly_ground();
    struct Case {
        glm::dvec3 dir;
        double pitch;
        glm::dvec2 crosshair;
    };
    const Case cases[] = {
        {{0.0, 1.0, 0.0}, 0.34, {0.0, 0.0}},
        {{0.6, 0.8, 0.0}, 0.7, {0.0, 0.0}},
        {{-0.3, -0.2, 0.9}, 0.5, {0.0, -0.3}},
        {{0.0, 0.0, -1.0}, 0.2, {0.2, -0.5}},
    };
    for (const Case& c : cases) {
        const cam::FollowCamera fc = placed_camera(g, glm::normalize(c.dir), c.pitch);
        cam::CameraView v;
        v.eye = fc.eye_pos;
        v.target = fc.look_at;
        v.up = fc.up_dir;
        v.fov = fc.view_fov;
        v.width = 960.0;
        v.height = 600.0;
        const cam::CameraMatrices m = cam::camera_matrices(v);
        const cam::Ray ray = cam::screen_ray(m, c.crosshair);
        const auto hit = cam::pick_ground(g, ray, 500.0);
        ASSERT_TRUE(hit.has_value()) << c.pitch;
        EXPECT_NEAR(clearance(g, *hit), 0.0, 1e-3) << "on the ground";
        // The point projects back under the crosshair, in front of the eye.
        const glm::dvec4 clip = glm::dmat4(m.projection) * glm::dmat4(m.view) * glm::dvec4(*hit, 1.0);
        ASSERT_GT(clip.w, 0.0);
        EXPECT_NEAR(clip.x / clip.w, c.crosshair.x, 1e-3);
        EXPECT_NEAR(clip.y / clip.w, c.crosshair.y, 1e-3);
    }
}

TEST(CameraMatrices, SkyHasNoGroundPoint) {
    const PlanetGround g = hilly_ground();
    const cam::Ray up{{0.0, 400.0, 0.0}, {0.0, 1.0, 0.0}};
    EXPECT_FALSE(cam::pick_ground(g, up, 500.0).has_value());
}

TEST(CameraMatrices, ProjectionPlanesAndAspect) {
    struct Case {
        double width, height;
        double aspect;  // the one applied
    };
    for (const Case c : {Case{1600.0, 800.0, 2.0}, Case{300.0, 0.0, 300.0}}) {
        cam::CameraView v;
        v.fov = 90.0;
        v.width = c.width;
        v.height = c.height;
        const cam::CameraMatrices m = cam::camera_matrices(v);
        EXPECT_NEAR(m.projection[1][1], 1.0f, 1e-6f);
        EXPECT_NEAR(m.projection[0][0], 1.0 / c.aspect, 1e-6) << c.height;
    }
    // Depth 0 at the near plane and 1 at the far plane, looking down -z.
    cam::CameraView v;
    v.eye = {0.0, 0.0, 0.0};
    v.target = {0.0, 0.0, -1.0};
    const cam::CameraMatrices m = cam::camera_matrices(v);
    const auto depth = [&](float z) {
        const glm::vec4 c = m.projection * m.view * glm::vec4(0.0f, 0.0f, -z, 1.0f);
        return c.z / c.w;
    };
    EXPECT_NEAR(depth(cam::NEAR_PLANE), 0.0f, 1e-5f);
    EXPECT_NEAR(depth(2500.0f), 1.0f, 1e-5f);
    EXPECT_EQ(cam::command_view_far_plane(100.0, {0.0, 10.0, 0.0}), 2500.0);
    EXPECT_NEAR(cam::command_view_far_plane(3000.0, {0.0, 3100.0, 0.0}), 6400.0, 1e-9);
}

TEST(CameraMatrices, LensOffsetShiftsTheImageUp) {
    cam::CameraView v;
    v.height = 600.0;
    v.lens_offset = 30.0f;
    v.scale_factor = 2.0f;
    EXPECT_NEAR(cam::camera_matrices(v).projection[2][1], -0.2f, 1e-6f);
    v.lens_offset = 0.0005f;
    EXPECT_EQ(cam::camera_matrices(v).projection[2][1], 0.0f);
}

// [SECTION] Follow camera

TEST(FollowCamera, NeverBelowTheGround) {
    const PlanetGround g = hilly_ground();
    struct Case {
        glm::dvec3 dir;
        double pitch;
    };
    const Case cases[] = {
        {{0.0, 1.0, 0.0}, -0.35}, {{1.0, 0.2, 0.0}, -0.35}, {{0.2, -1.0, 0.4}, 0.0},
        {{-0.7, 0.1, 0.7}, -0.85}, {{0.0, 0.0, 1.0}, 0.7},
    };
    for (const Case& c : cases) {
        const cam::FollowCamera fc = placed_camera(g, glm::normalize(c.dir), c.pitch);
        EXPECT_GE(clearance(g, fc.eye_pos), 0.8 - 1e-9) << c.pitch;
    }
}

TEST(FollowCamera, FirstUpdatePlacesTheEyeBehindAndAboveThenSmooths) {
    const PlanetGround g = hilly_ground();
    cam::FollowSubject s;
    cam::FollowCamera c = placed_camera(g, {0.0, 1.0, 0.0}, 0.34, &s);
    const double surf = g.surface_height_at(s.up);
    // 6.6 m behind, 2.3 + 3.4·pitch above the ground.
    const glm::dvec3 goal = s.up * (surf + 2.3 + 3.4 * 0.34) - s.facing * 6.6;
    EXPECT_NEAR(glm::length(c.eye_pos - goal), 0.0, 1e-9);
    EXPECT_EQ(c.up_dir, s.up);
    EXPECT_TRUE(c.initialised);

    // Moving the player 1 m ahead: one 60 Hz update covers 1 − e^(−1/6) of the way.
    cam::FollowSubject moved = s;
    moved.up = glm::normalize(s.up * surf + s.facing * 1.0);
    const glm::dvec3 before = c.eye_pos;
    c.update(cam::CameraSettings{}, g, moved, 1.0 / 60.0);
    cam::FollowCamera direct;
    direct.update(cam::CameraSettings{}, g, moved, 0.0);
    const double share = glm::length(c.eye_pos - before) / glm::length(direct.eye_pos - before);
    EXPECT_NEAR(share, 1.0 - std::exp(-10.0 / 60.0), 1e-3);
}

TEST(FollowCamera, JumpRaisesTheEyeBySixtyPercentOnLandAndFullyInFlight) {
    const PlanetGround g = hilly_ground();
    struct Case {
        bool jetpack;
        double rise;
    };
    for (const Case c : {Case{false, 0.6}, Case{true, 1.0}}) {
        cam::FollowSubject s;
        s.up = {0.0, 1.0, 0.0};
        s.facing = {0.0, 0.0, -1.0};
        cam::FollowCamera ground_cam;
        ground_cam.update(cam::CameraSettings{}, g, s, 0.0);
        s.feet_height = 1.0;
        s.jetpack = c.jetpack;
        cam::FollowCamera air_cam;
        air_cam.update(cam::CameraSettings{}, g, s, 0.0);
        // The look-at point carries the lift alone (no flight blend on a first update).
        EXPECT_NEAR(glm::length(air_cam.look_at) - glm::length(ground_cam.look_at), c.rise, 1e-9)
            << c.jetpack;
    }
}
