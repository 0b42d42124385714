#pragma once
// The static record of one temple: its texts, solid boxes, rooms, zones and
// every puzzle piece, hazard, reward, boss and exit, as a builder returns it.
//
// Level space is flat: metres, y up, seconds. A box is its minimum and maximum
// corner. Texts are views of string literals built into the program; they are
// never copied or freed. An index that one record holds into another list is
// that list's length when its target was appended.
//
// Sections: [SECTION] Geometry, [SECTION] Conditions, [SECTION] Elements,
// [SECTION] Bosses and arenas, [SECTION] Level

#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include <glm/vec3.hpp>

namespace mirt::core::temple {

// [SECTION] Geometry

using Vec3 = glm::dvec3;
using Text = std::string_view;
using OptText = std::optional<std::string_view>;

struct Box {
    Vec3 min{0.0};
    Vec3 max{0.0};

    Vec3 centre() const { return (min + max) * 0.5; }
    // Bounds inclusive on every axis.
    bool holds(const Vec3& p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z &&
               p.z <= max.z;
    }
    bool operator==(const Box&) const = default;
};

// Material kinds of a solid box.
constexpr std::uint8_t MATERIAL_MASONRY = 0;
constexpr std::uint8_t MATERIAL_FLOOR = 1;
constexpr std::uint8_t MATERIAL_SHAFT = 2;
constexpr std::uint8_t MATERIAL_MOULDING = 3;
constexpr std::uint8_t MATERIAL_BASIN = 4;
constexpr std::uint8_t MATERIAL_MACHINE = 5;
constexpr std::uint8_t MATERIAL_STEP = 6;
constexpr std::uint8_t MATERIAL_PANEL = 7;
constexpr std::uint8_t MATERIAL_ACCENT = 8;
constexpr std::uint8_t MATERIAL_ICE = 9;   // slippery to stand on
constexpr std::uint8_t MATERIAL_GRIP = 10;  // cancels the ice under the same feet

struct SolidBox {
    Box box;
    std::uint8_t kind = 0;
    std::uint8_t solid = 0;  // 1 blocks movement and carries bodies, 0 decoration only
    bool operator==(const SolidBox&) const = default;
};

// An arched opening of a wall; its slices are zudadi[first, end).
struct WallArch {
    Box opening;
    std::uint64_t first = 0;
    std::uint64_t end = 0;
    std::uint8_t axis = 0;  // 0 wall along x, 2 wall along z
    bool operator==(const WallArch&) const = default;
};

// [SECTION] Conditions

constexpr std::uint8_t CONDITION_NONE = 255;
constexpr std::uint8_t CONDITION_COUNTERWEIGHT_LOCKED = 0;
constexpr std::uint8_t CONDITION_ROTOR_ALIGNED = 1;
constexpr std::uint8_t CONDITION_NEVER = 2;
constexpr std::uint8_t CONDITION_ALWAYS = 3;
constexpr std::uint8_t CONDITION_TORCHES_LIT = 4;
constexpr std::uint8_t CONDITION_AMBUSH_CLEARED = 5;
constexpr std::uint8_t CONDITION_BOSS_BEATEN = 6;
constexpr std::uint8_t CONDITION_BARRICADE_GONE = 7;
constexpr std::uint8_t CONDITION_DOOR_OPEN = 8;
constexpr std::uint8_t CONDITION_PLATE_PRESSED = 9;
constexpr std::uint8_t CONDITION_LEVER_PULLED = 10;
constexpr std::uint8_t CONDITION_LIGHT_TARGET_LIT = 11;
constexpr std::uint8_t CONDITION_SWORD_TAKEN = 12;
constexpr std::uint8_t CONDITION_TIDE_AT = 13;
constexpr std::uint8_t CONDITION_ARENA_IDLE = 14;
constexpr std::uint8_t CONDITION_ARENA_CLEARED = 15;
constexpr std::uint8_t CONDITION_ALL = 16;
constexpr std::uint8_t CONDITION_ANY = 17;

// What opens a door, frees a barricade, lets a current flow or opens the way
// out. For CONDITION_TORCHES_LIT the list's entries name the torches by their
// `index`; for ALL and ANY they are the sub-conditions.
struct TempleCondition {
    std::uint8_t kind = CONDITION_NONE;
    std::uint8_t param = 0;
    std::uint64_t index = 0;
    std::vector<TempleCondition> list;
    bool operator==(const TempleCondition&) const = default;
};

// [SECTION] Elements

constexpr std::uint64_t PLATFORM_SHUTTLE = 0;
constexpr std::uint64_t PLATFORM_CIRCLE = 1;
constexpr std::uint64_t PLATFORM_FIXED = 2;  // sinks while stood on
constexpr std::uint64_t PLATFORM_FLOATING = 3;

// A moving platform. p: shuttle target x, y, z and period; circle radius,
// period and phase (turns); floating: the water volume index in p[0].
struct Platform {
    std::uint64_t kind = PLATFORM_FIXED;
    Vec3 base{0.0};
    double p[4] = {0.0, 0.0, 0.0, 0.0};
    Vec3 half{0.0};
    std::uint8_t icy = 0;
    bool operator==(const Platform&) const = default;
};

struct Torch {
    Vec3 base{0.0};
    Vec3 flame{0.0};
    std::uint8_t kind = 0;  // 0 wall torch, 1 fire that lights the stick, 2 to be lit
    bool operator==(const Torch&) const = default;
};

struct Zone {
    Text name;
    Box box;
    OptText line;
    OptText locked_line;  // said instead while the grappling hook is missing
    bool operator==(const Zone&) const = default;
};

struct Room {
    Box box;
    Vec3 respawn{0.0};
    Vec3 facing{0.0, 0.0, 1.0};
    bool operator==(const Room&) const = default;
};

struct Pot {
    Vec3 point{0.0};
    std::uint8_t holds_heart = 0;
    bool operator==(const Pot&) const = default;
};

constexpr std::uint8_t LOCK_SMALL_KEY = 0;
constexpr std::uint8_t LOCK_BIG_KEY = 1;
constexpr std::uint8_t LOCK_NONE = 2;  // opened by its condition

// How a door looks in the scene.
constexpr std::uint8_t GATE_GRATE = 0;
constexpr std::uint8_t GATE_WOODEN = 1;
constexpr std::uint8_t GATE_SPAN = 2;      // a stone span
constexpr std::uint8_t GATE_ICE_SPAN = 3;
constexpr std::uint8_t GATE_LOCK_DOOR = 4;  // its lock big with a big-key lock
constexpr std::uint8_t GATE_SAND_WALL = 5;

struct Door {
    std::uint8_t transient = 0;  // shuts again once its signal stopped longer than hold_time
    double hold_time = 0.0;
    TempleCondition condition;
    Box closed;
    Vec3 slide{0.0};  // where the panel goes when open
    double opening_time = 0.0;
    OptText line;
    std::uint8_t open_gone = 0;    // no collision once fully open
    std::uint8_t closed_gone = 0;  // no collision while fully shut
    std::uint8_t lock = LOCK_NONE;
    std::uint8_t sound = 0;  // carried in the door's opening event
    std::uint8_t look = GATE_WOODEN;
    bool operator==(const Door&) const = default;
};

struct Barricade {
    TempleCondition condition;
    Box box;
    OptText line;
    std::uint8_t ice = 0;
    std::uint8_t solid = 0;
    std::uint8_t blocks_light = 0;
    std::uint8_t auto_release = 0;  // released by the door step once its condition holds
    bool operator==(const Barricade&) const = default;
};

// One enemy of an ambush: 0 creature kind 0; 1-5 kind 1, 6-8 kind 2 (eels and
// jellyfish), 9-13 kind 3, each with the spawn kind as subtype.
struct AmbushSpawn {
    Vec3 point{0.0};
    std::uint8_t kind = 0;
    bool operator==(const AmbushSpawn&) const = default;
};

struct AmbushTrigger {
    std::vector<AmbushSpawn> spawns;
    Box box;
    double wake_interval = 0.0;  // s between one enemy waking and the next
    OptText trigger_line;
    OptText cleared_line;
    bool operator==(const AmbushTrigger&) const = default;
};

struct Handhold {
    Box box;
    Vec3 normal{0.0};  // horizontal, away from the wall toward the climber
    bool operator==(const Handhold&) const = default;
};

struct HookCycle {
    double on_time = 0.0;
    double off_time = 0.0;
    double phase = 0.0;
    bool operator==(const HookCycle&) const = default;
};

struct HookPoint {
    std::optional<std::uint64_t> platform;   // the point is an offset from its centre
    std::optional<std::uint64_t> barricade;  // usable only once it is gone
    std::optional<HookCycle> cycle;
    Vec3 point{0.0};
    bool operator==(const HookPoint&) const = default;
};

struct Chest {
    std::optional<std::uint64_t> hidden_by;  // barricade index
    std::uint8_t item = 0;  // 0 map, 1 compass, 2 hook, 3 blueprint, 4 amount, 5 heart container,
                            // 6 small key, 7 big key, 8 mirror shield, 9 tide boots
    std::uint8_t blueprint = 0;
    std::uint32_t amount = 0;
    Vec3 position{0.0};  // centre x, base y, centre z
    Vec3 facing{0.0, 0.0, 1.0};
    std::uint8_t size = 0;  // 0 small, otherwise big
    bool operator==(const Chest&) const = default;
};

struct Icicle {
    std::uint64_t mode = 0;  // 1 drops on a timer, otherwise when the player comes near
    double period = 0.0;
    double phase = 0.0;
    Vec3 point{0.0};
    double trigger_radius = 0.0;
    double regrow_delay = 0.0;
    bool operator==(const Icicle&) const = default;
};

struct WindGust {
    Box box;
    Vec3 direction{0.0};
    double strength = 0.0;
    double period = 0.0;
    double gust_length = 0.0;
    double phase = 0.0;
    bool operator==(const WindGust&) const = default;
};

struct PressurePlate {
    Box box;
    std::uint8_t heavy_only = 0;
    bool operator==(const PressurePlate&) const = default;
};

struct Lever {
    std::uint64_t kind = 0;  // 0 stays pulled, 1 springs back, other: on for `time`
    double time = 0.0;
    Vec3 point{0.0};
    Vec3 facing{0.0, 0.0, 1.0};
    bool operator==(const Lever&) const = default;
};

// Solid (and slippery) while start <= the lever's running time < start + duration.
struct LeverBarrier {
    Box box;
    std::uint64_t lever = 0;
    double start = 0.0;
    double duration = 0.0;
    bool operator==(const LeverBarrier&) const = default;
};

struct LightSource {
    Vec3 origin{0.0};
    Vec3 direction{0.0};
    bool operator==(const LightSource&) const = default;
};

struct Mirror {
    Vec3 point{0.0};
    std::uint8_t start_step = 0;  // steps of 45 degrees
    std::uint8_t turnable = 0;
    bool operator==(const Mirror&) const = default;
};

struct WaterVolume {
    Box box;
    double low = 0.0;   // surface height at each tide stage
    double mid = 0.0;
    double high = 0.0;
    bool operator==(const WaterVolume&) const = default;
};

struct Altar {
    TempleCondition condition;
    Vec3 position{0.0};
    Vec3 facing{0.0, 0.0, 1.0};
    std::uint8_t stage = 0;
    bool operator==(const Altar&) const = default;
};

struct Current {
    TempleCondition condition;  // flows while it holds
    Box box;
    Vec3 push{0.0};  // m/s
    bool operator==(const Current&) const = default;
};

// [SECTION] Bosses and arenas

struct WormArena {
    Vec3 holes[4] = {Vec3{0.0}, Vec3{0.0}, Vec3{0.0}, Vec3{0.0}};
    Box island;
    Vec3 centre{0.0};
    double quicksand_y = 0.0;
    bool operator==(const WormArena&) const = default;
};

struct GolemArena {
    std::vector<Box> pillars;
    Box arena;
    std::vector<Box> parts;  // armoured parts, solid while in place
    Vec3 start{0.0};         // where it stands when the fight begins
    bool operator==(const GolemArena&) const = default;
};

struct WyvernArena {
    Vec3 perches[4] = {Vec3{0.0}, Vec3{0.0}, Vec3{0.0}, Vec3{0.0}};
    std::vector<Box> sunspots;
    Box arena;
    Vec3 centre{0.0};
    double floor_y = 0.0;
    double ceiling_y = 0.0;
    bool operator==(const WyvernArena&) const = default;
};

struct ShadeArena {
    Box arena;
    Vec3 mirror{0.0};
    double floor_y = 0.0;
    double vanish_y = 0.0;
    Vec3 start{0.0};  // where he lies before he rises
    bool operator==(const ShadeArena&) const = default;
};

struct LeviathanArena {
    std::vector<Vec3> perches;
    std::vector<Vec3> crystals;
    Box arena;
    Box pit;
    Vec3 pit_centre{0.0};
    Box statue_base;
    double pit_floor_y = 0.0;
    Vec3 crown{0.0};
    double statue_top_y = 0.0;
    std::uint64_t water_volume = 0;
    std::uint8_t tide_stage = 2;  // the stage it calls the water to when it rises
    bool operator==(const LeviathanArena&) const = default;
};

// Indexed as the boss kinds: 0 worm, 1 golem, 2 wyvern, 3 shade, 4 leviathan.
using BossData = std::variant<WormArena, GolemArena, WyvernArena, ShadeArena, LeviathanArena>;

struct Boss {
    std::uint64_t carries_heart_container = 0;
    Vec3 heart_container_point{0.0};
    BossData data;
    Text name;
    Text intro_line;
    Text defeat_line;
    Box trigger;
    bool operator==(const Boss&) const = default;
};

struct WaveSpawn {
    Vec3 point{0.0};
    std::uint8_t kind = 0;  // 0 fighter look A, 1 fighter look B, 2 thrower
    bool operator==(const WaveSpawn&) const = default;
};

struct ArenaWave {
    std::vector<WaveSpawn> spawns;
    TempleCondition condition;
    OptText line;
    bool operator==(const ArenaWave&) const = default;
};

struct ArenaDef {
    std::optional<std::uint64_t> guarded_chest;
    std::vector<Box> posts;
    std::vector<ArenaWave> waves;
    Box trigger;
    Box bounds;
    OptText start_line;
    OptText cleared_line;
    double fighter_look_a = 0.0;
    double fighter_look_b = 0.0;
    std::uint32_t clear_heal = 0;
    std::uint8_t fighter_tier = 0;
    bool operator==(const ArenaDef&) const = default;
};

// [SECTION] Level

constexpr std::uint8_t LEVEL_SAND = 0;
constexpr std::uint8_t LEVEL_ICE = 1;
constexpr std::uint8_t LEVEL_TIDE = 2;
constexpr std::uint8_t LEVEL_CONSTRUCT = 3;
constexpr std::uint8_t LEVEL_CORE = 4;

// A rectangular hole in a slab: its x range and its z range.
struct SlabOpening {
    double x0 = 0.0, x1 = 0.0, z0 = 0.0, z1 = 0.0;
};

struct TempleLevel {
    Text name;
    Text intro_line;
    Text shard_name;
    std::uint8_t kind = LEVEL_SAND;
    Vec3 start{0.0};
    double torch_burn_time = 0.0;
    double kill_floor_y = 0.0;
    std::uint8_t start_tide = 0;
    std::optional<Vec3> stick_pot;
    std::optional<Vec3> sword_spot;
    TempleCondition exit_condition{CONDITION_NEVER, 0, 0, {}};
    Box exit_box;
    Vec3 exit_point{0.0};

    std::vector<SolidBox> zudadi;
    std::vector<WallArch> arches;
    std::vector<Platform> platforms;
    std::vector<Torch> torches;
    std::vector<Box> shafts;
    std::vector<Zone> zones;
    std::vector<Room> rooms;
    std::vector<Box> pits;
    std::vector<Pot> pots;
    std::vector<Door> doors;
    std::vector<Barricade> barricades;
    std::vector<AmbushTrigger> ambush_triggers;
    std::vector<Boss> bosses;
    std::vector<Box> liquid_surfaces;
    std::vector<Vec3> lights;
    std::vector<Handhold> handholds;
    std::vector<HookPoint> hook_points;
    std::vector<Chest> chests;
    std::vector<Vec3> shards;
    std::vector<Icicle> icicles;
    std::vector<Box> crumbling_floors;
    std::vector<WindGust> wind_gusts;
    std::vector<Box> wind_shelters;
    std::vector<Box> cold_zones;
    std::vector<Vec3> ice_block_starts;
    std::vector<PressurePlate> pressure_plates;
    std::vector<Box> ice_block_gaps;
    std::vector<Lever> levers;
    std::vector<LeverBarrier> lever_barriers;
    std::vector<LightSource> light_sources;
    std::vector<Mirror> mirrors;
    std::vector<Box> light_targets;
    std::vector<WaterVolume> water_volumes;
    std::vector<Altar> altars;
    std::vector<Box> air_pockets;
    std::vector<Box> bubble_vents;  // on the floor of a water volume; drawn only
    std::vector<Current> currents;
    std::vector<ArenaDef> arenas;

    bool operator==(const TempleLevel&) const = default;

    // A horizontal slab of solid boxes from min(y0, y1) to max(y0, y1); with an
    // opening (which must lie inside the slab) four boxes surround it.
    void add_slab(double x0, double x1, double y0, double y1, double z0, double z1,
                  std::optional<SlabOpening> opening, std::uint8_t kind);

    // Marks the floor rectangle x [x0, x1], z [z0, z1] with four thin outline
    // strips and appends an ambush trigger over it that wakes `spawns`.
    void add_ambush(double x0, double x1, double z0, double z1, std::vector<AmbushSpawn> spawns,
                    double wake_interval);
};

}  // namespace mirt::core::temple
