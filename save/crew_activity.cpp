// Activity lines of the moon base crew.
#include "save/crew_activity.h"

#include <optional>
#include <string_view>

#include "core/maan/basis.h"

namespace mirt::save {

namespace {

std::string_view building_name(std::optional<std::uint32_t> id, std::span<const Gebouw> buildings) {
    if (id) {
        for (const Gebouw& g : buildings) {
            if (g.id == *id) return core::maan::gebouw_info(g.soort).title;
        }
    }
    return "the base";
}

}  // namespace

std::string activity_text(const Crewlid& member, std::span<const Gebouw> buildings) {
    switch (member.staat.kind) {
        case CrewStaat::Uitstappen: return "just landed";
        case CrewStaat::NaarHuis: return "walking to " + std::string(building_name(member.huis, buildings));
        case CrewStaat::Rust: return "resting in " + std::string(building_name(member.huis, buildings));
        case CrewStaat::NaarWerk: return "walking to " + std::string(building_name(member.werk, buildings));
        case CrewStaat::Werkt: return "working at " + std::string(building_name(member.werk, buildings));
        case CrewStaat::NaarPad: return "heading to the shuttle";
    }
    return "just landed";
}

}  // namespace mirt::save
