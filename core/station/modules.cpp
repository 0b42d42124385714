// The module catalogue, port table, mount geometry and refusal hints.
#include "core/station/modules.h"

#include <cmath>
#include <numbers>

#include "core/base/text.h"

namespace mirt::core::station {

namespace {

using glm::dvec3;

constexpr std::array<ModuleDef, MODULE_KIND_COUNT> CATALOGUE = {{
    {"core", "Haven",
     "A station to live on: a tower with four floors on a round deck with grav-plating. Printed ahead of you, it "
     "stays put in orbit. Modules click onto its 15 ports.",
     400.0, 14.0, ModuleKind::Core},
    {"dock-ring", "Dock Ring", "Hangs under the keel of the Haven. Drop off hauled asteroids here. Build this first.",
     60.0, 4.0, ModuleKind::DockRing},
    {"smelter", "Smelter", "Melts stone and ore into energy and building material for the colony.", 90.0, 4.5,
     ModuleKind::Smelter},
    {"bioreactor", "Bioreactor", "Cracks ice into water and energy. Biomass, but in orbit.", 90.0, 4.5,
     ModuleKind::Bioreactor},
    {"watchpost", "Watchpost", "Sensor mast with a long view over the fields. Extends your scan range later on.", 50.0,
     3.5, ModuleKind::Watchpost},
    {"solar-array", "Solar Array",
     "A wing of solar panels. Feeds a steady trickle of energy to the colony. Two fit on each station.", 150.0, 5.0,
     ModuleKind::SolarArray},
    {"orbital-yard", "Orbital Yard",
     "An open shipyard frame. Builds Streaks, Vanguards and Oremaws right here in orbit, same price as the vehicle "
     "factory.",
     260.0, 8.0, ModuleKind::OrbitalYard},
    {"sentry-turret", "Sentry Turret",
     "Twin-barrel defence gun. Tracks bandit ships in range and shoots them down. Up to four per station.", 110.0, 4.0,
     ModuleKind::SentryTurret},
    {"cargo-silo", "Cargo Silo",
     "Storage on the rim. Holds delivered rocks while the Smelter and Bioreactor are busy, or until you print one.",
     80.0, 4.0, ModuleKind::CargoSilo},
    {"landing-pad", "Landing Pad",
     "A flat pad on the deck. Set a ship down on the Haven here, and later the crew shuttle lands on it. Two fit on "
     "each Haven.",
     40.0, 3.0, ModuleKind::LandingPad},
}};

struct KindRule {
    SlotClass slot_class;
    std::uint8_t limit;
    double mount;
};

constexpr std::array<KindRule, MODULE_KIND_COUNT> RULES = {{
    {SlotClass::Keel, 1, 0.0},  // core: never built as a module
    {SlotClass::Keel, 1, 2.0},  // dock-ring
    {SlotClass::Rim, 1, 3.9},   // smelter
    {SlotClass::Rim, 1, 3.6},   // bioreactor
    {SlotClass::Rim, 1, 2.8},   // watchpost
    {SlotClass::Rim, 2, 3.1},   // solar-array
    {SlotClass::Rim, 1, 11.1},  // orbital-yard
    {SlotClass::Deck, 4, 2.0},  // sentry-turret
    {SlotClass::Rim, 1, 4.6},   // cargo-silo
    {SlotClass::Deck, 2, 0.3},  // landing-pad
}};

const KindRule& rule(ModuleKind kind) { return RULES[static_cast<std::size_t>(kind)]; }

dvec3 radial(double degrees) {
    const double theta = degrees * (std::numbers::pi / 180.0);
    return {std::sin(theta), 0.0, std::cos(theta)};
}

std::string title(ModuleKind kind) { return std::string(module_def(kind).title); }

}  // namespace

const ModuleDef& module_def(ModuleKind kind) { return CATALOGUE[static_cast<std::size_t>(kind)]; }
SlotClass port_class(ModuleKind kind) { return rule(kind).slot_class; }
std::uint8_t build_limit(ModuleKind kind) { return rule(kind).limit; }
double mount_offset(ModuleKind kind) { return rule(kind).mount; }

std::optional<Port> station_port(std::uint8_t port) {
    if (port == 0) return Port{{0.0, -14.0, 0.0}, {0.0, -1.0, 0.0}, SlotClass::Keel};
    if (port <= 8) {
        // Eight rim ports, 45 degrees apart from 22.5.
        const dvec3 d = radial(22.5 + 45.0 * (port - 1));
        return Port{{40.0 * d.x, -1.0, 40.0 * d.z}, d, SlotClass::Rim};
    }
    if (port < PORT_COUNT) {
        // Six deck ports, 60 degrees apart from 30.
        const dvec3 d = radial(30.0 + 60.0 * (port - 9));
        return Port{{27.0 * d.x, 0.0, 27.0 * d.z}, d, SlotClass::Deck};
    }
    return std::nullopt;
}

dvec3 station_slot_offset(ModuleKind kind, std::uint8_t port) {
    const std::optional<Port> p = station_port(port);
    if (!p || kind == ModuleKind::Core) return dvec3(0.0);
    const double e = mount_offset(kind);
    // Deck modules stand up from the deck; the others push out along the port.
    if (p->slot_class == SlotClass::Deck) return p->position + e * dvec3(0.0, 1.0, 0.0);
    return p->position + e * p->direction;
}

double station_slot_yaw(ModuleKind kind, std::uint8_t port) {
    const std::optional<Port> p = station_port(port);
    if (!p || kind == ModuleKind::Core || p->slot_class == SlotClass::Keel) return 0.0;
    return std::atan2(p->direction.x, p->direction.z);
}

std::string PlacementRefusal::hint(ModuleKind asked) const {
    using text::fixed;
    switch (kind) {
    case Kind::NotEnough:
        return "Not enough energy for the " + title(asked) + ": " + fixed(price, 0) + " needed, you have " +
               fixed(std::floor(funds), 0) + ".";
    case Kind::TooFar:
        return "Fly within " + fixed(PRINT_REACH, 0) + " m of a Haven to print the " + title(asked) + ".";
    case Kind::NoFreePort:
        if (asked == ModuleKind::SolarArray || asked == ModuleKind::SentryTurret || asked == ModuleKind::LandingPad) {
            return "This Haven already has " + std::to_string(build_limit(asked)) + " " + title(asked) +
                   "s, the most it can hold.";
        }
        return "This Haven already has a " + title(asked) + ".";
    case Kind::NeedsDockRing:
        return "Print the Dock Ring first, then the " + title(asked) + " clicks on.";
    case Kind::TooClose:
        return "Too close to another Haven. Fly " + fixed(STATION_SPACING, 0) + " m away first.";
    case Kind::CoreNotModule:
        return "A Haven stands on its own.";
    case Kind::PortTaken:
        return "That port is taken.";
    case Kind::WrongPort:
        if (asked == ModuleKind::DockRing) return "The " + title(asked) + " only fits the keel port.";
        if (asked == ModuleKind::SentryTurret || asked == ModuleKind::LandingPad) {
            return "The " + title(asked) + " only fits a deck port.";
        }
        return "The " + title(asked) + " only fits a rim port.";
    case Kind::Locked:
        return "Research the Dominion black box to unlock.";
    }
    return {};
}

}  // namespace mirt::core::station
