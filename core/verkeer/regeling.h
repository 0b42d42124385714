#pragma once
// Signal control plans (regeling = control plan) of signalised junctions:
// the phases of junction lanes that may be green together, their green
// times, the walk phase, the cycle and the junction's time offset; and the
// busiest junction near a point.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/stadsgen/geo.h"

namespace mirt::core::verkeer {

struct Kruispunt;
struct Rijstrook;
struct VerkeersNet;

// Every phase ends with amber and then all-red; both count as part of it.
constexpr double AMBER_TIME = 3.0;
constexpr double ALL_RED_TIME = 1.5;
constexpr double CHANGE_INTERVAL = AMBER_TIME + ALL_RED_TIME;
constexpr double WALK_GREEN = 9.0;

// The first SplitMix64 output for `seed` and its top 53 bits as a fraction
// of 2^53; the seeded start values of plans and controllers.
std::uint64_t first_splitmix(std::uint64_t seed);
double first_splitmix_unit(std::uint64_t seed);

// One phase: the junction lanes (by `turn_index`, ascending) green together.
struct Fase {
    std::vector<std::uint16_t> lanes;
    double green = 0.0;  // seconds
    bool walk = false;   // the exclusive pedestrian phase; no lanes

    bool has(std::uint16_t lane) const;
};

struct Regeling {
    std::vector<Fase> phases;  // in fixed-time order
    double cycle = 1.0;        // seconds: sum of green + 4.5 per phase, at least 1
    double offset = 0.0;       // seconds, in [0, cycle)

    // The plan of a junction from its approaches, junction lanes and conflict
    // table; `lanes` is the network's lane list.
    static Regeling build(const Kruispunt& junction, std::span<const Rijstrook> lanes);
};

// The junction (index) with three or more approaches that scores highest by
// incoming lanes, a signal plan (+8) and nearness to `p` (-1 per 50 m);
// the later junction wins ties; none without such junctions.
std::optional<std::uint32_t> busiest_junction_near(const VerkeersNet& net, stadsgen::Vec2 p);

}  // namespace mirt::core::verkeer
