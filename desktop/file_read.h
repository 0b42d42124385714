#pragma once
// Whole-file reads of the storage's small text files.

#include <filesystem>
#include <string>

namespace mirt::desktop {

// Which files a read takes.
enum class FileKind {
    // Whatever opens: a folder fails with its read error, and a named pipe
    // waits for a writer.
    any,
    // Regular files only, opened without waiting: a folder, a named pipe or a
    // device (such as /dev/zero) is refused before a byte is read.
    regular,
};

// The content of a file as UTF-8 text, or why there is none.
struct FileText {
    std::string text;
    int error_number = 0;      // errno of a failed open, stat or read; else 0
    bool not_regular = false;  // refused by FileKind::regular
    bool not_utf8 = false;     // read whole, but not valid UTF-8

    bool ok() const { return error_number == 0 && !not_regular && !not_utf8; }
    // The system's text ("No such file or directory (os error 2)"), "not a
    // regular file" or "stream did not contain valid UTF-8".
    std::string error() const;
    // error() + " at path " + `path` quoted.
    std::string error_at(const std::filesystem::path& path) const;
};

FileText read_text_file(const std::filesystem::path& path, FileKind kind);

}  // namespace mirt::desktop
