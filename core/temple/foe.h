#pragma once
// The temple's ordinary foes: four bodies (robot, creature, water and
// brawler), their hit boxes, how a sword strike and a stun blow land on them,
// and the per-frame dispatch to the body's own step with the report the run
// turns into harm to the player.

#include <cstdint>
#include <span>

#include "core/temple/levels/level.h"
#include "core/temple/traverse.h"

namespace mirt::core::temple {

// Bodies, held in `Creature::kind`.
constexpr std::uint8_t BODY_ROBOT = 0;
constexpr std::uint8_t BODY_CREATURE = 1;  // subtypes 1 to 5
constexpr std::uint8_t BODY_WATER = 2;     // subtypes 6 to 8
constexpr std::uint8_t BODY_BRAWLER = 3;   // subtypes 9 to 13

// Foe kinds, held in `Creature::subtype` (the spawn kind).
constexpr std::uint8_t FOE_KEVER = 1;
constexpr std::uint8_t FOE_WACHTER = 2;
constexpr std::uint8_t FOE_RIDDER = 3;
constexpr std::uint8_t FOE_VLEERMUIS = 4;
constexpr std::uint8_t FOE_KRUIPER = 5;
constexpr std::uint8_t FOE_SIDDERAAL = 6;
constexpr std::uint8_t FOE_SCHELPWACHTER = 7;
constexpr std::uint8_t FOE_KWALMIJN = 8;
constexpr std::uint8_t FOE_SWORDSMAN = 9;
constexpr std::uint8_t FOE_DUELIST = 10;
constexpr std::uint8_t FOE_BRUTE = 11;
constexpr std::uint8_t FOE_STALKER = 12;
constexpr std::uint8_t FOE_SPITTER = 13;

// The states the hit rules and the saved progress name.
constexpr std::uint8_t ROBOT_DYING = 7;
constexpr std::uint8_t ROBOT_DEAD = 8;
constexpr std::uint8_t CREATURE_DYING = 10;
constexpr std::uint8_t CREATURE_DEAD = 11;
constexpr std::uint8_t WATER_DYING = 8;
constexpr std::uint8_t WATER_DEAD = 9;
constexpr std::uint8_t BRAWLER_DYING = 8;
constexpr std::uint8_t BRAWLER_DEAD = 9;

constexpr std::uint8_t ATTACK_SWING = 0;
constexpr std::uint8_t ATTACK_SHOCK = 1;
constexpr std::uint8_t ATTACK_NONE = 2;

// What one foe did in one frame.
struct FoeStepReport {
    Vec3 origin{0.0};
    Vec3 direction{0.0};  // horizontal unit vector
    double reach = 0.0;   // m, horizontal
    double cone = -1.0;   // cosine of the half-angle; -1 all around
    std::uint32_t damage = 0;  // health units
    std::uint8_t mirror_only = 0;
    std::uint8_t attack = ATTACK_NONE;
    std::uint8_t windup_started = 0;
    std::uint8_t ready_again = 0;
    std::uint8_t died = 0;
    bool operator==(const FoeStepReport&) const = default;
};

// A temple foe as the run keeps it between frames: its body (`kind`), its
// kind (`subtype`, the spawn kind), where it spawned and its life. Fields a
// body does not use stay at their start values.
struct Creature {
    std::uint8_t kind = BODY_ROBOT;
    std::uint8_t subtype = 0;
    Vec3 spawn{0.0};
    Vec3 home{0.0};
    Vec3 pos{0.0};  // feet; for the water body its swimming depth
    Vec3 vel{0.0};
    Vec3 facing{1.0, 0.0, 0.0};  // (cos a, 0, sin a)
    std::uint8_t state = 0;
    double state_timer = 0.0;
    double stagger = 0.0;    // s
    double hit_flash = 0.0;  // s, counts down
    double walked = 0.0;     // m
    double health = 0.0;
    double max_health = 0.0;
    double guard = 0.0;         // Kever and Ridder: guard up while above 0
    double charge = 0.0;        // Sidderaal: its charge-up
    double swim_phase = 0.0;    // water body
    double exposed = 0.0;       // brawler: s in which strikes do 1.5 x damage
    std::uint32_t hits_taken = 0;     // brawler
    std::uint32_t guarded_count = 0;  // swordsman: guarded strikes in its ready state
    std::uint8_t countered = 0;       // brawler: it turned the last strike aside
    std::uint8_t clang = 0;           // Schelpwachter: the shell rang
    Text profile;                     // brawler: its attack profile
    double scale = 1.0;
    bool operator==(const Creature&) const = default;

    // The foe of a spawn, `index_in_room` being its place among its room's spawns.
    static Creature from_spawn(const AmbushSpawn& spawn, std::size_t index_in_room = 0);
    // Back at its spawn point in its starting state with full health.
    void reset();

    // The box the sword can reach.
    Box hit_box() const;
    // A sword strike of the player; `dir` is the horizontal unit vector from
    // the player to the foe. True when it landed.
    bool take_strike(double damage, double stun, Vec3 dir, double knock, bool heavy, bool piercing);
    // A blow that stuns, from the run's own sources. True when it landed.
    bool take_stun_blow(double damage, Vec3 dir, bool staggers);
    // One frame of the foe's own behaviour; `engaged` is its turn to attack.
    FoeStepReport step(double dt, const Vec3& player, bool engaged, std::span<const RunSolid> solids);
    // The state it lies in once beaten.
    std::uint8_t dead_state() const;
};

// The robot's movement values.
constexpr MoverParams ROBOT_MOVER_PARAMS{2.6, 3.6, 24.0, 0.0, 14.0, 4.0, 0.0, 0.0, 0.45, 1.8};

}  // namespace mirt::core::temple
