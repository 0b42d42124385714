// The locomotion mode steps: jetpack flight (Hover and Aero), entering the
// water, swimming, diving, the jetpack burst, drowning and the shore search,
// and ladders, each against its thresholds.
#include "core/locomotion/locomotion_modes.h"

#include <gtest/gtest.h>

#include <cmath>

#include <glm/geometric.hpp>

#include "core/input/input_state.h"
#include "core/locomotion/player_controller.h"
#include "core/planet/fixed_sites.h"
#include "core/planet/planet_ground.h"
#include "core/planet/water_surface.h"

namespace lc = mirt::core::locomotion;
using mirt::core::PlanetGround;
using mirt::core::input::InputState;

namespace {

constexpr double DT = 1.0 / 60.0;

PlanetGround flat_ground() {
    PlanetGround g;
    g.radius = 320.0;
    return g;
}

struct World {
    PlanetGround ground = flat_ground();
    lc::LocomotionTuning tuning;
    InputState input = InputState::with_defaults();
    lc::PlayerController p;

    World() { p = lc::PlayerController::new_on_sphere({0.0, 1.0, 0.2}, tuning); }

    void hold(std::string_view action, bool on) { input.set_action_value(action, on ? 1.0 : 0.0); }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) p.step(tuning, ground, input, DT);
    }
    double ground_here() const { return ground.surface_height_at(p.up); }
    // Water `depth` metres deep under the player.
    void water(double depth) { p.water = lc::WaterUnder{ground_here() + depth, 1}; }
};

// [SECTION] Jetpack

TEST(JetpackHover, ClimbsUnderThrustAndNeverPassesTheCeiling) {
    World w;
    w.hold("jetpack", true);
    w.step();
    ASSERT_TRUE(w.p.jetpack_active);
    EXPECT_GE(w.p.vertical_speed, 0.0);
    double previous = w.p.altitude;
    for (int i = 0; i < 60 * 30; ++i) {
        w.step();
        const double gap = w.tuning.hover.ceiling - previous;
        if (gap < 30.0) {
            EXPECT_LE(w.p.vertical_speed, std::max(0.5 * gap, 0.0) + 1e-9) << i;
        }
        EXPECT_LE(w.p.altitude, w.tuning.hover.ceiling) << i;
        previous = w.p.altitude;
    }
    EXPECT_GT(w.p.altitude, w.tuning.hover.ceiling - 1.0);
}

TEST(JetpackHover, ASlowTouchdownLandsAndASlowerSpeedCapFollows) {
    struct Case {
        double speed;
        bool lands;
    };
    for (const Case c : {Case{5.0, true}, Case{8.9, true}, Case{9.5, false}}) {
        World w;
        w.p.jetpack_active = true;
        w.p.altitude = 0.01;
        w.p.vertical_speed = -3.0;
        w.p.velocity = c.speed * w.p.forward;
        w.step();
        EXPECT_EQ(!w.p.jetpack_active, c.lands) << c.speed;
        if (c.lands) {
            EXPECT_EQ(w.p.altitude, 0.0);
            EXPECT_LE(glm::length(w.p.velocity), w.tuning.sprint_speed + 1e-9);
            EXPECT_GT(w.p.landing_impact, 0.0);
        } else {
            EXPECT_NEAR(w.p.altitude, 0.02, 1e-9) << "skims 2 cm above the floor";
        }
    }
}

TEST(JetpackHover, DivingOverWaterSinksOnlyBelowEightMetresPerSecond) {
    for (const double speed : {4.0, 12.0}) {
        World w;
        w.water(3.0);
        w.p.jetpack_active = true;
        w.p.altitude = 3.2;
        w.p.velocity = speed * w.p.forward;
        w.hold("duiken", true);
        w.step(speed < 8.0 ? 30 : 1);
        if (speed < 8.0) {
            EXPECT_NE(w.p.swim_state, lc::SwimState::Dry) << "sank in and swims";
        } else {
            EXPECT_TRUE(w.p.jetpack_active);
            EXPECT_TRUE(w.p.over_water);
            EXPECT_GE(w.p.altitude, 3.0 + 0.25 - 1e-9) << "skims above the surface";
        }
    }
}

TEST(JetpackHover, AQuickTapSwitchesItOffButNotInTheAeroModel) {
    for (const auto model : {lc::JetpackModel::Hover, lc::JetpackModel::Aero}) {
        World w;
        w.tuning.jet_model = model;
        w.tuning.aero = {20, 40, 8, 10, 12, 3, 0.6, 1.4, 6, 8, 10, 2, 0.8, 0.5};
        w.hold("jetpack", true);
        w.step();
        w.hold("jetpack", false);
        w.step(30);
        ASSERT_TRUE(w.p.jetpack_active || model == lc::JetpackModel::Hover);
        w.p.altitude = 20.0;
        w.hold("jetpack", true);
        w.step(3);
        w.hold("jetpack", false);
        w.step();
        EXPECT_EQ(w.p.jetpack_active, model == lc::JetpackModel::Aero);
    }
}

TEST(JetpackAero, WithoutForwardInputTheAirspeedDecaysAndADescentLandsBelowSixMetresPerSecond) {
    World w;
    w.tuning.jet_model = lc::JetpackModel::Aero;
    w.tuning.aero = {20, 40, 8, 10, 12, 3, 0.6, 1.4, 6, 8, 10, 2, 0.8, 0.5};
    w.p.jetpack_active = true;
    w.p.altitude = 0.0;
    w.p.airspeed = 15.0;
    w.p.velocity = 15.0 * w.p.facing;
    w.hold("duiken", true);
    int frames = 0;
    while (w.p.jetpack_active && frames < 60 * 20) {
        w.step();
        ++frames;
    }
    EXPECT_FALSE(w.p.jetpack_active);
    EXPECT_EQ(w.p.airspeed, 0.0);
    EXPECT_EQ(w.p.altitude, 0.0);
    // Skims the floor until 15 m/s has bled off to 6: at 3 m/s² within 3 s
    // (the skims' drag shortens it).
    EXPECT_GT(frames * DT, 2.0);
    EXPECT_LE(frames * DT, 3.0 + DT);
}

// [SECTION] Water

TEST(Swimming, FastDeepEntriesDiveAndSlowOnesFloat) {
    struct Case {
        double vertical_speed;
        double altitude;
        lc::SwimState expected;
    };
    const Case cases[] = {
        {-6.0, 0.5, lc::SwimState::Diving},   // feet 3.5 m under: deeper than 1.2 + 1.2
        {-4.0, 0.5, lc::SwimState::Surface},  // not faster than 5 m/s
        {-6.0, 2.0, lc::SwimState::Surface},  // feet only 2 m under
    };
    for (const Case& c : cases) {
        World w;
        w.water(4.0);
        w.p.altitude = c.altitude;
        w.p.vertical_speed = c.vertical_speed;
        w.p.jetpack_active = true;
        w.p.jet_thrusting = true;
        w.step();
        EXPECT_EQ(w.p.swim_state, c.expected) << c.vertical_speed << " " << c.altitude;
        EXPECT_TRUE(w.p.entered_thrusting);
        EXPECT_FALSE(w.p.jetpack_active);
        EXPECT_GE(w.p.splash, 1.0);
    }
}

TEST(Swimming, FloatsAtTheSurfaceAndLeapsOut) {
    World w;
    w.water(3.0);
    w.p.altitude = 1.8;
    w.step(240);
    ASSERT_EQ(w.p.swim_state, lc::SwimState::Surface);
    EXPECT_NEAR(w.p.altitude, 3.0 - w.tuning.swim.float_depth, 0.02) << "the spring holds the float altitude";
    w.input.press_action("springen");
    w.step();
    EXPECT_EQ(w.p.swim_state, lc::SwimState::Dry);
    EXPECT_EQ(w.p.vertical_speed, w.tuning.swim.leap_speed);
}

TEST(Swimming, TheJetpackBurstsOutOnlyWithMoreThanAHairOfFuel) {
    for (const double fuel : {0.05, 0.06}) {
        World w;
        w.tuning.jet_capacity = 5.0;
        w.water(3.0);
        w.p.altitude = 1.8;
        w.step(10);
        ASSERT_EQ(w.p.swim_state, lc::SwimState::Surface);
        w.p.jet_fuel = fuel;
        w.input.press_action("jetpack");
        w.step();
        EXPECT_EQ(w.p.burst_out, fuel > 0.05) << fuel;
        EXPECT_EQ(w.p.jetpack_active, fuel > 0.05) << fuel;
    }
}

TEST(Swimming, ADiveSurfacesOnlyWhenNotSinkingAndCapsTheRise) {
    World w;
    w.water(6.0);
    w.p.altitude = 4.8;
    w.step(5);
    w.input.press_action("duiken");
    w.step();
    ASSERT_EQ(w.p.swim_state, lc::SwimState::Diving);
    EXPECT_LT(w.p.vertical_speed, 0.0);
    w.step(60);
    EXPECT_EQ(w.p.swim_state, lc::SwimState::Diving);
    w.hold("springen", true);
    bool surfaced = false;
    for (int i = 0; i < 600 && !surfaced; ++i) {
        w.step();
        surfaced = w.p.surfaced;
    }
    ASSERT_TRUE(surfaced);
    EXPECT_EQ(w.p.swim_state, lc::SwimState::Surface);
    EXPECT_LE(w.p.vertical_speed, 1.5);
}

TEST(Swimming, BreathDrainsOnlyWithTheHeadUnderWater) {
    World w;
    w.water(3.0);
    w.p.altitude = 1.8;
    w.p.breath = 30.0;
    w.step(60);
    EXPECT_NEAR(w.p.breath, 50.0, 0.5) << "refills at 20 per second at the surface";
    w.water(10.0);
    w.p.altitude = 0.0;
    w.p.swim_state = lc::SwimState::Diving;
    const double before = w.p.breath;
    w.step(60);
    EXPECT_NEAR(w.p.breath, before - 1.0, 0.05);
}

// A planet of 320 m whose flat ground lies 3 m under its sea.
PlanetGround sea_ground() {
    PlanetGround g;
    g.radius = 320.0;
    g.planet = std::make_shared<mirt::core::Planet>(1, 320.0, 3.0, std::vector<float>(24, 0.0f),
                                                    std::vector<mirt::core::PlanetBiome>(24), std::vector<std::uint8_t>{});
    return g;
}

TEST(ShorePoint, FindsTheFirstDryRingAndPrefersOneFurtherOut) {
    const PlanetGround g = sea_ground();
    const glm::dvec3 c = mirt::core::sea_centre();
    EXPECT_FALSE(lc::find_shore_point(g, c, 1.15)) << "the whole 400 m disc is sea";
    // 1.3 rad out along a tangent: dry ground begins at 1.35 rad, 16 m away.
    const glm::dvec3 e = mirt::core::sea_east();
    const glm::dvec3 start = std::cos(1.3) * c + std::sin(1.3) * e;
    const auto shore = lc::find_shore_point(g, start, 1.15);
    ASSERT_TRUE(shore);
    const double from_centre = std::acos(glm::dot(*shore, c));
    EXPECT_GE(from_centre, mirt::core::SEA_CAP_ANGLE);
    const double moved = std::acos(std::clamp(glm::dot(*shore, start), -1.0, 1.0)) * 320.0;
    EXPECT_GT(moved, 15.0);
    EXPECT_LT(moved, 21.0);
}

TEST(Swimming, DrowningRescuesToTheShoreWithFullBreath) {
    World w;
    w.ground = sea_ground();
    const glm::dvec3 c = mirt::core::sea_centre();
    w.p = lc::PlayerController::new_on_sphere(std::cos(1.3) * c + std::sin(1.3) * mirt::core::sea_east(), w.tuning);
    w.p.water = lc::WaterUnder{320.0 + 3.0, 1};
    w.p.swim_state = lc::SwimState::Diving;
    w.p.breath = 0.01;
    w.step();
    EXPECT_TRUE(w.p.rescued);
    EXPECT_EQ(w.p.swim_state, lc::SwimState::Dry);
    EXPECT_EQ(w.p.breath, w.tuning.swim.breath_capacity);
    EXPECT_EQ(mirt::core::water_surface_at(w.ground, w.p.up).kind, mirt::core::WaterKind::None);
}

// [SECTION] Ladders

// A 4 m ladder face 1 m wide standing 0.5 m in front of the player's spot,
// its outward axis toward the player.
lc::Ladder ladder_before(const lc::PlayerController& p, double radius) {
    lc::Ladder l;
    l.origin = p.up * radius + p.forward * 0.5;
    l.axis_u = glm::normalize(glm::cross(p.forward, p.up));
    l.axis_v = p.up;
    l.axis_w = -p.forward;
    l.lateral_min = -0.5;
    l.lateral_max = 0.5;
    l.bottom = 0.0;
    l.top = 4.0;
    l.face = 0.0;
    return l;
}

TEST(Ladders, AreGrabbedOnlyByPushingTowardTheFace) {
    struct Case {
        std::string_view action;
        bool grabs;
    };
    for (const Case c : {Case{"", false}, Case{"vooruit", true}, Case{"rechts", false}, Case{"achteruit", false}}) {
        World w;
        w.p.ladder_nearby = ladder_before(w.p, w.ground_here());
        if (!c.action.empty()) w.hold(c.action, true);
        w.step();
        EXPECT_EQ(w.p.ladder_state.phase == lc::LadderPhase::Climbing, c.grabs) << c.action;
        if (c.grabs) {
            EXPECT_EQ(w.p.ladder_event, 0);
            EXPECT_GT(glm::dot(w.p.facing, w.p.forward), 0.99) << "faces the ladder";
        }
    }
}

TEST(Ladders, ClimbOverTheTopInAScriptedMoveThenCoolDown) {
    World w;
    w.p.ladder_nearby = ladder_before(w.p, w.ground_here());
    w.hold("vooruit", true);
    w.step();
    ASSERT_EQ(w.p.ladder_state.phase, lc::LadderPhase::Climbing);
    int frames = 0;
    while (w.p.ladder_state.phase == lc::LadderPhase::Climbing && frames < 600) {
        w.step();
        ++frames;
    }
    ASSERT_EQ(w.p.ladder_state.phase, lc::LadderPhase::Transition);
    EXPECT_EQ(w.p.ladder_event, 1);
    // 2.75 m up at 2.4 m/s before the top 1.25 m.
    EXPECT_NEAR(frames * DT, 2.75 / 2.4, 0.05);
    int transition = 0;
    while (w.p.ladder_state.phase == lc::LadderPhase::Transition) {
        w.step();
        ++transition;
    }
    EXPECT_NEAR(transition * DT, 0.38, DT + 1e-9);
    EXPECT_EQ(w.p.ladder_cooldown, 0.25);
    EXPECT_NEAR(w.p.altitude, 4.01, 0.01) << "standing on top";
}

TEST(Ladders, JumpingOffLeavesAwayFromTheFaceAndCannotRegrabAtOnce) {
    World w;
    w.p.ladder_nearby = ladder_before(w.p, w.ground_here());
    w.hold("vooruit", true);
    w.step(20);
    w.input.press_action("springen");
    w.step();
    EXPECT_EQ(w.p.ladder_state.phase, lc::LadderPhase::None);
    EXPECT_EQ(w.p.ladder_event, 2);
    EXPECT_GT(w.p.vertical_speed, 6.0) << "7 m/s less one frame of gravity";
    EXPECT_NEAR(glm::dot(w.p.velocity, -w.p.forward), 4.0, 0.3);
    w.step();
    EXPECT_EQ(w.p.ladder_state.phase, lc::LadderPhase::None) << "cooldown";
}

TEST(Ladders, PullingBackAtTheBottomStepsOff) {
    World w;
    w.p.ladder_nearby = ladder_before(w.p, w.ground_here());
    w.hold("vooruit", true);
    w.step();
    w.hold("vooruit", false);
    w.hold("achteruit", true);
    w.step();
    EXPECT_EQ(w.p.ladder_state.phase, lc::LadderPhase::None);
    EXPECT_EQ(w.p.ladder_cooldown, 0.4);
    EXPECT_EQ(w.p.ladder_event, 2);
}

}  // namespace
