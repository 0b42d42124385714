// The rover kit's part definitions.
#include "core/sim/blueprint/rover_kit.h"

#include <string>
#include <utility>

namespace mirt::core::sim {

namespace {

// Empty texts, category Structure, mass 0, an energy record with nothing set.
PartDef kit_template() {
    PartDef d;
    d.energy = EnergySpec{};
    return d;
}

PartDef with_energy(std::optional<double> capacity, std::optional<double> charge,
                    std::optional<double> idle, std::optional<double> load) {
    PartDef d = kit_template();
    d.energy = EnergySpec{capacity, charge, idle, load};
    return d;
}

}  // namespace

PartDef kit_part(std::string_view key, std::string_view name, PartCategory category, double mass,
                 BpVec3 size, std::string_view description, PartDef tmpl) {
    tmpl.id = "rover-" + std::string(key);
    tmpl.name = std::string(name);
    tmpl.kit_key = std::string(key);
    tmpl.description = std::string(description);
    tmpl.size = size;
    tmpl.category = category;
    tmpl.mass = mass;
    tmpl.mount_space = 0.0;
    return tmpl;
}

std::vector<PartDef> rover_kit_parts() {
    using C = PartCategory;
    std::vector<PartDef> out;
    out.reserve(15);

    out.push_back(kit_part("chassis", "Ladder Chassis", C::Structure, 260.0, {2.15, 0.26, 5.1},
                           "Load-bearing frame. Every module mounts to it.", kit_template()));

    PartDef wheel = kit_template();
    wheel.wheel_radius = 0.79;
    wheel.needs_motor = true;
    wheel.drive = DriveSpec{20.0, BpVec3{1.0, 0.0, 0.0}, DriveKind::Rolling};
    wheel.physics = PartPhysics{};
    wheel.physics->grip = 1.05;
    wheel.physics->brakeTorque = 3200.0;
    out.push_back(kit_part("wheel", "AT-79 Terrain Wheel", C::Motion, 44.0, {0.58, 1.58, 1.58},
                           "Treaded tire, six-spoke rim and beadlock ring. Needs a connected motor.",
                           std::move(wheel)));

    PartDef susp = kit_template();
    susp.physics = PartPhysics{};
    susp.physics->spring = 60000.0;
    susp.physics->damping = 3500.0;
    susp.physics->travel = 0.4;
    out.push_back(kit_part("suspension", "Double Wishbone + Spring", C::Structure, 25.0, {0.7, 0.7, 0.8},
                           "Wheel suspension with wishbones, strut and hub.", std::move(susp)));

    PartDef motor = with_energy(std::nullopt, std::nullopt, 1.0, 12.0);
    motor.is_motor = true;
    motor.physics = PartPhysics{};
    motor.physics->motorPower = 70000.0;
    motor.physics->motorTorque = 750.0;
    motor.physics->gearRatio = 6.0;
    out.push_back(kit_part("motor", "Electric Drive Unit", C::Processing, 110.0, {1.2, 0.65, 1.0},
                           "Powers the drive of the connected terrain wheels.", std::move(motor)));

    out.push_back(kit_part("battery", "Battery Pack 600", C::Energy, 250.0, {1.5, 0.3, 1.25},
                           "Low-mounted energy storage: 600 units.",
                           with_energy(600.0, 3.0, std::nullopt, std::nullopt)));
    out.push_back(kit_part("seat", "Driver Seat", C::Controls, 18.0, {0.7, 1.0, 0.75},
                           "Controls the connected build; the seat faces the nose.",
                           with_energy(std::nullopt, std::nullopt, 0.25, std::nullopt)));
    out.push_back(kit_part("passenger", "Passenger Seat", C::Structure, 16.0, {0.7, 1.0, 0.75},
                           "Second bucket seat with harness; structural module.", kit_template()));
    out.push_back(kit_part("hood", "Sloped Hood", C::Structure, 32.0, {2.2, 0.6, 1.7},
                           "Removable armor over the front drivetrain.", kit_template()));

    PartDef cage = kit_template();
    cage.physics = PartPhysics{};
    cage.physics->center = BpVec3{0.0, 0.7, 0.0};
    out.push_back(kit_part("cage", "Tubular Roll Cage", C::Structure, 85.0, {2.15, 1.5, 2.1},
                           "Open load-bearing cage around the cockpit.", std::move(cage)));

    PartDef bed = kit_template();
    bed.storage = storage_of("material", 80.0);
    out.push_back(kit_part("bed", "Open Cargo Bed", C::Storage, 45.0, {2.1, 0.55, 1.4},
                           "Rear bed for material; removing it lowers storage.", std::move(bed)));
    out.push_back(kit_part("bumper", "Tube Bumper + Tow Hooks", C::Structure, 18.0, {2.4, 0.4, 0.4},
                           "Removable steel guard with tow hooks.", kit_template()));
    out.push_back(kit_part("fender", "Fender Panel", C::Structure, 6.0, {0.6, 0.2, 1.75},
                           "Separate fender over one terrain wheel.", kit_template()));
    out.push_back(kit_part("lamp", "LED Headlight", C::Sensors, 2.0, {0.5, 0.16, 0.16}, "Removable light module.",
                           with_energy(std::nullopt, std::nullopt, 0.15, std::nullopt)));

    PartDef scanner = with_energy(std::nullopt, std::nullopt, 0.5, std::nullopt);
    scanner.range = 45.0;
    scanner.physics = PartPhysics{};
    scanner.physics->center = BpVec3{0.0, 0.35, 0.0};
    out.push_back(kit_part("scanner", "Expedition Scanner", C::Sensors, 14.0, {0.7, 0.75, 0.7},
                           "Swiveling instrument above the cargo bed; boosts coverage.", std::move(scanner)));
    out.push_back(kit_part("plate", "CAD Mounting Plate", C::Structure, 3.0, {1.0, 0.08, 1.0},
                           "Parametric plate. Edit size and material in the workbench.", kit_template()));
    return out;
}

}  // namespace mirt::core::sim
