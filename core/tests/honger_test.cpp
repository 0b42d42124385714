// Hunger: rising hunger, feeding order, meal times and starvation counts.
#include "core/sim/honger.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace mirt::core::sim;
using Ids = std::vector<std::uint64_t>;

TEST(Honger, TheHungriestEatFirst) {
    // No time passes; 3 food for two people at 0.9 and 0.95.
    Maag a{0.9, 0.0}, b{0.95, 0.0};
    const std::vector<HungerEntry> people = {{&a, 1, true}, {&b, 2, true}};
    double food = 3.0;
    const HungerOutcome out = hunger_step(people, food, 0.0, 100.0, 12.0);
    EXPECT_DOUBLE_EQ(b.honger, 0.65);  // took all 3 (portion min(9.5, 3))
    EXPECT_EQ(a.honger, 0.9);
    EXPECT_EQ(food, 0.0);
    EXPECT_EQ(out.food_eaten, 3.0);
}

TEST(Honger, TiesGoToTheLowerId) {
    Maag a{0.9, 0.0}, b{0.9, 0.0};
    const std::vector<HungerEntry> people = {{&a, 7, true}, {&b, 3, true}};
    double food = 2.0;
    hunger_step(people, food, 0.0, 1.0, 12.0);
    EXPECT_DOUBLE_EQ(b.honger, 0.7);
    EXPECT_EQ(a.honger, 0.9);
}

TEST(Honger, MealTimes) {
    const struct {
        double honger;
        double hour;
        bool eats;
    } cases[] = {
        {0.5, 7.0, true},   {0.5, 20.0, true},  {0.5, 12.0, false}, {0.85, 12.0, true},
        {0.5, 6.5, true},   {0.5, 7.5, false},  {0.5, 19.5, true},  {0.5, 21.0, false},
        {0.5, 31.0, true},  {0.5, -4.0, true},  {0.29, 7.0, false}, {0.3, 7.0, true},
    };
    for (const auto& c : cases) {
        Maag m{c.honger, 0.0};
        const std::vector<HungerEntry> people = {{&m, 1, true}};
        double food = 100.0;
        hunger_step(people, food, 0.0, 1.0, c.hour);
        EXPECT_EQ(m.honger == 0.0, c.eats) << c.honger << " at " << c.hour;
    }
}

TEST(Honger, TooLittleFoodFeedsNobodyAndAbsentPeopleAreUntouched) {
    Maag m{0.9, 0.0}, away{0.9, 0.5};
    const std::vector<HungerEntry> people = {{&m, 1, true}, {&away, 2, false}};
    double food = 0.05;
    const HungerOutcome out = hunger_step(people, food, 0.5, 1.0, 12.0);
    EXPECT_EQ(m.honger, 1.0);  // risen by half a day, capped, not fed
    EXPECT_EQ(food, 0.05);
    EXPECT_EQ(away.honger, 0.9);
    EXPECT_EQ(away.leegDagen, 0.5);
    EXPECT_EQ(out.emptied_ids, Ids{1});
}

TEST(Honger, EmptiedOnceThenStarvedEveryStepUntilFed) {
    Maag m{0.5, 0.0};
    const std::vector<HungerEntry> people = {{&m, 9, true}};
    double food = 0.0;
    // Day length 0 counts as 1: the day fraction is the elapsed time itself.
    HungerOutcome o1 = hunger_step(people, food, 0.5, 0.0, 12.0);
    EXPECT_EQ(o1.emptied_ids, Ids{9});
    EXPECT_TRUE(o1.starved_ids.empty());
    EXPECT_EQ(m.leegDagen, 0.5);
    HungerOutcome o2 = hunger_step(people, food, 0.5, 0.0, 12.0);
    EXPECT_TRUE(o2.emptied_ids.empty());
    EXPECT_EQ(o2.starved_ids, Ids{9});
    HungerOutcome o3 = hunger_step(people, food, 0.5, 0.0, 12.0);
    EXPECT_EQ(o3.starved_ids, Ids{9});
    EXPECT_EQ(m.leegDagen, 1.5);

    food = 50.0;
    HungerOutcome o4 = hunger_step(people, food, 0.0, 1.0, 12.0);
    EXPECT_TRUE(o4.starved_ids.empty());
    EXPECT_EQ(m.honger, 0.0);
    EXPECT_EQ(m.leegDagen, 0.0);
    EXPECT_EQ(food, 40.0);
}

}  // namespace
