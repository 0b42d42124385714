// City configuration "roda.json": defaults, kept keys, services, road types,
// prototype maps and the error texts with the file's prefix.

#include "save/roda_config.h"

#include <gtest/gtest.h>

#include <string>

#include "save/tests/support/record_helpers.h"

namespace mirt::save {
namespace {

RodaConfig read_ok(std::string_view text) { return mirt::test::ok_value(read_roda_config(text), text); }

std::string err(std::string_view text) { return mirt::test::error_of(read_roda_config(text)); }

TEST(RodaConfig, EmptyObjectTakesEveryDefault) {
    const RodaConfig c = read_ok(" {} \n");
    EXPECT_TRUE(c.services.empty());
    EXPECT_TRUE(c.road_types.empty());
    EXPECT_FALSE(c.building_kit.has_value());
    EXPECT_EQ(c.radius, 0.0);
    EXPECT_EQ(c.grid_cell, 9.0);
    EXPECT_EQ(c.zone_radius, 13.0);
    EXPECT_EQ(c.lot_depth, 6.0);
    EXPECT_EQ(c.road_reach, 2);
    EXPECT_EQ(c.road_access_boost, 0.22);
    EXPECT_EQ(c.centrality_boost, 0.34);
    EXPECT_EQ(c.building_hp, 60.0);
    EXPECT_TRUE(c.protos.empty());
    EXPECT_TRUE(c.variants.empty());
    EXPECT_EQ(c.day_length, 120.0);
    EXPECT_TRUE(c.extra.empty());
}

TEST(RodaConfig, NamedKeys) {
    const RodaConfig c = read_ok(R"({
        "gridCell": 12, "roadReach": -1, "buildingKit": "stadskit", "radius": 400.5,
        "zoneRadius": 20, "lotDepth": 7, "roadAccessBoost": 0.5, "centralityBoost": 0.25,
        "buildingHp": 90, "dayLength": 600,
        "roadTypes": [["pad", "Path", 3.6], {"id": "laan", "label": "Avenue", "width": 13}],
        "protos": {"lab": ["a", "b"], "lab": ["c"], "hut": []},
        "variants": {"lab": [["x"], ["y", "z"]]}
    })");
    EXPECT_EQ(c.grid_cell, 12.0);
    EXPECT_EQ(c.road_reach, -1);
    EXPECT_EQ(c.building_kit, "stadskit");
    EXPECT_EQ(c.radius, 400.5);
    EXPECT_EQ(c.zone_radius, 20.0);
    EXPECT_EQ(c.lot_depth, 7.0);
    EXPECT_EQ(c.road_access_boost, 0.5);
    EXPECT_EQ(c.centrality_boost, 0.25);
    EXPECT_EQ(c.building_hp, 90.0);
    EXPECT_EQ(c.day_length, 600.0);
    ASSERT_EQ(c.road_types.size(), 2u);
    EXPECT_EQ(c.road_types[0].id, "pad");
    EXPECT_EQ(c.road_types[1].width, 13.0);
    // A key repeated inside a map ends with the later value.
    ASSERT_EQ(c.protos.size(), 2u);
    EXPECT_EQ(c.protos.at("lab"), (std::vector<std::string>{"c"}));
    EXPECT_TRUE(c.protos.at("hut").empty());
    ASSERT_EQ(c.variants.at("lab").size(), 2u);
    EXPECT_EQ(c.variants.at("lab")[1], (std::vector<std::string>{"y", "z"}));
    EXPECT_TRUE(c.extra.empty());

    EXPECT_FALSE(read_ok(R"({"buildingKit":null})").building_kit.has_value());
}

TEST(RodaConfig, OtherKeysAreKeptByKeyWithTheLaterValue) {
    const RodaConfig c = read_ok(
        R"({"stadskit":true,"economy":{"resources":[{"id":"energy","label":"Energy"}]},)"
        R"("foodResource":"food","stadskit":false,"A":[1,{"b":null}]})");
    ASSERT_EQ(c.extra.size(), 4u);
    EXPECT_EQ(c.extra.at("stadskit"), json::Value(false));
    EXPECT_EQ(c.extra.at("foodResource"), json::Value("food"));
    const json::Value* res = c.extra.at("economy").find("resources");
    ASSERT_NE(res, nullptr);
    ASSERT_TRUE(res->is_array());
    EXPECT_EQ(res->as_array()->size(), 1u);
    // Ordered by key bytes: "A" < "economy" < "foodResource" < "stadskit".
    EXPECT_EQ(c.extra.begin()->first, "A");
}

TEST(RodaConfig, Services) {
    const RodaConfig c = read_ok(
        R"({"services":[{"kind":"school","proto":"proto.school","upkeep":2},)"
        R"({"proto":"proto.tower","kind":"watchtower","label":"Watchtower","radius":30,"cost":120,)"
        R"("utility":true,"amenity":null,"production":"safety","color":"#ff0000","upkeep":1,"upkeep":3}]})");
    ASSERT_EQ(c.services.size(), 2u);
    const ServiceDef& a = c.services[0];
    EXPECT_EQ(a.kind, "school");
    EXPECT_EQ(a.proto, "proto.school");
    EXPECT_EQ(a.label, "");
    EXPECT_EQ(a.radius, 0.0);
    EXPECT_EQ(a.cost, 0.0);
    EXPECT_FALSE(a.utility || a.amenity || a.production);
    ASSERT_EQ(a.extra.size(), 1u);
    EXPECT_EQ(a.extra.at("upkeep"), json::Value(2));
    const ServiceDef& b = c.services[1];
    EXPECT_EQ(b.label, "Watchtower");
    EXPECT_EQ(b.radius, 30.0);
    EXPECT_EQ(b.cost, 120.0);
    EXPECT_EQ(b.utility, true);
    EXPECT_FALSE(b.amenity.has_value());
    EXPECT_EQ(b.production, "safety");
    ASSERT_EQ(b.extra.size(), 2u);
    EXPECT_EQ(b.extra.at("upkeep"), json::Value(3));
}

TEST(RodaConfig, Errors) {
    struct Case {
        const char* json;
        const char* error;
    };
    const Case cases[] = {
        {R"({"gridCell":null})",
         "roda.json: invalid type: null, expected f64 at line 1 column 16"},
        {R"({"dayLength":"long"})",
         "roda.json: invalid type: string \"long\", expected f64 at line 1 column 19"},
        {R"({"roadReach":2.5})",
         "roda.json: invalid type: floating point `2.5`, expected i64 at line 1 column 16"},
        {R"({"roadReach":9223372036854775808})",
         "roda.json: invalid value: integer `9223372036854775808`, expected i64 at line 1 column 32"},
        {R"({"roadReach":"2"})",
         "roda.json: invalid type: string \"2\", expected i64 at line 1 column 16"},
        {R"({"gridCell":9,"gridCell":10})",
         "roda.json: duplicate field `gridCell` at line 1 column 24"},
        {R"({"services":[{"kind":"school"}]})",
         "roda.json: missing field `proto` at line 1 column 30"},
        {R"({"services":[{}]})", "roda.json: missing field `kind` at line 1 column 15"},
        {R"({"services":[["school","proto.school"]]})",
         "roda.json: invalid type: sequence, expected struct ServiceDef at line 1 column 13"},
        {R"({"services":{"kind":"school"}})",
         "roda.json: invalid type: map, expected a sequence at line 1 column 12"},
        {R"({"services":[{"kind":"a","proto":"b","label":null}]})",
         "roda.json: invalid type: null, expected a string at line 1 column 49"},
        {R"({"services":[{"kind":"a","proto":"b","utility":1}]})",
         "roda.json: invalid type: integer `1`, expected a boolean at line 1 column 48"},
        {R"({"services":[{"kind":"a","proto":"b","kind":"c"}]})",
         "roda.json: duplicate field `kind` at line 1 column 43"},
        {R"({"roadTypes":[["pad","Path"]]})",
         "roda.json: invalid length 2, expected struct PlanetRodaRoadType with 9 elements at line 1 column 28"},
        {R"({"protos":{"lab":5}})",
         "roda.json: invalid type: integer `5`, expected a sequence at line 1 column 18"},
        {R"({"protos":{"lab":["a",1]}})",
         "roda.json: invalid type: integer `1`, expected a string at line 1 column 23"},
        {R"({"protos":[]})", "roda.json: invalid type: sequence, expected a map at line 1 column 10"},
        {R"({"variants":{"lab":["x"]}})",
         "roda.json: invalid type: string \"x\", expected a sequence at line 1 column 23"},
        {R"([])", "roda.json: invalid type: sequence, expected struct RodaConfig at line 1 column 0"},
        {R"(null)", "roda.json: invalid type: null, expected struct RodaConfig at line 1 column 4"},
        {R"({} {})", "roda.json: trailing characters at line 1 column 4"},
        {"{\n  \"gridCell\": 9,\n", "roda.json: EOF while parsing a value at line 3 column 0"},
        {"", "roda.json: EOF while parsing a value at line 1 column 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(err(c.json), c.error);
    }
}

TEST(RodaConfig, NestingBeyondTheLimitFailsCleanly) {
    // The kept "extra" values nest as deep as the reader allows, then stop.
    std::string deep = R"({"x":)";
    for (int i = 0; i < 200; ++i) deep += '[';
    for (int i = 0; i < 200; ++i) deep += ']';
    deep += '}';
    const std::string e = err(deep);
    EXPECT_EQ(e.rfind("roda.json: recursion limit exceeded at line 1 column ", 0), 0u) << e;
}

}  // namespace
}  // namespace mirt::save
