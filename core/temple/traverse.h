#pragma once
// Bodies moving through a temple: the upright box mover that walks, jumps,
// steps up and rides platforms against the run's solid boxes, the player's
// traverse modes and the grappling hook's anchors.

#include <cstdint>
#include <optional>
#include <span>

#include "core/temple/levels/level.h"

namespace mirt::core::temple {

// One solid box of a run at this moment.
constexpr std::uint64_t OWNER_SOLID = 0;
constexpr std::uint64_t OWNER_PLATFORM = 1;

struct RunSolid {
    std::uint64_t owner = OWNER_SOLID;
    std::uint64_t platform = 0;  // read only when owner is OWNER_PLATFORM
    Box box;
    bool operator==(const RunSolid&) const = default;
};

struct MoverParams {
    double walk_speed = 0.0;  // m/s, speed choice 0
    double run_speed = 0.0;   // m/s, speed choice 1
    double gravity = 0.0;     // m/s^2
    double jump_speed = 0.0;  // m/s; 0 disables jumping
    double ground_accel = 0.0;  // per second, each horizontal velocity component
    double air_accel = 0.0;
    double coyote_time = 0.0;  // s
    double jump_buffer_time = 0.0;
    double half_width = 0.0;  // m
    double height = 0.0;
    bool operator==(const MoverParams&) const = default;
};

constexpr MoverParams PLAYER_MOVER_PARAMS{4.2, 6.5, 24.0, 9.0, 38.0, 16.0, 0.12, 0.14, 0.3, 1.5};

// What a body stands on.
enum class GroundKind : std::uint64_t { Solid = 0, Platform = 1, Nothing = 2 };

struct Ground {
    GroundKind kind = GroundKind::Nothing;
    std::uint64_t platform = 0;
    bool operator==(const Ground&) const = default;
};

struct MoverInput {
    double move_x = 0.0;  // wished direction, length up to 1
    double move_z = 0.0;
    std::uint8_t speed = 0;  // 0 walk, 1 run
    bool jump_pressed = false;
    bool jump_held = false;
};

constexpr double MAX_STEP_UP = 0.55;  // m, highest ledge a body walks onto
constexpr double MAX_FALL_SPEED = 30.0;

struct MoverBody {
    Ground ground;
    Vec3 pos{0.0};  // feet; the box is x +- half width, y to y + height, z +- half width
    Vec3 vel{0.0};
    double landing_speed = 0.0;  // downward speed on the step of landing, else 0
    double coyote = 0.0;         // s in which a jump is still allowed after leaving the ground
    double jump_buffer = 0.0;    // s in which a jump press is remembered
    bool on_ground = false;
    bool jumped = false;
    bool operator==(const MoverBody&) const = default;

    Box box(double half_width, double height) const;

    // One frame: the carry (e.g. the platform under the body) is applied first.
    void step(const MoverParams& params, const MoverInput& input, double dt,
              std::span<const RunSolid> zudadi, Vec3 carry);
    // Moves by `displacement` in sub-steps of at most 0.2 m; with
    // `track_ground` it also settles what the body stands on.
    void sweep(double half_width, double height, Vec3 displacement,
               std::span<const RunSolid> zudadi, bool track_ground);
    // One axis (0 x, 1 y, 2 z) of one sub-step; a falling move reports what it
    // landed on.
    std::optional<Ground> move_axis(double half_width, double height, int axis, double delta,
                                    std::span<const RunSolid> zudadi, bool steps_allowed);
    // Moves the body out of one box that moved into it, or onto it when that
    // is the shorter way and a step high at most.
    void push_out(const MoverParams& params, const Box& solid);
};

// Both boxes overlap on every axis, the body's interval shrunk by 1e-6.
bool body_overlaps(const Box& body, const Box& solid);

// What the grappling hook can latch onto: a hook point of the level or a boss.
constexpr std::uint64_t ANCHOR_HOOK_POINT = 0;
constexpr std::uint64_t ANCHOR_BOSS = 1;

struct Anchor {
    std::uint64_t kind = ANCHOR_HOOK_POINT;
    std::uint64_t index = 0;
    bool operator==(const Anchor&) const = default;
};

enum class Traverse : std::uint8_t {
    Free = 0,
    Climbing = 1,
    Hanging = 2,
    ClimbingUp = 3,
    HookFlying = 4,
    HookPulling = 5,
    HookHanging = 6,
};

// The player's traverse mode; only the payload fields of the mode are meaningful.
struct TraverseMode {
    Traverse mode = Traverse::Free;
    std::uint64_t handhold = 0;      // climbing
    double ledge_y = 0.0;            // hanging
    Vec3 wall_dir{0.0};              // hanging
    Vec3 from{0.0};                  // climbing up
    Vec3 to{0.0};                    // climbing up
    double progress = 0.0;           // climbing up
    double rope = 0.0;               // hook flying
    double stuck_time = 0.0;         // hook pulling
    std::uint64_t anchor_kind = 0;   // hook modes: 0 hook point, 1 boss
    std::uint64_t anchor_index = 0;  // hook modes
    bool operator==(const TraverseMode&) const = default;

    // Hook mode `mode` toward `anchor`, the rest of the payload zero.
    static TraverseMode hooked(Traverse mode, Anchor anchor);
};

constexpr double HAND_HEIGHT = 1.45;   // m above the feet: the eye and hand of the hook
constexpr double GRAPPLE_NEAREST = 0.8;  // m
constexpr double GRAPPLE_FARTHEST = 15.0;
constexpr double GRAPPLE_MIN_ALIGN = 0.5;  // cosine to the aim
constexpr double GRAPPLE_SIGHT_SLACK = 0.6;  // m before the anchor where a box may begin

// The wall face a handhold is climbed on: its x (normal along x) or z
// coordinate, on the side away from the climber.
double handhold_face(const Handhold& handhold);

// How far the ray from `origin` along the unit `dir` runs before it enters one
// of the boxes; `limit` when it enters none within it. A box holding the
// origin is never entered.
double nearest_entry(std::span<const RunSolid> solids, const Vec3& origin, const Vec3& dir, double limit);

// The score of an anchor at `point` seen from `eye` along the unit (or zero)
// `aim`, lower is better; nothing when it is too near, too far, too far off
// the aim or hidden more than 0.6 m before it by a box.
std::optional<double> grapple_candidate(const Vec3& point, const Vec3& eye, const Vec3& aim,
                                        std::span<const RunSolid> solids);

}  // namespace mirt::core::temple
