#pragma once
// The colony's eight needs (food, water, shelter, air, leisure, power, work,
// neighbourhood) as shown to the player, each with a level, a weight and a
// one-line message; their weighted mean is the colony's contentment.

#include <string>
#include <vector>

namespace mirt::core::sim {

// A snapshot of the colony for `colony_needs`.
struct NeedInputs {
    double food = 0.0;          // food in stock
    double water = 0.0;         // water in the cistern
    double housed = 0.0;        // residents with a home
    double population_a = 0.0;  // housing uses the larger of the two counts
    double population_b = 0.0;  // (the first when this one is NaN); work uses this one
    double air = 1.0;           // air quality, 1 = fresh
    double leisure = 0.0;       // leisure on offer
    double idle = 0.0;          // residents without work
    double run_down = 0.0;      // share of residents in run-down buildings
    bool has_water_source = false;
    bool grid_down = false;
};

// One need as shown to the player.
struct Need {
    std::string id;
    std::string label;
    std::string message;
    double level = 0.0;  // 0 to 1
    double weight = 0.0;
};

// The eight needs, in the order "eten", "water", "dak", "lucht",
// "ontspanning", "stroom", "werk", "buurt".
std::vector<Need> colony_needs(const NeedInputs& in);

}  // namespace mirt::core::sim
