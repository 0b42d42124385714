#pragma once
// Hunger (honger) of a group of people over a time step: everyone grows
// hungrier, the hungriest eat first from a shared food stock (more readily
// at meal times), and those who stay at full hunger are counted towards
// starving.

#include <cstdint>
#include <span>
#include <vector>

namespace mirt::core::sim {

// A person's stomach, saved with each colonist.
struct Maag {
    double honger = 0.0;     // 0 = fed, 1 = starving
    double leegDagen = 0.0;  // days spent at full hunger

    friend bool operator==(const Maag&, const Maag&) = default;
};

// One person handed to `hunger_step`; the stomach is owned by the person.
struct HungerEntry {
    Maag* maag = nullptr;
    std::uint64_t id = 0;
    bool present = true;  // absent people are skipped entirely
};

struct HungerOutcome {
    std::vector<std::uint64_t> starved_ids;  // leegDagen >= 1 after the step, in feeding order
    std::vector<std::uint64_t> emptied_ids;  // reached full hunger this step, in feeding order
    double food_eaten = 0.0;                 // taken from the stock
};

// Advances hunger by `elapsed` (in the unit of `day_length`) and feeds the
// present people from `food`; `hour` is the hour of the day (any value, taken
// modulo 24). One unit of food undoes a tenth of full hunger.
HungerOutcome hunger_step(std::span<const HungerEntry> people, double& food, double elapsed,
                          double day_length, double hour);

}  // namespace mirt::core::sim
