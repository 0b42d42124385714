// The run's world: platforms, water, solid boxes, conditions, doors, going
// down and the respawn, rooms, hint zones and the way out.
//
// Sections: [SECTION] Platforms and water, [SECTION] Solid boxes,
// [SECTION] Conditions, [SECTION] Sinking and carry, [SECTION] Going down,
// [SECTION] Doors, [SECTION] Rooms and exit
#include "core/temple/run.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "core/base/num.h"
#include "core/base/panic.h"
#include "core/base/vec.h"
#include "core/temple/ray.h"

namespace mirt::core::temple {

namespace {

constexpr double TWO_PI = 2.0 * std::numbers::pi;

// Core Cathedral: the counterweight rails and the rotor's turning speed.
constexpr Vec3 COUNTERWEIGHT_FROM[2] = {Vec3{-22.0, 8.4, -23.0}, Vec3{22.0, 31.4, 8.0}};
constexpr Vec3 COUNTERWEIGHT_TO[2] = {Vec3{-22.0, 23.4, 8.0}, Vec3{22.0, 49.4, 39.0}};
constexpr double ROTOR_SPEED = 0.24;  // rad/s
constexpr double ROTOR_ALIGN_TOLERANCE = 0.2;

constexpr double FLOAT_CLEARANCE = 0.3;  // m a floating platform's top rides above the water
constexpr double TRACTOR_MIN_ALIGN = 0.72;
constexpr double TRACTOR_REACH = 38.0;
constexpr double TRACTOR_EYE = 1.2;

constexpr double SINK_DELAY = 0.35;
constexpr double SINK_RATE = 0.9;
constexpr double SINK_DEEPEST = 12.0;
constexpr double RISE_DELAY = 2.5;
constexpr double RISE_RATE = 1.6;

constexpr double RESPAWN_AT = DOWN_TIME / 2.0;
constexpr double RESPAWN_SWIM_DEPTH = 1.25;  // m of water over the feet that makes the player swim
constexpr double RESPAWN_UNDER_SURFACE = 1.2;
constexpr double ARENA_RESTART_COOLDOWN = 2.0;
constexpr std::uint64_t LEVER_TIMED_RELEASE = 2;

constexpr double PIT_PROBE = 0.2;  // m above the feet tested against the pits
constexpr std::uint32_t FALL_COST = 2;
constexpr double BARRICADE_FADE = 1.2;
constexpr double MIN_OPENING_TIME = 0.05;

constexpr double EXIT_REACH = 1.3;
constexpr double EXIT_REACH_UP = 1.5;

constexpr Text REFILL_LINE = "Phew, that was close. Your hearts are full again.";
constexpr Text ICE_MELTING_LINE = "The ice is melting!";

template <class T, class U>
void check_parallel(const std::vector<T>& run_list, const std::vector<U>& level_list, const char* what) {
    if (run_list.size() < level_list.size()) {
        panic(std::string("temple run: fewer ") + what + " states than the level has");
    }
}

// x += radius sin a, z -= radius cos a with a = 2 pi (t / period + phase).
void circle_offset(Vec3& centre, const Platform& p, double t) {
    const double a = TWO_PI * (t / p.p[1] + p.p[2]);
    centre.x += p.p[0] * std::sin(a);
    centre.z -= p.p[0] * std::cos(a);
}

// Eases from the base to the target and back once per period.
void shuttle_offset(Vec3& centre, const Platform& p, double t) {
    const double u = 0.5 - 0.5 * std::cos(TWO_PI * t / p.p[3]);
    const Vec3 target{p.p[0], p.p[1], p.p[2]};
    centre += (target - p.base) * u;
}

bool stands_on_platform(const MoverBody& body, std::uint64_t p) {
    return body.on_ground && body.ground.kind == GroundKind::Platform && body.ground.platform == p;
}

}  // namespace

// [SECTION] Platforms and water

double TempleRun::tide_surface(const WaterVolume& v) const {
    const double t = num::clamp(tide_level, 0.0, 2.0);
    return t <= 1.0 ? v.low + (v.mid - v.low) * t : v.mid + (v.high - v.mid) * (t - 1.0);
}

Box TempleRun::platform_position(std::uint64_t index) const {
    const Platform& p = checked_at(level.platforms, index);
    Vec3 centre = p.base;
    if (level.kind == LEVEL_CORE) {
        if (index < 2) {
            const double f = counterweight_progress[index];
            centre = COUNTERWEIGHT_FROM[index] + (COUNTERWEIGHT_TO[index] - COUNTERWEIGHT_FROM[index]) * f;
        } else if (p.kind == PLATFORM_SHUTTLE) {
            shuttle_offset(centre, p, rotor_angle / ROTOR_SPEED);
        } else if (p.kind != PLATFORM_FIXED && p.kind != PLATFORM_FLOATING) {
            circle_offset(centre, p, rotor_angle / ROTOR_SPEED);
        }
    } else if (p.kind == PLATFORM_FLOATING) {
        const auto volume = num::sat_cast<std::uint64_t>(p.p[0]);
        if (volume >= level.water_volumes.size()) panic("temple run: floating platform on a missing water volume");
        const double surface = tide_surface(level.water_volumes[volume]);
        centre.y = std::max(p.base.y, surface + FLOAT_CLEARANCE - p.half.y);
    } else {
        centre.y -= checked_at(platform_sink, index).depth;
        if (p.kind == PLATFORM_CIRCLE) circle_offset(centre, p, clock);
        if (p.kind == PLATFORM_SHUTTLE) shuttle_offset(centre, p, clock);
    }
    return Box{centre - p.half, centre + p.half};
}

std::optional<std::uint64_t> TempleRun::water_volume_at(const Vec3& point) const {
    for (std::size_t i = 0; i < level.water_volumes.size(); ++i) {
        const WaterVolume& v = level.water_volumes[i];
        const Box& b = v.box;
        if (point.x < b.min.x || point.x > b.max.x || point.z < b.min.z || point.z > b.max.z) continue;
        if (point.y >= b.min.y - 0.01 && point.y < std::min(b.max.y, tide_surface(v))) return i;
    }
    return std::nullopt;
}

std::optional<double> TempleRun::water_level_at(const Vec3& point) const {
    std::optional<double> best;
    for (const WaterVolume& v : level.water_volumes) {
        const Box& b = v.box;
        if (point.x < b.min.x || point.x > b.max.x || point.z < b.min.z || point.z > b.max.z) continue;
        if (point.y < b.min.y - 0.01 || point.y > b.max.y) continue;
        const double surface = std::min(tide_surface(v), b.max.y);
        if (!best || surface > *best) best = surface;
    }
    return best;
}

std::optional<std::uint64_t> TempleRun::tractor_aim(Vec3 aim) const {
    if (level.kind != LEVEL_CORE) return std::nullopt;
    aim = vec::normalise(aim);
    const Vec3 eye = body.pos + Vec3{0.0, TRACTOR_EYE, 0.0};
    double best = TRACTOR_MIN_ALIGN;
    std::optional<std::uint64_t> answer;
    const std::vector<RunSolid> all = solid_boxes();
    for (std::uint64_t p = 0; p < 2 && p < level.platforms.size(); ++p) {
        if (counterweight_progress[p] >= 1.0) continue;
        const Vec3 target = platform_position(p).centre() + Vec3{0.0, 0.8, 0.0};
        const Vec3 to = target - eye;
        const double d = vec::length(to);
        if (d > TRACTOR_REACH || d < 0.1) continue;
        const double r = vec::dot(aim, to / d);
        if (!(r > best)) continue;
        double nearest = d;
        for (const RunSolid& s : all) {
            if (s.owner == OWNER_PLATFORM && s.platform == p) continue;
            const RayEntry hit = ray_box_entry(s.box, eye, to / d, d);
            if (hit.hit) nearest = std::min(nearest, hit.t);
        }
        if (nearest >= d - 0.05) {
            answer = p;
            best = r;
        }
    }
    return answer;
}

// [SECTION] Solid boxes

Box chest_box(const Chest& chest) {
    const bool big = chest.size != 0;
    const double along = big ? 0.75 : 0.5;
    const double across = big ? 0.5 : 0.36;
    const double height = big ? 0.95 : 0.6;
    const bool along_z = std::abs(chest.facing.z) > 0.5;
    const double hx = along_z ? across : along;
    const double hz = along_z ? along : across;
    const Vec3& at = chest.position;
    return Box{Vec3{at.x - hx, at.y, at.z - hz}, Vec3{at.x + hx, at.y + height, at.z + hz}};
}

bool TempleRun::chest_solid(std::uint64_t chest) const {
    for (std::size_t a = 0; a < level.arenas.size(); ++a) {
        if (level.arenas[a].guarded_chest != chest) continue;
        if (a < arenas.size() && arenas[a].phase != ARENA_CLEARED) return false;
    }
    return true;
}

std::vector<RunSolid> TempleRun::solid_boxes() const {
    check_parallel(door_states, level.doors, "door");
    check_parallel(barricade_states, level.barricades, "barricade");
    check_parallel(floor_states, level.crumbling_floors, "crumbling floor");
    check_parallel(lever_states, level.levers, "lever");
    check_parallel(bosses, level.bosses, "boss");

    std::vector<RunSolid> out = fixed_zudadi;
    auto plain = [&](const Box& b) { out.push_back(RunSolid{OWNER_SOLID, 0, b}); };
    for (std::uint64_t p = 0; p < level.platforms.size(); ++p) {
        out.push_back(RunSolid{OWNER_PLATFORM, p, platform_position(p)});
    }
    for (std::size_t i = 0; i < level.doors.size(); ++i) {
        const Door& d = level.doors[i];
        const double f = door_states[i].open;
        if ((f >= 0.999 && d.open_gone) || (f <= 0.0 && d.closed_gone)) continue;
        plain(Box{d.closed.min + d.slide * f, d.closed.max + d.slide * f});
    }
    for (std::size_t i = 0; i < level.barricades.size(); ++i) {
        if (level.barricades[i].solid && barricade_states[i].state != BARRICADE_GONE) plain(level.barricades[i].box);
    }
    for (std::uint64_t c = 0; c < level.chests.size(); ++c) {
        if (chest_solid(c)) plain(chest_box(level.chests[c]));
    }
    for (std::size_t i = 0; i < level.crumbling_floors.size(); ++i) {
        if (floor_states[i].state != FLOOR_BROKEN) plain(level.crumbling_floors[i]);
    }
    for (const LeverBarrier& b : level.lever_barriers) {
        const LeverState& lever = checked_at(lever_states, b.lever);
        if (lever.pulled && lever.time >= b.start && lever.time < b.start + b.duration) plain(b.box);
    }
    for (const IceBlock& block : ice_blocks) {
        plain(Box{Vec3{block.pos.x - 0.95, block.pos.y, block.pos.z - 0.95},
                  Vec3{block.pos.x + 0.95, block.pos.y + 1.9, block.pos.z + 0.95}});
    }
    for (std::size_t i = 0; i < bosses.size(); ++i) {
        for (const Box& b : bosses[i].body_boxes()) plain(b);
        for (const Box& b : golem_standing_pillars(bosses[i], level.bosses[i].data)) plain(b);
    }
    return out;
}

// [SECTION] Conditions

bool TempleRun::condition_met(const TempleCondition& c) const {
    const std::uint64_t i = c.index;
    switch (c.kind) {
        case CONDITION_COUNTERWEIGHT_LOCKED:
            return level.kind == LEVEL_CORE && i < 2 && counterweight_progress[i] >= 1.0;
        case CONDITION_ROTOR_ALIGNED: {
            if (level.kind != LEVEL_CORE || !rotor_brake) return false;
            const double off = std::remainder(rotor_angle - std::numbers::pi / 2.0, TWO_PI);
            return std::abs(off) < ROTOR_ALIGN_TOLERANCE;
        }
        case CONDITION_NEVER: return false;
        case CONDITION_ALWAYS: return true;
        case CONDITION_TORCHES_LIT:
            return std::all_of(c.list.begin(), c.list.end(), [&](const TempleCondition& t) {
                return t.index < torch_states.size() && torch_states[t.index].lit;
            });
        case CONDITION_AMBUSH_CLEARED: return i < ambush_states.size() && ambush_states[i].cleared;
        case CONDITION_BOSS_BEATEN: return i < bosses_done.size() && bosses_done[i];
        case CONDITION_BARRICADE_GONE:
            return i < barricade_states.size() && barricade_states[i].state == BARRICADE_GONE;
        case CONDITION_DOOR_OPEN: return i < door_states.size() && door_states[i].open >= 1.0;
        case CONDITION_PLATE_PRESSED: return i < plate_pressed.size() && plate_pressed[i];
        case CONDITION_LEVER_PULLED: return i < lever_states.size() && lever_states[i].pulled;
        case CONDITION_LIGHT_TARGET_LIT: return i < target_cooldowns.size() && target_cooldowns[i] > 0.0;
        case CONDITION_SWORD_TAKEN: return sword_taken != 0;
        case CONDITION_TIDE_AT:
            return tide_target == c.param && std::abs(tide_level - c.param) < 1e-6;
        case CONDITION_ARENA_IDLE: return i >= arenas.size() || arenas[i].phase != ARENA_FIGHTING;
        case CONDITION_ARENA_CLEARED: return i < arenas.size() && arenas[i].phase == ARENA_CLEARED;
        case CONDITION_ALL:
            return std::all_of(c.list.begin(), c.list.end(), [&](const TempleCondition& s) { return condition_met(s); });
        case CONDITION_ANY:
            return std::any_of(c.list.begin(), c.list.end(), [&](const TempleCondition& s) { return condition_met(s); });
        default: return false;
    }
}

// Lock-on targets (creatures, bosses, arena members) come with the melee
// phases; until then nothing can be targeted.
std::optional<Vec3> TempleRun::target_point(std::uint64_t) const { return std::nullopt; }

// [SECTION] Sinking and carry

void TempleRun::step_platforms(double dt) {
    if (level.platforms.empty()) {
        platform_carry = Vec3{0.0};
        return;
    }
    for (std::uint64_t i = 0; i < level.platforms.size(); ++i) {
        if (level.platforms[i].kind != PLATFORM_FIXED) continue;
        PlatformSink& s = checked_at(platform_sink, i);
        if (stands_on_platform(body, i)) {
            s.stand += dt;
            s.away = 0.0;
            if (s.stand > SINK_DELAY) s.depth = std::min(SINK_DEEPEST, s.depth + SINK_RATE * dt);
        } else {
            s.stand = 0.0;
            s.away += dt;
            if (s.away > RISE_DELAY) s.depth = std::max(0.0, s.depth - RISE_RATE * dt);
        }
    }
    Vec3 carry{0.0};
    for (std::uint64_t p = 0; p < level.platforms.size(); ++p) {
        const Vec3 centre = platform_position(p).centre();
        if (stands_on_platform(body, p)) carry = centre - checked_at(platform_centres, p);
        checked_at(platform_centres, p) = centre;
    }
    platform_carry = carry;
}

// [SECTION] Going down

bool TempleRun::step_down_timer(double dt) {
    if (!(down_timer > 0.0)) return false;
    const double old = down_timer;
    down_timer = std::max(0.0, old - dt);
    if (!(old > RESPAWN_AT && down_timer <= RESPAWN_AT)) return false;
    respawn(dt);
    return true;
}

void TempleRun::respawn(double dt) {
    if (hearts == 0) {
        hearts = max_hearts;
        say(REFILL_LINE);
    }
    const Room& r = checked_at(level.rooms, room);
    body = MoverBody{};
    body.pos = r.respawn;
    player_facing = r.facing;
    player_defence.reset_to_rest();

    tractor_target.reset();
    jetpack_on = false;
    stick_burn_left = 0.0;
    frozen = 0.0;
    for (PlatformSink& s : platform_sink) s = PlatformSink{};
    traverse = TraverseMode{};

    for (std::size_t b = 0; b < bosses.size(); ++b) {
        if (checked_at(bosses_started, b) && !checked_at(bosses_done, b)) {
            bosses[b] = BossState::make(checked_at(level.bosses, b).data);
            bosses_started[b] = 0;
            // The leviathan's tide stage comes with its arena record.
        }
    }
    for (std::uint64_t a = 0; a < ambush_states.size(); ++a) {
        if (!ambush_states[a].triggered || ambush_states[a].cleared) continue;
        for (std::size_t c = 0; c < creatures.size(); ++c) {
            if (checked_at(creature_ambush, c) == a) creatures[c].reset();
        }
        ambush_states[a] = AmbushState{};
        attack_turn.reset();
    }
    for (ArenaState& arena : arenas) {
        if (arena.phase != ARENA_FIGHTING) continue;
        arena.wave = 0;
        arena.wave_timer = -1.0;
        arena.start_cooldown = ARENA_RESTART_COOLDOWN;
        arena.phase = ARENA_WAITING;
    }
    for (FloorState& f : floor_states) f = FloorState{};
    for (std::size_t l = 0; l < lever_states.size(); ++l) {
        if (checked_at(level.levers, l).kind == LEVER_TIMED_RELEASE) lever_states[l].pulled = 0;
    }
    for (IceBlock& block : ice_blocks) block.push_timer = 0.0;
    wind_push = Vec3{0.0};

    air = FULL_AIR;
    swimming = false;
    head_under = false;
    if (const auto surface = water_level_at(body.pos); surface && *surface - body.pos.y > RESPAWN_SWIM_DEPTH) {
        body.pos.y = *surface - RESPAWN_UNDER_SURFACE;
        swimming = true;
    }
    post(EventKind::Respawned);
    step_doors(dt);
}

void TempleRun::check_fall() {
    // Already going down: the fall has been counted (a body still falling
    // below the kill floor would otherwise restart the timer every frame).
    if (down_timer > 0.0) return;
    const Vec3 probe = body.pos + Vec3{0.0, PIT_PROBE, 0.0};
    const bool fell = body.pos.y < level.kill_floor_y ||
                      std::any_of(level.pits.begin(), level.pits.end(), [&](const Box& p) { return p.holds(probe); });
    if (!fell) return;
    if (!cutscene_active && !cheat_god) {
        hearts = hearts > FALL_COST ? hearts - FALL_COST : 0;
        post(EventKind::Hurt);
    }
    post(EventKind::Fell);
    down_timer = DOWN_TIME;
    traverse = TraverseMode{};
}

// [SECTION] Doors

void TempleRun::step_doors(double dt) {
    check_parallel(door_states, level.doors, "door");
    check_parallel(barricade_states, level.barricades, "barricade");
    for (TorchState& t : torch_states) t.timer += dt;
    for (PotState& p : pot_states) p.age += dt;
    for (ChestState& c : chests) c.timer += dt;

    for (std::uint64_t i = 0; i < level.doors.size(); ++i) {
        const Door& d = level.doors[i];
        DoorState& s = door_states[i];
        const bool signal = d.lock == LOCK_NONE
                                ? (d.condition.kind == CONDITION_NONE || condition_met(d.condition))
                                : s.unlocked;
        const double speed = dt / std::max(MIN_OPENING_TIME, d.opening_time);
        TempleEvent opening;
        opening.kind = EventKind::DoorOpening;
        opening.byte = d.sound;
        opening.index = i;
        if (d.transient) {
            s.timer = signal ? 0.0 : s.timer + dt;
            const double before = s.open;
            s.open = s.timer <= d.hold_time ? std::min(1.0, s.open + speed) : std::max(0.0, s.open - speed);
            if (before <= 0.0 && s.open > 0.0) post(opening);
        } else {
            if (signal && !s.opened) {
                s.opened = true;
                if (s.open < 1.0) {
                    post(opening);
                    if (d.line) say_once(*d.line);
                }
            }
            if (s.opened) s.open = std::min(1.0, s.open + speed);
        }
    }
    for (std::uint64_t i = 0; i < level.barricades.size(); ++i) {
        if (level.barricades[i].auto_release && barricade_states[i].state == BARRICADE_STANDING) release_barricade(i);
    }
    for (BarricadeState& b : barricade_states) {
        if (b.state != BARRICADE_RELEASED) continue;
        b.timer += dt;
        if (b.timer >= BARRICADE_FADE) b.state = BARRICADE_GONE;
    }
}

void TempleRun::release_barricade(std::uint64_t index) {
    const Barricade& b = checked_at(level.barricades, index);
    BarricadeState& s = checked_at(barricade_states, index);
    if (s.state != BARRICADE_STANDING) return;
    if (b.condition.kind != CONDITION_NONE && !condition_met(b.condition)) return;
    s.state = BARRICADE_RELEASED;
    s.timer = 0.0;
    TempleEvent e;
    e.kind = EventKind::BarricadeReleased;
    e.byte = b.ice;
    e.index = index;
    post(e);
    if (b.line) {
        say_once(*b.line);
    } else if (b.ice) {
        say_once(ICE_MELTING_LINE);
    }
}

// [SECTION] Rooms and exit

void TempleRun::track_rooms_and_exit() {
    const Vec3 feet = body.pos;
    if (body.on_ground) {
        const Vec3 probe = feet + Vec3{0.0, 0.1, 0.0};
        for (std::uint64_t r = 0; r < level.rooms.size(); ++r) {
            if (!level.rooms[r].box.holds(probe)) continue;
            if (r != room) {
                room = r;
                post(EventKind::RoomEntered);
            }
            break;
        }
    }

    const Vec3 probe = feet + Vec3{0.0, 0.5, 0.0};
    for (std::uint64_t z = 0; z < level.zones.size(); ++z) {
        const Zone& zone = level.zones[z];
        if (!zone.box.holds(probe)) continue;
        checked_at(zones_visited, z) = 1;
        if (current_zone == z) break;
        current_zone = z;
        TempleEvent e;
        e.kind = EventKind::ZoneEntered;
        e.text = zone.name;
        post(e);
        if (zone.locked_line && !has_grappling_hook) {
            say(*zone.locked_line);
        } else if (zone.line) {
            say_once(*zone.line);
        }
        break;
    }

    if (!exit_open) {
        const TempleCondition exit = level.exit_condition;
        if (exit.kind == CONDITION_NONE || condition_met(exit)) {
            exit_open = 1;
            post(EventKind::ExitOpened);
        }
        if (!exit_open) return;
    }
    if (!exit_reached) {
        const Vec3 d = feet - level.exit_point;
        if (std::hypot(d.x, d.z) < EXIT_REACH && std::abs(d.y) < EXIT_REACH_UP) {
            exit_reached = 1;
            post(EventKind::ExitReached);
        }
    }
}

}  // namespace mirt::core::temple
