// Tamed creatures, the starter companion and breeding programmes in the
// configuration: defaults, what is written, and the error texts.

#include "save/tamed.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "save/json.h"
#include "save/record.h"
#include "save/save_cfg.h"
#include "save/tests/support/record_helpers.h"

namespace mirt::save {
namespace {

using mirt::test::error_of;
using mirt::test::parsed;
using mirt::test::read_both_ways;
using mirt::test::written;

TEST(TamedRecords, ProtoAloneWritesTheSeventeenAlwaysWrittenKeys) {
    const auto t = read_both_ways<TamedSave>(
        R"({"proto":"p","level":3,"home":null})",
        R"({"proto":"p","dir":[0.0,0.0,0.0],"task":"","genes":{"size":0.0,"speed":0.0,"carry":0.0,)"
        R"("power":0.0,"stamina":0.0},"age":0.0,"hybrid":false,"uid":0,"name":"","temperament":"",)"
        R"("rarity":0.0,"traits":[],"role":"","bond":0.0,"sire":0,"dam":0,"melk":0.0,"honger":0.0})");
    ASSERT_TRUE(t.has_value());
    // Present optional values are written, false included; a NaN health is no health.
    TamedSave u = *t;
    u.companionOwned = false;
    u.uid = -5;
    u.health = std::numeric_limits<double>::quiet_NaN();
    const std::string w = written(u);
    EXPECT_NE(w.find(R"("companionOwned":false)"), std::string::npos);
    EXPECT_NE(w.find(R"("uid":-5)"), std::string::npos);
    EXPECT_EQ(w.find("health"), std::string::npos);
    // The positional form needs the proto only.
    EXPECT_EQ(record::from_value<TamedSave>(parsed(R"(["p",[1,0,0]])")).value().dir[0], 1.0);
}

TEST(TamedRecords, ErrorTexts) {
    struct Case {
        std::string_view json;
        std::string error;
    };
    const Case tamed[] = {
        {R"({"dir":[1,0,0]})", "missing field `proto`"},
        {R"({"proto":"p","genes":{"size":1}})", "missing field `speed`"},
        {R"({"proto":"p","genes":null})", "invalid type: null, expected struct Genes"},
        {R"({"proto":"p","genes":[1,1,1,1]})", "invalid length 4, expected struct Genes with 5 elements"},
        {R"({"proto":"p","uid":5.5})", "invalid type: floating point `5.5`, expected i64"},
        {R"({"proto":"p","dir":[1,0]})", "invalid length 2, expected an array of length 3"},
        {R"({"proto":"p","home":[1,0,0,0]})", "invalid length 4, expected fewer elements in array"},
        {R"({"proto":"p","dir":null})", "invalid type: null, expected an array of length 3"},
        {R"({"proto":"p","traits":["a",1]})", "invalid type: integer `1`, expected a string"},
        {R"({"proto":"p","age":"old"})", "invalid type: string \"old\", expected f64"},
        {R"({"proto":"p","bond":null})", "invalid type: null, expected f64"},
        {R"([])", "invalid length 0, expected struct TamedSave with 22 elements"},
    };
    for (const Case& c : tamed) EXPECT_EQ(error_of(record::from_value<TamedSave>(parsed(c.json))), c.error) << c.json;
    EXPECT_EQ(error_of(record::from_value<StarterCompanion>(parsed(R"({"proto":"p"})"))), "missing field `name`");
    EXPECT_EQ(error_of(record::from_value<StarterCompanion>(parsed(R"(["p"])"))),
              "invalid length 1, expected struct StarterCompanion with 2 elements");
    EXPECT_EQ(error_of(record::from_value<BreedProgramSave>(parsed(R"({"proto":"p"})"))), "missing field `goal`");
    EXPECT_EQ(error_of(record::from_value<BreedProgramSave>(parsed(R"(["p","gene:size",true,1])"))),
              "invalid length 4, expected fewer elements in array");
}

TEST(TamedRecords, ConfigurationMembers) {
    struct Case {
        std::string_view cfg;
        std::string written;  // a piece of the check text
    };
    const Case cases[] = {
        {R"({})", R"("tamed":[],"pastures":[],"breedPrograms":[])"},
        {R"({"starterCompanion":null,"tamedUidSeq":12})", R"("tamed":[],"tamedUidSeq":12,"pastures":[])"},
        {R"({"starterCompanion":["proto.beest.wolf","Faro"],"starterCompanionGranted":false})",
         R"("starterCompanion":{"proto":"proto.beest.wolf","name":"Faro"},"starterCompanionGranted":false)"},
        {R"({"breedPrograms":[{"goal":"gene:size","proto":"p"}]})",
         R"("breedPrograms":[{"proto":"p","goal":"gene:size","auto":false}])"},
        {R"({"tamed":[{"proto":"p","power":"vuur","command":"stay"}]})",
         R"("role":"","command":"stay","bond":0.0,"sire":0,"dam":0,"power":"vuur","melk")"},
    };
    for (const Case& c : cases) {
        const auto cfg = record::from_value<SaveCfg>(parsed(c.cfg));
        ASSERT_TRUE(cfg.ok()) << c.cfg << ": " << error_of(cfg);
        EXPECT_NE(written(*cfg).find(c.written), std::string::npos) << written(*cfg);
    }
    const Case bad[] = {
        {R"({"tamedUidSeq":12.0})", "invalid type: floating point `12.0`, expected i64"},
        {R"({"starterCompanion":{"proto":"p"}})", "missing field `name`"},
        {R"({"tamed":[null]})", "invalid type: null, expected struct TamedSave"},
        {R"({"breedPrograms":{}})", "invalid type: map, expected a sequence"},
    };
    for (const Case& c : bad) EXPECT_EQ(error_of(record::from_value<SaveCfg>(parsed(c.cfg))), c.written) << c.cfg;
}

}  // namespace
}  // namespace mirt::save
