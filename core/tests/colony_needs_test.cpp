// The colony's needs: levels, weights and the message of each case.
#include "core/sim/colony_needs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using namespace mirt::core::sim;

NeedInputs example() {
    NeedInputs in;
    in.food = 20.0;
    in.water = 30.0;
    in.housed = 8.0;
    in.population_a = 10.0;
    in.population_b = 10.0;
    in.air = 0.5;
    in.leisure = 1.5;
    in.idle = 3.0;
    in.run_down = 0.0;
    in.has_water_source = true;
    in.grid_down = false;
    return in;
}

TEST(ColonyNeeds, TheWorkedExample) {
    const auto needs = colony_needs(example());
    const struct {
        const char* id;
        const char* label;
        double weight;
        double level;
        const char* message;
    } want[] = {
        {"eten", "Food", 3.0, 0.5, "Plenty to eat"},
        {"water", "Water", 3.0, 0.5, "Plenty of water"},
        {"dak", "Shelter", 2.0, 0.8, "A few clones still sleep by the campfire"},
        {"lucht", "Air", 1.5, 0.5, "The air is getting dirty"},
        {"ontspanning", "Leisure", 1.0, 0.5, "A little fun, could use more"},
        {"stroom", "Power", 1.0, 1.0, "The power is on"},
        {"werk", "Meaningful work", 1.0, 0.875, "A few clones are idling"},
        {"buurt", "Neighborhood", 1.0, 1.0, "The neighborhoods are in good shape"},
    };
    ASSERT_EQ(needs.size(), std::size(want));
    for (std::size_t i = 0; i < needs.size(); ++i) {
        EXPECT_EQ(needs[i].id, want[i].id);
        EXPECT_EQ(needs[i].label, want[i].label);
        EXPECT_EQ(needs[i].weight, want[i].weight);
        EXPECT_DOUBLE_EQ(needs[i].level, want[i].level) << want[i].id;
        EXPECT_EQ(needs[i].message, want[i].message);
    }
}

TEST(ColonyNeeds, EveryMessage) {
    const struct {
        std::size_t index;
        void (*change)(NeedInputs&);
        double level;
        const char* message;
    } cases[] = {
        {0, [](NeedInputs& n) { n.food = 0.0; }, 0.0, "HUNGER \xE2\x80\x94 there's nothing to eat"},
        {0, [](NeedInputs& n) { n.food = 10.0; }, 0.25, "Food stores are shrinking"},
        {0, [](NeedInputs& n) { n.food = 400.0; }, 1.0, "Plenty to eat"},
        {1, [](NeedInputs& n) { n.has_water_source = false; }, 0.25, "No water supply"},
        {1, [](NeedInputs& n) { n.water = 0.0; }, 0.1, "THIRST \xE2\x80\x94 the cistern is empty"},
        {1, [](NeedInputs& n) { n.water = 15.0; }, 0.25, "Water is running low"},
        {2, [](NeedInputs& n) { n.housed = 0.0; }, 0.0, "Everyone sleeps outside by the campfire"},
        {2, [](NeedInputs& n) { n.housed = 5.0; }, 0.5, "Too few homes \xE2\x80\x94 many clones sleep outside"},
        {2, [](NeedInputs& n) { n.population_b = 16.0; }, 0.5, "Too few homes \xE2\x80\x94 many clones sleep outside"},
        {2, [](NeedInputs& n) { n.population_b = std::nan(""); n.housed = 10.0; }, 1.0, "Everyone has a roof overhead"},
        {2, [](NeedInputs& n) { n.population_a = n.population_b = 0.0; }, 1.0, "Everyone has a roof overhead"},
        {3, [](NeedInputs& n) { n.air = 0.75; }, 0.75, "The air is fresh"},
        {3, [](NeedInputs& n) { n.air = 0.44; }, 0.44, "The air is barely breathable"},
        {4, [](NeedInputs& n) { n.leisure = 0.0; }, 0.0, "Nothing to do but work"},
        {4, [](NeedInputs& n) { n.leisure = 3.0; }, 1.0, "Plenty going on"},
        {5, [](NeedInputs& n) { n.grid_down = true; }, 0.15, "The grid is down \xE2\x80\x94 everything's stalled"},
        {6, [](NeedInputs& n) { n.idle = 6.0; }, 0.5, "Many clones have nothing to do"},
        {6, [](NeedInputs& n) { n.idle = 2.0; }, 1.0, "Everyone's busy"},
        {6, [](NeedInputs& n) { n.population_b = 0.0; }, 1.0, "Everyone's busy"},
        {7, [](NeedInputs& n) { n.run_down = 0.5; }, 0.5, "Many clones live in run-down buildings"},
        {7, [](NeedInputs& n) { n.run_down = 0.1; }, 0.9, "Some clones live in a run-down neighborhood"},
    };
    for (const auto& c : cases) {
        NeedInputs in = example();
        c.change(in);
        const Need n = colony_needs(in)[c.index];
        EXPECT_DOUBLE_EQ(n.level, c.level) << c.message;
        EXPECT_EQ(n.message, c.message);
    }
}

}  // namespace
