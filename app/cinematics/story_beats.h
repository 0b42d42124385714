#pragma once
// The story beats of the home world: the record of played beats and story
// clocks that the application keeps for the whole run, its save and
// restore, the beat due next, and the cinematics that tell each beat: the
// start gate, the anchors the shots are placed by, playback with its cue
// actions and camera, and the end that marks the beat played and hands
// control back.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "core/base/result.h"
#include "core/cinematics/cinematic_player.h"
#include "core/cinematics/story_beats.h"

namespace mirt::save {
struct Save;
}
namespace mirt::save::json {
class Object;
}

namespace mirt::app {
struct App;
struct CinematicCatalog;
struct CinematicScene;
}  // namespace mirt::app

namespace mirt::app::boot {
struct BootedWorld;
}

namespace mirt::app::renderer {
struct FrameInput;
}

namespace mirt::app::opening_scene {
struct OpeningScene;
}

namespace mirt::app::hud {
struct CinematicOverlayView;
}

namespace mirt::core {
struct PlanetGround;
}

namespace mirt::app::cinematics {

inline constexpr double FAILED_START_COOLDOWN = 0.5;  // s before a refused start is tried again
inline constexpr double FINISHED_COOLDOWN = 3.0;      // s after a cinematic ends
inline constexpr double MAX_STORY_STEP = 0.1;         // s

// Where the ship came down: the crash point and the heading of its furrow.
struct CrashSiteRecord {
    glm::dvec3 dir{0.0, 1.0, 0.0};
    bool has_heading = false;
    glm::dvec3 heading{0.0};
};

// The player's motion, held while a cinematic runs.
struct PlayerMotion {
    glm::dvec3 velocity{0.0};
    bool thrusting = false;
};

struct StoryBeats {
    std::optional<glm::dvec3> dezo_scan_target;  // what Dezo turns to and scans
    std::optional<glm::dvec3> tree_anchor;       // nearest tree when the last cinematic started
    std::optional<CrashSiteRecord> crash_site;
    std::unique_ptr<opening_scene::OpeningScene> opening;
    std::vector<core::cinematics::Scene> catalog;
    std::optional<PlayerMotion> saved_motion;
    core::cinematics::PlayedBeats played;
    double story_clock = 0.0;     // s
    double signal_clock = 0.0;    // s while the satellite is in orbit
    double retry_cooldown = 0.0;  // a start is tried only at or below 0
    bool developer_mode = false;  // MIRT_CUTSCENE set at start
    bool demo = false;            // MIRT_DEMO "1" at start: no automatic beats
    bool faro_approaching = false;
    bool wake_pending = false;
    bool restored = false;
    bool start_requested = false;

    StoryBeats();
    StoryBeats(StoryBeats&&) noexcept;
    StoryBeats& operator=(StoryBeats&&) noexcept;
    ~StoryBeats();

    // The record at program start: the catalog's scenes and the developer
    // switch, everything else empty.
    static StoryBeats make(const CinematicCatalog& catalog);

    // The first catalog scene with this id.
    const core::cinematics::Scene* find(std::string_view id) const;
};

// The wildlife prototype of the opening's deer.
inline constexpr std::string_view OPENING_DEER = "proto.beest.hert";

// The opening scene of a new play world: built over the deer prototype's
// model; none without a renderer or a deer.
void build_opening_scene(App& app, const boot::BootedWorld& world);

// "wake" is due in the first seconds of a new world: the frame holds the
// controls as for a cinematic.
bool wake_pending(const App& app);

// The opening's light of this frame joins the frame's lights while "wake"
// runs.
void add_opening_light(const App& app, renderer::FrameInput& frame);

// [SECTION] Catalog

// A catalog scene's shots read into playable records: points, lines, cues
// and pose tracks; a shot without a depth of field gets it on at f/2.
core::Result<core::cinematics::Scene> scene_from_catalog(const CinematicScene& scene);

// [SECTION] Save

// The older story flags among the save's kept keys.
core::cinematics::StoryFlags story_flags(const save::json::Object& extras);

// The string elements of "storyBeats" when it is an array; other elements
// are skipped.
std::vector<std::string> saved_beat_ids(const save::json::Object& extras);

// Writes "storyBeats", the played ids in ascending order, into the
// document's kept keys.
void write_story_beats(const App& app, save::Save& doc);

// [SECTION] Beats

// The colony is untouched: a colony scene exists, no wood depot stands and
// no tree has been harvested.
bool is_fresh_world(const App& app);

// The world as the beat rule reads it.
core::cinematics::BeatWorld beat_world(const App& app);

std::optional<std::string_view> next_story_beat(const App& app);

// The per-frame entry of the frame loop: nothing without a renderer.
void update_story_beats(App& app, double dt);

// The work of update_story_beats: the restore on the first call, the clocks,
// a start when the gate is open, the developer fast-forward and playback.
void run_story_beats(App& app, double dt);

// [SECTION] Start

// The player may be taken into a cinematic: on the home world, on the
// ground (at most 0.3 m above it), not flying and not riding the
// hoverboard.
bool player_free(const App& app);

// A candidate spot lies within `margin` metres of a placed colony
// building's radius.
bool cinematic_spot_blocked(const App& app, const glm::dvec3& p, double margin);

// The colony's standing tree nearest to the player; the earlier of equals.
std::optional<glm::dvec3> nearest_tree(const App& app);

// The developer switch's staging: the player placed in a ring round the
// scene's subject (6, 10 or 14 m, the first free spot), facing it. Nothing
// for a scene whose subject this world lacks.
void stage_for_developer(App& app, std::string_view id);

// Starts the cinematic with this id; true when it now runs.
bool start_cinematic(App& app, std::string_view id);

// The named frames the shots are placed by this frame.
core::cinematics::Anchors cinematic_anchors(const App& app);

// [SECTION] Playback

// One step of the running cinematic: events, cue actions, the opening,
// the camera from the sample, and the end.
void step_cinematic(App& app, double dt);

// The crash furrow shows up to local z = x along the crash axis (−∞
// nothing, +∞ all of it): the ground's crash site is replaced by a copy
// with that front. Nothing without a crash site or when x is unchanged.
void set_furrow_reveal(App& app, double x);

// The cinematic eye kept clear of the ground: below 8 m over the walkable
// surface it slides out of the obstacles (0.55 m), and it stays at least
// 0.65 m above the surface.
glm::dvec3 clear_of_ground(const core::PlanetGround& ground, const glm::dvec3& eye);

// The text with its input placeholders ("{interact}") named by the current
// keys, or the pad's buttons when `pad`.
std::string expand_prompt_text(std::string_view text, bool pad);

// The running cinematic's pose of `actor` in the last sampled frame; none
// without one.
const core::cinematics::PoseFrame* actor_pose(const App& app, std::string_view actor);

// What the cinematic overlay shows this frame.
hud::CinematicOverlayView cinematic_overlay_view(const App& app);

// The skip: ends a running cinematic, then clears the held input.
void release_input(App& app);

// A key while a cinematic runs: Enter, Space, numpad Enter or Escape
// (pressed, not repeated) skip it, P pauses or resumes it. True when the
// key was the cinematic's.
bool cinematic_key(App& app, std::string_view code, bool pressed, bool repeat);

// Losing the window's focus pauses a running cinematic, regaining it
// resumes.
void cinematic_focus(App& app, bool gained);

}  // namespace mirt::app::cinematics
