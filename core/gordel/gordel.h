#pragma once
// The asteroid belt (gordel = belt) at run time: one `Gordel` per field with
// its rocks, lanes, spatial grid and everything that changed since the rocks
// were generated; the spatial queries; and damage, breaking, fragments and
// drift (gordel/schade.cpp).
//
// A rock is addressed by its slot, its index in `rocks`; rocks are only ever
// appended, a removed rock keeps its slot. Positions are anchor coordinates of
// the belt's field (gordel/velden.h).
//
// Sections: [SECTION] Records, [SECTION] Grid, [SECTION] Belt, [SECTION] Damage

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <unordered_map>
#include <vector>

#include <glm/vec3.hpp>

#include "core/gordel/velden.h"
#include "core/stelsel.h"

namespace mirt::core::gordel {

// [SECTION] Records

// Rock kinds, in this order in the belt, station buffers, scans and holds.
constexpr std::uint8_t STONE = 0;
constexpr std::uint8_t ORE = 1;
constexpr std::uint8_t ICE = 2;

// A quaternion stored x, y, z, w.
using Quat = std::array<double, 4>;

// The Hamilton product a b (b turns first), and the turn by `angle`
// radians about a unit axis.
Quat quat_mul(const Quat& a, const Quat& b);
Quat quat_about(const glm::dvec3& unit_axis, double angle);

struct Rots {
    Quat orientation{0.0, 0.0, 0.0, 1.0};  // before any spin
    glm::dvec3 pos{0.0};
    double straal = 0.0;  // radius of the bounding sphere
    double mass = 0.0;
    glm::dvec3 spin_axis{0.0, 1.0, 0.0};  // unit
    double spin_rate = 0.0;               // rad/s
    std::uint32_t uid = 0;
    std::uint8_t vorm = 0;  // which of eight rock meshes, 0..7
    std::uint8_t kind = STONE;
    bool scanned = false;  // not saved with the belt
    bool removed = false;  // out of the grid and of every spatial query
};

// A straight channel generation keeps free of rocks, in generation coordinates.
struct Lane {
    glm::dvec3 start{0.0};
    glm::dvec3 end{0.0};
    double radius = 0.0;
    double clear_radius = 0.0;  // no rock surface comes nearer the segment
};

struct SweepHit {
    double t = 0.0;  // fraction of the way at first touch
    glm::dvec3 point{0.0};
    glm::dvec3 normal{0.0};  // unit, rock centre towards the contact
    std::uint32_t slot = 0;
};

struct RotsTarget {
    std::uint32_t uid = 0;
    std::uint8_t field = 0;
    double weight = 0.0;  // from the caller; the cost in a result
};

// A rock's rotation at belt clock `t` seconds: its spin about its axis
// (given in the field frame) after its orientation.
Quat rock_rotation(const Rots& rock, double t);

// [SECTION] Grid

struct CellKey {
    std::int32_t x = 0, y = 0, z = 0;
    bool operator==(const CellKey&) const = default;
};

struct CellKeyHash {
    std::size_t operator()(const CellKey& k) const;
};

// A hash grid of rock slots. Invariant kept by the belt: every rock that is
// not removed is in the cell of its `pos` exactly once; empty cells leave.
struct RotsGrid {
    std::unordered_map<CellKey, std::vector<std::uint32_t>, CellKeyHash> cells;
    double cell_size = 1.0;

    // The cell of a position, each index floored and saturated to i32 (NaN 0).
    CellKey cell_of(const glm::dvec3& p) const;
    void insert(std::uint32_t slot, const glm::dvec3& p);
    // Takes every occurrence of the slot out of p's cell.
    void remove(std::uint32_t slot, const glm::dvec3& p);
    // Appends the slots of every cell the box c +- r touches (x outermost,
    // z innermost). False, with nothing appended, when the box spans more
    // than 4096 cells.
    bool query(const glm::dvec3& c, double r, std::vector<std::uint32_t>& out) const;
};

constexpr std::size_t GRID_QUERY_MAX_CELLS = 4096;

// [SECTION] Damage

struct DebrisPiece {
    glm::dvec3 position{0.0};
    glm::dvec3 velocity{0.0};
    double mass = 0.0;
    std::uint8_t kind = STONE;
};

struct BreakResult {
    std::vector<std::uint32_t> fragments;  // slots of the new rocks
    std::vector<DebrisPiece> debris;       // small pieces the caller takes over
    std::vector<glm::dvec3> culled;        // older fragments removed by the cap
    glm::dvec3 position{0.0};
    double radius = 0.0;
    std::uint8_t kind = 255;  // 255: nothing broke
};

struct DamageOutcome {
    enum class Kind : std::uint8_t { Ignored, Damaged, Broken };
    Kind kind = Kind::Ignored;
    double fraction = 0.0;  // Damaged: hit points left over the maximum
    BreakResult broken;     // Broken
};

// Mass of a rock of radius r and a kind (volume times density).
double rock_mass(double r, std::uint8_t kind);
// The kind's label in the space scenes: "Stone", "Ore", "Ice".
std::string_view kind_label(std::uint8_t kind);

// At most this many fragments stay live in a belt after a break.
constexpr std::size_t FRAGMENT_CAP = 120;

// [SECTION] Belt

struct Gordel {
    std::vector<Rots> rocks;
    std::vector<Lane> lanes;
    RotsGrid grid;
    std::map<std::uint32_t, double> damage;                   // slot -> damage taken
    std::map<std::uint32_t, glm::dvec3> drift;                // slot -> drift velocity
    std::map<std::uint32_t, std::uint32_t> fragment_ids;      // uid -> slot, rocks added later
    std::set<std::uint32_t> moved;                            // generated rocks that moved
    std::uint64_t seed = 0;
    double max_radius = 0.0;  // largest `straal` a rock may have
    std::uint64_t revision = 0;  // +1 on every change the scenes must redraw
    std::uint64_t live_count = 0;
    std::uint8_t field = 0;

    // An empty belt of a field: its seed, grid cell size and largest radius.
    static Gordel empty(std::uint8_t field);

    const Veld& veld() const;
    // Slot out of range stops the program.
    const Rots& rock(std::uint32_t slot) const;
    stelsel::StelselPose anchor_pose(const stelsel::Stelsel& stelsel, double t) const;
    // By uid; removed rocks are still found.
    std::optional<std::uint32_t> find_rock(std::uint32_t uid) const;
    void remove_rock(std::uint32_t slot);
    void set_rock_position(std::uint32_t slot, const glm::dvec3& pos);
    // Live rocks that might come within d of p.
    std::vector<std::uint32_t> candidates(const glm::dvec3& p, double d) const;
    // Live rocks whose sphere comes within d of p, ascending.
    std::vector<std::uint32_t> rocks_within(const glm::dvec3& p, double d) const;
    // The live rock with the smallest surface distance, at most d; ties: lower slot.
    std::optional<std::uint32_t> nearest_rock(const glm::dvec3& p, double d) const;
    // The first live rock a ball of radius r touches moving from a to b; a
    // rock's sphere counts at 80 % of its radius.
    std::optional<SweepHit> sweep(const glm::dvec3& a, const glm::dvec3& b, double r,
                                  std::optional<std::uint32_t> ignore = std::nullopt) const;
    // Adds one generated rock at generation point g when g is a free place;
    // draws from `rng` only when it does.
    bool place_rock(const Veld& veld, std::uint64_t& rng, const glm::dvec3& g, double r);

    // Damage (gordel/schade.cpp).

    // Adds a rock with a later uid, or moves the existing one with that uid.
    std::uint32_t spawn_rock(std::uint32_t uid, std::uint8_t kind, const glm::dvec3& position,
                             const glm::dvec3& velocity, double radius, std::uint8_t shape);
    // Remaining (may be negative) and maximum hit points.
    std::pair<double, double> rock_health(std::uint32_t slot) const;
    void push(std::uint32_t slot, const glm::dvec3& impulse);
    glm::dvec3 drift_velocity(std::uint32_t slot) const;
    // Advances every drifting rock but the held one; dt clamped to 0..0.1 s.
    bool step_drift(double dt, std::optional<std::uint32_t> held = std::nullopt);
    void rotate_rock(std::uint32_t slot, const glm::dvec3& axis, double angle, double time);
    DamageOutcome damage_rock(std::uint32_t slot, double amount, const glm::dvec3& impulse, std::uint64_t seed);
    BreakResult break_rock(std::uint32_t slot, const glm::dvec3& impulse, std::uint64_t seed);
};

// One uniform in [0, 1) from a SplitMix64 state.
double uniform(std::uint64_t& state);
// A uniformly distributed unit vector (rejection from the cube).
glm::dvec3 random_unit_vector(std::uint64_t& state);

// The cost of a rock target seen from home point p: weight x 8 plus a
// quarter of the distance; infinite when no belt holds the rock.
RotsTarget rock_target_cost(std::span<const Gordel> belts,
                            const std::function<stelsel::StelselPose(std::uint8_t)>& anchor_pose,
                            const glm::dvec3& p, const RotsTarget& target);

}  // namespace mirt::core::gordel
