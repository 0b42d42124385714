// Mutation fuzzing of the save document reader: a fixed number of inputs
// mutated from a few seed documents, from a fixed seed. Every input must be
// either refused with a message or read; a document that reads must write a
// text that reads back and writes the same text again.
#include "save/save_doc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/hash.h"
#include "save/record.h"

namespace {

namespace json = mirt::save::json;
namespace record = mirt::save::record;
using mirt::save::Save;

constexpr int INPUTS = 20000;

// A document with a member of every kind, kept members at each level and a
// repeated service id.
constexpr std::string_view SEED_FULL =
    R"({"name":"Kolonie \"Noord\"\n","projectId":"p1","slotId":"default","gameVersion":1,)"
    R"("cfg":{"placedServices":[{"id":"svc1","kind":"well","dir":[0,0,1],"yaw":90.0},)"
    R"({"id":"svc1","kind":"mill","dir":[0,1,0]},["x","k",[1,0,0]]],)"
    R"("zones":[{"id":"2:130:77","dir":[0.1,0.2,0.97],"zone":"r"}],)"
    R"("roads":[{"points":[[0,0,1],[0,0.1,0.99]],"width":6.5}],"workforce":{"colonists":[]},)"
    R"("placedBlueprints":[],"playerObjects":[1,"x",null,-2,1e-7],"tamed":[],"tamedUidSeq":12,)"
    R"("starterCompanionGranted":true,"pastures":[],"breedPrograms":[],"arcline":{"lijnen":[]},)"
    R"("orbitalV1":{"b":[1,2.5,-3],"a":{"deep":[[[{"z":"\u00e9\ud83d\ude00"}]]]}}},)"
    R"("runtime":{"stock":{"wood":12.5,"stone":3},"research":0.25,"techs":["t1","t2"],)"
    R"("upgrades":{"mill":{"speed":1.5},"x":{}},"clock":3600.0,"day":-3,"playerDir":[0.0,0.6,0.8],)"
    R"("sim":{"population":120.0,"money":-5.5,"lots":[["lot-1",0.5],["lot-2",1]],)"
    R"("panden":[{"id":"lot-1","functie":"winkel","verval":{"v":0.2,"leeftijd":10.0,)"
    R"("vervallen":false,"evenwicht":true,"brandschade":0.5}}]},)"
    R"("beschaving":{"bezetting":0.9,"tevredenheid":0.6},"blueprints":[{"id":"b","name":"bp","cls":"vehicle","parts":[]}],)"
    R"("felledTrees":["tree-7"],"gear":{"pack":[{"uid":1,"item":"energy_saber","wear":0.25},)"
    R"(null,null,null,null,null,null,null,null,null,null,[5,"rope"]],)"
    R"("loadout":{"mainHand":{"uid":2,"item":"helmet"}},)"
    R"("drops":[{"inst":{"uid":3,"item":"x"},"dir":[0,0,1],"yaw":1.5,"life":600.0}],)"
    R"("nextUid":6,"drawn":true},"vracht":{"gemaakt":1.0},"weatherV1":{"rain":0.5}},)"
    R"("wreckerShips":[{"camp":1}],"stadskitGebouwen":{}})";

// Pieces that mutations insert: syntax, numbers at the edges of their
// ranges, escapes and bytes that are not valid UTF-8.
constexpr std::string_view TOKENS[] = {
    "{", "}", "[", "]", ",", ":", "\"", "\\", "null", "true", "false", "0", "-0", "1.0", "3e2",
    "1e400", "-1e400", "1e-400", "1e39", "18446744073709551615", "18446744073709551616",
    "-9223372036854775808", "-9223372036854775809", "4294967296", "-1", "NaN", "\"\\u0000\"",
    "\"\\ud800\"", "\"\\udc00x\"", "\"\\uZZZZ\"", "\xff", "\xc3", "\xed\xa0\x80", "\x01",
    "\"name\"", "\"cfg\"", "\"runtime\"", "\"gameVersion\"", "\"gear\"", "\"wear\"", "\"id\"",
    "\"svc1\"", "\"sim\"", "\"panden\"", "\"alchemy\"", "\"placedServices\"", "\"lijnen\"",
    "\"soort\"", "\"bereik\"", "\"richting\"", "\"bp\"", "\"physicsPose\"", "\"zone\"",
    "\"fabrieken\"", "\"bezetting\"", "\"spire\"", "\"w\"", "\"farm\"", "\"plots\"", "\"rows\"",
    "\"workers\"", "\"animals\"", "\"job\"", "\"groei\"", "\"graan\"", "\"meel\"", " ", "\n",
};

class Mutator {
public:
    explicit Mutator(std::uint64_t seed) : state_(seed) {}

    std::uint64_t next() { return mirt::core::hash::splitmix64_next(state_); }
    std::size_t below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(next() % n); }

    void mutate(std::string& s, const std::vector<std::string>& seeds) {
        switch (below(9)) {
            case 0:  // flip a bit
                if (!s.empty()) s[below(s.size())] ^= static_cast<char>(1u << below(8));
                break;
            case 1:  // insert a byte
                s.insert(s.begin() + static_cast<std::ptrdiff_t>(below(s.size() + 1)),
                         static_cast<char>(next()));
                break;
            case 2: {  // delete a run of bytes
                const std::size_t at = below(s.size() + 1);
                s.erase(at, 1 + below(16));
                break;
            }
            case 3:  // truncate
                s.resize(below(s.size() + 1));
                break;
            case 4: {  // insert a token
                const std::string_view t = TOKENS[below(std::size(TOKENS))];
                s.insert(below(s.size() + 1), t);
                break;
            }
            case 5: {  // replace a run with a token
                const std::size_t at = below(s.size() + 1);
                s.replace(at, below(12), TOKENS[below(std::size(TOKENS))]);
                break;
            }
            case 6: {  // splice a slice of a seed (possibly this one) in
                const std::string& from = seeds[below(seeds.size())];
                const std::size_t at = below(from.size() + 1);
                const std::string piece = from.substr(at, below(64));
                s.insert(below(s.size() + 1), piece);
                break;
            }
            case 7: {  // deep nesting around a spot, near the reader's limit
                const std::size_t depth = 100 + below(60);
                const std::size_t at = below(s.size() + 1);
                const bool objects = (next() & 1) != 0;
                std::string open, close;
                for (std::size_t i = 0; i < depth; ++i) {
                    open += objects ? "{\"k\":" : "[";
                    close += objects ? "}" : "]";
                }
                const std::size_t len = below(std::min<std::size_t>(s.size() - at, 32) + 1);
                s.insert(at + len, close);
                s.insert(at, open);
                break;
            }
            default: {  // repeat a run (duplicate keys and elements)
                if (s.empty()) break;
                const std::size_t at = below(s.size());
                const std::string run = s.substr(at, 1 + below(40));
                s.insert(at, run);
                break;
            }
        }
    }

private:
    std::uint64_t state_;
};

std::vector<std::string> seed_documents() {
    std::vector<std::string> seeds = {std::string(SEED_FULL), R"({"cfg":{},"runtime":{}})", "{}"};

    // A document with the alchemy state, from the writer itself.
    Save s;
    s.name = "herbs";
    auto& a = s.runtime.alchemy.emplace();
    a.time = 12.5;
    a.herbs[2] = 3;
    a.discovered[1] = true;
    a.table_dir = std::array<double, 3>{0.0, 1.0, 0.0};
    s.runtime.gear.emplace().next_uid = 9;
    seeds.push_back(s.write_json());

    // The placed things, the arcline network and the settlement and freight
    // records, from their fixtures.
    seeds.emplace_back(
        R"({"cfg":{"placedServices":[{"id":"svc4","kind":"well","dir":[0,0.6,0.8],"yaw":90.5,)"
        R"("floors":2,"bouw":0.25}],"zones":[["0:1:2",[1,0,0],{"c":null}]],)"
        R"("roads":[{"points":[[0,0,1],[0,0.1,0.99]],"width":6.5,"kind":"laan"}],)"
        R"("placedBlueprints":[{"id":"pb1","bp":{"id":"kar","name":"Kar","cls":"vehicle","parts":[{"part":"frame"}]},"dir":[0,0,1],"yaw":45,)"
        R"("charge":0,"physicsPose":{"pos":[1,2,3],"quat":[0,0,0,1]},"tint":[1,2]}],)"
        R"("pastures":[{"points":[[1,0,0]]}],"arcline":{"lijnen":[{"id":"arcline-1","naam":"A",)"
        R"("ankers":[{"dir":[0,0,1],"hoogte":12.5}],"stations":[{"naam":"Oost","soort":"spire",)"
        R"("anker":0,"bereik":[0,2],"toren":"svc3"}],"treinen":[{"wagons":3,"s":5,"v":-2.5,)"
        R"("richting":-1,"doel":1,"halte":3}],"doorvoeren":["svc3"]}]}},)"
        R"("runtime":{"beschaving":[0.5],"blueprints":[{"id":"kar","name":"K","cls":"building","parts":[]},["x","X","machine",[[null,"p1",null,null,null,"frame"]]]],)"
        R"("vracht":{"fabrieken":{"b":[1,2]},"winkels":{"w":[3,4]},"mijnen":{"m":2},"gemaakt":10,)"
        R"("afgeleverd":7.5}}})");

    // A farm: a field in both forms, a worker with a work order, an animal
    // and a workshop with a batch and an order.
    seeds.emplace_back(
        R"({"cfg":{"farm":{"version":2,"time":1.5,"plots":{"a":{"id":"a","dir":[0,0,1],"face":[1,0,0],)"
        R"("size":40,"crop":"graan","nextCrop":{"knol":null},"rotation":true,"rows":[{"phase":"groei",)"
        R"("work":0.5,"growth":0.25,"health":1,"ripeTime":0,"remaining":0,"cuts":0,"weeds":0,"cycle":1},)"
        R"(["rijp",0,1,1,2.5,3,1,0.1,2]],"moisture":0.5,"soil":0.7,"buffer":1,"priority":1,)"
        R"("irrigation":"geul","valve":false,"tank":0,"drainage":true,"rest":false,"terrace":false,)"
        R"("fenced":true,"connection":false,"flow":0,"note":"","supports":true,"manualOnly":true},)"
        R"("b":["Zuid","b",[0,1,0],[0,0,1],30,"tomaat","boon",false,[],0,0,0,2,"hand",true,0,false,true,)"
        R"(false,false,true,1.5,"n",0.5]},"workers":{"-1":{"assignedPlot":"a","id":-1,"dir":[0,0,1],)"
        R"("fwd":[1,0,0],"job":{"plot":"a","row":1,"action":"oogsten"},"stage":"werken","load":2,)"
        R"("crop":"graan","water":0,"seeds":0,"fatigue":0.1,"skill":0.5,"animal":3,"blocked":0,)"
        R"("route":[[0,0,1]],"destination":[0,1,0],"preference":"veld","manual":false,"handling":1}},)"
        R"("animals":{"3":{"id":3,"name":"Kol","dir":[0,1,0],"fwd":[1,0,0],"power":4,"carry":2,)"
        R"("stamina":1,"capabilities":["trekken"],"available":true,"role":"trekken","training":0.5,)"
        R"("fatigue":0,"worker":-1,"home":[0,1,0],"target":null,"work":true}},"compost":8,"scraps":0,)"
        R"("delivered":0,"waterUsed":0,"harvested":0,"weather":true,"reserveSeeds":true,"storage":120,)"
        R"("rain":0,"barn":true,"yard":[0,1,0],"workshop":{"stations":{"mill":true},"stock":{"meel":1},)"
        R"("destinations":{"brood":"voedsel"},"keep":{"graan":5},"queue":[["Bread","bakery",{"meel":2},)"
        R"(["brood",4],30,1,2,6,"bakken",12.5,true]],"nextJobId":7,"repeat":["malen"],"paused":false,)"
        R"("activeOrder":{"id":"brood:0","kind":"brood","sequence":0,"title":"Bread","inputs":{"brood":3},)"
        R"("credits":40,"seeds":{"boon":3}},"completedOrders":{},"earnedCredits":0},"stepRemainder":0.05,)"
        R"("inventory":{"graan":1},"destinations":{"voer":"bewaren"},"foodReserve":24,"storageWater":0,)"
        R"("seeds":{"graan":36},"produce":{},"autoFarmers":false}}})");
    return seeds;
}

}  // namespace

TEST(SaveFuzz, MutatedDocumentsAreRefusedOrRoundTrip) {
    const std::vector<std::string> seeds = seed_documents();
    for (const std::string& seed : seeds) {
        auto r = Save::read(seed);
        ASSERT_TRUE(r.ok()) << r.error() << "\n" << seed;
        if (r->cfg.farm) ASSERT_TRUE(r->cfg.farm->record) << "the farm seed must read as a farm";
    }

    Mutator m(0xF022'5A7E'0000'0001ull);
    int read_fine = 0;
    for (int i = 0; i < INPUTS; ++i) {
        std::string input = seeds[m.below(seeds.size())];
        // Mostly one mutation, which often leaves the text readable.
        const std::size_t mutations = m.below(2) == 0 ? 1 : 2 + m.below(3);
        for (std::size_t n = mutations; n > 0; --n) m.mutate(input, seeds);

        auto doc = Save::read(input);
        if (doc.ok()) {
            ++read_fine;
            const std::string first = doc->write_json();
            auto back = Save::read(first);
            ASSERT_TRUE(back.ok()) << "input " << i << ": " << back.error() << "\n  input: " << input
                                   << "\n  written: " << first;
            ASSERT_EQ(back->write_json(), first) << "input " << i << "\n  input: " << input;
        } else {
            ASSERT_FALSE(doc.error().empty()) << "input " << i;
        }

        // The straight-from-text path reads the same members; what it reads
        // must write a document that the reader takes.
        const json::Result<Save> direct = record::from_text<Save>(input);
        if (direct.ok() && direct->gameVersion == mirt::save::GAME_VERSION) {
            auto back = Save::read(direct->write_json());
            ASSERT_TRUE(back.ok()) << "input " << i << ": " << back.error() << "\n  input: " << input;
        }
    }
    // The mutations must leave enough documents readable to reach the
    // writer, or the loop tests only the syntax errors.
    EXPECT_GT(read_fine, INPUTS / 50);
}
