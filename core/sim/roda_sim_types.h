#pragma once
// Records of the colony's city (roda) simulation that other models name:
// a building's condition, its events, its display summary and the residents
// figures it is stepped with.

#include <cstdint>
#include <string>

namespace mirt::core::sim {

// A city building's condition: decay, age and unrepaired damage.
struct Verval {
    double v = 0.0;            // decay, 0..1
    double leeftijd = 0.0;     // age in seconds
    bool vervallen = false;    // decayed: set at v >= 0.55, cleared below 0.45
    bool evenwicht = false;    // the next update starts at the equilibrium decay
    double brandschade = 0.0;  // fire damage, 0..1
    double stormschade = 0.0;  // storm damage, 0..1

    friend bool operator==(const Verval&, const Verval&) = default;
};

// One change of a city lot, in the order it happened.
struct RodaSimEvent {
    std::string id;         // lot id
    double level = 0.0;     // the lot's level after the change (0 when cleared)
    std::uint8_t zone = 0;  // zone kind: 0 residential, 1 commercial, 2 industrial
    std::uint8_t kind = 0;  // 0 developed, 1 cleared, 2 levelled up, 3 condition changed

    friend bool operator==(const RodaSimEvent&, const RodaSimEvent&) = default;
};

// The city's display summary (all f64, in this order).
struct RodaSimSummary {
    double homes = 0.0;
    double jobs = 0.0;
    double population = 0.0;  // rounded to a whole number
    double jobs_again = 0.0;  // always equal to `jobs`
    double money = 0.0;       // rounded down
    double demand_residential = 0.0;
    double demand_commercial = 0.0;
    double demand_industrial = 0.0;
    double residential_lots = 0.0;  // developed lots of zone 0
    double commercial_lots = 0.0;   // of zone 1
    double industrial_lots = 0.0;   // of any other zone
};

// The seven figures of the residents model, handed to the city step
// unchanged; the colony tick itself reads the first, second and seventh.
struct ResidentsFigures {
    double residents = 0.0;  // the population R
    double food_consumers = 0.0;
    double seeking_homes = 0.0;
    double seeking_jobs = 0.0;
    double commercial_workers = 0.0;
    double industrial_workers = 0.0;
    double unsettled_residents = 0.0;
};

}  // namespace mirt::core::sim
