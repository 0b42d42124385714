#pragma once
// Small enumerations of the colony's saved records, each saved by its
// variant name: the threat definitions' kind and spawn, the rancher's chore
// (klus), and the deep-mine miner's phase and tile material. The person's
// sex and origin are with the person (save/colony_people.h).

#include <array>
#include <cstdint>

#include "save/enum_text.h"

namespace mirt::save::colony {

struct ThreatKindTable {
    static constexpr std::string_view NAME = "ThreatKind";
    enum Kind : std::uint8_t { Storm, Invasion };
    static constexpr std::array<Spelling<Kind>, 2> SPELLINGS{{
        {Storm, "storm"},
        {Invasion, "invasion"},
    }};
};

// Where a threat comes from.
struct ThreatSpawnTable {
    static constexpr std::string_view NAME = "ThreatSpawn";
    enum Kind : std::uint8_t { Horizon, Underground };
    static constexpr std::array<Spelling<Kind>, 2> SPELLINGS{{
        {Horizon, "horizon"},
        {Underground, "underground"},
    }};
};

// The rancher's chore.
struct KlusTable {
    static constexpr std::string_view NAME = "Klus";
    enum Kind : std::uint8_t { Melken, Voeren };
    static constexpr std::array<Spelling<Kind>, 2> SPELLINGS{{
        {Melken, "Melken"},  // milking
        {Voeren, "Voeren"},  // feeding
    }};
};

// What a deep-mine miner is doing.
struct MinerPhaseTable {
    static constexpr std::string_view NAME = "MinerPhase";
    enum Kind : std::uint8_t { Idle, Walking, Digging, Pickup, Hauling, Unloading };
    static constexpr std::array<Spelling<Kind>, 6> SPELLINGS{{
        {Idle, "Idle"},
        {Walking, "Walking"},
        {Digging, "Digging"},
        {Pickup, "Pickup"},
        {Hauling, "Hauling"},
        {Unloading, "Unloading"},
    }};
};

// What a deep-mine tile is made of.
struct TileMaterialTable {
    static constexpr std::string_view NAME = "TileMaterial";
    enum Kind : std::uint8_t { Floor, Stone, Hard, Ore, Basalt, Lift };
    static constexpr std::array<Spelling<Kind>, 6> SPELLINGS{{
        {Floor, "Floor"},
        {Stone, "Stone"},
        {Hard, "Hard"},
        {Ore, "Ore"},
        {Basalt, "Basalt"},
        {Lift, "Lift"},
    }};
};

using ThreatKind = SavedEnum<ThreatKindTable>;
using ThreatSpawn = SavedEnum<ThreatSpawnTable>;
using Klus = SavedEnum<KlusTable>;
using MinerPhase = SavedEnum<MinerPhaseTable>;
using TileMaterial = SavedEnum<TileMaterialTable>;

}  // namespace mirt::save::colony
