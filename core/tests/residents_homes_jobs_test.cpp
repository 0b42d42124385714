// Homes and city jobs of the colony's residents.
#include "core/sim/residents/homes_jobs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace mirt::core::sim;

// A unit direction `deg` degrees around the equator.
glm::dvec3 at(double deg) {
    const double a = deg * 3.14159265358979323846 / 180.0;
    return {std::cos(a), std::sin(a), 0.0};
}

Colonist resident(std::int64_t id, ColonistJob task = ColonistJob::Idle) {
    Colonist c;
    c.id = id;
    c.task = task;
    return c;
}

const RodaSimSettings RATES{};  // 4 homes, 5 and 6 jobs per level

TEST(ResidentHomesJobs, SlotsPerKind) {
    const std::vector<ResidentLot> lots{
        {"home", at(0), 2.0, false, 0}, {"mixed", at(1), 0.3, false, 1}, {"shop", at(2), 1.0, false, 2},
        {"works", at(3), 1.0, true, 3},  {"empty", at(4), 0.0, false, 0}};
    const SlotMap homes = slot_map(lots, RATES, false);
    const SlotMap jobs = slot_map(lots, RATES, true);
    ASSERT_EQ(homes.size(), 2u);
    EXPECT_EQ(homes.at("home").free, 8u);
    EXPECT_EQ(homes.at("mixed").free, 2u);  // floor(0.5 x 4)
    ASSERT_EQ(jobs.size(), 2u);             // the blocked works offer nothing
    EXPECT_EQ(jobs.at("mixed").free, 2u);   // floor(0.4 x 5)
    EXPECT_EQ(jobs.at("shop").free, 5u);
}

TEST(ResidentHomesJobs, HousesHiresAndReportsTheUnhoused) {
    // One house of 4 homes and a shop of 5 jobs far away; six residents, one
    // kept idle, one a city worker whose old job lot is gone.
    const std::vector<ResidentLot> lots{{"house", at(0), 1.0, false, 0}, {"shop", at(90), 1.0, false, 2}};
    std::vector<Colonist> people;
    for (std::int64_t id : {5, 1, 3, 2, 4, 6}) people.push_back(resident(id));
    people[2].bewoning.geenStadswerk = true;  // id 3
    people[5].task = ColonistJob::Stad;       // id 6
    people[5].bewoning.werkplek = "demolished";
    const Assignment a = assign_homes_and_jobs(people, lots, RATES, at(0), true);
    EXPECT_EQ(a.without_job, std::vector<std::int64_t>{});
    EXPECT_EQ(a.hired, (std::vector<std::int64_t>{1, 2, 4, 5}));  // 6 kept its task and found the shop
    EXPECT_EQ(a.housed, (std::vector<std::int64_t>{1, 2, 3, 4}));
    std::size_t unhoused = 0;
    for (const Colonist& c : people) unhoused += c.bewoning.thuis ? 0 : 1;
    EXPECT_EQ(unhoused, 2u);
    EXPECT_EQ(people[2].task, ColonistJob::Idle);
    EXPECT_EQ(people[5].bewoning.werkplek, "shop");

    // Without lots everyone loses home and city work.
    const Assignment none = assign_homes_and_jobs(people, {}, RATES, at(0), true);
    EXPECT_EQ(none.without_job, (std::vector<std::int64_t>{1, 2, 4, 5, 6}));
    EXPECT_TRUE(none.hired.empty());
    for (const Colonist& c : people) EXPECT_FALSE(c.bewoning.thuis.has_value());
}

TEST(ResidentHomesJobs, ShrunkLotKeepsTheLowestIds) {
    std::vector<ResidentLot> lots{{"a", at(0), 2.0, false, 0}, {"b", at(10), 1.0, false, 0}};
    std::vector<Colonist> people;
    for (std::int64_t id = 0; id < 8; ++id) {
        people.push_back(resident(id, ColonistJob::Hout));
        people.back().bewoning.thuis = "a";
    }
    lots[0].level = 1.0;  // 4 homes left in a
    const Assignment a = assign_homes_and_jobs(people, lots, RATES, at(0), false);
    EXPECT_EQ(a.housed, (std::vector<std::int64_t>{4, 5, 6, 7}));
    for (std::int64_t id = 0; id < 8; ++id)
        EXPECT_EQ(people[static_cast<std::size_t>(id)].bewoning.thuis, id < 4 ? "a" : "b") << id;
}

TEST(ResidentHomesJobs, NearestFreeLotTiesGoToTheLowestId) {
    SlotMap slots;
    slots.emplace("z", FreeSlots{1, at(10)});
    slots.emplace("m", FreeSlots{1, at(-10)});
    slots.emplace("a", FreeSlots{0, at(0)});
    EXPECT_EQ(nearest_free_lot(slots, at(0)), "m");
    EXPECT_EQ(nearest_free_lot(SlotMap{}, at(0)), std::nullopt);
}

}  // namespace
