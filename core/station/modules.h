#pragma once
// What is fixed about station modules: the ten kinds with their catalogue
// entries, the three port classes and the 15 ports in the station's own
// frame, where a module sits on a port, build limits, and the refusals of a
// placement with their player-facing hints.
//
// Station frame: local (x, y, z) lies at pos + x right + y up + z fwd with
// right = up x fwd; the core at the origin, the keel below (negative y), the
// deck the plane y = 0, the rim the ring of radius 40. Metres.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <glm/vec3.hpp>

namespace mirt::core::station {

// Saved as its id ("core", "dock-ring", ...).
enum class ModuleKind : std::uint8_t {
    Core,
    DockRing,
    Smelter,
    Bioreactor,
    Watchpost,
    SolarArray,
    OrbitalYard,
    SentryTurret,
    CargoSilo,
    LandingPad,
};
constexpr std::size_t MODULE_KIND_COUNT = 10;

struct ModuleDef {
    std::string_view id;
    std::string_view title;
    std::string_view description;
    double price = 0.0;      // energy
    double printTime = 0.0;  // seconds
    ModuleKind kind = ModuleKind::Core;
};

enum class SlotClass : std::uint8_t { Keel, Rim, Deck };

struct Port {
    glm::dvec3 position{0.0};   // station-local
    glm::dvec3 direction{0.0};  // station-local unit
    SlotClass slot_class = SlotClass::Keel;
};

constexpr std::size_t PORT_COUNT = 15;

const ModuleDef& module_def(ModuleKind kind);
SlotClass port_class(ModuleKind kind);
// How many of the kind one station may hold (the core is never built as a module).
std::uint8_t build_limit(ModuleKind kind);
// How far a module of the kind sits out from its port point.
double mount_offset(ModuleKind kind);
// None for a port above 14.
std::optional<Port> station_port(std::uint8_t port);

// Station-local position of a module of that kind on that port; the zero
// vector for the core and for a port above 14. The port's class is not checked.
glm::dvec3 station_slot_offset(ModuleKind kind, std::uint8_t port);
// The turn about the station's up axis that faces the module outward.
double station_slot_yaw(ModuleKind kind, std::uint8_t port);

// Why a module or a station cannot be placed.
struct PlacementRefusal {
    enum class Kind : std::uint8_t {
        NotEnough,
        TooFar,
        NoFreePort,
        NeedsDockRing,
        TooClose,
        CoreNotModule,
        PortTaken,
        WrongPort,
        Locked,
    };
    Kind kind = Kind::NotEnough;
    double price = 0.0;  // NotEnough only
    double funds = 0.0;  // NotEnough only

    bool operator==(const PlacementRefusal&) const = default;

    // The player-facing text, for the module kind that was asked for.
    std::string hint(ModuleKind kind) const;
};

// How close a player must fly to a station to print on it, and how far a
// new station must stay from the others (metres).
constexpr double PRINT_REACH = 140.0;
constexpr double STATION_SPACING = 180.0;

}  // namespace mirt::core::station
