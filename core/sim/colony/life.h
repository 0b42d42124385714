#pragma once
// The colony's mine and base life as saved: the rock field with what was
// mined from it, and the helper figures, young trees, wood stacks, veins and
// well counters of the base life.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace mirt::core::sim {

using Vec3d = std::array<double, 3>;

// [SECTION] Mine

enum class RockSoort : std::uint8_t { Steen, Erts };  // plain stone, ore

// One mineable rock of a mine.
struct RockBlock {
    RockSoort soort = RockSoort::Steen;
    std::uint64_t id = 0;  // unique within the colony
    std::string site;      // id of the mine building it belongs to
    Vec3d dir{};           // unit direction of its centre
    double radius = 0.0;   // metres
    double yaw = 0.0;      // radians about the local up axis
    double regrow = 0.0;   // seconds until it regrows; 0 none pending
    std::uint32_t chunks_max = 0;
    std::uint32_t hits_left = 0;  // 4 per chunk; 0 mined out
    std::uint32_t seed = 0;

    friend bool operator==(const RockBlock&, const RockBlock&) = default;
};

struct RockField {
    std::vector<RockBlock> blocks;  // in placement order
    std::uint64_t next_id = 0;
    std::map<std::string, double, std::less<>> voorraad;  // reserve in the ground, by mine

    friend bool operator==(const RockField&, const RockField&) = default;
};

// The mine as saved; the mine's runtime-only state is not part of it.
struct MineState {
    RockField rocks;
    std::int64_t dag = 0;
    std::uint32_t brokken = 0;  // chunks
    double hoop = 0.0;          // heap
    std::map<std::string, double, std::less<>> knoop_voorraad;
    std::set<std::string> gemeld_op;
    std::set<std::int64_t> auto_ader;

    friend bool operator==(const MineState&, const MineState&) = default;
};

// [SECTION] Base life

enum class HulpRol : std::uint8_t { Drager, Bosbouwer, Prospector, Wichelaar };  // carrier, forester, prospector, dowser
enum class HulpFase : std::uint8_t { Zoeken, Heen, Werken, Terug, Afleveren, Rusten };

// A helper figure of the colony.
struct Hulp {
    std::int64_t id = 0;  // the clone's id
    HulpRol rol = HulpRol::Drager;
    Vec3d dir{};  // unit direction
    Vec3d fwd{};  // unit heading
    HulpFase fase = HulpFase::Zoeken;
    std::optional<Vec3d> doel;  // target
    std::optional<std::int64_t> doel_id;
    double t = 0.0;  // seconds in the phase
    double lading = 0.0;  // load
    bool loopt = false;   // walking
    double trilling = 0.0;
    std::uint64_t seed = 0;  // the figure's random state

    friend bool operator==(const Hulp&, const Hulp&) = default;
};

// A young tree growing back.
struct Jong {
    std::int64_t id = 0;
    Vec3d dir{};
    double leeftijd = 0.0;  // seconds

    friend bool operator==(const Jong&, const Jong&) = default;
};

// A stack of logs.
struct Bosstapel {
    std::int64_t id = 0;
    Vec3d dir{};
    double stammen = 0.0;  // logs

    friend bool operator==(const Bosstapel&, const Bosstapel&) = default;
};

enum class AderSoort : std::uint8_t { Erts, Water };

// An ore or water vein.
struct Ader {
    std::uint64_t id = 0;
    AderSoort soort = AderSoort::Erts;
    Vec3d dir{};
    bool gevonden = false;  // found
    double voorraad = 0.0;  // stock
    bool put = false;       // has a well

    friend bool operator==(const Ader&, const Ader&) = default;
};

// The base life as saved; its runtime-only state is not part of it.
struct BaseLife {
    std::vector<Hulp> hulp;
    std::vector<Jong> jong;
    std::vector<Bosstapel> bosstapels;
    std::vector<Ader> aders;
    bool aders_gezaaid = false;  // veins seeded
    std::set<std::int64_t> auto_dragers;
    std::int64_t volgende_id = 0;
    bool ooit_gekapt = false;  // a tree was ever felled
    std::vector<std::int64_t> water_aquifers;
    std::vector<double> potten;

    friend bool operator==(const BaseLife&, const BaseLife&) = default;
};

}  // namespace mirt::core::sim
