#pragma once
// The application state: one record that owns everything the running game
// has, from the window and the renderer to every scene, mode and flag. One is
// built per run before the event loop starts (a headless capture job builds
// a second one for itself); handlers and the frame get it by reference and
// it is never copied.
//
// The application holds its scenes, modes and other parts through forward
// declarations: each lives in its own folder with its own header, which only
// the sources that use it include.
//
// [SECTION] Parts
// [SECTION] Start-up words
// [SECTION] Crowd level
// [SECTION] Cheats
// [SECTION] App
// [SECTION] Construction

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/audio/ui_cues.h"
#include "app/hud/hud_action.h"
#include "app/switches.h"
#include "core/base/result.h"
#include "core/input/pad_filter.h"

// ============================================================================
// [SECTION] Parts
// ============================================================================

// What the application holds, each defined in its own module's header.

namespace mirt::save {
struct Save;
}  // namespace mirt::save

namespace mirt::app::platform {
class Window;
class Gamepads;
}  // namespace mirt::app::platform

namespace mirt::app::renderer {
struct Renderer;
enum class FrameStatus : std::uint8_t;
}  // namespace mirt::app::renderer

namespace mirt::app {
struct CinematicCatalog;
struct VoiceBank;
}  // namespace mirt::app

namespace mirt::app::audio {
struct Audio;
}  // namespace mirt::app::audio

namespace mirt::app::bezoek {
struct Visit;
}  // namespace mirt::app::bezoek

namespace mirt::app::build_mode {
struct BuildMode;
}  // namespace mirt::app::build_mode

namespace mirt::app::carry_scene {
struct CarryScene;
}  // namespace mirt::app::carry_scene

namespace mirt::app::cinematics {
struct CinematicRun;
struct StoryBeats;
}  // namespace mirt::app::cinematics

namespace mirt::app::colony_scene {
struct ColonyScene;
}  // namespace mirt::app::colony_scene

namespace mirt::app::deep {
struct DeepWorld;
}  // namespace mirt::app::deep

namespace mirt::app::film {
struct FilmMode;
}  // namespace mirt::app::film

namespace mirt::app::menu {
struct PauseMenu;
}  // namespace mirt::app::menu

namespace mirt::app::play {
struct PlayCore;
}  // namespace mirt::app::play

namespace mirt::app::roda_scene {
struct RodaScene;
}  // namespace mirt::app::roda_scene

namespace mirt::app::snow_scene {
struct SnowTest;
}  // namespace mirt::app::snow_scene

namespace mirt::app::storage {
struct QueuedSlotSwitch;
}  // namespace mirt::app::storage

namespace mirt::app::temple {
struct TempleRun;
}  // namespace mirt::app::temple

namespace mirt::app::title {
struct TitleState;
struct TitleScene;
}  // namespace mirt::app::title

namespace mirt::app::trailer {
struct TrailerRecorder;
}  // namespace mirt::app::trailer

namespace mirt::app {

// ============================================================================
// [SECTION] Start-up words
// ============================================================================

// No temple to enter at start.
inline constexpr std::uint8_t NO_TEMPLE = 255;

// The temple named by MIRT_TEMPLE: unset, empty or "0" none; "1" to "4" give
// 0 to 3; any other single character 0; "ice"/"ijs" 1, "water"/"getij" 2,
// "training"/"construct" 3, "core"/"kern"/"cathedral" 4 (exact,
// case-sensitive); any other text 0.
std::uint8_t parse_temple_choice(const std::optional<std::string>& text);

// The two process-wide flags of the temple masonry and sandstone scenes,
// written once at start (on unless MIRT_POM is "0") and only read afterwards
// by those scenes.
struct PomFlags {
    std::atomic<bool> edge_relief{true};         // relief and worn edges of temple stone
    std::atomic<bool> sandstone_parallax{true};  // parallax of the sandstone material
};
extern PomFlags pom_flags;

// ============================================================================
// [SECTION] Crowd level
// ============================================================================

// Preference files in the home folder.
inline constexpr std::string_view CROWD_FILE = ".mirt-city-drukte";
inline constexpr std::string_view CHEATS_FILE = ".mirt-city-cheats";

// The crowd level: `drukte` (MIRT_DRUKTE) when it is a level word, else the
// crowd file in `home` when it reads and holds one, else 1 (medium).
std::uint8_t crowd_level_from(const std::optional<std::string>& drukte,
                              const std::optional<std::string>& home);

// ============================================================================
// [SECTION] Cheats
// ============================================================================

struct Cheats {
    bool god = false;
    bool lucht = false;
    bool noclip = false;
    bool energie = false;
    bool grondstoffen = false;
    bool onderzoek = false;
    bool bouwen = false;
    bool groei = false;
    bool stamina = false;
    bool vrij = false;
    bool duzizoze_vuurstop = false;

    friend bool operator==(const Cheats&, const Cheats&) = default;
};

struct CheatKey {
    std::string_view name;
    bool Cheats::*flag;
};

// The cheat names of the cheats file, in their fixed order.
inline constexpr std::array<CheatKey, 11> CHEAT_KEYS = {{
    {"god", &Cheats::god},
    {"lucht", &Cheats::lucht},
    {"noclip", &Cheats::noclip},
    {"energie", &Cheats::energie},
    {"grondstoffen", &Cheats::grondstoffen},
    {"onderzoek", &Cheats::onderzoek},
    {"bouwen", &Cheats::bouwen},
    {"groei", &Cheats::groei},
    {"stamina", &Cheats::stamina},
    {"vrij", &Cheats::vrij},
    {"duzizoze_vuurstop", &Cheats::duzizoze_vuurstop},
}};

// Applies the lines of a cheats file: a line ends at a line feed (a carriage
// return before it is dropped); a line without "=" is skipped; the key is
// the text before the first "=", the value the rest, both trimmed. A cheat
// name (exact) is set on for the value "1" and off for anything else; other
// keys are skipped; a later line wins.
void apply_cheats_file(Cheats& cheats, std::string_view text);

// All off, then the cheats file in `home` when it reads as text.
Cheats load_cheats(const std::optional<std::string>& home);

// ============================================================================
// [SECTION] App
// ============================================================================

struct App {
    explicit App(core::Result<std::filesystem::path> data_dir);
    App(const App&) = delete;
    App& operator=(const App&) = delete;
    ~App();

    // Every part held by pointer is absent (null) unless said otherwise.

    // --- Platform handles ---------------------------------------------------
    // Declared first so that they are released last: the renderer draws on
    // the window.
    std::unique_ptr<platform::Window> window;      // created on the first resume
    std::unique_ptr<renderer::Renderer> renderer;  // created on resume or by the boot
    std::unique_ptr<audio::Audio> audio;           // created by the boot
    std::unique_ptr<platform::Gamepads> gamepad;   // null when the library failed

    // --- Title --------------------------------------------------------------
    std::unique_ptr<title::TitleState> title;  // present only on the title road
    std::unique_ptr<title::TitleScene> title_scene;  // built by the title's loading stages

    // --- Pointer and pad ------------------------------------------------------
    // The last cursor position over the window, physical pixels.
    std::optional<std::array<double, 2>> cursor_pos;
    // The last input came from the gamepad: set by pad input, cleared when
    // the pointer moves.
    bool pad_in_use = false;
    // Press edges and what stays suppressed across a change of situation.
    core::input::PadFilter pad_filter;

    // --- Interface cues -------------------------------------------------------
    bool ui_sounds_requested = false;           // the interface sounds were asked for
    std::optional<hud::HudAction> last_hover;   // HUD element under the pointer last frame
    double last_hover_time = 0.0;               // clock of the last hover cue, seconds
    // The pause menu as the cue watcher saw it last frame; none before the first.
    std::optional<audio::MenuCueState> seen_menu;

    // --- Modes --------------------------------------------------------------
    std::unique_ptr<temple::TempleRun> temple;
    std::unique_ptr<menu::PauseMenu> pause_menu;
    bool pause_menu_open = false;
    std::unique_ptr<film::FilmMode> film;
    std::unique_ptr<cinematics::CinematicRun> cinematic;
    bool cinematic_paused = false;
    // The played story beats and story clocks, made by app_new.
    std::unique_ptr<cinematics::StoryBeats> story_beats;
    std::unique_ptr<bezoek::Visit> visit;
    std::unique_ptr<deep::DeepWorld> deep_world;
    std::unique_ptr<build_mode::BuildMode> build;
    std::unique_ptr<carry_scene::CarryScene> carry;

    // --- Play core and world ------------------------------------------------
    std::unique_ptr<play::PlayCore> play;  // always present, made by app_new
    // The open slot's document: the base that the save command refreshes
    // and writes. Absent: there is nothing to save.
    std::unique_ptr<save::Save> save_doc;

    // --- Save status ----------------------------------------------------------
    // The save timer and the retry time of the automatic save are the play
    // core's (autosave_timer, autosave_retry_at).
    bool unsaved_changes = false;       // the world changed since the last save
    std::optional<std::string> save_error;  // "Save failed: …", for the pause menu
    bool demo_running = false;          // a scripted demo drives the game
    bool cutscene_preview = false;      // a start switch plays one story cutscene
    std::unique_ptr<roda_scene::RodaScene> roda;
    std::unique_ptr<colony_scene::ColonyScene> colony;

    // --- Catalogs (always present, loaded by app_new) -----------------------
    std::unique_ptr<CinematicCatalog> cinematics;
    std::unique_ptr<VoiceBank> roda_voices;

    // --- Start switches -----------------------------------------------------
    // The data folder as resolved at start, or why there is none; every use
    // of the run takes it from here.
    const core::Result<std::filesystem::path> data_dir;
    bool demo_mode = false;  // closing the window never saves
    std::optional<ShotRequest> shot_request;
    std::uint8_t crowd_level = 1;    // 0 low, 1 medium, 2 high
    std::uint8_t quality_level = 1;  // 0 low, 1 medium, 2 high
    float render_scale = 1.0f;       // 1.0, 0.75 or 0.5
    std::uint8_t start_temple = NO_TEMPLE;
    // The temple a title entry asked for; the temple mode enters and clears it.
    std::optional<std::uint8_t> boot_temple;

    Cheats cheats;

    // --- Frame bookkeeping --------------------------------------------------
    std::uint64_t frame_counter = 0;  // play frames since start
    std::optional<std::chrono::steady_clock::time_point> last_frame_at;
    bool exit_requested = false;  // end the program after this frame
    std::unique_ptr<storage::QueuedSlotSwitch> pending_slot_switch;

    // --- Captures -----------------------------------------------------------
    std::unique_ptr<trailer::TrailerRecorder> trailer;
    std::unique_ptr<snow_scene::SnowTest> snow_test;
    std::uint32_t snow_foot_contacts = 0;

    // Advances the application by one displayed frame.
    void frame();

    // The interface-cue watcher, once per frame after the menus are drawn:
    // the hover tick when the HUD's hovered element changes, and the open
    // and close cues of the pause menu. `now` is the clock in seconds.
    void ui_sound_tick(double now);
};

// Handles what the surface reported for a frame: a lost or outdated surface
// is reconfigured at the window's size, a validation error logged.
void handle_frame_status(App& app, renderer::FrameStatus status);

// Presents the HUD over the near-black clear (handle_frame_status).
void present_hud_frame(App& app);


// ============================================================================
// [SECTION] Construction
// ============================================================================

// Builds the application state from the start switches, the preference
// files, the built-in catalogs and the run's data folder (resolved once at
// start, mirt::desktop::data_dir), and decides the road: the title screen or
// straight into a world. Never fails as a whole; only an invalid built-in
// catalog stops the program.
std::unique_ptr<App> app_new(core::Result<std::filesystem::path> data_dir);

}  // namespace mirt::app
