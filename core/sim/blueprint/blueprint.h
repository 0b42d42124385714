#pragma once
// The design check: a blueprint's mass, cost, mounting space, energy,
// storage, reach, seats and the parts that move it.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/sim/blueprint/design.h"
#include "core/sim/blueprint/part_catalog.h"

namespace mirt::core::sim {

// What printing a design costs and what its shell offers.
struct PrintRates {
    std::string mass_resource;    // charged per kilogram of parts
    std::string volume_resource;  // charged per cubic metre of shell
    double per_kg = 0.0;
    double per_m3 = 0.0;
    double mount_per_m3 = 0.0;  // mounting space per cubic metre of shell
};

struct FunctionEntry {
    std::optional<double> extra;
    std::optional<double> count;
    std::string key;  // a part's tally key

    friend bool operator==(const FunctionEntry&, const FunctionEntry&) = default;
};

struct BlueprintCheck {
    std::vector<FunctionEntry> functions;  // by tally key, in byte order
    std::vector<DriveSpec> powered;        // drives of the connected parts that move the design
    std::map<std::string, double> costs;
    double energy_rate = 0.0;
    std::map<std::string, double> storage;
    double range = 0.0;
    double mount_used = 0.0;
    double mount_capacity = 0.0;
    double mass = 0.0;  // kilograms, every part with a definition
    double energy_capacity = 0.0;
    double energy_flow = 0.0;
    double idle_draw = 0.0;
    double drive_draw = 0.0;
    std::uint32_t energy_users = 0;
    std::uint32_t seats = 0;
};

}  // namespace mirt::core::sim
