// The per-user data directory and the settings file.
#include "desktop/data_dir.h"

#include <cerrno>
#include <string>

#include "core/base/env.h"
#include "core/base/text.h"
#include "desktop/atomic_write.h"
#include "desktop/file_read.h"
#include "save/json.h"

namespace mirt::desktop {

namespace fs = std::filesystem;
namespace json = save::json;

namespace {

constexpr const char* FOLDER_NAME = "MirtRoda";
constexpr const char* SETTINGS_FILE = "settings.json";
constexpr const char* FULLSCREEN_KEY = "fullscreen";

}  // namespace

core::Result<fs::path> data_dir() {
    if (auto v = core::env_var("MIRT_DATA_DIR")) return fs::path(*v);
    // Set, but unusable: never fall back to the real data folder.
    if (core::env_invalid("MIRT_DATA_DIR")) {
        return core::Err{"MIRT_DATA_DIR is not valid UTF-8: " +
                         core::text::debug(core::env_bytes("MIRT_DATA_DIR").value_or(""))};
    }
    if (auto v = core::env_var("LOCALAPPDATA")) return fs::path(*v) / FOLDER_NAME;
    if (auto v = core::env_var("XDG_DATA_HOME"); v && !v->empty()) return fs::path(*v) / FOLDER_NAME;
    if (auto v = core::env_var("HOME"); v && !v->empty()) {
        return fs::path(*v) / ".local" / "share" / FOLDER_NAME;
    }
    return core::Err{"LOCALAPPDATA is not set (nor MIRT_DATA_DIR, XDG_DATA_HOME or HOME)"};
}

bool load_fullscreen(const fs::path& data_dir) {
    // A pipe or a device in place of the file is never waited on.
    const FileText file = read_text_file(data_dir / SETTINGS_FILE, FileKind::regular);
    if (!file.ok()) return true;
    const auto value = json::read(file.text);
    if (!value) return true;
    const json::Value* on = value->find(FULLSCREEN_KEY);
    if (on == nullptr) return true;
    return on->as_bool().value_or(true);
}

core::Result<void> save_fullscreen(const fs::path& data_dir, bool on) {
    const fs::path path = data_dir / SETTINGS_FILE;
    json::Value settings = json::Value::empty_object();
    const FileText file = read_text_file(path, FileKind::regular);
    if (file.error_number == ENOENT) {
        // No file yet: start from an empty object.
    } else if (!file.ok()) {
        return core::Err{file.error_at(path)};
    } else {
        auto parsed = json::read(file.text);
        if (!parsed) return core::Err{parsed.error().to_string()};
        if (!parsed->is_object()) return core::Err{"invalid settings"};
        settings = std::move(parsed).value();
    }
    settings[FULLSCREEN_KEY] = json::Value(on);
    return atomic_write(path, json::to_string_pretty(settings));
}

}  // namespace mirt::desktop
