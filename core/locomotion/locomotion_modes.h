#pragma once
// The locomotion controller's mode steps that run in place of walking: the
// jetpack's two flight models, swimming and diving with the drowning rescue,
// and ladders. Each is entered by PlayerController::step when its mode holds.

#include <optional>

#include <glm/vec3.hpp>

namespace mirt::core {
struct PlanetGround;
}

namespace mirt::core::input {
struct InputState;
}

namespace mirt::core::locomotion {

struct LocomotionTuning;
struct PlayerController;

// One flight frame of the tuning's jetpack model.
void jetpack_flight_step(PlayerController& p, const LocomotionTuning& tuning,
                         const PlanetGround& ground, input::InputState& input, double dt);

// Entering the water from dry land.
void enter_water(PlayerController& p, const LocomotionTuning& tuning, const PlanetGround& ground,
                 double dt);

// One frame in the water (surface or diving).
void swim_step(PlayerController& p, const LocomotionTuning& tuning, const PlanetGround& ground,
               input::InputState& input, double dt);

// At the surface: whether the jetpack bursts the player out of the water
// (the walking world's jetpack stage then continues the frame).
bool jetpack_burst(PlayerController& p, const LocomotionTuning& tuning, const PlanetGround& ground,
                   input::InputState& input);

// Whether the nearby ladder is grabbed this frame (the player is then placed
// on it).
bool ladder_grab(PlayerController& p, const PlanetGround& ground, input::InputState& input);

// The nearest dry spot within 400 m of `position` (unit), searched ring by
// ring; absent when every sample is under water.
std::optional<glm::dvec3> find_shore_point(const PlanetGround& ground, const glm::dvec3& position,
                                           double enter_depth);

// One frame on a ladder.
void ladder_step(PlayerController& p, const LocomotionTuning& tuning, const PlanetGround& ground,
                 input::InputState& input, double dt);

}  // namespace mirt::core::locomotion
