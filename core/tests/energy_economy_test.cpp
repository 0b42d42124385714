// The energy economy: folding the earlier resources, the amended
// configuration, stock conversion and build prices.
#include "core/sim/energy_economy.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace mirt::core::sim;

TEST(EnergyEconomy, FoldLegacyAmounts) {
    const struct {
        std::optional<CostMap> in;
        bool drop;
        std::optional<CostMap> want;
    } cases[] = {
        {std::nullopt, false, std::nullopt},
        {CostMap{}, false, CostMap{}},
        {CostMap{{"credits", 4.0}, {"material", 1.0}}, false, CostMap{{"energy", 3.0}}},
        {CostMap{{"credits", 2.0}, {"energy", 1.0}}, false, CostMap{{"energy", 2.0}}},  // added, not replaced
        {CostMap{{"mineral", 2.0}, {"wood", 1.0}}, true, CostMap{{"wood", 1.0}}},
        {CostMap{{"credits", 5.0}, {"grain", 1.0}}, true, CostMap{{"grain", 1.0}}},
        {CostMap{{"credits", -4.0}, {"wood", 1.0}}, false, CostMap{{"wood", 1.0}}},  // sum not above 0
    };
    for (const auto& c : cases) EXPECT_EQ(fold_legacy_amounts(c.in, "energy", c.drop), c.want);
    EXPECT_EQ(fold_legacy_amounts(CostMap{{"mineral", 3.0}}, "power", false), (CostMap{{"power", 3.0}}));
}

TEST(EnergyEconomy, AmountMapKeepsTheLaterPair) {
    EXPECT_EQ(amount_map({{"a", 1.0}, {"b", 2.0}, {"a", 3.0}}), (CostMap{{"a", 3.0}, {"b", 2.0}}));
}

EconomyConfig legacy_config() {
    EconomyConfig cfg;
    cfg.resources = {{"wood", "Wood", std::nullopt, 50.0},
                     {"energy", "Energy", std::nullopt, 100.0},
                     {"energy", "Second", std::nullopt, 10.0}};
    cfg.recipes = RecipeTable{
        {"sawmill", {CostMap{{"mineral", 2.0}, {"wood", 1.0}}, CostMap{{"credits", 4.0}, {"material", 1.0}}}},
        {"bank", {CostMap{{"credits", 1.0}}, CostMap{{"energy", 1.0}, {"credits", 2.0}}}},
        {"farm", {std::nullopt, CostMap{{"credits", 5.0}, {"grain", 1.0}}}},
        {"farmRaw", {std::nullopt, CostMap{{"mineral", 5.0}}}},
        {"silo", {std::nullopt, CostMap{{"material", 5.0}, {"grain", 2.0}}}},
        {"Farm", {std::nullopt, CostMap{{"credits", 5.0}}}},
        {"mine", {CostMap{{"wood", 9.0}}, CostMap{{"energy", 99.0}}}},
    };
    cfg.developCost = CostTable{{"r", {{"credits", 1.0}}}};
    cfg.start = CostMap{{"credits", 100.0}, {"wood", 20.0}, {"mineral", 3.0}};
    return cfg;
}

TEST(EnergyEconomy, DefaultRulesFoldRecipesIntoEnergy) {
    const EconomyConfig cfg = EconomyConfig::with_default_rules(legacy_config(), std::nullopt);
    const RecipeTable& r = *cfg.recipes;
    EXPECT_EQ(r.at("sawmill").inputs, (CostMap{{"wood", 1.0}}));
    EXPECT_EQ(r.at("sawmill").outputs, (CostMap{{"energy", 3.0}}));
    EXPECT_FALSE(r.at("bank").inputs.has_value());  // emptied inputs become absent
    EXPECT_EQ(r.at("bank").outputs, (CostMap{{"energy", 2.0}}));
    // The farm recipes lose their earlier-resource outputs; names compare exactly.
    EXPECT_EQ(r.at("farm").outputs, (CostMap{{"grain", 1.0}}));
    EXPECT_EQ(r.at("farmRaw").outputs, CostMap{});
    EXPECT_EQ(r.at("silo").outputs, (CostMap{{"grain", 2.0}}));
    EXPECT_EQ(r.at("Farm").outputs, (CostMap{{"energy", 2.5}}));
}

TEST(EnergyEconomy, DefaultRulesPutTheBuiltInsInPlace) {
    const EconomyConfig cfg = EconomyConfig::with_default_rules(legacy_config(), std::nullopt);
    const RecipeTable& r = *cfg.recipes;
    const struct {
        const char* name;
        std::optional<CostMap> in;
        CostMap out;
    } builtins[] = {
        {"mine", std::nullopt, {{"energy", 1.2}}},  // the configured one is replaced
        {"mineshaft", std::nullopt, {{"energy", 0.0}, {"mineral", 0.2}}},
        {"i", std::nullopt, {{"energy", 0.5}}},
        {"burner", CostMap{{"wood", 0.8}}, {{"energy", 3.2}}},
        {"solar", std::nullopt, {{"energy", 1.6}}},
        {"powerplant", std::nullopt, {{"energy", 3.2}}},
    };
    for (const auto& b : builtins) {
        EXPECT_EQ(r.at(b.name).inputs, b.in) << b.name;
        EXPECT_EQ(r.at(b.name).outputs, b.out) << b.name;
    }
    EXPECT_EQ(cfg.developCost,
              (CostTable{{"c", {{"energy", 16.0}}}, {"default", {{"energy", 16.0}}}, {"i", {{"energy", 20.0}}}, {"r", {{"energy", 10.0}}}}));
    EXPECT_EQ(cfg.levelUpCost, (CostTable{{"default", {{"energy", 24.0}}}}));
    // Held earlier resources are zeroed, absent ones not added.
    EXPECT_EQ(cfg.start, (CostMap{{"credits", 0.0}, {"mineral", 0.0}, {"wood", 20.0}}));
    // Only the first energy definition gets the cap floor.
    EXPECT_EQ(cfg.resources[1].cap, 3000.0);
    EXPECT_EQ(cfg.resources[2].cap, 10.0);
    EXPECT_EQ(cfg.resources[0].cap, 50.0);
}

TEST(EnergyEconomy, EnergyCapFloor) {
    const struct {
        std::optional<double> cap;
        double want;
    } cases[] = {{5000.0, 5000.0}, {100.0, 3000.0}, {std::nullopt, 3000.0}};
    for (const auto& c : cases) {
        EconomyConfig cfg;
        cfg.resources = {{"power", "Power", std::nullopt, c.cap}};
        EXPECT_EQ(EconomyConfig::with_default_rules(cfg, "power").resources[0].cap, c.want);
    }
    EconomyConfig cfg;
    cfg.resources = {{"energy", "Energy", std::nullopt, 100.0}};
    EXPECT_EQ(EconomyConfig::with_default_rules(cfg, "power").resources[0].cap, 100.0);
    EXPECT_TRUE(EconomyConfig::with_default_rules(cfg, "power").recipes->at("solar").outputs->count("power"));
    EXPECT_FALSE(EconomyConfig::with_default_rules(cfg, std::nullopt).start.has_value());
}

TEST(EnergyEconomy, ConvertLegacyStock) {
    EconomyConfig cfg;
    for (const char* id : {"credits", "material", "mineral", "energy"}) cfg.resources.push_back({id, id, std::nullopt, std::nullopt});
    cfg.resources[3].cap = 3000.0;
    cfg.start = CostMap{{"credits", 40.0}, {"material", 10.0}, {"mineral", 7.0}, {"energy", 2990.0}};
    ColonyEconomy e = ColonyEconomy::from_config(cfg);
    EXPECT_EQ(e.convert_legacy_stock(std::nullopt), 30.0);
    EXPECT_EQ(e.stock, (CostMap{{"credits", 0.0}, {"energy", 3000.0}, {"material", 0.0}, {"mineral", 7.0}}));
    // Nothing left to convert.
    EXPECT_EQ(e.convert_legacy_stock(std::nullopt), 0.0);
    EXPECT_EQ(e.amount("energy"), 3000.0);

    ColonyEconomy bare = ColonyEconomy::from_config(EconomyConfig{{{"energy", "E", std::nullopt, std::nullopt}}, {}, {}, {}, {}});
    EXPECT_EQ(bare.convert_legacy_stock("energy"), 0.0);
    EXPECT_EQ(bare.stock, (CostMap{{"energy", 0.0}}));
}

TEST(EnergyEconomy, BuildPrices) {
    const struct {
        const char* kind;
        double price;
    } table[] = {
        {"biomass", 70},     {"clonebay", 85},        {"kapselstapel", 50}, {"cisterne", 60},
        {"voedseldepot", 50}, {"mine", 60},           {"silo", 70},         {"school", 95},
        {"waterpomp", 70},   {"slachterij", 85},      {"bioreactor", 145},  {"reservaat", 130},
        {"solar", 55},       {"power", 110},          {"lab", 240},         {"voertuigfabriek", 95},
        {"park", 60},        {"turret", 70},          {"watchtower", 85},   {"schildgenerator", 190},
        {"dronefab", 145},   {"rioolzuivering", 95},  {"colossus", 360},    {"cellbank", 170},
    };
    EXPECT_EQ(base_build_prices().size(), std::size(table));
    for (const auto& t : table) {
        EXPECT_EQ(colony_build_price(t.kind, std::nullopt), t.price) << t.kind;
        EXPECT_TRUE(base_build_prices().count(t.kind)) << t.kind;
    }
    EXPECT_EQ(base_build_prices().at("lab"), 200.0);

    const struct {
        const char* kind;
        std::optional<double> fallback;
        std::optional<double> want;
    } cases[] = {
        {"lab", 999.0, 240.0},  // the table wins
        {"garage", 30.0, 20.0},
        {"garage", 40.0, 25.0},
        {"garage", 100.0, 60.0},
        {"garage", 0.0, std::nullopt},
        {"garage", -5.0, std::nullopt},
        {"garage", std::nullopt, std::nullopt},
        {"School", std::nullopt, std::nullopt},  // kinds compare exactly
    };
    for (const auto& c : cases) EXPECT_EQ(colony_build_price(c.kind, c.fallback), c.want) << c.kind;
}

}  // namespace
