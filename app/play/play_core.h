#pragma once
// The play core: the player's state and controls, the ground they walk on,
// the clock, and what the play-world build leaves for the frame; the
// application holds it for the whole run.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

#include "app/play/follow_camera.h"
#include "app/play/input_state.h"
#include "app/play/player.h"
#include "app/perf.h"
#include "app/renderer/renderer_types.h"
#include "app/ruimte/basissen.h"
#include "core/audio/ambient_events.h"
#include "core/planet/planet_ground.h"

namespace mirt::app::physics {
class PhysicsWorld;
}

namespace mirt::app::ruimte {
struct SpaceState;
}

namespace mirt::app::nature {
struct GrassScene;
struct FloraScene;
}

namespace mirt::core {
struct SkinnedMeshData;
}

namespace mirt::core::anim {
struct PlayerRig;
}

namespace mirt::core::face {
struct FaceSpec;
}

namespace mirt::app::play {

inline constexpr double START_CLOCK = 400.0;        // s into the day
inline constexpr double START_DAY_LENGTH = 1200.0;  // s

// Which demo world the open document is, by its markers; the scenes that
// stage those demos read them.
struct DemoFlags {
    bool outpost = false;
    bool companions = false;
    bool hangar = false;
    bool sandbound = false;
    bool frost_world = false;
};

// The crashed rocket's pose among the placed props.
struct WreckPose {
    std::optional<std::array<double, 3>> position;  // unit direction
    bool has_heading = false;
    std::array<double, 3> heading{};
};

// The companion's current on-screen line, and one held back while a
// cutscene runs.
struct DezoLine {
    std::string text;
    double expires_at = 0.0;  // play clock, s
};
struct HeldDezoLine {
    std::string text;
    double seconds = 0.0;
};

struct PlayCore {
    Player player;
    InputState input;
    FollowCamera camera;
    double play_clock = 0.0;  // s of play since the world was entered
    ruimte::Basissen basissen;
    std::unique_ptr<ruimte::SpaceState> space;  // the space modes, made on first use

    // The ground context of the world walked on.
    core::PlanetGround ground;
    double clock = START_CLOCK;  // s into the day
    double day_length = START_DAY_LENGTH;
    std::uint64_t day = 1;
    std::array<double, 2> look_offset{};

    std::string world_name;
    std::vector<std::string> scanned_species;
    // HUD world counts: (label, whole number), at most four.
    std::vector<std::pair<std::string, std::string>> world_counts;
    WreckPose wreck;
    std::optional<DezoLine> dezo_line;
    std::optional<HeldDezoLine> dezo_line_after_cutscene;
    std::vector<core::audio::AmbientEvent> ambient_events;  // played and emptied once per frame

    // Built with the world.
    std::unique_ptr<physics::PhysicsWorld> physics;
    std::optional<renderer::MeshHandle> planet_slot;
    std::optional<renderer::MeshHandle> placeholder_slot;
    // The player's skinned body "mirt", its rigid part "mirt-vast" and its
    // rig; without a usable player model the placeholder figure stands in.
    std::optional<renderer::MeshHandle> body_slot;
    std::optional<renderer::MeshHandle> rigid_slot;
    std::unique_ptr<core::anim::PlayerRig> rig;
    std::shared_ptr<const core::face::FaceSpec> player_face;  // "speler" of the face specs
    std::shared_ptr<const core::SkinnedMeshData> player_skin;  // the body's vertices and indices, read-only
    DemoFlags demo;
    bool nature_placed = false;
    std::unique_ptr<nature::GrassScene> grass;  // streamed round the player
    std::unique_ptr<nature::FloraScene> flora;  // biome plants; none without prototypes

    // --- Frame bookkeeping ------------------------------------------------
    bool noclip_before = false;   // the noclip cheat in the previous frame
    bool input_locked = false;    // this frame: a cinematic or the story holds the controls
    bool slow_motion = false;     // the fights' slow motion: dt × 0.15
    double autosave_timer = 0.0;  // s of play since the last successful save
    double autosave_retry_at = 0.0;  // play clock before which no autosave is tried
    // Modifier mirrors of the keyboard routing.
    bool control_held = false;
    bool shift_held = false;
    bool attack_mode = false;  // the companion attacks whatever the player attacks
    perf::PerfCounters perf;

    PlayCore();
    PlayCore(PlayCore&&) noexcept;
    PlayCore& operator=(PlayCore&&) noexcept;
    ~PlayCore();
};

// The rig at rest: the walking world's tuning, a controller at (0, 1, 0) on
// a provisional ground (radius 320 m, relief 6 m), the camera placed behind
// it, the default key bindings, clock 400 s of a 1,200 s day, day 1.
PlayCore play_core_defaults();

// Puts the follow camera into its start state and places it behind the
// player at once.
void place_follow_camera(PlayCore& play);

}  // namespace mirt::app::play
