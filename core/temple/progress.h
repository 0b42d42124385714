#pragma once
// What a temple visit has achieved, as the temple mode keeps it between
// visits: opened chests, taken shards, beaten bosses, burned barricades, lit
// torches, cleared ambushes, pulled levers, opened doors, won arenas, the
// counters, the tide and the Core Cathedral's machinery.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace mirt::core::temple {

struct CoreProgress {
    std::array<double, 2> rails = {0.0, 0.0};  // the two counterweights' haul fractions
    double angle = 0.0;            // the rotor's angle, rad
    bool stopped = false;          // the rotor's brake
    std::uint64_t checkpoint = 0;  // the current room
    bool operator==(const CoreProgress&) const = default;
};

// Every list holds indices into the matching level list, in increasing order.
struct TempleProgress {
    std::optional<CoreProgress> core;
    std::vector<std::uint64_t> chests;
    std::vector<std::uint64_t> shards;
    bool boss_done = false;  // the main boss is beaten
    bool heart_taken = false;
    std::uint32_t crystals = 0;
    std::vector<std::uint64_t> bosses;
    std::vector<std::uint64_t> doors;
    std::vector<std::uint64_t> burned;  // barricades gone
    std::vector<std::uint64_t> lit;     // torches
    std::vector<std::uint64_t> cleared; // ambushes
    std::vector<std::uint64_t> levers;
    std::uint32_t keys = 0;
    bool boss_key = false;
    std::optional<std::uint8_t> tide;
    std::vector<std::uint64_t> arenas;
    bool operator==(const TempleProgress&) const = default;
};

}  // namespace mirt::core::temple
