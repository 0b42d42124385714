// Save slot ids, the slot listing and the proposal of a new slot.
#include "desktop/slots.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "desktop/file_read.h"
#include "desktop/world_file.h"

namespace mirt::desktop {

namespace fs = std::filesystem;

namespace {

bool is_id_byte(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           c == '-' || c == '_';
}

}  // namespace

// [SECTION] Slot ids

bool is_valid_slot_id(std::string_view id) {
    return !id.empty() && id.size() <= MAX_SLOT_ID_BYTES &&
           std::all_of(id.begin(), id.end(), is_id_byte);
}

core::Result<void> check_slot_id(std::string_view id) {
    if (!is_valid_slot_id(id)) return core::Err{"invalid save id"};
    return {};
}

// [SECTION] Listing

std::vector<SlotInfo> list_slots(const fs::path& data_dir) {
    std::vector<SlotInfo> slots;
    std::error_code ec;
    // A failed step of the enumeration ends it (and a missing folder lists
    // nothing).
    for (fs::directory_iterator it(data_dir / SAVES_FOLDER, ec), end; !ec && it != end;
         it.increment(ec)) {
        const fs::directory_entry& entry = *it;
        // Real folders only: a link to a folder is no slot.
        std::error_code kind_ec;
        if (!fs::is_directory(entry.symlink_status(kind_ec)) || kind_ec) continue;
        const std::string id = entry.path().filename().string();
        if (!is_valid_slot_id(id)) continue;
        // Regular files only: a named pipe would block the listing, a device
        // never end.
        const FileText file = read_text_file(entry.path() / SAVE_FILE, FileKind::regular);
        if (!file.ok()) continue;
        auto checked = check_world_file(file.text);
        if (!checked) continue;
        std::uint64_t saved_at = 0;
        if (auto t = checked->header.find("savedAtUnix"); t != checked->header.end()) {
            saved_at = t->second.as_u64().value_or(0);
        }
        slots.push_back(SlotInfo{id, std::move(checked->document.name), saved_at});
    }
    std::stable_sort(slots.begin(), slots.end(), [](const SlotInfo& a, const SlotInfo& b) {
        return a.savedAtUnix > b.savedAtUnix;
    });
    return slots;
}

NewSlot next_free_slot(const fs::path& data_dir) {
    const std::vector<SlotInfo> slots = list_slots(data_dir);
    // At most slots.size() ids are taken, so this ends by n = size + 1.
    for (std::uint64_t n = 1;; ++n) {
        const std::string number = std::to_string(n);
        std::string id = "game-" + number;
        const bool taken = std::any_of(slots.begin(), slots.end(),
                                       [&](const SlotInfo& s) { return s.id == id; });
        if (!taken) return NewSlot{"Game " + number, std::move(id)};
    }
}

}  // namespace mirt::desktop
