#pragma once
// The simulated body of a built vehicle: its specification, wheel states and
// pose on the planet, and the ground collision circles under it.

#include <array>
#include <vector>

#include "core/sim/blueprint/vehicle_spec.h"

namespace mirt::core::sim {

using DVec3 = std::array<double, 3>;

// What a wheel carries between steps; zero at rest.
struct WheelState {
    double compression = 0.0;  // metres
    double spin = 0.0;         // rad/s
    double angle = 0.0;        // rolled angle, radians
    bool contact = false;
};

struct VehicleBody {
    VehicleSpec spec;
    std::vector<WheelState> wheels;  // one per wheel of `spec`
    DVec3 position{};                // planet frame, metres
    // Orientation columns: right (design x), up (y), forward (z).
    std::array<DVec3, 3> orientation{};
    DVec3 velocity{};
    DVec3 angular_velocity{};
    double inverse_mass = 0.0;
    std::array<double, 9> inverse_inertia{};  // row-major; zeros for a singular tensor

    // A body at rest at `position`, its frame built from `up` and `forward`.
    static VehicleBody create(VehicleSpec spec, const DVec3& position, const DVec3& up, const DVec3& forward);
};

// A circle (x, y, z, radius) relative to the centre of mass.
using CollisionCircle = std::array<double, 4>;
// At most 12 circles along the longer horizontal axis of the box around the
// parts and wheels, at its bottom; none for a body without either.
std::vector<CollisionCircle> vehicle_collision_circles(const VehicleBody& body);

}  // namespace mirt::core::sim
