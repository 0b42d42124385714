// The placement check of a planet-city grid cell and its refusal texts.
#include "core/sim/obstacles/cell_check.h"

#include <array>

#include "core/base/panic.h"
#include "core/base/vec.h"
#include "core/sim/road_network/road_network.h"

namespace mirt::core::sim {

namespace {

constexpr std::array<std::string_view, 5> ZONE_WORDS{"residential", "commercial", "industrial", "field", "pasture"};
constexpr double NAMED_SLACK = 0.5;  // metres beyond radius plus margin

}  // namespace

std::string_view zone_kind_word(ZoneKind kind) {
    const auto i = static_cast<std::size_t>(kind);
    if (i >= ZONE_WORDS.size()) panic("zone kind out of range");
    return ZONE_WORDS[i];
}

CellBlocker cell_blocker(const RodaCellIndex& index, const glm::dvec3& dir, double margin, std::string_view key) {
    if (index.road_cells.contains(key)) return CellBlocker::taken();
    if (const auto z = index.zone_kinds.find(key); z != index.zone_kinds.end()) return CellBlocker::zoned(z->second);
    if (index.road_network && index.road_network->road_within(dir, margin)) return CellBlocker::taken();
    for (const NamedFootprint& n : index.named) {
        if (vec::angle_between(n.dir, dir) * index.radius < n.radius + margin + NAMED_SLACK) {
            return CellBlocker::named(n.name);
        }
    }
    return {};
}

std::string placement_refusal_text(const CellBlocker& blocker) {
    switch (blocker.kind) {
    case CellBlocker::Kind::Named:
        return "Collides with " + blocker.name + " \u2014 pick an open spot.";
    case CellBlocker::Kind::Taken:
        return "There's a road here \u2014 build next to it.";
    case CellBlocker::Kind::Zoned:
        return "This land is zoned (" + std::string(zone_kind_word(blocker.zone)) +
               ") \u2014 clear the zone first or pick an open spot.";
    case CellBlocker::Kind::Water:
        return "That's water. Build on dry land.";
    case CellBlocker::Kind::Free:
        break;
    }
    panic("placement refusal text asked for a free spot");
}

}  // namespace mirt::core::sim
