#pragma once
// Leg (poot) paving: numbers each leg of a curb chain from the city's zone
// counter, maps its pieces into the leg's frame and counts it.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/stadsgen/bestrating/bestrating.h"
#include "core/stadsgen/bestrating/keten.h"

namespace mirt::core::stadsgen {

// The along (s) and across (t) coordinates of a plane point in a leg's frame,
// measured flat: t = 0 on the frame's base line, growing into the paving.
Vec2 frame_coords(const Kader& kader, Vec2 q);

// The "POOT" debug line of a leg with number k.
std::string poot_dump_line(const Poot& leg, std::uint64_t k);

// Paves one leg into the result, drawing its number from the zone counter.
void build_poot(const Poot& leg, const Lift& lift, Bestrating& result, std::uint64_t& zone);

}  // namespace mirt::core::stadsgen
