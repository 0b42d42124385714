#pragma once
// Helpers of the application tests: environment variables changed for one
// scope, a temporary folder, whole-file reads and writes, PNG files read
// back, and what a piece of code writes to standard error.

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "app/asset.h"
#include "core/base/result.h"
#include "core/tests/support/child_process.h"

namespace mirt::test {

// Sets environment variables for one scope and puts the old values back,
// the last change first, when the scope ends. A null value unsets.
class EnvScope {
public:
    EnvScope() = default;
    EnvScope(const char* name, const char* value) { set(name, value); }
    explicit EnvScope(const std::vector<EnvVar>& vars) { set(vars); }
    // Every variable of `unset` unset, then `vars`.
    EnvScope(std::span<const char* const> unset, const std::vector<EnvVar>& vars) {
        for (const char* name : unset) set(name, nullptr);
        set(vars);
    }
    ~EnvScope() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second) {
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            } else {
                ::unsetenv(it->first.c_str());
            }
        }
    }
    EnvScope(const EnvScope&) = delete;
    EnvScope& operator=(const EnvScope&) = delete;

    void set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value != nullptr) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    void set(const std::vector<EnvVar>& vars) {
        for (const auto& [name, value] : vars) set(name, value);
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// A fresh folder "<temp>/<prefix>-XXXXXX", removed with everything in it.
class TempDir {
public:
    explicit TempDir(std::string_view prefix) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).native();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
        }
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The whole file; empty when it cannot be read.
inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::vector<std::uint8_t> read_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Creates the parent folders, then the file with exactly `bytes`.
inline void write_file(const std::filesystem::path& path, std::string_view bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The decoded picture of an image file (a missing file fails to decode).
inline core::Result<app::RgbaImage> read_png(const std::filesystem::path& path) {
    return app::decode_image_rgba8(read_bytes(path));
}

enum class Echo {
    no,
    yes,  // the captured text is also passed on to the test's own output
};

// What `body` wrote to standard error.
template <class F>
std::string capture_stderr(F&& body, Echo echo = Echo::no) {
    std::FILE* file = std::tmpfile();
    if (file == nullptr) throw std::system_error(errno, std::generic_category(), "tmpfile");
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(::fileno(file), STDERR_FILENO);
    body();
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);

    std::string text;
    std::rewind(file);
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, file)) > 0) text.append(buf, n);
    std::fclose(file);
    if (echo == Echo::yes) std::fputs(text.c_str(), stderr);
    return text;
}

}  // namespace mirt::test
