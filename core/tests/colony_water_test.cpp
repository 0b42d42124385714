// The colony's water pollution over time: how fast dirty water clears when
// nothing pollutes it, and the level that polluters hold it at.
#include "core/sim/colony/tick.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "core/sim/colony/economy.h"

namespace {

using namespace mirt::core::sim;

// A colony with energy, food and water and nobody in it.
ColonySim quiet_colony() {
    EconomyConfig cfg;
    cfg.resources = {ResourceDef{"energy", "energy", std::nullopt, 100.0},
                     ResourceDef{"food", "food", std::nullopt, std::nullopt},
                     ResourceDef{"water", "water", std::nullopt, 240.0}};
    cfg.start = CostMap{{"energy", 50.0}, {"food", 50.0}, {"water", 100.0}};
    ColonySim sim;
    sim.economy = ColonyEconomy::from_config(EconomyConfig::with_default_rules(cfg, std::nullopt));
    return sim;
}

// Runs `minutes` minutes of one-minute steps.
void run_minutes(ColonySim& sim, const ColonyTickInput& in, int minutes) {
    for (int i = 0; i < minutes; ++i) ColonyEconomy::tick(sim, 60.0, in);
}

TEST(ColonyWater, DirtyWaterClearsToHalfInElevenToTwelveMinutes) {
    ColonySim sim = quiet_colony();
    sim.water_pollution = 0.8;
    const ColonyTickInput nothing;
    run_minutes(sim, nothing, 11);
    EXPECT_GT(sim.water_pollution, 0.4);
    run_minutes(sim, nothing, 1);
    EXPECT_LT(sim.water_pollution, 0.4);
    // And it keeps clearing towards clean water.
    run_minutes(sim, nothing, 120);
    EXPECT_LT(sim.water_pollution, 0.001);
}

TEST(ColonyWater, EachPolluterHoldsTheWaterAFifthDirtier) {
    for (const double polluters : {1.0, 2.0, 4.0}) {
        SCOPED_TRACE(polluters);
        ColonySim sim = quiet_colony();
        ColonyTickInput in;
        in.water_polluters = polluters;
        run_minutes(sim, in, 600);
        EXPECT_NEAR(sim.water_pollution, std::min(0.2 * polluters, 1.0), 1e-6);
    }
}

}  // namespace
