// The per-user data directory and the settings file.
#include "desktop/data_dir.h"

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "core/env.h"
#include "core/utf8.h"
#include "desktop/atomic_write.h"
#include "save/json.h"

namespace mirt::desktop {

namespace fs = std::filesystem;
namespace json = save::json;

namespace {

constexpr const char* FOLDER_NAME = "MirtRoda";
constexpr const char* SETTINGS_FILE = "settings.json";
constexpr const char* FULLSCREEN_KEY = "fullscreen";

// Whole-file read as UTF-8 text.
struct ReadText {
    std::string text;
    int error_number = 0;  // errno of a failed open or read, else 0
    bool not_utf8 = false;

    bool ok() const { return error_number == 0 && !not_utf8; }
    std::string error() const {
        return not_utf8 ? std::string("stream did not contain valid UTF-8")
                        : os_error_text(error_number);
    }
};

ReadText read_text(const fs::path& p) {
    ReadText out;
    const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        out.error_number = errno;
        return out;
    }
    char buf[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            out.text.append(buf, static_cast<std::size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            out.error_number = errno;
            break;
        }
    }
    ::close(fd);
    if (out.error_number == 0 && !core::utf8::valid(out.text)) out.not_utf8 = true;
    return out;
}

}  // namespace

core::Result<fs::path> data_dir() {
    if (auto v = core::env_var("MIRT_DATA_DIR")) return fs::path(*v);
    if (auto v = core::env_var("LOCALAPPDATA")) return fs::path(*v) / FOLDER_NAME;
    if (auto v = core::env_var("XDG_DATA_HOME"); v && !v->empty()) return fs::path(*v) / FOLDER_NAME;
    if (auto v = core::env_var("HOME"); v && !v->empty()) {
        return fs::path(*v) / ".local" / "share" / FOLDER_NAME;
    }
    return core::Err{"LOCALAPPDATA is not set"};
}

bool load_fullscreen(const fs::path& data_dir) {
    const ReadText file = read_text(data_dir / SETTINGS_FILE);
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
    const ReadText file = read_text(path);
    if (file.error_number == ENOENT) {
        // No file yet: start from an empty object.
    } else if (!file.ok()) {
        return core::Err{file.error()};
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
