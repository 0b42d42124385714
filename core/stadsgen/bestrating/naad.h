#pragma once
// Seam (naad) cuts and leg assembly of a curb chain: the fields cut along
// the seams, each piece handed to its leg, the sector frames checked, the
// fallback pieces made legs, and every leg paved.

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "core/stadsgen/bestrating/bestrating.h"
#include "core/stadsgen/bestrating/keten.h"

namespace mirt::core::stadsgen {

// Cuts the fields along the seams that start on their 0.6 m line, appending
// a seam line per cut; the pieces keep their area.
void cut_fields_at_seams(std::vector<std::pair<std::size_t, Vlakveld>>& fields,
                         std::span<const Naad> naden, const KetenStations& st, bool closed,
                         Bestrating& bestrating);

// Hands every field to its leg, checks the sector frames, appends a leg per
// fallback piece and paves every leg with pieces.
void assemble_legs(const Keten& keten, std::span<const Bestratingsvlak> areas,
                   std::vector<std::pair<std::size_t, Vlakveld>> fields,
                   std::span<const Noodveld> nood, const KetenStations& st, std::vector<Poot> legs,
                   const Lift& lift, Bestrating& bestrating, std::uint64_t& zone);

}  // namespace mirt::core::stadsgen
