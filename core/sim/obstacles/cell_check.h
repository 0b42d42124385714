#pragma once
// The placement check of a planet-city grid cell: what, if anything, is in
// the way (a road, a zone, a named object), and the player's refusal text.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

namespace mirt::core::sim {

struct RoadNetwork;

enum class ZoneKind : std::uint8_t { Residential, Commercial, Industrial, Field, Pasture };

// "residential", "commercial", "industrial", "field", "pasture".
std::string_view zone_kind_word(ZoneKind kind);

struct NamedFootprint {
    std::string name;
    glm::dvec3 dir{};     // unit direction
    double radius = 0.0;  // metres
};

struct RodaCellIndex {
    std::vector<NamedFootprint> named;
    double radius = 0.0;                          // planet radius, metres
    std::set<std::string, std::less<>> road_cells;  // cell text keys ("face:i:j")
    std::map<std::string, ZoneKind, std::less<>> zone_kinds;
    std::shared_ptr<const RoadNetwork> road_network;
};

// Why a spot is refused; `zone` is meaningful for Zoned, `name` for Named.
struct CellBlocker {
    enum class Kind : std::uint8_t { Free, Taken, Zoned, Named, Water };
    Kind kind = Kind::Free;
    ZoneKind zone = ZoneKind::Residential;
    std::string name;

    static CellBlocker taken() { return {Kind::Taken, ZoneKind::Residential, {}}; }
    static CellBlocker zoned(ZoneKind kind) { return {Kind::Zoned, kind, {}}; }
    static CellBlocker named(std::string n) { return {Kind::Named, ZoneKind::Residential, std::move(n)}; }
    static CellBlocker water() { return {Kind::Water, ZoneKind::Residential, {}}; }

    friend bool operator==(const CellBlocker&, const CellBlocker&) = default;
};

// The first obstacle in the order: road cell, zone, road within the margin,
// named objects in list order. The key only names the cell; the geometric
// tests use the direction.
CellBlocker cell_blocker(const RodaCellIndex& index, const glm::dvec3& dir, double margin, std::string_view key);

// The player's message for a refusal (never called with Free).
std::string placement_refusal_text(const CellBlocker& blocker);

}  // namespace mirt::core::sim
