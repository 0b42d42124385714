// Player locomotion on a sphere: walking forward along the great circle on
// the ground, the great-circle mover, jumps, landings and noclip.
#include "core/locomotion/player_controller.h"

#include <gtest/gtest.h>

#include <cmath>

#include <glm/geometric.hpp>

#include "core/input/input_state.h"
#include "core/planet/planet_ground.h"

namespace lc = mirt::core::locomotion;
using mirt::core::PlanetGround;
using mirt::core::input::InputState;

namespace {

constexpr double DT = 1.0 / 60.0;
constexpr double GROUND_TOLERANCE = 0.001;  // m: the controller's "standing" margin

// A noise-relief planet of 320 m with 6 m of relief.
PlanetGround hilly_ground() {
    PlanetGround g;
    g.radius = 320.0;
    g.amplitude = 6.0;
    return g;
}

}  // namespace

TEST(Locomotion, HoldingForwardWalksAlongTheSphereOnTheGround) {
    const PlanetGround ground = hilly_ground();
    const lc::LocomotionTuning tuning;
    const glm::dvec3 start = glm::normalize(glm::dvec3(0.3, 1.0, -0.2));
    lc::PlayerController p = lc::PlayerController::new_on_sphere(start, tuning);
    InputState input = InputState::with_defaults();
    input.set_key("KeyW", true);

    const glm::dvec3 heading = p.forward;
    glm::dvec3 previous = p.up;
    for (int frame = 0; frame < 60; ++frame) {
        p.step(tuning, ground, input, DT);
        EXPECT_NEAR(glm::length(p.up), 1.0, 1e-9) << frame;
        EXPECT_NEAR(glm::dot(p.forward, p.up), 0.0, 1e-9) << frame;
        EXPECT_LE(p.altitude, p.support + GROUND_TOLERANCE) << "frame " << frame;
        EXPECT_GE(p.altitude, 0.0) << frame;
        EXPECT_TRUE(p.grounded || frame == 0) << frame;
        // Never backwards: each frame moves along the starting heading.
        EXPECT_GE(glm::dot(p.up - previous, heading), 0.0) << frame;
        previous = p.up;
    }
    const double travelled = std::acos(glm::dot(start, p.up)) * ground.radius;
    // Accelerating at 28 m/s² to 3.8 m/s: about 3.5 m in one second.
    EXPECT_GT(travelled, 3.0);
    EXPECT_LT(travelled, 3.8);
    EXPECT_NEAR(glm::length(p.velocity), tuning.walk_speed, 1e-6);
    EXPECT_GT(glm::dot(p.facing, p.forward), 0.99) << "the body turns to the walking direction";
}

TEST(Locomotion, AdvanceOnSphereMovesAlongTheGreatCircle) {
    glm::dvec3 up(0.0, 1.0, 0.0);
    glm::dvec3 forward(0.0, 0.0, -1.0);
    glm::dvec3 velocity(0.0, 0.0, -10.0);
    const double radius = 100.0;
    const double s = lc::advance_on_sphere(up, forward, velocity, radius, 1.0);
    EXPECT_DOUBLE_EQ(s, 10.0);
    EXPECT_NEAR(std::acos(up.y), 0.1, 1e-12) << "10 m on a 100 m sphere";
    EXPECT_LT(up.z, 0.0);
    EXPECT_NEAR(glm::length(velocity), 10.0, 1e-9);
    EXPECT_NEAR(glm::dot(velocity, up), 0.0, 1e-12);

    glm::dvec3 still(1e-7, 0.0, 0.0);
    EXPECT_NEAR(lc::advance_on_sphere(up, forward, still, radius, 1.0), 1e-7, 1e-12);
    EXPECT_EQ(still, glm::dvec3(0.0));
}

TEST(Locomotion, JumpOnceThenLandWithTheImpactOfHardLandingsOnly) {
    const PlanetGround ground = hilly_ground();
    const lc::LocomotionTuning tuning;
    lc::PlayerController p = lc::PlayerController::new_on_sphere({0.0, 1.0, 0.0}, tuning);
    InputState input = InputState::with_defaults();
    input.press_action("springen");
    p.step(tuning, ground, input, DT);
    EXPECT_GT(p.altitude, 0.0);
    EXPECT_GT(p.vertical_speed, 0.0);

    // A second press in the air does nothing.
    p.step(tuning, ground, input, DT);
    input.press_action("springen");
    const double vs = p.vertical_speed;
    p.step(tuning, ground, input, DT);
    EXPECT_LT(p.vertical_speed, vs);
    input.take_pressed("springen");

    double impact = 0.0;
    for (int i = 0; i < 200 && p.altitude > 0.0; ++i) {
        p.step(tuning, ground, input, DT);
        impact = p.landing_impact;
    }
    EXPECT_EQ(p.altitude, 0.0);
    EXPECT_GE(impact, 4.0) << "a 10.5 m/s jump lands hard";

    struct Case {
        double falling;  // m/s downward, just above the ground
        bool impact;
    };
    for (const Case c : {Case{3.9, false}, Case{4.2, true}}) {
        lc::PlayerController q = lc::PlayerController::new_on_sphere({0.0, 1.0, 0.0}, tuning);
        q.altitude = 0.01;
        q.vertical_speed = -c.falling + tuning.gravity * DT;  // gravity applies first
        q.step(tuning, ground, input, DT);
        EXPECT_EQ(q.landing_impact > 0.0, c.impact) << c.falling;
    }
}

TEST(Locomotion, NoclipNeverGoesBelowTheGroundAndRefillsBreath) {
    const PlanetGround ground = hilly_ground();
    const lc::LocomotionTuning tuning;
    lc::PlayerController p = lc::PlayerController::new_on_sphere({0.0, 0.0, 1.0}, tuning);
    p.noclip = true;
    p.breath = 1.0;
    InputState input = InputState::with_defaults();
    input.set_key("ControlLeft", true);
    for (int i = 0; i < 30; ++i) p.step(tuning, ground, input, DT);
    EXPECT_EQ(p.altitude, 0.0);
    EXPECT_EQ(p.breath, tuning.swim.breath_capacity);
    input.set_key("ControlLeft", false);
    input.set_key("Space", true);
    p.step(tuning, ground, input, 0.1);
    EXPECT_NEAR(p.altitude, 18.0 * 0.75 * 0.1, 1e-9);
}

TEST(Locomotion, NewOnSphereFacesAlongTheReferenceHeading) {
    const lc::LocomotionTuning tuning;
    const lc::PlayerController p = lc::PlayerController::new_on_sphere({0.0, 5.0, 0.0}, tuning);
    EXPECT_EQ(p.up, glm::dvec3(0.0, 1.0, 0.0));
    // Near the pole the reference axis is x: x × up = +z.
    EXPECT_NEAR(p.forward.z, 1.0, 1e-12);
    EXPECT_EQ(p.facing, p.forward);
    EXPECT_DOUBLE_EQ(p.pitch, 0.34);
    EXPECT_TRUE(p.grounded);
    EXPECT_EQ(p.ladder_event, lc::NO_LADDER_EVENT);
}
