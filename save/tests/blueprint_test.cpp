// Written form of designs: the compact text, the stored value, reading
// from both forms and the errors of the design records.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/tests/support/rover_fixture.h"
#include "save/blueprint.h"
#include "save/json.h"
#include "save/record.h"
#include "save/tests/support/record_helpers.h"

namespace mirt::save {
namespace {

using namespace mirt::core::sim;
using mirt::test::error_of;
using mirt::test::parsed;
using mirt::test::read_both_ways;

// The cart of the format's own example: a frame and a wheel on an axle.
constexpr std::string_view CART =
    R"({"id":"cart-1","name":"Cart","cls":"vehicle","parts":[{"id":"p1","part":"frame"},)"
    R"({"physics":{"steer":0.5,"driven":false},"id":"p2","part":"wheel","at":[0.8,0.0,0.0]}],)"
    R"("assembly":{"version":1,"root":"p1","joints":[{"id":"p1:p2","a":"p1","b":"p2","kind":"axle",)"
    R"("anchorA":[0.4,0.0,0.0],"anchorB":[-0.4,0.0,0.0],"axis":[1.0,0.0,0.0]}]},"shellVolume":16.0,)"
    R"("origin":"player"})";

// Every member of every design record present.
constexpr std::string_view FULL =
    R"({"id":"d","name":"Dune · \"X\"","cls":"building","parts":[{"physics":{"center":[0.0,0.7,0.0],)"
    R"("motorPower":70000.0,"motorTorque":750.0,"gearRatio":6.0,"spring":60000.0,"damping":3500.0,)"
    R"("travel":0.4,"grip":1.05,"brakeTorque":3200.0,"steer":-0.25,"driven":true},"id":"a","label":"L",)"
    R"("size":[1.0,0.08,1.0],"material":"steel","part":"rover-plate","at":[1.5,-2.0,1e-7],)"
    R"("rot":[0.0,3.141592653589793,0.0]},{"physics":{},"part":"x"}],"assembly":{"version":-3,)"
    R"("root":"a","joints":[{"id":"a:b","a":"a","b":"b","kind":"fixed","anchorA":[0.0,0.0,0.0],)"
    R"("anchorB":[1.0,2.0,3.0]}]},"assemblyFamily":"fam","shellVolume":2.5,"shell":{"profile":)"
    R"([[0.0,0.0],[2.0,0.0],[2.0,2.0]],"height":1.5},"origin":"builtin"})";

TEST(BlueprintRecord, WrittenForm) {
    // Keys in any order, numbers of any form, unknown keys at every level and
    // enumerations as one-key objects: written back in key order.
    const std::string shuffled =
        R"({"origin":{"player":null},"shellVolume":16,"assembly":{"joints":[{"axis":[1,0,0],)"
        R"("anchorB":[-0.4,0,0],"anchorA":[0.4,0,0],"kind":{"axle":null},"b":"p2","a":"p1","id":"p1:p2",)"
        R"("extra":[1,{"q":2}]}],"root":"p1","version":1,"x":{}},"parts":[{"part":"frame","id":"p1",)"
        R"("label":null},{"at":[0.8,0,0],"part":"wheel","id":"p2","physics":{"driven":false,"steer":0.5,)"
        R"("wat":3}}],"cls":"vehicle","name":"Cart","id":"cart-1","unknown":"skip me"})";
    read_both_ways<Blueprint>(shuffled, CART);
    read_both_ways<Blueprint>(CART, CART);
    const auto full = read_both_ways<Blueprint>(FULL, FULL);
    ASSERT_TRUE(full);
    EXPECT_TRUE(full->parts[1].physics);  // present, with no values
    EXPECT_EQ(full->assembly->version, -3);

    // The array form of every record.
    read_both_ways<Blueprint>(R"(["c","C","machine",[[null,"p",null,null,null,"frame",[1,2,3]]],[1,"p",[]]])",
                              R"({"id":"c","name":"C","cls":"machine","parts":[{"id":"p","part":"frame",)"
                              R"("at":[1.0,2.0,3.0]}],"assembly":{"version":1,"root":"p","joints":[]}})");
}

TEST(BlueprintRecord, StoredValueRoundTrip) {
    const auto full = record::from_text<Blueprint>(FULL);
    ASSERT_TRUE(full.ok()) << full.error().to_string();
    // The stored file: keys in byte order, printed and read back unchanged.
    const std::string stored = json::to_string(record::to_value(*full));
    EXPECT_EQ(stored.substr(0, 42), R"({"assembly":{"joints":[{"a":"a","anchorA":)");
    const auto back = record::from_value<Blueprint>(parsed(stored));
    ASSERT_TRUE(back.ok()) << back.error().to_string();
    EXPECT_EQ(*back, *full);
    EXPECT_EQ(json::to_string(record::to_value(*back)), stored);
}

TEST(BlueprintRecord, KitRoverReadsBackEqual) {
    const Blueprint rover = testing::kit_rover();
    std::string text;
    record::write(text, rover);
    EXPECT_EQ(text.find_first_of("\n\t"), std::string::npos) << text;
    EXPECT_EQ(text.find(": "), std::string::npos) << text;
    const auto back = record::from_text<Blueprint>(text);
    ASSERT_TRUE(back.ok()) << back.error().to_string();
    EXPECT_EQ(*back, rover);
    std::string again;
    record::write(again, *back);
    EXPECT_EQ(again, text);
}

TEST(BlueprintRecord, NotFiniteNumbers) {
    Blueprint bp;
    bp.id = "n";
    bp.cls = BlueprintClass::Vehicle;
    bp.shellVolume = std::numeric_limits<double>::quiet_NaN();
    PartPlacement p;
    p.part = "wheel";
    p.physics = PartPhysics{};
    p.physics->grip = std::numeric_limits<double>::infinity();
    bp.parts.push_back(p);
    std::string text;
    record::write(text, bp);
    EXPECT_EQ(text, R"({"id":"n","name":"","cls":"vehicle","parts":[{"physics":{"grip":null},"part":"wheel"}],)"
                    R"("shellVolume":null})");
    const auto back = record::from_text<Blueprint>(text);
    ASSERT_TRUE(back.ok());
    EXPECT_FALSE(back->shellVolume);
    EXPECT_EQ(back->parts[0].physics, PartPhysics{});
}

TEST(BlueprintRecord, Errors) {
    struct Case {
        const char* json;
        const char* error;
    };
    const Case cases[] = {
        {R"({"id":"a","name":"b","cls":"vehicle"})", "missing field `parts`"},
        {R"({"id":"a","name":"b","cls":"Vehicle","parts":[]})",
         "unknown variant `Vehicle`, expected one of `building`, `machine`, `vehicle`"},
        {R"({"id":"a","id":"a","name":"b","cls":"vehicle","parts":[]})", "duplicate field `id`"},
        {R"({"id":"a","name":"b","cls":"vehicle","parts":[{"id":"p"}]})", "missing field `part`"},
        {R"({"id":"a","name":"b","cls":"vehicle","parts":[{"part":"p","at":[1,2]}]})",
         "invalid length 2, expected an array of length 3"},
        {R"({"id":"a","name":"b","cls":"vehicle","parts":[{"part":"p","at":[1,2,3,4]}]})",
         "trailing characters"},
        {R"({"id":"a","name":"b","cls":"vehicle","parts":[{"part":"p","at":[1,null,3]}]})",
         "invalid type: null, expected f64"},
        {R"({"id":"a","name":"b","cls":"vehicle","parts":[],"assembly":{"version":1,"root":"r"}})",
         "missing field `joints`"},
        {R"({"id":"a","name":"b","cls":"vehicle","parts":[],"assembly":{"root":"r","joints":[]}})",
         "missing field `version`"},
        {R"({"id":"a","name":"b","cls":"vehicle","parts":[],"assembly":{"version":1.0,"root":"r","joints":[]}})",
         "invalid type: floating point `1.0`, expected i64"},
        {R"({"id":"a","name":"b","cls":"vehicle","parts":[],"origin":"other"})",
         "unknown variant `other`, expected `builtin` or `player`"},
        {R"({"id":"a","name":"b","cls":"vehicle","parts":[],"shell":{"profile":[[1,2,3]],"height":1}})",
         "trailing characters"},
        {R"(["a","b","vehicle",[],null,null,null,null,null,5])", "trailing characters"},
    };
    for (const Case& c : cases) {
        const std::string got = error_of(record::from_text<Blueprint>(c.json));
        EXPECT_EQ(got.substr(0, std::string_view(c.error).size()), c.error) << c.json << "\n" << got;
    }
}

}  // namespace
}  // namespace mirt::save
