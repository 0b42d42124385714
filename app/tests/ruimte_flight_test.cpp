// A scripted journey through the space modes: the launch at the sky
// ceiling, the autopilot to the Moon, low flight, landing and parking,
// stepping out, boarding and lifting off back to space, docking on
// Rediza's apron (and the refusal of a second ship there) and the
// touchdown on a Haven landing pad. Every transition is logged as a row of
// the journey table.

#include "app/ruimte/ruimte_modus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

#include "app/app.h"
#include "app/play/play_core.h"
#include "core/base/text.h"
#include "core/base/vec.h"
#include "save/json.h"

using namespace mirt::app;
namespace cr = mirt::core::ruimte;
using glm::dvec3;

namespace {

constexpr double DT = 1.0 / 60.0;

std::unique_ptr<App> play_app() {
    auto app = std::make_unique<App>(mirt::core::Err("geen datamap"));
    app->play = std::make_unique<play::PlayCore>(play::play_core_defaults());
    app->play->space = std::make_unique<ruimte::SpaceState>();
    return app;
}

std::string state_name(const ruimte::SpaceState& s) {
    if (s.derelict_walker) return "aboard Rediza";
    if (s.moon_walk) return "walking on the Moon";
    if (s.low_flight) {
        if (s.low_flight->landing) return s.low_flight->grounded ? "low flight, landing, grounded" : "low flight, landing";
        return s.low_flight->grounded ? "low flight, grounded" : "low flight";
    }
    if (s.haven_walker) return "walking aboard the Haven";
    if (s.flight) return s.docking ? "free flight, setting down" : "free flight";
    return "on the planet";
}

struct Journey {
    App& app;
    std::vector<std::string> rows;

    ruimte::SpaceState& s() { return *app.play->space; }
    play::InputState& input() { return app.play->input; }

    void row(std::string_view what) {
        const cr::SystemPose p = ruimte::player_system_position(app);
        const auto n = [](float v) { return mirt::core::text::fixed(static_cast<double>(v), 1); };
        std::string pos = p.present ? "(" + n(p.position.x) + ", " + n(p.position.y) + ", " + n(p.position.z) + ")" : "-";
        char clock[32];
        std::snprintf(clock, sizeof clock, "%7.2f", app.play->play_clock);
        rows.push_back(std::string(clock) + " s | " + std::string(what) + " | " + state_name(s()) + " | " + pos);
    }

    // Steps until `done` holds; false after `limit` frames.
    template <class Done>
    bool run(int limit, Done done) {
        for (int i = 0; i < limit; ++i) {
            ruimte::space_input_step(app, DT);
            if (done()) return true;
        }
        return false;
    }

    void print() const {
        std::printf("time | step | state | system position\n");
        for (const std::string& r : rows) std::printf("%s\n", r.c_str());
    }
};

// A Haven with its core and a landing pad, both finished.
mirt::core::station::Station haven_with_pad(std::uint32_t id, const dvec3& pos) {
    using mirt::core::station::ModuleKind;
    mirt::core::station::Station st = mirt::core::station::Station::create(id, pos, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}, 0.0);
    const std::optional<std::uint8_t> port = st.add_module_first_free(ModuleKind::LandingPad, 0.0);
    EXPECT_TRUE(port.has_value());
    for (auto& m : st.modules) m.printRest = 0.0;
    return st;
}

TEST(SpaceJourney, LaunchMoonLandingParkLiftOffDockAndTouchdown) {
    auto app_ptr = play_app();
    App& app = *app_ptr;
    Journey j{app, {}};
    ruimte::SpaceState& s = j.s();
    s.fleet.push_back({1, 0, {}, {}, std::nullopt, std::nullopt, ruimte::Waar::Thuis, false});
    s.fleet.push_back({2, 1, {}, {}, std::nullopt, std::nullopt, ruimte::Waar::Thuis, false});

    // The launch: in jetpack flight just under the ceiling, climbing.
    mirt::core::locomotion::PlayerController& p = app.play->player.controller;
    p.altitude = app.play->player.tuning.hover.ceiling - 5.0;
    p.jetpack_active = true;
    p.vertical_speed = 2.0;
    EXPECT_FALSE(ruimte::space_input_step(app, DT));
    ASSERT_TRUE(j.run(60, [&] { return s.flight.has_value(); }));
    EXPECT_NEAR(glm::length(s.flight->velocity), s.jetpack_tuning.launch_speed, 1e-9);
    j.row("launched at the sky ceiling");
    ASSERT_TRUE(ruimte::board_ship(app, 1));
    j.row("aboard the Streak");

    // The autopilot to the Moon: aim at it and hold "springen".
    const cr::MovingPose moon = cr::moon_pose_with_velocity(s.stelsel, ruimte::system_time(app), app.play->day_length);
    s.flight->facing = glm::normalize(moon.position - s.flight->position);
    j.input().set_action_value("springen", 1.0);
    ASSERT_TRUE(j.run(6000, [&] { return s.low_flight.has_value(); }));
    j.input().set_action_value("springen", 0.0);
    EXPECT_LT(s.low_flight->height, cr::MOON_ENTRY_HEIGHT);
    EXPECT_LE(glm::length(s.low_flight->velocity), 16.0 * std::sqrt(3.0) + 1e-9);
    ASSERT_TRUE(app.play->dezo_line.has_value());
    EXPECT_EQ(app.play->dezo_line->text, "Over the Moon. Fly low over the ground, then {interact} to land and step out.");
    j.row("over the Moon");

    // Down low, then land; too high first.
    j.input().press_action("interactie");
    j.run(1, [] { return true; });
    if (s.low_flight->height >= cr::LANDING_HEIGHT) {
        EXPECT_FALSE(s.low_flight->landing);
        EXPECT_EQ(app.play->dezo_line->text, "Too high to land. Fly down low over the ground first.");
    }
    j.input().set_action_value("duiken", 1.0);
    ASSERT_TRUE(j.run(1200, [&] { return s.low_flight->height < 3.0; }));
    j.input().set_action_value("duiken", 0.0);
    j.row("low over the ground");
    j.input().press_action("interactie");
    j.run(1, [] { return true; });
    ASSERT_TRUE(s.low_flight && s.low_flight->landing);
    j.row("setting down");
    ASSERT_TRUE(j.run(1200, [&] { return s.moon_walk.has_value(); }));
    EXPECT_EQ(s.fleet[0].waar, ruimte::Waar::Maan);
    EXPECT_FALSE(s.boarded.has_value());
    EXPECT_EQ(app.play->dezo_line->text, "The Streak is parked on the Moon. Walk back to it and press {interact} to board.");
    const double step_out = mirt::core::vec::angle_between(s.moon_walk->dir, glm::normalize(s.fleet[0].dir)) *
                            s.stelsel.moons[0].radius;
    EXPECT_NEAR(step_out, 0.35 * 9.0 + 2.2, 1e-6);
    j.row("parked, stepped out");

    // Board again and lift off with the jetpack, back to space above 140 m.
    j.input().press_action("interactie");
    j.run(1, [] { return true; });
    ASSERT_TRUE(s.low_flight && s.low_flight->grounded);
    j.row("boarded on the Moon");
    j.input().set_action_value("jetpack", 1.0);
    j.run(1, [] { return true; });
    EXPECT_FALSE(s.low_flight->grounded);
    ASSERT_EQ(s.sounds.size(), 1u);
    EXPECT_EQ(s.sounds[0].file, "hub-launch.mp3");
    j.row("lifted off");
    ASSERT_TRUE(j.run(3000, [&] { return s.flight.has_value(); }));
    j.input().set_action_value("jetpack", 0.0);
    EXPECT_FALSE(s.low_flight.has_value());
    j.row("climbed out to space");

    // Rediza's apron: along the corridor at 60 m/s, the docking request.
    s.flight->position = cr::REDIZA_ORIGIN + dvec3(0.0, 8.0, 150.0);
    s.flight->velocity = dvec3(0.0, 0.0, -60.0);
    s.flight->facing = dvec3(0.0, 0.0, -1.0);
    j.run(1, [] { return true; });
    EXPECT_LT(glm::length(s.flight->velocity), 60.0);
    j.row("in Rediza's approach corridor");
    j.input().press_action("interactie");
    j.run(1, [] { return true; });
    ASSERT_TRUE(s.derelict_walker.has_value());
    EXPECT_EQ(s.derelict_walker->position, dvec3(9.0, 0.0, 100.0));
    EXPECT_EQ(s.fleet[0].pad, (mirt::core::station::PadRef{cr::REDIZA_WERF, 0}));
    EXPECT_EQ(app.play->dezo_line->text, "Rediza. No response. I'll keep my light on.");
    j.row("docked on Rediza's apron");

    // Out again in the Vanguard (leaving Rediza is the derelict's own): the
    // apron is taken.
    s.derelict_walker.reset();
    s.flight = cr::SpaceFlight::at(cr::REDIZA_ORIGIN + dvec3(0.0, 8.0, 140.0), dvec3(0.0, 0.0, -1.0));
    ASSERT_TRUE(ruimte::board_ship(app, 2));
    j.input().press_action("interactie");
    j.run(1, [] { return true; });
    EXPECT_TRUE(s.flight.has_value());
    EXPECT_FALSE(s.derelict_walker.has_value());
    EXPECT_EQ(app.play->dezo_line->text, "Rediza's docking apron is occupied.");
    j.row("apron occupied, refused");

    // A Haven pad: within 45 m the press starts the 2.6 s touchdown.
    s.orbitaal.stations.push_back(haven_with_pad(7, dvec3(0.0, 900.0, 0.0)));
    const mirt::core::station::Station& st = s.orbitaal.stations.back();
    const std::uint8_t pad = st.modules.back().slot;
    s.flight = cr::SpaceFlight::at(st.port_pose(pad)->first + dvec3(0.0, 30.0, 0.0), dvec3(0.0, 0.0, 1.0));
    j.input().press_action("interactie");
    j.run(1, [] { return true; });
    ASSERT_TRUE(s.docking.has_value());
    j.row("setting down on the Landing Pad");
    int frames = 1;
    ASSERT_TRUE(j.run(400, [&] { ++frames; return s.haven_walker.has_value(); }));
    EXPECT_GE(frames, 52);
    EXPECT_EQ(s.fleet[1].pad, (mirt::core::station::PadRef{7, pad}));
    EXPECT_EQ(app.play->dezo_line->text, "The Vanguard is down on the Landing Pad. Grav-plating online.");
    j.row("down on the pad, walking aboard");
    const cr::SystemPose aboard = ruimte::player_system_position(app);
    EXPECT_TRUE(aboard.present);
    EXPECT_LT(glm::length(glm::dvec3(aboard.position) - st.port_pose(pad)->first), 6.0);

    j.print();
}

// A pad is taken by a parked fleet ship on it and by the crew shuttle
// standing there; a ship out on a mission, or parked at another station,
// leaves it free.
TEST(SpaceJourney, FreePadsFromTheFleetAndTheShuttle) {
    ruimte::SpaceState s;
    mirt::core::station::Station st = haven_with_pad(7, dvec3(0.0, 900.0, 0.0));
    const std::uint8_t pad = st.modules.back().slot;
    EXPECT_EQ(ruimte::free_landing_pads(s, st), std::vector<std::uint8_t>{pad});

    ruimte::Schip ship;
    ship.pad = mirt::core::station::PadRef{7, pad};
    ship.missie = true;
    s.fleet.push_back(ship);
    ship.pad = mirt::core::station::PadRef{8, pad};
    ship.missie = false;
    s.fleet.push_back(ship);
    EXPECT_EQ(ruimte::free_landing_pads(s, st), std::vector<std::uint8_t>{pad});
    s.fleet[0].missie = false;
    EXPECT_TRUE(ruimte::free_landing_pads(s, st).empty());

    s.fleet.clear();
    st.crew.shuttle.fase = mirt::core::haven::ShuttleFase::OpPad;
    EXPECT_TRUE(ruimte::free_landing_pads(s, st).empty());
}

TEST(SpaceJourney, ReentryHandsTheCameraBack) {
    auto app_ptr = play_app();
    App& app = *app_ptr;
    ruimte::SpaceState& s = *app.play->space;
    const double radius = app.play->ground.radius + app.play->player.tuning.hover.ceiling - 10.0;
    s.flight = cr::SpaceFlight::at(dvec3(0.0, radius + 0.2, 0.0), dvec3(1.0, 0.0, 0.0));
    s.flight->velocity = dvec3(0.0, -30.0, 0.0);
    ruimte::space_input_step(app, DT);
    ruimte::space_input_step(app, DT);
    EXPECT_FALSE(s.flight.has_value());
    EXPECT_TRUE(s.return_blend.active);
    const auto& p = app.play->player.controller;
    EXPECT_LE(p.altitude, app.play->player.tuning.hover.ceiling - 12.0);
    EXPECT_LE(p.vertical_speed, 0.0);
    EXPECT_FALSE(s.orientation.has_value());
}

TEST(RedizaRestore, AcceptedBoxAndLook) {
    const struct {
        std::string_view text;
        bool accepted;
        dvec3 heading;
    } cases[] = {
        {R"({"position":[43.9,4.99,94.9],"look":[1,0,0]})", true, {1.0, 0.0, 0.0}},
        {R"({"position":[0,0,-65]})", true, {0.0, 0.0, -1.0}},
        {R"({"position":[0,1,0],"look":[0.1,0,0]})", true, {0.0, 0.0, -1.0}},
        {R"({"position":[0,1,0],"look":[0.2,0,"x"]})", true, {0.0, 0.0, -1.0}},
        {R"({"position":[44,0,0]})", false, {}},
        {R"({"position":[0,5,0]})", false, {}},
        {R"({"position":[0,0,95]})", false, {}},
        {R"({"position":[0,-0.1,0]})", false, {}},
        {R"({"position":[0,0]})", false, {}},
        {R"([1,2,3])", false, {}},
    };
    for (const auto& c : cases) {
        const auto value = mirt::save::json::read(c.text);
        ASSERT_TRUE(value.ok()) << c.text;
        const std::optional<cr::DerelictWalker> w = ruimte::rediza_restore(*value);
        EXPECT_EQ(w.has_value(), c.accepted) << c.text;
        if (w) EXPECT_EQ(w->heading, c.heading) << c.text;
    }
}

}  // namespace
