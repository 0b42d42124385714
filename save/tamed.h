#pragma once
// Saved records of the player's creatures: tamed creatures with their genes,
// the starter companion and the breeding programmes.
//
// Each reads from an object or an array of its values in field order;
// unknown keys are skipped. Written as objects with every key in field
// order, the optional ones of TamedSave ("home", "command",
// "companionOwned", "health", "power") only when present.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "save/record_types.h"

namespace mirt::save {

// A creature's expressed gene values, factors near 1. All five required.
struct Genes {
    double size = 0.0;
    double speed = 0.0;
    double carry = 0.0;
    double power = 0.0;
    double stamina = 0.0;

    friend bool operator==(const Genes&, const Genes&) = default;
};

// One owned creature. Only "proto" is required.
struct TamedSave {
    std::string proto;              // species proto id, "proto.beest.wolf"
    std::array<double, 3> dir{};    // where it stands: direction from the planet's centre
    std::string task;               // "weiden", "water", "hout" or "akker"
    Genes genes;
    double age = 0.0;               // 40 or more: grown
    bool hybrid = false;
    std::int64_t uid = 0;           // owned-animal number
    std::string name;
    std::string temperament;        // lower-case temperament name
    double rarity = 0.0;            // 0..1
    std::vector<std::string> traits;
    std::string role;               // "companion" or "vee"
    std::optional<std::array<double, 3>> home;
    std::optional<std::string> command;  // "follow", "stay" or "work"
    std::optional<bool> companionOwned;
    std::optional<double> health;   // share of the maximum; absent: full
    double bond = 0.0;              // 0..1
    std::int64_t sire = 0;          // 0: none
    std::int64_t dam = 0;           // 0: none
    std::optional<std::string> power;  // rare power id
    double melk = 0.0;              // milk held, 0..6
    double honger = 0.0;            // hunger, 0..1

    friend bool operator==(const TamedSave&, const TamedSave&) = default;
};

// The player's first companion.
struct StarterCompanion {
    std::string proto;
    std::string name;

    friend bool operator==(const StarterCompanion&, const StarterCompanion&) = default;
};

// A breeding programme.
struct BreedProgramSave {
    std::string proto;
    std::string goal;  // "gene:<stat>" or "power:<power id>"
    bool auto_ = false;  // "auto"

    friend bool operator==(const BreedProgramSave&, const BreedProgramSave&) = default;
};

// "struct Genes", "struct TamedSave", "struct StarterCompanion",
// "struct BreedProgramSave".
const record::Record<Genes>& record_table(const Genes*);
const record::Record<TamedSave>& record_table(const TamedSave*);
const record::Record<StarterCompanion>& record_table(const StarterCompanion*);
const record::Record<BreedProgramSave>& record_table(const BreedProgramSave*);

}  // namespace mirt::save
