// The colony's eight needs with their levels and messages.
#include "core/sim/colony_needs.h"

#include "core/base/num.h"

namespace mirt::core::sim {

namespace {

Need need(const char* id, const char* label, double weight, double level, const char* message) {
    return Need{id, label, message, num::clamp(level, 0.0, 1.0), weight};
}

}  // namespace

std::vector<Need> colony_needs(const NeedInputs& in) {
    std::vector<Need> out;
    out.reserve(8);

    {
        const double level = in.food <= 0.0 ? 0.0 : in.food / 40.0;
        const char* msg = in.food <= 0.0                     ? "HUNGER \u2014 there's nothing to eat"
                          : num::clamp(level, 0.0, 1.0) < 0.5 ? "Food stores are shrinking"
                                                              : "Plenty to eat";
        out.push_back(need("eten", "Food", 3.0, level, msg));
    }
    {
        double level;
        const char* msg;
        if (!in.has_water_source) {
            level = 0.25;
            msg = "No water supply";
        } else if (in.water <= 0.0) {
            level = 0.1;
            msg = "THIRST \u2014 the cistern is empty";
        } else {
            level = in.water / 60.0;
            msg = num::clamp(level, 0.0, 1.0) < 0.5 ? "Water is running low" : "Plenty of water";
        }
        out.push_back(need("water", "Water", 3.0, level, msg));
    }
    {
        // The larger count; a NaN one is passed over.
        const double population = num::max(in.population_a, in.population_b);
        const double level = num::clamp(population <= 0.0 ? 1.0 : in.housed / population, 0.0, 1.0);
        const char* msg = in.housed <= 0.0 ? "Everyone sleeps outside by the campfire"
                          : level < 0.6    ? "Too few homes \u2014 many clones sleep outside"
                          : level < 1.0    ? "A few clones still sleep by the campfire"
                                           : "Everyone has a roof overhead";
        out.push_back(need("dak", "Shelter", 2.0, level, msg));
    }
    {
        const char* msg = in.air >= 0.75   ? "The air is fresh"
                          : in.air >= 0.45 ? "The air is getting dirty"
                                           : "The air is barely breathable";
        out.push_back(need("lucht", "Air", 1.5, in.air, msg));
    }
    {
        const double level = num::clamp(in.leisure / 3.0, 0.0, 1.0);
        const char* msg = in.leisure <= 0.0 ? "Nothing to do but work"
                          : level < 1.0     ? "A little fun, could use more"
                                            : "Plenty going on";
        out.push_back(need("ontspanning", "Leisure", 1.0, level, msg));
    }
    out.push_back(in.grid_down
                      ? need("stroom", "Power", 1.0, 0.15, "The grid is down \u2014 everything's stalled")
                      : need("stroom", "Power", 1.0, 1.0, "The power is on"));
    {
        const double s = in.population_b <= 0.0 ? 0.0 : in.idle / in.population_b;
        const double level = 1.0 - num::max(s - 0.2, 0.0) / 0.8;
        const char* msg = s > 0.5   ? "Many clones have nothing to do"
                          : s > 0.2 ? "A few clones are idling"
                                    : "Everyone's busy";
        out.push_back(need("werk", "Meaningful work", 1.0, level, msg));
    }
    {
        const char* msg = in.run_down >= 0.5 ? "Many clones live in run-down buildings"
                          : in.run_down > 0.0 ? "Some clones live in a run-down neighborhood"
                                              : "The neighborhoods are in good shape";
        out.push_back(need("buurt", "Neighborhood", 1.0, 1.0 - in.run_down, msg));
    }
    return out;
}

}  // namespace mirt::core::sim
