// Material table and part masses.
#include "core/sim/blueprint/materials.h"

#include <array>

#include "core/sim/blueprint/part_catalog.h"

namespace mirt::core::sim {

namespace {

constexpr std::array<Material, 21> MATERIALS{{
    {"steel", "Steel (S235)", 7850.0},
    {"stainless", "Stainless (304)", 8000.0},
    {"castiron", "Cast iron", 7200.0},
    {"aluminium", "Aluminium", 2700.0},
    {"brass", "Brass", 8500.0},
    {"bronze", "Bronze", 8800.0},
    {"copper", "Copper", 8960.0},
    {"zinc", "Zinc", 7135.0},
    {"magnesium", "Magnesium", 1740.0},
    {"titanium", "Titanium", 4500.0},
    {"lead", "Lead", 11340.0},
    {"pvc", "PVC", 1400.0},
    {"abs", "ABS", 1050.0},
    {"nylon", "Nylon (PA)", 1150.0},
    {"pmma", "Acrylic (PMMA)", 1180.0},
    {"petg", "PETG", 1270.0},
    {"pla", "PLA (print)", 1240.0},
    {"rubber", "Rubber", 1100.0},
    {"glass", "Glass", 2500.0},
    {"concrete", "Concrete", 2400.0},
    {"wood", "Wood (softwood)", 700.0},
}};

// The freight deck's catalogue volume, 2.4 x 0.18 x 4.8 m.
constexpr double DECK_REFERENCE_VOLUME = 2.0736;
constexpr double DECK_MASS = 38.0;
constexpr double STEEL_DENSITY = 7850.0;
// A plate without any size counts as this many cubic metres.
constexpr double PLATE_DEFAULT_VOLUME = 0.08;

double volume(const BpVec3& s) { return s[0] * s[1] * s[2]; }

}  // namespace

std::vector<Material> material_table() { return {MATERIALS.begin(), MATERIALS.end()}; }

double material_density(std::optional<std::string_view> id) {
    if (!id) return STEEL_DENSITY;
    for (const Material& m : MATERIALS) {
        if (m.id == *id) return m.density;
    }
    return STEEL_DENSITY;
}

double part_mass(const PartPlacement& placement, const PartLookup& lookup) {
    const std::optional<PartDef> def = lookup(placement.part);
    if (placement.part == "gravsled_deck") {
        const double mass = def ? def->mass : DECK_MASS;
        if (placement.size) return volume(*placement.size) * mass / DECK_REFERENCE_VOLUME;
        if (def && def->size) return volume(*def->size) * def->mass / DECK_REFERENCE_VOLUME;
        return mass;
    }
    if (!def) return 0.0;
    if (def->kit_key && *def->kit_key == "plate") {
        const std::optional<BpVec3> size = placement.size ? placement.size : def->size;
        const double density =
            material_density(placement.material ? std::string_view(*placement.material) : "aluminium");
        return size ? volume(*size) * density : PLATE_DEFAULT_VOLUME * density;
    }
    return def->mass;
}

}  // namespace mirt::core::sim
