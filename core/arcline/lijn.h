#pragma once
// Arcline lines (lijnen): the elevated rail's track anchors, stations and
// trains, as the game plays and saves them, with the operations measured
// along a line's track path.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

namespace mirt::core::arcline {

struct ArclinePad;

// Unit direction from the planet's centre: x, y, z.
using Dir = std::array<double, 3>;

// The distance of the walkable ground from the planet's centre at a unit
// direction, metres.
using Ground = std::function<double(const glm::dvec3&)>;

// One anchor of a line's track.
struct Anker {
    Dir dir{};
    double hoogte = 0.0;  // metres above the walkable ground

    friend bool operator==(const Anker&, const Anker&) = default;
};

// First and last anchor (both inclusive) of a station's platform.
using Bereik = std::array<std::size_t, 2>;

// Where a station stands: inside a tower, on a free-standing bridge or on
// the ground.
enum class StationSoort : std::uint8_t { Spire, Bridge, Ground };

// An arcline station (not the space station record).
struct Station {
    std::string naam;
    StationSoort soort = StationSoort::Spire;
    std::size_t anker = 0;             // position in the line's anchors
    std::optional<Bereik> bereik;      // absent: the anchor alone
    std::optional<std::string> toren;  // id of the building carrying a spire

    friend bool operator==(const Station&, const Station&) = default;
};

// What a train's step reports.
enum class TreinEvent : std::uint8_t { Departed = 0, Arrived = 1, Running = 2 };

// A train on a line.
struct Trein {
    std::uint32_t wagons = 0;
    double s = 0.0;             // arc length of its centre along the track, metres
    double v = 0.0;             // metres per second
    std::int8_t richting = 1;   // 1: toward growing arc length; negative: back
    std::size_t doel = 0;       // position in the line's stations
    std::optional<double> halte;  // dwell left at "doel"; absent while running

    // Runs the train for dt seconds between the stations at the given arc
    // lengths: dwell, depart, run under the speed limits of the stop and the
    // curves ahead, arrive. Returns the event and the station it concerns.
    std::pair<TreinEvent, std::size_t> advance(double dt, const ArclinePad& pad,
                                               std::span<const double> offsets);

    friend bool operator==(const Trein&, const Trein&) = default;
};

// One line.
struct Lijn {
    std::string id;
    std::string naam;
    std::vector<Anker> ankers;
    std::vector<Station> stations;
    std::vector<Trein> treinen;
    std::vector<std::string> doorvoeren;  // ids of the buildings passed through

    // The track path through the anchors, each at the ground plus its height.
    ArclinePad build_pad(const Ground& ground) const;
    // The arc length of every station's anchor along the pad.
    std::vector<double> station_offsets(const ArclinePad& pad) const;
    // Keeps every train on the pad and aimed at an existing station; a
    // halted train stands at its station.
    void settle_trains(const ArclinePad& pad);
    // Turns a station's platform anchors onto a new direction at a new
    // platform height and hands it to another tower. An index beyond the
    // stations changes nothing; a station whose anchor lies beyond the
    // anchors stops the program.
    void seat_station(std::size_t index, const glm::dvec3& dir, double platform,
                      std::optional<std::string> tower);

    friend bool operator==(const Lijn&, const Lijn&) = default;
};

// The network; no lines by default.
struct Arcline {
    std::vector<Lijn> lijnen;

    friend bool operator==(const Arcline&, const Arcline&) = default;
};

// Half the length of a train of n cars (0 counts as 1): cars of 9 m with
// 0.7 m between them.
double train_half_length(std::uint32_t wagons);

}  // namespace mirt::core::arcline
