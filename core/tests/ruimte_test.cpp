// Space flight: the launch, destinations, orientation and follow camera,
// chase distances and feel, low flight over the Moon, Rediza's apron, the
// player's system position and the sky visibility.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <glm/geometric.hpp>

#include "core/input/input_state.h"
#include "core/maan/basis.h"
#include "core/maan/terrein.h"
#include "core/ruimte/camera.h"
#include "core/ruimte/dokken.h"
#include "core/ruimte/landen.h"
#include "core/ruimte/positie.h"
#include "core/ruimte/vlucht.h"
#include "core/ruimte/zicht.h"
#include "core/station/station.h"

namespace cr = mirt::core::ruimte;
using glm::dvec3;
using mirt::core::input::InputState;

namespace {

constexpr double DT = 1.0 / 60.0;

const mirt::core::maan::MaanTerrein& terrain() {
    static const mirt::core::maan::MaanTerrein t = mirt::core::maan::MaanTerrein::generate(100.0, 7);
    return t;
}

TEST(SpaceFlight, LaunchKeepsTheFasterOutwardSpeed) {
    const struct {
        double launch, vertical, speed;
    } cases[] = {{25.0, 3.0, 25.0}, {25.0, 40.0, 40.0}, {std::nan(""), 7.0, 7.0}};
    for (const auto& c : cases) {
        const cr::SpaceFlight f = cr::SpaceFlight::launch(c.launch, {0.0, 2.0, 0.0}, 460.0, {1.0, 0.0, 0.0}, c.vertical);
        EXPECT_EQ(f.position, dvec3(0.0, 460.0, 0.0));
        EXPECT_DOUBLE_EQ(f.velocity.y, c.speed);
        EXPECT_NEAR(glm::length(f.facing - glm::normalize(dvec3(0.5, 1.0, 0.0))), 0.0, 1e-12);
        EXPECT_EQ(f.gain, 1.0);
        EXPECT_EQ(f.load_factor, 1.0);
    }
}

TEST(SpaceFlight, LaunchCondition) {
    const struct {
        double altitude, vertical;
        bool jet_flight, jet, jump, holds;
    } cases[] = {
        {132.0, 0.0, true, true, false, true},    // within 8 m, "jetpack" held
        {131.9, 0.0, true, true, false, false},   // too low
        {135.0, 0.5, true, false, false, false},  // slow and no key
        {135.0, 0.5, true, false, true, true},    // "springen"
        {135.0, 0.9, true, false, false, true},   // climbing
        {135.0, 2.0, false, true, true, false},   // not in jetpack flight
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cr::launch_condition(c.altitude, 140.0, c.jet_flight, c.vertical, c.jet, c.jump), c.holds)
            << c.altitude << " " << c.vertical;
    }
}

cr::DestinationWorld world(const mirt::core::stelsel::Stelsel& s) {
    cr::DestinationWorld w;
    w.stelsel = &s;
    return w;
}

TEST(SpaceDestinations, AimDecidesNotDistance) {
    const auto s = mirt::core::stelsel::Stelsel::default_system();
    const dvec3 player(0.0, 500.0, 0.0);
    const dvec3 aim = glm::normalize(dvec3(-1850.0, 1328.0, 1058.0) - player);
    const auto d = cr::space_destinations(world(s), player, aim);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->label, "Rediza · abandoned station");
    EXPECT_EQ(d->arrival_radius, 26.0);

    const cr::MovingPose moon = cr::moon_pose_with_velocity(s, 0.0, 1200.0);
    const auto m = cr::space_destinations(world(s), player, glm::normalize(moon.position - player));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->label, "the Moon");
    EXPECT_EQ(m->arrival_radius, 117.5);
    EXPECT_EQ(m->velocity, moon.velocity);
}

TEST(SpaceDestinations, HavensOnFootAndLandingPads) {
    const auto s = mirt::core::stelsel::Stelsel::default_system();
    std::vector<mirt::core::station::Station> stations{
        mirt::core::station::Station::create(1, {0.0, 800.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}, 0.0),
        mirt::core::station::Station::create(2, {0.0, 900.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}, 0.0)};
    stations[0].modules[0].printRest = 0.0;  // finished core; the second still prints
    cr::DestinationWorld w = world(s);
    w.stations = stations;
    const auto count = [&](std::string_view label) {
        const auto list = cr::destination_list(w, dvec3(0.0, 500.0, 0.0), dvec3(0.0, 1.0, 0.0));
        return std::count_if(list.begin(), list.end(), [&](const cr::Destination& d) { return d.label == label; });
    };
    EXPECT_EQ(count("the Haven"), 1);
    w.on_foot = false;
    EXPECT_EQ(count("the Haven"), 0);

    // A landing pad still printing leaves the Moon's centre as the entry.
    std::vector<mirt::core::maan::Gebouw> base{{1, mirt::core::maan::MaanGebouwSoort::LandingPad, {0.0, 1.0, 0.0}, 0.0, 6.0, 0.5, 0.0}};
    w.moon_terrain = &terrain();
    w.moon_buildings = base;
    EXPECT_EQ(count("the Moon"), 1);
    base[0].print = 1.0;
    EXPECT_EQ(count("the Landing Pad"), 1);
    EXPECT_EQ(count("the Moon"), 0);
}

TEST(SpaceOrientation, AlignAndFollow) {
    std::optional<cr::Quatf> q;
    cr::smooth_align_up(q, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}, 0.0);
    ASSERT_TRUE(q);
    EXPECT_NEAR(glm::length(cr::rotate(*q, {0.0, 1.0, 0.0}) - dvec3(0.0, 1.0, 0.0)), 0.0, 1e-6);
    EXPECT_NEAR(glm::length(cr::rotate(*q, {0.0, 0.0, 1.0}) - dvec3(0.0, 0.0, 1.0)), 0.0, 1e-6);
    const cr::Quatf before = *q;
    cr::smooth_align_up(q, {0.0, 0.0, 1.0}, {0.0, 0.0, 1.0}, 0.5);  // up along forward
    EXPECT_EQ(*q, before);
    cr::smooth_align_up(q, {1.0, 0.0, 0.0}, {0.0, 0.0, 1.0}, 100.0);
    EXPECT_NEAR(glm::length(cr::rotate(*q, {0.0, 1.0, 0.0}) - dvec3(1.0, 0.0, 0.0)), 0.0, 1e-5);

    cr::CameraPose cam{{0.0, 0.0, -5.0}, {0.0, 0.0, 5.0}, {0.0, 1.0, 0.0}};
    std::optional<cr::CameraFollow> follow;
    cr::camera_follow(follow, cam, {0.0, 0.0, 0.0}, {0.0, 10.0, 0.0}, {0.0, 0.0, 1.0}, {0.0, 1.0, 0.0}, 0.0);
    EXPECT_EQ(cam.eye, dvec3(0.0, 0.0, -5.0));
    cr::camera_follow(follow, cam, {100.0, 0.0, 0.0}, {100.0, 10.0, 0.0}, {100.0, 0.0, 1.0}, {0.0, 1.0, 0.0}, 0.0);
    EXPECT_EQ(cam.eye, dvec3(100.0, 0.0, -5.0));  // offsets kept, moved with the anchor
    cr::camera_follow(follow, cam, {0.0, 0.0, 0.0}, {0.0, 10.0, 0.0}, {0.0, 0.0, 1.0}, {0.0, 1.0, 0.0}, 100.0);
    EXPECT_NEAR(glm::length(cam.eye - dvec3(0.0, 10.0, 0.0)), 0.0, 1e-9);
}

TEST(SpaceCamera, ChaseDistances) {
    const auto d = cr::chase_distances(20.0);
    ASSERT_TRUE(d);
    EXPECT_DOUBLE_EQ(d->back, 31.0);
    EXPECT_DOUBLE_EQ(d->rise, 8.1);
    const cr::CameraPose c = cr::chase_camera({0.0, 0.0, 0.0}, {0.0, 0.0, 1.0}, {0.0, 1.0, 0.0}, d);
    EXPECT_NEAR(glm::length(c.eye - dvec3(0.0, 8.1, -31.0)), 0.0, 1e-12);
    EXPECT_NEAR(glm::length(c.target - dvec3(0.0, 4.455, 21.7)), 0.0, 1e-12);
    EXPECT_EQ(cr::built_craft_length(std::nullopt), 13.333333333333332);
    EXPECT_EQ(cr::chase_distances(cr::built_craft_length(0.0))->back, 23.666666666666664);
    EXPECT_FALSE(cr::chase_distances(std::nullopt));
}

TEST(SpaceCamera, FeelOnFootAndInACraft) {
    const struct {
        double speed, thrust, settles;
    } cases[] = {{20.0, 1.0, 1.25}, {20.0, 0.0, 0.5}, {40.0, 0.0, 0.7}};
    for (const auto& c : cases) {
        cr::CameraFeel feel;
        for (int i = 0; i < 600; ++i) {
            cr::camera_feel(feel, {{c.speed, 0.0, 0.0}, {1.0, 0.0, 0.0}, c.thrust, false}, true, {0.0, 1.0, 0.0}, DT);
        }
        EXPECT_NEAR(feel.speed_feel, c.settles, 1e-3) << c.speed;
    }
    cr::CameraFeel craft;
    craft.bank_angle = 0.3;
    cr::camera_feel(craft, {{}, {1.0, 0.0, 0.0}, 0.0, false}, false, {0.0, 1.0, 0.0}, DT);
    cr::camera_feel(craft, {{}, {0.0, 0.0, 1.0}, 0.0, false}, false, {0.0, 1.0, 0.0}, 0.0);
    EXPECT_EQ(craft.bank_angle, 0.3 * std::exp(-4.0 * DT));  // dt 0: no move
}

TEST(SpaceCamera, ReturnBlendCountsClampedFrameTime) {
    cr::ReturnBlend blend{true, {0.0, 0.0, -10.0}, {}, {0.0, 1.0, 0.0}, 0.0};
    cr::CameraPose cam{{0.0, 5.0, 0.0}, {}, {0.0, 1.0, 0.0}};
    cr::camera_return_blend(blend, cam, {}, false, 1.0);  // a hitch counts as 0.05 s
    EXPECT_DOUBLE_EQ(blend.elapsed, 0.05);
    int frames = 1;
    while (blend.active) {
        cam = {{0.0, 5.0, 0.0}, {}, {0.0, 1.0, 0.0}};
        cr::camera_return_blend(blend, cam, {}, false, 0.05);
        ++frames;
    }
    EXPECT_EQ(frames, 24);
    EXPECT_EQ(cam.eye, dvec3(0.0, 5.0, 0.0));
}

cr::LowFlight flying(double height, double speed) {
    cr::LowFlight lf;
    lf.dir = {0.0, 1.0, 0.0};
    lf.heading = {0.0, 0.0, 1.0};
    lf.velocity = {0.0, 0.0, speed};
    lf.height = height;
    return lf;
}

TEST(LowFlight, EntryClampsToCruiseAndClimb) {
    const cr::FlightParams p = cr::FlightParams::from_factors(1.0, 1.0);
    const cr::LowFlight lf = cr::LowFlight::make({0.0, 130.0, 0.0}, 30.0, {40.0, -20.0, 0.0}, {1.0, 0.0, 0.0}, p);
    EXPECT_DOUBLE_EQ(glm::length(lf.velocity), 16.0);
    EXPECT_DOUBLE_EQ(lf.climb, -9.0);
    EXPECT_EQ(lf.heading, dvec3(1.0, 0.0, 0.0));
    EXPECT_EQ(lf.camera_pitch, 0.35);
}

TEST(LowFlight, LandingRequestBelowTheLandingHeight) {
    const cr::FlightParams p = cr::FlightParams::from_factors(1.0, 1.0);
    for (const double h : {3.4, 3.6}) {
        cr::LowFlight lf = flying(h, 0.0);
        InputState in = InputState::with_defaults();
        in.press_action("interactie");
        const cr::LowFlightStep step = cr::low_flight_step(lf, p, terrain(), in, 0.0, DT);
        EXPECT_EQ(lf.landing, h < 3.5);
        EXPECT_EQ(step.too_high, h > 3.5);
        EXPECT_FALSE(in.pressed.contains("interactie"));
    }
}

TEST(LowFlight, TouchdownSinkAndClimbOut) {
    const cr::FlightParams p = cr::FlightParams::from_factors(1.0, 1.0);
    InputState in = InputState::with_defaults();
    // Touching the ground at 5 m/s does not ground the craft; at 3.9 it does.
    for (const double v : {5.0, 3.9}) {
        cr::LowFlight lf = flying(0.01, v);
        lf.climb = -5.0;
        cr::low_flight_step(lf, p, terrain(), in, 0.0, DT);
        EXPECT_EQ(lf.height, 0.0);
        EXPECT_EQ(lf.grounded, v < 4.0) << v;
    }
    // Landing: the sink settles at 1.5 m/s and the mouse does not turn it.
    cr::LowFlight lf = flying(3.0, 0.0);
    lf.landing = true;
    for (int i = 0; i < 60; ++i) cr::low_flight_step(lf, p, terrain(), in, 0.2, DT);
    EXPECT_NEAR(lf.climb, -1.5, 1e-9);
    EXPECT_EQ(lf.heading, dvec3(0.0, 0.0, 1.0));
    // A climb above 140 m leaves for space, but not while landing.
    for (const bool landing : {false, true}) {
        cr::LowFlight high = flying(140.5, 0.0);
        high.climb = 5.0;
        high.landing = landing;
        EXPECT_EQ(cr::low_flight_step(high, p, terrain(), in, 0.0, DT).end == cr::LowFlightEnd::ClimbOut, !landing);
    }
}

TEST(LowFlight, PromptAndOpenWater) {
    cr::LowFlight lf = flying(42.4, 0.0);
    EXPECT_EQ(*cr::low_flight_prompt(&lf, "Streak"),
              "Streak · 42 m over the Moon · {move} throttle · {sprint} boost · A/D or mouse steer · {jetpack} up · "
              "Ctrl down · low over the ground {interact} = land · keep climbing = back to space");
    lf.height = 2.0;
    EXPECT_EQ(*cr::low_flight_prompt(&lf, "Streak"), "Streak · {interact} · Land and step out · {jetpack} up");
    lf.grounded = true;
    EXPECT_EQ(*cr::low_flight_prompt(&lf, "Streak"), "Streak · on the Moon · {jetpack} lift off · {interact} · step out");
    lf.landing = true;
    EXPECT_EQ(*cr::low_flight_prompt(&lf, "Streak"), "The Streak is setting down on the Moon");
    EXPECT_FALSE(cr::low_flight_prompt(nullptr, "Streak"));
    EXPECT_TRUE(cr::landing_ground_ok(100.0, 99.5));
    EXPECT_FALSE(cr::landing_ground_ok(100.0, 99.3));
    EXPECT_TRUE(cr::landing_ground_ok(std::nullopt, -50.0));
}

TEST(RedizaApron, CorridorApronAndRequestZone) {
    cr::SpaceFlight f = cr::SpaceFlight::at(cr::REDIZA_ORIGIN + dvec3(0.0, 8.0, 150.0), {0.0, 0.0, -1.0});
    f.velocity = {0.0, 0.0, -60.0};
    for (int i = 0; i < 600; ++i) cr::approach_corridor(f, DT);
    EXPECT_NEAR(glm::length(f.velocity), 24.12, 1e-6);
    EXPECT_FALSE(cr::apron_float_entry({30.0, 2.0, 100.0}));
    EXPECT_EQ(*cr::apron_float_entry({23.0, 2.0, 100.0}), glm::dvec2(22.0, 100.0));
    EXPECT_TRUE(cr::docking_request_zone({0.0, 8.0, 118.0 + 150.0}));
    EXPECT_FALSE(cr::docking_request_zone({0.0, 8.0, 118.0 + 170.0}));
    EXPECT_FALSE(cr::docking_request_zone({0.0, 8.0, 60.0}));
}

TEST(HavenHull, FlightStopsAtTheDeckAndTheTower) {
    const auto st = mirt::core::station::Station::create(1, {0.0, 900.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}, 0.0);
    // Onto the deck from above: set on its top, the fall taken away, the drift kept.
    cr::SpaceFlight f = cr::SpaceFlight::at({20.0, 900.2, 0.0}, {1.0, 0.0, 0.0});
    f.velocity = {3.0, -5.0, 0.0};
    EXPECT_TRUE(cr::haven_hull_push(f, st));
    EXPECT_EQ(f.position, dvec3(20.0, 900.6, 0.0));
    EXPECT_EQ(f.velocity, dvec3(3.0, 0.0, 0.0));
    // Against the tower's side: pushed out to its stand-off.
    f = cr::SpaceFlight::at({5.0, 905.0, 0.0}, {1.0, 0.0, 0.0});
    f.velocity = {-2.0, 0.0, 0.0};
    EXPECT_TRUE(cr::haven_hull_push(f, st));
    EXPECT_NEAR(f.position.x, 10.6, 1e-12);
    EXPECT_EQ(f.velocity.x, 0.0);
    // Clear of the hull nothing changes.
    f = cr::SpaceFlight::at({0.0, 1100.0, 0.0}, {1.0, 0.0, 0.0});
    EXPECT_FALSE(cr::haven_hull_push(f, st));
    EXPECT_EQ(f.position, dvec3(0.0, 1100.0, 0.0));
}

TEST(SystemPosition, WhereTheStatesPutThePlayer) {
    const auto s = mirt::core::stelsel::Stelsel::default_system();
    const std::optional<cr::Quatf> id = cr::Quatf{0.0f, 0.0f, 0.0f, 1.0f};
    cr::Whereabouts none;
    EXPECT_FALSE(cr::player_system_position(id, none, {}, &terrain(), s, 0.0).present);

    const cr::DerelictWalker walker = cr::DerelictWalker::make({}, {}, {0.0, 0.0, -1.0});
    cr::Whereabouts aboard;
    aboard.derelict = &walker;
    const cr::SystemPose p = cr::player_system_position(id, aboard, {}, nullptr, s, 0.0);
    EXPECT_EQ(p.position, glm::vec3(-1850.0f, 1320.0f, 940.0f));
    EXPECT_EQ(p.up, glm::vec3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(p.axis, glm::vec3(0.0f, 0.0f, 1.0f));
    EXPECT_FALSE(cr::player_system_position(std::nullopt, aboard, {}, nullptr, s, 0.0).present);

    // A Haven walk on a station that is gone falls through to the flight.
    const cr::HavenWalker haven{9, {}, {}, 0.0};
    const cr::SpaceFlight flight = cr::SpaceFlight::at({1.0, 2.0, 3.0}, {0.0, 0.0, 1.0});
    cr::Whereabouts lost;
    lost.haven = &haven;
    lost.flight = &flight;
    EXPECT_EQ(cr::player_system_position(id, lost, {}, nullptr, s, 0.0).position, glm::vec3(1.0f, 2.0f, 3.0f));

    const cr::MoonWalk walk;
    cr::Whereabouts moon;
    moon.moon_walk = &walk;
    EXPECT_FALSE(cr::player_system_position(id, moon, {}, nullptr, s, 0.0).present);
    EXPECT_TRUE(cr::player_system_position(id, moon, {}, &terrain(), s, 0.0).present);
}

TEST(SkyVisibility, NightCloudsAndHeight) {
    const struct {
        double e, a, w, visibility;
    } cases[] = {{0.5, 0.2, 0.0, 0.22}, {0.08, 0.3, 1.0, 0.033}, {-0.08, 0.0, 0.0, 0.9}, {0.5, 0.95, 1.0, 1.0}};
    for (const auto& c : cases) EXPECT_NEAR(cr::sky_visibility(c.e, c.a, c.w), c.visibility, 1e-12) << c.e;
    EXPECT_GT(cr::sky_visibility(0.5, 0.0, 1.0), cr::SPACE_VISIBLE_MIN);
}

}  // namespace
