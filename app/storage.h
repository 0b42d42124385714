#pragma once
// The game's side of the save slots: which slot to open at start, the one
// open slot of the run, its document for the world boot, storing what the
// save command produces, the open slot's own world files for asset reads,
// switching slots by restarting the program, the saves folder in the file
// manager, the fatal save-error box, and the full-screen preference.
//
// Sections:
//   [SECTION] Build tag and demo worlds
//   [SECTION] Start-up slot
//   [SECTION] Open slot
//   [SECTION] Slot switch and saves folder
//   [SECTION] Screenshot targets
//   [SECTION] Fatal save error
//   [SECTION] Settings and listing
//   [SECTION] Parts of the above taken from given inputs

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/result.h"

namespace mirt::save {
struct Save;
}  // namespace mirt::save

namespace mirt::desktop {
struct SlotInfo;
}  // namespace mirt::desktop

namespace mirt::app::storage {

// [SECTION] Build tag and demo worlds

// The run's data directory (mirt::desktop::data_dir), resolved once at start
// and handed to every operation below that needs it: the folder, or the text
// of why there is none.
using DataDir = core::Result<std::filesystem::path>;

// The running program's build tag, written into "build" of every world file.
// A slot whose file carries another tag gets a before-update copy when it is
// opened, so this text stays as it is.
inline constexpr std::string_view BUILD_TAG = "win-16-1-1cb3b45";

// A ready-made world: its own slot, opened fresh, chosen by a switch.
struct DemoWorld {
    std::string_view env;   // the switch
    std::string_view id;    // the slot id
    std::string_view name;  // the display name of a new slot
};

// In the order in which the switches are tried.
inline constexpr DemoWorld DEMO_WORLDS[] = {
    {"MIRT_BUITENPOST", "buitenpost", "Outpost (RTS demo)"},
    {"MIRT_COMPANION_DEMO", "companions", "Companions (combat demo)"},
    {"MIRT_SANDBOUND_DEMO", "sandbound", "Sandbound (desert fight demo)"},
    {"MIRT_RIMELING_DEMO", "rimeling", "Rimeling (snow fight demo)"},
    {"MIRT_HANGAR_DEMO", "hangar", "Hangar (flight demo)"},
    {"MIRT_ORBITAL", "orbital", "Orbital (demo)"},
    {"MIRT_RIDEROVIR", "riderovir", "Riderovir \xE2\x80\x94 living megacity"},
    {"MIRT_METROPOOL", "metropool", "Metropolis (demo)"},
};

// A switch is on when set, valid UTF-8, not empty and not "0" ("1", "yes"
// and "00" are all on).
bool env_switch_on(std::string_view name);

// [SECTION] Start-up slot

// What to open at start.
struct SlotRequest {
    std::string id;
    std::optional<std::string> display_name;
    bool fresh = false;
    friend bool operator==(const SlotRequest&, const SlotRequest&) = default;
};

// The start-up slot as the environment asks for it: none when MIRT_DEMO is
// "1"; else the first demo world whose switch is on (fresh); else MIRT_SLOT
// (even empty, or not valid UTF-8: the id rule refuses both) or "default",
// named by MIRT_SAVE_NAME when set.
std::optional<SlotRequest> startup_slot_request();

// The asset folders, in order; the first holding a "save.json" of its own is
// the template world.
std::vector<std::filesystem::path> template_folder_candidates();
// The documents a new "default" slot may start from: MIRT_ASSETS/"save.json"
// (when set), then "public/mirt-roda/assets/save.json" and
// "../public/mirt-roda/assets/save.json".
std::vector<std::filesystem::path> template_document_candidates();

// Opens the slot `id` (made from the template world when missing) under
// `data_dir` as the run's one open slot. Errors: "No assets/save.json found
// next to the game.", the data directory's text, the slot's texts, or "save
// is already open" when a slot is open already.
core::Result<void> open_slot(const DataDir& data_dir, std::string_view id,
                             const std::optional<std::string>& display_name, bool fresh);

// Opens the slot of startup_slot_request(); nothing at all in demo mode.
core::Result<void> open_startup_slot(const DataDir& data_dir);

// Gives the open slot back, releasing its lock, so that another slot (or
// the same one) can be opened; nothing without one.
void close_slot();

// [SECTION] Open slot

// A copy of the open slot's document. Errors: "no local save open",
// "poisoned lock: another task failed inside".
core::Result<save::Save> current_save();

// Reads `text` as a document and stores it into the open slot; gives the
// path of the written "save.json". Errors: the reader's text (checked first),
// "no local save open", the poisoned-lock text, the store's texts.
core::Result<std::string> store_save(std::string_view text);

// The open slot's own copy of a data file, slot folder/"world"/`path`: only
// for a bare file name (no "/"), never for a ".glb" model,
// "planet-terrain.bin" or "cliff-faces.bin", and only when it is a regular
// file there. None without an open slot.
std::optional<std::filesystem::path> world_override_path(std::string_view path);

// The open slot's id; none without one.
std::optional<std::string> open_slot_id();

// [SECTION] Slot switch and saves folder

// Starts this program anew with the same arguments, opening the slot `id`
// (or the title screen without one); the caller then exits, releasing its
// slot lock. Errors: the system's text when the executable is not found,
// "Couldn't restart the game: " + the system's text when it does not start.
core::Result<void> pending_slot_switch(const std::optional<std::string>& id);

// A slot switch queued by the pause menu, counted down by the frame.
struct QueuedSlotSwitch {
    float countdown = 0.0f;         // seconds left
    std::optional<std::string> id;  // the slot to open; none: the title screen
};

// Longest time one frame takes off the countdown.
inline constexpr float MAX_SWITCH_STEP = 0.25f;

// Lowers the countdown by the frame's time (at most MAX_SWITCH_STEP); true
// when the switch is due (countdown at or below 0).
bool count_down(QueuedSlotSwitch& queued, float frame_seconds);

// Shows data_dir/"saves" in the file manager (xdg-open), without waiting
// for it. Errors: the data directory's text, or the system's text when the
// file manager does not start.
core::Result<void> open_saves_folder(const DataDir& data_dir);

// [SECTION] Screenshot targets

// Whether a picture may be written at `path`: never over an existing entry
// inside data_dir/"saves" (links followed, so a link to a save counts).
// Error: "screenshot would replace a file in the saves folder: " + the path
// quoted. Without a data directory every path may be written.
core::Result<void> check_shot_target(const DataDir& data_dir, const std::filesystem::path& path);

// [SECTION] Fatal save error

// Logs `message` and shows it in a modal error box captioned "K3STRO" with
// the line that the save was not changed; returns when the box is closed.
// Headless runs (MIRT_HEADLESS "1"), runs without a display and CI runs only
// log it.
void fatal_save_error(std::string_view message);

// [SECTION] Settings and listing

// The full-screen preference: false for MIRT_DEMO "1", else the stored one
// (true without a data directory).
bool fullscreen_preference(const DataDir& data_dir);
core::Result<void> set_fullscreen_preference(const DataDir& data_dir, bool on);

// The slots of the data directory, newest first; empty without one.
std::vector<mirt::desktop::SlotInfo> list_local_slots(const DataDir& data_dir);

// [SECTION] Parts of the above taken from given inputs

namespace detail {

// The variables a restarted game does not inherit, in removal order.
inline constexpr std::string_view RESTART_REMOVED[] = {
    "MIRT_SLOT",           "MIRT_SAVE_NAME",   "MIRT_METROPOOL", "MIRT_RIDEROVIR", "MIRT_BUITENPOST",
    "MIRT_COMPANION_DEMO", "MIRT_HANGAR_DEMO", "MIRT_ORBITAL",   "MIRT_OPEN_SLOT",
};

// What the restart starts.
struct RestartCommand {
    std::vector<std::string> argv;  // the executable's path, then the arguments
    std::vector<std::string> env;   // "NAME=value" entries
};

// The restart of the executable `exe`: `args` (this process's arguments
// without its program name), and `env` (this process's "NAME=value"
// entries) without RESTART_REMOVED, plus MIRT_OPEN_SLOT=`id` when given.
RestartCommand restart_command(const std::filesystem::path& exe, std::span<const std::string> args,
                               std::span<const std::string> env,
                               const std::optional<std::string>& id);

// world_override_path for a given open slot folder (none: no slot open).
std::optional<std::filesystem::path> world_override_in(
    const std::optional<std::filesystem::path>& slot_folder, std::string_view path);

// The text of the fatal box: `message`, a blank line and the fixed line.
std::string fatal_box_text(std::string_view message);

// Whether the fatal box is left out: MIRT_HEADLESS "1", neither DISPLAY nor
// WAYLAND_DISPLAY set (non-empty), or CI set.
bool message_box_skipped();

}  // namespace detail

}  // namespace mirt::app::storage
