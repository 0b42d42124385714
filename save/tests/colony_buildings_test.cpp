// The colony's building definitions: kept unknown keys, defence values,
// requirements, error texts, the built-in definitions and the fallback.

#include "save/colony_buildings.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "save/json.h"
#include "save/record.h"
#include "save/roda_config.h"
#include "save/tests/support/record_helpers.h"

namespace mirt::save::colony {
namespace {

using mirt::test::error_of;
using mirt::test::parsed;

constexpr std::string_view SCHOOL = R"("kind":"school","label":"School","proto":"proto.school","radius":95)";

json::Result<ServiceDef> def(std::string_view members) {
    return record::from_value<ServiceDef>(parsed("{" + std::string(SCHOOL) + std::string(members) + "}"));
}

TEST(ServiceDefRecord, KeepsUnknownKeysAndReadsNestedRecords) {
    const auto plain = def("");
    ASSERT_TRUE(plain.ok()) << error_of(plain);
    EXPECT_EQ(plain->radius, 95.0);
    EXPECT_FALSE(plain->cost || plain->utility || plain->defense || plain->req);
    EXPECT_TRUE(plain->extra_keys.empty());
    EXPECT_EQ(*def(R"(,"cost":null,"radius":95.0)"), *plain);

    const auto rich = def(
        R"(,"description":"A rack of glowing power cells.","Kind":1,"big":18446744073709551615,)"
        R"("defense":[12,3],"utility":null,"hub":true,)"
        R"("req":{"techs":["dronefab"],"buildings":[["lab"],{"kind":"school","count":2,"x":0}],"pop":0})");
    ASSERT_TRUE(rich.ok()) << error_of(rich);
    EXPECT_EQ(rich->extra_keys.size(), 3u);
    EXPECT_EQ(rich->extra_keys.at("description"), json::Value("A rack of glowing power cells."));
    EXPECT_EQ(rich->extra_keys.at("big").as_u64(), 18446744073709551615ull);
    EXPECT_EQ(rich->defense, (ServiceDefense{12.0, 3.0, std::nullopt, std::nullopt}));
    EXPECT_FALSE(rich->utility.has_value());
    EXPECT_EQ(rich->hub, true);
    ASSERT_TRUE(rich->req.has_value());
    EXPECT_EQ(rich->req->pop, 0.0);
    EXPECT_EQ(rich->req->techs, (std::vector<std::string>{"dronefab"}));
    EXPECT_EQ(rich->req->buildings,
              (std::vector<BuildingReq>{{"lab", std::nullopt}, {"school", 2}}));
    EXPECT_EQ(def(R"(,"defense":{"range":12,"damage":3,"speed":9})")->defense->range, 12.0);
    EXPECT_EQ(def(R"(,"req":[])")->req, Requirement{});
    EXPECT_EQ(def(R"(,"req":{})")->req, Requirement{});
    EXPECT_EQ(def(R"(,"req":{"buildings":[{"kind":"lab","count":-1}]})")->req->buildings->at(0).count, -1);
}

TEST(ServiceDefRecord, ErrorTexts) {
    struct Case {
        std::string_view json;
        std::string error;
    };
    const Case cases[] = {
        {R"({"kind":"school","proto":"p"})", "missing field `label`"},
        {R"({"kind":"school","label":"School","proto":"p"})", "missing field `radius`"},
        {R"({"Kind":"school","label":"School","proto":"p","radius":1})", "missing field `kind`"},
        {R"({"kind":"s","label":"S","proto":"p","radius":"95"})", "invalid type: string \"95\", expected f64"},
        {R"({"kind":"s","label":"S","proto":"p","radius":null})", "invalid type: null, expected f64"},
        {R"({"kind":"s","label":"S","proto":"p","radius":1,"utility":1})",
         "invalid type: integer `1`, expected a boolean"},
        {R"({"kind":"s","label":"S","proto":"p","radius":1,"defense":[12]})",
         "invalid length 1, expected struct ServiceDefense with 4 elements"},
        {R"({"kind":"s","label":"S","proto":"p","radius":1,"defense":[1,2,3,"#fff",5]})",
         "invalid length 5, expected fewer elements in array"},
        {R"({"kind":"s","label":"S","proto":"p","radius":1,"defense":{"range":12}})", "missing field `damage`"},
        {R"({"kind":"s","label":"S","proto":"p","radius":1,"req":[1,2,3,4,null,null,null,8]})",
         "invalid length 8, expected fewer elements in array"},
        {R"({"kind":"s","label":"S","proto":"p","radius":1,"req":5})",
         "invalid type: integer `5`, expected struct Requirement"},
        {R"({"kind":"s","label":"S","proto":"p","radius":1,"req":{"buildings":[{"kind":"lab","count":2.0}]}})",
         "invalid type: floating point `2.0`, expected i64"},
        {R"({"kind":"s","label":"S","proto":"p","radius":1,"req":{"buildings":[{"kind":"lab","count":9223372036854775808}]}})",
         "invalid value: integer `9223372036854775808`, expected i64"},
        {R"({"kind":"s","label":"S","proto":"p","radius":1,"req":{"buildings":[[]]}})",
         "invalid length 0, expected struct BuildingReq with 2 elements"},
        {R"({"kind":"s","label":"S","proto":"p","radius":1,"req":{"buildings":[["lab",1,2]]}})",
         "invalid length 3, expected fewer elements in array"},
        {R"({"kind":"s","label":"S","proto":"p","radius":1,"req":{"techs":"dronefab"}})",
         "invalid type: string \"dronefab\", expected a sequence"},
        {R"({"kind":"s","label":"S","proto":"p","radius":1,"req":{"finds":[1]}})",
         "invalid type: integer `1`, expected a string"},
        {R"(["s","S","p",1])", "invalid type: sequence, expected struct ServiceDef"},
    };
    for (const Case& c : cases) EXPECT_EQ(error_of(record::from_value<ServiceDef>(parsed(c.json))), c.error) << c.json;
}

TEST(ServiceDefTable, CityEntriesWinAndBuiltInsFillTheRest) {
    const std::vector<ServiceDef> builtins = builtin_service_defs();
    ASSERT_EQ(builtins.size(), 15u);
    EXPECT_EQ(builtins[4].req->techs, (std::vector<std::string>{"dronefab"}));
    EXPECT_EQ(builtins[12].proto, "proto.voertuigfabriek");
    EXPECT_EQ(builtins[13].extra_keys.at("description"),
              json::Value("A rack of glowing power cells. Stores +2500 energy, so a busy base can keep "
                          "printing through a quiet spell."));
    EXPECT_EQ(builtins[5].agitation, 0.4);

    auto city = [](std::string_view text) {
        return record::from_text<std::vector<save::ServiceDef>>(text).value();
    };
    const auto table = colony_service_table(city(
        R"([{"kind":"school","proto":"proto.b","label":"Big School","radius":40,"upkeep":7,"note":"n"},)"
        R"({"kind":"school","proto":"proto.school2","label":"Better School","radius":50},)"
        R"({"kind":"park","proto":"proto.park","label":"Park","radius":30,"amenity":true}])"));
    EXPECT_EQ(table.size(), 16u);
    EXPECT_EQ(table.at("school").label, "Better School");  // the later entry of a kind
    EXPECT_FALSE(table.at("school").upkeep.has_value());
    EXPECT_EQ(table.at("school").cost, 0.0);  // the city entry's price is always present
    EXPECT_EQ(table.at("park").amenity, true);
    EXPECT_EQ(table.at("lab"), builtins[1]);

    // One entry the colony cannot read drops the whole list.
    const auto fallback = colony_service_table(city(
        R"([{"kind":"park","proto":"proto.park","label":"Park","radius":30},)"
        R"({"kind":"tower","proto":"proto.t","label":"Tower","radius":30,"defense":{"range":5}}])"));
    EXPECT_EQ(fallback.size(), 15u);
    EXPECT_FALSE(fallback.contains("park"));
    EXPECT_EQ(fallback.at("school"), builtins[0]);
}

}  // namespace
}  // namespace mirt::save::colony
