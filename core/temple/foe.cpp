// Temple foes: spawning, hit boxes, sword strikes and stun blows, and the
// dispatch of a frame to the foe's body.
#include "core/temple/foe.h"

#include <algorithm>

#include "core/base/vec.h"

namespace mirt::core::temple {

namespace {

constexpr double FRONT = -0.35;     // dot(facing, strike direction) below it: struck from the front
constexpr double UNGUARDED = -0.3;  // brawler: at or above it the strike comes from the side or behind
constexpr double HIT_FLASH = 0.18;
constexpr double BLOCK_FLASH = 0.08;
constexpr double MIN_STAGGER = 0.3;
constexpr double KNOCK_SCALE = 5.0;
constexpr double EXPOSED_TIME = 1.5;
constexpr double EXPOSED_FACTOR = 1.5;

constexpr double ROBOT_REACH = 2.3;
constexpr double ROBOT_CONE = 0.35;
constexpr std::uint32_t ROBOT_DAMAGE = 2;

std::uint8_t body_of(std::uint8_t spawn_kind) {
    if (spawn_kind == 0) return BODY_ROBOT;
    if (spawn_kind <= FOE_KRUIPER) return BODY_CREATURE;
    if (spawn_kind <= FOE_KWALMIJN) return BODY_WATER;
    return BODY_BRAWLER;
}

// Brawler kind: 9 and every value outside 10 to 13 is the swordsman.
std::uint8_t brawler_kind(std::uint8_t subtype) {
    return (subtype >= FOE_DUELIST && subtype <= FOE_SPITTER) ? subtype : FOE_SWORDSMAN;
}

double full_health(std::uint8_t body, std::uint8_t subtype) {
    switch (body) {
        case BODY_ROBOT: return 60.0;
        case BODY_CREATURE:
            switch (subtype) {
                case FOE_KEVER: return 30.0;
                case FOE_WACHTER: return 45.0;
                case FOE_RIDDER: return 90.0;
                case FOE_VLEERMUIS: return 14.0;
                case FOE_KRUIPER: return 30.0;
                default: return 60.0;
            }
        case BODY_WATER:
            switch (subtype) {
                case FOE_SIDDERAAL: return 50.0;
                case FOE_SCHELPWACHTER: return 60.0;
                default: return 8.0;
            }
        default:
            switch (brawler_kind(subtype)) {
                case FOE_DUELIST: return 90.0;
                case FOE_BRUTE: return 170.0;
                case FOE_STALKER: return 32.0;
                case FOE_SPITTER: return 40.0;
                default: return 70.0;
            }
    }
}

Text brawler_profile(std::uint8_t subtype) {
    switch (brawler_kind(subtype)) {
        case FOE_BRUTE: return "slam";
        case FOE_STALKER: return "pounce";
        case FOE_SPITTER: return "spit";
        default: return "slash";
    }
}

// How far a brawler kind is thrown back.
double brawler_knock_factor(std::uint8_t subtype) {
    switch (brawler_kind(subtype)) {
        case FOE_DUELIST: return 0.7;
        case FOE_BRUTE: return 0.25;
        case FOE_STALKER: return 1.3;
        default: return 1.0;
    }
}

void push(Vec3& vel, const Vec3& dir, double amount) {
    vel.x += dir.x * amount;
    vel.z += dir.z * amount;
}

bool facing_front(const Creature& c, const Vec3& dir) { return vec::dot(c.facing, dir) < FRONT; }

// Half width, height and base height of a hit box.
struct BoxShape {
    double w;
    double h;
    double base;
};

BoxShape box_shape(const Creature& c) {
    const double feet = c.pos.y;
    switch (c.kind) {
        case BODY_ROBOT: return {0.45, 1.8, feet};
        case BODY_CREATURE:
            switch (c.subtype) {
                case FOE_KEVER: return {0.4, 0.7, feet};
                case FOE_WACHTER: return {0.55, 2.2, feet};
                case FOE_RIDDER: return {0.45, 1.9, feet};
                case FOE_KRUIPER: return {0.4, 1.0, feet};
                default: return {0.45, 1.8, feet};
            }
        case BODY_WATER:
            switch (c.subtype) {
                case FOE_SIDDERAAL: return {0.3, 0.5, feet - 0.25};
                case FOE_SCHELPWACHTER: return {0.85, 1.1, feet};
                default: return {0.5, 0.9, feet - 0.45};
            }
        default:
            switch (brawler_kind(c.subtype)) {
                case FOE_DUELIST: return {0.5 * 1.15, 1.85 * 1.15, feet};
                case FOE_BRUTE: return {0.9 * 1.1, 2.6 * 1.1, feet};
                case FOE_STALKER: return {0.4 * 1.1, 2.0 * 1.1, feet};
                default: return {0.45 * 1.15, 1.75 * 1.15, feet};
            }
    }
}

bool robot_strike(Creature& c, double damage, double stun, const Vec3& dir, double knock) {
    if (c.state < 2 || c.state > 6) return false;
    c.health -= damage;
    c.hit_flash = HIT_FLASH;
    push(c.vel, dir, knock * KNOCK_SCALE);
    if (c.health <= 0.0) {
        c.state = ROBOT_DYING;
        c.state_timer = 0.0;
    } else if (c.state != 4) {  // a lunge carries on
        c.state = 6;
        c.stagger = std::max(stun, MIN_STAGGER);
        c.state_timer = 0.0;
    }
    return true;
}

bool creature_strike(Creature& c, double damage, double stun, const Vec3& dir, double knock, bool heavy,
                     bool piercing) {
    const bool open = (c.state >= 2 && c.state <= 6) || (c.subtype == FOE_KRUIPER && c.state == 9);
    if (!open) return false;
    const bool bat = c.subtype == FOE_VLEERMUIS;
    if (c.subtype == FOE_KEVER && c.guard > 0.0) {
        if (piercing) {
            c.guard = 0.0;
        } else {
            damage *= 0.25;
        }
    }
    if (c.subtype == FOE_WACHTER && facing_front(c, dir) && !piercing) {
        c.hit_flash = BLOCK_FLASH;
        return false;
    }
    if (c.subtype == FOE_RIDDER && c.guard > 0.0 && (c.state == 2 || c.state == 3) && facing_front(c, dir)) {
        if (heavy) {
            c.guard = 0.0;
            c.state = 6;
            c.state_timer = 0.0;
            c.stagger = 1.6;
            c.hit_flash = 0.12;
        } else {
            c.hit_flash = BLOCK_FLASH;
        }
        return false;
    }
    c.health -= damage;
    c.hit_flash = HIT_FLASH;
    if (!bat) push(c.vel, dir, knock * KNOCK_SCALE);
    if (c.health <= 0.0) {
        c.state = CREATURE_DYING;
        c.state_timer = 0.0;
        return true;
    }
    if (c.state != 4 || bat) {
        c.state = 6;
        c.state_timer = 0.0;
        c.stagger = std::max(stun, bat ? 0.9 : MIN_STAGGER);
    }
    return true;
}

bool water_strike(Creature& c, double damage, const Vec3& dir, bool heavy) {
    if (c.state < 2 || c.state > 7) return false;
    if (c.subtype == FOE_SIDDERAAL) {
        const bool open = c.state == 5 || c.state == 6 || (c.state == 4 && c.charge > 1.0);
        if (!open) return false;
    } else if (c.subtype == FOE_SCHELPWACHTER) {
        const bool opened = c.state == 4 || c.state == 5 || (c.state == 3 && c.state_timer > 0.35);
        if (c.state == 7) {
            damage *= 1.5;
        } else if (!opened) {
            c.clang = 1;
            c.hit_flash = BLOCK_FLASH;
            if (!heavy) return false;
            c.state = 7;  // flipped over
            c.state_timer = 0.0;
            return true;
        }
    } else {
        push(c.vel, dir, 1.5);
    }
    if (damage <= 0.0) return false;
    c.health -= damage;
    c.hit_flash = HIT_FLASH;
    if (c.health <= 0.0) {
        c.state = WATER_DYING;
        c.state_timer = 0.0;
    }
    return true;
}

bool brawler_strike(Creature& c, double damage, double stun, const Vec3& dir, double knock, bool heavy) {
    if (c.state < 2 || c.state > 7) return false;
    const std::uint8_t k = brawler_kind(c.subtype);
    const bool guarded = !(vec::dot(c.facing, dir) >= UNGUARDED || heavy);
    if (guarded && (c.state == 2 || c.state == 5 || c.state == 6)) {
        bool counter = k == FOE_DUELIST;
        if (k == FOE_SWORDSMAN && c.state == 2) {
            ++c.guarded_count;
            counter = c.guarded_count % 3 == 0;
        }
        if (counter) {
            c.countered = 1;
            c.state = 6;
            c.state_timer = 0.0;
            return false;
        }
    }
    if (c.exposed > 0.0) {
        damage *= EXPOSED_FACTOR;
        c.exposed = 0.0;
    }
    c.health -= damage;
    ++c.hits_taken;
    c.hit_flash = HIT_FLASH;
    push(c.vel, dir, knock * KNOCK_SCALE * brawler_knock_factor(c.subtype));
    if (c.health <= 0.0) {
        c.state = BRAWLER_DYING;
        c.state_timer = 0.0;
        return true;
    }
    const bool brute = k == FOE_BRUTE;
    if (c.state == 4 || (brute && c.state == 3) || (brute && !heavy)) return true;
    c.state = 7;
    c.state_timer = 0.0;
    c.stagger = (heavy && k == FOE_DUELIST) ? 1.1 : std::max(stun, MIN_STAGGER);
    return true;
}

// What the robot's own step reports; its behaviour comes with its module,
// until then it stands and reports nothing.
struct RobotStep {
    bool attacks = false;
    Vec3 attack_dir{0.0};
    bool entered_windup = false;
    bool ready_again = false;
    bool died = false;
};

RobotStep robot_step(Creature&, double, const Vec3&, bool, std::span<const RunSolid>, const MoverParams&) {
    return RobotStep{};
}

// The creature, water and brawler bodies fill their whole report in their own
// steps, which come with their modules; until then they report no attack.
FoeStepReport body_step(Creature&, double, const Vec3&, bool, std::span<const RunSolid>) {
    return FoeStepReport{};
}

}  // namespace

Creature Creature::from_spawn(const AmbushSpawn& spawn, std::size_t index_in_room) {
    Creature c;
    c.kind = body_of(spawn.kind);
    c.subtype = spawn.kind;
    c.spawn = spawn.point;
    c.home = spawn.point;
    if (c.kind == BODY_WATER) {
        c.swim_phase = 0.37 * spawn.point.x + 0.61 * spawn.point.z + 2.17 * static_cast<double>(index_in_room);
    }
    if (c.kind == BODY_BRAWLER) c.profile = brawler_profile(spawn.kind);
    c.reset();
    return c;
}

void Creature::reset() {
    state = 0;
    state_timer = 0.0;
    pos = spawn;
    max_health = full_health(kind, subtype);
    health = max_health;
    if (kind == BODY_CREATURE) {
        home = spawn;
        guard = (subtype == FOE_KEVER || subtype == FOE_RIDDER) ? 1.0 : 0.0;
        scale = 1.0;
        if (subtype == FOE_KRUIPER) {
            state = 7;  // buried: rises from below its spawn point
            pos.y -= 1.0;
        }
    } else if (kind == BODY_WATER) {
        pos = home;
        if (subtype == FOE_KWALMIJN) state = 2;
    }
}

Box Creature::hit_box() const {
    const BoxShape s = box_shape(*this);
    // Widths and heights are positive, so the corners come out ordered.
    return Box{Vec3{pos.x - s.w, s.base, pos.z - s.w}, Vec3{pos.x + s.w, s.base + s.h, pos.z + s.w}};
}

bool Creature::take_strike(double damage, double stun, Vec3 dir, double knock, bool heavy, bool piercing) {
    switch (kind) {
        case BODY_ROBOT: return robot_strike(*this, damage, stun, dir, knock);
        case BODY_CREATURE: return creature_strike(*this, damage, stun, dir, knock, heavy, piercing);
        case BODY_WATER: return water_strike(*this, damage, dir, heavy);
        default: return brawler_strike(*this, damage, stun, dir, knock, heavy);
    }
}

bool Creature::take_stun_blow(double damage, Vec3 dir, bool staggers) {
    if (kind != BODY_BRAWLER) return take_strike(damage, staggers ? 0.35 : 0.0, dir, 0.1, false, false);
    if (state < 2 || state > 7) return false;
    health -= damage;
    hit_flash = 0.12;
    exposed = EXPOSED_TIME;
    push(vel, dir, 0.8 * brawler_knock_factor(subtype));
    if (health <= 0.0) {
        state = BRAWLER_DYING;
        state_timer = 0.0;
        return true;
    }
    if (staggers && state != 4 && brawler_kind(subtype) != FOE_BRUTE) {
        state = 7;
        stagger = 0.4;
        state_timer = 0.0;
    }
    return true;
}

FoeStepReport Creature::step(double dt, const Vec3& player, bool engaged, std::span<const RunSolid> solids) {
    if (kind != BODY_ROBOT) return body_step(*this, dt, player, engaged, solids);
    const RobotStep r = robot_step(*this, dt, player, engaged, solids, ROBOT_MOVER_PARAMS);
    FoeStepReport report;
    report.attack = r.attacks ? ATTACK_SWING : ATTACK_NONE;
    if (r.attacks) {
        report.origin = pos;
        report.direction = r.attack_dir;
    }
    report.reach = ROBOT_REACH;
    report.cone = ROBOT_CONE;
    report.damage = ROBOT_DAMAGE;
    report.windup_started = r.entered_windup ? 1 : 0;
    report.ready_again = r.ready_again ? 1 : 0;
    report.died = r.died ? 1 : 0;
    return report;
}

std::uint8_t Creature::dead_state() const {
    switch (kind) {
        case BODY_ROBOT: return ROBOT_DEAD;
        case BODY_CREATURE: return CREATURE_DEAD;
        case BODY_WATER: return WATER_DEAD;
        default: return BRAWLER_DEAD;
    }
}

}  // namespace mirt::core::temple
