// The colony economy: stock, prices, production, the step and the invariant
// that amounts stay finite and never negative.
#include "core/sim/colony/economy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/base/hash.h"
#include "core/sim/colony/tick.h"
#include "core/sim/energy_economy.h"

namespace {

using namespace mirt::core::sim;

const double QNAN = std::numeric_limits<double>::quiet_NaN();
const double INF = std::numeric_limits<double>::infinity();

ResourceDef res(std::string id, std::optional<double> cap) {
    return ResourceDef{id, id, std::nullopt, cap};
}

// A small economy: a capped, an uncapped, a zero-capped and an uncapped
// converter input, plus a recipe of each shape.
ColonyEconomy fixture() {
    EconomyConfig cfg;
    cfg.resources = {res("energy", 1000.0), res("food", std::nullopt), res("water", 0.0),
                     res("wood", 50.0)};
    cfg.start = CostMap{{"energy", 980.0}, {"food", 4.0}, {"water", 10.0}, {"wood", 20.0}};
    cfg.recipes = RecipeTable{
        {"solar", RecipeDef{std::nullopt, CostMap{{"energy", 2.0}}}},
        {"burner", RecipeDef{CostMap{{"wood", 1.0}}, CostMap{{"energy", 4.0}}}},
        {"pump", RecipeDef{CostMap{}, CostMap{{"energy", 1.0}}}},
    };
    cfg.developCost = CostTable{{"default", {{"energy", 16.0}}}, {"r", {{"energy", 10.0}}}};
    cfg.levelUpCost = CostTable{{"default", {{"energy", 24.0}, {"wood", 2.0}}}};
    return ColonyEconomy::from_config(cfg);
}

// [SECTION] Stock

TEST(ColonyEconomy, AddClampsToTheCap) {
    const struct {
        const char* id;
        double delta;
        double want;
    } cases[] = {
        {"food", -10.0, 0.0},      // 4 - 10, no cap: floor at 0
        {"energy", 50.0, 1000.0},  // 980 + 50, cap 1000
        {"energy", -30.0, 950.0},
        {"water", 1020.0, 1030.0},  // cap 0 means unbounded
        {"food", 1026.0, 1030.0},   // no cap
        {"energy", QNAN, 980.0},  // NaN changes nothing
        {"energy", INF, 1000.0},  // infinities saturate
        {"energy", -INF, 0.0},
        {"food", INF, std::numeric_limits<double>::max()},
    };
    for (const auto& c : cases) {
        ColonyEconomy e = fixture();
        e.add(c.id, c.delta);
        EXPECT_EQ(e.amount(c.id), c.want) << c.id << " " << c.delta;
    }
}

TEST(ColonyEconomy, AddNeverCreatesAnEntryAndTouchesOnlyItsOwn) {
    ColonyEconomy e = fixture();
    const CostMap before = e.stock;
    e.add("gold", 5.0);
    EXPECT_EQ(e.stock, before);
    EXPECT_EQ(e.amount("gold"), 0.0);

    e.add("wood", 100.0);
    CostMap want = before;
    want["wood"] = 50.0;
    EXPECT_EQ(e.stock, want);
}

TEST(ColonyEconomy, AddWithoutADefinitionIsUnbounded) {
    ColonyEconomy e = fixture();
    e.resources.erase("energy");
    e.add("energy", 50.0);
    EXPECT_EQ(e.amount("energy"), 1030.0);
    EXPECT_EQ(e.cap_of("energy"), 0.0);
    EXPECT_EQ(e.cap_of("wood"), 50.0);
    EXPECT_EQ(e.cap_of("food"), 0.0);
}

TEST(ColonyEconomy, AddSaturatesInsteadOfOverflowing) {
    ColonyEconomy e = fixture();
    const double big = std::numeric_limits<double>::max();
    e.add("food", big);
    e.add("food", big);
    EXPECT_EQ(e.amount("food"), big);
    e.add("food", -big);
    EXPECT_EQ(e.amount("food"), 0.0);
}

TEST(ColonyEconomy, SpendIsAllOrNothing) {
    ColonyEconomy e = fixture();
    const CostMap before = e.stock;
    // Wood is short: nothing is taken, not even the energy that was there.
    EXPECT_FALSE(e.can_afford({{"energy", 100.0}, {"wood", 20.5}}));
    EXPECT_FALSE(e.try_spend({{"energy", 100.0}, {"wood", 20.5}}));
    EXPECT_EQ(e.stock, before);

    // Exactly the stock passes and leaves 0.
    EXPECT_TRUE(e.try_spend({{"energy", 100.0}, {"wood", 20.0}}));
    EXPECT_EQ(e.amount("energy"), 880.0);
    EXPECT_EQ(e.amount("wood"), 0.0);
}

TEST(ColonyEconomy, PricesOfUnknownAndOddEntries) {
    const struct {
        CostMap price;
        bool affordable;
    } cases[] = {
        {{}, true},
        {{{"gold", 1.0}}, false},   // unknown id counts as 0
        {{{"gold", 0.0}}, true},
        {{{"gold", -3.0}}, true},
        {{{"food", QNAN}}, false},
        {{{"food", INF}}, false},
        {{{"food", -INF}}, false},  // would raise the stock without bound
        {{{"food", 4.0}}, true},
        {{{"food", 4.000000000000001}}, false},  // no tolerance
    };
    for (const auto& c : cases) {
        ColonyEconomy e = fixture();
        const CostMap before = e.stock;
        EXPECT_EQ(e.can_afford(c.price), c.affordable);
        EXPECT_EQ(e.try_spend(c.price), c.affordable);
        if (!c.affordable) {
            EXPECT_EQ(e.stock, before);
        }
    }
}

TEST(ColonyEconomy, SpendSkipsUnknownIdsAndNegativeEntriesRaiseBeyondTheCap) {
    ColonyEconomy e = fixture();
    EXPECT_TRUE(e.try_spend({{"gold", 0.0}, {"energy", -50.0}, {"food", 1.0}}));
    EXPECT_EQ(e.stock.count("gold"), 0u);
    EXPECT_EQ(e.amount("energy"), 1030.0);  // cap 1000 not applied
    EXPECT_EQ(e.amount("food"), 3.0);
}

TEST(ColonyEconomy, LotPrices) {
    const ColonyEconomy e = fixture();
    EXPECT_EQ(e.develop_cost("r"), (CostMap{{"energy", 10.0}}));
    EXPECT_EQ(e.develop_cost("i"), (CostMap{{"energy", 16.0}}));  // "default"

    const struct {
        double level;
        double factor;
    } cases[] = {{1.0, 1.0}, {2.0, 1.0}, {0.0, 1.0}, {3.0, 2.0}, {4.0, 3.0}, {5.0, 4.0}, {QNAN, 1.0}};
    for (const auto& c : cases) {
        EXPECT_EQ(e.level_up_cost("c", c.level), (CostMap{{"energy", 24.0 * c.factor}, {"wood", 2.0 * c.factor}}))
            << c.level;
    }

    ColonyEconomy bare;
    EXPECT_TRUE(bare.develop_cost("r").empty());
    EXPECT_TRUE(bare.level_up_cost("r", 4.0).empty());
    EXPECT_TRUE(bare.can_afford(bare.level_up_cost("r", 4.0)));
}

TEST(ColonyEconomy, FromConfigGivesEveryResourceAnEntryWithinItsCap) {
    EconomyConfig cfg;
    cfg.resources = {res("energy", 100.0), res("wood", std::nullopt), res("stone", std::nullopt),
                     res("ice", std::nullopt)};
    cfg.start = CostMap{{"energy", 500.0}, {"wood", -4.0}, {"gold", 9.0}, {"ice", QNAN}};
    const ColonyEconomy e = ColonyEconomy::from_config(cfg);
    EXPECT_EQ(e.stock, (CostMap{{"energy", 100.0}, {"ice", 0.0}, {"stone", 0.0}, {"wood", 0.0}}));
    EXPECT_TRUE(e.recipes.empty());
    EXPECT_TRUE(e.develop_costs.empty());
}

// [SECTION] Production

TEST(ColonyProduction, OutputRoom) {
    const ColonyEconomy e = fixture();  // energy 980 of 1000
    EXPECT_EQ(ColonyEconomy::output_room(e.resources, e.stock, std::nullopt, 1.0), 1.0);
    EXPECT_EQ(ColonyEconomy::output_room(e.resources, e.stock, CostMap{{"energy", 10.0}}, 4.0), 0.5);
    EXPECT_EQ(ColonyEconomy::output_room(e.resources, e.stock, CostMap{{"energy", 10.0}}, 1.0), 1.0);
    // Uncapped, zero-capped, unknown and non-positive outputs never limit.
    EXPECT_EQ(ColonyEconomy::output_room(e.resources, e.stock,
                                         CostMap{{"food", 1e9}, {"water", 1e9}, {"gold", 1e9}, {"energy", -5.0}},
                                         1.0),
              1.0);
}

TEST(ColonyProduction, InputsInStockSetTheRate) {
    ColonyEconomy e = fixture();
    e.stock["wood"] = 0.5;  // half a second's worth for the burner
    const std::vector<ProductionItem> burner = {{std::nullopt, std::nullopt, "burner"}};
    const CostMap flow = e.run_recipes(burner);
    EXPECT_EQ(flow.at("wood"), -0.5);
    EXPECT_EQ(flow.at("energy"), 2.0);
    EXPECT_EQ(flow.at("food"), 0.0);
    EXPECT_EQ(e.amount("wood"), 0.5);  // read only

    // A 0.1 s step is covered by the stock and runs at full rate.
    e.apply_building_production(0.1, burner);
    EXPECT_DOUBLE_EQ(e.amount("wood"), 0.4);
    EXPECT_DOUBLE_EQ(e.amount("energy"), 980.4);
}

TEST(ColonyProduction, RoomHoldsBackOnlyRulesWithAnInputsMap) {
    ColonyEconomy e = fixture();
    e.stock["energy"] = 1000.0;  // at the cap
    // The burner (inputs) and the pump (empty inputs) are skipped entirely,
    // wood included; solar (no inputs map) runs and is clamped.
    const std::vector<ProductionItem> items = {
        {std::nullopt, std::nullopt, "burner"}, {std::nullopt, std::nullopt, "pump"}, {std::nullopt, std::nullopt, "solar"}};
    const CostMap flow = e.run_recipes(items);
    EXPECT_EQ(flow.at("wood"), 0.0);
    EXPECT_EQ(flow.at("energy"), 2.0);
    e.apply_building_production(1.0, items);
    EXPECT_EQ(e.amount("wood"), 20.0);
    EXPECT_EQ(e.amount("energy"), 1000.0);

    // Nearly full: the burner takes only the wood whose energy still fits.
    e.stock["energy"] = 998.0;
    e.apply_building_production(1.0, {{std::nullopt, std::nullopt, "burner"}});
    EXPECT_DOUBLE_EQ(e.amount("wood"), 19.5);
    EXPECT_DOUBLE_EQ(e.amount("energy"), 1000.0);
}

TEST(ColonyProduction, ItemsThatProduceNothing) {
    const std::vector<std::vector<ProductionItem>> lists = {
        {},
        {{0.0, std::nullopt, "solar"}},
        {{std::nullopt, 0.0, "solar"}},
        {{std::nullopt, -2.0, "solar"}},
        {{QNAN, std::nullopt, "solar"}},
        {{INF, std::nullopt, "solar"}},
        {{std::nullopt, std::nullopt, "no such kind"}},
    };
    for (const auto& items : lists) {
        ColonyEconomy e = fixture();
        const CostMap before = e.stock;
        const CostMap flow = e.run_recipes(items);
        ASSERT_EQ(flow.size(), before.size());
        for (const auto& [id, v] : flow) EXPECT_EQ(v, 0.0) << id;
        e.apply_building_production(1.0, items);
        EXPECT_EQ(e.stock, before);
    }
    for (double dt : {0.0, -1.0, QNAN, INF}) {
        ColonyEconomy e = fixture();
        const CostMap before = e.stock;
        e.apply_building_production(dt, {{std::nullopt, std::nullopt, "solar"}});
        EXPECT_EQ(e.stock, before) << dt;
    }
}

TEST(ColonyProduction, EachItemSeesTheStockTheEarlierOnesLeft) {
    ColonyEconomy e = fixture();
    e.stock["energy"] = 0.0;
    e.stock["wood"] = 1.5;
    // Three burners judged one after another over 1 s: 1, then 0.5, then none.
    const std::vector<ProductionItem> three(3, ProductionItem{std::nullopt, std::nullopt, "burner"});
    // The rate view judges each against the same stock: all three at full rate.
    EXPECT_EQ(e.run_recipes(three).at("wood"), -3.0);
    e.apply_building_production(1.0, three);
    EXPECT_EQ(e.amount("wood"), 0.0);
    EXPECT_EQ(e.amount("energy"), 6.0);
}

// [SECTION] Step

// A city that records how it was stepped and buys a development in zone 0 and
// a level-up to 3 in zone 1 through the hooks.
class FakeCity : public ColonyCity {
public:
    RodaSimSummary sum;
    double last_dt = -1.0;
    double last_cap = 0.0;
    double last_share = -1.0;
    bool served = false;
    std::optional<double> condition;
    int steps = 0;

    RodaSimSummary summary() const override { return sum; }
    std::vector<RodaSimEvent> step(double dt, const CityStepParams& p) override {
        ++steps;
        last_dt = dt;
        last_cap = p.population_cap;
        last_share = p.low_condition_share;
        served = p.service_check("lot-1");
        condition = p.condition("lot-1");
        std::vector<RodaSimEvent> out;
        if (p.can_afford(0, false, 1.0)) {
            p.pay(0, false, 1.0);
            out.push_back({"lot-1", 1.0, 0, 0});
        }
        if (p.can_afford(1, true, 3.0)) {
            p.pay(1, true, 3.0);
            out.push_back({"lot-2", 3.0, 1, 2});
        }
        return out;
    }
};

// The economy of the game's rules over a small configuration.
ColonySim sim_fixture() {
    EconomyConfig cfg;
    cfg.resources = {res("energy", 100.0), res("food", std::nullopt), res("water", 240.0),
                     res("wood", 50.0), res("mineral", std::nullopt)};
    cfg.start = CostMap{{"energy", 2900.0}, {"food", 50.0}, {"water", 100.0}, {"wood", 20.0}};
    ColonySim sim;
    sim.economy = ColonyEconomy::from_config(EconomyConfig::with_default_rules(cfg, std::nullopt));
    return sim;
}

TEST(ColonyTick, SixtySecondsOfTwoBuildings) {
    // Solar makes 1.6 energy/s; the burner turns 0.8 wood/s into 3.2 energy/s.
    // The configured energy cap of 100 is lifted to 3000. One 60 s frame is
    // one step of T = 60:
    //   solar:  energy 2900 + 1.6 * 60 = 2996
    //   burner: inputs cover f = min(20 / (0.8 * 60), 1) = 0.4167, but only
    //           room = (3000 - 2996) / (3.2 * 60) = 1/48 of its output fits,
    //           so k = 1/48: wood 20 - 0.8 * 60 / 48 = 19, energy + 4 = 3000
    //   upkeep: buildings 0.5/s -> energy 3000 - 30 = 2970;
    //           food 0.01/s for 10 eaters -> 50 - 6 = 44;
    //           10 residents (30 or fewer) drink nothing -> water 100.
    ColonySim sim = sim_fixture();
    sim.food_per_resident = 0.01;
    ColonyTickInput in;
    in.residents.residents = 10.0;
    in.residents.food_consumers = 10.0;
    in.buildings = {{"solar", false}, {"burner", false}};
    in.energy_upkeep = 0.5;
    in.has_water_pump = true;
    in.early_housing_units = 2.0;

    EXPECT_TRUE(ColonyEconomy::tick(sim, 60.0, in).empty());
    EXPECT_NEAR(sim.economy.amount("energy"), 2970.0, 1e-9);
    EXPECT_NEAR(sim.economy.amount("wood"), 19.0, 1e-9);
    EXPECT_EQ(sim.economy.amount("food"), 44.0);
    EXPECT_EQ(sim.economy.amount("water"), 100.0);
    EXPECT_EQ(sim.economy.amount("mineral"), 0.0);
    ASSERT_EQ(sim.production_items.size(), 2u);
    EXPECT_EQ(sim.production_items[1].kind, "burner");
    EXPECT_EQ(sim.population_cap, 32.0);  // fewer than 20 residents: 16 per early unit
    EXPECT_EQ(sim.tick_accumulator, 0.0);
}

TEST(ColonyTick, ShortFramesAccumulate) {
    ColonySim sim = sim_fixture();
    ColonyTickInput in;
    in.buildings = {{"solar", false}};
    const double start = sim.economy.amount("energy");

    ColonyEconomy::tick(sim, 0.05, in);
    EXPECT_EQ(sim.economy.amount("energy"), start);
    EXPECT_EQ(sim.tick_accumulator, 0.05);
    ColonyEconomy::tick(sim, 0.05, in);  // 0.05 + 0.05 reaches 0.1
    EXPECT_DOUBLE_EQ(sim.economy.amount("energy"), start + 0.16);

    // Frames whose sum falls just short wait for one more.
    ColonyEconomy::tick(sim, 0.03, in);
    ColonyEconomy::tick(sim, 0.03, in);
    ColonyEconomy::tick(sim, 0.03, in);
    EXPECT_DOUBLE_EQ(sim.economy.amount("energy"), start + 0.16);
    // Time that is not time is ignored.
    for (double dt : {QNAN, INF, -5.0}) ColonyEconomy::tick(sim, dt, in);
    EXPECT_EQ(sim.tick_accumulator, 0.03 + 0.03 + 0.03);
    ColonyEconomy::tick(sim, 0.03, in);
    EXPECT_DOUBLE_EQ(sim.economy.amount("energy"), start + 0.16 + 1.6 * 0.12);
}

TEST(ColonyTick, CreditedEnergyBecomesASmoothedMineRate) {
    ColonySim sim = sim_fixture();
    sim.economy.stock["energy"] = 0.0;
    ColonyTickInput in;
    credit_energy(sim, 3.0);
    credit_energy(sim, -1.0);
    credit_energy(sim, QNAN);
    credit_energy(sim, INF);
    EXPECT_EQ(sim.economy.amount("energy"), 3.0);
    ColonyEconomy::tick(sim, 0.1, in);
    // 3 over 0.1 s is 30/s; the rate moves 0.1/30 of the way there.
    EXPECT_DOUBLE_EQ(sim.external_energy_rate, 0.1);
    EXPECT_EQ(sim.energy_produced, 3.0);
    EXPECT_EQ(sim.energy_credited, 0.0);
    ASSERT_EQ(sim.production_items.size(), 1u);
    EXPECT_EQ(sim.production_items[0].kind, "mine");
    EXPECT_DOUBLE_EQ(*sim.production_items[0].efficiency, 0.1 / 1.2);

    // Without credits the rate decays and the mine item goes once it is tiny.
    for (int i = 0; i < 60; ++i) ColonyEconomy::tick(sim, 10.0, in);
    EXPECT_LE(sim.external_energy_rate, 0.001);
    EXPECT_TRUE(sim.production_items.empty());
}

TEST(ColonyTick, PopulationCaps) {
    const struct {
        const char* name;
        double residents;
        double food;
        bool water_source;
        double early_units;
        double want_cap;
    } cases[] = {
        {"food gone: no growth", 25.0, 0.0, true, 0.0, 25.0},
        {"food, no water source", 25.0, 50.0, false, 0.0, 30.0},
        {"small colony", 10.0, 50.0, true, 1.0, 16.0},
        {"nothing limits", 25.0, 50.0, true, 0.0, INF},
    };
    for (const auto& c : cases) {
        ColonySim sim = sim_fixture();
        sim.food_per_resident = 0.01;
        sim.economy.stock["food"] = c.food;
        ColonyTickInput in;
        in.residents.residents = c.residents;
        in.has_water_source = c.water_source;
        in.early_housing_units = c.early_units;
        ColonyEconomy::tick(sim, 0.1, in);
        EXPECT_EQ(sim.population_cap, c.want_cap) << c.name;
    }
}

TEST(ColonyTick, WaterIsDrunkBeyondThirtyResidents) {
    for (double residents : {30.0, 40.0}) {
        ColonySim sim = sim_fixture();
        ColonyTickInput in;
        in.residents.residents = residents;
        in.has_water_pump = true;
        ColonyEconomy::tick(sim, 10.0, in);
        // (40 - 30) x 0.03 x 10 = 3
        EXPECT_DOUBLE_EQ(sim.economy.amount("water"), residents > 30.0 ? 97.0 : 100.0);
    }
}

TEST(ColonyTick, PowerShortageNeedsDevelopedLots) {
    for (double lots : {0.0, 2.0}) {
        ColonySim sim = sim_fixture();
        sim.economy.stock["energy"] = 0.0;
        sim.energy_per_building = 0.1;
        auto city = std::make_unique<FakeCity>();
        city->sum.commercial_lots = lots;
        sim.roda = std::move(city);
        ColonyTickInput in;
        ColonyEconomy::tick(sim, 0.1, in);
        EXPECT_EQ(sim.power_shortage, lots > 0.0);
        EXPECT_EQ(sim.power_alert, lots > 0.0);
    }
}

TEST(ColonyTick, TheCityPaysThroughTheEconomyUnlessBoosted) {
    for (bool boost : {false, true}) {
        ColonySim sim = sim_fixture();
        sim.economy.stock["energy"] = 100.0;
        sim.condition_table.emplace();
        (*sim.condition_table)["lot-1"] = ConditionEntry{0.3};
        (*sim.condition_table)["lot-2"] = ConditionEntry{0.9};
        auto owned = std::make_unique<FakeCity>();
        FakeCity& city = *owned;
        sim.roda = std::move(owned);
        ColonyTickInput in;
        in.roda_boost = boost;
        in.lot_service_check = [](std::string_view) { return false; };

        const auto events = ColonyEconomy::tick(sim, 0.5, in);
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[1].id, "lot-2");
        // Developing an "r" lot costs 10; the step to level 3 twice the 24.
        EXPECT_EQ(sim.economy.amount("energy"), boost ? 100.0 : 100.0 - 10.0 - 48.0);
        EXPECT_EQ(city.last_dt, boost ? 7.0 : 0.5);
        EXPECT_EQ(city.served, boost);
        EXPECT_EQ(city.condition, 0.3);
        EXPECT_EQ(city.last_share, 0.5);
        EXPECT_EQ(city.last_cap, boost ? INF : 0.0);  // no residents, no early housing
    }
}

TEST(ColonyTick, TheCityCannotBuyWhatTheColonyCannotPay) {
    ColonySim sim = sim_fixture();
    sim.economy.stock["energy"] = 40.0;  // enough for the lot, not the level-up
    sim.roda = std::make_unique<FakeCity>();
    const auto events = ColonyEconomy::tick(sim, 0.1, ColonyTickInput{});
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, 0);
    EXPECT_EQ(sim.economy.amount("energy"), 30.0);
}

TEST(ColonyTick, HealthAndWellbeingStayInRangeAndReachTheirTargets) {
    ColonySim sim = sim_fixture();
    sim.health = 0.2;
    sim.health_base = 0.2;
    sim.food_state.emplace();
    sim.economy.stock["food"] = 80.0;
    ColonyTickInput in;
    in.residents.residents = 10.0;
    in.residents.food_consumers = 10.0;
    in.colonists = 10.0;
    in.leisure = 3.0;
    in.has_water_pump = true;
    // Steps of 150 s move health (0.4 per minute) and well-being all the way.
    for (int i = 0; i < 3; ++i) ColonyEconomy::tick(sim, 150.0, in);
    // Perfect water, supply and sanitation, nobody unsettled: target 1.
    EXPECT_DOUBLE_EQ(sim.health, 1.0);
    EXPECT_DOUBLE_EQ(sim.health_base, 1.0);
    ASSERT_EQ(sim.food_state->needs.size(), 8u);
    EXPECT_EQ(sim.food_state->needs[0].message, "Plenty to eat");
    EXPECT_GE(sim.wellbeing, 0.0);
    EXPECT_LE(sim.wellbeing, 1.0);
    EXPECT_DOUBLE_EQ(sim.wellbeing_target, 1.0);

    // Pollution and no sanitation pull health down, never below 0.
    in.water_polluters = 1e6;
    in.sanitation_coverage = 0.0;
    for (int i = 0; i < 5; ++i) ColonyEconomy::tick(sim, 150.0, in);
    EXPECT_EQ(sim.water_pollution, 1.0);
    EXPECT_GE(sim.health, 0.0);
    EXPECT_LT(sim.health, 0.3);
}

TEST(ColonyTick, ResearchAccumulates) {
    ColonySim sim = sim_fixture();
    ColonyTickInput in;
    in.labs = 2.0;
    in.schools = 5.0;
    in.residents.residents = 50.0;
    ColonyEconomy::tick(sim, 10.0, in);
    // (2 x 0.25 + 5 x 0.06 + 50 x 0.004) x 10 = 10
    EXPECT_DOUBLE_EQ(sim.research_points, 10.0);
}

// Remedies that record the calls, pay 5 water per batch and double research.
class FakeRemedies : public ColonyRemedies {
public:
    std::vector<std::string>* calls = nullptr;
    std::uint32_t heads = 0;
    bool lab = false, powered = false;

    void advance(double, bool l, bool p, std::uint32_t n) override {
        calls->push_back("advance");
        lab = l;
        powered = p;
        heads = n;
    }
    void restock(ColonyEconomy& economy, std::string_view water, std::string_view, bool) override {
        calls->push_back("restock");
        economy.try_spend({{std::string(water), 5.0}});
    }
    RemedyEffects effects(std::uint32_t) const override {
        calls->push_back("effects");
        return {0.5, 0.0, 1.0, 0.0};
    }
};

TEST(ColonyTick, RemediesRunInOrderAndTheirEffectsApply) {
    std::vector<std::string> calls;
    ColonySim sim = sim_fixture();
    auto remedies = std::make_unique<FakeRemedies>();
    FakeRemedies& r = *remedies;
    r.calls = &calls;
    sim.alchemy = std::move(remedies);
    ColonyTickInput in;
    in.residents.residents = 12.9;
    in.labs = 1.0;
    ColonyEconomy::tick(sim, 10.0, in);
    EXPECT_EQ(calls, (std::vector<std::string>{"advance", "restock", "effects"}));
    EXPECT_EQ(r.heads, 12u);  // truncated
    EXPECT_TRUE(r.lab);
    EXPECT_TRUE(r.powered);
    EXPECT_EQ(sim.economy.amount("water"), 95.0);
    // Research doubled: 2 x (0.25 + 12.9 x 0.004) x 10.
    EXPECT_DOUBLE_EQ(sim.research_points, 2.0 * (0.25 + 12.9 * 0.004) * 10.0);
    // The health bonus counts at most 0.08 toward health, not toward the base.
    EXPECT_GT(sim.health, sim.health_base);
}

// [SECTION] Invariant

TEST(ColonyEconomyProperty, AmountsStayFiniteAndNeverNegative) {
    using mirt::core::hash::splitmix64_next;
    const double values[] = {0.0,  1.0,  -1.0, 0.5,   -0.5,  7.25, -12.0, 1e6, -1e6, 1e300, -1e300,
                             1e-300, QNAN, INF, -INF, std::numeric_limits<double>::max(),
                             -std::numeric_limits<double>::max()};
    const char* ids[] = {"energy", "food", "water", "wood", "mineral", "credits", "material", "gold"};
    const char* kinds[] = {"solar", "burner", "mine", "mineshaft", "i", "r", "nothing"};
    constexpr std::size_t nv = std::size(values), ni = std::size(ids), nk = std::size(kinds);

    for (std::uint64_t seed = 1; seed <= 300; ++seed) {
        std::uint64_t state = seed;
        const auto pick = [&state](std::size_t n) { return static_cast<std::size_t>(splitmix64_next(state) % n); };
        ColonySim sim = sim_fixture();
        sim.food_per_resident = 0.02;
        sim.energy_per_building = 0.05;
        sim.air.emplace();
        sim.agitation_settings.emplace();
        sim.food_state.emplace();
        sim.roda = std::make_unique<FakeCity>();
        for (const char* legacy : {"credits", "material"}) {
            sim.economy.resources[legacy] = res(legacy, std::nullopt);
            sim.economy.stock[legacy] = 5.0;
        }

        for (int op = 0; op < 150; ++op) {
            switch (pick(6)) {
                case 0: sim.economy.add(ids[pick(ni)], values[pick(nv)]); break;
                case 1: {
                    CostMap price;
                    for (std::size_t n = pick(3); n > 0; --n) price[ids[pick(ni)]] = values[pick(nv)];
                    sim.economy.try_spend(price);
                    break;
                }
                case 2: credit_energy(sim, values[pick(nv)]); break;
                case 3: {
                    std::vector<ProductionItem> items;
                    for (std::size_t n = pick(4); n > 0; --n) {
                        items.push_back({values[pick(nv)], values[pick(nv)], kinds[pick(nk)]});
                    }
                    sim.economy.apply_building_production(values[pick(nv)], items);
                    break;
                }
                case 4: sim.economy.convert_legacy_stock(std::nullopt); break;
                default: {
                    ColonyTickInput in;
                    in.residents.residents = values[pick(nv)];
                    in.residents.food_consumers = values[pick(nv)];
                    in.energy_upkeep = values[pick(nv)];
                    in.worked_efficiency = values[pick(nv)];
                    in.zone_lots = {{static_cast<std::uint8_t>(pick(4)), values[pick(nv)]}};
                    in.buildings = {{kinds[pick(nk)], pick(2) == 0}, {"mineshaft", true}};
                    in.mineshaft_factors = {values[pick(nv)], values[pick(nv)]};
                    in.has_water_pump = pick(2) == 0;
                    in.roda_boost = pick(4) == 0;
                    ColonyEconomy::tick(sim, values[pick(nv)], in);
                    break;
                }
            }
            for (const auto& [id, amount] : sim.economy.stock) {
                ASSERT_TRUE(std::isfinite(amount) && amount >= 0.0)
                    << "seed " << seed << " op " << op << " " << id << " = " << amount;
            }
        }
    }
}

}  // namespace
