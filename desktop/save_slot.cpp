// Opening a save slot under its lock, and making a new slot from the
// template world.
//
// Sections:
//   [SECTION] Helpers
//   [SECTION] Lock file
//   [SECTION] Open slot
//   [SECTION] Template world

#include "desktop/save_slot.h"

#include <cerrno>
#include <algorithm>
#include <cstdio>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/base/panic.h"
#include "core/base/utf8.h"
#include "desktop/atomic_write.h"
#include "desktop/file_read.h"
#include "desktop/slots.h"
#include "desktop/store.h"
#include "desktop/world_file.h"

namespace mirt::desktop {

namespace fs = std::filesystem;
namespace json = save::json;

//-----------------------------------------------------------------------------
// [SECTION] Helpers
//-----------------------------------------------------------------------------

namespace {

constexpr std::string_view LOCKED_TEXT = "This save is already open, or couldn't be locked.";
constexpr std::string_view SYMLINK_TEXT = "symlinks are not allowed in world files";
constexpr std::string_view BEFORE_UPDATE_PREFIX = "before-update-";
constexpr std::string_view BEFORE_UPDATE_SUFFIX = ".json";
// Display names are cut to this many characters.
constexpr std::size_t MAX_NAME_CHARS = 80;

// A regular file itself: not a folder, not a symbolic link (to anything).
bool is_regular_entry(const fs::path& p) {
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A regular file, following symbolic links.
bool is_regular_target(const fs::path& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// "world file missing: <name>" for the first world file that `folder` does
// not hold as a regular file.
core::Result<void> require_world_files(const fs::path& folder) {
    for (std::string_view name : WORLD_FILES) {
        if (!is_regular_entry(folder / name)) {
            return core::Err{"world file missing: " + std::string(name)};
        }
    }
    return {};
}

// Opens `path` for writing, flushes it to the disk and closes it.
core::Result<void> flush_file(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return core::Err{os_error_at(errno, path)};
    const int sync_error = flush_to_disk(fd);
    ::close(fd);
    if (sync_error != 0) return core::Err{os_error_at(sync_error, path)};
    return {};
}

// Removes a folder tree when it goes out of scope, unless released; errors of
// the removal are ignored.
class FolderGuard {
public:
    explicit FolderGuard(fs::path p) : path_(std::move(p)) {}
    FolderGuard(const FolderGuard&) = delete;
    FolderGuard& operator=(const FolderGuard&) = delete;
    ~FolderGuard() {
        if (path_.empty()) return;
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    void release() { path_.clear(); }

private:
    fs::path path_;
};

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Lock file
//-----------------------------------------------------------------------------

LockFile::LockFile(LockFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), folder_fd_(std::exchange(other.folder_fd_, -1)) {}

LockFile& LockFile::operator=(LockFile&& other) noexcept {
    if (this != &other) {
        reset();
        fd_ = std::exchange(other.fd_, -1);
        folder_fd_ = std::exchange(other.folder_fd_, -1);
    }
    return *this;
}

LockFile::~LockFile() { reset(); }

void LockFile::reset() noexcept {
    if (fd_ >= 0) ::close(fd_);
    if (folder_fd_ >= 0) ::close(folder_fd_);
    fd_ = -1;
    folder_fd_ = -1;
}

bool LockFile::lock_folder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return true;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    if (folder_fd_ >= 0) ::close(folder_fd_);
    folder_fd_ = fd;
    return true;
}

//-----------------------------------------------------------------------------
// [SECTION] Open slot
//-----------------------------------------------------------------------------

namespace {

// The "before-update-" copies in `backups`, regular files only.
std::vector<fs::path> before_update_copies(const fs::path& backups) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (fs::directory_iterator it(backups, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!name.starts_with(BEFORE_UPDATE_PREFIX) || !name.ends_with(BEFORE_UPDATE_SUFFIX)) {
            continue;
        }
        if (is_regular_entry(it->path())) out.push_back(it->path());
    }
    return out;
}

// Whether the file at `path` holds exactly `bytes` (its size is compared
// first, so most files are not read).
bool holds_bytes(const fs::path& path, std::string_view bytes) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return false;
    if (static_cast<std::uintmax_t>(st.st_size) != bytes.size()) return false;
    const FileText file = read_text_file(path, FileKind::regular);
    return file.error_number == 0 && !file.not_regular && file.text == bytes;
}

// Keeps the newest `keep` copies (by last change, then name) and removes the rest.
void prune_copies(std::vector<fs::path> copies, std::size_t keep) {
    if (copies.size() <= keep) return;
    auto changed = [](const fs::path& p) {
        struct stat st {};
        ::lstat(p.c_str(), &st);
        return std::pair{st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
    };
    std::vector<std::pair<std::pair<time_t, long>, fs::path>> by_age;
    for (fs::path& p : copies) by_age.emplace_back(changed(p), std::move(p));
    std::stable_sort(by_age.begin(), by_age.end());
    for (std::size_t i = 0; i + keep < by_age.size(); ++i) ::unlink(by_age[i].second.c_str());
}

// Puts the exact bytes of the slot's "save.json" aside in "backups", for a
// file that another build wrote: written whole under a temporary name, then
// given its "before-update-" name, so that a killed copy never looks like a
// good one. Nothing is written when a copy with these bytes exists.
core::Result<void> write_before_update_copy(const fs::path& slot_folder, std::string_view bytes) {
    const fs::path backups = slot_folder / BACKUPS_FOLDER;
    if (auto r = create_dir_all(backups); !r) return r;
    std::vector<fs::path> copies = before_update_copies(backups);
    for (const fs::path& copy : copies) {
        if (holds_bytes(copy, bytes)) return {};
    }
    auto created = create_temp_file(backups, ".tmp", "");
    if (!created) return core::Err{created.error()};
    TempFile& copy = *created;  // removed again on a failure below
    if (auto r = write_all(copy, bytes); !r) return r;
    if (const int e = flush_to_disk(copy.fd()); e != 0) {
        return core::Err{os_error_at(e, copy.path())};
    }
    auto named = persist_as_new(copy, backups, BEFORE_UPDATE_PREFIX, BEFORE_UPDATE_SUFFIX);
    if (!named) return core::Err{"failed to persist temporary file: " + named.error()};
    copies.push_back(std::move(named).value());
    prune_copies(std::move(copies), MAX_BEFORE_UPDATE_COPIES);
    return {};
}

}  // namespace

core::Result<SaveSlot> SaveSlot::open(const fs::path& data_dir, std::string_view id,
                                      const fs::path& template_folder,
                                      const std::vector<fs::path>& template_documents,
                                      const std::optional<std::string>& display_name,
                                      std::string_view build_tag, bool fresh) {
    if (auto r = check_slot_id(id); !r) return core::Err{r.error()};

    const fs::path saves = data_dir / SAVES_FOLDER;
    if (auto r = create_dir_all(saves); !r) return core::Err{r.error()};

    // Created when missing, never truncated. Close-on-exec: a restarted game
    // must not inherit (and so keep) this lock.
    // A link in place of the lock file is not followed.
    const fs::path lock_path = saves / (std::string(id) + ".lock");
    LockFile lock(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644));
    if (lock.fd() < 0) return core::Err{os_error_at(errno, lock_path)};
    // flock locks belong to the open file description, so a second open of
    // the same id in this process is refused as well.
    if (::flock(lock.fd(), LOCK_EX | LOCK_NB) != 0) return core::Err{std::string(LOCKED_TEXT)};
    remove_stale_temps(saves);

    const fs::path folder = saves / id;
    struct stat st;
    if (::lstat(folder.c_str(), &st) != 0) {
        if (auto r = create_from_template(saves, id, template_folder, template_documents,
                                          display_name, build_tag, fresh);
            !r) {
            return core::Err{r.error()};
        }
    }
    if (!lock.lock_folder(folder)) return core::Err{std::string(LOCKED_TEXT)};
    remove_stale_temps(folder);
    remove_stale_temps(folder / BACKUPS_FOLDER);

    // A pipe or a device in place of the file is refused, not waited on.
    const fs::path save_path = folder / SAVE_FILE;
    const FileText file = read_text_file(save_path, FileKind::regular);
    if (!file.ok()) return core::Err{"couldn't read save: " + file.error_at(save_path)};
    auto checked = check_world_file(file.text);
    if (!checked) return core::Err{checked.error()};
    if (auto r = require_world_files(folder / WORLD_FOLDER); !r) return core::Err{r.error()};

    SaveSlot slot{std::move(checked->document), std::move(lock), folder, std::string(build_tag),
                  std::move(checked->header)};

    const json::Value* build = nullptr;
    if (auto it = slot.header.find("build"); it != slot.header.end()) build = &it->second;
    const bool same_build =
        build != nullptr && build->as_string() != nullptr && *build->as_string() == build_tag;
    if (!same_build) {
        if (auto r = write_before_update_copy(folder, file.text); !r) return core::Err{r.error()};
    }
    return slot;
}

//-----------------------------------------------------------------------------
// [SECTION] Template world
//-----------------------------------------------------------------------------

core::Result<void> copy_world_tree(const fs::path& source, const fs::path& target) {
    if (auto r = create_dir_all(target); !r) return r;
    std::error_code ec;
    fs::directory_iterator it(source, ec);
    if (ec) return core::Err{os_error_at(ec.value(), source)};
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) return core::Err{os_error_at(ec.value(), source)};
        const fs::path& from = it->path();
        const fs::path to = target / from.filename();
        const fs::file_status kind = it->symlink_status(ec);
        if (ec) return core::Err{os_error_at(ec.value(), from)};
        if (fs::is_symlink(kind)) return core::Err{std::string(SYMLINK_TEXT)};
        if (fs::is_directory(kind)) {
            if (auto r = copy_world_tree(from, to); !r) return r;
            continue;
        }
        fs::copy_file(from, to, ec);
        if (ec) return core::Err{os_error_at(ec.value(), to)};
        if (auto r = flush_file(to); !r) return r;
    }
    // An error of the step past the last entry ends the loop too.
    if (ec) return core::Err{os_error_at(ec.value(), source)};
    return sync_folder(target);
}

core::Result<void> SaveSlot::create_from_template(const fs::path& saves_folder, std::string_view id,
                                                  const fs::path& template_folder,
                                                  const std::vector<fs::path>& template_documents,
                                                  const std::optional<std::string>& display_name,
                                                  std::string_view build_tag, bool fresh) {
    if (auto r = require_world_files(template_folder); !r) return r;

    auto temp = create_temp_dir(saves_folder);
    if (!temp) return core::Err{temp.error()};
    FolderGuard guard(*temp);

    if (auto r = copy_world_tree(template_folder, *temp / WORLD_FOLDER); !r) return r;

    std::string start_text;
    if (fresh) {
        start_text = FRESH_DOCUMENT;
    } else {
        fs::path chosen = template_folder / SAVE_FILE;
        if (id == "default") {
            for (const fs::path& candidate : template_documents) {
                if (is_regular_target(candidate)) {
                    chosen = candidate;
                    break;
                }
            }
        }
        FileText file = read_text_file(chosen, FileKind::regular);
        if (!file.ok()) return core::Err{chosen.string() + ": " + file.error()};
        start_text = std::move(file.text);
    }

    auto checked = check_world_file(start_text);
    if (!checked) return core::Err{checked.error()};
    save::Save doc = std::move(checked->document);
    if (display_name) {
        const std::string_view trimmed = core::utf8::trim(*display_name);
        if (!trimmed.empty()) doc.name = core::utf8::first_chars(trimmed, MAX_NAME_CHARS);
    }

    if (auto r = atomic_write(*temp / IMPORT_ORIGINAL_FILE, start_text); !r) return r;

    // A document that the reader has just accepted always converts.
    auto world_file = make_world_file(json::Object{}, doc, build_tag, now_unix_secs());
    if (!world_file) {
        mirt::panic("a document just read must convert to a JSON value: " + world_file.error());
    }
    const std::string text = json::to_string_pretty(json::Value(std::move(world_file).value()));
    if (auto r = atomic_write(*temp / SAVE_FILE, text); !r) return r;

    if (const int e = rename_no_replace(*temp, saves_folder / id); e != 0) {
        return core::Err{os_error_at(e, saves_folder / id)};
    }
    guard.release();
    return sync_folder(saves_folder);
}

}  // namespace mirt::desktop
