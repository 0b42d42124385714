// The space modes: the input step with its dispatch, free flight, the
// launch and re-entry, the Moon arrival and low flight, the walks, docking
// at Rediza and on Haven pads, and the per-frame space-mode update.
//
// [SECTION] State
// [SECTION] Camera and clock
// [SECTION] Walks
// [SECTION] Low flight
// [SECTION] Docking
// [SECTION] Free flight
// [SECTION] Space-mode update
#include "app/ruimte/ruimte_modus.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

#include "app/app.h"
#include "app/play/dezo_line.h"
#include "app/play/play_core.h"
#include "app/play/play_step.h"
#include "app/renderer/mesh_slots.h"
#include "app/renderer/renderer.h"
#include "app/renderer/renderer_state.h"
#include "app/ruimte/maan_scene.h"
#include "app/ruimte/orbital_scene.h"
#include "core/base/env.h"
#include "core/base/num.h"
#include "core/base/vec.h"
#include "core/ruimte/ruimte_math.h"
#include "core/ruimte/zicht.h"
#include "core/station/slots.h"
#include "save/json.h"
#include "save/save_doc.h"

namespace mirt::app::ruimte {

namespace cr = core::ruimte;
using glm::dvec3;

namespace {

constexpr double MAX_SPACE_STEP = 0.05;  // s
constexpr std::uint32_t MOON_SEED = 7;
constexpr double BOARD_REACH = 8.0;        // m on the Moon
constexpr double PAD_REACH = 45.0;         // m to a free landing pad
constexpr double PAD_NOTICE_REACH = 300.0; // m: near a Haven the press is the pad's
constexpr double MOON_WALK_SPEED = 4.0;    // m/s
constexpr double MOON_WALK_TURN = 2.0;     // rad/s
constexpr double MOON_EYE_CLEARANCE = 1.5; // m
constexpr double MOON_SPHERE_MARGIN = 300.0;
constexpr dvec3 DERELICT_DEMO_START{-1850.0, 1325.0, 1042.0};
constexpr double ORBIT_CAPTURE_HEIGHT = 380.0;  // m above the ground's base radius
// A fleet ship's pad on Rediza's docking apron.
constexpr core::station::PadRef REDIZA_APRON{cr::REDIZA_WERF, 0};
using core::station::ModuleKind;
constexpr dvec3 DERELICT_INTERIOR_START{0.0, 0.0, 52.0};

play::PlayCore& core_of(App& app) { return *app.play; }

}  // namespace

// ============================================================================
// [SECTION] State
// ============================================================================

SpaceState::SpaceState() = default;
SpaceState::~SpaceState() = default;
SpaceState::SpaceState(SpaceState&&) noexcept = default;
SpaceState& SpaceState::operator=(SpaceState&&) noexcept = default;

const ShipKind& ship_kind(std::uint8_t soort) { return SHIP_KINDS[std::min<std::size_t>(soort, SHIP_KINDS.size() - 1)]; }

namespace {

SpaceState& space(App& app) {
    play::PlayCore& play = core_of(app);
    if (!play.space) play.space = std::make_unique<SpaceState>();
    return *play.space;
}

Schip* ship_by_id(SpaceState& s, std::optional<std::uint32_t> id) {
    if (!id) return nullptr;
    for (Schip& ship : s.fleet) {
        if (ship.id == *id) return &ship;
    }
    return nullptr;
}

core::station::Station* station_by_id(SpaceState& s, std::uint32_t id) {
    for (core::station::Station& st : s.orbitaal.stations) {
        if (st.id == id) return &st;
    }
    return nullptr;
}

bool on_foot(SpaceState& s) { return ship_by_id(s, s.boarded) == nullptr; }

// What flies now: the jetpack, or the boarded ship scaled by its kind.
cr::FlightTuning flight_tuning(SpaceState& s) {
    const Schip* ship = ship_by_id(s, s.boarded);
    if (ship == nullptr) return s.jetpack_tuning;
    const ShipKind& k = ship_kind(ship->soort);
    cr::FlightTuning t = s.jetpack_tuning;
    t.accel *= k.speed;
    t.boost_accel *= k.speed;
    t.max_speed *= k.speed;
    t.boost_speed *= k.speed;
    t.turn_rate *= k.handling;
    return t;
}

}  // namespace

std::vector<std::uint8_t> free_landing_pads(const SpaceState& s, const core::station::Station& station) {
    std::vector<core::station::PadRef> parked;
    for (const Schip& ship : s.fleet) {
        if (!ship.missie && ship.pad) parked.push_back(*ship.pad);
    }
    return core::station::free_landing_pads(station, parked);
}

cr::Whereabouts whereabouts(const SpaceState& s) {
    cr::Whereabouts w;
    w.derelict = s.derelict_walker ? &*s.derelict_walker : nullptr;
    w.moon_walk = s.moon_walk ? &*s.moon_walk : nullptr;
    w.low_flight = s.low_flight ? &*s.low_flight : nullptr;
    w.haven = s.haven_walker ? &*s.haven_walker : nullptr;
    w.flight = s.flight ? &*s.flight : nullptr;
    return w;
}

double system_time(const App& app) {
    const play::PlayCore& play = *app.play;
    return core::stelsel::game_time(static_cast<std::int64_t>(play.day), play.clock, play.day_length);
}

const core::maan::MaanTerrein& moon_terrain(App& app) {
    SpaceState& s = space(app);
    if (!s.moon_terrain) {
        core::maan::MaanTerrein t = core::maan::MaanTerrein::generate(s.stelsel.moons.at(0).radius, MOON_SEED);
        core::maan::regrade(t, s.moon_base.gebouwen);
        s.moon_terrain = std::move(t);
    }
    return *s.moon_terrain;
}

std::optional<double> craft_length(const SpaceState& s) {
    for (const Schip& ship : s.fleet) {
        if (s.boarded && ship.id == *s.boarded) return ship_kind(ship.soort).length;
    }
    return std::nullopt;
}

// ============================================================================
// [SECTION] Camera and clock
// ============================================================================

namespace {

cr::CameraPose camera_pose(const play::PlayCore& play) {
    const core::camera::FollowCamera& c = play.camera.camera;
    return {c.eye_pos, c.look_at, c.up_dir};
}

void set_camera(play::PlayCore& play, const cr::CameraPose& pose) {
    core::camera::FollowCamera& c = play.camera.camera;
    c.eye_pos = pose.eye;
    c.look_at = pose.target;
    c.up_dir = pose.up;
    if (!(c.view_fov > 0.0)) c.view_fov = play.camera.settings.fov;
}

// The chase camera of the space modes round an anchor.
void follow_anchor(App& app, const dvec3& anchor, const dvec3& eye, const dvec3& target, const dvec3& up, double dt) {
    play::PlayCore& play = core_of(app);
    cr::CameraPose pose = camera_pose(play);
    cr::camera_follow(space(app).follow, pose, anchor, eye, target, up, dt);
    set_camera(play, pose);
}

// The chase camera (Part of the camera feel) behind a pose.
void chase(App& app, const dvec3& position, const dvec3& forward, const dvec3& up, double dt) {
    SpaceState& s = space(app);
    const cr::CameraPose want = cr::chase_camera(position, forward, up, cr::chase_distances(craft_length(s)));
    follow_anchor(app, position, want.eye, want.target, want.up, dt);
}

// A space mode's own step: dt clamped to 0..0.05 s, the game clock
// advanced by it.
double space_clock_step(App& app, double dt) {
    dt = std::clamp(dt, 0.0, MAX_SPACE_STEP);
    if (dt > 0.0) play::advance_game_clock(core_of(app), dt);
    return dt;
}

cr::MovingPose moon_now(App& app) {
    return cr::moon_pose_with_velocity(space(app).stelsel, system_time(app), core_of(app).day_length);
}

}  // namespace

// ============================================================================
// [SECTION] Walks
// ============================================================================

namespace {

void update_moon_walk(App& app, double dt);

void update_derelict(App& app, double dt) {
    dt = space_clock_step(app, dt);
    SpaceState& s = space(app);
    const cr::DerelictWalker& w = *s.derelict_walker;
    const dvec3 p = w.position + cr::REDIZA_ORIGIN;
    cr::smooth_align_up(s.orientation, dvec3(0.0, 1.0, 0.0), w.body_facing, dt);
    chase(app, p + dvec3(0.0, 1.6, 0.0), w.heading, dvec3(0.0, 1.0, 0.0), dt);
}

void update_haven_walk(App& app, double dt) {
    dt = space_clock_step(app, dt);
    SpaceState& s = space(app);
    cr::HavenWalker& w = *s.haven_walker;
    w.hint_timer = std::max(w.hint_timer - dt, 0.0);
    const core::station::Station* st = station_by_id(s, w.station_id);
    if (st == nullptr) return;
    const dvec3 p = cr::haven_point(*st, w.position);
    const dvec3 f = cr::haven_point(*st, w.position + w.facing) - p;
    cr::smooth_align_up(s.orientation, st->up, f, dt);
    chase(app, p + st->up * 1.6, f, st->up, dt);
}

void update_moon_walk(App& app, double dt) {
    dt = space_clock_step(app, dt);
    play::PlayCore& play = core_of(app);
    SpaceState& s = space(app);
    const core::maan::MaanTerrein& terrain = moon_terrain(app);
    cr::MoonWalk& w = *s.moon_walk;
    const double turn = play.input.axis("links", "rechts");
    const double forward = play.input.axis("vooruit", "achteruit");
    w.dir = core::vec::normalise(w.dir);
    w.facing = cr::tangent_from_references(w.dir, cr::rotate_about(w.facing, w.dir, turn * MOON_WALK_TURN * dt), w.facing);
    w.velocity = w.facing * (forward * MOON_WALK_SPEED);
    const double ground = terrain.surface_height(w.dir);
    const double speed = core::vec::length(w.velocity);
    if (speed > 1e-6) {
        const double angle = dt * speed / std::max(ground, 1.0);
        w.dir = core::vec::normalise(w.dir * std::cos(angle) + (w.velocity / speed) * std::sin(angle));
        w.facing = cr::tangent_from_references(w.dir, w.facing, w.velocity);
    }
    w.height = std::max(w.height - 9.0 * dt, 0.0);
    if (dt > 0.0 && play.input.pressed.contains("interactie")) {
        for (const Schip& ship : s.fleet) {
            if (ship.waar != Waar::Maan) continue;
            const double d = core::vec::angle_between(core::vec::normalise(ship.dir), w.dir) * terrain.radius;
            if (d < BOARD_REACH) {
                play.input.take_pressed("interactie");
                board_ship(app, ship.id);
                return;
            }
        }
    }
    const cr::MovingPose moon = moon_now(app);
    const dvec3 up = moon.orientation * w.dir;
    const dvec3 p = moon.position + moon.orientation * (w.dir * (terrain.surface_height(w.dir) + w.height));
    const dvec3 f = moon.orientation * w.facing;
    cr::smooth_align_up(s.orientation, up, f, dt);
    chase(app, p + up * 1.6, f, up, dt);
}

}  // namespace

bool board_ship(App& app, std::uint32_t id) {
    SpaceState& s = space(app);
    Schip* ship = ship_by_id(s, id);
    if (ship == nullptr) return false;
    if (s.moon_walk && ship->waar == Waar::Maan) {
        cr::LowFlight lf;
        lf.dir = core::vec::normalise(ship->dir);
        lf.heading = cr::tangent_from_references(lf.dir, ship->face, dvec3(0.0, 0.0, 1.0));
        lf.grounded = true;
        s.low_flight = lf;
        s.moon_walk.reset();
        ship->waar = Waar::Thuis;
        s.boarded = id;
        s.fleet_changed = true;
        return true;
    }
    if (!s.flight) return false;
    s.boarded = id;
    ship->werf.reset();
    ship->pad.reset();
    s.fleet_changed = true;
    return true;
}

// ============================================================================
// [SECTION] Low flight
// ============================================================================

namespace {

void update_low_flight(App& app, double dt);

void enter_low_flight(App& app, const dvec3& local, double altitude, const dvec3& local_velocity,
                      const dvec3& facing) {
    SpaceState& s = space(app);
    const Schip* ship = ship_by_id(s, s.boarded);
    const ShipKind k = ship ? ship_kind(ship->soort) : ShipKind{};
    const cr::FlightParams params = cr::FlightParams::from_factors(ship ? k.speed : 1.0, ship ? k.handling : 1.0);
    s.low_flight = cr::LowFlight::make(local, altitude, local_velocity, facing, params);
    s.mouse_yaw = 0.0;
    s.flight.reset();
    core_of(app).input.take_pressed("springen");
    play::dezo_say(app, "Over the Moon. Fly low over the ground, then {interact} to land and step out.", 3.4);
    update_low_flight(app, 0.0);
}

void update_low_flight(App& app, double dt) {
    dt = space_clock_step(app, dt);
    play::PlayCore& play = core_of(app);
    SpaceState& s = space(app);
    const core::maan::MaanTerrein& terrain = moon_terrain(app);
    cr::LowFlight& lf = *s.low_flight;
    Schip* ship = ship_by_id(s, s.boarded);
    if (ship == nullptr) {
        s.moon_walk = cr::MoonWalk{lf.dir, lf.height, dvec3(0.0), lf.heading};
        s.low_flight.reset();
        return;
    }
    const ShipKind& kind = ship_kind(ship->soort);
    const cr::FlightParams params = cr::FlightParams::from_factors(kind.speed, kind.handling);
    const double yaw = std::exchange(s.mouse_yaw, 0.0);
    const cr::LowFlightStep step = cr::low_flight_step(lf, params, terrain, play.input, yaw, dt);
    if (step.too_high) play::dezo_say(app, "Too high to land. Fly down low over the ground first.", 2.2);

    const cr::MovingPose moon = moon_now(app);
    const glm::dmat3& r = moon.orientation;
    const dvec3 world = cr::low_flight_world(lf, terrain, moon.position, r);
    if (step.lifted_off) s.sounds.push_back({"hub-launch.mp3", 1, glm::vec3(world)});

    if (step.end == cr::LowFlightEnd::ClimbOut) {
        cr::SpaceFlight f;
        f.position = world;
        f.velocity = r * (lf.velocity + lf.climb * lf.dir) + moon.velocity;
        f.facing = core::vec::normalise(r * lf.heading + 0.5 * (r * lf.dir));
        s.flight = f;
        s.low_flight.reset();
        return;
    }
    if (step.end == cr::LowFlightEnd::Park) {
        ship->waar = Waar::Maan;
        ship->dir = lf.dir;
        ship->face = lf.heading;
        s.fleet_changed = true;
        const std::string name(kind.name);
        const dvec3 out = cr::step_out_direction(lf, kind.length, true, s.stelsel.moons.at(0).radius);
        s.moon_walk = cr::MoonWalk{out, 0.0, dvec3(0.0), lf.heading};
        s.low_flight.reset();
        s.boarded.reset();
        play::dezo_say(app, "The " + name + " is parked on the Moon. Walk back to it and press {interact} to board.", 3.2);
        update_moon_walk(app, 0.0);
        return;
    }

    const dvec3 up = r * cr::low_flight_up(lf, terrain);
    const dvec3 forward = cr::project_to_plane(r * lf.heading, up).value_or(core::vec::dvec3_tangent_basis(up).first);
    cr::smooth_align_up(s.orientation, up, forward, dt);
    const cr::ChaseDistances d = *cr::chase_distances(kind.length);
    const cr::LowFlightView view = cr::low_flight_view(world, forward, up, d.back, d.rise, lf.camera_pitch);
    follow_anchor(app, world, view.eye, view.target, up, dt);
    // Keep the eye above the Moon's ground.
    core::camera::FollowCamera& cam = play.camera.camera;
    const dvec3 local = glm::transpose(r) * (cam.eye_pos - moon.position);
    const double ground = terrain.surface_height(local);
    if (core::vec::length(local) < ground + MOON_EYE_CLEARANCE) {
        cam.eye_pos = moon.position + r * (core::vec::normalise(local) * (ground + MOON_EYE_CLEARANCE));
    }
}

}  // namespace

// ============================================================================
// [SECTION] Docking
// ============================================================================

namespace {

void enter_rediza(App& app, const glm::dvec2& entry) {
    SpaceState& s = space(app);
    s.derelict_walker = cr::rediza_entry_walker(entry);
    s.flight.reset();
    s.follow.reset();
    core_of(app).input.take_pressed("springen");
    play::dezo_say(app, "Rediza. No response. I'll keep my light on.", 4.0);
    update_derelict(app, 0.0);
}

// The apron step: true when it put the player aboard Rediza.
bool rediza_apron(App& app, double dt) {
    SpaceState& s = space(app);
    cr::SpaceFlight& f = *s.flight;
    cr::approach_corridor(f, dt);
    const dvec3 local = f.position - cr::REDIZA_ORIGIN;
    // Rediza's hull has no collision boxes here, so the line to the apron is clear.
    const bool taken = cr::docking_request_zone(local) && core_of(app).input.take_pressed("interactie");
    if (s.derelict_reentry_cooldown > 0.0) return false;
    if (taken) {
        if (Schip* ship = ship_by_id(s, s.boarded)) {
            const bool occupied = std::any_of(s.fleet.begin(), s.fleet.end(), [&](const Schip& o) {
                return o.id != ship->id && o.pad == REDIZA_APRON;
            });
            if (occupied) {
                play::dezo_say(app, "Rediza's docking apron is occupied.", 2.5);
                return false;
            }
            ship->werf.reset();
            ship->pad = REDIZA_APRON;
            ship->missie = false;
            s.fleet_changed = true;
            s.boarded.reset();
        }
        enter_rediza(app, cr::REDIZA_DOCKED_ENTRY);
        return true;
    }
    if (on_foot(s)) {
        if (const std::optional<glm::dvec2> entry = cr::apron_float_entry(local)) {
            enter_rediza(app, *entry);
            return true;
        }
    }
    return false;
}

// The fleet ship's pad approach: within 45 m of a free landing pad a press
// of "interactie" starts the touchdown.
void ship_flight_controls(App& app) {
    SpaceState& s = space(app);
    play::PlayCore& play = core_of(app);
    if (ship_by_id(s, s.boarded) == nullptr || !play.input.pressed.contains("interactie")) return;
    const cr::SpaceFlight& f = *s.flight;
    double best = std::numeric_limits<double>::infinity();
    std::optional<std::pair<std::uint32_t, std::uint8_t>> pick;
    for (const core::station::Station& st : s.orbitaal.stations) {
        for (const std::uint8_t slot : free_landing_pads(s, st)) {
            const double d = core::vec::length(st.port_pose(slot)->first - f.position);
            if (d < best) {
                best = d;
                pick = std::pair{st.id, slot};
            }
        }
    }
    if (!pick || best > PAD_NOTICE_REACH) return;
    play.input.take_pressed("interactie");
    if (best > PAD_REACH) {
        play::dezo_say(app, "Get closer to the Landing Pad to set down.", 2.4);
        return;
    }
    s.docking = cr::DockingApproach{f.position, f.facing, 0.0, pick->first, pick->second, {}};
    play::dezo_say(app, "Setting down on the Landing Pad.", 2.4);
}

// The touchdown step: true while it handles the frame.
bool touchdown(App& app, double dt) {
    SpaceState& s = space(app);
    Schip* ship = ship_by_id(s, s.boarded);
    core::station::Station* st = s.docking ? station_by_id(s, s.docking->station_id) : nullptr;
    std::optional<cr::TouchdownFrame> fr;
    if (ship != nullptr && st != nullptr) fr = cr::touchdown_step(*s.docking, *st, dt);
    if (!fr) {
        s.docking.reset();
        return false;
    }
    cr::SpaceFlight& f = *s.flight;
    f.position = fr->position;
    f.velocity = dvec3(0.0);
    f.facing = fr->facing;
    cr::smooth_align_up(s.orientation, fr->station_up, fr->body_forward, dt);
    s.feel.bank_angle *= std::exp(-4.0 * dt);
    s.feel.speed_feel = 0.0;
    chase(app, f.position, fr->body_forward, fr->station_up, dt);
    if (!fr->done) return true;
    ship->werf.reset();
    ship->pad = core::station::PadRef{static_cast<std::int32_t>(st->id), s.docking->slot};
    ship->missie = false;
    s.fleet_changed = true;
    const std::string name(ship_kind(ship->soort).name);
    s.boarded.reset();
    s.haven_walker = fr->walker;
    s.flight.reset();
    s.docking.reset();
    play::dezo_say(app, "The " + name + " is down on the Landing Pad. Grav-plating online.", 3.0);
    update_haven_walk(app, 0.0);
    return true;
}

}  // namespace

// ============================================================================
// [SECTION] Free flight
// ============================================================================

namespace {

double reentry_radius(const play::PlayCore& play) {
    return play.ground.radius + play.player.tuning.hover.ceiling - 10.0;
}

// The launch check at the sky ceiling.
void launch_check(App& app, double dt) {
    play::PlayCore& play = core_of(app);
    SpaceState& s = space(app);
    core::locomotion::PlayerController& p = play.player.controller;
    const double ceiling = play.player.tuning.hover.ceiling;
    const bool holds = cr::launch_condition(p.altitude, ceiling, p.jetpack_active, p.vertical_speed,
                                            play.input.action_value("jetpack"), play.input.action_value("springen"));
    s.launch_timer = holds ? s.launch_timer + dt : 0.0;
    const cr::FlightTuning tuning = flight_tuning(s);
    if (s.launch_timer < tuning.launch_hold) return;
    s.launch_timer = 0.0;
    const dvec3 u = core::vec::normalise(p.up);
    const double r = play.ground.surface_height_at(u) + p.altitude;
    s.flight = cr::SpaceFlight::launch(tuning.launch_speed, u, r, p.facing, p.vertical_speed);
    s.orientation.reset();
    s.follow.reset();
    cr::smooth_align_up(s.orientation, u, s.flight->facing, 0.0);
}

// Free flight arriving within 35 m of the Moon's ground.
bool moon_arrival(App& app) {
    SpaceState& s = space(app);
    if (s.stelsel.moons.empty()) return false;
    const cr::SpaceFlight& f = *s.flight;
    const cr::MovingPose moon = moon_now(app);
    const glm::dmat3 rt = glm::transpose(moon.orientation);
    const dvec3 local = rt * (f.position - moon.position);
    const double altitude = core::vec::length(local) - moon_terrain(app).surface_height(local);
    if (!(altitude < cr::MOON_ENTRY_HEIGHT)) return false;
    const dvec3 local_velocity = rt * (f.velocity - moon.velocity);
    const dvec3 facing = rt * f.facing;
    if (on_foot(s)) {
        s.moon_walk = cr::MoonWalk{core::vec::normalise(local), altitude, local_velocity, facing};
        s.flight.reset();
        core_of(app).input.take_pressed("springen");
        update_moon_walk(app, 0.0);
    } else {
        enter_low_flight(app, local, altitude, local_velocity, facing);
    }
    return true;
}

// The player's planet-side state follows the flight.
void follow_on_planet(play::PlayCore& play, const cr::SpaceFlight& f) {
    core::locomotion::PlayerController& p = play.player.controller;
    const dvec3 u = core::vec::normalise(f.position);
    p.up = u;
    p.altitude = core::vec::length(f.position) - play.ground.surface_height_at(u);
    p.jetpack_active = true;
    p.jet_thrusting = f.thrust > 0.0 && !f.idle;
    if (const std::optional<dvec3> h = cr::project_to_plane(f.facing, u)) {
        p.facing = *h;
        p.forward = *h;
    }
}

void reenter(App& app) {
    play::PlayCore& play = core_of(app);
    SpaceState& s = space(app);
    const cr::SpaceFlight& f = *s.flight;
    core::locomotion::PlayerController& p = play.player.controller;
    const dvec3 u = core::vec::normalise(f.position);
    const double radial = core::vec::dot(f.velocity, u);
    p.altitude = std::min(p.altitude, play.player.tuning.hover.ceiling - 12.0);
    p.vertical_speed = std::min(radial, 0.0);
    p.velocity = f.velocity - u * radial;
    p.pitch = std::clamp(std::asin(std::clamp(-core::vec::dot(f.facing, u), -1.0, 1.0)), -1.25, 1.25);
    if (s.follow) s.return_blend = {true, s.follow->eye_offset, s.follow->target_offset, s.follow->up, 0.0};
    s.feel.last_forward.reset();
    s.flight.reset();
    s.orientation.reset();
    s.follow.reset();
}

cr::DestinationWorld destination_world(App& app) {
    SpaceState& s = space(app);
    cr::DestinationWorld w;
    w.stelsel = &s.stelsel;
    w.t = system_time(app);
    w.day_length = core_of(app).day_length;
    w.moon_terrain = s.moon_terrain ? &*s.moon_terrain : nullptr;
    w.moon_buildings = s.moon_base.gebouwen;
    w.stations = s.orbitaal.stations;
    w.on_foot = on_foot(s);
    w.visit_on = app.visit != nullptr;
    if (w.moon_terrain != nullptr && !s.stelsel.moons.empty()) {
        const cr::MovingPose moon = moon_now(app);
        for (const Schip& ship : s.fleet) {
            if (ship.waar != Waar::Maan) continue;
            const dvec3 d = core::vec::normalise(ship.dir);
            w.parked_on_moon.emplace_back(moon.position + moon.orientation * (d * s.moon_terrain->surface_height(d)),
                                          moon.orientation * d);
        }
    }
    return w;
}

bool update_space_flight(App& app, double dt) {
    SpaceState& s = space(app);
    if (s.derelict_walker) {
        update_derelict(app, dt);
        return true;
    }
    if (s.moon_walk) {
        update_moon_walk(app, dt);
        return true;
    }
    if (s.low_flight) {
        update_low_flight(app, dt);
        return true;
    }
    if (s.haven_walker) {
        update_haven_walk(app, dt);
        return true;
    }
    dt = std::clamp(dt, 0.0, MAX_SPACE_STEP);
    if (!s.flight) {
        launch_check(app, dt);
        return false;
    }
    play::PlayCore& play = core_of(app);
    play::advance_game_clock(play, dt);
    if (s.docking && touchdown(app, dt)) return true;
    if (!s.flight) return true;

    cr::SpaceFlight& f = *s.flight;
    f.load_factor = 1.0;  // no tow hold
    const cr::FlightTuning tuning = flight_tuning(s);
    const bool springen = play.input.action_value("springen");
    if (!springen) s.autopilot_latch = false;
    bool reentered = false;
    s.destination.reset();
    if (s.coast_timer > 0.0) {
        s.coast_timer -= dt;
        f.position += dt * f.velocity;
        f.thrust = 0.0;
    } else if (springen && !s.autopilot_latch) {
        s.destination = cr::space_destinations(destination_world(app), f.position, f.facing);
        if (s.destination) cr::autopilot_step(f, tuning, *s.destination, play.input.action_value("sprint"), dt);
    } else {
        reentered = cr::manual_step(f, tuning, play.input, reentry_radius(play), dt);
    }
    s.derelict_reentry_cooldown = std::max(s.derelict_reentry_cooldown - dt, 0.0);
    ship_flight_controls(app);
    if (rediza_apron(app, dt)) return true;
    if (moon_arrival(app)) return true;
    for (const core::station::Station& st : s.orbitaal.stations) cr::haven_hull_push(f, st);

    follow_on_planet(play, f);
    const dvec3 u = core::vec::normalise(f.position);
    const dvec3 body = cr::project_to_plane(u, f.facing).value_or(core::vec::dvec3_tangent_basis(f.facing).first);
    cr::camera_feel(s.feel, {f.velocity, f.facing, f.thrust, f.idle}, on_foot(s), body, dt);
    chase(app, f.position, f.facing, body, dt);
    cr::smooth_align_up(s.orientation, body, f.facing, dt);
    if (reentered) reenter(app);
    return true;
}

}  // namespace

bool space_input_step(App& app, double dt) {
    space(app).sounds.clear();
    return update_space_flight(app, dt);
}

namespace {

std::optional<dvec3> three_finite(const save::json::Value* v) {
    const save::json::Array* a = v != nullptr ? v->as_array() : nullptr;
    if (a == nullptr || a->size() != 3) return std::nullopt;
    dvec3 out(0.0);
    for (std::size_t i = 0; i < 3; ++i) {
        const std::optional<double> x = (*a)[i].as_f64();
        if (!x || !std::isfinite(*x)) return std::nullopt;
        out[static_cast<glm::length_t>(i)] = *x;
    }
    return out;
}

}  // namespace

std::optional<cr::DerelictWalker> rediza_restore(const save::json::Value& value) {
    const std::optional<dvec3> p = three_finite(value.find("position"));
    if (!p || !(std::fabs(p->x) < 44.0 && p->y >= 0.0 && p->y < 5.0 && p->z >= -65.0 && p->z < 95.0)) return std::nullopt;
    const std::optional<dvec3> look = three_finite(value.find("look"));
    const dvec3 l = look && core::vec::length(*look) > 0.1 ? *look : dvec3(0.0, 0.0, -1.0);
    return cr::DerelictWalker::make(*p, dvec3(0.0), l);
}

void place_space_figure(App& app) {
    if (!app.renderer || !app.play || !app.play->space) return;
    const cr::SystemPose pose = player_system_position(app);
    if (!pose.present) return;
    const play::PlayCore& play = *app.play;
    const glm::vec3 up = glm::normalize(pose.up);
    const glm::vec3 z = glm::normalize(pose.axis);
    const glm::vec3 x = glm::normalize(glm::cross(up, z));
    const glm::mat4 m(glm::vec4(x, 0.0f), glm::vec4(up, 0.0f), glm::vec4(z, 0.0f), glm::vec4(pose.position, 1.0f));
    renderer::RendererState& r = renderer::state_of(*app.renderer);
    for (const auto& slot : {play.placeholder_slot, play.body_slot, play.rigid_slot}) {
        if (slot && *slot < r.slots.meshes.size()) std::memcpy(r.slots.meshes[*slot].transform.data(), &m[0][0], sizeof(float) * 16);
    }
}

void start_orbit_capture(App& app) {
    SpaceState& s = space(app);
    play::PlayCore& play = core_of(app);
    const dvec3 u = core::vec::normalise(play.player.controller.up);
    const dvec3 ahead = cr::project_to_plane(play.player.controller.facing, u).value_or(core::vec::dvec3_tangent_basis(u).first);
    const dvec3 at = u * (play.ground.radius + ORBIT_CAPTURE_HEIGHT);
    const dvec3 facing = core::vec::normalise(ahead - 0.45 * u);
    s.flight = cr::SpaceFlight::at(at, facing);
    const core::station::StationPose pose = core::station::station_placement_pose(at, facing, play.ground.radius);
    s.orbitaal.add_station(pose, 0.0);
    core::station::Station& st = s.orbitaal.stations.back();
    for (const ModuleKind kind : {ModuleKind::DockRing, ModuleKind::Smelter, ModuleKind::SolarArray,
                                  ModuleKind::LandingPad, ModuleKind::CargoSilo}) {
        st.add_module_first_free(kind, 0.0);
    }
    for (core::station::Module& m : st.modules) m.printRest = 0.0;
    s.follow.reset();
}

cr::SystemPose player_system_position(const App& app) {
    const SpaceState* s = app.play ? app.play->space.get() : nullptr;
    if (s == nullptr) return {};
    return cr::player_system_position(s->orientation, whereabouts(*s), s->orbitaal.stations,
                                      s->moon_terrain ? &*s->moon_terrain : nullptr, s->stelsel, system_time(app));
}

// ============================================================================
// [SECTION] Space-mode update
// ============================================================================

namespace {

// The one-time start-up checks: the demo switches and the saved place
// aboard Rediza; not while the player is down the deep mine.
void derelict_start(App& app) {
    SpaceState& s = space(app);
    const std::optional<std::string> test = core::env_var("MIRT_DERELICT_TEST");
    if (s.derelict_start_done || app.deep_world || (core_of(app).play_clock <= 1.0 && !test)) return;
    s.derelict_start_done = true;
    const std::optional<std::string> demo = core::env_var("MIRT_DEMO");
    if (demo == std::optional<std::string>("1") && test == std::optional<std::string>("interior")) {
        s.derelict_walker = cr::DerelictWalker::make(DERELICT_INTERIOR_START, dvec3(0.0), dvec3(0.0, 0.0, -1.0));
        s.flight.reset();
        s.follow.reset();
        update_derelict(app, 0.0);
    }
    if (app.save_doc) {
        const auto kept = app.save_doc->extras.find("redizaV1");
        if (kept != app.save_doc->extras.end()) {
            if (const std::optional<cr::DerelictWalker> w = rediza_restore(kept->second)) {
                s.derelict_walker = *w;
                s.flight.reset();
                s.follow.reset();
                update_derelict(app, 0.0);
            }
        }
    }
    if (demo == std::optional<std::string>("derelict") && !s.derelict_walker) {
        s.flight = cr::SpaceFlight::at(DERELICT_DEMO_START, dvec3(0.0, 0.0, -1.0));
        s.follow.reset();
    }
}

// Sky visibility of space from the ground.
void sky_step(App& app, bool in_space) {
    SpaceState& s = space(app);
    play::PlayCore& play = core_of(app);
    if (in_space) {
        s.space_visible = true;
        s.sky_visibility = 0.0f;
        return;
    }
    s.space_visible = false;
    s.sky_visibility = 0.0f;
    if (app.visit) return;
    const core::locomotion::PlayerController& p = play.player.controller;
    const double e = core::vec::dot(s.stelsel.sun_direction(system_time(app)), core::vec::normalise(p.up));
    const double a = p.altitude / std::max(play.player.tuning.hover.ceiling, 1.0);
    s.sky_visibility = static_cast<float>(cr::sky_visibility(e, a, 0.0));
    s.space_visible = s.sky_visibility > cr::SPACE_VISIBLE_MIN;
}

bool slot_alive(const renderer::RendererState& r, std::uint64_t slot, std::string_view label) {
    return slot < r.slots.meshes.size() && r.slots.meshes[slot].label == label;
}

void place_slot(renderer::MeshSlot& slot, const glm::dmat3& rot, const dvec3& pos, bool visible) {
    const glm::mat4 m(glm::vec4(glm::vec3(rot[0]), 0.0f), glm::vec4(glm::vec3(rot[1]), 0.0f),
                      glm::vec4(glm::vec3(rot[2]), 0.0f), glm::vec4(glm::vec3(pos), 1.0f));
    std::memcpy(slot.transform.data(), &m[0][0], sizeof(float) * 16);
    slot.visible = visible;
}

// The Moon seen from space: its meshes built on the first frame in space,
// placed at its pose while in space and hidden on the ground.
void moon_step(App& app, bool in_space) {
    SpaceState& s = space(app);
    if (!app.renderer || s.stelsel.moons.empty()) return;
    renderer::RendererState& r = renderer::state_of(*app.renderer);
    if (s.moon_scene && !slot_alive(r, s.moon_scene->moon_slot, "maan")) {
        s.moon_scene.reset();
        s.last_in_space = false;
    }
    if (!s.moon_scene && in_space) {
        const core::maan::MaanTerrein terrain = moon_terrain(app);
        s.moon_scene = std::make_unique<MoonScene>(MoonScene::build(*app.renderer, terrain));
    }
    const core::stelsel::StelselPose moon = s.stelsel.moon_pose(0, system_time(app));
    if (in_space != s.last_in_space) {
        r.orbit_view = in_space;
        s.last_in_space = in_space;
    }
    if (s.moon_scene) {
        place_slot(r.slots.meshes[s.moon_scene->moon_slot], moon.orientation, moon.position, in_space);
        for (const std::uint64_t slot : s.moon_scene->rock_slots) {
            if (slot < r.slots.meshes.size()) place_slot(r.slots.meshes[slot], moon.orientation, moon.position, in_space);
        }
    }
}

// The station the player is aboard, else the one nearest the player with a
// finished module.
const core::station::Station* station_to_show(SpaceState& s, const dvec3& near) {
    if (s.haven_walker) {
        if (const core::station::Station* st = station_by_id(s, s.haven_walker->station_id)) return st;
    }
    const core::station::Station* best = nullptr;
    double best_d = std::numeric_limits<double>::infinity();
    for (const core::station::Station& st : s.orbitaal.stations) {
        const bool done = std::any_of(st.modules.begin(), st.modules.end(),
                                      [](const core::station::Module& m) { return m.finished(); });
        const double d = core::vec::length(st.pos - near);
        if (done && d < best_d) {
            best_d = d;
            best = &st;
        }
    }
    return best;
}

}  // namespace

void update_space_mode(App& app) {
    if (!app.play) return;
    SpaceState& s = space(app);
    play::PlayCore& play = core_of(app);
    derelict_start(app);
    const bool in_space = whereabouts(s).in_space();
    s.in_space = in_space;

    // The sub-steps' own time step from the play clock.
    const double dt = std::clamp(play.play_clock - s.last_update_clock, 0.0, MAX_SPACE_STEP);
    s.last_update_clock = play.play_clock;

    // The camera's way back to the planet after a re-entry.
    if (s.return_blend.active) {
        cr::CameraPose pose = camera_pose(play);
        const core::locomotion::PlayerController& p = play.player.controller;
        const dvec3 u = core::vec::normalise(p.up);
        cr::camera_return_blend(s.return_blend, pose, u * (play.ground.surface_height_at(u) + p.altitude), in_space,
                                dt);
        if (!in_space) set_camera(play, pose);
    }

    const dvec3 eye = play.camera.camera.eye_pos;
    if (app.renderer) {
        const float far = std::numeric_limits<float>::max();
        const std::array<float, 3> at = in_space ? std::array<float, 3>{static_cast<float>(eye.x), static_cast<float>(eye.y),
                                                                        static_cast<float>(eye.z)}
                                                 : std::array<float, 3>{far, far, far};
        s.haven_interior.update(*app.renderer, station_to_show(s, eye), s.walk_state, at);
        if (in_space) {
            if (!s.orbital_scene) s.orbital_scene = std::make_unique<OrbitalScene>();
            s.orbital_scene->view_pos = eye;
            s.orbital_scene->update(s.orbitaal.stations, std::nullopt, dt, *app.renderer);
        }
    }
    sky_step(app, in_space);
    moon_step(app, in_space);
    place_space_figure(app);
}

}  // namespace mirt::app::ruimte
