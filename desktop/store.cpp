// Storing the world document into its open slot: the read-back check, the
// check of the file to replace, the rolling backups and the atomic replace.
#include "desktop/store.h"

#include <chrono>
#include <utility>

#include <sys/stat.h>

#include "desktop/atomic_write.h"
#include "desktop/file_read.h"
#include "desktop/save_slot.h"
#include "desktop/slots.h"
#include "desktop/world_file.h"

namespace mirt::desktop {

namespace fs = std::filesystem;
namespace json = save::json;

std::string backup_file_name(int n) { return "backup-" + std::to_string(n) + ".json"; }

std::uint64_t now_unix_secs() {
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    const auto secs = std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count();
    return secs > 0 ? static_cast<std::uint64_t>(secs) : 0;
}

core::Result<json::Object> make_world_file(json::Object kept, const save::Save& doc,
                                           std::string_view build_tag,
                                           std::uint64_t saved_at_unix) {
    auto data = doc.to_json_value();
    if (!data) return core::Err{data.error()};
    kept["format"] = json::Value(SAVE_FORMAT);
    kept["worldFormat"] = json::Value(WORLD_FORMAT);
    kept["build"] = json::Value(build_tag);
    kept["savedAtUnix"] = json::Value(saved_at_unix);
    kept["name"] = json::Value(doc.name);
    kept["data"] = std::move(data).value();
    return kept;
}

namespace {

// The whole regular file as bytes (valid UTF-8 or not), or the system's
// error text.
core::Result<std::string> read_bytes(const fs::path& path) {
    FileText file = read_text_file(path, FileKind::regular);
    if (file.error_number != 0 || file.not_regular) return core::Err{file.error()};
    return std::move(file.text);
}

bool entry_exists(const fs::path& p) {
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0;
}

}  // namespace

core::Result<void> SaveSlot::store_world(save::Save doc) {
    // The document must read back before anything is written.
    {
        const std::string check_text = doc.write_json();
        auto read_back = save::Save::read(check_text);
        if (!read_back) return core::Err{read_back.error()};
    }

    auto world_file = make_world_file(header, doc, build_tag, now_unix_secs());
    if (!world_file) return core::Err{world_file.error()};
    json::Value file_value(std::move(world_file).value());
    const std::string text = json::to_string_pretty(file_value);

    // Only a file this build understands is replaced.
    const fs::path save_path = folder / SAVE_FILE;
    auto current = read_bytes(save_path);
    if (!current) return core::Err{current.error()};
    if (auto checked = check_world_file(*current); !checked) return core::Err{checked.error()};

    // backup N -> backup N+1, oldest first, so that nothing is read after it
    // was overwritten; a missing backup leaves the next one as it was.
    // When "backup-1.json" already holds the current file (an earlier store
    // failed after rotating), rotating again would push the older versions
    // out one by one with copies of the same file: keep them instead.
    const fs::path first_backup = folder / backup_file_name(1);
    const bool already_kept = entry_exists(first_backup) && [&] {
        auto kept = read_bytes(first_backup);
        return kept && *kept == *current;
    }();
    if (!already_kept) {
        for (int n = BACKUP_COUNT - 1; n >= 1; --n) {
            const fs::path from = folder / backup_file_name(n);
            if (!entry_exists(from)) continue;
            auto bytes = read_bytes(from);
            if (!bytes) return core::Err{bytes.error()};
            if (auto r = atomic_write(folder / backup_file_name(n + 1), *bytes); !r) return r;
        }
        if (auto r = atomic_write(first_backup, *current); !r) return r;
    }
    if (auto r = atomic_write(save_path, text); !r) return r;

    header = std::move(*file_value.as_object());
    document = std::move(doc);
    return {};
}

}  // namespace mirt::desktop
