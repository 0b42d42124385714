// The play-world build's rules: the start hour, the spawn and face
// directions, the wreck pose among the placed props and the saved roads'
// network.
#include "app/play/play_build.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/planet/planet_ground.h"
#include "core/sim/road_network/road_network.h"
#include "save/placements.h"
#include "save/roda_config.h"
#include "save/roda_sim.h"
#include "save/save_doc.h"

namespace pl = mirt::app::play;

TEST(PlayBuild, StartHourWrapsIntoTheDay) {
    struct Case {
        const char* text;
        double day_length;
        std::optional<double> clock;
    };
    const Case cases[] = {
        {"25", 1200.0, 50.0},   {"-1", 1200.0, 1150.0}, {"6", 120.0, 30.0},
        {" 6", 1200.0, {}},     {"6h", 1200.0, {}},     {"inf", 1200.0, {}},
        {"1.2e1", 2400.0, 1200.0},
    };
    for (const Case& c : cases) {
        const auto clock = pl::start_hour_clock(c.text, c.day_length);
        ASSERT_EQ(clock.has_value(), c.clock.has_value()) << c.text;
        if (clock) {
            EXPECT_NEAR(*clock, *c.clock, 1e-9) << c.text;
        }
    }
}

TEST(PlayBuild, DirectionTextNeedsExactlyThreeNumbers) {
    struct Case {
        const char* text;
        std::optional<glm::dvec3> dir;
    };
    const Case cases[] = {
        {"1, 0, abc, 0", glm::dvec3(1.0, 0.0, 0.0)},
        {" 0 ,3,4", glm::dvec3(0.0, 0.6, 0.8)},
        {"0,0,0", glm::dvec3(0.0)},
        {"1,2", {}},
        {"1,2,3,4", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        const auto dir = pl::direction_from_text(c.text);
        ASSERT_EQ(dir.has_value(), c.dir.has_value()) << c.text;
        if (dir) {
            EXPECT_NEAR(dir->x, c.dir->x, 1e-12) << c.text;
            EXPECT_NEAR(dir->y, c.dir->y, 1e-12) << c.text;
            EXPECT_NEAR(dir->z, c.dir->z, 1e-12) << c.text;
        }
    }
}

TEST(PlayBuild, WreckPoseFromTheFirstPlacedWreck) {
    EXPECT_FALSE(pl::wreck_pose(nullptr).position.has_value());
    mirt::save::PlacementsFileJson file;
    file.protos = {"proto.boom", "proto.steen", "proto.wrak"};
    file.items = {{0.0, 1.0, 0.0, 0.0, 0.0},
                  {2.7, 0.0, 0.0, 1.0, 90.0},  // index truncated to 2
                  {2.0, 1.0, 0.0, 0.0, 0.0},
                  {7.0, 0.0, 1.0, 0.0, 0.0}};
    const pl::WreckPose pose = pl::wreck_pose(&file);
    ASSERT_TRUE(pose.position.has_value());
    EXPECT_EQ(*pose.position, (std::array<double, 3>{0.0, 0.0, 1.0}));
    ASSERT_TRUE(pose.has_heading);
    // Axis (0, 1, 0) × (0, 0, 1) = (1, 0, 0), turned 90° about the position: (0, 1, 0).
    EXPECT_NEAR(pose.heading[0], 0.0, 1e-12);
    EXPECT_NEAR(pose.heading[1], 1.0, 1e-12);
    EXPECT_NEAR(pose.heading[2], 0.0, 1e-12);

    file.protos[2] = "proto.rots";
    const pl::WreckPose none = pl::wreck_pose(&file);
    EXPECT_FALSE(none.position.has_value());
    EXPECT_FALSE(none.has_heading);
}

TEST(PlayBuild, WorldCountsShowOnlyWhatThereIs) {
    mirt::save::Save s;
    s.cfg.placedServices.resize(3);
    s.cfg.placedBlueprints.resize(2);
    EXPECT_EQ(pl::world_counts(s), (std::vector<std::pair<std::string, std::string>>{{"buildings", "5"}}));

    struct Case {
        double population;
        std::vector<std::pair<std::string, std::string>> expected_head;
    };
    for (const Case& c : {Case{12.5, {{"residents", "13"}}}, Case{0.4, {}}}) {
        s.runtime.sim.emplace();
        s.runtime.sim->population = c.population;
        const auto counts = pl::world_counts(s);
        ASSERT_EQ(counts.size(), c.expected_head.size() + 1) << c.population;
        if (!c.expected_head.empty()) {
            EXPECT_EQ(counts.front(), c.expected_head.front());
        }
        EXPECT_EQ(counts.back().first, "buildings");
    }
}

TEST(PlayBuild, ScannedSpeciesKeepsTheStringsOfAnArray) {
    mirt::save::Save s;
    EXPECT_FALSE(pl::scanned_species(s).has_value());
    s.cfg.extras["scannedSpecies"] = mirt::save::json::Value(std::string("hert"));
    EXPECT_FALSE(pl::scanned_species(s).has_value()) << "a single string is not a list";
    mirt::save::json::Array list;
    list.emplace_back(std::string("hert"));
    list.emplace_back(3.0);
    list.emplace_back(std::string("wolf"));
    s.cfg.extras["scannedSpecies"] = mirt::save::json::Value(std::move(list));
    EXPECT_EQ(pl::scanned_species(s), (std::vector<std::string>{"hert", "wolf"}));
    s.cfg.extras["scannedSpecies"] = mirt::save::json::Value(mirt::save::json::Array{});
    EXPECT_EQ(pl::scanned_species(s), std::vector<std::string>{});
}

TEST(PlayBuild, SavedRoadsBecomeTheGroundsRoadNetwork) {
    mirt::core::PlanetGround ground;
    ground.radius = 1000.0;
    mirt::save::Save save;
    EXPECT_EQ(pl::saved_road_network(ground, save, nullptr), nullptr);

    mirt::save::PlanetRodaRoad road;
    road.points = {{0.0, 0.0, 1.0}, {0.05, 0.0, 1.0}};
    road.kind = "laan";
    save.cfg.roads.push_back(road);
    const auto network = pl::saved_road_network(ground, save, nullptr);
    ASSERT_NE(network, nullptr);
    EXPECT_FALSE(network->segments.empty());
    ASSERT_EQ(network->roads.size(), 1u);
    EXPECT_EQ(network->roads[0].width, 13.0);  // the built-in avenue

    // The city configuration's own road types take over.
    mirt::save::RodaConfig city;
    mirt::save::PlanetRodaRoadType lane;
    lane.id = "laan";
    lane.width = 7.0;
    city.road_types.push_back(lane);
    const auto typed = pl::saved_road_network(ground, save, &city);
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->roads[0].width, 7.0);
}
