#pragma once
// Records of what the player has placed, as the configuration part keeps
// them: service buildings, zoned cells, roads, pastures and placed designs
// with the pose of their physics body.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/sim/road_network/road_types.h"
#include "save/blueprint.h"
#include "save/enum_text.h"
#include "save/json.h"
#include "save/record_types.h"

namespace mirt::save {

// Unit direction from the planet's centre: x, y, z.
using Vec3 = std::array<double, 3>;

// A service building. "id", "kind" and "dir" are required; "floors" and
// "bouw" are written only when present.
struct PlacedService {
    std::string id;    // new buildings get "svc" + a number
    std::string kind;  // id in the colony's building catalogue
    Vec3 dir{};
    double yaw = 0.0;  // degrees about the local vertical
    std::optional<std::uint32_t> floors;
    std::optional<double> bouw;  // construction value

    friend bool operator==(const PlacedService&, const PlacedService&) = default;
};

// A zoned cell of the planet's cube grid; every key is required.
struct PlanetRodaZoneCell {
    std::string id;  // "face:i:j" of the cell
    Vec3 dir{};      // the cell's centre
    ZoneKind zone;

    friend bool operator==(const PlanetRodaZoneCell&, const PlanetRodaZoneCell&) = default;
};

// A road the player laid: the road network's own saved-road record.
using PlanetRodaRoad = core::sim::PlanetRodaRoad;

// A fenced pasture: its corner posts in order around the fence.
struct Pasture {
    std::vector<Vec3> points;

    friend bool operator==(const Pasture&, const Pasture&) = default;
};

// The pose of a placed design's physics body; both keys required.
struct VehiclePose {
    Vec3 pos{};
    std::array<double, 4> quat{};  // in the physics layer's component order

    friend bool operator==(const VehiclePose&, const VehiclePose&) = default;
};

// A design standing in the world. Read from an object only; unknown members
// are kept and written back after the declared ones.
struct PlacedBlueprint {
    std::string id;
    Blueprint bp;
    Vec3 dir{};  // missing: the zero vector
    double yaw = 0.0;
    std::optional<double> charge;
    std::optional<VehiclePose> physicsPose;
    json::Object extras;

    friend bool operator==(const PlacedBlueprint&, const PlacedBlueprint&) = default;
};

// "struct PlacedService", "struct PlanetRodaZoneCell", "struct
// PlanetRodaRoad", "struct Pasture", "struct VehiclePose", "struct
// PlacedBlueprint".
const record::Record<PlacedService>& record_table(const PlacedService*);
const record::Record<PlanetRodaZoneCell>& record_table(const PlanetRodaZoneCell*);
const record::Record<Pasture>& record_table(const Pasture*);
const record::Record<VehiclePose>& record_table(const VehiclePose*);
const record::Record<PlacedBlueprint>& record_table(const PlacedBlueprint*);

}  // namespace mirt::save

namespace mirt::core::sim {

const save::record::Record<PlanetRodaRoad>& record_table(const PlanetRodaRoad*);

}  // namespace mirt::core::sim
