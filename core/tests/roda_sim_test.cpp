// The colony city's simulation: development, levels, taxes, building
// condition, lot operations and the colony tick's city.
#include "core/sim/roda_sim.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace mirt::core::sim;

// Settings of the game's city section with maxLevel 5.
RodaSimSettings settings() {
    RodaSimSettings c;
    c.maxLevel = 5.0;
    return c;
}

std::string lot_id(int k) { return "lot-" + std::string(k < 10 ? "0" : "") + std::to_string(k); }

// A city of `n` lots cycling through the three zones; land values rise with
// the id so that development order is visible; every other lot has a profile.
RodaSim city(int n) {
    RodaSim sim = RodaSim::fresh(settings());
    std::vector<ZoningLot> zoning;
    for (int k = 0; k < n; ++k) {
        ZoningLot z;
        z.id = lot_id(k);
        z.zone = static_cast<std::uint8_t>(k % 3);
        z.land_value = 0.4 + 0.02 * k;
        if (k % 2 == 0) z.profile = UrbanProfile{{0.2, 0.3, 0.4, 0.5, 0.6}, 4, 255};
        zoning.push_back(z);
    }
    EXPECT_TRUE(sim.sync_lots(std::move(zoning)).empty());
    return sim;
}

RodaSim one_lot(std::uint8_t zone, std::optional<double> land_value) {
    RodaSim sim = RodaSim::fresh(settings());
    sim.sync_lots({ZoningLot{land_value, "a", std::nullopt, zone}});
    return sim;
}

void develop(RodaSim& sim, const std::string& id, double level, std::uint8_t use) {
    RodaLot& lot = sim.lots.at(id);
    lot.developed = true;
    lot.level = level;
    lot.use = use;
}

// [SECTION] Step

TEST(RodaSim, TwentyLotsGrowPayTaxesDecayAndRepair) {
    // Golden figures of a fixed stand-alone run: 20 zoned lots, 3000 one-second
    // steps, every purchase counted. Demand settles with 7 residential, 3
    // commercial and 3 industrial buildings; the rest stay empty.
    RodaSim sim = city(20);
    int developed = 0;
    int levelled = 0;
    int condition = 0;
    int paid = 0;
    RodaStepInputs in;
    in.pay = [&paid](std::uint8_t, bool, double) { ++paid; };
    for (int t = 0; t < 3000; ++t) {
        for (const RodaSimEvent& e : sim.step(1.0, in)) {
            developed += e.kind == 0;
            levelled += e.kind == 2;
            condition += e.kind == 3;
        }
    }
    const RodaSimSummary s = sim.summary();
    EXPECT_EQ(developed, 13);
    EXPECT_EQ(levelled, 36);
    EXPECT_EQ(condition, 1);
    EXPECT_EQ(paid, developed + levelled);
    EXPECT_EQ(s.residential_lots, 7.0);
    EXPECT_EQ(s.commercial_lots, 3.0);
    EXPECT_EQ(s.industrial_lots, 3.0);
    EXPECT_EQ(s.population, 84.0);
    EXPECT_EQ(s.money, 18524.0);  // 500 at the start, taxes since
    EXPECT_EQ(sim.lots.at("lot-09").level, 5.0);
    EXPECT_EQ(sim.lots.at("lot-14").level, 4.0);  // the profile caps it at 4

    // Lot 00 (low land value) has worn, with its reasons listed.
    const auto worn = sim.building_status("lot-00");
    ASSERT_TRUE(worn.has_value());
    EXPECT_EQ(worn->condition, 1);
    ASSERT_FALSE(worn->reasons.empty());
    EXPECT_EQ(worn->reasons[0].text, "low land value");
    ASSERT_TRUE(sim.lot_factors("lot-00").has_value());
    EXPECT_EQ(sim.lot_factors("lot-00")->nuisance, 0.2);
    EXPECT_FALSE(sim.lot_factors("lot-03").has_value());  // no profile, no decay inputs

    // A storm ruins a building; the mechanics repair it.
    const std::string hit = "lot-06";
    const auto storm = sim.apply_storm_damage(hit, 1.0);
    ASSERT_TRUE(storm.has_value());
    EXPECT_EQ(*storm, (RodaSimEvent{hit, 2.0, 0, 3}));
    EXPECT_EQ(sim.building_status(hit)->condition, 2);
    const auto [done, event] = sim.repair_building(hit, 1.0);
    EXPECT_TRUE(done);
    ASSERT_TRUE(event.has_value());
    EXPECT_EQ(sim.lots.at(hit).verval.stormschade, 0.0);
    EXPECT_FALSE(sim.lots.at(hit).verval.vervallen);
    EXPECT_EQ(sim.building_status(hit)->condition, 0);  // decay back just under 0.3
}

TEST(RodaSim, NothingHappensWithoutTime) {
    RodaSim sim = city(6);
    for (const double dt : {0.0, -1.0}) {
        EXPECT_TRUE(sim.step(dt, {}).empty());
        EXPECT_EQ(sim.money, settings().startMoney);
        EXPECT_EQ(sim.population, 0.0);
        EXPECT_EQ(sim.demand, (std::array<double, 3>{0.0, 0.0, 0.0}));
    }
}

TEST(RodaSim, DevelopmentOrderAffordAndMoney) {
    // Two residential lots of equal land value: the smaller id goes first.
    RodaSim sim = RodaSim::fresh(settings());
    sim.sync_lots({ZoningLot{0.6, "b", std::nullopt, 0}, ZoningLot{0.6, "a", std::nullopt, 0}});
    sim.development[0] = 0.999;
    auto events = sim.step(1.0, {});
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].id, "a");

    // A refused purchase keeps the accumulator at 1 or more.
    sim.development[0] = 2.0;
    RodaStepInputs refuse;
    refuse.can_afford = [](std::uint8_t, bool level_up, double) { return level_up; };
    EXPECT_TRUE(sim.step(1.0, refuse).empty());
    EXPECT_GE(sim.development[0], 1.0);

    // No money: no development.
    sim.money = 0.0;
    sim.development[0] = 5.0;
    for (const RodaSimEvent& e : sim.step(0.01, {})) EXPECT_NE(e.kind, 0);
    EXPECT_FALSE(sim.lots.at("b").developed);
}

TEST(RodaSim, DemandAtThresholdResetsTheAccumulator) {
    RodaSim sim = one_lot(0, 0.5);
    // Stand-alone residential demand: (baseAttract + 4) / demandScale = 0.3.
    sim.config.demandThreshold = 0.3;
    sim.development[0] = 0.7;
    EXPECT_TRUE(sim.step(1.0, {}).empty());
    EXPECT_EQ(sim.demand[0], 0.3);
    EXPECT_EQ(sim.development[0], 0.0);
}

TEST(RodaSim, OffersByUseKind) {
    const RodaSimSettings c = settings();  // 4 homes, 5 and 6 jobs per level
    struct Case {
        std::uint8_t use;
        double level;
        std::array<double, 3> offer;
    };
    for (const Case& k : std::vector<Case>{{0, 2.0, {8.0, 0.0, 0.0}},
                                           {1, 1.0, {3.0, 2.0, 0.0}},
                                           {1, 0.5, {2.0, 2.0, 0.0}},
                                           {2, 3.0, {0.0, 15.0, 0.0}},
                                           {3, 2.0, {0.0, 0.0, 12.0}},
                                           {0, 0.0, {0.0, 0.0, 0.0}}})
        EXPECT_EQ(building_offer(c, k.use, k.level), k.offer) << int(k.use) << " " << k.level;
}

TEST(RodaSim, GrowthBlocks) {
    struct Case {
        const char* name;
        double land_value;
        double level;
        bool connected;
        std::array<std::uint8_t, 2> utility;
        std::uint8_t block;
    };
    for (const Case& k : std::vector<Case>{{"free", 0.6, 1.0, true, {255, 0}, BLOCK_NONE},
                                           {"top", 0.6, 5.0, true, {255, 0}, 0},
                                           {"land", 0.4, 1.0, true, {255, 0}, 1},
                                           {"unserved", 0.6, 1.0, true, {1, 2}, 5},
                                           {"cut off", 0.6, 1.0, false, {255, 0}, 4}}) {
        RodaSim sim = one_lot(0, k.land_value);
        develop(sim, "a", k.level, 0);
        RodaStepInputs in;
        in.is_connected = [&k](std::string_view) { return k.connected; };
        in.utility_state = [&k](std::string_view) { return k.utility; };
        sim.step(1.0, in);
        EXPECT_EQ(sim.lots.at("a").block, k.block) << k.name;
    }
}

// [SECTION] Lots

TEST(RodaSim, DamageRepairClearAndStatus) {
    RodaSim sim = one_lot(1, 0.5);
    EXPECT_FALSE(sim.building_status("a").has_value());  // undeveloped
    EXPECT_EQ(sim.repair_building("a", 1.0), (std::pair<bool, std::optional<RodaSimEvent>>{true, std::nullopt}));
    develop(sim, "a", 2.0, 2);

    EXPECT_FALSE(sim.apply_fire_damage("a", 0.0).has_value());
    const auto fire = sim.apply_fire_damage("a", 1.0);
    ASSERT_TRUE(fire.has_value());
    EXPECT_EQ(sim.lots.at("a").verval.v, 0.6);
    EXPECT_EQ(sim.building_status("a")->condition, 2);

    // Too little for the fire: still ruined, not done.
    const auto [part_done, part_event] = sim.repair_building("a", 0.1);
    EXPECT_FALSE(part_done);
    EXPECT_FALSE(part_event.has_value());
    const auto [done, event] = sim.repair_building("a", 1.0);
    EXPECT_TRUE(done);
    ASSERT_TRUE(event.has_value());
    EXPECT_EQ(sim.building_status("a")->condition, 0);

    EXPECT_EQ(sim.clear_lot("a").size(), 1u);
    EXPECT_TRUE(sim.clear_lot("a").empty());
}

TEST(RodaSim, RestoreClampsLevelsAndSpreadsAges) {
    RodaSim sim = RodaSim::fresh(settings());
    sim.sync_lots({ZoningLot{0.5, "high", std::nullopt, 0}, ZoningLot{0.5, "low", std::nullopt, 1},
                   ZoningLot{0.5, "twice", std::nullopt, 0}});
    RodaSavedState save;
    save.population = -3.0;
    save.money = 77.0;
    save.lots = {{"high", 7.9}, {"low", 0.3}, {"twice", 2.0}, {"gone", 1.0}};
    Verval worn;
    worn.v = 0.35;
    Verval older;
    older.leeftijd = 100.0;
    save.buildings = {{"twice", 3, worn}, {"twice", 1, older}};
    const auto events = sim.restore(save);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(sim.population, 0.0);
    EXPECT_EQ(sim.money, 77.0);
    EXPECT_EQ(sim.lots.at("high").level, 5.0);
    EXPECT_EQ(sim.lots.at("low").level, 1.0);
    EXPECT_EQ(sim.lots.at("twice").verval, older);  // the later record
    EXPECT_EQ(sim.lots.at("twice").use, 1);
    EXPECT_TRUE(sim.lots.at("high").verval.evenwicht);
    EXPECT_NE(sim.lots.at("high").verval.leeftijd, sim.lots.at("low").verval.leeftijd);

    // What is saved restores the same developed lots.
    const RodaSavedState again = sim.save_state();
    EXPECT_EQ(again.lots, (std::vector<std::pair<std::string, double>>{{"high", 5.0}, {"low", 1.0}, {"twice", 2.0}}));
}

TEST(RodaSim, SyncClearsDevelopedLotsThatGoOrChangeZone) {
    RodaSim sim = RodaSim::fresh(settings());
    sim.sync_lots({ZoningLot{0.5, "a", std::nullopt, 0}, ZoningLot{0.5, "b", std::nullopt, 0}});
    develop(sim, "a", 2.0, 0);
    develop(sim, "b", 1.0, 0);
    const auto events = sim.sync_lots({ZoningLot{std::nullopt, "b", std::nullopt, 2}});
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].id, "a");
    EXPECT_EQ(events[1].id, "b");
    EXPECT_EQ(events[1].zone, 0);
    EXPECT_EQ(sim.lots.size(), 1u);
    EXPECT_FALSE(sim.lots.at("b").developed);
    EXPECT_EQ(sim.lots.at("b").use, 3);
}

TEST(RodaSim, VariantChangesTheKindOfUndevelopedLotsOnly) {
    RodaSim sim = RodaSim::fresh(settings());
    sim.sync_lots({ZoningLot{0.5, "a", std::nullopt, 1}, ZoningLot{0.5, "b", std::nullopt, 1}});
    develop(sim, "a", 1.0, 2);
    ZoningLot mixed{std::nullopt, "a", std::nullopt, 1, 1};
    ZoningLot mixed_b = mixed;
    mixed_b.id = "b";
    EXPECT_TRUE(sim.sync_lots({mixed, mixed_b}).empty());
    EXPECT_EQ(sim.lots.at("a").use, 2);
    EXPECT_EQ(sim.lots.at("b").use, 1);
    // Listed again without a variant: nothing changes.
    EXPECT_TRUE(sim.sync_lots({ZoningLot{std::nullopt, "a", std::nullopt, 1}, ZoningLot{std::nullopt, "b", std::nullopt, 1}}).empty());
    EXPECT_EQ(sim.lots.at("b").use, 1);
    EXPECT_EQ(sim.lots.at("b").land_value, 0.5);
}

TEST(RodaSim, ZoningPlacementTravelsUnreadThroughSyncStepAndRestore) {
    const LotPlacement block = {0x00, 0xff, 0x7f, 0x80, 0x00, 0x01};
    ZoningLot z{0.8, "a", std::nullopt, 0, 255, block, {0xdeadbeefu, 0xbeefu}};
    RodaSim sim = RodaSim::fresh(settings());
    sim.sync_lots({z});
    develop(sim, "a", 2.0, 0);
    sim.step(30.0, {});
    // Listed again without a variant: the lot keeps its own block.
    sim.sync_lots({ZoningLot{std::nullopt, "a", std::nullopt, 0}});
    EXPECT_EQ(sim.lots.at("a").placement, block);
    EXPECT_EQ(sim.lots.at("a").extra, (LotExtra{0xdeadbeefu, 0xbeefu}));

    // A new city synced from the same zoning and restored from the save.
    RodaSim loaded = RodaSim::fresh(settings());
    loaded.sync_lots({z});
    loaded.restore(sim.save_state());
    EXPECT_TRUE(loaded.lots.at("a").developed);
    EXPECT_EQ(loaded.lots.at("a").placement, block);
    EXPECT_EQ(loaded.lots.at("a").extra, z.extra);

    // A variant brings the zoning's new block and values with it.
    ZoningLot changed{std::nullopt, "a", std::nullopt, 0, 1, {0x02}, {7u, 8u}};
    loaded.sync_lots({changed});
    EXPECT_EQ(loaded.lots.at("a").placement, LotPlacement{0x02});
    EXPECT_EQ(loaded.lots.at("a").extra, (LotExtra{7u, 8u}));
    EXPECT_EQ(loaded.lots.at("a").variant, 1);
}

TEST(RodaSim, SummaryRounding) {
    RodaSim sim = one_lot(0, 0.5);
    develop(sim, "a", 1.0, 1);
    sim.population = 2.5;
    sim.money = -0.5;
    const RodaSimSummary s = sim.summary();
    EXPECT_EQ(s.population, 3.0);
    EXPECT_EQ(s.money, -1.0);
    EXPECT_EQ(s.homes, 3.0);
    EXPECT_EQ(s.jobs, s.jobs_again);
    EXPECT_EQ(s.residential_lots, 1.0);
}

// [SECTION] Colony

TEST(RodaColonyCity, ResidentsDriveDemandAndThePurchasesGoThroughTheHooks) {
    // Eight residents seek homes and none are housed: residential demand 1.
    RodaColonyCity c(one_lot(0, 0.5));
    ResidentsFigures r;
    r.residents = 8.0;
    r.seeking_homes = 8.0;
    r.industrial_workers = 2.0;
    int bought = 0;
    CityStepParams p;
    p.residents = &r;
    p.population_cap = 1e300;
    p.can_afford = [](std::uint8_t, bool, double) { return true; };
    p.pay = [&bought](std::uint8_t, bool, double) { ++bought; };
    const auto events = c.step(2.0, p);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(bought, 1);
    EXPECT_EQ(c.summary().demand_residential, 1.0);
    EXPECT_EQ(c.summary().population, 8.0);
    // Taxes: two workers and eight residents for two seconds.
    EXPECT_DOUBLE_EQ(c.sim().money, 500.0 + 2.0 * (2.0 * 0.03 + 8.0 * 0.02));
}

TEST(RodaColonyCity, TheColonyTickBuysTheCityItsBuildings) {
    // The colony pays 10 energy for a residential lot; the city collects the
    // residents' taxes into its treasury.
    EconomyConfig cfg;
    cfg.resources = {ResourceDef{"energy", "energy", std::nullopt, 1000.0}};
    cfg.start = CostMap{{"energy", 100.0}};
    cfg.developCost = CostTable{{"default", {{"energy", 16.0}}}, {"r", {{"energy", 10.0}}}};
    ColonySim colony;
    colony.economy = ColonyEconomy::from_config(cfg);
    colony.roda = std::make_unique<RodaColonyCity>(one_lot(0, 0.5));
    ColonyTickInput in;
    in.residents.residents = 8.0;
    in.residents.seeking_homes = 8.0;
    const auto events = ColonyEconomy::tick(colony, 2.0, in);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], (RodaSimEvent{"a", 1.0, 0, 0}));
    EXPECT_EQ(colony.economy.amount("energy"), 90.0);
    EXPECT_EQ(colony.roda->summary().residential_lots, 1.0);
    EXPECT_DOUBLE_EQ(static_cast<RodaColonyCity&>(*colony.roda).sim().money, 500.0 + 2.0 * 8.0 * 0.02);
}

}  // namespace
