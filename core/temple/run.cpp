// A temple run: its creation, the order of one frame's phases, and its lines and events.
#include "core/temple/run.h"

#include <algorithm>
#include <string>
#include <utility>
#include <variant>

#include "core/base/panic.h"

namespace mirt::core::temple {

namespace {

constexpr double FLINCH_FADE = 0.9;   // s until a flinch's strength drops to 0
constexpr double SHAKE_LOOSE = 0.25;  // s of frozen time a button press shakes off

// Creature kind of an ambush spawn kind.
std::uint8_t creature_kind_of(std::uint8_t spawn_kind) {
    if (spawn_kind == 0) return 0;
    if (spawn_kind <= 5) return 1;
    if (spawn_kind <= 8) return 2;
    return 3;
}

// Full health of a creature by its kind and subtype.
double full_health(std::uint8_t kind, std::uint8_t subtype) {
    switch (kind) {
        case 0: return 60.0;
        case 1:
            switch (subtype) {
                case 1: return 30.0;
                case 2: return 45.0;
                case 3: return 90.0;
                case 4: return 14.0;
                case 5: return 30.0;
                default: return 60.0;
            }
        case 2:
            switch (subtype) {
                case 6: return 50.0;
                case 7: return 60.0;
                default: return 8.0;
            }
        default:
            switch (subtype) {
                case 10: return 90.0;
                case 11: return 170.0;
                case 12: return 32.0;
                case 13: return 40.0;
                default: return 70.0;
            }
    }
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

Creature Creature::from_spawn(const AmbushSpawn& spawn) {
    Creature c;
    c.kind = creature_kind_of(spawn.kind);
    c.subtype = spawn.kind;
    c.spawn = spawn.point;
    c.home = spawn.point;
    c.reset();
    return c;
}

void Creature::reset() {
    state = 0;
    state_timer = 0.0;
    pos = spawn;
    max_health = full_health(kind, subtype);
    health = max_health;
    if (kind == 1) {
        home = spawn;
        guard = (subtype == 1 || subtype == 3) ? 1 : 0;
        scale = 1.0;
        if (subtype == 5) {
            state = 7;  // buried: rises from below its spawn point
            pos.y -= 1.0;
        }
    } else if (kind == 2) {
        pos = home;
    }
}

BossState BossState::make(const BossData& data) {
    BossState s;
    s.data = data;
    return s;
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

// [SECTION] Creation

TempleRun::TempleRun(TempleLevel lvl) : level(std::move(lvl)) {
    const TempleLevel& l = level;
    for (const Torch& t : l.torches) torch_states.push_back(TorchState{t.flame, 0.0, t.kind, t.kind == 1});
    door_states.resize(l.doors.size());
    barricade_states.resize(l.barricades.size());
    platform_sink.resize(l.platforms.size());
    for (const Pot& p : l.pots) pot_states.push_back(PotState{p.point, 0.0, 0, 0});
    for (std::size_t a = 0; a < l.ambush_triggers.size(); ++a) {
        for (const AmbushSpawn& s : l.ambush_triggers[a].spawns) {
            creatures.push_back(Creature::from_spawn(s));
            creature_ambush.push_back(a);
        }
    }
    ambush_states.resize(l.ambush_triggers.size());
    arenas.resize(l.arenas.size());
    for (const SolidBox& s : l.zudadi) {
        if (s.solid == 1) fixed_zudadi.push_back(RunSolid{OWNER_SOLID, 0, s.box});
    }
    chests.resize(l.chests.size());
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

    tide_level = l.start_tide;
    tide_target = l.start_tide;
    body.pos = l.start;

    // The platform sink depths are 0 and the clock is 0 here.
    for (std::size_t i = 0; i < l.platforms.size(); ++i) platform_centres.push_back(platform_position(i).centre());

    if (!l.intro_line.empty()) say_once(l.intro_line);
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
    // Free flight, climbing, the hook and swimming come with their own phases;
    // until then the player moves on foot in the free traverse mode only.
    if (!cheat_noclip && traverse.mode == Traverse::Free) step_on_foot(dt, input, zudadi);

    // Air, melee, torches: their own phases.
    step_doors(dt);
    // Hazards, puzzles, creatures, arenas, Dezo, bosses, rewards and the
    // interact button: their own phases.
    track_rooms_and_exit();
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
