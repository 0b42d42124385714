// Road type record: both forms, optional fields, and the error texts.

#include "save/road_type.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/planet/planet_ground.h"
#include "core/sim/road_network/road_network.h"
#include "save/record.h"
#include "save/roda_config.h"
#include "save/save_cfg.h"
#include "save/tests/support/record_helpers.h"

namespace mirt::save {
namespace {

std::string err(std::string_view text) {
    return mirt::test::error_of(record::from_text<PlanetRodaRoadType>(text));
}

PlanetRodaRoadType read_ok(std::string_view text) {
    return mirt::test::ok_value(record::from_text<PlanetRodaRoadType>(text), text);
}

TEST(RoadType, ObjectWithRequiredKeysOnly) {
    const auto t = read_ok(R"({"id":"straat","label":"Street","width":8})");
    EXPECT_EQ(t.id, "straat");
    EXPECT_EQ(t.label, "Street");
    EXPECT_EQ(t.width, 8.0);
    EXPECT_FALSE(t.sidewalk || t.verge || t.asphalt_color || t.sidewalk_color || t.lane_color ||
                 t.dashed);
}

TEST(RoadType, FullObjectNullsAndUnknownKeys) {
    const auto t = read_ok(
        R"({"dashed":false,"laneColor":"#ffffff","sidewalkColor":"#888888","asphaltColor":"#263943",)"
        R"("verge":1.5,"sidewalk":2,"width":10.5,"label":"Road","id":"weg","lanes":4})");
    EXPECT_EQ(t.id, "weg");
    EXPECT_EQ(t.width, 10.5);
    EXPECT_EQ(t.sidewalk, 2.0);
    EXPECT_EQ(t.verge, 1.5);
    EXPECT_EQ(t.asphalt_color, "#263943");
    EXPECT_EQ(t.sidewalk_color, "#888888");
    EXPECT_EQ(t.lane_color, "#ffffff");
    EXPECT_EQ(t.dashed, false);

    const auto n = read_ok(R"({"id":"a","label":"A","width":3,"sidewalk":null,"dashed":null})");
    EXPECT_FALSE(n.sidewalk.has_value());
    EXPECT_FALSE(n.dashed.has_value());
}

TEST(RoadType, ArrayForm) {
    const auto p = read_ok(R"(["pad","Path",3.6])");
    EXPECT_EQ(p.id, "pad");
    EXPECT_EQ(p.label, "Path");
    EXPECT_EQ(p.width, 3.6);
    EXPECT_FALSE(p.sidewalk || p.dashed);

    const auto l = read_ok(R"(["laan","Avenue",13,3.2,1.8,null,null,null,true])");
    EXPECT_EQ(l.sidewalk, 3.2);
    EXPECT_EQ(l.verge, 1.8);
    EXPECT_FALSE(l.asphalt_color || l.sidewalk_color || l.lane_color);
    EXPECT_EQ(l.dashed, true);
}

TEST(RoadType, Errors) {
    struct Case {
        const char* json;
        const char* error;
    };
    const Case cases[] = {
        {R"(["pad","Path"])",
         "invalid length 2, expected struct PlanetRodaRoadType with 9 elements at line 1 column 14"},
        {R"([])", "invalid length 0, expected struct PlanetRodaRoadType with 9 elements at line 1 column 2"},
        {R"(["a","A",1,null,null,null,null,null,true,1])",
         "trailing characters at line 1 column 42"},
        {R"({"id":"a","label":"A","width":true})",
         "invalid type: boolean `true`, expected f64 at line 1 column 34"},
        {R"({"width":3})", "missing field `id` at line 1 column 11"},
        {R"({"id":"a","width":3})", "missing field `label` at line 1 column 20"},
        {R"({"id":"a","label":"A"})", "missing field `width` at line 1 column 22"},
        {R"({"id":"a","label":"A","width":3,"dashed":1})",
         "invalid type: integer `1`, expected a boolean at line 1 column 42"},
        {R"({"id":"a","label":"A","width":3,"asphaltColor":263943})",
         "invalid type: integer `263943`, expected a string at line 1 column 53"},
        {R"({"id":"a","id":"b","label":"A","width":3})", "duplicate field `id` at line 1 column 14"},
        {R"("straat")", "invalid type: string \"straat\", expected struct PlanetRodaRoadType at line 1 column 8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(err(c.json), c.error);
    }
}

}  // namespace
}  // namespace mirt::save

// The road settings: a world flag counts only when it is the boolean true.
namespace mirt::save {
namespace {

TEST(RoadSettings, FlagsAreSetOnlyByTheBooleanTrue) {
    core::PlanetGround ground;
    ground.radius = 1000.0;
    struct Case {
        const char* text;
        bool stadskit, straatmaat;
    };
    const Case cases[] = {
        {R"({})", false, false},
        {R"({"stadskit":true,"stadskitStraatmaat":false})", true, false},
        {R"({"stadskit":1,"stadskitStraatmaat":true})", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto cfg = read_roda_config(c.text);
        ASSERT_TRUE(cfg.ok());
        const core::sim::PlanetRodaSettings s = stadskit_road_settings(ground, *cfg);
        EXPECT_EQ(s.stadskit, c.stadskit);
        EXPECT_EQ(s.stadskit_straatmaat, c.straatmaat);
        EXPECT_EQ(s.radius, 1000.0);
        EXPECT_EQ(s.grid_cell, 9.0);
        EXPECT_TRUE(s.road_types.empty());
    }
}

TEST(RoadSettings, ClearZonesOfTheConfigurationPart) {
    SaveCfg cfg;
    PlacedService svc;
    svc.dir = {0.0, 0.0, 1.0};
    cfg.placedServices.push_back(svc);
    cfg.zones.push_back({"1:2:3", {0.0, 1.0, 0.0}, ZoneKind(ZoneKindTable::Residential)});
    cfg.zones.push_back({"1:2:4", {1.0, 0.0, 0.0}, ZoneKind(ZoneKindTable::Pasture)});
    const core::sim::ClearZones z = clear_zones_from_save_cfg(cfg, std::vector<glm::dvec3>{{0.0, -1.0, 0.0}}, 9.0, 1000.0);
    ASSERT_EQ(z.circles.size(), 2u);
    EXPECT_EQ(z.cells.size(), 1u);
    EXPECT_TRUE(z.contains({0.0, 1.0, 0.0}, 0.0));
    EXPECT_FALSE(z.contains({1.0, 0.0, 0.0}, 0.0));
    EXPECT_TRUE(z.contains({0.0, -1.0, 0.0}, 0.0));
}

TEST(RoadSettings, NetworkOfTheSavedRoads) {
    core::PlanetGround ground;
    ground.radius = 1000.0;
    SaveCfg cfg;
    cfg.roads.push_back({{{0.0, 0.0, 1.0}, {0.03, 0.0, 1.0}}, std::nullopt, "laan"});
    cfg.roads.push_back({{{0.0, 0.0, 1.0}}, std::nullopt, std::nullopt});
    const auto config = read_roda_config(R"({"roadTypes":[{"id":"laan","label":"Avenue","width":11}]})");
    ASSERT_TRUE(config.ok());
    const core::sim::RoadNetwork net = build_road_network(ground, cfg, *config);
    ASSERT_EQ(net.roads.size(), 1u);
    EXPECT_EQ(net.roads[0].width, 11.0);
    EXPECT_FALSE(net.segments.empty());
}

}  // namespace
}  // namespace mirt::save
