#pragma once
// The farm's research: the four upgrade tracks (irrigation, crops, harvest,
// logistics) with their techs and unlock requirements, the farm
// configuration that carries them, the farm constants resolved from it
// (FarmTuning), the mining constants (MiningTuning), and the colony's
// research list.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/sim/colony/requirement.h"

namespace mirt::core::sim {

Requirement farm_tech_requirement(double research, double pop, double credits, std::string prerequisite);
Requirement farm_tech_requirement_with_building(double research, double pop, double credits,
                                                std::string prerequisite, std::string building);

// What a researched tech changes; absent values change nothing.
struct FarmTechEffects {
    std::optional<double> irrigation;   // adds
    std::optional<double> groundwater;  // multiplies
    std::optional<double> yield;        // multiplies
    std::optional<double> depletion;    // multiplies
    std::optional<double> poison_tolerance;  // adds, kept within 0..1
    std::optional<double> harvest_time;      // multiplies
    std::optional<double> ripen_time;        // multiplies
    std::optional<double> fields_per_farmer;  // adds
    std::optional<double> load_per_trip;      // adds
    std::optional<double> truck_speed;        // multiplies
    std::optional<double> buffer;             // adds
    bool water_pump = false;
    bool fertilizer = false;
    bool harvest_drones = false;
    bool cooling = false;

    friend bool operator==(const FarmTechEffects&, const FarmTechEffects&) = default;
};

struct FarmTech {
    std::string name;
    std::string id;
    Requirement req;
    FarmTechEffects effects;

    friend bool operator==(const FarmTech&, const FarmTech&) = default;
};

// The first min(level, size) techs count as researched.
struct FarmTrack {
    std::vector<FarmTech> techs;
    std::uint64_t level = 0;

    friend bool operator==(const FarmTrack&, const FarmTrack&) = default;
};

// Irrigation, crops, harvest, logistics.
using FarmTracks = std::array<std::optional<FarmTrack>, 4>;

// The farm configuration: thirteen overrides and the tracks.
struct FarmConfig {
    std::optional<double> farm_constant_a;
    std::optional<double> ripen_time;
    std::optional<double> harvest_time;
    std::optional<double> farm_constant_b;
    std::optional<double> yield_factor;
    std::optional<double> groundwater_factor;
    std::optional<double> depletion_factor;
    std::optional<double> spoilage_rate;
    std::optional<double> buffer;
    std::optional<double> load_per_trip;
    std::optional<double> truck_speed;
    std::optional<double> fields_per_farmer;
    std::optional<double> farm_count_c;
    std::optional<FarmTracks> tracks;

    // Every override present (the given one or the built-in value) and the
    // four tracks of sixteen techs at level 0.
    static FarmConfig with_research(const std::optional<FarmConfig>& config);

    friend bool operator==(const FarmConfig&, const FarmConfig&) = default;
};

// The resolved farm constants.
struct FarmTuning {
    double farm_constant_a = 5.0;
    double ripen_time = 90.0;
    double harvest_time = 6.0;
    double farm_constant_b = 8.0;
    double yield_factor = 1.0;
    double groundwater_factor = 0.5;
    double depletion_factor = 0.5;
    double fertilizer_toxin = 0.0;
    double spoilage_rate = 0.01;
    double buffer = 3.0;
    double load_per_trip = 2.0;
    double truck_speed = 6.0;
    double fields_per_farmer = 2.0;
    double farm_count_c = 0.0;
    double irrigation_bonus = 0.0;
    double poison_tolerance = 0.0;
    bool water_pump = false;
    bool harvest_drones = false;

    // Overrides that are present and finite, the researched techs' effects,
    // then the floors and roundings.
    static FarmTuning resolve(const std::optional<FarmConfig>& config);

    friend bool operator==(const FarmTuning&, const FarmTuning&) = default;
};

// A mining tech: three factors and one count.
struct MiningTech {
    std::array<std::optional<double>, 4> effects;
};
struct MiningTrack {
    std::vector<MiningTech> techs;
    std::uint64_t level = 0;
};
struct MiningConfig {
    std::optional<double> yield_factor;
    std::optional<double> shaft_factor;
    std::optional<double> mining_factor_c;
    std::optional<double> mining_count_d;
    std::optional<std::array<std::optional<MiningTrack>, 3>> tracks;
};

struct MiningTuning {
    double yield_factor = 1.0;
    double shaft_factor = 1.0;
    double mining_factor_c = 1.0;
    double mining_count_d = 0.0;

    static MiningTuning resolve(const std::optional<MiningConfig>& config);

    friend bool operator==(const MiningTuning&, const MiningTuning&) = default;
};

// One entry of the colony's research list.
struct ResearchItem {
    Requirement req;
    std::string id;
    std::string name;
    std::string description;

    friend bool operator==(const ResearchItem&, const ResearchItem&) = default;
};

// The Drone Factory entry.
std::vector<ResearchItem> colony_research_items();

}  // namespace mirt::core::sim
