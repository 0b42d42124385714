#pragma once
// The sea's wave height: five travelling swell trains in the open sea, the
// breakers that run up a coast and the damping near coastal ice, in the
// shore grid's plane; and the sea's wave offset at a planet direction.

#include <array>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace mirt::core {

struct OceanShore;

// One swell train: wavelength (m), heading (degrees from +x toward +z),
// amplitude (m) and phase (rad). The renderer's sea draws the same trains.
struct SwellTrain {
    double wavelength;
    double heading_deg;
    double amplitude;
    double phase;
};

inline constexpr std::array<SwellTrain, 5> SWELL_TRAINS{{
    {71.0, -169.0, 0.17, 0.3},
    {46.0, -146.0, 0.12, 2.1},
    {33.0, 174.0, 0.08, 4.4},
    {23.0, -133.0, 0.055, 1.2},
    {15.5, -159.0, 0.035, 5.6},
}};

inline constexpr double SWELL_GRAVITY = 9.81;

// Sum of the swell trains at a plane point and time.
double swell_height(const glm::dvec2& p, double time);

struct BreakerWave {
    double offset = 0.0;   // metres
    double breaking = 0.0; // 0..1
    double phase = 0.0;    // cycle position 0..1
    double crest = 0.0;    // crest position within the cycle
    double height = 0.0;   // wave height clamped by the depth
};

// The surf at a point with signed shore distance `h` (positive seaward) and
// water depth `depth`.
BreakerWave shore_breaker_wave(const glm::dvec2& p, double h, double depth, double time);

// The water surface's offset at a plane point: swell faded in shallow water,
// without a grid; with one, surf near the coast and damping near ice.
double ocean_wave_height(const OceanShore* shore, const glm::dvec2& p, double depth, double time);

// The sea's wave height at a planet direction for a water level and ground
// radius (metres from the centre), through the active shore grid or, without
// one, the sea's own plane at the water level.
double ocean_wave_offset(double level, double ground, const glm::dvec3& dir, double time);

}  // namespace mirt::core
