#pragma once
// How decayed a city building ought to be: a target from 0 (sound) to 1
// (derelict) and the reasons behind it.

#include <optional>
#include <string>
#include <vector>

#include "core/sim/roda_sim_types.h"

namespace mirt::core::sim {

// What a building's decay depends on; shares are clamped where used.
struct DecayInputs {
    std::optional<double> occupancy;  // none: the building has no occupancy
    double land_value = 0.5;
    double nuisance = 0.0;
    double amenities = 0.0;
    double access = 0.0;
    double unemployment = 0.0;
    double homelessness = 0.0;
    double mine_tremors = 0.0;
    double derelict_neighbours = 0.0;
    bool powered = true;

    friend bool operator==(const DecayInputs&, const DecayInputs&) = default;
};

struct DecayReason {
    std::string text;
    double weight = 0.0;

    friend bool operator==(const DecayReason&, const DecayReason&) = default;
};

struct DecayScore {
    double value = 0.0;  // 0..1
    std::vector<DecayReason> reasons;  // contributions of 0.01 or more
};

DecayScore decay_score(const DecayInputs& in, double age);
// Without occupancy, unemployment and homelessness.
double decay_base_value(const DecayInputs& in, double age);
// With the record's age and its fire and storm damage.
DecayScore decay_score_with_damage(const DecayInputs& in, const Verval& v);

}  // namespace mirt::core::sim
