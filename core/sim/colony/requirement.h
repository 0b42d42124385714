#pragma once
// What must be reached before something is unlocked (a building kind, a
// research tech): population, research, price, energy, standing buildings,
// earlier techs and finds.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mirt::core::sim {

// A building that must stand: `count` of kind `kind` (absent: one).
struct BuildingReq {
    std::string kind;
    std::optional<std::int64_t> count;

    friend bool operator==(const BuildingReq&, const BuildingReq&) = default;
};

// Every field optional; a number of 0 asks for nothing.
struct Requirement {
    std::optional<double> pop;
    std::optional<double> research;
    std::optional<double> credits;
    std::optional<double> energy;
    std::optional<std::vector<BuildingReq>> buildings;
    std::optional<std::vector<std::string>> techs;  // items unlocked first
    std::optional<std::vector<std::string>> finds;  // finds made first

    friend bool operator==(const Requirement&, const Requirement&) = default;
};

}  // namespace mirt::core::sim
