// Atomic file replacement and random temporary names.
//
// Sections:
//   [SECTION] OS errors and folders
//   [SECTION] Name generator
//   [SECTION] Temporary files and folders
//   [SECTION] Atomic write

#include "desktop/atomic_write.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/base/text.h"
#include "desktop/file_read.h"

namespace mirt::desktop {

namespace fs = std::filesystem;

//-----------------------------------------------------------------------------
// [SECTION] OS errors and folders
//-----------------------------------------------------------------------------

std::string os_error_text(int error_number) {
    char buf[256];
    // The GNU strerror_r returns the message, in `buf` or a static string.
    const char* message = strerror_r(error_number, buf, sizeof buf);
    return std::string(message) + " (os error " + std::to_string(error_number) + ")";
}

namespace {

bool is_dir(const fs::path& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// mkdir that treats an existing folder as success; gives errno or 0.
int make_dir(const fs::path& p) {
    if (::mkdir(p.c_str(), 0777) == 0) return 0;
    const int e = errno;
    if (e != ENOENT && is_dir(p)) return 0;
    return e;
}

std::string at_path(int error_number, const fs::path& p) {
    return os_error_text(error_number) + " at path " + core::text::debug(p.native());
}

detail::FlushObserver g_flush_observer = nullptr;

}  // namespace

std::string os_error_at(int error_number, const fs::path& path) {
    return at_path(error_number, path);
}

namespace detail {
void set_flush_observer(FlushObserver observer) { g_flush_observer = observer; }
}  // namespace detail

int flush_to_disk(int fd) {
    if (g_flush_observer != nullptr) g_flush_observer(fd);
    return ::fsync(fd) == 0 ? 0 : errno;
}

core::Result<void> sync_folder(const fs::path& folder) {
    const fs::path target = folder.empty() ? fs::path(".") : folder;
    const int fd = ::open(target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return core::Err{at_path(errno, target)};
    const int e = flush_to_disk(fd);
    ::close(fd);
    // Some file systems cannot flush a folder; there is nothing more to do.
    if (e != 0 && e != EINVAL && e != ENOTSUP) return core::Err{at_path(e, target)};
    return {};
}

int rename_no_replace(const fs::path& from, const fs::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system without the flag: a hard link refuses an existing name
    // (files only), a folder takes the plain rename.
    struct stat st;
    if (::lstat(from.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
        if (::link(from.c_str(), to.c_str()) != 0) return errno;
        ::unlink(from.c_str());
        return 0;
    }
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

core::Result<void> create_dir_all(const fs::path& folder) {
    if (folder.empty()) return {};
    int e = make_dir(folder);
    if (e == 0) return {};
    if (e != ENOENT) return core::Err{at_path(e, folder)};
    // A missing parent: make the chain above first, then this one.
    const fs::path parent = folder.parent_path();
    if (parent == folder) return core::Err{at_path(e, folder)};
    if (auto r = create_dir_all(parent); !r) return r;
    e = make_dir(folder);
    if (e != 0) return core::Err{at_path(e, folder)};
    return {};
}

//-----------------------------------------------------------------------------
// [SECTION] Name generator
//-----------------------------------------------------------------------------

namespace {

// wyrand: fast, non-cryptographic, any 64-bit seed is fine.
struct WyRand {
    std::uint64_t state;

    std::uint64_t next() {
        state += 0xa0761d6478bd642fULL;
        const unsigned __int128 t =
            static_cast<unsigned __int128>(state) * (state ^ 0xe7037ed1a0b428dbULL);
        return static_cast<std::uint64_t>(t >> 64) ^ static_cast<std::uint64_t>(t);
    }

    // Uniform in [0, n) by multiply-and-reject.
    std::uint32_t below(std::uint32_t n) {
        const std::uint32_t threshold = static_cast<std::uint32_t>(-n) % n;
        for (;;) {
            const std::uint64_t m =
                static_cast<std::uint64_t>(static_cast<std::uint32_t>(next())) * n;
            if (static_cast<std::uint32_t>(m) >= threshold) {
                return static_cast<std::uint32_t>(m >> 32);
            }
        }
    }
};

std::uint64_t mix64(std::uint64_t z) {
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// The calling thread's generator, seeded on first use from the time and the
// thread's identity. Each creation seeds its own generator from it.
WyRand& thread_rng() {
    thread_local WyRand rng{[] {
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        const auto nanos = static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
        const auto id =
            static_cast<std::uint64_t>(std::hash<std::thread::id>{}(std::this_thread::get_id()));
        return mix64(nanos ^ mix64(id));
    }()};
    return rng;
}

// 8 bytes from the system's random source, or nothing when it fails.
bool os_random(std::uint64_t& out) {
    for (;;) {
        const ssize_t n = ::getrandom(&out, sizeof out, 0);
        if (n == static_cast<ssize_t>(sizeof out)) return true;
        if (n < 0 && errno == EINTR) continue;
        return false;
    }
}

constexpr char ALPHANUMERIC[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::uint32_t ALPHANUMERIC_COUNT = sizeof ALPHANUMERIC - 1;

// Every name of one creation is tried at most this often.
constexpr std::uint32_t MAX_ATTEMPTS = 65536;
// Attempts before the generator is re-seeded from the system's random source.
constexpr std::uint32_t ATTEMPTS_BEFORE_RESEED = 3;

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Temporary files and folders
//-----------------------------------------------------------------------------

TempFile::TempFile(TempFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      path_(std::move(other.path_)),
      keep_(std::exchange(other.keep_, true)) {}

TempFile& TempFile::operator=(TempFile&& other) noexcept {
    if (this != &other) {
        reset();
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
        keep_ = std::exchange(other.keep_, true);
    }
    return *this;
}

TempFile::~TempFile() { reset(); }

void TempFile::reset() noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!keep_ && !path_.empty()) ::unlink(path_.c_str());
    keep_ = true;
}

namespace {

// Runs the naming rule: `create` makes the item at a path and gives 0 or an
// errno; an existing name moves on to the next attempt.
template <class Create>
core::Result<fs::path> create_named(const fs::path& folder, std::string_view prefix,
                                    std::string_view suffix, int random_len, Create&& create) {
    fs::path base = folder;
    if (base.is_relative()) {
        std::error_code ec;
        fs::path cwd = fs::current_path(ec);
        if (ec) return core::Err{os_error_text(ec.value())};
        base = base.empty() ? std::move(cwd) : cwd / base;
    }

    WyRand rng{thread_rng().next()};
    std::string name;
    for (std::uint32_t attempt = 0; attempt < MAX_ATTEMPTS; ++attempt) {
        if (attempt == ATTEMPTS_BEFORE_RESEED) {
            std::uint64_t seed;
            if (os_random(seed)) rng = WyRand{seed};
        }
        name.assign(prefix);
        for (int i = 0; i < random_len; ++i) {
            name.push_back(ALPHANUMERIC[rng.below(ALPHANUMERIC_COUNT)]);
        }
        name.append(suffix);
        fs::path candidate = base / name;
        const int e = create(candidate);
        if (e == 0) return candidate;
        if (e == EEXIST || e == EADDRINUSE) continue;
        return core::Err{at_path(e, candidate)};
    }
    return core::Err{"too many temporary files exist at path " +
                     core::text::debug(base.native())};
}

constexpr int RANDOM_LEN = 6;

}  // namespace

namespace detail {

core::Result<TempFile> create_temp_file_n(const fs::path& folder, std::string_view prefix,
                                          std::string_view suffix, int random_len) {
    int fd = -1;
    auto created = create_named(folder, prefix, suffix, random_len, [&fd](const fs::path& p) {
        fd = ::open(p.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        return fd >= 0 ? 0 : errno;
    });
    if (!created) return core::Err{created.error()};
    return TempFile(fd, std::move(created).value());
}

}  // namespace detail

core::Result<TempFile> create_temp_file(const fs::path& folder, std::string_view prefix,
                                        std::string_view suffix) {
    return detail::create_temp_file_n(folder, prefix, suffix, RANDOM_LEN);
}

core::Result<fs::path> create_temp_dir(const fs::path& folder) {
    return create_named(folder, ".tmp", "", RANDOM_LEN,
                        [](const fs::path& p) { return ::mkdir(p.c_str(), 0700) == 0 ? 0 : errno; });
}

core::Result<fs::path> persist_as_new(TempFile& file, const fs::path& folder,
                                      std::string_view prefix, std::string_view suffix) {
    auto named = create_named(folder, prefix, suffix, RANDOM_LEN, [&file](const fs::path& p) {
        return rename_no_replace(file.path(), p);
    });
    if (!named) return core::Err{named.error()};
    file.keep();
    if (auto r = sync_folder(folder); !r) return core::Err{r.error()};
    return std::move(named).value();
}

bool is_temp_name(std::string_view name) {
    if (name.size() != 4 + RANDOM_LEN || !name.starts_with(".tmp")) return false;
    for (const char c : name.substr(4)) {
        const bool alnum =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (!alnum) return false;
    }
    return true;
}

namespace {

// The moment this process started, by the wall clock of file times.
const struct timespec RUN_STARTED = [] {
    struct timespec t {};
    ::clock_gettime(CLOCK_REALTIME, &t);
    return t;
}();

bool before_run(const struct timespec& t) {
    return t.tv_sec < RUN_STARTED.tv_sec ||
           (t.tv_sec == RUN_STARTED.tv_sec && t.tv_nsec < RUN_STARTED.tv_nsec);
}

}  // namespace

void remove_stale_temps(const fs::path& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return;
    std::vector<fs::path> stale;
    while (const dirent* entry = ::readdir(dir)) {
        if (!is_temp_name(entry->d_name)) continue;
        const fs::path p = folder / entry->d_name;
        struct stat st;
        if (::lstat(p.c_str(), &st) != 0) continue;
        if (before_run(st.st_mtim)) stale.push_back(p);
    }
    ::closedir(dir);
    for (const fs::path& p : stale) {
        std::error_code ec;
        fs::remove_all(p, ec);  // does not follow links
    }
}

//-----------------------------------------------------------------------------
// [SECTION] Atomic write
//-----------------------------------------------------------------------------

core::Result<void> write_all(const TempFile& file, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(file.fd(), bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return core::Err{at_path(errno, file.path())};
        }
        if (n == 0) {
            return core::Err{"failed to write whole buffer at path " +
                             core::text::debug(file.path().native())};
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

namespace {

// The process's file-creation mask, read without changing it; 022 when it
// cannot be read.
mode_t process_umask() {
    const FileText status = read_text_file("/proc/self/status", FileKind::regular);
    const std::size_t at = status.text.find("Umask:");
    if (at == std::string::npos) return 022;
    return static_cast<mode_t>(std::strtoul(status.text.c_str() + at + 6, nullptr, 8));
}

// atomic_write; `mode` (when given) is set on the temporary file before it
// takes the target's place.
core::Result<void> replace_file(const fs::path& path, std::string_view bytes,
                                std::optional<mode_t> mode) {
    // An empty path or a root has no folder; a bare name has the empty one.
    if (path.empty() || !path.has_relative_path()) return core::Err{"file has no parent folder"};
    const fs::path folder = path.parent_path();
    if (auto r = create_dir_all(folder); !r) return r;

    auto created = create_temp_file(folder, ".tmp", "");
    if (!created) return core::Err{created.error()};
    TempFile& tmp = *created;  // removed on every early return below

    if (auto r = write_all(tmp, bytes); !r) return r;
    if (mode && ::fchmod(tmp.fd(), *mode) != 0) return core::Err{at_path(errno, tmp.path())};
    if (const int e = flush_to_disk(tmp.fd()); e != 0) return core::Err{at_path(e, tmp.path())};
    if (::rename(tmp.path().c_str(), path.c_str()) != 0) {
        return core::Err{path.native() + ": failed to persist temporary file: " +
                         os_error_text(errno)};
    }
    tmp.keep();
    // The new name lasts only once the folder's entry is on the disk too.
    return sync_folder(folder);
}

}  // namespace

core::Result<void> atomic_write(const fs::path& path, std::string_view bytes) {
    return replace_file(path, bytes, std::nullopt);
}

core::Result<void> atomic_replace_file(const fs::path& path, std::string_view bytes) {
    if (path.empty() || !path.has_relative_path()) return core::Err{"file has no parent folder"};
    const fs::path folder = path.parent_path();
    if (!folder.empty() && !is_dir(folder)) return core::Err{at_path(ENOENT, folder)};
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        return core::Err{"not a regular file at path " + core::text::debug(path.native())};
    }
    // A link to a regular file is replaced by the file itself: the link goes,
    // what it pointed at stays. The file gets the usual permissions of a new
    // file, not the private ones of a temporary file.
    return replace_file(path, bytes, static_cast<mode_t>(0666 & ~process_umask()));
}

}  // namespace mirt::desktop
