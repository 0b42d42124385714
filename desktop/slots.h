#pragma once
// Save slots: the id rule, the listing of the slots under "saves", the id
// proposed for a new game, and the world-file check that decides whether a
// "save.json" can be used and turns it into the world document.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/result.h"
#include "save/json.h"
#include "save/save_doc.h"

namespace mirt::desktop {

// [SECTION] Layout

// Folder of the data directory holding one folder (and one lock file) per slot.
inline constexpr std::string_view SAVES_FOLDER = "saves";
// The world file of a slot folder.
inline constexpr std::string_view SAVE_FILE = "save.json";
// The world files every slot's "world" folder holds, in checking order.
inline constexpr std::array<std::string_view, 4> WORLD_FILES = {
    "planet-terrain.bin", "placements.json", "roda.json", "wildlife.json"};

// "format" and "worldFormat" of the wrapped world file.
inline constexpr std::uint64_t SAVE_FORMAT = 2;
inline constexpr std::uint64_t WORLD_FORMAT = 1;

// [SECTION] Slot ids

inline constexpr std::size_t MAX_SLOT_ID_BYTES = 64;

// 1 to 64 bytes, each an ASCII letter, digit, "-" or "_". Case-sensitive.
bool is_valid_slot_id(std::string_view id);
// The same rule as a result: the error is "invalid save id".
core::Result<void> check_slot_id(std::string_view id);

// [SECTION] World-file check

// An accepted "save.json": the top-level object exactly as read (all keys,
// "data" included; empty for a file of the old form) and the document.
struct WorldFileCheck {
    save::json::Object header;
    save::Save document;
};

// Reads the bytes of a "save.json". A wrapped file needs "format" 2 and
// "worldFormat" 1 (unsigned integers) and its "data" must read as a document;
// a file without "format" is the old form, the document itself, and needs
// "cfg" and "runtime" objects. Errors: "unreadable save: " + the reader's
// text, "unknown save format; please update the game", "unknown world
// version; please update the game", "invalid old save: cfg/runtime missing",
// or the document reader's text unchanged.
core::Result<WorldFileCheck> check_world_file(std::string_view bytes);

// [SECTION] Listing

// One slot of the listing.
struct SlotInfo {
    std::string id;                // the folder name
    std::string name;              // the document's name ("data"/"name" when wrapped)
    std::uint64_t savedAtUnix = 0; // top-level "savedAtUnix"; 0 when absent or old form
};

// The slots under data_dir/"saves", newest first; equal times keep the order
// in which the folder was enumerated. Only real folders (no links) with a
// valid id whose "save.json" passes the check are listed. Never fails.
std::vector<SlotInfo> list_slots(const std::filesystem::path& data_dir);

// The display name and id proposed for a new game.
struct NewSlot {
    std::string name;  // "Game " + n
    std::string id;    // "game-" + n
};

// The smallest n >= 1 whose id "game-" + n is not among the listed slots.
NewSlot next_free_slot(const std::filesystem::path& data_dir);

}  // namespace mirt::desktop
