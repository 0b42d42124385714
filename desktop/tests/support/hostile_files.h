#pragma once
// Test helpers for hostile storage: entries that are not regular files in
// place of a file, and leftovers made to look older than the running test.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <vector>

namespace mirt::test {

// Sets the last change of `p` (not following links) an hour back.
inline void age(const std::filesystem::path& p) {
    struct timespec times[2];
    ::clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= 3600;
    times[1] = times[0];
    ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// Makers of what a read must refuse at `p`: a named pipe (which would block
// the read) and a link to /dev/zero (which never ends).
inline std::vector<std::function<void(const std::filesystem::path&)>> hostile_makers() {
    return {
        [](const std::filesystem::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
        [](const std::filesystem::path& p) { std::filesystem::create_symlink("/dev/zero", p); },
    };
}

}  // namespace mirt::test
