// Gear record: items, drops, bag, loadout, wardrobe and uniforms; readers on
// both paths, error texts and the written form.

#include "save/gear.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/sim/gear.h"
#include "save/json.h"
#include "save/record.h"
#include "save/tests/support/record_helpers.h"

namespace mirt::save::gear {
namespace {

using mirt::test::error_of;
using mirt::test::parsed;
using mirt::test::read_both_ways;
using mirt::test::written;

const std::string SLOT_EXPECTED =
    "one of `head`, `body`, `feet`, `back`, `mainHand`, `offHand`, `relic`";

TEST(GearRecord, InventoryRoundTrip) {
    Gear g;
    g.pack[4] = ItemInst{7, "wrecker_club", 0.5f};
    g.loadout[GearSlot::OffHand] = ItemInst{8, "wrecker_shield", 0.0f};
    g.drops.push_back({ItemInst{9, "wrecker_helm", 0.0f}, {0.0, 1.0, 0.0}, 1.5f, 300.0});
    g.next_uid = 10;
    g.drawn = true;
    g.wardrobe.known = {"wrecker_coat"};
    g.uniforms["guard"][GearSlot::Head] = "wrecker_helm";
    const core::sim::Inventory inv = to_inventory(g);
    EXPECT_EQ(inv.pack[4]->item, "wrecker_club");
    EXPECT_EQ(inv.loadout.at(core::sim::EquipSlot::OffHand).uid, 8u);
    EXPECT_EQ(inv.drops[0].life, 300.0);
    EXPECT_EQ(inv.uniforms.at("guard").at(core::sim::EquipSlot::Head), "wrecker_helm");
    EXPECT_EQ(from_inventory(inv), g);
}

TEST(GearSlots, NamesInSlotOrder) {
    const std::string_view names[] = {"head", "body", "feet", "back", "mainHand", "offHand", "relic"};
    ASSERT_EQ(GEAR_SLOT_NAMES.size(), std::size(names));
    for (std::size_t i = 0; i < std::size(names); ++i) {
        const GearSlot slot(static_cast<GearSlot::Kind>(i));
        EXPECT_EQ(slot.name(), names[i]);
        const std::string loadout = "{\"" + std::string(names[i]) + "\":[1,\"x\"]}";
        const auto read = record::from_value<Loadout>(parsed(loadout));
        ASSERT_TRUE(read.ok()) << error_of(read);
        ASSERT_EQ(read->size(), 1u);
        EXPECT_EQ(read->begin()->first, slot);
    }
}

//-----------------------------------------------------------------------------
// Items and drops
//-----------------------------------------------------------------------------

TEST(GearItems, ObjectAndPositionalFormsReadAlike) {
    const ItemInst want{7, "energy_saber", 0.0f};
    for (std::string_view text : {R"({"uid":7,"item":"energy_saber"})", R"([7,"energy_saber"])",
                                  R"({"item":"energy_saber","extra":{"a":[1]},"uid":7})"}) {
        const auto r = record::from_value<ItemInst>(parsed(text));
        ASSERT_TRUE(r.ok()) << text << ": " << error_of(r);
        EXPECT_EQ(r.value(), want) << text;
    }
    const auto worn = record::from_value<ItemInst>(parsed(R"([18446744073709551615,"helm",1])"));
    ASSERT_TRUE(worn.ok()) << error_of(worn);
    EXPECT_EQ(worn->uid, 18446744073709551615u);
    EXPECT_EQ(worn->wear, 1.0f);
}

TEST(GearItems, BadItemsFailWithTheirTexts) {
    struct Case {
        std::string_view text;
        std::string error;
    };
    const Case cases[] = {
        {"[7]", "invalid length 1, expected struct ItemInst with 3 elements"},
        {R"([7,"energy_saber",0.5,1])", "invalid length 4, expected fewer elements in array"},
        {R"({"uid":7.0,"item":"x"})", "invalid type: floating point `7.0`, expected u64"},
        {R"({"uid":-1,"item":"x"})", "invalid value: integer `-1`, expected u64"},
        {R"({"uid":"7","item":"x"})", "invalid type: string \"7\", expected u64"},
        {R"({"uid":1e2,"item":"x"})", "invalid type: floating point `100.0`, expected u64"},
        {R"({"uid":7})", "missing field `item`"},
        {R"({"uid":7,"item":"x","wear":null})", "invalid type: null, expected f32"},
        {"null", "invalid type: null, expected struct ItemInst"},
        {"\"energy_saber\"", "invalid type: string \"energy_saber\", expected struct ItemInst"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(error_of(record::from_value<ItemInst>(parsed(c.text))), c.error) << c.text;
    }
}

TEST(GearItems, FromJsonTextLeavesTheReaderAfterTheItem) {
    // Two items in one array, each read by the text reader of one item.
    const auto items = record::from_text_with<std::vector<ItemInst>>(
        R"( [ {"uid":1,"item":"a"} , [2,"b",0.25] ] )",
        [](record::Source& s, std::vector<ItemInst>& out) {
            s.read_seq(record::expect::SEQUENCE, [&](record::SeqAccess& seq) {
                while (seq.next()) out.push_back(record::read<ItemInst>(seq.source()));
            });
        });
    ASSERT_TRUE(items.ok()) << error_of(items);
    ASSERT_EQ(items->size(), 2u);
    EXPECT_EQ((*items)[1], (ItemInst{2, "b", 0.25f}));

    EXPECT_EQ(error_of(record::from_text<ItemInst>(R"({"uid":1,"item":"a","uid":2})")),
              "duplicate field `uid` at line 1 column 25");
}

TEST(GearDrops, YawDefaultsAndEverythingElseIsRequired) {
    const auto drops = record::from_value<std::vector<GroundDrop>>(parsed(
        R"([{"inst":[3,"energy_saber"],"dir":[0,1,0],"life":600},)"
        R"([{"uid":4,"item":"helm","wear":0.5},[1,0,0],1.5,12.25]])"));
    ASSERT_TRUE(drops.ok()) << error_of(drops);
    ASSERT_EQ(drops->size(), 2u);
    EXPECT_EQ((*drops)[0], (GroundDrop{ItemInst{3, "energy_saber", 0.0f}, {0.0, 1.0, 0.0}, 0.0f, 600.0}));
    EXPECT_EQ((*drops)[1], (GroundDrop{ItemInst{4, "helm", 0.5f}, {1.0, 0.0, 0.0}, 1.5f, 12.25}));

    struct Case {
        std::string_view text;
        std::string error;
    };
    const Case cases[] = {
        {R"([{"inst":[3,"x"],"dir":[0,1,0]}])", "missing field `life`"},
        {R"([{"inst":[3,"x"],"life":1}])", "missing field `dir`"},
        {R"([{"dir":[0,1,0],"life":1}])", "missing field `inst`"},
        {R"([[[3,"x"],[0,1,0],0.5]])", "invalid length 3, expected struct GroundDrop with 4 elements"},
        {R"([{"inst":[3,"x"],"dir":[0,1],"life":1}])", "invalid length 2, expected an array of length 3"},
        {R"([{"inst":[3,"x"],"dir":[0,1,0,1],"life":1}])",
         "invalid length 4, expected fewer elements in array"},
        {"null", "invalid type: null, expected a sequence"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(error_of(record::from_value<std::vector<GroundDrop>>(parsed(c.text))), c.error) << c.text;
    }
}

//-----------------------------------------------------------------------------
// Bag, loadout, wardrobe
//-----------------------------------------------------------------------------

TEST(GearPack, HoldsExactlyTwelvePlaces) {
    const auto empty = record::from_value<Pack>(
        parsed("[null,null,null,null,null,null,null,null,null,null,null,null]"));
    ASSERT_TRUE(empty.ok()) << error_of(empty);
    for (const auto& place : empty.value()) EXPECT_FALSE(place);

    const auto some = record::from_value<Pack>(
        parsed(R"([null,[5,"boots"],null,null,null,null,null,null,null,null,null,{"uid":6,"item":"cape"}])"));
    ASSERT_TRUE(some.ok()) << error_of(some);
    EXPECT_EQ((*some)[1], (ItemInst{5, "boots", 0.0f}));
    EXPECT_EQ((*some)[11], (ItemInst{6, "cape", 0.0f}));

    EXPECT_EQ(error_of(record::from_value<Pack>(
                  parsed("[null,null,null,null,null,null,null,null,null,null,null]"))),
              "invalid length 11, expected an array of length 12");
    EXPECT_EQ(error_of(record::from_value<Pack>(
                  parsed("[null,null,null,null,null,null,null,null,null,null,null,null,null]"))),
              "invalid length 13, expected fewer elements in array");
    EXPECT_EQ(error_of(record::from_value<Pack>(parsed("null"))),
              "invalid type: null, expected an array of length 12");
}

TEST(GearLoadout, KeysMustBeSlotNames) {
    EXPECT_TRUE(record::from_value<Loadout>(parsed("{}")).value().empty());
    EXPECT_EQ(error_of(record::from_value<Loadout>(parsed(R"({"Head":[1,"x"]})"))),
              "unknown variant `Head`, expected " + SLOT_EXPECTED);
    EXPECT_EQ(error_of(record::from_value<Loadout>(parsed(R"({"hands":[1,"x"]})"))),
              "unknown variant `hands`, expected " + SLOT_EXPECTED);
    EXPECT_EQ(error_of(record::from_value<Loadout>(parsed("[]"))),
              "invalid type: sequence, expected a map");
    EXPECT_EQ(error_of(record::from_value<Loadout>(parsed(R"({"head":null})"))),
              "invalid type: null, expected struct ItemInst");
}

TEST(GearWardrobe, KnownNamesAreASet) {
    const auto known = record::from_value<std::set<std::string>>(parsed(R"(["b","a","b"])"));
    ASSERT_TRUE(known.ok()) << error_of(known);
    EXPECT_EQ(known.value(), (std::set<std::string>{"a", "b"}));
    EXPECT_EQ(error_of(record::from_value<std::set<std::string>>(parsed(R"(["a",1])"))),
              "invalid type: integer `1`, expected a string");
    EXPECT_EQ(error_of(record::from_value<std::vector<ItemInst>>(parsed(R"([[1,"a"],[2]])"))),
              "invalid length 1, expected struct ItemInst with 3 elements");
}

//-----------------------------------------------------------------------------
// Gear record
//-----------------------------------------------------------------------------

TEST(GearRecord, EmptyObjectReadsAsTheDefaultRecord) {
    const auto g = record::from_value<Gear>(parsed(R"({"unknown":[1,2]})"));
    ASSERT_TRUE(g.ok()) << error_of(g);
    EXPECT_EQ(g.value(), Gear{});
    EXPECT_EQ(g->next_uid, 1u);
    EXPECT_FALSE(g->drawn);
    EXPECT_EQ(written(g.value()),
              R"({"pack":[null,null,null,null,null,null,null,null,null,null,null,null],)"
              R"("loadout":{},"drops":[],"nextUid":1,"drawn":false})");

    EXPECT_EQ(error_of(record::from_value<Gear>(parsed(R"({"nextUid":-3})"))),
              "invalid value: integer `-3`, expected u64");
    EXPECT_EQ(error_of(record::from_value<Gear>(parsed(R"({"uniforms":{"guard":{"hat":"x"}}})"))),
              "unknown variant `hat`, expected " + SLOT_EXPECTED);
}

Gear sample_gear() {
    Gear g;
    g.pack[0] = ItemInst{3, "energy_saber", 0.9f};
    g.pack[11] = ItemInst{4, "rope \"long\"", 0.0f};
    g.loadout[GearSlot::Relic] = ItemInst{9, "amulet", 0.000001f};
    g.loadout[GearSlot::Head] = ItemInst{8, "helm", 1.0f};
    g.loadout[GearSlot::Feet] = ItemInst{5, "boots", 0.5f};
    g.drops = {
        GroundDrop{ItemInst{10, "boots", 0.25f}, {0.0, -1.0, 0.0}, 3.1415927f, 600.0},
        GroundDrop{ItemInst{11, "cape", 0.0f}, {0.6, 0.8, 1e-7}, 0.0f, 0.1},
    };
    g.next_uid = 12;
    g.drawn = true;
    g.wardrobe.known = {"scout", "guard"};
    g.wardrobe.stock = {ItemInst{2, "vest", 0.5f}};
    g.uniforms["scout"][GearSlot::Feet] = "boots";
    g.uniforms["scout"][GearSlot::Body] = "vest";
    g.uniforms["Guard"][GearSlot::Feet] = "boots";
    g.uniforms["Guard"][GearSlot::Head] = "helm";
    return g;
}

const std::string_view SAMPLE_TEXT =
    R"({"pack":[{"uid":3,"item":"energy_saber","wear":0.9},null,null,null,null,null,null,null,)"
    R"(null,null,null,{"uid":4,"item":"rope \"long\"","wear":0.0}],)"
    R"("loadout":{"head":{"uid":8,"item":"helm","wear":1.0},"feet":{"uid":5,"item":"boots","wear":0.5},"relic":{"uid":9,"item":"amulet","wear":0.000001}},)"
    R"("drops":[{"inst":{"uid":10,"item":"boots","wear":0.25},"dir":[0.0,-1.0,0.0],"yaw":3.1415927,"life":600.0},)"
    R"({"inst":{"uid":11,"item":"cape","wear":0.0},"dir":[0.6,0.8,1e-7],"yaw":0.0,"life":0.1}],)"
    R"("nextUid":12,"drawn":true,)"
    R"("wardrobe":{"known":["guard","scout"],"stock":[{"uid":2,"item":"vest","wear":0.5}]},)"
    R"("uniforms":{"Guard":{"head":"helm","feet":"boots"},"scout":{"body":"vest","feet":"boots"}}})";

TEST(GearRecord, RoundTripsToTheSameTextOnBothPaths) {
    const Gear g = sample_gear();
    const std::string text = written(g);
    EXPECT_EQ(text, SAMPLE_TEXT);

    EXPECT_EQ(read_both_ways<Gear>(text, text), g);
}

TEST(GearRecord, WardrobeAndUniformsAreLeftOutOnlyWhenEmpty) {
    Gear g;
    g.wardrobe.known = {"b", "a"};
    EXPECT_EQ(written(g),
              R"({"pack":[null,null,null,null,null,null,null,null,null,null,null,null],)"
              R"("loadout":{},"drops":[],"nextUid":1,"drawn":false,)"
              R"("wardrobe":{"known":["a","b"],"stock":[]}})");

    Gear u;
    u.uniforms["x"] = {};
    EXPECT_EQ(written(u),
              R"({"pack":[null,null,null,null,null,null,null,null,null,null,null,null],)"
              R"("loadout":{},"drops":[],"nextUid":1,"drawn":false,"uniforms":{"x":{}}})");
    EXPECT_EQ(record::from_value<Gear>(parsed(written(u))).value(), u);
}

TEST(GearRecord, FieldWriterAppendsTheMember) {
    std::string out;
    record::ObjectWriter w(out);
    w.field("felledTrees", std::vector<std::string>{});
    w.field("gear", Gear{});
    w.field("gear", std::optional<Gear>());
    w.finish();
    EXPECT_EQ(out,
              R"({"felledTrees":[],"gear":{"pack":[null,null,null,null,null,null,null,null,null,null,null,null],)"
              R"("loadout":{},"drops":[],"nextUid":1,"drawn":false},"gear":null})");
}

}  // namespace
}  // namespace mirt::save::gear
