#pragma once
// Atomic file replacement through a flushed temporary file, and the randomly
// named temporary files and folders the storage creates.

#include <filesystem>
#include <string>
#include <string_view>

#include "core/base/result.h"

namespace mirt::desktop {

// The operating system's text for an errno value: "<strerror> (os error N)",
// for example "No such file or directory (os error 2)".
std::string os_error_text(int error_number);

// Creates `folder` and every missing folder above it; an existing folder is
// fine. Gives the system's error text + " at path " + the folder that could
// not be made, quoted. An empty path stands for the current working folder
// and succeeds.
core::Result<void> create_dir_all(const std::filesystem::path& folder);

// The system's error text + " at path " + `path` quoted.
std::string os_error_at(int error_number, const std::filesystem::path& path);

// Flushes the open file `fd` to the disk; gives 0 or the errno.
int flush_to_disk(int fd);

// Flushes the entries of `folder` (renames into it, new names) to the disk.
// A file system that cannot flush folders counts as done.
core::Result<void> sync_folder(const std::filesystem::path& folder);

// Renames `from` to `to` unless something exists at `to`; gives 0 or the
// errno (EEXIST when `to` is taken).
int rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to);

// Replaces or creates the file at `path` with exactly `bytes`: the bytes go
// to a ".tmp" + 6-character file in the same folder, which is flushed to the
// disk and renamed over the target; then the folder is flushed. Missing
// folders are created. After a failure the target holds its old content (or
// still does not exist) and the temporary file is gone.
core::Result<void> atomic_write(const std::filesystem::path& path,
                                std::string_view bytes);

// atomic_write for a file that must not stand in for anything else: the
// folder must exist already, and an existing target that is not a regular
// file (a folder, a device, a pipe, a link to one) is refused with "not a
// regular file at path " + the target quoted. The file gets the permissions
// of a newly created file (0666 less the umask).
core::Result<void> atomic_replace_file(const std::filesystem::path& path,
                                       std::string_view bytes);

// A newly created file, open for reading and writing, that is removed again
// when this handle is destroyed unless keep() was called. The descriptor is
// closed on destruction either way.
class TempFile {
public:
    TempFile(int fd, std::filesystem::path path) noexcept : fd_(fd), path_(std::move(path)) {}
    TempFile(TempFile&& other) noexcept;
    TempFile& operator=(TempFile&& other) noexcept;
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile();

    int fd() const noexcept { return fd_; }
    // Absolute path of the file.
    const std::filesystem::path& path() const noexcept { return path_; }

    // The file stays when the handle goes (it was renamed, or is wanted).
    void keep() noexcept { keep_ = true; }

private:
    void reset() noexcept;

    int fd_ = -1;
    std::filesystem::path path_;
    bool keep_ = false;
};

// Writes all of `bytes` to the file, repeating partial and interrupted
// writes. Errors: the system's text + " at path " + the file quoted, or
// "failed to write whole buffer at path " + the file quoted.
core::Result<void> write_all(const TempFile& file, std::string_view bytes);

// Creates a new empty file `prefix` + 6 random letters/digits + `suffix` in
// `folder` (made absolute against the working folder), never opening an
// existing one. Errors: the system's error text + " at path " + the attempted
// path quoted, or "too many temporary files exist at path " + the folder
// quoted when every attempted name was taken.
core::Result<TempFile> create_temp_file(const std::filesystem::path& folder,
                                        std::string_view prefix, std::string_view suffix);

// Creates a new folder ".tmp" + 6 random letters/digits in `folder` and gives
// its absolute path; errors as create_temp_file.
core::Result<std::filesystem::path> create_temp_dir(const std::filesystem::path& folder);

// Gives the complete temporary file `file` its lasting name: `prefix` + 6
// random letters/digits + `suffix` in `folder` (the file's own folder), never
// replacing an existing file; then flushes the folder. Gives the new path.
core::Result<std::filesystem::path> persist_as_new(TempFile& file,
                                                   const std::filesystem::path& folder,
                                                   std::string_view prefix,
                                                   std::string_view suffix);

// Whether `name` has the form of the storage's own temporary names: ".tmp"
// followed by exactly 6 letters/digits.
bool is_temp_name(std::string_view name);

// Removes the storage's own leftovers directly in `folder`: files and folders
// named by is_temp_name whose last change is older than the start of this
// run (a killed write or slot creation leaves them). Links are removed as
// links; errors are ignored.
void remove_stale_temps(const std::filesystem::path& folder);

namespace detail {
// The creation loop with a chosen number of random characters, so that a test
// can make every name collide (0 characters and an existing name).
core::Result<TempFile> create_temp_file_n(const std::filesystem::path& folder,
                                          std::string_view prefix, std::string_view suffix,
                                          int random_len);

// Called with the descriptor of every flush to the disk, before it is made;
// nullptr (the default) for none. For tests that check what is made durable.
using FlushObserver = void (*)(int fd);
void set_flush_observer(FlushObserver observer);
}  // namespace detail

}  // namespace mirt::desktop
