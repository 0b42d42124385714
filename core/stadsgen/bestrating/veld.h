#pragma once
// Paving fields (veld) of a curb chain's areas: the field each area's tile
// pattern covers, the plainer fallback pieces when it cannot be built, and
// the plain fill of areas that get neither.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "core/stadsgen/bestrating/bestrating.h"
#include "core/stadsgen/bestrating/keten.h"

namespace mirt::core::stadsgen {

// What the field step decided for the areas of one chain.
struct Velden {
    std::vector<std::pair<std::size_t, Vlakveld>> fields;  // (area index, field), area order
    std::vector<Noodveld> nood;
    std::vector<bool> failed;  // per area of the city
};

// One attempt at an area's field: the field, or the failure's tag (empty
// for the failures that have none); `list` is the area's station list.
struct VeldPoging {
    std::optional<Vlakveld> veld;
    std::string_view tag;
    std::vector<std::size_t> list;
};

// The field of the area at position e0 of the chain's areas, behind the
// stations' 0.6 m line and the back band it lays into `triangles`. On
// failure the triangles are cut back to their count before the call.
VeldPoging area_field(const Keten& keten, std::span<const Bestratingsvlak> areas, std::size_t e0,
                      const KetenStations& st, const Classify& classify,
                      std::vector<Bestratingsdriehoek>& triangles);

// The fallback pieces of an area whose field failed, appended to `nood`;
// false when the area is to be filled plain instead.
bool fallback_fields(const Keten& keten, std::span<const Bestratingsvlak> areas,
                     std::size_t area, std::span<const std::size_t> list, const KetenStations& st,
                     std::vector<Noodveld>& nood);

// Every area of the chain in order: its field, else its fallback pieces,
// else its failed mark.
Velden keten_velden(const Keten& keten, std::span<const Bestratingsvlak> areas,
                    const KetenStations& st, const Classify& classify, Bestrating& bestrating);

// Covers every failed area of the chain with plain triangles of at most 2 m
// in a frame along its longest curb edge, each area numbered from the zone
// counter.
void fill_failed_areas(const Keten& keten, std::span<const Bestratingsvlak> areas,
                       const std::vector<bool>& failed, const Lift& lift, Bestrating& bestrating,
                       std::uint64_t& zone);

}  // namespace mirt::core::stadsgen
