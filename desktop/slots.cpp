// Save slot ids, the slot listing and the proposal of a new slot.
#include "desktop/slots.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/base/text.h"
#include "desktop/atomic_write.h"
#include "desktop/file_read.h"
#include "desktop/save_slot.h"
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
    if (!is_valid_slot_id(id)) {
        return core::Err{"invalid save id: " + core::text::debug(id) +
                         " (1 to 64 of A-Z, a-z, 0-9, \"-\" and \"_\")"};
    }
    return {};
}

// [SECTION] Listing

namespace {

// Failed reads of the "saves" folder in a row after which the listing ends.
constexpr int MAX_READ_FAILURES = 8;

// Removes the leftovers of killed stores from the slot folder, but only
// while nobody holds the slot: its lock file is taken for that moment.
void clean_unheld_slot(const fs::path& saves, const std::string& id) {
    const fs::path lock_path = saves / (id + ".lock");
    const int fd = ::open(lock_path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        remove_stale_temps(saves / id);
        remove_stale_temps(saves / id / BACKUPS_FOLDER);
    }
    ::close(fd);
}

}  // namespace

std::vector<SlotInfo> list_slots(const fs::path& data_dir) {
    std::vector<SlotInfo> slots;
    const fs::path saves = data_dir / SAVES_FOLDER;
    remove_stale_temps(saves);
    // A missing folder lists nothing; an entry that cannot be looked at or
    // read is skipped and the enumeration goes on.
    DIR* dir = ::opendir(saves.c_str());
    if (dir == nullptr) return slots;
    int failures = 0;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr) {
            // The end, or an entry the system could not give: try the next
            // one, a few times at most.
            if (errno == 0 || ++failures > MAX_READ_FAILURES) break;
            continue;
        }
        failures = 0;
        const std::string id = entry->d_name;
        if (!is_valid_slot_id(id)) continue;
        // Real folders only: a link to a folder is no slot.
        const fs::path folder = saves / id;
        struct stat st;
        if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
        clean_unheld_slot(saves, id);
        // Regular files only: a named pipe would block the listing, a device
        // never end.
        const FileText file = read_text_file(folder / SAVE_FILE, FileKind::regular);
        if (!file.ok()) continue;
        auto checked = check_world_file(file.text);
        if (!checked) continue;
        std::uint64_t saved_at = 0;
        if (auto t = checked->header.find("savedAtUnix"); t != checked->header.end()) {
            saved_at = t->second.as_u64().value_or(0);
        }
        slots.push_back(SlotInfo{id, std::move(checked->document.name), saved_at});
    }
    ::closedir(dir);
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
