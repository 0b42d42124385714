#pragma once
// The wrapped world file of a slot ("save.json") and its rolling backups.
// SaveSlot::store_world (save_slot.h) is defined with these.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/base/result.h"
#include "save/json.h"
#include "save/save_doc.h"

namespace mirt::desktop {

// Earlier versions of "save.json" kept beside it.
inline constexpr int BACKUP_COUNT = 5;

// "backup-" + n + ".json"; 1 is the newest.
std::string backup_file_name(int n);

// The present time in whole seconds since 1970-01-01 00:00 UTC; 0 when the
// clock reads earlier.
std::uint64_t now_unix_secs();

// The top-level object of a wrapped "save.json": `kept` (the keys of the
// slot's last file) with "format", "worldFormat", "build", "savedAtUnix",
// "name" and "data" set. Fails with the JSON layer's message when the
// document cannot be turned into a value.
core::Result<save::json::Object> make_world_file(save::json::Object kept, const save::Save& doc,
                                                 std::string_view build_tag,
                                                 std::uint64_t saved_at_unix);

}  // namespace mirt::desktop
