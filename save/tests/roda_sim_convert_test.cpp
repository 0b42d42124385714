// The saved city state handed to the city simulation and taken back from it.
#include <gtest/gtest.h>

#include "core/sim/roda_sim.h"
#include "save/roda_sim.h"

namespace {

using namespace mirt::save::roda;
using mirt::save::PandFunctie;

TEST(RodaSimConvert, ARestoredCitySavesTheSameState) {
    RodaSimSaveState saved;
    saved.population = 12.5;
    saved.money = -3.25;
    saved.lots = {{"a", 2.0}, {"b", 1.0}};
    Verval worn;
    worn.v = 0.4;
    worn.leeftijd = 800.0;
    worn.stormschade = 0.25;
    worn.evenwicht = true;
    saved.panden = {{"a", PandFunctie::Gemengd, worn}, {"b", PandFunctie::Werkplaats, Verval{}}};

    namespace sim = mirt::core::sim;
    sim::RodaSim city = sim::RodaSim::fresh({});
    city.sync_lots({sim::ZoningLot{0.5, "a", std::nullopt, 0}, sim::ZoningLot{0.5, "b", std::nullopt, 2}});
    EXPECT_EQ(city.restore(to_sim(saved)).size(), 2u);
    EXPECT_EQ(from_sim(city.save_state()), saved);
}

}  // namespace
