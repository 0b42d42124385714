#pragma once
// The station's fifteen module slots as one shared table, and the landing
// pads among a station's modules: where the finished ones stand and which
// of them are free.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <glm/vec3.hpp>

#include "core/station/modules.h"

namespace mirt::core::station {

struct Module;
struct Station;

// A slot in the station frame: its anchor, the outward unit direction and
// its ring (0 the keel slot under the core, 1 the outer ring, 2 the inner ring).
struct StationSlot {
    glm::dvec3 pos{0.0};
    glm::dvec3 out{0.0};
    std::uint8_t ring = 0;
};

// Slots 0..14, from the ports of the station layout.
const std::array<StationSlot, PORT_COUNT>& station_slots();

// A finished landing pad: its slot and its deck point (the slot raised 0.35 m).
struct PadSpot {
    std::uint8_t slot = 0;
    glm::dvec3 pos{0.0};

    bool operator==(const PadSpot&) const = default;
};

// The finished landing pads in module order; modules on slots above 14 are skipped.
std::vector<PadSpot> landing_pad_spots(std::span<const Module> modules);

// The landing pad a parked ship stands on: its station's id and the pad's slot.
struct PadRef {
    std::int32_t station = 0;
    std::uint8_t slot = 0;

    bool operator==(const PadRef&) const = default;
};

// The pad the crew shuttle holds: the one it stands on, or, flying in and
// not held back, the finished pad it chose; none otherwise.
std::optional<std::uint8_t> shuttle_pad_ready(const Station& station);

// The station's finished pads that no parked ship (`parked`: the pads of
// the parked ships, of any station) and not the crew shuttle holds; in
// module order, duplicates kept.
std::vector<std::uint8_t> free_landing_pads(const Station& station, std::span<const PadRef> parked);

}  // namespace mirt::core::station
