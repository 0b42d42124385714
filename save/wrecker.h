#pragma once
// Wrecker ships moved away from their camps, as the document root keeps them
// under "wreckerShips", and the tolerant reader that gives a clean list.

#include <array>
#include <cstdint>
#include <vector>

#include "save/json.h"
#include "save/record_types.h"
#include "save/space.h"

namespace mirt::save {

// A wrecker ship that no longer stands at its camp. Read from an object or
// [camp, dir, face] / [camp, dir, face, waar]; written as an object with
// "waar" only when the body is not home.
struct MovedShip {
    std::uint64_t camp = 0;
    std::array<double, 3> dir{};   // unit direction from the body's centre
    std::array<double, 3> face{};  // unit facing, perpendicular to dir
    space::Waar waar;

    friend bool operator==(const MovedShip&, const MovedShip&) = default;
};

// Sites of the built-in site registry: planet sites (home first) and moon
// sites.
inline constexpr std::size_t PLANET_SITE_COUNT = 2;
inline constexpr std::size_t MOON_SITE_COUNT = 1;

// The moved ships of `stored` (the value of "wreckerShips"), cleaned:
// anything but an array, or any element that does not read, gives none;
// then, in list order, a ship is dropped when its camp is not below
// `camp_limit`, when "dir" or "face" is not finite or not longer than 1e-6,
// or when an earlier ship kept has its camp. A body that is not a known site
// becomes home. "dir" is scaled to unit length and "face" made perpendicular
// to it and scaled (a zero vector stays zero). Reports no error.
std::vector<MovedShip> read_moved_ships(const json::Value& stored, std::uint64_t camp_limit);

// "struct MovedShip".
const record::Record<MovedShip>& record_table(const MovedShip*);

}  // namespace mirt::save
