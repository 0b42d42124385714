#pragma once
// The temple bosses: the five kinds with their maximum health, the live record
// built from a level's boss data, the sword and hook hits, the hook point, the
// boss bar's fraction and the per-frame dispatch to the kind's own fight.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "core/temple/event.h"
#include "core/temple/levels/level.h"
#include "core/temple/traverse.h"

namespace mirt::core::temple {


// Boss kinds, the index of `BossData`.
constexpr std::uint8_t BOSS_WORM = 0;
constexpr std::uint8_t BOSS_GOLEM = 1;
constexpr std::uint8_t BOSS_WYVERN = 2;
constexpr std::uint8_t BOSS_SHADE = 3;
constexpr std::uint8_t BOSS_LEVIATHAN = 4;

constexpr std::array<double, 5> BOSS_MAX_HEALTH = {70.0, 150.0, 200.0, 150.0, 300.0};
// The state a kind lies in once beaten.
constexpr std::array<std::uint8_t, 5> BOSS_DEFEATED_STATE = {9, 9, 13, 16, 24};

constexpr std::uint8_t BOSS_DORMANT = 0;
constexpr std::uint8_t HOOK_NOTHING = 255;
constexpr std::size_t SPINE_POINTS = 24;

// One hit of a boss's attack: it hurts within `radius` horizontally, from
// 2.5 m below to 2 m above y.
struct BossStrike {
    Vec3 at{0.0};
    double radius = 0.0;
    std::uint32_t damage = 0;
    bool operator==(const BossStrike&) const = default;
};

struct BeamRecord {
    Vec3 from{0.0};
    Vec3 to{0.0};
    bool operator==(const BeamRecord&) const = default;
};

// What the grappling hook did on reaching a boss; event HOOK_NOTHING when nothing.
struct BossHit {
    std::uint8_t event = HOOK_NOTHING;
    Vec3 point{0.0};
    Text text;
    bool operator==(const BossHit&) const = default;
};

// What the run tells the shade about the player before each step and blow.
struct ShadeSight {
    Vec3 pos{0.0};
    Vec3 facing{0.0, 0.0, 1.0};  // flat; zero when the player has none
    std::uint8_t phase = 2;       // swing phase capped at 2: 0 wind-up, 1 strike, 2 none
    std::uint8_t attack_kind = 0;
    double phase_time = 0.0;      // s in the phase
    bool reeling = false;
    bool burning = false;         // the player swings a burning stick
    bool operator==(const ShadeSight&) const = default;
};

// One swing of the shade's sword; the run resolves it against the player.
struct ShadeSwing {
    Vec3 origin{0.0};
    Vec3 direction{0.0};  // horizontal unit vector
    double reach = 2.7;
    double cone = 0.25;   // least cosine toward the player
    std::uint32_t damage = 2;
    bool operator==(const ShadeSwing&) const = default;
};

// What one boss frame hands back to the run.
struct BossStepOutcome {
    std::vector<BossStrike> strikes;
    std::vector<TempleEvent> events;
    std::vector<BeamRecord> beams;
    std::optional<Vec3> struck_point;  // reached the player with something that is not a strike
    std::vector<ShadeSwing> swings;
    std::optional<std::uint8_t> water_request;  // a tide stage
    bool defeated = false;
    bool struck = false;
};

struct BossState;

// Kind parts of the live record.
// A glob the worm spat, flying from `from` to `to`.
struct WormSpit {
    Vec3 from{0.0};
    Vec3 to{0.0};
    double age = 0.0;     // s
    double flight = 1.35;  // s
    bool operator==(const WormSpit&) const = default;
};

struct WormPart {
    std::uint8_t hole = 2;
    Vec3 head{0.0};
    Vec3 centre{0.0};  // the arena's centre point
    std::vector<WormSpit> spits;  // globs in flight
    Vec3 lunge_target{0.0};
    std::uint32_t spits_fired = 0;  // in the current hover
    bool operator==(const WormPart&) const = default;
};

// Falling ice the golem's stomp calls down; it lands after a while.
struct IceMark {
    Vec3 at{0.0};
    double age = 0.0;  // s
    bool operator==(const IceMark&) const = default;
};

struct GolemPart {
    Vec3 pos{0.0};
    MoverBody body;  // velocity and ground; its position follows `pos`
    std::optional<std::size_t> last_pillar;      // cracked by the last crash
    std::vector<std::uint8_t> pillar_strength;  // crashes each pillar still takes; 0 destroyed
    std::vector<IceMark> marks;
    Vec3 facing{0.0, 0.0, -1.0};
    Vec3 charge_dir{0.0, 0.0, -1.0};
    double stride = 0.0;  // m walked, for footsteps
    double attack_cooldown = 1.0;
    bool struck_this_charge = false;
    bool operator==(const GolemPart&) const = default;
};

struct WyvernPart {
    Vec3 pos{0.0};
    Vec3 facing{0.0, 0.0, 1.0};
    Vec3 move_from{0.0};
    Vec3 move_to{0.0};
    std::vector<IceMark> marks;
    std::uint64_t perch = 0;
    Vec3 aim{0.0};  // where the breath lands
    double rain_timer = 0.0;
    double circle_angle = 0.0;
    bool enraged = false;
    bool struck = false;  // the current breath or dive has hurt the player
    bool operator==(const WyvernPart&) const = default;
};

struct ShadePart {
    Vec3 pos{0.0};
    Vec3 home{0.0};
    Vec3 facing{0.0, 0.0, -1.0};
    Vec3 strike_facing{0.0, 0.0, -1.0};  // locked for the current swing
    Vec3 parry_point{0.0};               // in front of the player at the last parry
    double hook_cooldown = 0.0;  // s; the hook catches him only at 0
    double vanish_cooldown = 4.0;
    double steer_side = 1.0;
    std::uint32_t hits_taken = 0;  // since he was last hooked
    bool quick = true;             // the next wind-up is the short one
    ShadeSight player;
    std::vector<TempleEvent> events;  // waiting for his next step
    MoverBody body;                   // velocity and ground; its position follows `pos`
    std::optional<Vec3> warp_point;
    std::optional<Vec3> player_prev;
    double player_idle = 0.0;  // s the player has barely moved
    double stalk_time = 0.0;
    double travelled = 0.0;
    std::uint8_t swings_done = 0;
    std::uint8_t combo_length = 1;
    bool enrage_said = false;
    bool vanish_now = false;
    bool placed = false;
    bool operator==(const ShadePart&) const = default;

    // A blow of the player, `dir` running from the player to him. True when
    // it wounds him; his state may change either way.
    bool take_hit(BossState& boss, double damage, const Vec3& dir, bool heavy);
};

struct LeviathanPart {
    std::uint8_t phase = 1;
    std::array<std::uint8_t, 3> crystals = {1, 1, 1};  // non-zero while standing
    std::uint8_t announce = 0;  // its step speaks the line of a state this record changed
    double window_damage = 0.0;
    Vec3 head{0.0};
    std::array<Vec3, SPINE_POINTS> spine{};  // tail end first
    bool operator==(const LeviathanPart&) const = default;
};

using BossPart = std::variant<WormPart, GolemPart, WyvernPart, ShadePart, LeviathanPart>;

// A boss of the run. Built afresh from its data at the start and when a
// fight is restarted; its randomness is its own xorshift32 state.
struct BossState {
    BossData data;
    BossPart part;
    double health = 0.0;
    std::uint8_t state = BOSS_DORMANT;
    double phase_timer = 0.0;  // s in the current state
    double hit_flash = 0.0;
    std::uint32_t rng = 0;
    std::uint8_t awake = 0;
    std::vector<std::uint8_t> parts;  // golem: armoured part i still in place
    bool operator==(const BossState&) const = default;

    static BossState make(const BossData& data);
    std::uint8_t kind() const { return static_cast<std::uint8_t>(data.index()); }
    // Health over the kind's maximum, within [0, 1].
    double health_fraction() const;
    // Where the sword hit lands, or nothing when the boss cannot be wounded now.
    std::optional<Vec3> take_sword_hit(double damage, Vec3 dir, bool heavy);
    // The grappling hook reached the boss's hook point.
    BossHit hook_hit();
    // Where the hook can latch on now.
    std::optional<Vec3> hook_point() const;
    // One frame of the fight; a record of another kind than `spec` does nothing.
    BossStepOutcome step(double dt, const Vec3& player, const BossData& spec, std::span<const RunSolid> solids,
                         bool shield_up, const Vec3& player_facing);
    // The boxes the body presents to movement: the golem's armoured parts in place.
    std::vector<Box> body_boxes() const;
};

// The frost breath's reach in the ground plane: from the head to 15 % beyond
// the aim point, 1 m wide, up to 3 m above the aim point.
bool breath_hits_player(double head_x, double head_z, const Vec3& aim, const Vec3& player);

// The golem's pillars still standing, in arena order; empty for any other
// record or spec.
std::vector<Box> golem_standing_pillars(const BossState& boss, const BossData& spec);

// How visible the shade is, 0 to 1, for his art; 1 for any other kind.
double shade_fade(const BossState& boss);

// The Tide temple's leviathan arena; `index` names its room.
LeviathanArena leviathan_spec(std::uint64_t index);
// Where the leviathan lands on the statue's crown.
Vec3 leviathan_crown_landing(const LeviathanArena& spec);
// The worm's hole point clamped into the island shrunk by 0.9 m, 0.8 m above it.
Vec3 worm_island_point(std::uint8_t hole, const WormArena& spec);
// The leviathan's body radius at spine index i.
double leviathan_radius(std::size_t i);

}  // namespace mirt::core::temple
