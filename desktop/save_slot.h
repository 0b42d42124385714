#pragma once
// The open save slot: opening a slot under its exclusive lock (with the
// before-update copy of a file written by another build), making a new slot
// from the template world, and storing the world document into it.
//
// Sections:
//   [SECTION] Lock file
//   [SECTION] Open slot
//   [SECTION] Template world

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/result.h"
#include "save/json.h"
#include "save/save_doc.h"

namespace mirt::desktop {

// [SECTION] Lock file

// An open lock file descriptor; closing it releases the lock on it. It may
// hold a second lock on the slot folder itself (lock_folder).
class LockFile {
public:
    LockFile() noexcept = default;
    explicit LockFile(int fd) noexcept : fd_(fd) {}
    LockFile(LockFile&& other) noexcept;
    LockFile& operator=(LockFile&& other) noexcept;
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;
    ~LockFile();

    int fd() const noexcept { return fd_; }

    // Takes an exclusive lock on the folder `folder` as well, without waiting.
    // The game never deletes a slot folder while it runs, so a second process
    // that found the lock file deleted and made a new one is still refused
    // here. False when another holder has it; a folder that cannot be opened
    // (missing, not a folder, a link) is left unlocked and gives true.
    bool lock_folder(const std::filesystem::path& folder);

private:
    void reset() noexcept;

    int fd_ = -1;
    int folder_fd_ = -1;
};

// [SECTION] Open slot

// The fresh document a new world may start from (23 bytes).
inline constexpr std::string_view FRESH_DOCUMENT = R"({"cfg":{},"runtime":{}})";

// The slot's copy of the document it was made from.
inline constexpr std::string_view IMPORT_ORIGINAL_FILE = "import-original.json";
// The slot's folder of "before-update-" copies.
inline constexpr std::string_view BACKUPS_FOLDER = "backups";
// At most this many "before-update-" copies are kept, the newest.
inline constexpr std::size_t MAX_BEFORE_UPDATE_COPIES = 3;
// The slot's world data folder.
inline constexpr std::string_view WORLD_FOLDER = "world";

// An open save slot. Holding it holds the slot's exclusive lock: the lock file
// "saves/<id>.lock" stays open and flock()ed until the slot is dropped.
struct SaveSlot {
    save::Save document;        // as read from "save.json", or as last stored
    LockFile write_lock;        // the open lock file holding the lock
    std::filesystem::path folder;  // data_dir/"saves"/id
    std::string build_tag;      // written into "build" of every stored file
    save::json::Object header;  // top-level object of "save.json" as last read or
                                // written; empty for a file of the old form

    // Opens (and when missing, first creates from the template world) the
    // slot `id` under `data_dir`. `template_folder`, `template_documents`,
    // `display_name` and `fresh` are used only to create it. When the file
    // was written by another build than `build_tag` (or has the old form),
    // a copy of it is put into "backups" as "before-update-XXXXXX.json",
    // unless an identical copy is there already; only the newest
    // MAX_BEFORE_UPDATE_COPIES copies are kept. The storage's own leftovers
    // of killed writes (is_temp_name, older than this run) are removed from
    // "saves", the slot folder and "backups".
    // Errors: "invalid save id", "This save is already open, or couldn't be
    // locked.", "couldn't read save: " + the system's text, the world-file
    // check's texts, "world file missing: " + name, the creation's texts, or
    // the system's text.
    static core::Result<SaveSlot> open(const std::filesystem::path& data_dir,
                                       std::string_view id,
                                       const std::filesystem::path& template_folder,
                                       const std::vector<std::filesystem::path>& template_documents,
                                       const std::optional<std::string>& display_name,
                                       std::string_view build_tag, bool fresh);

    // Makes the slot folder saves_folder/id from the template world: the
    // template folder copied as "world", the starting document as
    // "import-original.json" and a first wrapped "save.json". Everything is
    // assembled in a ".tmp" folder that is renamed into place at the end, or
    // removed on a failure. The starting document is FRESH_DOCUMENT when
    // `fresh`; else, for the id "default", the first of `template_documents`
    // that is a regular file; else template_folder/"save.json".
    static core::Result<void> create_from_template(
        const std::filesystem::path& saves_folder, std::string_view id,
        const std::filesystem::path& template_folder,
        const std::vector<std::filesystem::path>& template_documents,
        const std::optional<std::string>& display_name, std::string_view build_tag, bool fresh);

    // Stores `doc` as the slot's "save.json" (defined with the store): checks
    // that it reads back and that the current file is one this build can
    // replace, keeps the five previous versions as "backup-1.json" (newest)
    // to "backup-5.json", and replaces the file atomically. On success the
    // slot holds `doc` and the new top-level object; on failure it is
    // unchanged.
    core::Result<void> store_world(save::Save doc);
};

// [SECTION] Template world

// Copies the folder tree `source` into `target` (created when missing),
// flushing every copied file to the disk. A symbolic link anywhere fails with
// "symlinks are not allowed in world files"; what was copied before a failure
// stays.
core::Result<void> copy_world_tree(const std::filesystem::path& source,
                                   const std::filesystem::path& target);

}  // namespace mirt::desktop
