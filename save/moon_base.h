#pragma once
// The moon base's buildings as saved: kind, place, footprint and print
// progress of each.

#include <array>
#include <cstdint>

#include "save/enum_text.h"
#include "save/record_types.h"

namespace mirt::save {

// One building of the moon base. Every key but "printS" is required; all
// seven are written.
struct Gebouw {
    std::uint32_t id = 0;  // handed out from the base's "volgendeId"
    MaanGebouwSoort soort;
    std::array<double, 3> dir{};  // from the moon's centre
    double draai = 0.0;           // turn about the local up axis
    double voet = 0.0;            // footprint radius, metres
    double print = 0.0;           // progress 0 (begun) .. 1 (finished)
    double printS = 0.0;          // print duration; not above 0: the kind's default

    friend bool operator==(const Gebouw&, const Gebouw&) = default;
};

// "struct Gebouw".
const record::Record<Gebouw>& record_table(const Gebouw*);

}  // namespace mirt::save
