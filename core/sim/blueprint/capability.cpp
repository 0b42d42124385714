// Force elements and the capability checklist.
#include "core/sim/blueprint/capability.h"

#include <cmath>

#include "core/base/text.h"
#include "core/sim/blueprint/assembly.h"

namespace mirt::core::sim {

namespace {

// Checks judge designs under this gravity, m/s^2.
constexpr double DESIGN_GRAVITY = 20.0;
// Lift of a unit of wing figure at take-off speed.
constexpr double LIFT_FACTOR = 1760.0 * 0.6579736267392906;
constexpr double FLOAT_FACTOR = 20000.0;
constexpr double FLOAT_RESERVE = 1.2;

std::string whole(double x) { return text::fixed(x, 0); }

bool def_has(const Blueprint& bp, const PartLookup& lookup, bool (*pred)(const PartDef&)) {
    for (const PartPlacement& p : bp.parts) {
        const std::optional<PartDef> def = lookup(p.part);
        if (def && pred(*def)) return true;
    }
    return false;
}

}  // namespace

std::vector<ForceElement> force_elements(const std::vector<PartPlacement>& parts, const PartLookup& lookup) {
    std::vector<ForceElement> out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const PartPlacement& p = parts[i];
        const std::optional<PartDef> def = lookup(p.part);
        if (!def || !def->force) continue;
        const PartRotation r = part_rotation(p.rot);
        ForceElement e;
        e.name = p.id ? *p.id : "kracht-" + std::to_string(i);
        e.magnitude = def->force->magnitude;
        e.at = p.at.value_or(BpVec3{});
        e.normal = def->force->kind == ForceKind::Fin ? rotate(r, {1.0, 0.0, 0.0}) : rotate(r, {0.0, 1.0, 0.0});
        e.forward = rotate(r, {0.0, 0.0, 1.0});
        e.size = p.size ? *p.size : def->size.value_or(BpVec3{1.0, 1.0, 1.0});
        e.coefficient = def->force->coefficient;
        e.kind = def->force->kind;
        out.push_back(std::move(e));
    }
    return out;
}

std::vector<ChecklistLine> Blueprint::capability_checklist(const PartLookup& lookup,
                                                           const BlueprintCheck& check) const {
    std::vector<ChecklistLine> out;
    std::size_t structure = 0;
    std::size_t wheels = 0;
    for (const PartPlacement& p : parts) {
        const std::optional<PartDef> def = lookup(p.part);
        if (!def) continue;
        if (def->category == PartCategory::Structure) ++structure;
        if (def->drive && def->drive->kind == DriveKind::Rolling) ++wheels;
    }
    if (structure > 0) out.push_back({"Everything is attached to something", "Structure", true});
    else out.push_back({"Place a frame or chassis", "Structure", false});

    if (cls != BlueprintClass::Vehicle) {
        double stored = 0.0;
        for (const auto& [res, amount] : check.storage) stored += amount;
        const bool works =
            check.energy_rate > 0.0 || !check.functions.empty() || check.range > 0.0 || stored > 0.0;
        if (works) out.push_back({"Does something for the colony", "Function", true});
        else out.push_back({"Add a reactor, storage, processor or transmitter", "Function", false});
        const double r = check.energy_rate;
        if (r > 0.0) out.push_back({"Supplies +" + whole(r) + "/s", "Energy", true});
        else if (r == 0.0 || check.energy_capacity > 0.0) out.push_back({"Draws energy from the grid", "Energy", true});
        else out.push_back({"Uses " + whole(-r) + "/s. Give it a source", "Energy", false});
        return out;
    }

    const std::vector<ForceElement> forces = force_elements(connected_parts(*this), lookup);
    bool has_wing = false, has_buoyancy = false, has_hover = false;
    double thrust = 0.0, lift = 0.0, buoyancy = 0.0;
    for (const ForceElement& e : forces) {
        switch (e.kind) {
            case ForceKind::Wing:
                has_wing = true;
                lift += std::fmax(e.normal[1], 0.0) * e.magnitude;
                break;
            case ForceKind::Buoyancy:
                has_buoyancy = true;
                buoyancy += e.magnitude;
                break;
            case ForceKind::Hover: has_hover = true; break;
            case ForceKind::Propeller:
            case ForceKind::Jet: thrust += e.magnitude; break;
            case ForceKind::Fin: break;
        }
    }
    const double weight = std::fmax(std::fmax(check.mass, 1.0) * DESIGN_GRAVITY, 0.000001);
    const double lift_ratio = lift * LIFT_FACTOR / weight;
    const double float_ratio = buoyancy * FLOAT_FACTOR / weight;

    std::string moves;
    auto add_move = [&](const char* m) {
        if (!moves.empty()) moves += " \u00b7 ";
        moves += m;
    };
    if (wheels >= 3) add_move("drives");
    if (has_buoyancy && thrust > 0.0 && float_ratio >= FLOAT_RESERVE) add_move("sails");
    if (thrust > 0.0 && has_wing && lift_ratio >= 1.0) add_move("flies");
    if (has_hover) add_move("hovers");
    if (!moves.empty()) out.push_back({moves, "Movement", true});
    else out.push_back({"Wheels (3+), a floating hull with a propeller, or wings with thrust", "Movement", false});

    if (wheels > 0) {
        const std::size_t n = check.powered.size();
        const std::string count = std::to_string(n) + " wheel" + (n == 1 ? "" : "s") + " driven";
        const bool needs_motor = def_has(*this, lookup, [](const PartDef& d) { return d.needs_motor.value_or(false); });
        if (needs_motor) {
            const bool motor = def_has(*this, lookup, [](const PartDef& d) { return d.is_motor.value_or(false); });
            if (n == 0 || !motor) out.push_back({"Terrain wheels need a drive unit", "Drive", false});
            else out.push_back({count, "Drive", true});
        } else if (n == 0) {
            out.push_back({"Nothing drives the wheels", "Drive", false});
        } else {
            out.push_back({count, "Drive", true});
        }
    }
    if (has_wing) {
        if (lift_ratio >= 1.0) {
            out.push_back({"Takes off at \u00b1" + whole(40.0 / std::sqrt(lift_ratio) * 3.6) + " km/h", "Lift", true});
        } else {
            out.push_back({"Wings carry " + whole(100.0 * lift_ratio) + "%. Add wing or build lighter", "Lift", false});
        }
    }
    if (has_buoyancy) {
        if (float_ratio >= FLOAT_RESERVE) {
            out.push_back({"Floats, " + whole((float_ratio - 1.0) * 100.0) + "% reserve", "Buoyancy", true});
        } else {
            out.push_back({"Too heavy for your floats (" + whole(100.0 * float_ratio) + "%). Add hull or floats",
                           "Buoyancy", false});
        }
    }
    if (has_wing || has_buoyancy) {
        if (thrust > 0.0) out.push_back({text::fixed(thrust / 1000.0, 1) + " kN thrust", "Thrust", true});
        else out.push_back({"Add a propeller or jet engine", "Thrust", false});
    }
    if (check.energy_capacity > 0.0) {
        out.push_back({whole(check.energy_capacity) + " energy on board", "Battery", true});
    } else {
        out.push_back({"Add a battery or energy cell", "Battery", false});
    }
    if (check.seats > 0) out.push_back({"Get in with E", "Pilot Seat", true});
    else out.push_back({"You can't steer without a seat", "Pilot Seat", false});
    return out;
}

}  // namespace mirt::core::sim
