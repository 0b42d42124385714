#pragma once
// The part catalogue: the built-in definition of every part a design can
// name (rover kit, built-in parts, grav sled parts), keyed by id.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/sim/blueprint/design.h"
#include "core/sim/colony/requirement.h"

namespace mirt::core::sim {

// Grouping for the editor and the checks.
enum class PartCategory : std::uint8_t {
    Structure = 0,
    Energy = 1,
    Storage = 2,
    Processing = 3,
    Sensors = 4,
    Motion = 5,
    Controls = 6,
};

// The heading the design editor lists a category under.
std::string_view part_category_label(PartCategory c);

// Stored energy and draws; an absent value counts as 0 in sums.
struct EnergySpec {
    std::optional<double> battery_capacity;
    std::optional<double> charge_rate;
    std::optional<double> idle_draw;
    std::optional<double> load_draw;  // while the part works

    friend bool operator==(const EnergySpec&, const EnergySpec&) = default;
};

enum class DriveKind : std::uint8_t { Rolling = 0, Thrust = 2 };

struct DriveSpec {
    std::optional<double> power_kw;
    std::optional<BpVec3> axis;  // in part space
    DriveKind kind = DriveKind::Rolling;

    friend bool operator==(const DriveSpec&, const DriveSpec&) = default;
};

enum class ForceKind : std::uint8_t { Wing = 0, Fin = 1, Propeller = 2, Jet = 3, Buoyancy = 4, Hover = 5 };

struct ForceSpec {
    double magnitude = 0.0;  // area, displaced volume or thrust, by kind
    double coefficient = 0.0;
    ForceKind kind = ForceKind::Wing;

    friend bool operator==(const ForceSpec&, const ForceSpec&) = default;
};

// One part definition. An absent value means the part has no such
// property, which is not the same as zero.
struct PartDef {
    std::string id;
    std::string name;
    PartCategory category = PartCategory::Structure;
    std::optional<std::string> description;
    std::optional<std::string> kit_key;    // role of a rover-kit part
    std::optional<std::string> tally_key;  // counted by the check as a function
    std::optional<BpVec3> size;            // default size, metres
    std::optional<double> wheel_radius;
    std::optional<double> mount_space;
    std::optional<double> energy_rate;  // per second, negative when used
    std::optional<std::map<std::string, double>> storage;
    std::optional<double> range;  // metres
    std::optional<EnergySpec> energy;
    std::optional<PartPhysics> physics;  // default driving values
    std::optional<Requirement> unlock;
    std::optional<DriveSpec> drive;
    std::optional<ForceSpec> force;
    double mass = 0.0;  // kilograms
    std::optional<bool> is_motor;
    std::optional<bool> needs_motor;  // turns only when a drive motor is connected

    friend bool operator==(const PartDef&, const PartDef&) = default;
};

// Definitions by id, in byte order of the ids.
struct PartCatalog {
    std::map<std::string, PartDef, std::less<>> by_id;

    // The 38 definitions: the rover kit, the built-in parts, the grav sled.
    static std::vector<PartDef> build();
    // Of several definitions with one id the later one wins.
    static PartCatalog index_by_id(std::vector<PartDef> defs);

    // A copy of the definition, or nothing.
    std::optional<PartDef> find(std::string_view id) const;
    // A lookup over this catalogue, valid while it lives.
    PartLookup lookup() const;
};

// Copies of the definitions of `category`, in list order.
std::vector<PartDef> parts_in_category(const std::vector<PartDef>& defs, PartCategory category);
std::map<std::string, double> storage_of(std::string_view resource, double capacity);
Requirement requires_find(std::string_view find_id);
// The trail coil and the freight deck, core first.
std::vector<PartDef> gravsled_part_defs();

}  // namespace mirt::core::sim
