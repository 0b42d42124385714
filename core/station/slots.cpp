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

std::optional<std::uint8_t> shuttle_pad_ready(const Station& station) {
    std::vector<std::uint8_t> finished;
    for (const PadSpot& pad : landing_pad_spots(station.modules)) finished.push_back(pad.slot);
    std::stable_sort(finished.begin(), finished.end());
    const haven::Shuttle& shuttle = station.crew.shuttle;
    const bool chosen_finished =
        shuttle.pad && std::find(finished.begin(), finished.end(), *shuttle.pad) != finished.end();
    switch (shuttle.fase) {
        case haven::ShuttleFase::OpPad:
            if (chosen_finished) return static_cast<std::uint8_t>(*shuttle.pad);
            if (finished.empty()) return std::nullopt;
            return finished.front();
        case haven::ShuttleFase::Heen:
            if (station.crew.houd || !chosen_finished) return std::nullopt;
            return static_cast<std::uint8_t>(*shuttle.pad);
        default: return std::nullopt;
    }
}

std::vector<std::uint8_t> free_landing_pads(const Station& station, std::span<const PadRef> parked) {
    const std::optional<std::uint8_t> shuttle = shuttle_pad_ready(station);
    std::vector<std::uint8_t> out;
    for (const PadSpot& pad : landing_pad_spots(station.modules)) {
        const bool held = std::any_of(parked.begin(), parked.end(), [&](const PadRef& p) {
            return p.station == static_cast<std::int64_t>(station.id) && p.slot == pad.slot;
        });
        if (held || shuttle == pad.slot) continue;
        out.push_back(pad.slot);
    }
    return out;
}

}  // namespace mirt::core::station
