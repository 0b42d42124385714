#pragma once
// The placements file "placements.json": the prototypes of the objects placed
// on the home planet (trees, shrubs, the rocket wreck) and every placement.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/result.h"
#include "save/record_types.h"

namespace mirt::save {

// [prototype index, x, y, z, yaw in degrees]; x, y, z is a direction from the
// planet's centre (not necessarily unit length).
using Placement = std::array<double, 5>;

struct PlacementsFileJson {
    double radius = 0.0;                       // carried; nothing reads it
    std::vector<std::string> tree_protos;      // names out of `protos` that are trees
    std::vector<std::string> instanced_protos;  // carried; nothing reads it
    std::vector<std::string> protos;           // a placement names one by position
    std::vector<Placement> items;

    // Reads the file's text. Errors read "placements.json: " + the reader's
    // text with its line and column.
    static core::Result<PlacementsFileJson> deserialize(std::string_view text);

    // The prototype a placement refers to: its index truncated toward zero
    // (negative and NaN give 0); none when that is not below protos.size().
    std::optional<std::size_t> proto_index(const Placement& p) const;

    // The first placement, in file order, whose prototype is named `name`.
    const Placement* first_of(std::string_view name) const;
};

const record::Record<PlacementsFileJson>& record_table(const PlacementsFileJson*);

}  // namespace mirt::save
