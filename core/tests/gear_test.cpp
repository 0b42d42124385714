// Gear items and the inventory: uids, moving items between pack, loadout
// and ground, drop cap and ageing, tints, loot rolls and the load repair.
#include "core/sim/gear.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

namespace sim = mirt::core::sim;
using S = sim::EquipSlot;

sim::Inventory full_pack() {
    sim::Inventory inv;
    for (std::size_t i = 0; i < sim::PACK_SIZE; ++i) inv.pack[i] = sim::ItemInst{"wrecker_pack", 100 + i, 0.0f};
    inv.next_uid = 200;
    return inv;
}

TEST(Gear, TableAndTotals) {
    EXPECT_EQ(sim::gear_items().size(), 15u);
    EXPECT_EQ(sim::gear_item_by_id("wrecker_coat")->name, "Scrapcoat");
    EXPECT_EQ(sim::gear_item_by_id("Wrecker_coat"), nullptr);
    EXPECT_EQ(sim::gear_item_by_id("dominion_plate")->piece_count, 2);
    sim::Loadout l{{S::Body, {"dominion_plate", 1}}, {S::Feet, {"wrecker_boots", 2}}, {S::Head, {"ghost", 3}}};
    const sim::GearStats t = sim::equipment_stat_totals(l);
    EXPECT_FLOAT_EQ(t.armour, 17.0f);
    EXPECT_FLOAT_EQ(t.warmth, 8.0f);
    EXPECT_FLOAT_EQ(t.speed, 0.02f);
    EXPECT_EQ(sim::equipment_stat_totals({}).armour, 0.0f);
}

TEST(Gear, UidsAndGiving) {
    sim::Inventory inv;
    inv.next_uid = 0;
    EXPECT_EQ(inv.new_instance("wrecker_helm")->uid, 1u);
    EXPECT_EQ(inv.next_uid, 2u);
    EXPECT_FALSE(inv.new_instance("nope"));
    EXPECT_EQ(inv.give_item("nope").kind, sim::GiveOutcome::Kind::NotInTable);
    EXPECT_EQ(inv.next_uid, 2u);
    EXPECT_EQ(inv.give_item("wrecker_helm").kind, sim::GiveOutcome::Kind::Equipped);
    const sim::GiveOutcome packed = inv.give_item("dominion_crest");
    EXPECT_EQ(packed.kind, sim::GiveOutcome::Kind::Packed);
    EXPECT_EQ(packed.index, 0u);

    sim::Inventory full = full_pack();
    full.loadout[S::Head] = {"wrecker_helm", 5};
    const sim::GiveOutcome none = full.give_item("dominion_crest");
    EXPECT_EQ(none.kind, sim::GiveOutcome::Kind::NoRoom);
    EXPECT_EQ(none.back->uid, 200u);
    EXPECT_EQ(full.next_uid, 201u);
}

TEST(Gear, EquipUnequipAndDrawn) {
    sim::Inventory inv;
    inv.loadout[S::MainHand] = {"wrecker_blade", 1};
    inv.next_uid = 10;
    inv.toggle_drawn();
    EXPECT_TRUE(inv.drawn);
    EXPECT_EQ(inv.drawn_main_hand()->id, "wrecker_blade");
    // Equipping through add_item never changes drawn.
    const sim::AddOutcome swapped = inv.add_item({"wrecker_club", 2});
    EXPECT_EQ(swapped.kind, sim::AddOutcome::Kind::DisplacedToPack);
    EXPECT_EQ(swapped.item->item, "wrecker_blade");
    EXPECT_TRUE(inv.drawn);
    std::optional<sim::GearError> err;
    EXPECT_EQ(inv.equip_from_pack(0, err)->item, "wrecker_club");
    EXPECT_FALSE(err);
    EXPECT_EQ(inv.pack[0]->item, "wrecker_club");
    inv.equip_from_pack(11, err);
    EXPECT_EQ(err, sim::GearError::NothingToDo);
    // Unequipping the drawn weapon clears drawn.
    EXPECT_EQ(inv.unequip(S::MainHand).index, 1u);
    EXPECT_FALSE(inv.drawn);
    EXPECT_EQ(inv.unequip(S::MainHand).error, sim::GearError::NothingToDo);
    inv.toggle_drawn();
    EXPECT_FALSE(inv.drawn);  // nothing to draw

    sim::Inventory full = full_pack();
    full.loadout[S::Head] = {"wrecker_helm", 5};
    EXPECT_EQ(full.unequip(S::Head).error, sim::GearError::PackFull);
    EXPECT_TRUE(full.loadout.contains(S::Head));
    // Onto a pack place holding an item for another slot: as unequip.
    EXPECT_EQ(full.move_equipped_to_pack(S::Head, 3).error, sim::GearError::PackFull);
    full.pack[3] = sim::ItemInst{"dominion_crest", 6, 0.0f};
    EXPECT_EQ(full.move_equipped_to_pack(S::Head, 3).index, 3u);  // swapped
    EXPECT_EQ(full.loadout[S::Head].item, "dominion_crest");
    EXPECT_EQ(full.pack[3]->item, "wrecker_helm");
}

TEST(Gear, GroundDropsCapAndAge) {
    std::vector<sim::GroundDrop> drops;
    for (int i = 0; i < 24; ++i) sim::drop_on_ground(drops, {"wrecker_blade", std::uint64_t(i + 1)}, {0, 1, 0}, 0.0f);
    drops[5].life = 10.0;
    drops[7].life = 10.0;
    sim::drop_on_ground(drops, {"wrecker_club", 99}, {0, 1, 0}, 0.0f);
    EXPECT_EQ(drops.size(), 24u);
    EXPECT_EQ(drops[5].inst.uid, 7u);  // the earlier of the two least lives went

    std::vector<sim::GroundDrop> uniques;
    for (int i = 0; i < 24; ++i) sim::drop_on_ground(uniques, {"energy_saber", std::uint64_t(i + 1)}, {0, 1, 0}, 0.0f);
    sim::drop_on_ground(uniques, {"first_hushveil", 50}, {0, 1, 0}, 0.0f);
    EXPECT_EQ(uniques.size(), 25u);
    sim::drop_on_ground(uniques, {"wrecker_club", 51}, {0, 1, 0}, 0.0f);
    EXPECT_EQ(uniques.size(), 25u);
    EXPECT_EQ(uniques.back().inst.uid, 50u);  // the common drop removed itself

    sim::Inventory inv;
    inv.drops = {{{"energy_saber", 1}, {0, 1, 0}, 5.0, 0.0f}, {{"wrecker_club", 2}, {0, 1, 0}, 5.0, 0.0f}};
    inv.age_drops(5.0);
    ASSERT_EQ(inv.drops.size(), 1u);
    EXPECT_EQ(inv.drops[0].life, 5.0);
}

TEST(Gear, TintsLootAndSaber) {
    sim::Inventory inv;
    inv.loadout[S::Back] = {"first_hushveil", 1};
    inv.loadout[S::Body] = {"wrecker_coat", 2};
    const auto [a, b] = inv.outfit_tints();
    EXPECT_EQ(a, (sim::Rgb{92, 70, 52}));
    EXPECT_EQ(b, (sim::Rgb{150, 120, 86}));

    const std::set<std::string_view> common{"wrecker_blade", "wrecker_spear", "wrecker_club",
                                            "wrecker_shield", "wrecker_rifle", "wrecker_coat",
                                            "wrecker_helm",  "wrecker_boots", "wrecker_pack"};
    for (std::uint64_t salt = 0; salt < 50; ++salt) {
        const auto loot = sim::wrecker_loot_roll(77, salt);
        ASSERT_GE(loot.size(), 1u);
        ASSERT_LE(loot.size(), 2u);
        for (std::string_view id : loot) EXPECT_TRUE(common.contains(id)) << id;
        if (loot.size() == 2) {
            EXPECT_NE(loot[0], loot[1]);
        }
    }
    EXPECT_EQ(sim::wrecker_loot_roll(77, 3), sim::wrecker_loot_roll(77, 3));

    sim::Inventory armed = full_pack();
    armed.loadout[S::MainHand] = {"wrecker_blade", 150};
    EXPECT_TRUE(armed.grant_energy_saber(true, {0, 1, 0}));
    EXPECT_EQ(armed.loadout[S::MainHand].item, "energy_saber");
    ASSERT_EQ(armed.drops.size(), 1u);
    EXPECT_EQ(armed.drops[0].inst.item, "wrecker_blade");
    EXPECT_TRUE(armed.drawn);
    EXPECT_FALSE(armed.grant_energy_saber(true, {0, 1, 0}));
}

TEST(Gear, RepairAfterLoad) {
    sim::Inventory inv;
    inv.pack[2] = sim::ItemInst{"ghost", 40, 0.0f};
    inv.pack[3] = sim::ItemInst{"wrecker_club", 12, 0.0f};
    inv.loadout[S::MainHand] = {"wrecker_helm", 30};
    inv.drops = {{{"wrecker_club", 20}, {0, 1, 0}, 0.0, 0.0f}, {{"wrecker_club", 21}, {NAN, 1, 0}, 9.0, 0.0f},
                 {{"wrecker_club", 22}, {0, 1, 0}, 9.0, 0.0f}};
    inv.next_uid = 3;
    inv.drawn = true;
    inv.repair_after_load();
    EXPECT_FALSE(inv.pack[2]);
    EXPECT_TRUE(inv.loadout.empty());
    ASSERT_EQ(inv.drops.size(), 1u);
    EXPECT_EQ(inv.next_uid, 23u);
    EXPECT_FALSE(inv.drawn);
}

}  // namespace
