#pragma once
// Curb stones (stenen) and the two edge bands along a curb chain: curb runs,
// stone and tile lengths, the curb segments and their textured triangles.

#include <span>
#include <vector>

#include "core/stadsgen/bestrating/bestrating.h"
#include "core/stadsgen/bestrating/keten.h"

namespace mirt::core::stadsgen {

// The curb runs of a chain: consecutive part indices, split at arcs and at
// joints that turn 15 degrees or more.
std::vector<std::vector<std::size_t>> curb_runs(const Keten& keten);

// Lays the curb stones and the bands from the curb to the 0.3 m and on to
// the 0.6 m line; no triangles where the area was marked failed.
void lay_curb(const Keten& keten, const KetenStations& st, std::span<const Poot> legs,
              const std::vector<bool>& failed, Bestrating& bestrating);

}  // namespace mirt::core::stadsgen
