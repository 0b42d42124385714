// The text form of HUD actions.
#include "app/hud/hud_action.h"

#include <array>
#include <string_view>

namespace mirt::app::hud {

namespace {

// How a variant's value is written: none, unsigned, signed 8-bit, nested.
enum class ValueKind : std::uint8_t { None, Unsigned, Signed8, Nested };

struct Variant {
    std::string_view name;
    ValueKind value;
};

using enum ValueKind;
constexpr std::array<Variant, 62> VARIANTS = {{
    {"CloneTerminal", None},   {"TeamItem", Unsigned},      {"TeamBack", None},
    {"TeamSave", None},        {"TeamClose", None},         {"TeamTab", Unsigned},
    {"TeamPage", Unsigned},    {"TeamCount", Unsigned},     {"BuildItem", Unsigned},
    {"BuildTab", Unsigned},    {"BuildModus", Unsigned},    {"BuildScroll", Signed8},
    {"BuildClose", None},      {"BuildChoose", None},       {"BuildRoadType", None},
    {"BuildBrush", None},      {"BuildTorchSnap", None},    {"BuildZoneEye", None},
    {"BuildMapLayer", None},   {"BuildOndergrond", None},   {"BuildLangsWeg", None},
    {"BuildDock", None},       {"MenuTab", Unsigned},       {"MenuSub", Unsigned},
    {"MenuClose", None},       {"MenuAction", Unsigned},    {"MenuMap", None},
    {"MenuBpGrid", None},      {"Farm", Nested},            {"Companions", None},
    {"Dock", Nested},          {"BuildWheelSlice", Unsigned}, {"BuildWheelCat", Unsigned},
    {"BuildWheel", None},      {"BeastAction", Unsigned},   {"BeastPanel", None},
    {"RideHint", None},        {"CommandTask", Nested},     {"InfantryOrder", Unsigned},
    {"ShipOrder", Unsigned},   {"Army", Nested},            {"Strategy", Unsigned},
    {"BuildingAction", Unsigned}, {"BuildingRecruit", Nested}, {"PandPanel", None},
    {"PandClose", None},       {"TitleNewGame", None},      {"TitleLoad", Unsigned},
    {"TitleTemple", Unsigned}, {"TitleMetropool", None},    {"TitleRiderovir", None},
    {"TitleBuitenpost", None}, {"TitleCompanions", None},   {"TitleHangar", None},
    {"TitleSandbound", None},  {"TitleRimeling", None},     {"TitleOrbital", None},
    {"Dialogue", Unsigned},    {"KloonKeuze", Unsigned},    {"Transmissie", Unsigned},
    {"BattleSlot", Unsigned},  {"BattleParty", Unsigned},
}};

}  // namespace

std::string action_text(const HudAction& a) {
    if (a.tag >= VARIANTS.size()) return "Action(" + std::to_string(a.tag) + ")";
    const Variant& v = VARIANTS[a.tag];
    std::string out(v.name);
    switch (v.value) {
        case None: break;
        case Unsigned: out += "(" + std::to_string(a.value) + ")"; break;
        case Signed8: out += "(" + std::to_string(static_cast<std::int8_t>(a.value)) + ")"; break;
        case Nested: out += "(" + std::to_string(a.nested) + ")"; break;
    }
    return out;
}

}  // namespace mirt::app::hud
