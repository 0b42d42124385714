// Orbital station records: a full station round-trips through the
// configuration's "orbitalV1" section byte for byte, defaults and refusals
// of the station, resident and spacewalk records, and an unreadable section
// kept as stored.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include <glm/vec3.hpp>

#include "core/base/result.h"
#include "save/record.h"
#include "save/save_doc.h"
#include "save/station.h"
#include "save/tests/support/record_helpers.h"

namespace mirt::save {
namespace {

using mirt::test::parsed;

// The compact text a station list reads back as, or the error.
std::string stations_rewritten(std::string_view json) {
    const json::Result<space::OrbitalSection> r =
        record::from_value<space::OrbitalSection>(parsed(std::string(R"({"stations":)") + std::string(json) + "}"));
    if (!r) return r.error().to_string();
    std::string out;
    record::write(out, r->stations);
    return out;
}

constexpr std::string_view COLONIST = R"({"id":42,"name":"Ada Vos","task":"idle"})";

std::string with_colonist(std::string_view pattern) {
    std::string s(pattern);
    const std::size_t at = s.find('@');
    return at == std::string::npos ? s : s.replace(at, 1, COLONIST);
}

// Every record of a station filled in, written in its written form.
constexpr std::string_view FULL_STATION =
    R"({"id":7,"pos":[1.5,-2.0,3.0],"up":[0.0,1.0,0.0],"fwd":[0.0,0.0,1.0],)"
    R"("modules":[{"kind":"core","gebouwdOp":0.0,"printRest":0.0},{"kind":"smelter","gebouwdOp":12.5,"printRest":3.25,"slot":3}],)"
    R"("buffer":[{"soort":"Ice","massa":812.5}],)"
    R"("verwerking":[{"module":"smelter","rest":{"energie":1.0,"materiaal":8.0,"water":0.0},"tRest":4.5}],)"
    R"("schade":{"schade":40.0,"offline":[["watchpost",12.0]],"rust":2.0,"opgebouwd":7.5,"kreupel":false,"torenSlot":9},)"
    R"("werf":{"rij":["Streak","Oremaw"],"klok":1.5},)"
    R"("crew":{"leden":[{"kolonist":{"id":42,"name":"Ada Vos","task":"idle"},"pos":[3.0,0.0,-1.0],"kijk":[0.0,0.0,1.0],)"
    R"("bezig":"werken","aan":true,"t":2.5,"bed":3,"werk":{"kind":"smelter","slot":3,"n":1},"moe":0.25,)"
    R"("buitenTaak":null,"buiten":false,"mess":{"doe":"eet","plek":2,"met":null,"sinds":100.0,"rang":0,"maal":95.0},"dienst":1}],)"
    R"("bevelen":{"42":[1.0,0.0,2.0]},"shuttle":{"fase":"heen","t":3.0,"aanBoord":[],)"
    R"("vracht":{"energie":0.0,"materiaal":5.0,"water":0.0},"pad":null},"doel":4,"nuSturen":false,"klok":30.0,)"
    R"("dag":360.0,"eten":12.0,"houd":45.0},)"
    R"("eva":{"mijnbevelen":{"42":[1,12000017]},"rollen":[[42,"prospector"],[-3,"welder"]],)"
    R"("buiten":[{"bevel":[4.0,5.0,6.0],"id":42,"taak":"cutter","pos":[1.0,2.0,3.0],"vel":[0.5,0.0,0.0],"kijk":[0.0,0.0,1.0],)"
    R"("fase":"slepen","doel":{"soort":"brok","veld":2,"uid":17},"last":{"veld":2,"uid":17,"kind":"Ore","straal":1.5},)"
    R"("zakken":[["Ore",2.5],["Ice",1.0]],"t":3.5,"gevaar":0.25},)"
    R"({"bevel":null,"id":-3,"taak":"welder","pos":[0.0,8.0,60.0],"vel":[0.0,0.0,0.0],"kijk":[1.0,0.0,0.0],)"
    R"("fase":"terug","doel":{"soort":"module","kind":"smelter"},"last":null,"zakken":[],"t":0.0,"gevaar":0.0}]}})";

TEST(StationRecords, FullStationRoundTripsInTheOrbitalSection) {
    const std::string cfg = std::string(R"({"orbitalV1":{"stations":[)") + std::string(FULL_STATION) +
                            R"(],"volgendId":8,"versie":2,"zLater":{"keep":[1,"x"]}},"zOther":true})";
    const json::Result<SaveCfg> read = record::from_value<SaveCfg>(parsed(cfg));
    ASSERT_TRUE(read.ok()) << read.error().to_string();
    ASSERT_TRUE(read->orbitalV1 && read->orbitalV1->record);
    const space::OrbitalSection& o = *read->orbitalV1->record;
    ASSERT_EQ(o.stations.size(), 1u);
    const core::station::Station& s = o.stations[0];
    EXPECT_EQ(s.modules[1].slot, 3);
    EXPECT_EQ(s.buffer[0].soort, 2);
    EXPECT_EQ(s.werf.rij.size(), 2u);
    ASSERT_EQ(s.crew.leden.size(), 1u);
    EXPECT_EQ(s.crew.leden[0].bezig, core::haven::BewonerBezig::Werken);
    EXPECT_TRUE(s.crew.leden[0].night_shift());
    EXPECT_EQ(s.eva.mijnbevelen.at(42).uid, 12000017u);
    EXPECT_EQ(s.eva.rollen[1].second, core::haven::EvaTaak::Welder);
    ASSERT_EQ(s.eva.buiten.size(), 2u);
    const core::haven::Eva& cutter = s.eva.buiten[0];
    EXPECT_EQ(cutter.fase, core::haven::EvaFase::Slepen);
    EXPECT_EQ(cutter.doel, core::haven::Doel::brok(2, 17));
    ASSERT_TRUE(cutter.last);
    EXPECT_EQ(cutter.last->kind, 1);
    EXPECT_EQ(s.eva.buiten[1].doel, core::haven::Doel::module(core::station::ModuleKind::Smelter));

    // After loading, the worker going back in has its way home; the station
    // record itself stays as read.
    const core::station::Orbitaal state = space::orbital_state(*read->orbitalV1);
    ASSERT_EQ(state.stations.size(), 1u);
    EXPECT_EQ(state.stations[0].eva.buiten[1].route.size(), 5u);
    EXPECT_EQ(state.stations[0].eva.planKlok, 3.0);
    EXPECT_TRUE(s.eva.buiten[1].route.empty());

    std::string written;
    record::write(written, o);
    const std::string expected = std::string(R"({"stations":[)") + std::string(FULL_STATION) +
                                 R"(],"volgendId":8,"versie":2,"zLater":{"keep":[1,"x"]}})";
    EXPECT_EQ(written, expected);

    // The whole configuration written and read again gives the same text.
    std::string cfg_text;
    record::write(cfg_text, *read);
    const json::Result<SaveCfg> again = record::from_text<SaveCfg>(cfg_text);
    ASSERT_TRUE(again.ok());
    std::string cfg_again;
    record::write(cfg_again, *again);
    EXPECT_EQ(cfg_again, cfg_text);
    EXPECT_NE(cfg_text.find(R"("zOther":true)"), std::string::npos);
}

TEST(StationRecords, DefaultsAndRefusals) {
    const struct {
        std::string json;  // the "stations" value
        std::string expected;  // text written back, or the error
    } cases[] = {
        // Only the required keys: empty lists, default damage; no werf, crew, eva; core without slot.
        {R"([{"id":1,"pos":[0,0,0],"up":[0,1,0],"fwd":[0,0,1],"modules":[{"kind":"core","gebouwdOp":2}]}])",
         R"([{"id":1,"pos":[0.0,0.0,0.0],"up":[0.0,1.0,0.0],"fwd":[0.0,0.0,1.0],"modules":[{"kind":"core","gebouwdOp":2.0,"printRest":0.0}],)"
         R"("buffer":[],"verwerking":[],"schade":{"schade":0.0,"offline":[],"rust":0.0,"opgebouwd":0.0,"kreupel":false}}])"},
        // The array form, an unknown key and a module kind as a one-key object.
        {R"([[7,[0,0,0],[0,1,0],[0,0,1],[{"kind":{"smelter":null},"gebouwdOp":1,"x":5}]]])",
         R"([{"id":7,"pos":[0.0,0.0,0.0],"up":[0.0,1.0,0.0],"fwd":[0.0,0.0,1.0],"modules":[{"kind":"smelter","gebouwdOp":1.0,"printRest":0.0}],)"
         R"("buffer":[],"verwerking":[],"schade":{"schade":0.0,"offline":[],"rust":0.0,"opgebouwd":0.0,"kreupel":false}}])"},
        {"[]", "[]"},
        {R"([{"id":1,"pos":[0,0,0],"fwd":[0,0,1],"modules":[]}])", "missing field `up`"},
        {R"([{"id":1,"pos":[0,0,0,1],"up":[0,1,0],"fwd":[0,0,1],"modules":[]}])",
         "invalid length 4, expected fewer elements in array"},
        {R"([{"id":7.0,"pos":[0,0,0],"up":[0,1,0],"fwd":[0,0,1],"modules":[]}])",
         "invalid type: floating point `7.0`, expected u32"},
        {R"([{"id":-1,"pos":[0,0,0],"up":[0,1,0],"fwd":[0,0,1],"modules":[]}])",
         "invalid value: integer `-1`, expected u32"},
        {R"([{"id":1,"pos":[0,0,0],"up":[0,1,0],"fwd":[0,0,1],"modules":[{"kind":"core"}]}])",
         "missing field `gebouwdOp`"},
        {R"([{"id":1,"pos":[0,0,0],"up":[0,1,0],"fwd":[0,0,1],"modules":[{"kind":"Smelter","gebouwdOp":0}]}])",
         "unknown variant `Smelter`, expected one of `core`, `dock-ring`, `smelter`, `bioreactor`, `watchpost`, "
         "`solar-array`, `orbital-yard`, `sentry-turret`, `cargo-silo`, `landing-pad`"},
        {R"([{"id":1,"pos":[0,0,0],"up":[0,1,0],"fwd":[0,0,1],"modules":[{"kind":{"smelter":1},"gebouwdOp":0}]}])",
         "invalid type: integer `1`, expected unit"},
        {R"([{"id":1,"pos":[0,0,0],"up":[0,1,0],"fwd":[0,0,1],"modules":[{"kind":"core","gebouwdOp":0,"slot":null}]}])",
         "invalid type: null, expected u8"},
        {R"([{"id":1,"pos":[0,0,0],"up":[0,1,0],"fwd":[0,0,1],"modules":[],"buffer":[{"soort":"ice","massa":1}]}])",
         "unknown variant `ice`, expected one of `Stone`, `Ore`, `Ice`"},
        {R"([{"id":1,"pos":[0,0,0],"up":[0,1,0],"fwd":[0,0,1],"modules":[],"buffer":null}])",
         "invalid type: null, expected a sequence"},
        {R"([[7,[0,0,0],[0,1,0],[0,0,1],[],[],[],{},{},{},{},1]])",
         "invalid length 12, expected fewer elements in array"},
        // Residents: the array of three, a job without "n", a missing "kijk".
        {with_colonist(R"([{"id":1,"pos":[0,0,0],"up":[0,1,0],"fwd":[0,0,1],"modules":[],"crew":{"leden":[[@,[0,0,0],[0,0,1]]]}}])"),
         std::string(R"([{"id":1,"pos":[0.0,0.0,0.0],"up":[0.0,1.0,0.0],"fwd":[0.0,0.0,1.0],"modules":[],"buffer":[],"verwerking":[],)") +
             R"("schade":{"schade":0.0,"offline":[],"rust":0.0,"opgebouwd":0.0,"kreupel":false},"crew":{"leden":[{"kolonist":)" +
             std::string(R"({"id":42,"name":"Ada Vos","task":"idle"})") +
             R"(,"pos":[0.0,0.0,0.0],"kijk":[0.0,0.0,1.0],"bezig":"uitstappen","aan":false,"t":0.0,"bed":null,"werk":null,"moe":0.0,)"
             R"("buitenTaak":null,"buiten":false,"dienst":0}],"bevelen":{},"shuttle":{"fase":"planeet","t":0.0,"aanBoord":[],)"
             R"("vracht":{"energie":0.0,"materiaal":0.0,"water":0.0},"pad":null},"doel":null,"nuSturen":false,"klok":0.0,"dag":0.0,"eten":0.0}}])"},
        {with_colonist(R"([{"id":1,"pos":[0,0,0],"up":[0,1,0],"fwd":[0,0,1],"modules":[],"crew":{"leden":[[@,[0,0,0]]]}}])"),
         "invalid length 2, expected struct Bewoner with 13 elements"},
        {with_colonist(R"([{"id":1,"pos":[0,0,0],"up":[0,1,0],"fwd":[0,0,1],"modules":[],"crew":{"leden":[{"kolonist":@,"pos":[0,0,0],"kijk":[0,0,1],"werk":{"kind":"smelter","slot":3}}]}}])"),
         "missing field `n`"},
        {with_colonist(R"([{"id":1,"pos":[0,0,0],"up":[0,1,0],"fwd":[0,0,1],"modules":[],"crew":{"leden":[{"kolonist":@,"pos":[0,0,0],"kijk":[0,0,1],"bezig":"Slapen"}]}}])"),
         "unknown variant `Slapen`, expected one of `uitstappen`, `slapen`, `eten`, `werken`, `vrij`, `buiten`, `naar-huis`"},
        // Spacewalk: an order needs both items; a worker must be a record; a mine order alone is not written.
        {R"([{"id":1,"pos":[0,0,0],"up":[0,1,0],"fwd":[0,0,1],"modules":[],"eva":{"mijnbevelen":{"42":[1]}}}])",
         "invalid length 1, expected a tuple of size 2"},
        {R"([{"id":1,"pos":[0,0,0],"up":[0,1,0],"fwd":[0,0,1],"modules":[],"eva":{"rollen":[[1,"Welder"]]}}])",
         "unknown variant `Welder`, expected one of `prospector`, `cutter`, `welder`"},
        {R"([{"id":1,"pos":[0,0,0],"up":[0,1,0],"fwd":[0,0,1],"modules":[],"eva":[{"4":[0,1]}]}])",
         R"([{"id":1,"pos":[0.0,0.0,0.0],"up":[0.0,1.0,0.0],"fwd":[0.0,0.0,1.0],"modules":[],"buffer":[],"verwerking":[],)"
         R"("schade":{"schade":0.0,"offline":[],"rust":0.0,"opgebouwd":0.0,"kreupel":false}}])"},
    };
    for (const auto& c : cases) EXPECT_EQ(stations_rewritten(c.json), c.expected) << c.json;
}

// The compact text a spacewalk record reads back as, or the error.
std::string eva_rewritten(std::string_view json) {
    const json::Result<core::haven::HavenEva> r = record::from_value<core::haven::HavenEva>(parsed(std::string(json)));
    if (!r) return r.error().to_string();
    std::string out;
    record::write(out, *r);
    return out;
}

TEST(StationRecords, SpacewalkWorkers) {
    constexpr std::string_view DEFAULTS =
        R"("vel":[0.0,0.0,0.0],"kijk":[0.0,0.0,1.0],"fase":"uitgaan","doel":null,"last":null,"zakken":[],"t":0.0,"gevaar":0.0}]})";
    const auto worker = [&](std::string_view head) {
        return std::string(R"({"mijnbevelen":{},"rollen":[],"buiten":[{"bevel":null,)") + std::string(head) +
               std::string(DEFAULTS);
    };
    const struct {
        std::string json;      // the "eva" value
        std::string expected;  // text written back, or the error
    } cases[] = {
        // Only the required keys, then the same as an array of six; unknown keys dropped.
        {R"({"buiten":[{"id":7,"taak":"cutter","pos":[1,2,3],"kijk":[0,0,1],"x":1}]})",
         worker(R"("id":7,"taak":"cutter","pos":[1.0,2.0,3.0],)")},
        {R"({"buiten":[[null,-1,{"welder":null},[0,0,0],[9,9,9],[0,0,1]]]})",
         R"({"mijnbevelen":{},"rollen":[],"buiten":[{"bevel":null,"id":-1,"taak":"welder","pos":[0.0,0.0,0.0],"vel":[9.0,9.0,9.0],)"
         R"("kijk":[0.0,0.0,1.0],"fase":"uitgaan","doel":null,"last":null,"zakken":[],"t":0.0,"gevaar":0.0}]})"},
        {R"({"buiten":[[null,1,"cutter",[0,0,0],[0,0,0],[0,0,1],"uitgaan",null,null,[],0,0,1]]})",
         "invalid length 13, expected fewer elements in array"},
        {R"({"buiten":[[null,1,"cutter",[0,0,0],[0,0,0]]]})", "invalid length 5, expected struct Eva with 12 elements"},
        // Targets: both forms, a module kind by value, a dock with a stray key.
        {R"({"buiten":[{"id":7,"taak":"cutter","pos":[0,0,0],"kijk":[0,0,1],"doel":["brok",3,17]}]})",
         R"({"mijnbevelen":{},"rollen":[],"buiten":[{"bevel":null,"id":7,"taak":"cutter","pos":[0.0,0.0,0.0],"vel":[0.0,0.0,0.0],)"
         R"("kijk":[0.0,0.0,1.0],"fase":"uitgaan","doel":{"soort":"brok","veld":3,"uid":17},"last":null,"zakken":[],"t":0.0,"gevaar":0.0}]})"},
        {R"({"buiten":[{"id":7,"taak":"cutter","pos":[0,0,0],"kijk":[0,0,1],"doel":{"soort":"module","kind":2}}]})",
         R"({"mijnbevelen":{},"rollen":[],"buiten":[{"bevel":null,"id":7,"taak":"cutter","pos":[0.0,0.0,0.0],"vel":[0.0,0.0,0.0],)"
         R"("kijk":[0.0,0.0,1.0],"fase":"uitgaan","doel":{"soort":"module","kind":"smelter"},"last":null,"zakken":[],"t":0.0,"gevaar":0.0}]})"},
        {R"({"buiten":[{"id":7,"taak":"cutter","pos":[0,0,0],"kijk":[0,0,1],"doel":{"soort":"dock","x":1},"fase":"terug"}]})",
         R"({"mijnbevelen":{},"rollen":[],"buiten":[{"bevel":null,"id":7,"taak":"cutter","pos":[0.0,0.0,0.0],"vel":[0.0,0.0,0.0],)"
         R"("kijk":[0.0,0.0,1.0],"fase":"terug","doel":{"soort":"dock"},"last":null,"zakken":[],"t":0.0,"gevaar":0.0}]})"},
        {R"({"buiten":[{"id":7,"taak":"cutter","pos":[0,0,0],"kijk":[0,0,1],"doel":["dock",1]}]})",
         "invalid length 2, expected fewer elements in array"},
        {R"({"buiten":[{"id":7,"taak":"cutter","pos":[0,0,0],"kijk":[0,0,1],"doel":["dock"]}]})",
         R"({"mijnbevelen":{},"rollen":[],"buiten":[{"bevel":null,"id":7,"taak":"cutter","pos":[0.0,0.0,0.0],"vel":[0.0,0.0,0.0],)"
         R"("kijk":[0.0,0.0,1.0],"fase":"uitgaan","doel":{"soort":"dock"},"last":null,"zakken":[],"t":0.0,"gevaar":0.0}]})"},
        {R"({"buiten":[{"id":7,"taak":"cutter","pos":[0,0,0],"kijk":[0,0,1],"doel":{"veld":1,"uid":2}}]})", "missing field `soort`"},
        {R"({"buiten":[{"id":7,"taak":"cutter","pos":[0,0,0],"kijk":[0,0,1],"doel":{"soort":"brok","veld":1}}]})",
         "missing field `uid`"},
        {R"({"buiten":[{"id":7,"taak":"cutter","pos":[0,0,0],"kijk":[0,0,1],"doel":{"soort":"brok","veld":256,"uid":1}}]})",
         "invalid value: integer `256`, expected u8"},
        {R"({"buiten":[{"id":7,"taak":"cutter","pos":[0,0,0],"kijk":[0,0,1],"doel":["romp"]}]})",
         "invalid length 0, expected struct variant Doel::Romp with 1 element"},
        {R"({"buiten":[{"id":7,"taak":"cutter","pos":[0,0,0],"kijk":[0,0,1],"doel":{"soort":"module","kind":10}}]})",
         "invalid value: integer `10`, expected a module kind 0 to 9"},
        {R"({"buiten":[{"id":7,"taak":"cutter","pos":[0,0,0],"kijk":[0,0,1],"doel":{"soort":"hull"}}]})",
         "unknown variant `hull`, expected one of `brok`, `module`, `romp`, `dock`"},
        // Loads and bags.
        {R"({"buiten":[{"id":7,"taak":"cutter","pos":[0,0,0],"kijk":[0,0,1],"last":{"veld":1,"uid":2,"kind":"Ice"}}]})",
         "missing field `straal`"},
        {R"({"buiten":[{"id":7,"taak":"cutter","pos":[0,0,0],"kijk":[0,0,1],"zakken":[["Ore",2.5,1]]}]})",
         "invalid length 3, expected fewer elements in array"},
        // Nulls where none is allowed, wrong numbers and names.
        {R"({"buiten":[{"id":7,"taak":"cutter","pos":[0,0,0],"kijk":[0,0,1],"zakken":null}]})", "invalid type: null, expected a sequence"},
        {R"({"buiten":[{"id":7,"taak":"cutter","pos":[0,0,0],"kijk":[0,0,1],"fase":null}]})",
         "invalid type: null, expected string or map"},
        {R"({"buiten":[{"id":7.0,"taak":"cutter","pos":[0,0,0],"kijk":[0,0,1]}]})", "invalid type: floating point `7.0`, expected i64"},
        {R"({"buiten":[{"id":7,"taak":"Welder","pos":[0,0,0],"kijk":[0,0,1]}]})",
         "unknown variant `Welder`, expected one of `prospector`, `cutter`, `welder`"},
        {R"({"buiten":[{"id":7,"taak":"cutter","pos":[1,2],"kijk":[0,0,1]}]})", "invalid length 2, expected an array of length 3"},
        {R"({"buiten":[5]})", "invalid type: integer `5`, expected struct Eva"},
        // Roles and mining orders.
        {R"({"mijnbevelen":{"42":[1,17]},"rollen":[[42,"welder"]]})",
         R"({"mijnbevelen":{"42":[1,17]},"rollen":[[42,"welder"]],"buiten":[]})"},
        {R"({"mijnbevelen":{"4x":[1,17]}})", "invalid value: expected key to be a number in quotes"},
        {R"({"rollen":[[42]]})", "invalid length 1, expected a tuple of size 2"},
    };
    for (const auto& c : cases) EXPECT_EQ(eva_rewritten(c.json), c.expected) << c.json;
}

TEST(StationRecords, OrbitalStateRepairsAxesAndOldLayouts) {
    const std::string cfg =
        R"({"orbitalV1":{"stations":[{"id":2,"pos":[0,0,0],"up":[0,0,0],"fwd":[1,5,0],"modules":[)"
        R"({"kind":"smelter","gebouwdOp":0,"slot":12},{"kind":"core","gebouwdOp":0,"slot":4},)"
        R"({"kind":"core","gebouwdOp":1},{"kind":"smelter","gebouwdOp":2},{"kind":"dock-ring","gebouwdOp":3,"slot":9}]}],"versie":1}})";
    const json::Result<SaveCfg> read = record::from_value<SaveCfg>(parsed(cfg));
    ASSERT_TRUE(read.ok() && read->orbitalV1 && read->orbitalV1->record);
    const core::station::Orbitaal o = space::orbital_state(*read->orbitalV1);
    EXPECT_EQ(o.versie, 2u);
    ASSERT_EQ(o.stations.size(), 1u);
    const core::station::Station& s = o.stations[0];
    EXPECT_EQ(s.up, glm::dvec3(0.0, 1.0, 0.0));
    EXPECT_EQ(s.fwd, glm::dvec3(1.0, 0.0, 0.0));
    // Smelter first free, core on 0, the second core and second smelter dropped.
    ASSERT_EQ(s.modules.size(), 3u);
    EXPECT_EQ(s.modules[0].kind, core::station::ModuleKind::Smelter);
    EXPECT_EQ(s.modules[1].kind, core::station::ModuleKind::Core);
    EXPECT_EQ(s.modules[1].slot, 0);
    EXPECT_EQ(s.modules[2].kind, core::station::ModuleKind::DockRing);
    EXPECT_EQ(s.free_slots(core::station::ModuleKind::Smelter).size(), 0u);
}

TEST(StationRecords, UnreadableSectionIsKeptAsStored) {
    const std::string cfg = R"({"orbitalV1":{"stations":[{"id":1}],"volgendId":3}})";
    const json::Result<SaveCfg> read = record::from_value<SaveCfg>(parsed(cfg));
    ASSERT_TRUE(read.ok());
    ASSERT_TRUE(read->orbitalV1);
    EXPECT_FALSE(read->orbitalV1->record);
    const core::station::Orbitaal state = space::orbital_state(*read->orbitalV1);
    EXPECT_TRUE(state.stations.empty());
    EXPECT_EQ(state.volgendId, 0u);
    std::string written;
    record::write(written, *read);
    EXPECT_NE(written.find(R"("orbitalV1":{"stations":[{"id":1}],"volgendId":3})"), std::string::npos);

    // Absent stays absent.
    const json::Result<SaveCfg> none = record::from_value<SaveCfg>(parsed("{}"));
    ASSERT_TRUE(none.ok());
    EXPECT_FALSE(none->orbitalV1);
}

}  // namespace
}  // namespace mirt::save
