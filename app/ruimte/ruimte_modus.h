#pragma once
// The space modes of play (ruimte: space): the state the application keeps
// for them, the space input step that runs the player's own movement in
// space (free flight, low flight over the Moon, the walks) and the launch
// from the sky ceiling, and the per-frame space-mode update (the Moon's
// meshes, the Haven interior, the stations, the sky visibility).
//
// Services of the fleet and the player's ships are kept here in their least
// form: the fleet's records, boarding and the pad approach.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "app/ruimte/haven_binnen.h"
#include "core/haven/binnen.h"
#include "core/maan/basis.h"
#include "core/maan/terrein.h"
#include "core/ruimte/camera.h"
#include "core/ruimte/dokken.h"
#include "core/ruimte/landen.h"
#include "core/ruimte/positie.h"
#include "core/ruimte/vlucht.h"
#include "core/station/slots.h"
#include "core/station/station.h"
#include "core/stelsel.h"

namespace mirt::app {
struct App;
}
namespace mirt::save::json {
class Value;
}

namespace mirt::app::ruimte {

struct MoonScene;
struct OrbitalScene;

// The fleet's ship kinds: name, class 0..2, speed and handling factors and
// default length.
struct ShipKind {
    std::string_view name;
    double speed = 1.0;
    double handling = 1.0;
    double length = 10.0;
};
inline constexpr std::array<ShipKind, 3> SHIP_KINDS{{
    {"Streak", 3.2, 1.35, 9.0},
    {"Vanguard", 2.4, 1.0, 13.0},
    {"Oremaw", 1.6, 0.6, 16.0},
}};
const ShipKind& ship_kind(std::uint8_t soort);

// Where a fleet ship is parked.
enum class Waar : std::uint8_t { Thuis, Maan };

// A fleet ship's record.
struct Schip {
    std::uint32_t id = 0;
    std::uint8_t soort = 0;
    glm::dvec3 dir{0.0, 1.0, 0.0};   // on the Moon: its direction in the Moon's frame
    glm::dvec3 face{0.0, 0.0, 1.0};
    std::optional<std::int32_t> werf;  // the station whose orbital yard holds it
    std::optional<core::station::PadRef> pad;  // the pad it is parked on; station −18 Rediza's apron
    Waar waar = Waar::Thuis;
    bool missie = false;
};

// A one-shot sound at a place in the space scene.
struct SoundEvent {
    std::string file;
    std::uint32_t volume = 1;
    glm::vec3 position{0.0f};
};

struct SpaceState {
    SpaceState();
    ~SpaceState();
    SpaceState(SpaceState&&) noexcept;
    SpaceState& operator=(SpaceState&&) noexcept;

    core::stelsel::Stelsel stelsel = core::stelsel::Stelsel::default_system();

    // --- Location states: at most one present --------------------------------
    std::optional<core::ruimte::DerelictWalker> derelict_walker;
    std::optional<core::ruimte::MoonWalk> moon_walk;
    std::optional<core::ruimte::LowFlight> low_flight;
    std::optional<core::ruimte::HavenWalker> haven_walker;
    std::optional<core::ruimte::SpaceFlight> flight;
    std::optional<core::ruimte::DockingApproach> docking;

    // --- Flight -------------------------------------------------------------------
    core::ruimte::FlightTuning jetpack_tuning;
    double launch_timer = 0.0;
    double coast_timer = 0.0;
    bool autopilot_latch = false;
    double derelict_reentry_cooldown = 0.0;
    double mouse_yaw = 0.0;  // queued by the space mouse look
    std::optional<core::ruimte::Destination> destination;  // the autopilot's this frame
    std::optional<core::ruimte::Quatf> orientation;
    std::optional<core::ruimte::CameraFollow> follow;
    core::ruimte::CameraFeel feel;
    core::ruimte::ReturnBlend return_blend;

    // --- Fleet ---------------------------------------------------------------------
    std::vector<Schip> fleet;
    std::optional<std::uint32_t> boarded;  // the fleet ship the player flies
    bool fleet_changed = false;

    // --- Stations and the Moon ------------------------------------------------------
    core::station::Orbitaal orbitaal;
    core::maan::Maanbasis moon_base;
    std::optional<core::maan::MaanTerrein> moon_terrain;
    std::unique_ptr<MoonScene> moon_scene;
    std::unique_ptr<OrbitalScene> orbital_scene;
    bool last_in_space = false;

    // --- Space-mode update ---------------------------------------------------------
    bool derelict_start_done = false;
    double last_update_clock = 0.0;  // the play clock of the previous update
    bool space_visible = false;
    bool in_space = false;
    float sky_visibility = 0.0f;
    HavenInterior haven_interior;
    core::haven::HavenWalkState walk_state;

    std::vector<SoundEvent> sounds;  // this frame's, for the audio
};

// The station's free landing pads: finished, with no parked fleet ship on
// them and not held by the crew shuttle.
std::vector<std::uint8_t> free_landing_pads(const SpaceState& s, const core::station::Station& station);

// The location states as one view.
core::ruimte::Whereabouts whereabouts(const SpaceState& s);

// The game time of the star system at the play clock.
double system_time(const App& app);

// The Moon's terrain, built on first use (moon 0's radius, seed 7, graded
// for the moon base's buildings).
const core::maan::MaanTerrein& moon_terrain(App& app);

// The player's craft length, or none on foot.
std::optional<double> craft_length(const SpaceState& s);

// Runs the space mode of this frame (true), or only the launch check at the
// sky ceiling (false, also in the frame of a launch).
bool space_input_step(App& app, double dt);

// One frame of everything of space that is not the player's own movement;
// late in the frame, after the camera.
void update_space_mode(App& app);

// Boards a fleet ship: the ship parked on the Moon within 8 m of a Moon
// walker goes into grounded low flight; in free flight the ship is simply
// taken aboard.
bool board_ship(App& app, std::uint32_t id);

// The walker of a saved "redizaV1" value: "position" three finite numbers
// with |x| < 44, 0 ≤ y < 5 and −65 ≤ z < 95; "look" three finite numbers
// longer than 0.1, else (0, 0, −1). None for any other value.
std::optional<core::ruimte::DerelictWalker> rediza_restore(const save::json::Value& value);

// Stands the player's figure at its place in space, turned by the smoothed
// orientation; nothing on the ground.
void place_space_figure(App& app);

// The capture in orbit: the player floats in free flight 380 m above the
// ground, looking down past a Haven printed whole 76 m ahead.
void start_orbit_capture(App& app);

// The player's position in the star system.
core::ruimte::SystemPose player_system_position(const App& app);

}  // namespace mirt::app::ruimte
