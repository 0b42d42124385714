#pragma once
// Paving input (invoer) of a city's road areas: the sidewalk strips and
// junction corners as paving areas, and the junctions' curb arcs.

#include <vector>

#include "core/stadsgen/bestrating/bestrating.h"
#include "core/stadsgen/graaf.h"
#include "core/stadsgen/wegvlak.h"

namespace mirt::core::stadsgen {

struct BestratingInvoer {
    std::vector<Bestratingsvlak> areas;
    std::vector<Hoekboog> arcs;
};

// The paving kind of a road class: 0 avenue, 3 local street, 4 path, else 1.
std::uint32_t paving_kind(RoadClass c);

// Per junction its corner sidewalks (split at the curb count) and curb arcs,
// then per strip its two sidewalks (curb = the first two points).
BestratingInvoer paving_input(const Graaf& graaf, const Wegvlakken& vlakken);

}  // namespace mirt::core::stadsgen
