#pragma once
// The seat finder (zitplek): benches and planters along the sidewalk strips
// of a city, placed by hashed counts and a spot test that keeps them clear of
// trees, furniture, entrances, spots, crossings and each other.

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "core/stadsgen/geo.h"
#include "core/stadsleven/stoepnet.h"

namespace mirt::core::stadsleven {

using stadsgen::Vec2;

// Where a seat is reached: lane 0, 1 or 2 of a strip (across 0.5, 0.68, 0.86).
struct ToegangPunt {
    std::uint64_t lane = 0;
    Vec2 point;
};

// A bench or planter: the finished record with the strip it stands by
// (street benches only) and where it is reached.
struct Bank {
    StoepBank seat;
    std::optional<std::uint64_t> strip;
    std::vector<ToegangPunt> access;  // three on a street, one at a place, none for a planter
};

// A leaning or lying spot, reached from exactly one point.
struct Zitplek {
    StoepZitplek seat;
    std::optional<std::uint64_t> strip;
    std::vector<ToegangPunt> access;
};

// One sidewalk strip as the finder sees it.
struct ZitplekStrook {
    Vec2 kerb_start;  // P0
    Vec2 kerb_end;    // P1
    Vec2 far_start;   // Q0
    Vec2 far_end;     // Q1
    Vec2 normal;      // from the kerb toward the far line
    double frontage = 0.0;
    double walking = 0.0;
    double furniture = 0.0;
    double kerb = 0.0;
    std::uint32_t source = 0;
    std::uint8_t road_class = 0;
};

struct IngangPunt {
    Vec2 point;  // the facade point
    bool shop = false;  // the building's kind is 1 or 2
};

// A street entrance's front: its facade point, its strip and the building's
// half width (m).
struct IngangVoet {
    Vec2 facade;
    std::uint64_t strip = 0;
    double half_width = 0.0;
};

// A gate of a place as the finder sees it; `lying` for gates of the second
// gate list.
struct PlaatsPoortView {
    Vec2 point;
    Vec2 direction;  // unit
    Vec2 nearest;    // on the outline
    bool lying = false;
};

// A market or park-like place that has an access line.
struct PlaatsView {
    std::vector<Vec2> ring;  // the market ring's corners, or empty
    Vec2 position;
    double radius = 0.0;
    std::uint32_t source = 0;
    std::uint8_t kind = 0;  // 0 market, 1 park-like
    std::vector<PlaatsPoortView> gates;
};

struct ZitplekInvoer {
    std::vector<ZitplekStrook> strips;
    std::vector<IngangPunt> entrance_points;
    std::vector<std::pair<Vec2, Vec2>> crossing_segments;
    std::vector<Vec2> spot_points;
    std::vector<Vec2> tree_points;
    std::vector<Vec2> furniture_points;
    std::vector<Vec2> bench_points;
    std::vector<IngangVoet> entrance_footprints;
    std::vector<PlaatsView> place_views;
    std::function<bool(Vec2)> is_free;
};

struct Zitplekken {
    std::vector<Bank> banks;
    std::vector<Zitplek> spots;
};

// The seats of a city: street benches and planters along the strips, then
// leaning spots at building fronts and street furniture, then the benches
// and lying spots of places. Later passes see the records of earlier ones.
Zitplekken find_seats(const ZitplekInvoer& input);

// True when a seat at (along, across) of the strip keeps its distances, with
// `spacing` the room it needs along the strip.
bool bench_spot_free(const ZitplekInvoer& input, const ZitplekStrook& strip, double along, double across,
                     double spacing, const std::vector<Bank>& benches);

}  // namespace mirt::core::stadsleven
