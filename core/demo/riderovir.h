#pragma once
// Riderovir, the walled demo megacity: its wall layout in the local plane of
// the demo city site.

#include <array>
#include <cstdint>

#include "core/sim/muren.h"
#include "core/stadsgen/geo.h"

namespace mirt::core::demo {

// The city wall's corners (metres); its gates lie in the middles of the
// sides, where the avenues leave the city: (0, -640), (680, 0), (0, 640),
// (-680, 0).
inline constexpr std::array<stadsgen::Vec2, 4> RIDEROVIR_CITY_WALL{
    {{-680, -640}, {680, -640}, {680, 640}, {-680, 640}}};

// The corners of animal pen p (0 to 2), east of the city.
std::array<stadsgen::Vec2, 4> riderovir_pen_corners(int pen);

// The city wall, then the three pen walls, laid on an empty wall set.
sim::Muren riderovir_walls(const stadsgen::SurfaceFrame& frame, std::int64_t n);

}  // namespace mirt::core::demo
