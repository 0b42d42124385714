// The slot table and the landing-pad queries.
#include "core/station/slots.h"

#include <algorithm>

#include "core/station/station.h"

namespace mirt::core::station {

const std::array<StationSlot, PORT_COUNT>& station_slots() {
    static const std::array<StationSlot, PORT_COUNT> SLOTS = [] {
        std::array<StationSlot, PORT_COUNT> out{};
        for (std::uint8_t i = 0; i < PORT_COUNT; ++i) {
            const Port p = *station_port(i);
            out[i] = {p.position, p.direction, static_cast<std::uint8_t>(p.slot_class)};
        }
        return out;
    }();
    return SLOTS;
}

std::vector<PadSpot> landing_pad_spots(std::span<const Module> modules) {
    std::vector<PadSpot> out;
    for (const Module& m : modules) {
        if (m.kind != ModuleKind::LandingPad || !m.finished() || m.slot >= PORT_COUNT) continue;
        out.push_back({m.slot, station_slots()[m.slot].pos + glm::dvec3(0.0, 0.35, 0.0)});
    }
    return out;
}

std::vector<std::uint8_t> free_landing_pads(std::span<const Module> modules, std::span<const std::uint8_t> ship_slots,
                                            std::optional<std::uint8_t> shuttle_slot) {
    std::vector<std::uint8_t> out;
    for (const PadSpot& pad : landing_pad_spots(modules)) {
        if (std::find(ship_slots.begin(), ship_slots.end(), pad.slot) != ship_slots.end()) continue;
        if (shuttle_slot == pad.slot) continue;
        out.push_back(pad.slot);
    }
    return out;
}

}  // namespace mirt::core::station
