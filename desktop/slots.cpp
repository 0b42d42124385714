// Save slot ids, the slot listing and the world-file check.
#include "desktop/slots.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "desktop/file_read.h"

namespace mirt::desktop {

namespace fs = std::filesystem;
namespace json = save::json;

namespace {

bool is_id_byte(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           c == '-' || c == '_';
}

bool is_u64(const json::Value* v, std::uint64_t expected) {
    return v != nullptr && v->as_u64() == expected;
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

// [SECTION] World-file check

core::Result<WorldFileCheck> check_world_file(std::string_view bytes) {
    auto parsed = json::read(bytes);
    if (!parsed) return core::Err{"unreadable save: " + parsed.error().to_string()};
    json::Value& top = parsed.value();

    if (json::Object* header = top.as_object(); header != nullptr && header->contains("format")) {
        if (!is_u64(top.find("format"), SAVE_FORMAT)) {
            return core::Err{"unknown save format; please update the game"};
        }
        if (!is_u64(top.find("worldFormat"), WORLD_FORMAT)) {
            return core::Err{"unknown world version; please update the game"};
        }
        // The document reader takes text: hand it "data" (null when absent,
        // which the reader refuses) as compact JSON.
        const json::Value* data = top.find("data");
        const std::string data_text = data != nullptr ? json::to_string(*data) : "null";
        auto doc = save::Save::read(data_text);
        if (!doc) return core::Err{doc.error()};
        return WorldFileCheck{std::move(*header), std::move(doc).value()};
    }

    // Old form: the document itself, with "cfg" and "runtime" objects.
    const json::Value* cfg = top.find("cfg");
    const json::Value* runtime = top.find("runtime");
    if (cfg == nullptr || !cfg->is_object() || runtime == nullptr || !runtime->is_object()) {
        return core::Err{"invalid old save: cfg/runtime missing"};
    }
    auto doc = save::Save::read(bytes);
    if (!doc) return core::Err{doc.error()};
    return WorldFileCheck{json::Object{}, std::move(doc).value()};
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
