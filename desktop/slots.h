#pragma once
// Save slots: the layout of the "saves" folder, the id rule, the listing of
// the slots and the id proposed for a new game. The world-file check is in
// desktop/world_file.h.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/result.h"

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
