#pragma once
// The arcline network as the configuration part keeps it: lines with their
// track anchors, stations and trains.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "save/enum_text.h"
#include "save/record_types.h"

namespace mirt::save::arcline {

// Unit direction from the planet's centre: x, y, z.
using Dir = std::array<double, 3>;

// One anchor of a line's track.
struct Anker {
    Dir dir{};
    double hoogte = 0.0;  // metres above the walkable ground

    friend bool operator==(const Anker&, const Anker&) = default;
};

// First and last anchor (both inclusive) of a station's platform.
using Bereik = std::array<std::size_t, 2>;

// An arcline station (not the space station record).
struct Station {
    std::string naam;
    StationSoort soort;
    std::size_t anker = 0;  // position in the line's anchors
    std::optional<Bereik> bereik;  // absent: the anchor alone
    std::optional<std::string> toren;  // id of the building carrying a spire

    friend bool operator==(const Station&, const Station&) = default;
};

// A train on a line.
struct Trein {
    std::uint32_t wagons = 0;
    double s = 0.0;  // arc length of its centre along the track, metres
    double v = 0.0;  // metres per second
    std::int8_t richting = 1;  // 1: toward growing arc length; negative: back
    std::size_t doel = 0;      // position in the line's stations
    std::optional<double> halte;  // dwell left at "doel"; absent while running

    friend bool operator==(const Trein&, const Trein&) = default;
};

// One line. "id", "naam" and "ankers" are required; "doorvoeren" is written
// only when not empty.
struct Lijn {
    std::string id;
    std::string naam;
    std::vector<Anker> ankers;
    std::vector<Station> stations;
    std::vector<Trein> treinen;
    std::vector<std::string> doorvoeren;  // ids of the buildings passed through

    friend bool operator==(const Lijn&, const Lijn&) = default;
};

// The network; "lijnen" missing: no lines.
struct Arcline {
    std::vector<Lijn> lijnen;

    friend bool operator==(const Arcline&, const Arcline&) = default;
};

// "struct Anker", "struct Station", "struct Trein", "struct Lijn", "struct
// Arcline". Indexes read as "usize", "richting" as "i8".
const record::Record<Anker>& record_table(const Anker*);
const record::Record<Station>& record_table(const Station*);
const record::Record<Trein>& record_table(const Trein*);
const record::Record<Lijn>& record_table(const Lijn*);
const record::Record<Arcline>& record_table(const Arcline*);

}  // namespace mirt::save::arcline
