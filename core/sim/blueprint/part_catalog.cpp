// The part catalogue: built-in definitions, indexing and lookups.
#include "core/sim/blueprint/part_catalog.h"

#include <utility>

#include "core/sim/blueprint/rover_kit.h"

namespace mirt::core::sim {

namespace {

using C = PartCategory;
using std::nullopt;

PartDef part(std::string_view id, std::string_view name, PartCategory category, double mass,
             std::optional<BpVec3> size, double mount_space) {
    PartDef d;
    d.id = std::string(id);
    d.name = std::string(name);
    d.category = category;
    d.mass = mass;
    d.size = size;
    d.mount_space = mount_space;
    d.energy = EnergySpec{};
    return d;
}

Requirement requires_research(double points) {
    Requirement r;
    r.research = points;
    return r;
}

void draws(PartDef& d, std::optional<double> idle, std::optional<double> load) {
    d.energy->idle_draw = idle;
    d.energy->load_draw = load;
}

std::vector<PartDef> builtin_parts() {
    std::vector<PartDef> out;
    out.reserve(21);
    out.push_back(part("frame", "Frame", C::Structure, 4.0, nullopt, 0.0));

    PartDef reactor = part("reactor", "Reactor Core", C::Energy, 12.0, nullopt, 3.0);
    reactor.energy_rate = 8.0;
    reactor.unlock = requires_research(40.0);
    out.push_back(std::move(reactor));

    PartDef solar = part("solar", "Solar Cell", C::Energy, 3.0, nullopt, 1.0);
    solar.energy_rate = 2.0;
    solar.energy->charge_rate = 1.5;
    out.push_back(std::move(solar));

    PartDef cell = part("cell", "Power Cell", C::Energy, 6.0, nullopt, 2.0);
    cell.energy->battery_capacity = 100.0;
    cell.energy->charge_rate = 3.0;
    out.push_back(std::move(cell));

    PartDef tank = part("tank", "Storage Tank", C::Storage, 5.0, nullopt, 3.0);
    tank.storage = storage_of("material", 60.0);
    out.push_back(std::move(tank));

    PartDef silo = part("silo", "Grain Silo", C::Storage, 5.0, nullopt, 3.0);
    silo.storage = storage_of("food", 60.0);
    silo.unlock = requires_research(20.0);
    out.push_back(std::move(silo));

    PartDef refiner = part("refiner", "Refinery", C::Processing, 10.0, nullopt, 4.0);
    refiner.energy_rate = -3.0;
    refiner.tally_key = "i";
    refiner.unlock = requires_research(60.0);
    out.push_back(std::move(refiner));

    PartDef antenna = part("antenna", "Antenna Mast", C::Sensors, 6.0, nullopt, 2.0);
    antenna.range = 90.0;
    antenna.unlock = requires_research(30.0);
    out.push_back(std::move(antenna));

    PartDef wheel = part("wheel", "Wheel", C::Motion, 4.0, BpVec3{0.4, 1.0, 1.0}, 2.0);
    wheel.wheel_radius = 0.5;
    draws(wheel, 0.5, 3.0);
    wheel.drive = DriveSpec{6.0, nullopt, DriveKind::Rolling};
    wheel.unlock = requires_research(120.0);
    out.push_back(std::move(wheel));

    PartDef thruster = part("thruster", "Thruster", C::Motion, 6.0, nullopt, 2.0);
    draws(thruster, 1.0, 8.0);
    thruster.drive = DriveSpec{10.0, nullopt, DriveKind::Thrust};
    thruster.force = ForceSpec{3500.0, 0.0, ForceKind::Jet};
    thruster.unlock = requires_research(200.0);
    out.push_back(std::move(thruster));

    PartDef wing = part("wing", "Wing", C::Motion, 10.0, BpVec3{3.0, 0.14, 1.2}, 1.0);
    wing.force = ForceSpec{3.6, 0.1, ForceKind::Wing};
    wing.description = "Airfoil: gives lift once you have speed. Left and right of center it also acts as an aileron.";
    out.push_back(std::move(wing));

    PartDef tailwing = part("tailwing", "Tailplane", C::Motion, 4.0, BpVec3{1.8, 0.1, 0.8}, 0.5);
    tailwing.force = ForceSpec{1.4, 0.0, ForceKind::Wing};
    tailwing.description = "Small rear airfoil: keeps the nose steady and works as your elevator (nose up/down).";
    out.push_back(std::move(tailwing));

    PartDef fin = part("fin", "Tail Fin", C::Motion, 3.0, BpVec3{0.1, 1.1, 1.0}, 0.5);
    fin.force = ForceSpec{1.1, 0.0, ForceKind::Fin};
    fin.description = "Upright fin: keeps you straight in the wind and steers left/right. Also a rudder under a boat.";
    out.push_back(std::move(fin));

    PartDef propeller = part("propeller", "Propeller", C::Motion, 18.0, BpVec3{1.8, 1.8, 0.6}, 2.0);
    draws(propeller, 0.3, 6.0);
    propeller.force = ForceSpec{1800.0, 0.0, ForceKind::Propeller};
    propeller.description = "Pulls you through the air \u2014 and underwater as a boat screw. Needs power.";
    out.push_back(std::move(propeller));

    PartDef jet = part("jet", "Jet Engine", C::Motion, 60.0, BpVec3{0.9, 0.9, 2.2}, 3.0);
    draws(jet, 0.5, 14.0);
    jet.force = ForceSpec{6000.0, 0.0, ForceKind::Jet};
    jet.unlock = requires_research(150.0);
    jet.description = "Lots of thrust, lots of power. Doesn't work underwater.";
    out.push_back(std::move(jet));

    PartDef flt = part("float", "Float", C::Structure, 12.0, BpVec3{0.8, 0.8, 2.6}, 1.0);
    flt.force = ForceSpec{1.3, 0.0, ForceKind::Buoyancy};
    flt.description = "Hollow pontoon: keeps your design afloat. Put two under it for a seaplane.";
    out.push_back(std::move(flt));

    PartDef hull = part("hull", "Boat Hull", C::Structure, 180.0, BpVec3{2.4, 1.0, 5.0}, 2.0);
    hull.force = ForceSpec{7.0, 0.0, ForceKind::Buoyancy};
    hull.description =
        "Hull with a pointed bow: it floats, build anything on top. Add a propeller and a fin and you're sailing.";
    out.push_back(std::move(hull));

    PartDef seat = part("seat", "Pilot Seat", C::Controls, 3.0, nullopt, 2.0);
    draws(seat, 0.5, nullopt);
    seat.unlock = requires_research(120.0);
    out.push_back(std::move(seat));

    PartDef track = part("track", "Crawler Track", C::Motion, 60.0, BpVec3{0.6, 1.2, 2.2}, 3.0);
    track.wheel_radius = 0.6;
    draws(track, 0.8, 5.0);
    track.needs_motor = true;
    track.drive = DriveSpec{24.0, BpVec3{1.0, 0.0, 0.0}, DriveKind::Rolling};
    track.physics = PartPhysics{};
    track.physics->grip = 1.6;
    track.physics->brakeTorque = 4200.0;
    track.unlock = requires_find("vondst.rupsband");
    track.description =
        "Wide track of the First Ones. Grips where a wheel slips: slopes you now drive around become drivable.";
    out.push_back(std::move(track));

    PartDef hoverpad = part("hoverpad", "Gravity Coil", C::Motion, 14.0, BpVec3{0.9, 0.3, 0.9}, 3.0);
    draws(hoverpad, 1.5, 7.0);
    hoverpad.drive = DriveSpec{9.0, BpVec3{0.0, 1.0, 0.0}, DriveKind::Thrust};
    hoverpad.force = ForceSpec{1.4, 0.0, ForceKind::Hover};
    hoverpad.unlock = requires_find("vondst.zwaartekrachtspoel");
    hoverpad.description =
        "Pushes away its own weight. Carries a creation without wheels \u2014 over water, sand and anything too steep.";
    out.push_back(std::move(hoverpad));

    PartDef thermal = part("thermalcore", "Thermal Core", C::Energy, 18.0, nullopt, 3.0);
    thermal.energy_rate = 7.0;
    thermal.energy->battery_capacity = 140.0;
    thermal.energy->charge_rate = 4.0;
    thermal.unlock = requires_find("vondst.thermokern");
    thermal.description = "Runs on geothermal heat instead of light: works day and night, even under snow.";
    out.push_back(std::move(thermal));
    return out;
}

}  // namespace

std::string_view part_category_label(PartCategory c) {
    switch (c) {
        case C::Structure: return "STRUCTURE & BODY";
        case C::Energy: return "ENERGY";
        case C::Storage: return "STORAGE";
        case C::Processing: return "ENGINES & PROCESSING";
        case C::Sensors: return "LIGHTS & SENSORS";
        case C::Motion: return "WHEELS, FLIGHT, SAILING";
        case C::Controls: return "CONTROLS";
    }
    return "";
}

std::map<std::string, double> storage_of(std::string_view resource, double capacity) {
    return {{std::string(resource), capacity}};
}

Requirement requires_find(std::string_view find_id) {
    Requirement r;
    r.finds = std::vector<std::string>{std::string(find_id)};
    return r;
}

std::vector<PartDef> gravsled_part_defs() {
    const Requirement unlock = requires_find("ode.gravsled");
    PartDef core = part("gravsled_core", "Trail Coil", C::Sensors, 32.0, BpVec3{1.2, 0.5, 1.2}, 1.0);
    core.range = 60.0;
    draws(core, 0.02, 0.45);
    core.unlock = unlock;
    core.description = "Duz's cargo drive. Add a freight deck and power cells; use the front control to follow or park.";
    PartDef deck = part("gravsled_deck", "Freight Deck", C::Structure, 38.0, BpVec3{2.4, 0.18, 4.8}, 0.5);
    deck.unlock = unlock;
    deck.description = "A timber cargo platform. Wider, low platforms carry more and handle slopes better.";
    std::vector<PartDef> out;
    out.push_back(std::move(core));
    out.push_back(std::move(deck));
    return out;
}

std::vector<PartDef> PartCatalog::build() {
    std::vector<PartDef> out = rover_kit_parts();
    for (PartDef& d : builtin_parts()) out.push_back(std::move(d));
    for (PartDef& d : gravsled_part_defs()) out.push_back(std::move(d));
    return out;
}

PartCatalog PartCatalog::index_by_id(std::vector<PartDef> defs) {
    PartCatalog cat;
    for (PartDef& d : defs) {
        std::string id = d.id;
        cat.by_id.insert_or_assign(std::move(id), std::move(d));
    }
    return cat;
}

std::optional<PartDef> PartCatalog::find(std::string_view id) const {
    auto it = by_id.find(id);
    if (it == by_id.end()) return std::nullopt;
    return it->second;
}

PartLookup PartCatalog::lookup() const {
    return [this](std::string_view id) { return find(id); };
}

std::vector<PartDef> parts_in_category(const std::vector<PartDef>& defs, PartCategory category) {
    std::vector<PartDef> out;
    for (const PartDef& d : defs) {
        if (d.category == category) out.push_back(d);
    }
    return out;
}

}  // namespace mirt::core::sim
