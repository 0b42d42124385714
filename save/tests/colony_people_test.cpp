// Persons, colonists and the stored workforce: both forms of the colonist,
// defaults, omissions, byte-identical round trips and the error texts.

#include "save/colony_people.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>

#include "save/colony_enums.h"
#include "save/json.h"
#include "save/record.h"
#include "save/save_cfg.h"
#include "save/tests/support/record_helpers.h"

namespace mirt::save::colony {
namespace {

using core::sim::Bewoning;
using core::sim::Colonist;
using core::sim::ColonistJob;
using core::sim::Geslacht;
using core::sim::Maag;
using core::sim::Oorsprong;
using core::sim::Persoon;
using core::sim::WorkforceState;
using mirt::test::error_of;
using mirt::test::parsed;
using mirt::test::read_both_ways;
using mirt::test::written;

constexpr std::string_view GENOOM = R"({"allelen":[[0.25,1.0],[0.5,0.75]]})";

TEST(ColonistRecord, HomeAndStomachRoundTripByteIdentically) {
    // Declaration order (the save text of "workforce") and byte order (the
    // stored value) both come back unchanged.
    const std::string text =
        std::string(R"({"id":-3,"name":"Ada","task":"hout","persoon":{"geslacht":"vrouw","genoom":)") +
        std::string(GENOOM) +
        R"(,"oorsprong":"geboren","geborenDag":12,"ouders":[4,9],"lijn":2,"familie":"Veld"},)"
        R"("bewoning":{"thuis":"h1","werkplek":"lab-2","geenStadswerk":true},)"
        R"("maag":{"honger":0.4,"leegDagen":2.5}})";
    const auto stored = read_both_ways<CfgColonist>(text, text);
    const auto colony = read_both_ways<Colonist>(text, text);
    ASSERT_TRUE(stored && colony);
    EXPECT_EQ(colony->task, ColonistJob::Hout);
    EXPECT_EQ(colony->bewoning.werkplek, "lab-2");
    EXPECT_EQ(colony->maag.leegDagen, 2.5);
    ASSERT_TRUE(colony->persoon.has_value());
    EXPECT_EQ(colony->persoon->ouders, (std::array<std::int64_t, 2>{4, 9}));

    const std::string sorted =
        std::string(R"({"bewoning":{"geenStadswerk":true,"thuis":"h1","werkplek":"lab-2"},"id":-3,)") +
        R"("maag":{"honger":0.4,"leegDagen":2.5},"name":"Ada","persoon":{"familie":"Veld",)"
        R"("geborenDag":12,"genoom":)" + std::string(GENOOM) +
        R"(,"geslacht":"vrouw","lijn":2,"oorsprong":"geboren","ouders":[4,9]},"task":"hout"})";
    EXPECT_EQ(json::to_string(record::to_value(*colony)), sorted);
    EXPECT_EQ(json::to_string(record::to_value(*stored)), sorted);
    EXPECT_EQ(json::to_string(record::to_value(record::from_value<Colonist>(parsed(sorted)).value())), sorted);
}

TEST(ColonistRecord, TaskDiffersBetweenTheColonyAndTheStoredForm) {
    struct Case {
        std::string_view json;
        std::string colony;  // written back, or the error
        std::string stored;
    };
    const Case cases[] = {
        {R"({"id":7,"name":"Ada","task":"veehouder","extra":[1]})",
         R"({"id":7,"name":"Ada","task":"veehouder"})", R"({"id":7,"name":"Ada","task":"veehouder"})"},
        {R"({"id":7,"name":"Ada","task":"Hout"})", R"({"id":7,"name":"Ada","task":"idle"})",
         R"({"id":7,"name":"Ada","task":"Hout"})"},
        {R"({"id":7,"name":"Ada","task":""})", R"({"id":7,"name":"Ada","task":"idle"})",
         R"({"id":7,"name":"Ada","task":""})"},
        {R"({"id":7,"name":"Ada","task":null})", "invalid type: null, expected a string",
         R"({"id":7,"name":"Ada","task":null})"},
        {R"({"id":7,"name":"Ada"})", "missing field `task`", R"({"id":7,"name":"Ada","task":null})"},
        {R"([7,"Ada","hout"])", R"({"id":7,"name":"Ada","task":"hout"})",
         R"({"id":7,"name":"Ada","task":"hout"})"},
        {R"([7,"Ada"])", "invalid length 2, expected struct Colonist with 6 elements",
         R"({"id":7,"name":"Ada","task":null})"},
        {R"({"id":7,"name":"Ada","task":"hout","bewoning":{},"maag":{"honger":0,"leegDagen":-0.0}})",
         R"({"id":7,"name":"Ada","task":"hout"})", R"({"id":7,"name":"Ada","task":"hout"})"},
        {R"({"id":7,"name":"Ada","task":"hout","bewoning":{"geenStadswerk":false},"maag":{"leegDagen":2}})",
         R"({"id":7,"name":"Ada","task":"hout","maag":{"honger":0.0,"leegDagen":2.0}})",
         R"({"id":7,"name":"Ada","task":"hout","maag":{"honger":0.0,"leegDagen":2.0}})"},
        {R"({"id":7,"name":"Ada","task":"hout","Name":"x","persoon":null})",
         R"({"id":7,"name":"Ada","task":"hout"})", R"({"id":7,"name":"Ada","task":"hout"})"},
    };
    auto outcome = [](const auto& r) { return r.ok() ? written(*r) : error_of(r); };
    for (const Case& c : cases) {
        EXPECT_EQ(outcome(record::from_value<Colonist>(parsed(c.json))), c.colony) << c.json;
        EXPECT_EQ(outcome(record::from_value<CfgColonist>(parsed(c.json))), c.stored) << c.json;
    }
}

TEST(ColonistRecord, ErrorTexts) {
    struct Case {
        std::string_view json;
        std::string error;
    };
    const Case cases[] = {
        {R"({"name":"Ada","task":null})", "missing field `id`"},
        {R"({"id":7,"task":"hout"})", "missing field `name`"},
        {R"({"id":7.0,"name":"Ada"})", "invalid type: floating point `7.0`, expected i64"},
        {R"({"id":9223372036854775808,"name":"Ada"})",
         "invalid value: integer `9223372036854775808`, expected i64"},
        {R"({"id":7,"name":5})", "invalid type: integer `5`, expected a string"},
        {R"({"id":7,"name":"Ada","task":3})", "invalid type: integer `3`, expected a string"},
        {R"({"id":7,"name":"Ada","bewoning":null})", "invalid type: null, expected struct Bewoning"},
        {R"({"id":7,"name":"Ada","bewoning":{"thuis":1}})", "invalid type: integer `1`, expected a string"},
        {R"({"id":7,"name":"Ada","bewoning":{"geenStadswerk":null}})",
         "invalid type: null, expected a boolean"},
        {R"({"id":7,"name":"Ada","bewoning":[null,null,false,1]})",
         "invalid length 4, expected fewer elements in array"},
        {R"({"id":7,"name":"Ada","maag":null})", "invalid type: null, expected struct Maag"},
        {R"({"id":7,"name":"Ada","maag":{"honger":null}})", "invalid type: null, expected f64"},
        {R"({"id":7,"name":"Ada","maag":"x"})", "invalid type: string \"x\", expected struct Maag"},
        {R"([7,"Ada",null,null,{},{},1])", "invalid length 7, expected fewer elements in array"},
        {R"(["7","Ada"])", "invalid type: string \"7\", expected i64"},
        {R"(7)", "invalid type: integer `7`, expected struct Colonist"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(error_of(record::from_value<CfgColonist>(parsed(c.json))), c.error) << c.json;
    }
    // The text path names the repeated key.
    EXPECT_EQ(error_of(record::from_text<CfgColonist>(R"({"id":7,"name":"A","name":"B"})")),
              "duplicate field `name` at line 1 column 25");
}

TEST(PersonRecord, DefaultsOmissionsAndErrors) {
    const std::string min = std::string(R"({"geslacht":"vrouw","genoom":)") + std::string(GENOOM) + "}";
    const auto p = record::from_value<Persoon>(parsed(min));
    ASSERT_TRUE(p.ok()) << error_of(p);
    EXPECT_EQ(p->geslacht, Geslacht::Vrouw);
    EXPECT_EQ(p->oorsprong, Oorsprong::Kloon);
    EXPECT_EQ(p->geborenDag, 0);
    EXPECT_FALSE(p->ouders || p->lijn || p->familie);
    EXPECT_EQ(json::to_string(record::to_value(*p)),
              R"({"geborenDag":0,"genoom":{"allelen":[[0.25,1.0],[0.5,0.75]]},"geslacht":"vrouw","oorsprong":"kloon"})");
    // The positional form with sex and genome only, and a line but no parents.
    EXPECT_EQ(record::from_value<Persoon>(parsed(std::string(R"(["vrouw",)") + std::string(GENOOM) + "]")).value(), *p);
    Persoon lined = *p;
    lined.lijn = 5;
    EXPECT_EQ(json::to_string(record::to_value(lined)).find("ouders"), std::string::npos);
    EXPECT_NE(json::to_string(record::to_value(lined)).find(R"("lijn":5)"), std::string::npos);
    // A 32-bit allele is stored widened and written by its own digits as text.
    Persoon tenth = *p;
    tenth.genoom.allelen = {{0.1f, 1.0f}};
    EXPECT_NE(json::to_string(record::to_value(tenth)).find("[0.10000000149011612,1.0]"), std::string::npos);
    EXPECT_NE(written(tenth).find("[0.1,1.0]"), std::string::npos);

    struct Case {
        std::string json;
        std::string error;
    };
    const std::string g(GENOOM);
    const Case cases[] = {
        {R"({"familie":"Veld"})", "missing field `geslacht`"},
        {R"({"geslacht":"man"})", "missing field `genoom`"},
        {R"({"geslacht":"Man","genoom":)" + g + "}",
         "unknown variant `Man`, expected `man` or `vrouw`"},
        {R"({"geslacht":{"vrouw":0},"genoom":)" + g + "}", "invalid type: integer `0`, expected unit"},
        {R"({"geslacht":{},"genoom":)" + g + "}", "invalid value: map, expected map with a single key"},
        {R"({"geslacht":{"man":null,"vrouw":null},"genoom":)" + g + "}",
         "invalid value: map, expected map with a single key"},
        {R"({"geslacht":1,"genoom":)" + g + "}", "invalid type: integer `1`, expected string or map"},
        {R"({"geslacht":"man","genoom":)" + g + R"(,"oorsprong":"kloon "})",
         "unknown variant `kloon `, expected `kloon` or `geboren`"},
        {R"({"geslacht":"man","genoom":)" + g + R"(,"geborenDag":3.0})",
         "invalid type: floating point `3.0`, expected i64"},
        {R"({"geslacht":"man","genoom":)" + g + R"(,"geborenDag":null})", "invalid type: null, expected i64"},
        {R"({"geslacht":"man","genoom":)" + g + R"(,"ouders":[4]})",
         "invalid length 1, expected an array of length 2"},
        {R"({"geslacht":"man","genoom":)" + g + R"(,"ouders":[4,5,6]})",
         "invalid length 3, expected fewer elements in array"},
        {R"({"geslacht":"man","genoom":)" + g + R"(,"familie":3})", "invalid type: integer `3`, expected a string"},
        {R"({"geslacht":"man","genoom":{"allelen":[[0.5]]}})", "invalid length 1, expected an array of length 2"},
        {R"({"geslacht":"man","genoom":{"allelen":[[0.5,1,2]]}})",
         "invalid length 3, expected fewer elements in array"},
        {R"({"geslacht":"man","genoom":{"allelen":[["a",1]]}})", "invalid type: string \"a\", expected f32"},
        {R"({"geslacht":"man","genoom":{}})", "missing field `allelen`"},
        {R"({"geslacht":"man","genoom":[]})", "invalid length 0, expected struct Genoom with 1 element"},
        {R"({"geslacht":"man","genoom":[[],1]})", "invalid length 2, expected fewer elements in array"},
        {R"(["man"])", "invalid length 1, expected struct Persoon with 7 elements"},
        {R"([])", "invalid length 0, expected struct Persoon with 7 elements"},
        {R"(["man",)" + g + R"(,"kloon",0,null,null,null,1])", "invalid length 8, expected fewer elements in array"},
        {R"(true)", "invalid type: boolean `true`, expected struct Persoon"},
    };
    for (const Case& c : cases) EXPECT_EQ(error_of(record::from_value<Persoon>(parsed(c.json))), c.error) << c.json;
    // Straight from the save text a repeated key fails; a parsed value keeps the last.
    EXPECT_EQ(error_of(record::from_text<Persoon>(R"({"geslacht":"man","geslacht":"vrouw"})")),
              "duplicate field `geslacht` at line 1 column 28");
    EXPECT_EQ(record::from_value<Persoon>(parsed(R"({"geslacht":"man","genoom":)" + g + R"(,"geslacht":"vrouw"})"))
                  .value()
                  .geslacht,
              Geslacht::Vrouw);
    // Null is no person; the day key is matched with its capital.
    EXPECT_FALSE(record::from_value<std::optional<Persoon>>(parsed("null")).value().has_value());
    EXPECT_EQ(record::from_value<Persoon>(parsed(R"({"geslacht":"man","genoom":)" + g + R"(,"geborendag":4})"))
                  .value()
                  .geborenDag,
              0);
}

TEST(Workforce, ConfigurationKeepsItTypedAndWritesNullWhenAbsent) {
    struct Case {
        std::string_view cfg;
        std::string written;  // the "workforce" member of the check text
    };
    const Case cases[] = {
        {R"({})", R"("workforce":null)"},
        {R"({"workforce":null})", R"("workforce":null)"},
        {R"({"workforce":{}})", R"("workforce":{"colonists":[]})"},
        {R"({"workforce":{"colonists":[[7,"Ada"]]}})",
         R"("workforce":{"colonists":[{"id":7,"name":"Ada","task":null}]})"},
    };
    for (const Case& c : cases) {
        const auto cfg = record::from_value<SaveCfg>(parsed(c.cfg));
        ASSERT_TRUE(cfg.ok()) << c.cfg << ": " << error_of(cfg);
        EXPECT_NE(written(*cfg).find(c.written), std::string::npos) << written(*cfg);
    }
    // One bad colonist fails the whole configuration.
    EXPECT_EQ(error_of(record::from_value<SaveCfg>(parsed(
                  R"({"workforce":{"colonists":[[1,"A"],[2,"B"],[3,"C"],{"id":4,"name":4}]}})"))),
              "invalid type: integer `4`, expected a string");
    EXPECT_EQ(error_of(record::from_value<SaveCfg>(parsed(R"({"workforce":{"colonists":{}}})"))),
              "invalid type: map, expected a sequence");
}

TEST(Workforce, HoldersConvertThroughJson) {
    Workforce stored;
    CfgColonist bo;
    bo.id = 5;
    bo.name = "Bo";
    bo.task = "mijn";
    bo.maag.honger = 0.5;
    CfgColonist cy;
    cy.id = 9;
    cy.name = "Cy";
    cy.task = "stad";
    stored.colonists = {bo, cy};
    const auto state = workforce_state_from(stored);
    ASSERT_TRUE(state.ok()) << error_of(state);
    ASSERT_EQ(state->colonists.size(), 2u);
    EXPECT_EQ(state->colonists[0].task, ColonistJob::Mijn);
    EXPECT_EQ(state->colonists[0].maag.honger, 0.5);
    EXPECT_EQ(state->nextId, 0);
    const auto back = workforce_from(*state);
    ASSERT_TRUE(back.ok()) << error_of(back);
    EXPECT_EQ(*back, stored);
    // A stored colonist without a job text has no colony form.
    stored.colonists[1].task.reset();
    EXPECT_EQ(error_of(workforce_state_from(stored)), "invalid type: null, expected a string");
    EXPECT_EQ(record::from_value<WorkforceState>(parsed(R"([[],4])")).value().nextId, 4);
}

TEST(Workforce, ColonyRosterLoadedFromTheConfiguration) {
    const auto none = colony_roster_from(std::nullopt);
    ASSERT_TRUE(none.ok());
    EXPECT_EQ(*none, WorkforceState{});

    // Saved without persons: each gets the one its id and name generate; the
    // next id climbs above every id.
    const auto cfg = record::from_value<SaveCfg>(
        parsed(R"({"workforce":{"colonists":[[4,"Juno","hout"],{"id":9,"name":"Ada","task":"mijn"}]}})"));
    ASSERT_TRUE(cfg.ok()) << error_of(cfg);
    const auto roster = colony_roster_from(cfg->workforce);
    ASSERT_TRUE(roster.ok()) << error_of(roster);
    ASSERT_EQ(roster->colonists.size(), 2u);
    EXPECT_EQ(roster->nextId, 10);
    EXPECT_EQ(roster->colonists[0].persoon, core::sim::colonist_person(4, "Juno"));
    EXPECT_EQ(roster->colonists[0].persoon->geslacht, Geslacht::Vrouw);
    EXPECT_EQ(roster->colonists[1].persoon, core::sim::colonist_person(9, "Ada"));

    Workforce bad;
    bad.colonists.emplace_back().name = "Bo";  // no job text
    EXPECT_EQ(error_of(colony_roster_from(bad)), "invalid type: null, expected a string");
}

TEST(ColonyEnums, VariantNamesAndFieldKeys) {
    struct Case {
        std::string_view json;
        std::string outcome;  // the index read, or the error
    };
    auto outcome = [](const auto& r) { return r.ok() ? std::to_string(r->value()) : error_of(r); };
    const Case miner[] = {
        {R"("Unloading")", "5"},
        {R"("unloading")",
         "unknown variant `unloading`, expected one of `Idle`, `Walking`, `Digging`, `Pickup`, `Hauling`, `Unloading`"},
        {R"({"Idle":null})", "0"},
    };
    for (const Case& c : miner) EXPECT_EQ(outcome(MinerPhase::deserialize(parsed(c.json))), c.outcome);
    EXPECT_EQ(outcome(TileMaterial::deserialize(parsed(R"("Basalt")"))), "4");
    EXPECT_EQ(outcome(TileMaterial::deserialize(parsed(R"("Lift")"))), "5");
    EXPECT_EQ(outcome(Klus::deserialize(parsed(R"("melken")"))),
              "unknown variant `melken`, expected `Melken` or `Voeren`");
    EXPECT_EQ(outcome(ThreatKind::deserialize(parsed(R"("invasion")"))), "1");
    EXPECT_EQ(outcome(ThreatSpawn::deserialize(parsed(R"({"underground":null})"))), "1");
    EXPECT_EQ(written(ThreatSpawn(ThreatSpawn::Horizon)), R"("horizon")");

    const std::string_view keys[] = {"id", "name", "task", "persoon", "bewoning", "maag", "Name", "", "extra"};
    for (std::size_t i = 0; i < std::size(keys); ++i) {
        EXPECT_EQ(colonist_field_key(keys[i]), std::min<std::size_t>(i, 6)) << keys[i];
    }
}

}  // namespace
}  // namespace mirt::save::colony
