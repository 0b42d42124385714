// Temple bosses: the fights of the shade, the worm, the Rime Giant and the
// Frost Wyvern, building the live record, sword and hook hits, hook points,
// the leviathan's arena and the dispatch of a frame to the kind's fight.
//
// Sections: [SECTION] Shade fight, [SECTION] Worm fight, [SECTION] Golem fight,
// [SECTION] Wyvern fight, [SECTION] Building, [SECTION] Hits, [SECTION] Hook,
// [SECTION] Step dispatch, [SECTION] Leviathan arena
#include "core/temple/boss.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/base/hash.h"
#include "core/base/panic.h"
#include "core/base/vec.h"

namespace mirt::core::temple {

namespace {

constexpr double WOUND_FLASH = 0.2;
constexpr Vec3 GOLEM_CHEST{0.0, 1.6, 0.0};
constexpr Vec3 SHADE_CHEST{0.0, 0.95, 0.0};
constexpr std::uint8_t WORM_HOOKABLE = 3;
constexpr std::uint8_t WORM_DOWN = 5;
constexpr std::uint8_t WORM_DYING = 8;
constexpr std::uint8_t GOLEM_STUNNED = 5;
constexpr std::uint8_t GOLEM_DYING = 8;
constexpr std::uint8_t GOLEM_PILLAR_STRENGTH = 2;
constexpr std::uint8_t WYVERN_KNOCKED_DOWN = 4;
constexpr std::uint8_t WYVERN_GROUNDED = 5;
constexpr std::uint8_t WYVERN_DYING = 12;
constexpr double WYVERN_FLOOR_HEALTH = 90.0;  // until enraged
constexpr std::uint8_t SHADE_STALK = 2;
constexpr std::uint8_t SHADE_CLOSE_IN = 3;
constexpr std::uint8_t SHADE_WIND_UP = 4;
constexpr std::uint8_t SHADE_FOLLOW_THROUGH = 5;
constexpr std::uint8_t SHADE_FLINCH = 7;
constexpr std::uint8_t SHADE_PARRIED = 8;
constexpr std::uint8_t SHADE_OFF_BALANCE = 9;
constexpr std::uint8_t SHADE_HURT = 10;
constexpr std::uint8_t SHADE_BACK_OFF = 11;
constexpr std::uint8_t SHADE_DYING = 15;
constexpr double SHADE_HOOK_COOLDOWN = 8.0;
constexpr double SHADE_HIT_FLASH = 0.22;
constexpr double SHADE_FRONT = 0.35;  // cosine: the player stands in front of him
constexpr std::uint32_t SHADE_OFF_BALANCE_HITS = 2;
constexpr double PARRY_REACH = 1.15;
constexpr double PARRY_HEIGHT = 0.85;
constexpr std::uint8_t LEVIATHAN_REELING = 6;
constexpr std::uint8_t LEVIATHAN_DEAD_START = 23;
constexpr std::array<std::size_t, 3> CRYSTAL_SPINE = {5, 9, 13};

constexpr std::uint32_t WORM_SEED = 17;
constexpr std::uint32_t GOLEM_SEED = 91;
constexpr std::uint32_t WYVERN_SEED = 7;
constexpr std::uint32_t SHADE_SEED = 0x5EED0D1;

constexpr Text WORM_HOOK_LINE = "Hit! He's down on the island. Strike him now!";
constexpr Text WYVERN_HOOK_LINE = "Hit! You pulled him out of the sky. Strike now!";
constexpr Text SHADE_HOOK_LINE = "Hit! He's off balance. Strike now!";
constexpr Text LEVIATHAN_HOOK_LINE = "The crystal shattered! He's reeling. There's his head, hit him!";

bool shade_hookable(const BossState& b, const ShadePart& s) {
    const bool state_ok = b.state == 2 || b.state == 3 || b.state == 6 || b.state == 7 || b.state == 11;
    return state_ok && s.hook_cooldown <= 0.0;
}

bool leviathan_hookable(const BossState& b, const LeviathanPart& l) {
    const bool state_ok = b.state == 2 || b.state == 3 || b.state == 5;
    return l.phase == 1 && state_ok && std::any_of(l.crystals.begin(), l.crystals.end(), [](auto c) { return c != 0; });
}

std::optional<std::size_t> first_crystal(const LeviathanPart& l) {
    for (std::size_t i = 0; i < l.crystals.size(); ++i) {
        if (l.crystals[i] != 0) return i;
    }
    return std::nullopt;
}

TempleEvent at(EventKind kind, const Vec3& point) {
    TempleEvent e;
    e.kind = kind;
    e.point = point;
    return e;
}

// The next draw of a boss's randomness, in [0, 1).
double draw_unit(std::uint32_t& rng) {
    rng = hash::xorshift32_step(rng);
    return static_cast<double>(rng % 10000) / 10000.0;
}

// What each kind's own fight reports for one frame. The fights come with
// their modules; until one is there its kind stands still and reports nothing.
struct WormStep {
    bool emerged = false, spat = false, rearing = false, lunge_aimed = false, died = false;
    std::vector<std::pair<Vec3, double>> strikes;
};
struct GolemStep {
    bool woke = false, charged = false, crashed = false, stomped = false, died = false;
    std::optional<std::size_t> pillar_destroyed;
    std::vector<BossStrike> strikes;
};
struct WyvernStep {
    bool enraged = false, breath_started = false, landed = false, died = false;
    std::optional<BeamRecord> reflection;
    std::optional<Vec3> struck;
    std::vector<BossStrike> strikes;
};
struct ShadeStep {
    std::vector<TempleEvent> events;
    bool died = false;
};
struct LeviathanStep {
    std::vector<BossStrike> strikes;
    std::vector<TempleEvent> events;
    std::optional<std::uint8_t> water_request;
    bool defeated = false;
};


// [SECTION] Shade fight

constexpr double SHADE_ENRAGED_BELOW = 75.0;
constexpr double SHADE_RUN_SPEED = 7.0;
constexpr double SHADE_MARGIN = 1.0;  // m inside the arena's walls
constexpr double SHADE_WIND_UP_QUICK = 0.42;
constexpr double SHADE_STALK_GAP = 4.2;
constexpr double SHADE_SWING_RANGE = 4.5;
constexpr double SHADE_CLOSE_RANGE = 2.1;
constexpr double SHADE_RUN_BEYOND = 3.0;
constexpr Text SHADE_ENRAGE_LINE = "He's getting faster... and watch out, he can get under the mirror!";
constexpr std::array<double, 8> SHADE_PLACE_TURNS = {0.0, 0.6, -0.6, 1.2, -1.2, 1.8, -1.8, 3.1};
constexpr std::array<double, 4> SHADE_STEER_TURNS = {0.45, 0.9, 1.35, 1.8};

struct ShadeTable {
    double wind_up, recovery, idle;
    std::uint8_t combo;
};
constexpr ShadeTable SHADE_CALM{0.62, 1.3, 1.1, 1};
constexpr ShadeTable SHADE_ENRAGED{0.42, 0.95, 0.7, 3};

Vec3 flat_unit(const Vec3& v, const Vec3& fallback) {
    const double len = std::hypot(v.x, v.z);
    return len > 1e-9 ? Vec3{v.x / len, 0.0, v.z / len} : fallback;
}

Vec3 turned(const Vec3& v, double a) {
    const double c = std::cos(a), sn = std::sin(a);
    return Vec3{v.x * c - v.z * sn, 0.0, v.z * c + v.x * sn};
}

// Turns `facing` toward `want` by at most `rate` x dt.
Vec3 turn_toward(const Vec3& facing, const Vec3& want, double rate, double dt) {
    const double from = std::atan2(facing.z, facing.x);
    const double to = std::atan2(want.z, want.x);
    double d = std::remainder(to - from, 2.0 * std::numbers::pi);
    if (d <= -std::numbers::pi) d += 2.0 * std::numbers::pi;
    const double a = from + std::clamp(d, -rate * dt, rate * dt);
    return Vec3{std::cos(a), 0.0, std::sin(a)};
}

Vec3 within(const ShadeArena& spec, Vec3 p) {
    const Box& a = spec.arena;
    p.x = std::clamp(p.x, std::min(a.min.x + SHADE_MARGIN, a.max.x - SHADE_MARGIN), a.max.x - SHADE_MARGIN);
    p.z = std::clamp(p.z, std::min(a.min.z + SHADE_MARGIN, a.max.z - SHADE_MARGIN), a.max.z - SHADE_MARGIN);
    return p;
}

bool hits_solid(const Box& b, std::span<const RunSolid> solids) {
    return std::any_of(solids.begin(), solids.end(), [&](const RunSolid& s) { return body_overlaps(b, s.box); });
}

// The shade's frame: his waiting events go out, his clocks run, his state
// machine decides, and he moves.
ShadeStep shade_step(BossState& b, ShadePart& s, double dt, const ShadeArena& spec, std::span<const RunSolid> solids,
                     std::vector<ShadeSwing>& swings) {
    ShadeStep r;
    r.events = std::move(s.events);
    s.events.clear();
    b.phase_timer += dt;
    b.hit_flash = std::max(0.0, b.hit_flash - dt);
    s.hook_cooldown = std::max(0.0, s.hook_cooldown - dt);
    s.vanish_cooldown = std::max(0.0, s.vanish_cooldown - dt);
    const Vec3& player = s.player.pos;
    if (s.player_prev) {
        const bool still = std::hypot(player.x - s.player_prev->x, player.z - s.player_prev->z) < 0.6 * dt;
        s.player_idle = still ? s.player_idle + dt : 0.0;
    }
    s.player_prev = player;

    const Vec3 chest = s.pos + SHADE_CHEST;
    if (!s.enrage_said && b.health < SHADE_ENRAGED_BELOW && b.state < SHADE_DYING) {
        s.enrage_said = true;
        s.vanish_now = true;
        r.events.push_back(at(EventKind::BossRoar, chest));
        TempleEvent line;
        line.text = SHADE_ENRAGE_LINE;
        r.events.push_back(line);
    }
    const ShadeTable& table = b.health < SHADE_ENRAGED_BELOW ? SHADE_ENRAGED : SHADE_CALM;
    const Vec3 to_player = flat_unit(player - s.pos, s.facing);
    const double player_dist = std::hypot(player.x - s.pos.x, player.z - s.pos.z);
    const Vec3 player_facing = flat_unit(s.player.facing, Vec3{0.0, 0.0, 1.0});
    const double t = b.phase_timer;
    auto enter = [&](std::uint8_t next) {
        const std::uint8_t from = b.state;
        b.state = next;
        b.phase_timer = 0.0;
        if (next == SHADE_WIND_UP && from != SHADE_WIND_UP && from != SHADE_FOLLOW_THROUGH) {
            s.swings_done = 0;
            s.strike_facing = s.facing;
        }
    };
    auto strike_now = [&](bool quick, std::uint8_t combo) {
        enter(SHADE_WIND_UP);
        s.quick = quick;
        s.combo_length = combo;
    };
    auto warp_to = [&](const Vec3& p) {
        s.pos = Vec3{p.x, spec.floor_y, p.z};
        s.body = MoverBody{};
    };

    Vec3 wish{0.0};
    bool run = false;
    bool still = false;  // no movement on this step
    switch (b.state) {
        case 0: still = true; break;
        case 1: {
            if (!s.placed) {
                s.placed = true;
                const Vec3 ahead = flat_unit(s.player.facing, Vec3{0.0, 0.0, 1.0});
                std::optional<Vec3> spot;
                for (const double a : SHADE_PLACE_TURNS) {
                    const Vec3 c = within(spec, player + 3.0 * turned(ahead, a));
                    const Box box{Vec3{c.x - 0.45, spec.floor_y + 0.1, c.z - 0.45},
                                  Vec3{c.x + 0.45, spec.floor_y + 1.9, c.z + 0.45}};
                    if (!hits_solid(box, solids)) {
                        spot = c;
                        break;
                    }
                }
                const Vec3 p = spot ? *spot : within(spec, player + 3.0 * ahead);
                warp_to(p);
                s.warp_point = s.pos;
            }
            s.facing = turn_toward(s.facing, flat_unit(player - s.pos, s.facing), 3.0, dt);
            if (t >= 2.4) {
                s.warp_point.reset();
                s.player_idle = 0.0;
                s.stalk_time = 0.0;
                r.events.push_back(at(EventKind::BossRoar, s.pos + SHADE_CHEST));
                enter(SHADE_STALK);
            }
            break;
        }
        case SHADE_STALK: {
            s.facing = turn_toward(s.facing, to_player, 8.0, dt);
            s.stalk_time += dt;
            Vec3 target = within(spec, Vec3{2.0 * spec.mirror.x - player.x, s.pos.y, 2.0 * spec.mirror.z - player.z});
            const Vec3 away = flat_unit(target - player, -to_player);
            if (std::hypot(target.x - player.x, target.z - player.z) < SHADE_STALK_GAP) {
                target = within(spec, player + SHADE_STALK_GAP * away);
            }
            const double d = std::hypot(target.x - s.pos.x, target.z - s.pos.z);
            if (d > 0.3) {
                wish = std::min(d / 1.5, 1.0) * flat_unit(target - s.pos, s.facing);
                run = d > SHADE_RUN_BEYOND;
            }
            const double threshold = s.player.attack_kind == 1 ? 0.12 : s.player.attack_kind == 2 ? 0.19 : 0.15;
            const bool answer = s.player.reeling || (s.player.phase == 0 && s.player.phase_time > threshold) ||
                                (s.player.phase == 1 && s.player.phase_time > 0.4);
            bool draw = false;
            if (!s.vanish_now && s.stalk_time > 1.5 && b.health < SHADE_ENRAGED_BELOW && s.vanish_cooldown <= 0.0) {
                draw = draw_unit(b.rng) < 0.6 * dt;
            }
            if (player_dist < SHADE_SWING_RANGE && answer && s.player.phase != 2) {
                strike_now(true, 1);
            } else if (s.vanish_now || draw) {
                s.vanish_now = false;
                s.vanish_cooldown = 7.5;
                enter(12);
                still = true;
            } else if (s.stalk_time > 6.5 || s.player_idle >= table.idle) {
                enter(SHADE_CLOSE_IN);
            }
            break;
        }
        case SHADE_CLOSE_IN:
            s.facing = turn_toward(s.facing, to_player, 8.0, dt);
            if (player_dist > SHADE_CLOSE_RANGE) {
                wish = to_player;
                run = player_dist > SHADE_RUN_BEYOND;
            }
            if (t >= 4.0) {
                s.stalk_time = 0.0;
                enter(SHADE_STALK);
            } else if (player_dist <= SHADE_CLOSE_RANGE) {
                strike_now(false, table.combo);
            }
            break;
        case SHADE_WIND_UP: {
            const double wind_up = s.quick ? SHADE_WIND_UP_QUICK : table.wind_up;
            if (t < 0.6 * wind_up) {
                s.strike_facing = turn_toward(s.strike_facing, to_player, 10.0, dt);
                if (player_dist > 1.8) wish = 0.8 * s.strike_facing;
            }
            s.facing = s.strike_facing;
            if (t >= wind_up) {
                swings.push_back(ShadeSwing{s.pos, s.strike_facing});
                wish = s.strike_facing;
                enter(SHADE_FOLLOW_THROUGH);
            }
            break;
        }
        case SHADE_FOLLOW_THROUGH:
            s.facing = s.strike_facing;
            if (t >= 0.22) {
                ++s.swings_done;
                if (s.swings_done < s.combo_length) {
                    enter(SHADE_WIND_UP);
                    b.phase_timer = 0.147;
                    s.quick = false;
                } else {
                    enter(6);
                }
            }
            break;
        case 6:
            if (t >= table.recovery) {
                s.player_idle = 0.0;
                s.stalk_time = 0.0;
                enter(SHADE_STALK);
            }
            break;
        case SHADE_FLINCH:
            s.facing = turn_toward(s.facing, to_player, 10.0, dt);
            if (t >= 0.35) strike_now(true, 1);
            break;
        case SHADE_PARRIED:
            s.facing = to_player;
            still = true;
            if (t >= 0.8) {
                warp_to(within(spec, player + 2.0 * player_facing));
                s.facing = flat_unit(player - s.pos, s.facing);
                strike_now(true, 1);
            }
            break;
        case SHADE_OFF_BALANCE:
            if (t >= 1.9) enter(SHADE_BACK_OFF);
            break;
        case SHADE_HURT:
            if (t >= 0.55) enter(SHADE_BACK_OFF);
            break;
        case SHADE_BACK_OFF:
            s.facing = turn_toward(s.facing, to_player, 8.0, dt);
            wish = -to_player;
            run = true;
            if (t >= 0.8) enter(SHADE_STALK);
            break;
        case 12:
            still = true;
            if (t >= 0.6) {
                const Vec3 behind = within(spec, player - 1.8 * player_facing);
                s.warp_point = Vec3{behind.x, spec.vanish_y, behind.z};
                enter(13);
            }
            break;
        case 13:
            still = true;
            if (t >= 1.25) {
                warp_to(s.warp_point ? *s.warp_point : s.pos);
                s.facing = flat_unit(player - s.pos, s.facing);
                enter(14);
            }
            break;
        case 14:
            s.facing = turn_toward(s.facing, to_player, 10.0, dt);
            if (t >= 0.35) {
                s.warp_point.reset();
                if (player_dist < 3.7) {
                    strike_now(true, 1);
                } else {
                    enter(SHADE_CLOSE_IN);
                }
            }
            break;
        case SHADE_DYING:
            still = true;
            if (t >= 2.6) {
                enter(16);
                r.died = true;
            }
            break;
        default: still = true; break;
    }
    if (b.state == 0 || b.state == SHADE_PARRIED || b.state == 12 || b.state == 13 || b.state >= SHADE_DYING) {
        still = true;
    }
    if (still) return r;

    // Steer round what stands in the way, then walk.
    const double len = std::hypot(wish.x, wish.z);
    if (len >= 0.05 && !solids.empty()) {
        auto clear = [&](const Vec3& dir) {
            const Vec3 c = s.pos + 0.8 * dir;
            return !hits_solid(Box{Vec3{c.x - 0.4, s.pos.y + 0.2, c.z - 0.4}, Vec3{c.x + 0.4, s.pos.y + 1.8, c.z + 0.4}},
                               solids);
        };
        const Vec3 dir = wish / len;
        if (!clear(dir)) {
            bool found = false;
            for (const double a : SHADE_STEER_TURNS) {
                for (const double side : {s.steer_side, -s.steer_side}) {
                    const Vec3 tried = turned(dir, side * a);
                    if (clear(tried)) {
                        wish = len * tried;
                        s.steer_side = side;
                        found = true;
                        break;
                    }
                }
                if (found) break;
            }
        }
    }
    MoverParams params = PLAYER_MOVER_PARAMS;
    params.run_speed = SHADE_RUN_SPEED;
    s.body.pos = s.pos;
    s.body.step(params, MoverInput{wish.x, wish.z, static_cast<std::uint8_t>(run ? 1 : 0), false, false}, dt, solids,
                Vec3{0.0});
    const Vec3 before = s.pos;
    s.pos = within(spec, s.body.pos);
    s.body.pos = s.pos;
    s.travelled += std::hypot(s.pos.x - before.x, s.pos.z - before.z);
    return r;
}

// [SECTION] Worm fight


constexpr double WORM_RISE = 7.0;  // m above its hole while it hovers

Vec3 in_island(const WormArena& spec, double x, double z, double margin) {
    const Box& i = spec.island;
    return Vec3{std::clamp(x, std::min(i.min.x + margin, i.max.x - margin), i.max.x - margin), i.max.y,
                std::clamp(z, std::min(i.min.z + margin, i.max.z - margin), i.max.z - margin)};
}

WormStep worm_step(BossState& b, WormPart& w, double dt, const Vec3& player, const WormArena& spec) {
    WormStep r;
    const double before = b.phase_timer;
    b.phase_timer += dt;
    b.hit_flash = std::max(0.0, b.hit_flash - dt);
    const Vec3& h = spec.holes[w.hole % 4];
    const Vec3 d = flat_unit(spec.centre - h, Vec3{0.0, 0.0, 1.0});
    const double t = b.phase_timer;
    auto enter = [&](std::uint8_t next) {
        b.state = next;
        b.phase_timer = 0.0;
    };
    switch (b.state) {
        case 1: {
            const double m = std::min(t / 1.3, 1.0);
            const double o = 0.8 * m;
            w.head = Vec3{h.x + d.x * o, h.y + WORM_RISE * m * (2.0 - m), h.z + d.z * o};
            if (t >= 1.3) {
                enter(2);
                w.spits_fired = 0;
                r.emerged = true;
            }
            break;
        }
        case 2: {
            const double sway = 0.35 * std::sin(1.7 * t);
            w.head = Vec3{h.x + d.x + sway * d.z, h.y + WORM_RISE, h.z + d.z - sway * d.x};
            if (w.spits_fired <= 2 && t >= 0.95 * (w.spits_fired + 1) - 0.4) {
                ++w.spits_fired;
                const double ox = (draw_unit(b.rng) - 0.5) * 2.4;
                const double oz = (draw_unit(b.rng) - 0.5) * 2.4;
                w.spits.push_back(WormSpit{w.head + 0.6 * d, in_island(spec, player.x + ox, player.z + oz, 0.5)});
                r.spat = true;
            }
            if (t >= 3.15) {
                enter(3);
                r.rearing = true;
            }
            break;
        }
        case WORM_HOOKABLE: {
            const double m = std::min(2.0 * t, 1.0);
            const double o = 1.0 - 1.6 * m;
            w.head = Vec3{h.x + d.x * o, h.y + WORM_RISE + 2.0 * m, h.z + d.z * o};
            if (t >= 2.2) {
                w.lunge_target = in_island(spec, player.x, player.z, 0.6);
                enter(4);
                r.lunge_aimed = true;
            }
            break;
        }
        case 4: {
            const Vec3 reared{h.x - d.x, h.y + 9.4, h.z - d.z};
            if (t < 0.7) {
                w.head = reared;
            } else {
                const double u = std::pow(std::min((t - 0.7) / 0.22, 1.0), 2.0);
                w.head = reared + (w.lunge_target + Vec3{0.0, 0.9, 0.0} - reared) * u;
                if (u >= 1.0 && before < 0.92) r.strikes.emplace_back(w.lunge_target, 2.4);
            }
            if (t >= 1.52) enter(6);
            break;
        }
        case WORM_DOWN:
            w.head = worm_island_point(w.hole, spec) + Vec3{0.0, 0.08 * std::sin(6.0 * t), 0.0};
            if (t >= 4.2) enter(6);
            break;
        case 6: {
            const Vec3 under{h.x, h.y - 1.5, h.z};
            w.head += (under - w.head) * std::min(t / 1.1, 0.25);
            if (t >= 1.1) enter(7);
            break;
        }
        case 7:
            w.head = h + Vec3{0.0, -3.0, 0.0};
            if (t >= 1.6) {
                w.hole = static_cast<std::uint8_t>((w.hole + static_cast<int>(std::floor(3.0 * draw_unit(b.rng))) + 1) % 4);
                enter(1);
            }
            break;
        case WORM_DYING:
            w.head.y -= 1.2 * dt;
            if (t >= 2.6) {
                enter(WORM_DYING + 1);
                r.died = true;
            }
            break;
        default: break;  // dormant or dead
    }
    if (b.state == WORM_DYING || b.state == WORM_DYING + 1) {
        w.spits.clear();
        return r;
    }
    std::vector<WormSpit> flying;
    for (WormSpit& g : w.spits) {
        g.age += dt;
        if (g.age >= g.flight) {
            r.strikes.emplace_back(g.to, 1.5);
        } else {
            flying.push_back(g);
        }
    }
    w.spits = std::move(flying);
    return r;
}

// [SECTION] Golem fight

constexpr MoverParams GOLEM_MOVER{1.6, 11.0, 24.0, 0.0, 30.0, 4.0, 0.0, 0.0, 1.1, 3.2};
constexpr double GOLEM_CHARGE_ACCEL = 80.0;
constexpr double GOLEM_MARK_RIPE = 0.9;  // s

std::vector<Box> standing(const GolemPart& g, const GolemArena& spec) {
    std::vector<Box> out;
    const std::size_t n = std::min(g.pillar_strength.size(), spec.pillars.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (g.pillar_strength[i] != 0) out.push_back(spec.pillars[i]);
    }
    return out;
}

// The first standing pillar overlapping the golem's box grown by `grow` in x
// and z, and, when `ahead` is given, lying ahead along it.
std::optional<std::size_t> pillar_at(const GolemPart& g, const GolemArena& spec, double grow,
                                     const std::optional<Vec3>& ahead) {
    const Box body{Vec3{g.pos.x - 1.1 - grow, g.pos.y, g.pos.z - 1.1 - grow},
                   Vec3{g.pos.x + 1.1 + grow, g.pos.y + 3.2, g.pos.z + 1.1 + grow}};
    const std::size_t n = std::min(g.pillar_strength.size(), spec.pillars.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (g.pillar_strength[i] == 0) continue;
        const Box& p = spec.pillars[i];
        const bool overlap = p.min.x < body.max.x && p.max.x > body.min.x && p.min.y < body.max.y &&
                             p.max.y > body.min.y && p.min.z < body.max.z && p.max.z > body.min.z;
        if (!overlap) continue;
        if (ahead && !(vec::dot(p.centre() - g.pos, *ahead) > 0.0)) continue;
        return i;
    }
    return std::nullopt;
}

// Ages the falling ice; what has fallen becomes a strike.
void age_marks(std::vector<IceMark>& marks, double dt, std::vector<BossStrike>& strikes) {
    std::vector<IceMark> kept;
    for (IceMark& m : marks) {
        m.age += dt;
        if (m.age >= GOLEM_MARK_RIPE) {
            strikes.push_back(BossStrike{m.at, 1.3, 2});
        } else {
            kept.push_back(m);
        }
    }
    marks = std::move(kept);
}

void tick_marks(const BossState& b, GolemPart& g, double dt, std::vector<BossStrike>& strikes) {
    if (b.state == GOLEM_DYING || b.state == GOLEM_DYING + 1) {
        g.marks.clear();
        return;
    }
    age_marks(g.marks, dt, strikes);
}

GolemStep golem_step(BossState& b, GolemPart& g, double dt, const Vec3& player, const GolemArena& spec,
                     std::span<const RunSolid> solids) {
    GolemStep r;
    b.phase_timer += dt;
    b.hit_flash = std::max(0.0, b.hit_flash - dt);
    g.attack_cooldown = std::max(0.0, g.attack_cooldown - dt);
    const double dist = std::hypot(player.x - g.pos.x, player.z - g.pos.z);
    const Vec3 u = dist < 1e-9 ? g.facing : Vec3{(player.x - g.pos.x) / dist, 0.0, (player.z - g.pos.z) / dist};
    const double t = b.phase_timer;
    auto enter = [&](std::uint8_t next) {
        b.state = next;
        b.phase_timer = 0.0;
    };
    std::vector<RunSolid> world(solids.begin(), solids.end());
    for (const Box& p : standing(g, spec)) world.push_back(RunSolid{OWNER_SOLID, 0, p});
    auto move = [&](const Vec3& wish, bool charge) {
        MoverParams params = GOLEM_MOVER;
        if (charge) params.ground_accel = GOLEM_CHARGE_ACCEL;
        g.body.pos = g.pos;
        g.body.step(params, MoverInput{wish.x, wish.z, static_cast<std::uint8_t>(charge ? 1 : 0), false, false}, dt,
                    world, Vec3{0.0});
        g.pos = g.body.pos;
        g.stride += std::hypot(g.body.vel.x, g.body.vel.z) * dt;
    };

    Vec3 wish{0.0};
    switch (b.state) {
        case 1:
            g.facing = turn_toward(g.facing, u, 2.0, dt);
            if (t >= 1.6) {
                enter(2);
                r.woke = true;
            }
            break;
        case 2:
            g.facing = turn_toward(g.facing, u, 2.5, dt);
            if (dist > 4.0) wish = u;
            if (g.attack_cooldown == 0.0 && t > 0.8) {
                if (b.health < 75.0 && draw_unit(b.rng) < 0.4) {
                    enter(7);
                } else {
                    enter(3);
                    g.charge_dir = u;
                }
            }
            break;
        case 3:
            if (t < 0.6) g.charge_dir = turn_toward(g.charge_dir, u, 4.0, dt);
            g.facing = g.charge_dir;
            if (t >= 1.0) {
                enter(4);
                g.struck_this_charge = false;
                r.charged = true;
            }
            break;
        case 4: {
            g.facing = g.charge_dir;
            const Vec3 before = g.pos;
            move(g.charge_dir, true);
            if (std::abs(player.y - g.pos.y) < 2.5 && dist < 1.8 && !g.struck_this_charge) {
                g.struck_this_charge = true;
                r.strikes.push_back(BossStrike{g.pos, 2.0, 3});
            }
            std::optional<std::size_t> hit = pillar_at(g, spec, 0.15, g.charge_dir);
            bool ended = false;
            if (!hit && b.phase_timer > 0.25 &&
                std::hypot(g.pos.x - before.x, g.pos.z - before.z) < 0.3 * GOLEM_MOVER.run_speed * dt) {
                hit = pillar_at(g, spec, 0.4, std::nullopt);
                if (!hit) {
                    enter(6);
                    ended = true;
                }
            }
            if (hit) {
                std::uint8_t& strength = g.pillar_strength[*hit];
                --strength;
                g.last_pillar = *hit;
                if (strength == 0) r.pillar_destroyed = *hit;
                enter(GOLEM_STUNNED);
                r.crashed = true;
                ended = true;
            }
            if (ended) {
                g.body.vel = Vec3{0.0};
            } else if (b.phase_timer >= 2.6) {
                enter(6);
            }
            tick_marks(b, g, dt, r.strikes);
            return r;
        }
        case GOLEM_STUNNED:
            if (t >= 3.5) enter(6);
            break;
        case 6:
            g.facing = turn_toward(g.facing, u, 1.5, dt);
            if (t >= 1.1) {
                enter(2);
                g.attack_cooldown = 0.8;
            }
            break;
        case 7:
            g.facing = turn_toward(g.facing, u, 2.0, dt);
            if (t >= 0.8) {
                r.stomped = true;
                r.strikes.push_back(BossStrike{g.pos, 3.2, 2});
                const Box& a = spec.arena;
                auto clamp_in = [&](double x, double z) {
                    return Vec3{std::clamp(x, std::min(a.min.x + 1.0, a.max.x - 1.0), a.max.x - 1.0), a.min.y,
                                std::clamp(z, std::min(a.min.z + 1.0, a.max.z - 1.0), a.max.z - 1.0)};
                };
                g.marks.push_back(IceMark{clamp_in(player.x, player.z), 0.0});
                for (int k = 0; k < 2; ++k) {
                    const double ox = (draw_unit(b.rng) - 0.5) * 7.0;
                    const double oz = (draw_unit(b.rng) - 0.5) * 7.0;
                    g.marks.push_back(IceMark{clamp_in(player.x + ox, player.z + oz), 0.0});
                }
                enter(6);
            }
            break;
        case GOLEM_DYING:
            if (t >= 2.4) {
                enter(GOLEM_DYING + 1);
                r.died = true;
            }
            break;
        default: break;  // dormant or dead
    }
    if (b.state != 0 && b.state != GOLEM_DYING + 1) move(wish, false);
    tick_marks(b, g, dt, r.strikes);
    return r;
}
// [SECTION] Wyvern fight

constexpr double WYVERN_ENRAGE_BELOW = 100.0;
constexpr double WYVERN_RAIN_EVERY = 6.0;  // s
constexpr std::size_t WYVERN_PERCHES = 4;

Vec3 perch_point(const WyvernArena& spec, std::uint64_t i) {
    return spec.perches[i % WYVERN_PERCHES] + Vec3{0.0, 1.5, 0.0};
}

void next_perch(BossState& b, WyvernPart& w, const WyvernArena& spec) {
    const double k = std::trunc(static_cast<double>(WYVERN_PERCHES - 1) * draw_unit(b.rng));
    w.perch = (w.perch + static_cast<std::uint64_t>(k) + 1) % WYVERN_PERCHES;
    w.move_from = w.pos;
    w.move_to = perch_point(spec, w.perch);
    b.state = 7;
    b.phase_timer = 0.0;
}

void start_circling(BossState& b, WyvernPart& w, const WyvernArena& spec) {
    b.state = 9;
    b.phase_timer = 0.0;
    w.circle_angle = std::atan2(w.pos.z - spec.centre.z, w.pos.x - spec.centre.x);
}

Vec3 in_arena(const WyvernArena& spec, double x, double z, double margin, double y) {
    const Box& a = spec.arena;
    return Vec3{std::clamp(x, std::min(a.min.x + margin, a.max.x - margin), a.max.x - margin), y,
                std::clamp(z, std::min(a.min.z + margin, a.max.z - margin), a.max.z - margin)};
}

WyvernStep wyvern_step(BossState& b, WyvernPart& w, double dt, const Vec3& player, bool shield_up,
                       const Vec3& player_facing, const WyvernArena& spec) {
    WyvernStep r;
    b.phase_timer += dt;
    b.hit_flash = std::max(0.0, b.hit_flash - dt);
    const Vec3 u = flat_unit(player - w.pos, w.facing);
    age_marks(w.marks, dt, r.strikes);
    if (w.enraged && b.state != WYVERN_DYING && b.state != WYVERN_DYING + 1) {
        w.rain_timer += dt;
        if (w.rain_timer >= WYVERN_RAIN_EVERY) {
            w.rain_timer = 0.0;
            w.marks.push_back(IceMark{in_arena(spec, player.x, player.z, 1.0, spec.floor_y), 0.0});
            for (int k = 0; k < 4; ++k) {
                const double ox = (draw_unit(b.rng) - 0.5) * 10.0;
                const double oz = (draw_unit(b.rng) - 0.5) * 10.0;
                w.marks.push_back(IceMark{in_arena(spec, player.x + ox, player.z + oz, 1.0, spec.floor_y), 0.0});
            }
        }
    }
    const double t = b.phase_timer;
    auto enter = [&](std::uint8_t next) {
        b.state = next;
        b.phase_timer = 0.0;
    };
    switch (b.state) {
        case 1:
            w.facing = turn_toward(w.facing, u, 2.0, dt);
            if (t >= 1.4) {
                enter(2);
                w.aim = Vec3{player.x, spec.floor_y, player.z};
            }
            break;
        case 2:
        case 3: {
            w.facing = turn_toward(w.facing, u, 1.5, dt);
            if (b.state == 2 && t < 0.8) w.aim = Vec3{player.x, spec.floor_y, player.z};
            const Vec3 head = w.pos + 2.0 * w.facing + Vec3{0.0, 1.0, 0.0};
            const bool in_zone = std::any_of(spec.sunspots.begin(), spec.sunspots.end(), [&](const Box& z) {
                return z.min.x <= player.x && player.x <= z.max.x && z.min.z <= player.z && player.z <= z.max.z;
            });
            const Vec3 own = flat_unit(player_facing, Vec3{0.0});
            const Vec3 to_head = flat_unit(head - player, own);
            if (in_zone && shield_up && vec::dot(own, to_head) > 0.8 && (b.state == 3 || t > 0.3)) {
                r.reflection = BeamRecord{player + Vec3{0.0, 1.2, 0.0}, head};
                w.move_from = w.pos;
                w.move_to = in_arena(spec, w.pos.x + 3.0 * w.facing.x, w.pos.z + 3.0 * w.facing.z, 2.0,
                                     spec.floor_y + 1.2);
                enter(WYVERN_KNOCKED_DOWN);
                break;
            }
            if (b.state == 2) {
                if (t >= 1.2) {
                    enter(3);
                    r.breath_started = true;
                    w.struck = false;
                }
                break;
            }
            const double d = std::hypot(player.x - w.aim.x, player.z - w.aim.z);
            if (d > 1e-6) {
                const double f = std::min(2.2 * dt, d) / d;
                w.aim.x += (player.x - w.aim.x) * f;
                w.aim.z += (player.z - w.aim.z) * f;
                w.aim.y += (spec.floor_y - w.aim.y) * f;
            }
            if (!w.struck && breath_hits_player(head.x, head.z, w.aim, player)) {
                w.struck = true;
                r.struck = head;
            }
            if (t >= 1.5) next_perch(b, w, spec);
            break;
        }
        case WYVERN_KNOCKED_DOWN: {
            const double m = std::pow(std::min(t / 0.9, 1.0), 2.0);
            w.pos = w.move_from + (w.move_to - w.move_from) * m;
            if (t >= 0.9) {
                enter(WYVERN_GROUNDED);
                r.landed = true;
            }
            break;
        }
        case WYVERN_GROUNDED:
            if (t >= 4.0) {
                enter(6);
                w.move_from = w.pos;
                if (!w.enraged && b.health < WYVERN_ENRAGE_BELOW) {
                    w.enraged = true;
                    r.enraged = true;
                }
            }
            break;
        case 6:
            w.pos.y = w.move_from.y + 3.0 * std::min(t, 1.0);
            if (t >= 1.0) {
                if (w.enraged) {
                    start_circling(b, w, spec);
                } else {
                    next_perch(b, w, spec);
                }
            }
            break;
        case 7: {
            const double k = std::min(t / 1.8, 1.0);
            const double m = 3.0 * k * k - 2.0 * k * k * k;
            w.pos.x = w.move_from.x + (w.move_to.x - w.move_from.x) * m;
            w.pos.z = w.move_from.z + (w.move_to.z - w.move_from.z) * m;
            w.pos.y = w.move_from.y + (w.move_to.y - w.move_from.y) * m + 16.0 * m * (1.0 - m);
            w.facing = flat_unit(w.move_to - w.move_from, w.facing);
            if (t >= 1.8) {
                w.pos = w.move_to;
                w.facing = flat_unit(spec.centre - w.pos, w.facing);
                if (!w.enraged && b.health < WYVERN_ENRAGE_BELOW) {
                    w.enraged = true;
                    enter(8);
                    r.enraged = true;
                } else {
                    enter(1);
                }
            }
            break;
        }
        case 8:
            if (t >= 1.5) start_circling(b, w, spec);
            break;
        case 9: {
            w.circle_angle += 0.55 * dt;
            const Vec3 target{spec.centre.x + 6.0 * std::cos(w.circle_angle), spec.floor_y + 7.0,
                              spec.centre.z + 6.0 * std::sin(w.circle_angle)};
            const Vec3 to = target - w.pos;
            const double d = vec::length(to);
            if (d > 1e-6) w.pos += to * (std::min(8.0 * dt, d) / d);
            w.facing = turn_toward(w.facing, u, 2.0, dt);
            if (t >= 3.5) enter(10);
            break;
        }
        case 10:
            w.facing = turn_toward(w.facing, u, 3.0, dt);
            if (t >= 0.8) {
                w.move_from = w.pos;
                w.move_to = Vec3{player.x, spec.floor_y + 1.0, player.z};
                w.struck = false;
                enter(11);
            }
            break;
        case 11: {
            const double m = std::min(t / 1.1, 1.0);
            w.pos.x = w.move_from.x + 1.6 * (w.move_to.x - w.move_from.x) * m;
            w.pos.z = w.move_from.z + 1.6 * (w.move_to.z - w.move_from.z) * m;
            w.pos.y = w.move_to.y + (w.move_from.y - w.move_to.y) * (2.0 * m - 1.0) * (2.0 * m - 1.0);
            if (!w.struck && vec::length(w.pos - (player + Vec3{0.0, 0.8, 0.0})) < 1.8) {
                w.struck = true;
                r.strikes.push_back(BossStrike{w.pos, 1.9, 3});
            }
            if (t >= 1.1) start_circling(b, w, spec);
            break;
        }
        case WYVERN_DYING:
            w.pos.y = std::max(w.pos.y - 2.0 * dt, spec.floor_y + 0.6);
            if (t >= 3.0) {
                enter(WYVERN_DYING + 1);
                r.died = true;
            }
            break;
        default: break;  // dormant or dead
    }
    if (b.state == WYVERN_DYING || b.state == WYVERN_DYING + 1) w.marks.clear();
    return r;
}

LeviathanStep leviathan_step(BossState&, LeviathanPart&, double, const Vec3&, const LeviathanArena&) { return {}; }

// States in which a blow passes through him.
bool shade_untouchable(std::uint8_t state) {
    return state <= 1 || state == SHADE_PARRIED || state == 12 || state == 13 || state >= SHADE_DYING;
}

}  // namespace

// [SECTION] Building

BossState BossState::make(const BossData& data) {
    BossState b;
    b.data = data;
    b.health = BOSS_MAX_HEALTH[data.index()];
    switch (data.index()) {
        case BOSS_WORM: {
            const WormArena& spec = std::get<WormArena>(data);
            WormPart w;
            w.head = spec.holes[w.hole];
            w.centre = spec.centre;
            b.part = w;
            b.rng = WORM_SEED;
            break;
        }
        case BOSS_GOLEM: {
            const GolemArena& spec = std::get<GolemArena>(data);
            GolemPart g;
            g.pos = spec.start;
            g.pillar_strength.assign(spec.pillars.size(), GOLEM_PILLAR_STRENGTH);
            b.part = g;
            b.rng = GOLEM_SEED;
            break;
        }
        case BOSS_WYVERN: {
            const WyvernArena& spec = std::get<WyvernArena>(data);
            WyvernPart w;
            w.pos = perch_point(spec, 0);
            w.move_from = w.pos;
            w.move_to = w.pos;
            w.facing = flat_unit(spec.centre - spec.perches[0], Vec3{0.0, 0.0, 1.0});
            b.part = w;
            b.rng = WYVERN_SEED;
            break;
        }
        case BOSS_SHADE: {
            ShadePart s;
            s.pos = std::get<ShadeArena>(data).start;
            s.home = s.pos;
            b.part = s;
            b.rng = SHADE_SEED;
            b.phase_timer = -1.0;
            break;
        }
        default: {
            // Dormant on the first point of its coil around the pit centre.
            const LeviathanArena& spec = std::get<LeviathanArena>(data);
            LeviathanPart l;
            l.head = Vec3{spec.pit_centre.x + 6.5, spec.pit_floor_y + 1.2, spec.pit_centre.z};
            l.spine.fill(l.head);
            b.part = l;
            break;
        }
    }
    return b;
}

double BossState::health_fraction() const { return std::clamp(health / BOSS_MAX_HEALTH[kind()], 0.0, 1.0); }

// [SECTION] Hits

std::optional<Vec3> BossState::take_sword_hit(double damage, Vec3 dir, bool heavy) {
    auto wound = [&] {
        health -= damage;
        hit_flash = WOUND_FLASH;
    };
    auto enter = [&](std::uint8_t next) {
        state = next;
        phase_timer = 0.0;
    };
    if (WormPart* w = std::get_if<WormPart>(&part)) {
        if (state != WORM_DOWN) return std::nullopt;
        wound();
        if (health <= 0.0) enter(WORM_DYING);
        return w->head;
    }
    if (GolemPart* g = std::get_if<GolemPart>(&part)) {
        if (state != GOLEM_STUNNED) return std::nullopt;
        wound();
        if (health <= 0.0) enter(GOLEM_DYING);
        return g->pos + GOLEM_CHEST;
    }
    if (WyvernPart* w = std::get_if<WyvernPart>(&part)) {
        if (state != WYVERN_GROUNDED) return std::nullopt;
        wound();
        if (!w->enraged) {
            health = std::max(health, WYVERN_FLOOR_HEALTH);
        } else if (health <= 0.0) {
            enter(WYVERN_DYING);
        }
        return w->pos;
    }
    if (ShadePart* s = std::get_if<ShadePart>(&part)) {
        if (!s->take_hit(*this, damage, dir, heavy)) return std::nullopt;
        return s->pos + SHADE_CHEST;
    }
    LeviathanPart& l = std::get<LeviathanPart>(part);
    if (state != 7 && state != 13 && state != 21) return std::nullopt;
    wound();
    l.window_damage += damage;
    const double floor = l.phase == 1 ? 200.0 : 100.0;
    if (l.phase < 3 && health <= floor) {
        health = floor;
        enter(l.phase == 1 ? 8 : 14);
        ++l.phase;
        l.window_damage = 0.0;
        l.announce = 1;
    } else if (health <= 0.0) {
        health = 0.0;
        enter(LEVIATHAN_DEAD_START);
        l.announce = 1;
    } else if (l.phase < 3 && l.window_damage >= (l.phase == 1 ? 34.0 : 50.0)) {
        l.window_damage = 0.0;
        enter(state == 7 ? 5 : state == 13 ? 10 : 22);
        l.announce = 1;
    }
    return l.head;
}

bool ShadePart::take_hit(BossState& b, double damage, const Vec3& dir, bool heavy) {
    if (shade_untouchable(b.state)) return false;
    const Vec3 flat{dir.x, 0.0, dir.z};
    const double len = vec::length(flat);
    const Vec3 to_player = len > 1e-9 ? -flat / len : facing;
    auto enter = [&](std::uint8_t next) {
        b.state = next;
        b.phase_timer = 0.0;
    };
    if (b.state != SHADE_OFF_BALANCE && !player.burning) {
        const bool in_front = vec::dot(facing, to_player) > SHADE_FRONT;
        if (!heavy || in_front) {
            TempleEvent e = at(EventKind::Guarded, pos + SHADE_CHEST);
            events.push_back(e);
            if (!heavy && in_front && (b.state == SHADE_STALK || b.state == SHADE_CLOSE_IN)) {
                parry_point = player.pos + PARRY_REACH * player.facing + Vec3{0.0, PARRY_HEIGHT, 0.0};
                enter(SHADE_PARRIED);
            } else if (b.state != SHADE_WIND_UP && b.state != SHADE_FOLLOW_THROUGH && b.state != SHADE_HURT &&
                       b.state != SHADE_BACK_OFF) {
                facing = to_player;
                enter(SHADE_FLINCH);
            }
            return false;
        }
    }
    b.health -= damage;
    b.hit_flash = SHADE_HIT_FLASH;
    ++hits_taken;
    if (b.health <= 0.0) {
        b.health = 0.0;
        enter(SHADE_DYING);
    } else if (b.state != SHADE_OFF_BALANCE || hits_taken >= SHADE_OFF_BALANCE_HITS) {
        enter(SHADE_HURT);
    }
    return true;
}

bool breath_hits_player(double hx, double hz, const Vec3& aim, const Vec3& p) {
    const double ax = aim.x - hx, az = aim.z - hz;
    const double l2 = ax * ax + az * az;
    if (l2 < 1e-9) return std::hypot(p.x - hx, p.z - hz) <= 1.0;
    const double t = std::clamp(((p.x - hx) * ax + (p.z - hz) * az) / l2, 0.0, 1.15);
    return std::hypot(p.x - (hx + t * ax), p.z - (hz + t * az)) <= 1.0 && p.y < aim.y + 3.0;
}

std::vector<Box> golem_standing_pillars(const BossState& boss, const BossData& spec) {
    const GolemPart* g = std::get_if<GolemPart>(&boss.part);
    const GolemArena* arena = std::get_if<GolemArena>(&spec);
    if (g == nullptr || arena == nullptr) return {};
    return standing(*g, *arena);
}

double shade_fade(const BossState& b) {
    if (b.kind() != BOSS_SHADE) return 1.0;
    const double t = b.phase_timer;
    switch (b.state) {
        case 0:
        case 13: return 0.0;
        case 1: return std::clamp(t / 2.4, 0.0, 1.0);
        case 12: return std::clamp(1.0 - t / 0.6, 0.0, 1.0);
        case 14: return std::clamp(t / 0.35, 0.0, 1.0);
        default: return 1.0;
    }
}

// [SECTION] Hook

BossHit BossState::hook_hit() {
    if (WormPart* w = std::get_if<WormPart>(&part)) {
        if (state != WORM_HOOKABLE) return {};
        state = WORM_DOWN;
        phase_timer = 0.0;
        w->head = worm_island_point(w->hole, std::get<WormArena>(data));
        return BossHit{static_cast<std::uint8_t>(EventKind::BossPulledDown), w->head, WORM_HOOK_LINE};
    }
    if (WyvernPart* w = std::get_if<WyvernPart>(&part)) {
        if (state != 9 && state != 10) return {};
        // Pulled down toward the floor inside the arena, falling from where it flew.
        const WyvernArena& spec = std::get<WyvernArena>(data);
        w->move_from = w->pos;
        w->move_to = Vec3{std::clamp(w->pos.x, spec.arena.min.x + 2.0, spec.arena.max.x - 2.0), spec.floor_y + 1.2,
                          std::clamp(w->pos.z, spec.arena.min.z + 2.0, spec.arena.max.z - 2.0)};
        state = WYVERN_KNOCKED_DOWN;
        phase_timer = 0.0;
        return BossHit{static_cast<std::uint8_t>(EventKind::BossImpact), w->pos, WYVERN_HOOK_LINE};
    }
    if (ShadePart* s = std::get_if<ShadePart>(&part)) {
        if (!shade_hookable(*this, *s)) return {};
        s->hook_cooldown = SHADE_HOOK_COOLDOWN;
        s->hits_taken = 0;
        state = SHADE_OFF_BALANCE;
        phase_timer = -0.5;  // off balance 2.4 s in all
        return BossHit{static_cast<std::uint8_t>(EventKind::BossImpact), s->pos + SHADE_CHEST, SHADE_HOOK_LINE};
    }
    if (LeviathanPart* l = std::get_if<LeviathanPart>(&part)) {
        if (!leviathan_hookable(*this, *l)) return {};
        l->crystals[*first_crystal(*l)] = 0;
        state = LEVIATHAN_REELING;
        phase_timer = 0.0;
        l->announce = 1;
        return BossHit{static_cast<std::uint8_t>(EventKind::Shatter), l->head, LEVIATHAN_HOOK_LINE};
    }
    return {};  // the golem cannot be hooked
}

std::optional<Vec3> BossState::hook_point() const {
    if (const WormPart* w = std::get_if<WormPart>(&part)) {
        if (state == WORM_HOOKABLE) return w->head + Vec3{0.0, 1.05, 0.3};
    } else if (const WyvernPart* w = std::get_if<WyvernPart>(&part)) {
        if (state == 9 || state == 10) return w->pos + Vec3{0.0, 0.9, 0.0};
    } else if (const ShadePart* s = std::get_if<ShadePart>(&part)) {
        if (shade_hookable(*this, *s)) return s->pos + 0.3 * s->facing + Vec3{0.0, 1.05, 0.0};
    } else if (const LeviathanPart* l = std::get_if<LeviathanPart>(&part)) {
        if (!leviathan_hookable(*this, *l)) return std::nullopt;
        const std::size_t i = CRYSTAL_SPINE[*first_crystal(*l)];
        if (i >= l->spine.size()) return std::nullopt;
        return l->spine[i] + Vec3{0.0, leviathan_radius(i) + 0.45, 0.0};
    }
    return std::nullopt;
}

double leviathan_radius(std::size_t i) {
    const double f = static_cast<double>(i) / static_cast<double>(SPINE_POINTS - 1);
    if (f < 0.15) return 0.95 + f * 0.2 / 0.15;
    return 1.15 - 0.9 * std::pow((f - 0.15) / 0.85, 1.3);
}

Vec3 worm_island_point(std::uint8_t hole, const WormArena& spec) {
    if (hole > 3) panic("temple boss: worm hole " + std::to_string(hole) + " beyond the four holes");
    const Box& island = spec.island;
    const double x0 = island.min.x + 0.9;
    const double x1 = island.max.x - 0.9;
    const double z0 = island.min.z + 0.9;
    const double z1 = island.max.z - 0.9;
    if (!(x0 <= x1) || !(z0 <= z1)) panic("temple boss: the worm's island is too small to land on");
    const Vec3& h = spec.holes[hole];
    return Vec3{std::clamp(h.x, x0, x1), island.max.y + 0.8, std::clamp(h.z, z0, z1)};
}

// [SECTION] Step dispatch

BossStepOutcome BossState::step(double dt, const Vec3& player, const BossData& spec, std::span<const RunSolid> solids,
                                bool shield_up, const Vec3& player_facing) {
    BossStepOutcome out;
    if (spec.index() != data.index()) return out;
    if (WormPart* w = std::get_if<WormPart>(&part)) {
        const WormStep r = worm_step(*this, *w, dt, player, std::get<WormArena>(spec));
        if (r.emerged) out.events.push_back(at(EventKind::BossEmerge, w->head));
        if (r.spat) out.events.push_back(at(EventKind::BossSpit, w->head));
        if (r.rearing) out.events.push_back(at(EventKind::BossRear, w->head));
        if (r.lunge_aimed) out.events.push_back(at(EventKind::BossSlam, w->lunge_target));
        for (const auto& [point, radius] : r.strikes) out.strikes.push_back(BossStrike{point, radius, 2});
        if (r.died) {
            out.events.push_back(at(EventKind::BossSinks, w->head));
            out.defeated = true;
        }
    } else if (GolemPart* g = std::get_if<GolemPart>(&part)) {
        const GolemArena& arena = std::get<GolemArena>(spec);
        const GolemStep r = golem_step(*this, *g, dt, player, arena, solids);
        const Vec3 chest = g->pos + GOLEM_CHEST;
        if (r.woke) out.events.push_back(at(EventKind::BossRoar, chest));
        if (r.charged) out.events.push_back(at(EventKind::EnemyAttack, chest));
        if (r.crashed) out.events.push_back(at(EventKind::BossImpact, chest));
        if (r.pillar_destroyed && *r.pillar_destroyed < arena.pillars.size()) {
            out.events.push_back(at(EventKind::Shatter, arena.pillars[*r.pillar_destroyed].centre()));
        }
        if (r.stomped) out.events.push_back(at(EventKind::BossSlam, g->pos));
        out.strikes = r.strikes;
        if (r.died) {
            out.events.push_back(at(EventKind::BossDeath, chest));
            out.defeated = true;
        }
    } else if (WyvernPart* w = std::get_if<WyvernPart>(&part)) {
        const WyvernStep r = wyvern_step(*this, *w, dt, player, shield_up, player_facing, std::get<WyvernArena>(spec));
        if (r.enraged) out.events.push_back(at(EventKind::BossRoar, w->pos));
        if (r.breath_started) out.events.push_back(at(EventKind::BreathStarted, w->pos + 2.0 * w->facing + Vec3{0.0, 1.0, 0.0}));
        if (r.reflection) {
            out.events.push_back(at(EventKind::ShieldCatch, r.reflection->from));
            out.beams.push_back(*r.reflection);
        }
        if (r.landed) out.events.push_back(at(EventKind::BossImpact, w->pos));
        if (r.struck) {
            out.struck_point = r.struck;
            out.struck = true;
        }
        out.strikes = r.strikes;
        if (r.died) {
            out.events.push_back(at(EventKind::BossDeath, w->pos));
            out.defeated = true;
        }
    } else if (ShadePart* s = std::get_if<ShadePart>(&part)) {
        ShadeStep r = shade_step(*this, *s, dt, std::get<ShadeArena>(spec), solids, out.swings);
        out.events = std::move(r.events);
        if (r.died) {
            out.events.push_back(at(EventKind::BossDeath, s->pos + SHADE_CHEST));
            out.defeated = true;
        }
    } else {
        LeviathanPart& l = std::get<LeviathanPart>(part);
        LeviathanStep r = leviathan_step(*this, l, dt, player, std::get<LeviathanArena>(spec));
        out.strikes = std::move(r.strikes);
        out.events = std::move(r.events);
        out.water_request = r.water_request;
        out.defeated = r.defeated;
    }
    return out;
}

std::vector<Box> BossState::body_boxes() const {
    std::vector<Box> out;
    if (const GolemArena* golem = std::get_if<GolemArena>(&data)) {
        const std::size_t n = std::min(parts.size(), golem->parts.size());
        for (std::size_t i = 0; i < n; ++i) {
            if (parts[i]) out.push_back(golem->parts[i]);
        }
    }
    return out;
}

// [SECTION] Leviathan arena

LeviathanArena leviathan_spec(std::uint64_t index) {
    LeviathanArena a;
    for (const double z : {50.0, 60.0, 70.0}) {
        a.perches.push_back(Vec3{-17.3, 24.0, z});
        a.perches.push_back(Vec3{17.3, 24.0, z});
    }
    for (const double x : {-8.0, 0.0, 8.0}) {
        a.perches.push_back(Vec3{x, 24.0, 42.7});
        a.perches.push_back(Vec3{x, 24.0, 77.3});
    }
    a.crystals = {Vec3{0.0, 29.0, 55.8}, Vec3{0.0, 36.8, 56.4}, Vec3{0.0, 39.5, 59.0}};
    a.arena = Box{Vec3{-20.0, -4.0, 40.0}, Vec3{20.0, 44.0, 80.0}};
    a.pit = Box{Vec3{-16.0, -4.0, 44.0}, Vec3{16.0, 0.0, 76.0}};
    a.pit_centre = Vec3{0.0, -4.0, 60.0};
    a.statue_base = Box{Vec3{-3.0, -4.0, 57.0}, Vec3{3.0, 30.0, 63.0}};
    a.pit_floor_y = -4.0;
    a.crown = Vec3{0.0, 36.6, 60.0};
    a.statue_top_y = 46.9;
    a.water_volume = index;
    a.tide_stage = 2;
    return a;
}

Vec3 leviathan_crown_landing(const LeviathanArena& spec) {
    const Vec3& c = spec.crown;
    const double diff = spec.statue_base.min.z - 2.0 - c.z;
    const double d = (std::abs(diff) < 1e-9 || diff < 0.0) ? -1.0 : 1.0;
    return Vec3{c.x, c.y + 0.7, c.z + 2.0 * d};
}

}  // namespace mirt::core::temple
