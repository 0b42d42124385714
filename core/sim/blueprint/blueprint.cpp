// The design check: totals of a blueprint against the part catalogue.
#include "core/sim/blueprint/blueprint.h"

#include <cmath>
#include <utility>

#include "core/sim/blueprint/assembly.h"
#include "core/sim/blueprint/materials.h"

namespace mirt::core::sim {

namespace {

// A motor figure that must be positive when set: the placement's value when
// it sets one, else the definition's (unset counts as positive).
bool positive_or_unset(const std::optional<double>& placed, const std::optional<double>& defined) {
    if (placed) return *placed > 0.0;
    return !defined || *defined > 0.0;
}

template <class F>
std::optional<double> physics_value(const std::optional<PartPhysics>& p, F field) {
    if (!p) return std::nullopt;
    return (*p).*field;
}

bool has_connected_drive(const Blueprint& bp, const std::vector<bool>& mask, const PartLookup& lookup) {
    for (std::size_t i = 0; i < bp.parts.size(); ++i) {
        if (!mask[i]) continue;
        const PartPlacement& p = bp.parts[i];
        const std::optional<PartDef> def = lookup(p.part);
        if (!def || !def->is_motor.value_or(false)) continue;
        if (!positive_or_unset(physics_value(p.physics, &PartPhysics::motorPower),
                               physics_value(def->physics, &PartPhysics::motorPower)))
            continue;
        if (!positive_or_unset(physics_value(p.physics, &PartPhysics::motorTorque),
                               physics_value(def->physics, &PartPhysics::motorTorque)))
            continue;
        return true;
    }
    return false;
}

bool axle_names(const AssemblySpec& a, const std::string& id) {
    for (const AssemblyJoint& j : a.joints) {
        if (j.kind == JointKind::Axle && (j.a == id || j.b == id)) return true;
    }
    return false;
}

bool is_powered(const Blueprint& bp, const PartPlacement& p, bool connected, const std::optional<PartDef>& def,
                bool drive_works) {
    if (!connected) return false;
    if (!def) return true;
    if (def->needs_motor.value_or(false) && !drive_works) return false;
    if (!def->drive || def->drive->kind != DriveKind::Rolling) return true;
    std::optional<bool> driven;
    if (p.physics && p.physics->driven) driven = p.physics->driven;
    else if (def->physics && def->physics->driven) driven = def->physics->driven;
    if (!driven.value_or(true)) return false;
    if (!bp.assembly) return true;
    if (bp.assembly->joints.empty() || !p.id) return false;
    return axle_names(*bp.assembly, *p.id);
}

double design_volume(const Blueprint& bp) {
    if (!bp.shell) return bp.shellVolume.value_or(0.0);
    return shell_sketch_volume(*bp.shell);
}

}  // namespace

double shell_sketch_volume(const ShellSketch& shell) {
    const auto& pts = shell.profile;
    if (pts.size() < 3) return 0.0;
    double twice_area = 0.0;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const auto& a = pts[i];
        const auto& b = pts[(i + 1) % pts.size()];
        twice_area += a[0] * b[1] - b[0] * a[1];
    }
    return std::fabs(twice_area) / 2.0 * std::fmax(shell.height, 0.0);
}

BlueprintCheck Blueprint::check(const PartLookup& lookup, const PrintRates& rates) const {
    BlueprintCheck out;
    const std::vector<bool> mask = connected_mask(*this);
    const bool drive_works = has_connected_drive(*this, mask, lookup);

    std::map<std::string, std::uint32_t> tallies;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const PartPlacement& p = parts[i];
        const std::optional<PartDef> def = lookup(p.part);
        if (!def) continue;
        out.mass += part_mass(p, lookup);
        out.mount_used += def->mount_space.value_or(0.0);
        if (!mask[i]) continue;
        out.energy_rate += def->energy_rate.value_or(0.0);
        if (def->storage) {
            for (const auto& [res, amount] : *def->storage) out.storage[res] += amount;
        }
        if (def->range) out.range = std::fmax(out.range, *def->range);
        if (def->tally_key) ++tallies[*def->tally_key];
        if (def->drive && is_powered(*this, p, true, def, drive_works)) out.powered.push_back(*def->drive);
        if (def->category == PartCategory::Controls) ++out.seats;
    }
    for (const auto& [key, count] : tallies) {
        out.functions.push_back(FunctionEntry{std::nullopt, static_cast<double>(count), key});
    }

    const double volume = design_volume(*this);
    out.costs[rates.mass_resource] += rates.per_kg * out.mass;
    out.costs[rates.volume_resource] += rates.per_m3 * volume;
    out.mount_capacity = volume * rates.mount_per_m3;

    const std::vector<PartPlacement> connected = connected_parts(*this);
    for (const PartPlacement& p : connected) {
        const std::optional<PartDef> def = lookup(p.part);
        if (!def || !def->energy) continue;
        const EnergySpec& e = *def->energy;
        out.energy_capacity += e.battery_capacity.value_or(0.0);
        out.energy_flow += e.charge_rate.value_or(0.0);
        out.idle_draw += e.idle_draw.value_or(0.0);
        out.drive_draw += e.load_draw.value_or(0.0);
        if (e.idle_draw.value_or(0.0) > 0.0 || e.load_draw.value_or(0.0) > 0.0) ++out.energy_users;
    }
    // A motor placed with its own power draws in proportion to the catalogue's.
    constexpr double DEFAULT_MOTOR_POWER = 70000.0;
    for (const PartPlacement& p : connected) {
        const std::optional<PartDef> def = lookup(p.part);
        if (!def || !def->is_motor.value_or(false)) continue;
        const std::optional<double> power = physics_value(p.physics, &PartPhysics::motorPower);
        if (!power || !std::isfinite(*power)) continue;
        const std::optional<double> base_set = physics_value(def->physics, &PartPhysics::motorPower);
        const double base = base_set && *base_set != 0.0 ? *base_set : DEFAULT_MOTOR_POWER;
        const double load = def->energy ? def->energy->load_draw.value_or(0.0) : 0.0;
        out.drive_draw += (std::fmax(*power, 0.0) / base - 1.0) * load;
    }
    return out;
}

}  // namespace mirt::core::sim
