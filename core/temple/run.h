#pragma once
// One visit of a temple: the level being visited, everything that changes
// while the player is inside, the per-frame update and the frame's events.
//
// Sections: [SECTION] Input, [SECTION] Fighting state,
// [SECTION] Per-level states, [SECTION] Run

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/temple/boss.h"
#include "core/temple/event.h"
#include "core/temple/foe.h"
#include "core/temple/levels/level.h"
#include "core/temple/progress.h"
#include "core/temple/traverse.h"

namespace mirt::core::temple {

// [SECTION] Input

// One frame's input snapshot, in level space.
struct TempleInput {
    Vec3 move{0.0};  // (x, 0, z), length at most 1
    Vec3 aim{0.0};  // unit; zero in the snapshot of a withheld frame
    std::uint8_t sprint_held = 0;
    std::uint8_t jump_pressed = 0;
    std::uint8_t jump_held = 0;
    std::uint8_t interact_pressed = 0;
    std::uint8_t light_pressed = 0;
    std::uint8_t heavy_pressed = 0;
    std::uint8_t dodge_pressed = 0;
    std::uint8_t block_held = 0;
    std::uint8_t lock_pressed = 0;
    std::uint8_t grapple_pressed = 0;
    std::uint8_t release_pressed = 0;
    std::uint8_t dive_held = 0;
    std::uint8_t boots_pressed = 0;
    std::uint8_t dezo_pressed = 0;
    std::uint8_t jetpack_held = 0;
    std::uint8_t dezo_held = 0;
};

// [SECTION] Fighting state

constexpr std::uint8_t MELEE_LIGHT = 0;
constexpr std::uint8_t MELEE_HEAVY = 1;
constexpr std::uint8_t MELEE_REST = 2;
constexpr std::uint8_t MELEE_THIRD = 3;
constexpr std::uint8_t MELEE_DODGE = 4;
constexpr std::uint8_t DODGE_IDLE = 2;

// The player's melee state as the movement and the respawn read it; its
// stepping belongs to the melee phases.
struct MeleeDefence {
    std::optional<std::uint64_t> lock_target;
    std::uint8_t phase = MELEE_REST;
    std::uint8_t combo_step = 0;
    std::uint8_t armed = 0;
    std::uint8_t armed_heavy = 0;
    std::uint8_t guard = 0;
    double swing_timer = 0.0;
    double recovery_timer = 0.0;
    std::uint64_t swing_count = 0;
    Vec3 lunge_dir{0.0};
    Vec3 swing_dir{0.0};
    double stamina = 100.0;
    std::uint8_t dodge_state = DODGE_IDLE;
    double dodge_timer = 0.0;
    bool operator==(const MeleeDefence&) const = default;

    // Back at rest: no lock-on, swing idle, guard down, dodge idle.
    void reset_to_rest();
};

constexpr std::uint8_t ARENA_WAITING = 0;
constexpr std::uint8_t ARENA_FIGHTING = 1;
constexpr std::uint8_t ARENA_CLEARED = 2;

// An arena's life cycle; its fighters belong to the arena phases.
// The jolt of a creature that was hit, aged by the update.
struct Flinch {
    double age = 0.0;
    double strength = 0.0;
    Vec3 dir{0.0};
    double life = 0.0;
    double second_timer = 0.0;
    std::uint8_t heavy = 0;
    std::uint8_t second = 0;
};

constexpr std::uint64_t ARENA_SEED = 0xA7EA000;  // plus the arena's index
constexpr std::size_t ARENA_TUNING_COUNT = 18;

struct ArenaState {
    std::uint64_t wave = 0;
    double wave_timer = -1.0;  // -1: not running
    std::uint64_t spawn_counter = 0;
    double start_cooldown = 0.0;
    std::uint32_t repeats = 0;
    std::uint8_t phase = ARENA_WAITING;
    std::uint64_t seed = 0;
    std::vector<Box> local_walls;  // the fixed boxes around its floor, in collider order
    std::array<double, ARENA_TUNING_COUNT> tuning{};  // the fight's values for its kind
    bool operator==(const ArenaState&) const = default;

    // The arena before its fight, walled by the fixed boxes around its floor.
    static ArenaState make(const ArenaDef& def, std::span<const RunSolid> fixed, std::uint64_t seed);
};

// [SECTION] Per-level states

struct TorchState {
    Vec3 position{0.0};
    double timer = 0.0;
    std::uint8_t kind = 0;
    bool lit = false;
};

struct DoorState {
    double open = 0.0;  // fraction
    double timer = 0.0;
    bool opened = false;
    bool unlocked = false;
};

constexpr std::uint32_t BARRICADE_STANDING = 0;
constexpr std::uint32_t BARRICADE_RELEASED = 1;
constexpr std::uint32_t BARRICADE_GONE = 2;

struct BarricadeState {
    std::uint32_t state = BARRICADE_STANDING;
    double timer = 0.0;
};

struct PlatformSink {
    double depth = 0.0;  // m, 0 to 12
    double stand = 0.0;  // s on it
    double away = 0.0;   // s off it
    bool operator==(const PlatformSink&) const = default;
};

struct PotState {
    Vec3 position{0.0};
    double age = 0.0;
    std::uint8_t heart_lying = 0;
    std::uint8_t broken = 0;
};

struct AmbushState {
    double time = 0.0;
    std::uint8_t triggered = 0;
    std::uint8_t cleared = 0;
    bool operator==(const AmbushState&) const = default;
};

struct ChestState {
    double timer = 0.0;
    bool opened = false;
};

struct IcicleState {
    std::uint64_t state = 0;
    double a = 0.0;
    double b = 0.0;
};

constexpr std::uint64_t FLOOR_INTACT = 0;
constexpr std::uint64_t FLOOR_CRACKING = 1;
constexpr std::uint64_t FLOOR_BROKEN = 2;

struct FloorState {
    std::uint64_t state = FLOOR_INTACT;
    double timer = 0.0;
};

struct IceBlock {
    std::uint64_t state = 0;
    Vec3 dir{0.0};
    Vec3 pos{0.0};  // x, base y, z
    double push_timer = 0.0;
    Vec3 last_push{0.0};
};

struct LeverState {
    double time = 0.0;  // running time since the pull
    std::uint8_t pulled = 0;
};

struct LeverBarrierState {
    double value = 0.0;
    std::uint8_t flag = 0;
};

struct MirrorState {
    double progress = 1.0;
    std::uint8_t step = 0;
};

struct BeamSegment {
    Vec3 from{0.0};
    Vec3 to{0.0};
};

// [SECTION] Run

// The element at `index`. The run's lists run parallel to the level's and
// hold the indices the level gives; an index beyond a list is a broken
// invariant and stops the program.
[[noreturn]] void index_beyond(std::uint64_t index, std::size_t size);

template <class T>
T& checked_at(std::vector<T>& list, std::uint64_t index) {
    if (index >= list.size()) index_beyond(index, list.size());
    return list[index];
}

template <class T>
const T& checked_at(const std::vector<T>& list, std::uint64_t index) {
    if (index >= list.size()) index_beyond(index, list.size());
    return list[index];
}

constexpr double MAX_FRAME_STEP = 0.05;  // s, longer time steps are clamped
constexpr double DOWN_TIME = 0.9;        // s of the down timer; the respawn comes halfway
constexpr double FULL_AIR = 25.0;        // s
constexpr std::uint32_t START_HEARTS = 10;  // in halves

struct TempleRun {
    TempleLevel level;

    // Player body, facing and movement.
    MeleeDefence player_defence;
    std::optional<std::uint64_t> tractor_target;
    double counterweight_progress[2] = {0.0, 0.0};
    double rotor_angle = 0.0;
    bool rotor_brake = false;
    bool jetpack_on = false;
    std::optional<std::uint64_t> attack_turn;
    std::optional<std::uint64_t> current_zone;
    MoverBody body;
    TraverseMode traverse;

    // Per-level lists.
    std::vector<TorchState> torch_states;
    std::vector<DoorState> door_states;
    std::vector<BarricadeState> barricade_states;
    std::vector<PlatformSink> platform_sink;
    std::vector<PotState> pot_states;
    std::vector<Creature> creatures;
    std::vector<Flinch> flinches;
    std::vector<std::uint64_t> creature_ambush;
    std::vector<AmbushState> ambush_states;
    std::vector<ArenaState> arenas;
    std::vector<double> ambush_respawn_timers;
    std::vector<TempleEvent> events;
    std::vector<Text> said_lines;
    std::vector<RunSolid> fixed_zudadi;
    std::vector<Vec3> platform_centres;
    std::vector<ChestState> chests;
    std::vector<std::uint8_t> shards_taken;
    std::vector<BossState> bosses;
    std::vector<std::uint8_t> bosses_started;
    std::vector<std::uint8_t> bosses_done;
    std::vector<std::uint8_t> zones_visited;

    // Puzzle and hazard states.
    std::vector<IcicleState> icicle_states;
    std::vector<FloorState> floor_states;
    std::vector<IceBlock> ice_blocks;
    std::vector<std::uint8_t> plate_pressed;
    std::vector<LeverState> lever_states;
    std::vector<LeverBarrierState> lever_barrier_states;
    std::vector<MirrorState> mirror_states;
    std::vector<double> target_cooldowns;
    std::vector<BeamSegment> beam_segments;
    std::vector<double> icicle_ground;
    std::vector<double> door_light;
    Vec3 wind_push{0.0};
    std::uint8_t shield_caught_light = 0;

    // Water, air and clock.
    double tide_level = 0.0;
    double air = FULL_AIR;
    double swim_phase = 0.0;
    double water_shift = 0.0;
    std::uint8_t tide_target = 0;
    bool swimming = false;
    bool head_under = false;
    bool has_tide_boots = false;
    bool boots_on = false;
    bool air_warned = false;
    double clock = 0.0;
    MoverParams mover_params = PLAYER_MOVER_PARAMS;
    Vec3 player_facing{0.0, 0.0, 1.0};
    double stick_burn_left = 0.0;
    double attack_turn_delay = 0.0;
    std::uint64_t room = 0;
    double down_timer = 0.0;
    Vec3 platform_carry{0.0};
    double climb_cooldown = 0.0;
    double climb_phase = 0.0;
    double frozen = 0.0;

    // Counters and flags.
    std::uint32_t hearts = START_HEARTS;
    std::uint32_t small_keys = 0;
    std::uint32_t pots_broken = 0;
    std::uint32_t max_hearts = START_HEARTS;
    std::uint8_t has_stick = 0;
    std::uint8_t has_energy_sword = 0;
    std::uint8_t sword_taken = 0;
    std::uint8_t exit_open = 0;
    std::uint8_t exit_reached = 0;
    std::uint8_t has_grappling_hook = 0;
    std::uint8_t has_mirror_shield = 0;
    std::uint8_t has_map = 0;
    std::uint8_t has_compass = 0;
    std::uint8_t has_blueprint = 0;
    std::uint8_t big_key = 0;
    std::uint8_t heart_container_taken = 0;
    std::uint8_t on_ice = 0;
    std::uint8_t guarding = 0;
    std::uint8_t cutscene_active = 0;
    std::uint8_t boss_pause = 0;
    std::uint8_t cheat_god = 0;
    std::uint8_t cheat_air = 0;
    std::uint8_t cheat_noclip = 0;
    std::uint8_t held_weapon = 0;

    // A new visit of `level`: every state at its start, and the intro line said.
    explicit TempleRun(TempleLevel level);

    // Replays what earlier visits achieved onto this fresh run; lenient:
    // indices beyond their lists are skipped. Queues nothing.
    void restore_progress(const TempleProgress& progress);
    // The temple's main boss (the last one that leaves a heart container, else
    // the last one) is beaten; false without bosses.
    bool main_boss_defeated() const;

    // The grappling hook reached boss `index`: its hit's cue, and its line
    // once per visit.
    void apply_boss_hook(std::uint64_t index);

    // One frame of `dt` seconds (clamped to 0.05; nothing at all when dt <= 0).
    void update(double dt, const TempleInput& input);

    // [run.cpp] Lines and events. A line is a built-in text: it is kept by
    // reference in `said_lines` and in its event, never copied.
    void post(TempleEvent event);
    void post(EventKind kind);
    // Shows the line again and moves it to the end of `said_lines`.
    void say(Text line);
    // Shows the line only when it was never said in this run.
    void say_once(Text line);

    // [logic.cpp] Where things are now.
    Box platform_position(std::uint64_t index) const;
    std::optional<std::uint64_t> water_volume_at(const Vec3& point) const;
    std::optional<double> water_level_at(const Vec3& point) const;
    std::optional<std::uint64_t> tractor_aim(Vec3 aim) const;
    std::vector<RunSolid> solid_boxes() const;
    // A chest stands in the way unless an arena that guards it is not won yet.
    bool chest_solid(std::uint64_t chest) const;
    bool condition_met(const TempleCondition& condition) const;
    std::optional<Vec3> target_point(std::uint64_t target) const;

    // [logic.cpp] Phases of the frame update.
    void step_platforms(double dt);
    // True when the player was put back on this frame (the update then ends).
    bool step_down_timer(double dt);
    void respawn(double dt);
    void check_fall();
    void step_doors(double dt);
    void release_barricade(std::uint64_t index);
    void track_rooms_and_exit();

    // [traverse.cpp] The player's movement: free flight with the cheat;
    // otherwise the hook is fired, then the traverse mode steps (the free
    // mode on foot, where handholds and ledges are grabbed).
    void step_traverse(double dt, const TempleInput& input, const std::vector<RunSolid>& zudadi);
    void step_on_foot(double dt, const TempleInput& input, const std::vector<RunSolid>& zudadi);

    // [traverse.cpp] The grappling hook. Where `anchor` is now, when it can be
    // used at all.
    std::optional<Vec3> traverse_active(Anchor anchor) const;
    // The anchor the player aims at along `aim` (any length); nothing without
    // the hook. The anchor the player hangs from is passed over.
    std::optional<Anchor> grapple_target(Vec3 aim) const;
    // How far one sees from `from` toward `to` before a solid box.
    double clear_distance(const Vec3& from, const Vec3& to) const;
    // The water level of `volume` at the current tide.
    double tide_surface(const WaterVolume& volume) const;

private:
    void restore_core(const CoreProgress& core);
};

// The box a chest fills: its long side along x, or along z when it faces
// mostly along z; from its base up.
Box chest_box(const Chest& chest);

// `run` with `progress` restored.
TempleRun apply_progress(TempleRun run, const TempleProgress& progress);

}  // namespace mirt::core::temple
