// Records of the configuration and runtime parts read on both paths and
// written back: placed things, the arcline network, settlement and freight
// figures and kept designs; one table of their error texts.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "save/arcline.h"
#include "save/blueprint.h"
#include "save/placed.h"
#include "save/record.h"
#include "save/settlement.h"
#include "save/tests/support/record_helpers.h"

namespace mirt::save {
namespace {

using mirt::test::error_of;
using mirt::test::parsed;
using mirt::test::rewritten;


// The error of reading `json` as a T from its parsed value.
template <class T>
std::string value_error(std::string_view json) {
    return error_of(record::from_value<T>(parsed(json)));
}

struct RoundTrip {
    std::string (*rewrite)(std::string_view);
    const char* json;
    const char* text;  // written back; the input itself when empty
};

// Every member read and written back in declaration order; missing members
// take their defaults and come back written.
TEST(CfgRecords, FixturesReadAndWriteBackEveryMember) {
    const RoundTrip cases[] = {
        // Placed services: all six members, then the three required ones.
        {rewritten<PlacedService>,
         R"({"id":"svc4","kind":"well","dir":[0.0,0.6,0.8],"yaw":90.5,"floors":0,"bouw":0.25})", ""},
        {rewritten<PlacedService>, R"({"dir":[0,0,1],"kind":"mill","id":"a","x":1,"floors":null})",
         R"({"id":"a","kind":"mill","dir":[0.0,0.0,1.0],"yaw":0.0})"},
        {rewritten<PlacedService>, R"(["x","k",[1,0,0]])",
         R"({"id":"x","kind":"k","dir":[1.0,0.0,0.0],"yaw":0.0})"},
        {rewritten<PlacedService>, R"({"id":"a","kind":"k","dir":[0,0,1],"floors":4294967295,"yaw":2})",
         R"({"id":"a","kind":"k","dir":[0.0,0.0,1.0],"yaw":2.0,"floors":4294967295})"},
        // Zoned cells: the kind read from a letter or {letter: null}.
        {rewritten<PlanetRodaZoneCell>, R"({"id":"2:130:77","dir":[0.1,0.2,0.97],"zone":"w"})", ""},
        {rewritten<PlanetRodaZoneCell>, R"(["0:1:2",[1,0,0],{"c":null}])",
         R"({"id":"0:1:2","dir":[1.0,0.0,0.0],"zone":"c"})"},
        // Roads and pastures.
        {rewritten<PlanetRodaRoad>, R"({"points":[[0.0,0.0,1.0],[0.0,0.1,0.99]],"width":6.5,"kind":"laan"})", ""},
        {rewritten<PlanetRodaRoad>, R"({"points":[],"kind":null,"width":null})", R"({"points":[]})"},
        {rewritten<Pasture>, R"({"points":[[1.0,0.0,0.0]]})", ""},
        {rewritten<Pasture>, R"([[]])", R"({"points":[]})"},
        // Placed designs keep unknown members after the declared ones; the
        // pose's own unknown members are dropped.
        {rewritten<PlacedBlueprint>,
         R"({"id":"pb1","bp":{"id":"kar","name":"Kar","cls":"vehicle","parts":[]},"dir":[0.0,0.0,1.0],"yaw":45.0,"charge":0.0,)"
         R"("physicsPose":{"pos":[1.0,2.0,3.0],"quat":[0.0,0.0,0.0,1.0]},"tint":[1,2],"Alpha":true})",
         R"({"id":"pb1","bp":{"id":"kar","name":"Kar","cls":"vehicle","parts":[]},"dir":[0.0,0.0,1.0],"yaw":45.0,"charge":0.0,)"
         R"("physicsPose":{"pos":[1.0,2.0,3.0],"quat":[0.0,0.0,0.0,1.0]},"Alpha":true,"tint":[1,2]})"},
        {rewritten<PlacedBlueprint>,
         R"({"bp":["b","B","machine",[]],"id":"p","charge":null,"physicsPose":[[0,0,0],[1,0,0,0]]})",
         R"({"id":"p","bp":{"id":"b","name":"B","cls":"machine","parts":[]},"dir":[0.0,0.0,0.0],"yaw":0.0,)"
         R"("physicsPose":{"pos":[0.0,0.0,0.0],"quat":[1.0,0.0,0.0,0.0]}})"},
        {rewritten<VehiclePose>, R"({"quat":[0,0,0,1],"pos":[1,2,3],"extra":1})",
         R"({"pos":[1.0,2.0,3.0],"quat":[0.0,0.0,0.0,1.0]})"},
        // The arcline network, every member of every record.
        {rewritten<arcline::Arcline>,
         R"({"lijnen":[{"id":"arcline-1","naam":"Arcline","ankers":[{"dir":[0.0,0.0,1.0],"hoogte":12.5}],)"
         R"("stations":[{"naam":"Oost","soort":"spire","anker":0,"bereik":[0,2],"toren":"svc3"},)"
         R"({"naam":"West","soort":"ground","anker":99}],)"
         R"("treinen":[{"wagons":3,"s":5.0,"v":-2.5,"richting":-1,"doel":1,"halte":3.0},)"
         R"({"wagons":0,"s":0.0,"v":0.0,"richting":1,"doel":0}],"doorvoeren":["svc3","svc9"]}]})", ""},
        {rewritten<arcline::Arcline>, "{}", R"({"lijnen":[]})"},
        {rewritten<arcline::Arcline>, "[]", R"({"lijnen":[]})"},
        {rewritten<arcline::Lijn>, R"(["a","b",[]])",
         R"({"id":"a","naam":"b","ankers":[],"stations":[],"treinen":[]})"},
        {rewritten<arcline::Station>, R"({"naam":"n","soort":{"bridge":null},"anker":1,"bereik":null,"toren":null})",
         R"({"naam":"n","soort":"bridge","anker":1})"},
        {rewritten<arcline::Trein>, R"({"wagons":2,"s":5,"richting":127,"doel":0,"halte":null})",
         R"({"wagons":2,"s":5.0,"v":0.0,"richting":127,"doel":0})"},
        // Settlement and freight figures: defaults written back.
        {rewritten<BeschavingSave>, R"({"bezetting":0.5,"tevredenheid":0.1})", ""},
        {rewritten<BeschavingSave>, "{}", R"({"bezetting":0.9,"tevredenheid":0.6})"},
        {rewritten<BeschavingSave>, R"({"bezetting":1})", R"({"bezetting":1.0,"tevredenheid":0.6})"},
        {rewritten<BeschavingSave>, "[0.5]", R"({"bezetting":0.5,"tevredenheid":0.6})"},
        {rewritten<VrachtSave>,
         R"({"fabrieken":{"b":[1.0,2.0],"B":[0.5,-1.0]},"winkels":{"w":[3.0,4.0]},"mijnen":{"m":2.0},)"
         R"("gemaakt":10.0,"afgeleverd":7.5})",
         R"({"fabrieken":{"B":[0.5,-1.0],"b":[1.0,2.0]},"winkels":{"w":[3.0,4.0]},"mijnen":{"m":2.0},)"
         R"("gemaakt":10.0,"afgeleverd":7.5})"},
        {rewritten<VrachtSave>, R"({"gemaakt":1})",
         R"({"fabrieken":{},"winkels":{},"mijnen":{},"gemaakt":1.0,"afgeleverd":0.0})"},
        // A design: keys in declaration order, unknown keys dropped.
        {rewritten<Blueprint>, R"({"name":"bp","parts":[{"part":"wiel","at":[1,2,3]}],"z":null,"cls":"machine","id":"b"})",
         R"({"id":"b","name":"bp","cls":"machine","parts":[{"part":"wiel","at":[1.0,2.0,3.0]}]})"},
    };
    for (const RoundTrip& c : cases) {
        const std::string expected = *c.text ? c.text : c.json;
        const std::string first = c.rewrite(c.json);
        EXPECT_EQ(first, expected) << c.json;
        EXPECT_EQ(c.rewrite(first), first) << first;
    }
}

struct ErrorCase {
    std::string (*read)(std::string_view);
    const char* json;
    const char* message;
};

TEST(CfgRecords, WrongValuesGiveTheConventionsTexts) {
    const ErrorCase cases[] = {
        // Placed services.
        {value_error<PlacedService>, R"({"dir":[0,0,1]})", "missing field `id`"},
        {value_error<PlacedService>, R"({"id":"a","dir":[0,0,1]})", "missing field `kind`"},
        {value_error<PlacedService>, R"({"id":"a","kind":"k"})", "missing field `dir`"},
        {value_error<PlacedService>, R"({"id":"a","kind":"k","dir":[0,0,1],"floors":2.5})",
         "invalid type: floating point `2.5`, expected u32"},
        {value_error<PlacedService>, R"({"id":"a","kind":"k","dir":[0,0,1],"floors":3.0})",
         "invalid type: floating point `3.0`, expected u32"},
        {value_error<PlacedService>, R"({"id":"a","kind":"k","dir":[0,0,1],"floors":-1})",
         "invalid value: integer `-1`, expected u32"},
        {value_error<PlacedService>, R"({"id":"a","kind":"k","dir":[0,0,1],"floors":4294967296})",
         "invalid value: integer `4294967296`, expected u32"},
        {value_error<PlacedService>, R"({"id":"a","kind":"k","dir":[0,0,1],"yaw":null})",
         "invalid type: null, expected f64"},
        {value_error<PlacedService>, R"({"id":"a","kind":"k","dir":[0,1]})",
         "invalid length 2, expected an array of length 3"},
        {value_error<PlacedService>, R"(["a","k"])", "invalid length 2, expected struct PlacedService with 6 elements"},
        {value_error<PlacedService>, R"(["a","k",[0,0,1],0,1,2,3])", "invalid length 7, expected fewer elements in array"},
        {value_error<PlacedService>, "5", "invalid type: integer `5`, expected struct PlacedService"},
        // Zoned cells.
        {value_error<PlanetRodaZoneCell>, R"({"id":"a","dir":[0,0,1],"zone":"R"})",
         "unknown variant `R`, expected one of `r`, `c`, `i`, `f`, `w`"},
        {value_error<PlanetRodaZoneCell>, R"({"id":"a","dir":[0,0,1],"zone":3})",
         "invalid type: integer `3`, expected string or map"},
        {value_error<PlanetRodaZoneCell>, R"({"id":"a","dir":[0,0,1],"zone":{}})",
         "invalid value: map, expected map with a single key"},
        {value_error<PlanetRodaZoneCell>, R"({"id":"a","dir":[0,0,1]})", "missing field `zone`"},
        // Roads and pastures.
        {value_error<PlanetRodaRoad>, R"({"width":1})", "missing field `points`"},
        {value_error<PlanetRodaRoad>, R"({"points":[[0,0,1]],"kind":5})",
         "invalid type: integer `5`, expected a string"},
        {value_error<Pasture>, "[]", "invalid length 0, expected struct Pasture with 1 element"},
        {value_error<Pasture>, R"({"points":null})", "invalid type: null, expected a sequence"},
        // Placed designs and poses.
        {value_error<PlacedBlueprint>, "{}", "missing field `id`"},
        {value_error<PlacedBlueprint>, R"({"id":"p"})", "missing field `bp`"},
        {value_error<PlacedBlueprint>, R"(["p",{}])", "invalid type: sequence, expected struct PlacedBlueprint"},
        {value_error<PlacedBlueprint>, R"({"id":"p","bp":"x"})",
         "invalid type: string \"x\", expected struct Blueprint"},
        {value_error<PlacedBlueprint>, R"({"id":"p","bp":{},"physicsPose":{"pos":[0,0,0]}})",
         "missing field `id`"},
        {value_error<PlacedBlueprint>,
         R"({"id":"p","bp":["b","B","vehicle",[]],"physicsPose":{"pos":[0,0,0]}})", "missing field `quat`"},
        {value_error<VehiclePose>, "{}", "missing field `pos`"},
        {value_error<VehiclePose>, R"({"pos":[0,0,0],"quat":[0,0,1]})",
         "invalid length 3, expected an array of length 4"},
        {value_error<VehiclePose>, R"({"pos":[0,0,0],"quat":[0,0,0,1,0]})",
         "invalid length 5, expected fewer elements in array"},
        // The arcline network.
        {value_error<arcline::Arcline>, "5", "invalid type: integer `5`, expected struct Arcline"},
        {value_error<arcline::Arcline>, "[[],5]", "invalid length 2, expected fewer elements in array"},
        {value_error<arcline::Lijn>, "[]", "invalid length 0, expected struct Lijn with 6 elements"},
        {value_error<arcline::Lijn>, R"({"id":"a","naam":"b"})", "missing field `ankers`"},
        {value_error<arcline::Anker>, R"({"dir":[0,1],"hoogte":1})", "invalid length 2, expected an array of length 3"},
        {value_error<arcline::Anker>, R"({"dir":[0,0,1]})", "missing field `hoogte`"},
        {value_error<arcline::Anker>, R"(true)", "invalid type: boolean `true`, expected struct Anker"},
        {value_error<arcline::Station>, R"({"naam":"n","soort":"tower","anker":0})",
         "unknown variant `tower`, expected one of `spire`, `bridge`, `ground`"},
        {value_error<arcline::Station>, R"({"naam":"n","soort":{"spire":1},"anker":0})",
         "invalid type: integer `1`, expected unit"},
        {value_error<arcline::Station>, R"({"naam":"n","soort":"spire","anker":-1})",
         "invalid value: integer `-1`, expected usize"},
        {value_error<arcline::Station>, R"({"naam":"n","soort":"spire","anker":1.0})",
         "invalid type: floating point `1.0`, expected usize"},
        {value_error<arcline::Station>, R"({"naam":"n","soort":"spire","anker":0,"bereik":[1]})",
         "invalid length 1, expected an array of length 2"},
        {value_error<arcline::Station>, R"({"naam":"n","soort":"spire","anker":0,"bereik":[1,2,3]})",
         "invalid length 3, expected fewer elements in array"},
        {value_error<arcline::Station>, R"({"naam":"n","soort":"spire","anker":0,"bereik":5})",
         "invalid type: integer `5`, expected an array of length 2"},
        {value_error<arcline::Station>, R"(["n"])", "invalid length 1, expected struct Station with 5 elements"},
        {value_error<arcline::Trein>, R"({"wagons":1,"s":0,"richting":200,"doel":0})",
         "invalid value: integer `200`, expected i8"},
        {value_error<arcline::Trein>, R"({"wagons":-1,"s":0,"richting":1,"doel":0})",
         "invalid value: integer `-1`, expected u32"},
        {value_error<arcline::Trein>, R"([4,12.5])", "invalid length 3, expected struct Trein with 6 elements"},
        {value_error<arcline::Trein>, R"({"wagons":1,"s":0,"richting":1})", "missing field `doel`"},
        {value_error<arcline::Trein>, R"({"wagons":1,"s":0,"richting":1,"doel":0,"halte":"x"})",
         "invalid type: string \"x\", expected f64"},
        // Settlement and freight figures.
        {value_error<BeschavingSave>, R"({"bezetting":null})", "invalid type: null, expected f32"},
        {value_error<BeschavingSave>, "[1,2,3]", "invalid length 3, expected fewer elements in array"},
        {value_error<BeschavingSave>, R"("x")", "invalid type: string \"x\", expected struct BeschavingSave"},
        {value_error<VrachtSave>, R"({"fabrieken":{"a":[1]}})", "invalid length 1, expected an array of length 2"},
        {value_error<VrachtSave>, R"({"winkels":{"a":[1,2,3]}})", "invalid length 3, expected fewer elements in array"},
        {value_error<VrachtSave>, R"({"mijnen":[]})", "invalid type: sequence, expected a map"},
        {value_error<VrachtSave>, R"({"gemaakt":"1"})", "invalid type: string \"1\", expected f64"},
        {value_error<VrachtSave>, "[{},{},{},0,0,0]", "invalid length 6, expected fewer elements in array"},
    };
    for (const ErrorCase& c : cases) EXPECT_EQ(c.read(c.json), c.message) << c.json;
}

// The stored value holds the same members; 32-bit figures widened.
TEST(CfgRecords, ValueFormWidensTheSettlementFigures) {
    const BeschavingSave b{0.5f, 0.1f};
    EXPECT_EQ(json::to_string(record::to_value(b)), R"({"bezetting":0.5,"tevredenheid":0.10000000149011612})");
    std::string text;
    record::write(text, b);
    EXPECT_EQ(text, R"({"bezetting":0.5,"tevredenheid":0.1})");
}

// Figures that are not finite: an optional one is written as null and reads
// back absent; any other is written as a number, so the record reads back.
TEST(CfgRecords, NonFiniteFiguresStillReadBack) {
    arcline::Trein t;
    t.s = std::numeric_limits<double>::infinity();
    t.halte = std::numeric_limits<double>::quiet_NaN();
    std::string text;
    record::write(text, t);
    EXPECT_EQ(text, R"({"wagons":0,"s":1.7976931348623157e+308,"v":0.0,"richting":1,"doel":0,"halte":null})");
    EXPECT_FALSE(record::from_text<arcline::Trein>(text)->halte.has_value());
    PlacedService p;
    p.bouw = std::numeric_limits<double>::infinity();
    text.clear();
    record::write(text, p);
    EXPECT_EQ(text, R"({"id":"","kind":"","dir":[0.0,0.0,0.0],"yaw":0.0,"bouw":null})");
    EXPECT_FALSE(record::from_text<PlacedService>(text)->bouw.has_value());
}

}  // namespace
}  // namespace mirt::save
