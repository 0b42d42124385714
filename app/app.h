#pragma once
// The application state: one record that owns everything the running game
// has, from the window and the renderer to every scene, mode and flag. One is
// built per run before the event loop starts (a headless capture job builds
// a second one for itself); handlers and the frame get it by reference and
// it is never copied.
//
// [SECTION] Start-up words
// [SECTION] Crowd level
// [SECTION] Cheats
// [SECTION] Play core
// [SECTION] Title road
// [SECTION] Trailer recorder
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
#include <utility>
#include <vector>

#include "app/app_catalogs.h"
#include "app/app_features.h"
#include "app/storage.h"
#include "app/preference_files.h"
#include "app/switches.h"
#include "desktop/slots.h"
#include "save/save_doc.h"

namespace mirt::app::platform {
class Window;
class Gamepads;
}  // namespace mirt::app::platform

namespace mirt::app::renderer {
struct Renderer;
}

namespace mirt::app {

// ============================================================================
// [SECTION] Start-up words
// ============================================================================

// The level words (parse_level_word) come with app/preference_files.h.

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
// [SECTION] Play core
// ============================================================================

// The player's state and controls.
struct PlayCore {
    Player player;
    InputState input;
    FollowCamera camera;
    double play_clock = 0.0;  // s of play since the world was entered
    Basissen basissen;
};

PlayCore play_core_defaults();

// ============================================================================
// [SECTION] Title road
// ============================================================================

// The title screen's start: what the data folder holds. The title screen
// adds its own animation and menu state.
struct TitleState {
    std::vector<mirt::desktop::SlotInfo> slots;  // as the storage lists them
    mirt::desktop::NewSlot new_slot;             // proposal for a new game
    std::optional<std::string> open_slot;        // MIRT_OPEN_SLOT: open at once
};

// The title screen's state when the run shows it: none when the switches
// go straight into a world, or when there is no data folder (the start-up
// slot then reports the problem).
std::optional<TitleState> title_road(const StartSwitches& switches,
                                     const core::Result<std::filesystem::path>& data_dir);

// ============================================================================
// [SECTION] Trailer recorder
// ============================================================================

// A trailer shot as the headless trailer job reads it. The trailer player
// gives the camera keys, input keys and lens fields their meaning; until it
// exists they are kept as read.
struct TrailerShot {
    std::string id;
    std::optional<std::string> note;
    double duration = 0.0;          // s
    std::uint32_t fps = 60;
    double warmup = 4.0;            // s
    std::uint32_t motion_blur = 1;  // sub-frames per output frame
    double shutter = 0.5;
    save::json::Value ease;   // "smooth" when absent
    save::json::Value keys;   // camera keys
    save::json::Value input;  // input keys
    double fov = 45.0;        // degrees
    std::optional<double> f_stop;
    save::json::Value env;
};

// Errors: "shot-json: " and the reader's text; then the first failed check
// of the id (letters, digits, "-" and "_" only: it names the output folder)
// and of the numbers' ranges, with its own text.
core::Result<TrailerShot> read_trailer_shot(std::string_view text);

// The recording of a headless trailer job; the trailer player advances it
// from inside each frame and sets `done` (and the exit request) after the
// last frame.
struct TrailerRecorder {
    TrailerShot shot;
    std::filesystem::path out_dir;
    std::uint32_t fps = 60;
    std::uint32_t sub_frames = 1;     // motion_blur
    std::uint64_t warmup_frames = 0;  // round(motion_blur × warmup × fps)
    std::uint64_t written = 0;
    bool done = false;
};

TrailerRecorder trailer_recorder(TrailerShot shot, std::filesystem::path out_dir);

// Frames a trailer job may run before it counts as not finishing:
// 2 × (main × motion_blur + warm-up sub-frames) + 20, where main is
// round(fps × duration), at least 1 and at most 4294967295.
std::uint64_t trailer_frame_limit(const TrailerRecorder& recorder);

// ============================================================================
// [SECTION] App
// ============================================================================

struct App {
    explicit App(core::Result<std::filesystem::path> data_dir);
    App(const App&) = delete;
    App& operator=(const App&) = delete;
    ~App();

    // --- Platform handles ---------------------------------------------------
    // Declared first so that they are released last: the renderer draws on
    // the window.
    std::unique_ptr<platform::Window> window;      // created on the first resume
    std::unique_ptr<renderer::Renderer> renderer;  // created on resume or by the boot
    std::optional<Audio> audio;                    // created by the boot
    std::unique_ptr<platform::Gamepads> gamepad;   // null when the library failed

    // --- Title --------------------------------------------------------------
    std::optional<TitleState> title;  // present only on the title road

    // --- Modes --------------------------------------------------------------
    std::optional<TempleRun> temple;
    std::optional<PauseMenu> pause_menu;
    bool pause_menu_open = false;
    std::optional<FilmMode> film;
    std::optional<CinematicRun> cinematic;
    bool cinematic_paused = false;
    std::optional<Visit> visit;
    std::optional<DeepWorld> deep_world;
    std::optional<BuildMode> build;
    std::optional<CarryScene> carry;

    // --- Play core and world ------------------------------------------------
    PlayCore play;
    // The open slot's document: the base that the save command refreshes
    // and writes. Absent: there is nothing to save.
    std::optional<save::Save> save_doc;
    std::optional<RodaScene> roda;
    std::optional<ColonyScene> colony;

    // --- Catalogs -----------------------------------------------------------
    CinematicCatalog cinematics;
    VoiceBank roda_voices;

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

    Cheats cheats;

    // --- Frame bookkeeping --------------------------------------------------
    std::uint64_t frame_counter = 0;  // play frames since start
    std::optional<std::chrono::steady_clock::time_point> last_frame_at;
    bool exit_requested = false;  // end the program after this frame
    std::optional<storage::QueuedSlotSwitch> pending_slot_switch;

    // --- Captures -----------------------------------------------------------
    std::optional<TrailerRecorder> trailer;
    std::optional<SnowTest> snow_test;
    std::uint32_t snow_foot_contacts = 0;

    // Advances the application by one displayed frame.
    void frame();
};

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
