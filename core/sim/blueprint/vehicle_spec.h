#pragma once
// The vehicle specification of a design: mass, centre of mass, inertia,
// wheels with suspension and static load, force elements, hull probe
// points, drive and drag, and the designer's warnings.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/base/result.h"
#include "core/sim/blueprint/capability.h"

namespace mirt::core::sim {

struct SpecPart {
    std::string name;
    BpVec3 centre{};  // the part's mass centre
    BpVec3 size{};
    BpVec3 rot{};
    bool is_wheel = false;
};

struct SpecWheel {
    std::string name;
    std::optional<std::string> suspension;  // id of the suspension part
    BpVec3 position{};
    BpVec3 rot{};
    BpVec3 up{};
    BpVec3 roll{};  // faces forward
    double radius = 0.0;
    double mass = 0.0;
    double spring = 0.0;
    double damping = 0.0;
    double travel = 0.0;  // metres
    double grip = 0.0;
    double brake_torque = 0.0;
    double steer = 0.0;        // radians
    double static_load = 0.0;  // newtons at rest
    bool driven = false;
    bool connected = false;
};

struct VehicleSpec {
    std::array<double, 9> inertia{};  // about the centre of mass, row-major, kg m^2
    std::vector<SpecPart> parts;
    std::vector<SpecWheel> wheels;
    std::vector<std::string> warnings;
    std::vector<ForceElement> forces;
    std::vector<BpVec3> hull_points;
    double mass = 0.01;
    BpVec3 center_of_mass{};
    double motor_power = 0.0;   // watts
    double drive_torque = 0.0;
    BpVec3 forward{0.0, 0.0, 1.0};
    double drag = 0.0;

    // Fails with every physics problem of the placements joined by " · ".
    static Result<VehicleSpec> from_blueprint(const Blueprint& bp, const PartLookup& lookup, double gravity);
};

// "{name}: {key} out of range" per bad value, then a bad centre of mass.
std::vector<std::string> physics_problems(const PartPlacement& placement);
// Key by key: the placement's value, else the definition's.
PartPhysics effective_physics(const std::optional<PartPhysics>& defined, const PartPlacement& placement);
// Eight corners of the box around the non-wheel parts, then its bottom centre.
std::vector<BpVec3> hull_probe_points(const std::vector<SpecPart>& parts);
// x by y extent of the non-wheel parts not excluded; at least 0.3, 1 for none.
double frontal_area(const std::vector<SpecPart>& parts, const std::vector<std::string>& excluded);

}  // namespace mirt::core::sim
