#pragma once
// The moon base (basis): the building table, placed buildings, the graded
// site under each, the placement check, the search for a free building spot,
// and the ready-made base of the orbital demo world.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/haven/crew.h"
#include "core/maan/terrein.h"

namespace mirt::core::maan {

enum class MaanGebouwSoort : std::uint8_t { Habitat, SunField, RegolithMine, IceDrill, RelayMast, LandingPad };

struct GebouwInfo {
    std::string_view name;
    std::string_view title;
    std::string_view kit_proto;
    std::string_view kit_model;
    std::string_view description;
    double print_seconds = 0.0;
    double footprint = 0.0;  // radius, metres
};

// A kind above the table reads as the landing pad.
const GebouwInfo& gebouw_info(MaanGebouwSoort kind);

// A placed building.
struct Gebouw {
    std::uint32_t id = 0;
    MaanGebouwSoort soort = MaanGebouwSoort::Habitat;
    std::array<double, 3> dir{};  // from the moon's centre
    double draai = 0.0;           // turn about the local up axis
    double voet = 0.0;            // footprint radius
    double print = 0.0;           // 0 begun .. 1 finished
    double printS = 0.0;          // own print time; 0: the table's

    friend bool operator==(const Gebouw&, const Gebouw&) = default;
};

struct Maanbasis {
    std::vector<Gebouw> gebouwen;
    std::uint32_t volgendeId = 0;
    haven::Voorraad voorraad;

    // -1 when a building of the kind may stand at the direction; else the
    // refusal: 1 needs a habitat, 2 too far from a habitat, 3 too steep,
    // 4 occupied, 5 no ice, 6 on a landing pad's shuttle spot.
    int check_site(MaanGebouwSoort kind, const glm::dvec3& dir, double voet, const MaanTerrein& terrain) const;
    // The first spot around `centre` at the given ground distances (16
    // bearings each) that passes the check; none when every one fails.
    std::optional<glm::dvec3> find_free_site(const MaanTerrein& terrain, MaanGebouwSoort kind, const glm::dvec3& centre,
                                             const std::vector<double>& distances) const;
};

// The graded site under a building: flattened at once, or over a grading
// time when `gradual`.
GradedSite building_site(const MaanTerrein& terrain, const Gebouw& building, bool gradual);
// Rebuilds the terrain's site layer from the buildings.
void regrade(MaanTerrein& terrain, const std::vector<Gebouw>& buildings);

// The demo world's moon base beside a crater, and the problems met.
std::pair<Maanbasis, std::vector<std::string>> orbital_demo_moon_base();

}  // namespace mirt::core::maan
