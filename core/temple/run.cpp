// A temple run: its creation, the order of one frame's phases, and its lines and events.
#include "core/temple/run.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <variant>

#include "core/base/panic.h"

namespace mirt::core::temple {

namespace {

constexpr double FLINCH_FADE = 0.9;   // s until a flinch's strength drops to 0
constexpr double SHAKE_LOOSE = 0.25;  // s of frozen time a button press shakes off

// The tuning of an arena's fight by its kind: values of kind 0, then of any other kind.
constexpr std::array<double, ARENA_TUNING_COUNT> tuning_of(std::uint8_t kind) {
    const bool first = kind == 0;
    const double a = first ? 4.0 : 3.5;
    return {first ? 0.6 : 0.45, first ? 1.2 : 1.0, a, first ? 7.0 : 6.0, first ? 3.0 : 2.8, first ? 4.5 : 4.2,
            5.0, first ? 0.75 : 0.6, first ? 1.6 : 1.3, a, first ? 0.32 : 0.42, 8.0, 0.0,
            1.0, 0.0, 0.0, 1.0, a};
}

constexpr double WALL_MARGIN = 1.0;  // m around an arena's floor that still walls it
constexpr double WALL_TOLERANCE = 1e-6;
constexpr double WALL_BAND_LOW = 0.05;
constexpr double WALL_BAND_HIGH = 1.6;
constexpr double WALL_BOTTOM = -0.5;
constexpr double ICICLE_CLEARANCE = 0.5;  // m a landing top lies below the icicle
constexpr double CHEST_OPENED_LONG_AGO = 10.0;
constexpr double CLEARED_LONG_AGO = 99.0;
constexpr double LEVER_LONG_PULLED = 99.0;
constexpr std::uint32_t HEART_CONTAINER_HEALTH = 12;
constexpr double TWO_PI = 2.0 * std::numbers::pi;

// A saved fraction within 0..1; anything not finite is 0.
double saved_fraction(double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; }

// A saved angle within [0, 2 pi); anything not finite is 0.
double saved_angle(double v) {
    if (!std::isfinite(v)) return 0.0;
    const double a = std::fmod(v, TWO_PI);
    return a < 0.0 ? a + TWO_PI : a;
}

}  // namespace

void index_beyond(std::uint64_t index, std::size_t size) {
    panic("temple run: index " + std::to_string(index) + " beyond a list of " + std::to_string(size));
}

// [SECTION] Fighting state

void MeleeDefence::reset_to_rest() {
    lock_target.reset();
    phase = MELEE_REST;
    combo_step = 0;
    swing_timer = 0.0;
    recovery_timer = 0.0;
    guard = 0;
    dodge_state = DODGE_IDLE;
    dodge_timer = 0.0;
}

ArenaState ArenaState::make(const ArenaDef& def, std::span<const RunSolid> fixed, std::uint64_t seed) {
    ArenaState a;
    a.seed = seed;
    a.tuning = tuning_of(def.fighter_tier);
    const Box& area = def.bounds;
    const double floor = area.min.y;
    for (const RunSolid& s : fixed) {
        const Box& b = s.box;
        const bool beside = b.max.x > area.min.x - WALL_MARGIN + WALL_TOLERANCE &&
                            b.min.x < area.max.x + WALL_MARGIN - WALL_TOLERANCE &&
                            b.max.z > area.min.z - WALL_MARGIN + WALL_TOLERANCE &&
                            b.min.z < area.max.z + WALL_MARGIN - WALL_TOLERANCE;
        const bool in_band = b.max.y > floor + WALL_BAND_LOW && b.min.y < floor + WALL_BAND_HIGH;
        if (beside && in_band && b.min.y > floor + WALL_BOTTOM) a.local_walls.push_back(b);
    }
    return a;
}

// [SECTION] Creation

TempleRun::TempleRun(TempleLevel lvl) : level(std::move(lvl)) {
    const TempleLevel& l = level;
    for (const SolidBox& s : l.zudadi) {
        if (s.solid == 1) fixed_zudadi.push_back(RunSolid{OWNER_SOLID, 0, s.box});
    }
    for (std::size_t a = 0; a < l.arenas.size(); ++a) {
        arenas.push_back(ArenaState::make(l.arenas[a], fixed_zudadi, ARENA_SEED + a));
    }

    for (const Torch& t : l.torches) torch_states.push_back(TorchState{t.flame, 0.0, t.kind, t.kind != 2});
    door_states.resize(l.doors.size());
    for (std::size_t d = 0; d < l.doors.size(); ++d) {
        // A door held shut only while its arena fights starts open.
        if (l.doors[d].condition.kind == CONDITION_ARENA_IDLE) door_states[d].open = 1.0;
    }
    barricade_states.resize(l.barricades.size());
    platform_sink.resize(l.platforms.size());
    for (const Pot& p : l.pots) pot_states.push_back(PotState{p.point, 0.0, 0, 0});
    for (std::size_t a = 0; a < l.ambush_triggers.size(); ++a) {
        const std::vector<AmbushSpawn>& spawns = l.ambush_triggers[a].spawns;
        for (std::size_t i = 0; i < spawns.size(); ++i) {
            creatures.push_back(Creature::from_spawn(spawns[i], i));
            creature_ambush.push_back(a);
        }
    }
    ambush_states.resize(l.ambush_triggers.size());
    chests.assign(l.chests.size(), ChestState{CHEST_OPENED_LONG_AGO, false});
    shards_taken.resize(l.shards.size());
    for (const Boss& b : l.bosses) bosses.push_back(BossState::make(b.data));
    bosses_started.resize(l.bosses.size());
    bosses_done.resize(l.bosses.size());
    zones_visited.resize(l.zones.size());

    icicle_states.resize(l.icicles.size());
    floor_states.resize(l.crumbling_floors.size());
    for (const Vec3& p : l.ice_block_starts) ice_blocks.push_back(IceBlock{0, Vec3{0.0}, p, 0.0, Vec3{0.0}});
    plate_pressed.resize(l.pressure_plates.size());
    lever_states.resize(l.levers.size());
    lever_barrier_states.resize(l.lever_barriers.size());
    for (const Mirror& m : l.mirrors) mirror_states.push_back(MirrorState{1.0, m.start_step});
    target_cooldowns.resize(l.light_targets.size());
    // Icicles land on the fixed boxes and on the chests that stand from the start.
    std::vector<Box> grounds;
    for (const RunSolid& s : fixed_zudadi) grounds.push_back(s.box);
    for (std::uint64_t c = 0; c < l.chests.size(); ++c) {
        if (chest_solid(c)) grounds.push_back(chest_box(l.chests[c]));
    }
    for (const Icicle& icicle : l.icicles) {
        // The highest top under the icicle, clearly below it.
        const Vec3& p = icicle.point;
        double ground = l.kill_floor_y;
        bool found = false;
        for (const Box& b : grounds) {
            const bool under = b.min.x <= p.x && p.x <= b.max.x && b.min.z <= p.z && p.z <= b.max.z;
            if (!under || !(b.max.y < p.y - ICICLE_CLEARANCE)) continue;
            if (!found || b.max.y > ground) ground = b.max.y;
            found = true;
        }
        icicle_ground.push_back(ground);
    }

    tide_level = l.start_tide;
    tide_target = l.start_tide;
    body.pos = l.start;

    // The platform sink depths are 0 and the clock is 0 here.
    for (std::size_t i = 0; i < l.platforms.size(); ++i) platform_centres.push_back(platform_position(i).centre());

    if (!l.intro_line.empty()) say_once(l.intro_line);
}

// [SECTION] Saved progress

void TempleRun::restore_core(const CoreProgress& core) {
    counterweight_progress[0] = saved_fraction(core.rails[0]);
    counterweight_progress[1] = saved_fraction(core.rails[1]);
    rotor_angle = saved_angle(core.angle);
    rotor_brake = core.stopped;
    tractor_target.reset();
    room = level.rooms.empty() ? 0 : std::min<std::uint64_t>(core.checkpoint, level.rooms.size() - 1);
    if (room < level.rooms.size()) {
        const Room& r = level.rooms[room];
        body = MoverBody{};
        body.pos = r.respawn;
        player_facing = r.facing;
    }
}

void TempleRun::restore_progress(const TempleProgress& p) {
    auto each = [](const std::vector<std::uint64_t>& indices, std::size_t size, auto&& apply) {
        for (const std::uint64_t i : indices) {
            if (i < size) apply(i);
        }
    };
    if (p.core && level.kind == LEVEL_CORE) restore_core(*p.core);

    each(p.chests, std::min(chests.size(), level.chests.size()), [&](std::uint64_t i) {
        chests[i].opened = true;
        switch (level.chests[i].item) {
            case 0: has_map = 1; break;
            case 1: has_compass = 1; break;
            case 2: has_grappling_hook = 1; break;
            case 3: has_blueprint = 1; break;
            case 8: has_mirror_shield = 1; break;
            case 9: has_tide_boots = true; break;
            default: break;  // crystals, keys and the heart container come with their own counters
        }
    });
    each(p.shards, shards_taken.size(), [&](std::uint64_t i) { shards_taken[i] = 1; });
    each(p.arenas, arenas.size(), [&](std::uint64_t i) {
        arenas[i].wave_timer = -1.0;
        arenas[i].phase = ARENA_CLEARED;
    });
    if (p.tide && !level.water_volumes.empty()) {
        tide_target = std::min<std::uint8_t>(*p.tide, 2);
        tide_level = tide_target;
    }
    pots_broken = p.crystals;
    small_keys = p.keys;
    big_key = p.boss_key ? 1 : 0;

    std::vector<std::uint64_t> beaten = p.bosses;
    if (beaten.empty() && p.boss_done) {
        for (std::uint64_t b = 0; b < bosses.size(); ++b) beaten.push_back(b);
    }
    each(beaten, std::min({bosses.size(), bosses_started.size(), bosses_done.size()}), [&](std::uint64_t i) {
        bosses_started[i] = 1;
        bosses_done[i] = 1;
        bosses[i].state = BOSS_DEFEATED_STATE[bosses[i].kind()];
    });

    each(p.lit, torch_states.size(), [&](std::uint64_t i) { torch_states[i].lit = true; });
    each(p.burned, barricade_states.size(), [&](std::uint64_t i) { barricade_states[i].state = BARRICADE_GONE; });
    each(p.cleared, ambush_states.size(), [&](std::uint64_t a) {
        ambush_states[a] = AmbushState{CLEARED_LONG_AGO, 1, 1};
        for (std::size_t c = 0; c < creatures.size(); ++c) {
            if (checked_at(creature_ambush, c) == a) creatures[c].state = creatures[c].dead_state();
        }
    });
    each(p.levers, lever_states.size(), [&](std::uint64_t i) { lever_states[i] = LeverState{LEVER_LONG_PULLED, 1}; });
    each(p.doors, std::min(door_states.size(), level.doors.size()), [&](std::uint64_t i) {
        if (level.doors[i].transient) return;  // it opens again by its condition
        door_states[i] = DoorState{1.0, 0.0, true, true};
    });
    if (p.heart_taken) {
        heart_container_taken = 1;
        hearts = HEART_CONTAINER_HEALTH;
        max_hearts = HEART_CONTAINER_HEALTH;
    }
}

bool TempleRun::main_boss_defeated() const {
    if (level.bosses.empty()) return false;
    std::size_t main = level.bosses.size() - 1;
    for (std::size_t b = level.bosses.size(); b-- > 0;) {
        if (level.bosses[b].carries_heart_container) {
            main = b;
            break;
        }
    }
    return main < bosses_done.size() && bosses_done[main] != 0;
}

TempleRun apply_progress(TempleRun run, const TempleProgress& progress) {
    run.restore_progress(progress);
    return run;
}

// [SECTION] Frame

void TempleRun::update(double dt, const TempleInput& raw) {
    if (!(dt > 0.0)) return;
    dt = std::min(dt, MAX_FRAME_STEP);
    clock += dt;

    for (Flinch& f : flinches) {
        f.life += dt;
        if (f.second != 0) f.second_timer += dt;
        if (f.strength > 0.0) {
            f.age += dt;
            if (f.age > FLINCH_FADE) f.strength = 0.0;
        }
    }

    // The tide and, in the Core Cathedral, the rotor and counterweights come
    // with their own phases.
    step_platforms(dt);
    if (step_down_timer(dt)) return;

    TempleInput input = raw;
    if (frozen > 0.0) {
        const bool shake = raw.jump_pressed || raw.light_pressed || raw.dodge_pressed || raw.interact_pressed;
        frozen = std::max(0.0, frozen - dt - (shake ? SHAKE_LOOSE : 0.0));
        input = TempleInput{};
        input.aim = raw.aim;
    }

    guarding = (input.block_held && has_mirror_shield && traverse.mode == Traverse::Free) ? 1 : 0;

    const std::vector<RunSolid> zudadi = solid_boxes();
    // Swimming comes with its own phase.
    step_traverse(dt, input, zudadi);

    // Air, melee, torches: their own phases.
    step_doors(dt);
    // Hazards, puzzles, creatures, arenas, Dezo, bosses, rewards and the
    // interact button: their own phases.
    track_rooms_and_exit();
}

// [SECTION] Bosses

void TempleRun::apply_boss_hook(std::uint64_t index) {
    const BossHit hit = checked_at(bosses, index).hook_hit();
    if (hit.event == HOOK_NOTHING) return;
    TempleEvent e;
    e.kind = static_cast<EventKind>(hit.event);
    e.point = hit.point;
    post(e);
    say_once(hit.text);
}

// [SECTION] Lines and events

void TempleRun::post(TempleEvent event) { events.push_back(event); }

void TempleRun::post(EventKind kind) {
    TempleEvent e;
    e.kind = kind;
    events.push_back(e);
}

void TempleRun::say(Text line) {
    std::erase(said_lines, line);
    said_lines.push_back(line);
    TempleEvent e;
    e.text = line;
    post(e);
}

void TempleRun::say_once(Text line) {
    if (std::find(said_lines.begin(), said_lines.end(), line) != said_lines.end()) return;
    said_lines.push_back(line);
    TempleEvent e;
    e.text = line;
    post(e);
}

}  // namespace mirt::core::temple
