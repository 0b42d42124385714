// The box mover of temple bodies and the player's movement on foot: speed
// while swinging or guarding, ice, wading, the Tide Boots, the jetpack and the
// pushes of wind, platforms and currents; the grappling hook's anchors, its
// aim and the clear sight between two points; the traverse modes: climbing
// handholds, hanging from ledges and climbing up, firing the hook, being
// pulled to it and hanging from it, and the free flight of the cheat.
//
// Sections: [SECTION] Mover, [SECTION] On foot, [SECTION] Grappling hook,
// [SECTION] Climbing, [SECTION] Traverse modes
#include "core/temple/traverse.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/base/num.h"
#include "core/base/vec.h"
#include "core/temple/ray.h"
#include "core/temple/run.h"

namespace mirt::core::temple {

namespace {

constexpr double SUB_STEP = 0.2;       // m, longest sub-step of a sweep
constexpr double OVERLAP_SHRINK = 1e-6;
constexpr double LIFT = 1e-4;          // m left between a body and what it was lifted onto
constexpr double RELEASED_JUMP_GRAVITY = 1.9;
constexpr int RESOLVE_PASSES = 4;

const RunSolid* first_overlap(const Box& body, std::span<const RunSolid> zudadi) {
    for (const RunSolid& s : zudadi) {
        if (body_overlaps(body, s.box)) return &s;
    }
    return nullptr;
}

// Moves `value` toward `target` by at most `limit`.
double approach(double value, double target, double limit) {
    if (value < target) return std::min(target, value + limit);
    return std::max(target, value - limit);
}

}  // namespace

// [SECTION] Mover

bool body_overlaps(const Box& body, const Box& solid) {
    for (int a = 0; a < 3; ++a) {
        if (!(body.min[a] + OVERLAP_SHRINK < solid.max[a] && body.max[a] - OVERLAP_SHRINK > solid.min[a])) {
            return false;
        }
    }
    return true;
}

Box MoverBody::box(double half_width, double height) const {
    return Box{Vec3{pos.x - half_width, pos.y, pos.z - half_width},
               Vec3{pos.x + half_width, pos.y + height, pos.z + half_width}};
}

void MoverBody::step(const MoverParams& params, const MoverInput& input, double dt,
                     std::span<const RunSolid> zudadi, Vec3 carry) {
    jumped = false;
    landing_speed = 0.0;
    if (!(dt > 0.0)) return;
    if (carry != Vec3{0.0}) sweep(params.half_width, params.height, carry, zudadi, false);

    const double m = std::hypot(input.move_x, input.move_z);
    const double amount = std::min(m, 1.0);
    double target_x = 0.0;
    double target_z = 0.0;
    if (m >= 1e-9 && amount > 1e-6) {
        const double top = input.speed == 1 ? params.run_speed : params.walk_speed;
        target_x = input.move_x / m * amount * top;
        target_z = input.move_z / m * amount * top;
    }
    const double limit = (on_ground ? params.ground_accel : params.air_accel) * dt;
    vel.x = approach(vel.x, target_x, limit);
    vel.z = approach(vel.z, target_z, limit);

    coyote = on_ground ? params.coyote_time : std::max(0.0, coyote - dt);
    jump_buffer = input.jump_pressed ? params.jump_buffer_time : std::max(0.0, jump_buffer - dt);
    if (coyote > 0.0 && jump_buffer > 0.0 && params.jump_speed > 0.0) {
        coyote = 0.0;
        jump_buffer = 0.0;
        on_ground = false;
        ground = Ground{};
        jumped = true;
        vel.y = params.jump_speed;
    }

    if (vel.y > 0.0) {
        vel.y -= (input.jump_held ? 1.0 : RELEASED_JUMP_GRAVITY) * params.gravity * dt;
    } else {
        vel.y -= params.gravity * dt;
    }
    vel.y = std::max(vel.y, -MAX_FALL_SPEED);
    sweep(params.half_width, params.height, vel * dt, zudadi, true);
}

void MoverBody::sweep(double half_width, double height, Vec3 displacement,
                      std::span<const RunSolid> zudadi, bool track_ground) {
    const double largest =
        std::max({std::abs(displacement.x), std::abs(displacement.y), std::abs(displacement.z)});
    const int n = std::max(1, num::sat_cast<int>(std::ceil(largest / SUB_STEP)));
    const Vec3 sub = displacement / static_cast<double>(n);
    const bool started_on_ground = on_ground;
    std::optional<Ground> contact;

    if (displacement.y != 0.0) {
        for (int k = 0; k < n; ++k) {
            const bool steps = started_on_ground || contact.has_value();
            if (sub.x != 0.0) move_axis(half_width, height, 0, sub.x, zudadi, steps);
            if (sub.z != 0.0) move_axis(half_width, height, 2, sub.z, zudadi, steps);
            if (auto c = move_axis(half_width, height, 1, sub.y, zudadi, false)) contact = c;
        }
    } else {
        for (int k = 0; k < n; ++k) {
            if (sub.x != 0.0) move_axis(half_width, height, 0, sub.x, zudadi, started_on_ground);
            if (sub.z != 0.0) move_axis(half_width, height, 2, sub.z, zudadi, started_on_ground);
        }
    }

    if (!track_ground) return;
    if (contact) {
        if (!on_ground) landing_speed = vel.y < 0.0 ? -vel.y : 0.0;
        on_ground = true;
        ground = *contact;
        vel.y = 0.0;
    } else if (displacement.y < 0.0) {
        on_ground = false;
        ground = Ground{};
    }
}

std::optional<Ground> MoverBody::move_axis(double half_width, double height, int axis, double delta,
                                           std::span<const RunSolid> zudadi, bool steps_allowed) {
    pos[axis] += delta;
    std::optional<Ground> contact;
    for (int pass = 0; pass < RESOLVE_PASSES; ++pass) {
        const RunSolid* hit = first_overlap(box(half_width, height), zudadi);
        if (hit == nullptr) break;
        const Box& s = hit->box;
        if (axis == 1) {
            if (delta < 0.0) {
                pos.y = s.max.y;
                contact = hit->owner == OWNER_PLATFORM ? Ground{GroundKind::Platform, hit->platform}
                                                       : Ground{GroundKind::Solid, 0};
            } else {
                pos.y = s.min.y - height;
                vel.y = std::min(vel.y, 0.0);
            }
            continue;
        }
        const double rise = s.max.y - pos.y;
        if (steps_allowed && rise > 0.0 && rise <= MAX_STEP_UP) {
            MoverBody raised = *this;
            raised.pos.y = s.max.y + LIFT;
            if (first_overlap(raised.box(half_width, height), zudadi) == nullptr) {
                pos.y = raised.pos.y;
                continue;
            }
        }
        pos[axis] = delta > 0.0 ? s.min[axis] - half_width : s.max[axis] + half_width;
        vel[axis] = 0.0;
    }
    return contact;
}

void MoverBody::push_out(const MoverParams& params, const Box& solid) {
    const Box b = box(params.half_width, params.height);
    if (!body_overlaps(b, solid)) return;
    const double depths[4] = {solid.max.x - b.min.x, b.max.x - solid.min.x, solid.max.z - b.min.z,
                              b.max.z - solid.min.z};
    int best = 0;
    for (int i = 1; i < 4; ++i) {
        if (depths[i] < depths[best]) best = i;
    }
    const double up = solid.max.y - pos.y;
    if (up <= MAX_STEP_UP && depths[best] > up) {
        pos.y = solid.max.y + LIFT;
        return;
    }
    const double d = depths[best] + LIFT;
    switch (best) {
        case 0: pos.x += d; break;
        case 1: pos.x -= d; break;
        case 2: pos.z += d; break;
        default: pos.z -= d; break;
    }
}

// [SECTION] On foot

namespace {

constexpr double GUARD_SPEED = 0.42;
constexpr double SHIELD_SPEED = 0.55;
constexpr double SWING_SPEED = 0.3;
constexpr double ICE_GRIP = 0.14;           // share of the ground acceleration left on ice
constexpr double WADE_DEPTH = 0.3;          // m of water before wading slows
constexpr double WADE_SLOW = 0.45;
constexpr double WADE_FULL_DEPTH = 1.25;
constexpr double BOOTS_DEEP = 1.05;         // m of water before the boots sink the player
constexpr double CURRENT_DEPTH = 0.2;
constexpr double LANDING_CUE_SPEED = 2.0;   // m/s
constexpr double TURN_RATE = 15.0;          // rad/s
constexpr double ICE_TURN_RATE = 8.0;
constexpr double SWING_TURN_RATE = 30.0;
constexpr double FEET_HALF = 0.2;           // m, the feet box that finds the surface stood on
constexpr double SURFACE_SLACK = 0.03;

// Seconds of a swing during which the player cannot walk.
double swing_lock(const MeleeDefence& m) {
    if (m.phase == MELEE_HEAVY || m.phase == MELEE_THIRD) return 0.34 + 0.06;
    switch (m.combo_step) {
        case 1: return 0.07 + 0.05;
        case 2: return 0.13 + 0.06;
        default: return 0.10 + 0.05;
    }
}

double speed_factor(const MeleeDefence& m, bool guarding) {
    double f = 0.0;
    if (m.recovery_timer > 0.0 || m.phase >= MELEE_DODGE) {
        f = 0.0;
    } else if (m.phase == MELEE_REST) {
        f = m.guard ? GUARD_SPEED : 1.0;
    } else {
        f = m.swing_timer < swing_lock(m) ? 0.0 : SWING_SPEED;
    }
    return guarding ? f * SHIELD_SPEED : f;
}

// The feet stand on `top` of a box whose footprint overlaps the feet's.
bool stands_on(const Vec3& feet, const Box& b) {
    if (std::abs(b.max.y - feet.y) > SURFACE_SLACK) return false;
    const Box foot{Vec3{feet.x - FEET_HALF, feet.y - 0.05, feet.z - FEET_HALF},
                   Vec3{feet.x + FEET_HALF, feet.y + 0.01, feet.z + FEET_HALF}};
    return foot.min.x + OVERLAP_SHRINK < b.max.x && foot.max.x - OVERLAP_SHRINK > b.min.x &&
           foot.min.z + OVERLAP_SHRINK < b.max.z && foot.max.z - OVERLAP_SHRINK > b.min.z;
}

bool grab_handhold(TempleRun& run, const TempleInput& input);
void grab_ledge(TempleRun& run, const TempleInput& input, std::span<const RunSolid> zudadi);

// Turns `facing` toward the horizontal `dir` by at most rate * dt.
Vec3 turn_toward(const Vec3& facing, const Vec3& dir, double rate, double dt) {
    double a = std::atan2(facing.z, facing.x);
    const double b = std::atan2(dir.z, dir.x);
    double d = b - a;
    while (d > std::numbers::pi) d -= 2.0 * std::numbers::pi;
    while (d < -std::numbers::pi) d += 2.0 * std::numbers::pi;
    a += num::clamp(d, -rate * dt, rate * dt);
    return Vec3{std::cos(a), 0.0, std::sin(a)};
}

}  // namespace

void TempleRun::step_on_foot(double dt, const TempleInput& input, const std::vector<RunSolid>& zudadi) {
    const MeleeDefence& m = player_defence;
    const bool ready = m.phase == MELEE_REST && !m.guard;

    const double f = speed_factor(m, guarding != 0);
    MoverInput mi;
    mi.move_x = f * input.move.x;
    mi.move_z = f * input.move.z;
    mi.speed = (input.sprint_held && ready) ? 1 : 0;
    mi.jump_pressed = input.jump_pressed && ready;
    mi.jump_held = input.jump_held != 0;

    const bool was_on_ground = body.on_ground;
    on_ice = 0;
    if (was_on_ground) {
        const Vec3& feet = body.pos;
        bool grip = false;
        bool ice = false;
        for (const SolidBox& s : level.zudadi) {
            if (s.solid != 1 || !stands_on(feet, s.box)) continue;
            if (s.kind == MATERIAL_GRIP) grip = true;
            if (s.kind == MATERIAL_ICE) ice = true;
        }
        if (body.ground.kind == GroundKind::Platform && checked_at(level.platforms, body.ground.platform).icy) ice = true;
        for (const LeverBarrier& b : level.lever_barriers) {
            const LeverState& lever = checked_at(lever_states, b.lever);
            const bool solid_now = lever.pulled && lever.time >= b.start && lever.time < b.start + b.duration;
            if (solid_now && stands_on(feet, b.box)) ice = true;
        }
        for (std::size_t i = 0; i < level.crumbling_floors.size(); ++i) {
            if (checked_at(floor_states, i).state != FLOOR_BROKEN && stands_on(feet, level.crumbling_floors[i])) ice = true;
        }
        for (const IceBlock& block : ice_blocks) {
            const Box top{Vec3{block.pos.x - 0.95, block.pos.y, block.pos.z - 0.95},
                          Vec3{block.pos.x + 0.95, block.pos.y + 1.9, block.pos.z + 0.95}};
            if (stands_on(feet, top)) ice = true;
        }
        on_ice = (ice && !grip) ? 1 : 0;
    }

    MoverParams params = mover_params;
    const std::optional<double> surface = water_level_at(body.pos);
    const double depth = surface ? *surface - body.pos.y : -1.0;
    if (boots_on) {
        params.walk_speed = 2.6;
        params.run_speed = 3.3;
        if (depth > BOOTS_DEEP) {
            params.gravity = 13.0;
            params.jump_speed = 5.2;
        }
    } else if (depth > WADE_DEPTH) {
        const double slow = 1.0 - WADE_SLOW * std::min(1.0, depth / WADE_FULL_DEPTH);
        params.walk_speed *= slow;
        params.run_speed *= slow;
    }
    if (on_ice) params.ground_accel *= ICE_GRIP;
    jetpack_on = false;
    if (level.kind == LEVEL_CORE) {
        jetpack_on = input.jetpack_held && !cutscene_active && ready;
        if (jetpack_on) {
            params.gravity = 0.0;
            params.walk_speed = 11.0;
            params.run_speed = 16.0;
            params.air_accel = 22.0;
            body.vel.y = approach(body.vel.y, input.dive_held ? -6.0 : 8.0, 36.0 * dt);
            body.on_ground = false;
            body.ground = Ground{};
        }
    }

    Vec3 carry = wind_push * dt + platform_carry;
    if (depth > CURRENT_DEPTH) {
        Vec3 flow{0.0};
        const Vec3 probe = body.pos + Vec3{0.0, 0.5, 0.0};
        for (const Current& c : level.currents) {
            if (!c.box.holds(probe)) continue;
            if (c.condition.kind == CONDITION_NONE || condition_met(c.condition)) flow += c.push;
        }
        carry += flow * (boots_on ? 0.2 : 0.6) * dt;
    }

    body.step(params, mi, dt, zudadi, carry);

    for (std::uint64_t p = 0; p < level.platforms.size(); ++p) {
        if (body.ground.kind == GroundKind::Platform && body.ground.platform == p) continue;
        body.push_out(params, platform_position(p));
    }

    if (body.jumped) post(EventKind::Jumped);
    if (!was_on_ground && body.on_ground && body.landing_speed > LANDING_CUE_SPEED) {
        TempleEvent e;
        e.kind = EventKind::Landed;
        e.value = body.landing_speed;
        post(e);
    }
    if (!jetpack_on && traverse.mode == Traverse::Free && climb_cooldown <= 0.0) {
        if (!grab_handhold(*this, input)) grab_ledge(*this, input, zudadi);
    }

    std::optional<Vec3> lock_point;
    if (m.lock_target) lock_point = target_point(*m.lock_target);
    if (lock_point) {
        const Vec3 d{lock_point->x - body.pos.x, 0.0, lock_point->z - body.pos.z};
        const double len = std::hypot(d.x, d.z);
        if (len >= 1e-9) player_facing = d / len;
    } else if (m.phase >= MELEE_REST) {
        if (std::hypot(input.move.x, input.move.z) > 0.05) {
            player_facing = turn_toward(player_facing, input.move, on_ice ? ICE_TURN_RATE : TURN_RATE, dt);
        }
    } else if (std::hypot(m.swing_dir.x, m.swing_dir.z) >= 1e-9) {
        player_facing = turn_toward(player_facing, m.swing_dir, SWING_TURN_RATE, dt);
    }

    check_fall();
}

// [SECTION] Grappling hook

namespace {

constexpr double SHORTEST_AIM = 1e-9;
constexpr double SCORE_PER_METRE = 0.05;
constexpr double SCORE_PER_MISALIGN = 10.0;

}  // namespace

double nearest_entry(std::span<const RunSolid> solids, const Vec3& origin, const Vec3& dir, double limit) {
    double nearest = limit;
    for (const RunSolid& s : solids) {
        const RayEntry e = ray_box_entry(s.box, origin, dir, limit);
        if (e.hit && e.t < nearest) nearest = e.t;
    }
    return nearest;
}

std::optional<double> grapple_candidate(const Vec3& point, const Vec3& eye, const Vec3& aim,
                                        std::span<const RunSolid> solids) {
    const Vec3 d = point - eye;
    const double len = vec::length(d);
    if (!(len >= GRAPPLE_NEAREST && len <= GRAPPLE_FARTHEST)) return std::nullopt;
    const Vec3 dir = d / len;
    const double align = vec::dot(dir, aim);
    if (!(align >= GRAPPLE_MIN_ALIGN)) return std::nullopt;
    if (nearest_entry(solids, eye, dir, len) < len - GRAPPLE_SIGHT_SLACK) return std::nullopt;
    return SCORE_PER_METRE * len + SCORE_PER_MISALIGN * (1.0 - align);
}

std::optional<Vec3> TempleRun::traverse_active(Anchor anchor) const {
    if (anchor.kind == ANCHOR_BOSS) {
        if (anchor.index >= bosses.size()) return std::nullopt;
        return bosses[anchor.index].hook_point();
    }
    if (anchor.kind != ANCHOR_HOOK_POINT || anchor.index >= level.hook_points.size()) return std::nullopt;
    const HookPoint& hp = level.hook_points[anchor.index];
    if (hp.barricade && checked_at(barricade_states, *hp.barricade).state != BARRICADE_GONE) return std::nullopt;
    if (hp.cycle) {
        const double period = hp.cycle->on_time + hp.cycle->off_time;
        double t = std::fmod(clock + hp.cycle->phase, period);
        if (t < 0.0) t += std::abs(period);
        if (!(t < hp.cycle->on_time)) return std::nullopt;
    }
    if (hp.platform) return platform_position(*hp.platform).centre() + hp.point;
    return hp.point;
}

std::optional<Anchor> TempleRun::grapple_target(Vec3 aim) const {
    if (!has_grappling_hook) return std::nullopt;
    const Vec3 eye = body.pos + Vec3{0.0, HAND_HEIGHT, 0.0};
    const double aim_len = vec::length(aim);
    aim = aim_len < SHORTEST_AIM ? Vec3{0.0} : aim / aim_len;
    std::optional<Anchor> hanging;
    if (traverse.mode == Traverse::HookHanging) hanging = Anchor{traverse.anchor_kind, traverse.anchor_index};

    const std::vector<RunSolid> solids = solid_boxes();
    std::optional<Anchor> best;
    double best_score = 0.0;
    auto consider = [&](Anchor a) {
        if (a == hanging) return;
        const std::optional<Vec3> point = traverse_active(a);
        if (!point) return;
        const std::optional<double> score = grapple_candidate(*point, eye, aim, solids);
        if (score && (!best || *score < best_score)) {
            best = a;
            best_score = *score;
        }
    };
    for (std::uint64_t i = 0; i < level.hook_points.size(); ++i) consider(Anchor{ANCHOR_HOOK_POINT, i});
    for (std::uint64_t i = 0; i < bosses.size(); ++i) consider(Anchor{ANCHOR_BOSS, i});
    return best;
}

double TempleRun::clear_distance(const Vec3& from, const Vec3& to) const {
    const Vec3 d = to - from;
    const double len = vec::length(d);
    if (len < SHORTEST_AIM) return 0.0;
    return nearest_entry(solid_boxes(), from, d / len, len);
}

// [SECTION] Climbing

namespace {

constexpr double GRIP_REACH = 0.06;       // m a handhold's box reaches beyond itself
constexpr double GRIP_PUSH = 0.55;        // push into the wall that grabs a handhold
constexpr double GRIP_BELOW_TOP = 0.2;    // m the feet stay below a handhold's top to grab it
constexpr double WALL_GAP = 0.01;         // m between the body and the wall it holds on to
constexpr double LEDGE_MOVE = 0.3;        // horizontal move that reaches for a ledge
constexpr double LEDGE_RISE = 1.0;        // vertical speed above which no ledge is caught
constexpr double LEDGE_LOW = 1.0;         // m above the feet, lowest ledge top
constexpr double LEDGE_HIGH = 1.62;       // highest
constexpr double LEDGE_PROBE = 0.3;       // m the reach goes beyond the body
constexpr double LEDGE_STAND = 0.72;      // m beyond the edge where the player stands up
constexpr double HANG_BELOW = 1.5;        // m from the ledge down to the hanging feet
constexpr double CLIMB_UP_TIME = 0.38;    // s
constexpr double CLIMB_UP_RISE = 0.6;     // share of the climb in which the body rises
constexpr double CLIMB_UP_OVER_FROM = 0.45;  // share after which it moves over the edge
constexpr double CLIMB_UP_COOLDOWN = 0.25;
constexpr double LET_GO_LEDGE_COOLDOWN = 0.4;
constexpr double CLIMB_SPEED = 2.4;       // m/s up and down
constexpr double CLIMB_SIDE_SPEED = 1.92;
constexpr double CLIMB_EDGE = 0.15;       // m kept from a handhold's sides
constexpr double CLIMB_OVER = 0.75;       // m over the top of a handhold wall
constexpr double HAND_OVER_TOP = 0.2;     // m the hand reaches above the top to climb over
constexpr double CLIMB_DEAD = 0.2;        // push that counts
constexpr double HANG_PUSH = 0.4;
constexpr double WALL_JUMP_OUT = 4.0;     // m/s away from the wall
constexpr double WALL_JUMP_UP = 7.0;
constexpr double WALL_JUMP_COOLDOWN = 0.45;
constexpr double FLIGHT_SPEED = 8.0;      // m/s of the free-flight cheat
constexpr double FLIGHT_FAST = 22.0;
constexpr double FLIGHT_CLIMB = 0.8;      // share of the speed up and down
constexpr double FLIGHT_TURN_MOVE = 0.05;

double smooth(double t) { return t * t * (3.0 - 2.0 * t); }

TraverseMode climbing_up(const Vec3& from, const Vec3& to) {
    TraverseMode m;
    m.mode = Traverse::ClimbingUp;
    m.from = from;
    m.to = to;
    return m;
}

bool grab_handhold(TempleRun& run, const TempleInput& input) {
    const MoverParams& p = run.mover_params;
    MoverBody& body = run.body;
    const Box me = body.box(p.half_width, p.height);
    for (std::uint64_t k = 0; k < run.level.handholds.size(); ++k) {
        const Handhold& h = run.level.handholds[k];
        const Vec3& n = h.normal;
        const Box reach{h.box.min - Vec3{GRIP_REACH}, h.box.max + Vec3{GRIP_REACH}};
        if (!body_overlaps(me, reach)) continue;
        if (!(-vec::dot(input.move, n) > GRIP_PUSH && body.pos.y < h.box.max.y - GRIP_BELOW_TOP)) continue;
        const double face = handhold_face(h);
        if (std::abs(n.x) > 0.5) {
            body.pos.x = face + (p.half_width + WALL_GAP) * n.x;
        } else {
            body.pos.z = face + (p.half_width + WALL_GAP) * n.z;
        }
        body.vel = Vec3{0.0};
        run.traverse = TraverseMode{};
        run.traverse.mode = Traverse::Climbing;
        run.traverse.handhold = k;
        run.player_facing = -n;
        run.post(EventKind::HandholdGrabbed);
        return true;
    }
    return false;
}

void grab_ledge(TempleRun& run, const TempleInput& input, std::span<const RunSolid> zudadi) {
    MoverBody& body = run.body;
    if (body.on_ground || body.vel.y > LEDGE_RISE || std::hypot(input.move.x, input.move.z) < LEDGE_MOVE) return;
    const bool along_x = std::abs(input.move.x) > std::abs(input.move.z);
    const double sign = (along_x ? input.move.x : input.move.z) > 0.0 ? 1.0 : -1.0;
    const Vec3 push = along_x ? Vec3{sign, 0.0, 0.0} : Vec3{0.0, 0.0, sign};
    const double r = run.mover_params.half_width;
    const double h = run.mover_params.height;
    const Vec3& at = body.pos;
    Box probe = body.box(r, h);
    probe.min.y = at.y + LEDGE_LOW;
    probe.max.y = at.y + LEDGE_HIGH;
    const int axis = along_x ? 0 : 2;
    if (sign > 0.0) {
        probe.max[axis] += LEDGE_PROBE;
    } else {
        probe.min[axis] -= LEDGE_PROBE;
    }
    for (const RunSolid& s : zudadi) {
        if (s.owner != OWNER_SOLID || !body_overlaps(probe, s.box)) continue;
        const double top = s.box.max.y;
        if (top < at.y + LEDGE_LOW || top > at.y + LEDGE_HIGH) continue;
        MoverBody standing;
        standing.pos = Vec3{at.x + LEDGE_STAND * push.x, top + WALL_GAP, at.z + LEDGE_STAND * push.z};
        const Box room = standing.box(r, h);
        const bool blocked =
            std::any_of(zudadi.begin(), zudadi.end(), [&](const RunSolid& o) { return body_overlaps(room, o.box); });
        if (blocked) continue;
        body.pos[axis] = sign > 0.0 ? s.box.min[axis] - r - WALL_GAP : s.box.max[axis] + r + WALL_GAP;
        body.pos.y = top - HANG_BELOW;
        body.vel = Vec3{0.0};
        run.traverse = TraverseMode{};
        run.traverse.mode = Traverse::Hanging;
        run.traverse.ledge_y = top;
        run.traverse.wall_dir = push;
        run.player_facing = push;
        run.post(EventKind::LedgeGrabbed);
        return;
    }
}

void step_hanging(TempleRun& run, const TempleInput& input) {
    const TraverseMode& t = run.traverse;
    const Vec3 dir = t.wall_dir;
    const double push = vec::dot(input.move, dir);
    const Vec3& at = run.body.pos;
    if (push > HANG_PUSH || input.jump_pressed) {
        run.traverse = climbing_up(at, Vec3{at.x + LEDGE_STAND * dir.x, t.ledge_y + WALL_GAP, at.z + LEDGE_STAND * dir.z});
        run.post(EventKind::ClimbUpStarted);
    } else if (push < -HANG_PUSH) {
        run.traverse = TraverseMode{};
        run.climb_cooldown = LET_GO_LEDGE_COOLDOWN;
        run.body.vel = Vec3{0.0};
    }
    run.player_facing = dir;
}

void step_climbing_up(TempleRun& run, double dt) {
    TraverseMode& t = run.traverse;
    t.progress = std::min(1.0, t.progress + dt / CLIMB_UP_TIME);
    const double rise = smooth(std::min(1.0, t.progress / CLIMB_UP_RISE));
    const double over = smooth(num::clamp((t.progress - CLIMB_UP_OVER_FROM) / (1.0 - CLIMB_UP_OVER_FROM), 0.0, 1.0));
    MoverBody& body = run.body;
    body.pos = Vec3{t.from.x + (t.to.x - t.from.x) * over, t.from.y + (t.to.y - t.from.y) * rise,
                    t.from.z + (t.to.z - t.from.z) * over};
    body.vel = Vec3{0.0};
    if (t.progress >= 1.0) {
        body.pos = t.to;
        body.on_ground = true;
        run.climb_cooldown = CLIMB_UP_COOLDOWN;
        run.traverse = TraverseMode{};
    }
}

void step_climbing(TempleRun& run, double dt, const TempleInput& input, std::span<const RunSolid> zudadi) {
    const Handhold& h = checked_at(run.level.handholds, run.traverse.handhold);
    const Vec3& n = h.normal;
    MoverBody& body = run.body;
    run.player_facing = -n;
    body.vel = Vec3{0.0};
    if (input.jump_pressed) {
        run.traverse = TraverseMode{};
        body.vel = Vec3{WALL_JUMP_OUT * n.x, WALL_JUMP_UP + WALL_JUMP_OUT * n.y, WALL_JUMP_OUT * n.z};
        run.climb_cooldown = WALL_JUMP_COOLDOWN;
        run.post(EventKind::Jumped);
        return;
    }
    const double push = -vec::dot(input.move, n);
    const double side = input.move.x * n.z - n.x * input.move.z;
    if (push > CLIMB_DEAD && body.pos.y + HAND_HEIGHT >= h.box.max.y + HAND_OVER_TOP) {
        run.traverse = climbing_up(
            body.pos, Vec3{body.pos.x - CLIMB_OVER * n.x, h.box.max.y + WALL_GAP, body.pos.z - CLIMB_OVER * n.z});
        run.post(EventKind::ClimbUpStarted);
        return;
    }
    const MoverParams& p = run.mover_params;
    body.sweep(p.half_width, p.height,
               Vec3{n.z * side * CLIMB_SIDE_SPEED * dt, push * CLIMB_SPEED * dt, -n.x * side * CLIMB_SIDE_SPEED * dt},
               zudadi, false);
    const int along = std::abs(n.z) > 0.5 ? 0 : 2;
    body.pos[along] = num::clamp(body.pos[along], h.box.min[along] + CLIMB_EDGE, h.box.max[along] - CLIMB_EDGE);
    run.climb_phase += std::max(std::abs(side), std::abs(push)) * dt;
    if (push < -CLIMB_DEAD && body.pos.y <= h.box.min.y + WALL_GAP) {
        run.traverse = TraverseMode{};
        run.climb_cooldown = LET_GO_LEDGE_COOLDOWN;
    }
}

void free_flight(TempleRun& run, double dt, const TempleInput& input) {
    const double speed = input.sprint_held ? FLIGHT_FAST : FLIGHT_SPEED;
    MoverBody& body = run.body;
    body.pos.x += dt * input.move.x * speed;
    body.pos.y += dt * FLIGHT_CLIMB * speed * (static_cast<double>(input.jump_held != 0) - (input.dive_held != 0));
    body.pos.z += dt * input.move.z * speed;
    body.vel = Vec3{0.0};
    body.landing_speed = 0.0;
    body.on_ground = false;
    body.jumped = false;
    body.ground = Ground{};
    run.traverse = TraverseMode{};
    run.swimming = false;
    if (std::hypot(input.move.x, input.move.z) > FLIGHT_TURN_MOVE) {
        run.player_facing = turn_toward(run.player_facing, input.move, TURN_RATE, dt);
    }
}

}  // namespace

double handhold_face(const Handhold& h) {
    const Vec3& n = h.normal;
    if (n.x < -0.5) return h.box.max.x;
    if (n.x > 0.5) return h.box.min.x;
    return n.z < -0.5 ? h.box.max.z : h.box.min.z;
}

// [SECTION] Traverse modes

namespace {

constexpr double ROPE_SPEED = 45.0;  // m/s the thrown hook flies
constexpr double PULL_SPEED = 17.0;  // m/s the player is pulled
constexpr double ARRIVED = 0.35;     // m between hand and hook point
constexpr double STUCK_SHARE = 0.2;  // of the pull below which the pull counts as stuck
constexpr double STUCK_GIVE_UP = 0.3;  // s
constexpr double FACING_MOVE = 0.1;    // horizontal move that turns a hanging player
constexpr double LET_GO_PUSH = 3.0;    // m/s along the move on letting go
constexpr double LET_GO_RISE = 1.5;
constexpr double LET_GO_COOLDOWN = 0.3;  // s before a handhold or ledge can be grabbed

}  // namespace

TraverseMode TraverseMode::hooked(Traverse mode, Anchor anchor) {
    TraverseMode m;
    m.mode = mode;
    m.anchor_kind = anchor.kind;
    m.anchor_index = anchor.index;
    return m;
}

void TempleRun::step_traverse(double dt, const TempleInput& input, const std::vector<RunSolid>& zudadi) {
    if (cheat_noclip) {
        free_flight(*this, dt, input);
        return;
    }
    climb_cooldown = std::max(0.0, climb_cooldown - dt);

    const Traverse m = traverse.mode;
    const bool may_fire = m == Traverse::Free || m == Traverse::Climbing || m == Traverse::Hanging ||
                          m == Traverse::HookHanging;
    if (may_fire && input.grapple_pressed && has_grappling_hook) {
        if (const std::optional<Anchor> target = grapple_target(input.aim)) {
            traverse = TraverseMode::hooked(Traverse::HookFlying, *target);
            post(EventKind::HookFired);
        } else {
            post(EventKind::HookMissed);
        }
    }

    const Anchor anchor{traverse.anchor_kind, traverse.anchor_index};
    const Vec3 hand = body.pos + Vec3{0.0, HAND_HEIGHT, 0.0};
    switch (traverse.mode) {
        case Traverse::Free: step_on_foot(dt, input, zudadi); return;
        case Traverse::HookFlying: {
            const std::optional<Vec3> a = traverse_active(anchor);
            if (!a) break;
            const double rope = traverse.rope + ROPE_SPEED * dt;
            if (rope < vec::length(*a - hand)) {
                traverse.rope = rope;
            } else if (anchor.kind == ANCHOR_BOSS) {
                traverse = TraverseMode{};
                apply_boss_hook(anchor.index);
                step_on_foot(dt, input, zudadi);
                return;
            } else {
                traverse = TraverseMode::hooked(Traverse::HookPulling, anchor);
                TempleEvent e;
                e.kind = EventKind::HookReached;
                e.point = *a;
                post(e);
            }
            check_fall();
            return;
        }
        case Traverse::HookPulling: {
            const std::optional<Vec3> a = traverse_active(anchor);
            if (!a) break;
            const Vec3 d = *a - hand;
            const double dist = vec::length(d);
            if (dist < ARRIVED) {
                traverse = TraverseMode::hooked(Traverse::HookHanging, anchor);
                post(EventKind::HookArrived);
                check_fall();
                return;
            }
            const Vec3 before = body.pos;
            body.sweep(mover_params.half_width, mover_params.height, d * (std::min(dist, PULL_SPEED * dt) / dist),
                       zudadi, false);
            body.vel = Vec3{0.0};
            body.on_ground = false;
            const double stuck = vec::length(body.pos - before) < STUCK_SHARE * PULL_SPEED * dt
                                     ? traverse.stuck_time + dt
                                     : 0.0;
            const double flat = std::hypot(d.x, d.z);
            if (flat >= 1e-9) player_facing = Vec3{d.x / flat, 0.0, d.z / flat};
            if (stuck > STUCK_GIVE_UP) {
                traverse = TraverseMode{};
            } else {
                traverse.stuck_time = stuck;
            }
            check_fall();
            return;
        }
        case Traverse::HookHanging: {
            const std::optional<Vec3> a = traverse_active(anchor);
            if (!a) break;
            body.pos = *a - Vec3{0.0, HAND_HEIGHT, 0.0};
            body.vel = Vec3{0.0};
            body.on_ground = false;
            const double flat = std::hypot(input.move.x, input.move.z);
            if (flat > FACING_MOVE) player_facing = Vec3{input.move.x / flat, 0.0, input.move.z / flat};
            if (input.jump_pressed || input.release_pressed) {
                traverse = TraverseMode{};
                body.vel = Vec3{LET_GO_PUSH * input.move.x, LET_GO_RISE, LET_GO_PUSH * input.move.z};
                climb_cooldown = LET_GO_COOLDOWN;
                post(EventKind::HookReleased);
            }
            check_fall();
            return;
        }
        case Traverse::Climbing: step_climbing(*this, dt, input, zudadi); check_fall(); return;
        case Traverse::Hanging: step_hanging(*this, input); check_fall(); return;
        case Traverse::ClimbingUp: step_climbing_up(*this, dt); check_fall(); return;
    }
    // The anchor is gone: the player is free again and moves on foot.
    traverse = TraverseMode{};
    step_on_foot(dt, input, zudadi);
}

}  // namespace mirt::core::temple
