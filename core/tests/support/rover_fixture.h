#pragma once
// A small rover from the kit for tests: chassis, drive, battery, driver
// seat and four wheels on axles, all joined to the chassis.

#include <cmath>
#include <numbers>
#include <string>

#include "core/sim/blueprint/assembly.h"
#include "core/sim/blueprint/design.h"

namespace mirt::core::sim::testing {

inline PartPlacement kit_placement(std::string id, std::string key, BpVec3 at, BpVec3 rot = {}) {
    PartPlacement p;
    p.id = std::move(id);
    p.part = "rover-" + std::move(key);
    p.at = at;
    p.rot = rot;
    return p;
}

// `with_motor` false leaves the drive unit out.
inline Blueprint kit_rover(bool with_motor = true) {
    Blueprint bp;
    bp.id = "kit-rover";
    bp.name = "Kit Rover";
    bp.cls = BlueprintClass::Vehicle;
    bp.parts.push_back(kit_placement("chassis", "chassis", {0.0, 0.98, 0.0}));
    if (with_motor) bp.parts.push_back(kit_placement("motor", "motor", {0.0, 1.27, 1.35}));
    bp.parts.push_back(kit_placement("battery", "battery", {0.0, 1.2, -0.2}));
    bp.parts.push_back(kit_placement("driver", "seat", {-0.54, 1.4, -0.15}));
    const double pi = std::numbers::pi;
    for (double s : {-1.0, 1.0}) {
        for (double e : {-1.0, 1.0}) {
            const std::string code = std::string(s < 0 ? "L" : "R") + (e < 0 ? "A" : "V");
            bp.parts.push_back(kit_placement("wheel-" + code, "wheel", {1.56 * s, 0.82, 1.8 * e},
                                             {0.0, s < 0 ? pi : 0.0, 0.0}));
        }
    }
    AssemblySpec a;
    a.root = "chassis";
    for (std::size_t i = 1; i < bp.parts.size(); ++i) {
        const bool wheel = bp.parts[i].part == "rover-wheel";
        a.joints.push_back(joint_between(bp.parts[0], bp.parts[i], wheel ? JointKind::Axle : JointKind::Fixed));
    }
    bp.assembly = std::move(a);
    bp.shellVolume = 32.0;
    bp.origin = BlueprintOrigin::Player;
    return bp;
}

}  // namespace mirt::core::sim::testing
