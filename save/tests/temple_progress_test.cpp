// Saved temple progress: its core machinery record, missing and null keys,
// the array forms and the written text.
#include "save/temple_progress.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "save/json.h"
#include "save/record.h"
#include "save/tests/support/record_helpers.h"

namespace mirt::core::temple {
namespace {

using mirt::test::error_of;
using mirt::test::parsed;
using mirt::test::written;

TempleProgress read_ok(std::string_view text) {
    auto by_value = save::record::from_value<TempleProgress>(parsed(text));
    auto by_text = save::record::from_text<TempleProgress>(text);
    EXPECT_TRUE(by_value.ok()) << text << ": " << error_of(by_value);
    EXPECT_TRUE(by_text.ok()) << text << ": " << error_of(by_text);
    if (!by_value.ok() || !by_text.ok()) return {};
    EXPECT_EQ(*by_value, *by_text) << text;
    return *by_text;
}

bool reads(std::string_view text) {
    const bool by_value = save::record::from_value<TempleProgress>(parsed(text)).ok();
    const bool by_text = save::record::from_text<TempleProgress>(text).ok();
    EXPECT_EQ(by_value, by_text) << text;
    return by_text;
}

TEST(TempleProgressRecord, EveryKeyMayBeMissing) {
    EXPECT_EQ(read_ok("{}"), TempleProgress{});
    EXPECT_EQ(read_ok(R"({"core":null,"tide":null})"), TempleProgress{});
    EXPECT_EQ(read_ok(R"({"unknown":[1,2]})"), TempleProgress{});
}

TEST(TempleProgressRecord, CoreForms) {
    const CoreProgress expected{{0.0, 1.5}, 0.25, true, 3};
    EXPECT_EQ(read_ok(R"({"core":{"rails":[0,1.5],"angle":0.25,"stopped":true,"checkpoint":3}})").core, expected);
    EXPECT_EQ(read_ok(R"({"core":{"checkpoint":3,"extra":1,"stopped":true,"angle":0.25,"rails":[0,1.5]}})").core,
              expected);
    EXPECT_EQ(read_ok(R"({"core":[[0,1.5],0.25,true,3]})").core, expected);
    const std::string_view bad[] = {
        R"({"core":{"rails":[0,1.5],"angle":0.25,"stopped":true}})",
        R"({"core":{"rails":[0,1.5],"angle":0.25,"stopped":true,"checkpoint":3.0}})",
        R"({"core":{"rails":[0,1.5],"angle":0.25,"stopped":true,"checkpoint":-1}})",
        R"({"core":{"rails":[1,2,3],"angle":0.25,"stopped":true,"checkpoint":3}})",
        R"({"core":{"rails":[0,1.5],"angle":0.25,"stopped":1,"checkpoint":3}})",
        R"({"core":[[0,1.5],0.25,true]})",
        R"({"core":[[0,1.5],0.25,true,3,4]})",
        R"({"core":7})",
    };
    for (std::string_view text : bad) EXPECT_FALSE(reads(text)) << text;
    // A key given twice is seen on the text path; a parsed object holds it once.
    EXPECT_FALSE(save::record::from_text<TempleProgress>(
                     R"({"core":{"rails":[0,1.5],"angle":0.25,"angle":0.5,"stopped":true,"checkpoint":3}})")
                     .ok());
}

TEST(TempleProgressRecord, Fields) {
    const TempleProgress p = read_ok(
        R"({"chests":[0,2],"shards":[1],"boss_done":true,"heart_taken":true,"crystals":40,"bosses":[1],)"
        R"("doors":[3],"burned":[4],"lit":[5],"cleared":[6],"levers":[7],"keys":2,"boss_key":true,"tide":1,)"
        R"("arenas":[0]})");
    EXPECT_EQ(p.chests, (std::vector<std::uint64_t>{0, 2}));
    EXPECT_EQ(p.shards, (std::vector<std::uint64_t>{1}));
    EXPECT_TRUE(p.boss_done && p.heart_taken && p.boss_key);
    EXPECT_EQ(p.crystals, 40u);
    EXPECT_EQ(p.keys, 2u);
    EXPECT_EQ(p.tide, 1);
    EXPECT_EQ(p.bosses, (std::vector<std::uint64_t>{1}));
    EXPECT_EQ(p.doors, (std::vector<std::uint64_t>{3}));
    EXPECT_EQ(p.burned, (std::vector<std::uint64_t>{4}));
    EXPECT_EQ(p.lit, (std::vector<std::uint64_t>{5}));
    EXPECT_EQ(p.cleared, (std::vector<std::uint64_t>{6}));
    EXPECT_EQ(p.levers, (std::vector<std::uint64_t>{7}));
    EXPECT_EQ(p.arenas, (std::vector<std::uint64_t>{0}));
    EXPECT_FALSE(reads(R"({"keys":-1})"));
    EXPECT_FALSE(reads(R"({"chests":null})"));
}

TEST(TempleProgressRecord, WrittenForm) {
    TempleProgress p;
    EXPECT_EQ(written(p),
              R"({"chests":[],"shards":[],"boss_done":false,"heart_taken":false,"crystals":0,"bosses":[],)"
              R"("doors":[],"burned":[],"lit":[],"cleared":[],"levers":[],"keys":0,"boss_key":false,)"
              R"("tide":null,"arenas":[]})");
    p.core = CoreProgress{{0.0, 1.5}, 0.25, true, 3};
    p.tide = 2;
    const std::string text = written(p);
    EXPECT_EQ(text.substr(0, 70), R"({"core":{"rails":[0.0,1.5],"angle":0.25,"stopped":true,"checkpoint":3})");
    EXPECT_EQ(read_ok(text), p);
    // The stored form keeps its keys in byte order.
    const save::json::Value stored = save::record::to_value(p);
    EXPECT_EQ(save::record::from_value<TempleProgress>(stored).value(), p);
}

}  // namespace
}  // namespace mirt::core::temple
