// Tests of the atomic write and the temporary files and folders.

#include "desktop/atomic_write.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace fs = std::filesystem;
using mirt::desktop::atomic_write;
using mirt::desktop::create_temp_dir;
using mirt::desktop::create_temp_file;

namespace {

class AtomicWrite : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "mirt-atomic-XXXXXX").native();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void write_plain(const fs::path& p, const std::string& bytes) {
        std::ofstream(p, std::ios::binary) << bytes;
    }
    static std::vector<std::string> names(const fs::path& folder) {
        std::set<std::string> out;
        for (const auto& e : fs::directory_iterator(folder)) out.insert(e.path().filename().native());
        return {out.begin(), out.end()};
    }
    static std::string quoted(const fs::path& p) { return "\"" + p.native() + "\""; }

    fs::path dir_;
};

// Restores the working folder when the test ends.
struct WorkingFolder {
    explicit WorkingFolder(const fs::path& p) : old(fs::current_path()) { fs::current_path(p); }
    ~WorkingFolder() { fs::current_path(old); }
    fs::path old;
};

const std::regex TMP_NAME("\\.tmp[A-Za-z0-9]{6}");

TEST_F(AtomicWrite, CreatesMissingFoldersAndLeavesOnlyTheTarget) {
    const fs::path target = dir_ / "a" / "b" / "save.json";
    const std::string bytes("{\n  \"x\": 1\n}\0tail", 17);
    ASSERT_TRUE(atomic_write(target, bytes));
    EXPECT_EQ(read(target), bytes);
    EXPECT_EQ(names(target.parent_path()), std::vector<std::string>{"save.json"});
}

TEST_F(AtomicWrite, ReplacesAnExistingFileWholly) {
    const fs::path target = dir_ / "settings.json";
    write_plain(target, "a much longer old content than the new one");
    ASSERT_TRUE(atomic_write(target, "new"));
    EXPECT_EQ(read(target), "new");
    ASSERT_TRUE(atomic_write(target, ""));
    EXPECT_EQ(read(target), "");
    EXPECT_EQ(names(dir_), std::vector<std::string>{"settings.json"});
}

TEST_F(AtomicWrite, BareFileNameWritesIntoTheWorkingFolder) {
    WorkingFolder cwd(dir_);
    ASSERT_TRUE(atomic_write("plain.txt", "here"));
    EXPECT_EQ(read(dir_ / "plain.txt"), "here");
    EXPECT_EQ(names(dir_), std::vector<std::string>{"plain.txt"});
}

TEST_F(AtomicWrite, PathWithoutParentFolderFails) {
    for (const char* p : {"", "/"}) {
        auto r = atomic_write(p, "x");
        ASSERT_FALSE(r) << p;
        EXPECT_EQ(r.error(), "file has no parent folder") << p;
    }
}

TEST_F(AtomicWrite, FolderThatCannotBeCreatedGivesTheSystemText) {
    write_plain(dir_ / "file", "not a folder");
    auto r = atomic_write(dir_ / "file" / "sub" / "x.json", "x");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(),
              "Not a directory (os error 20) at path \"" + (dir_ / "file" / "sub").native() + "\"");
}

// A write that fails part-way (the file size limit cuts it after 16 bytes)
// leaves the old target whole and no temporary file.
TEST_F(AtomicWrite, FailedWriteKeepsTheOldFileAndRemovesTheTemporary) {
    const fs::path target = dir_ / "save.json";
    write_plain(target, "old content");

    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old_limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    rlimit small = old_limit;
    small.rlim_cur = 16;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    auto r = atomic_write(target, std::string(100, 'n'));
    ::setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);

    ASSERT_FALSE(r);
    const std::regex expected("File too large \\(os error 27\\) at path \"" + dir_.native() +
                              "/\\.tmp[A-Za-z0-9]{6}\"");
    EXPECT_TRUE(std::regex_match(r.error(), expected)) << r.error();
    EXPECT_EQ(read(target), "old content");
    EXPECT_EQ(names(dir_), std::vector<std::string>{"save.json"});
}

// rename() cannot replace a folder: the persist text names the target, the
// folder stays and the temporary file is removed.
TEST_F(AtomicWrite, FailedRenameKeepsTheTargetAndRemovesTheTemporary) {
    const fs::path target = dir_ / "save.json";
    fs::create_directory(target);
    write_plain(target / "inside", "kept");
    auto r = atomic_write(target, "x");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(),
              target.native() + ": failed to persist temporary file: Is a directory (os error 21)");
    EXPECT_EQ(read(target / "inside"), "kept");
    EXPECT_EQ(names(dir_), std::vector<std::string>{"save.json"});
}

TEST_F(AtomicWrite, TempFileHasItsNameAndIsRemovedUnlessKept) {
    const std::regex name("before-update-[A-Za-z0-9]{6}\\.json");
    fs::path dropped;
    {
        auto f = create_temp_file(dir_, "before-update-", ".json");
        ASSERT_TRUE(f) << f.error();
        dropped = f->path();
        EXPECT_EQ(dropped.parent_path(), dir_);
        EXPECT_TRUE(std::regex_match(dropped.filename().native(), name)) << dropped;
        EXPECT_EQ(fs::file_size(dropped), 0u);
        EXPECT_EQ(::write(f->fd(), "abc", 3), 3);
    }
    EXPECT_FALSE(fs::exists(dropped));

    auto kept = create_temp_file(dir_, "before-update-", ".json");
    ASSERT_TRUE(kept);
    EXPECT_EQ(::write(kept->fd(), "abc", 3), 3);
    kept->keep();
    const fs::path p = kept->path();
    { auto moved = std::move(kept).value(); }
    EXPECT_EQ(read(p), "abc");
}

TEST_F(AtomicWrite, TempDirIsAbsoluteAndNamesDiffer) {
    WorkingFolder cwd(dir_);
    std::set<std::string> seen;
    for (int i = 0; i < 20; ++i) {
        auto d = create_temp_dir("rel");
        if (i == 0) {
            ASSERT_FALSE(d);  // "rel" does not exist yet
            const std::regex expected("No such file or directory \\(os error 2\\) at path \"" +
                                      dir_.native() + "/rel/\\.tmp[A-Za-z0-9]{6}\"");
            EXPECT_TRUE(std::regex_match(d.error(), expected)) << d.error();
            fs::create_directory("rel");
            continue;
        }
        ASSERT_TRUE(d) << d.error();
        EXPECT_EQ(d->parent_path(), dir_ / "rel");
        EXPECT_TRUE(fs::is_directory(*d));
        EXPECT_TRUE(std::regex_match(d->filename().native(), TMP_NAME)) << *d;
        seen.insert(d->filename().native());
    }
    EXPECT_EQ(seen.size(), 19u);
}

// Every attempted name taken: with no random characters the one name ".tmp"
// collides each time, and the folder is quoted with its escapes.
TEST_F(AtomicWrite, AllNamesTakenGivesUpWithTheQuotedFolder) {
    const fs::path folder = dir_ / "a\\b\"c";
    fs::create_directory(folder);
    write_plain(folder / ".tmp", "taken");
    auto r = mirt::desktop::detail::create_temp_file_n(folder, ".tmp", "", 0);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "too many temporary files exist at path \"" + dir_.native() + "/a\\\\b\\\"c\"");
    EXPECT_EQ(read(folder / ".tmp"), "taken");
}

TEST(OsErrorText, IsTheMessageAndTheCode) {
    EXPECT_EQ(mirt::desktop::os_error_text(2), "No such file or directory (os error 2)");
    EXPECT_EQ(mirt::desktop::os_error_text(13), "Permission denied (os error 13)");
}

}  // namespace

namespace {

// [SECTION] Durability

// What is flushed to the disk, as paths, in order.
std::vector<std::string> g_flushed;

void record_flush(int fd) {
    char target[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target);
    g_flushed.emplace_back(n > 0 ? std::string(target, static_cast<std::size_t>(n)) : "");
}

TEST_F(AtomicWrite, FileThenItsFolderAreFlushed) {
    g_flushed.clear();
    mirt::desktop::detail::set_flush_observer(record_flush);
    const auto r = atomic_write(dir_ / "a.json", "new");
    mirt::desktop::detail::set_flush_observer(nullptr);
    ASSERT_TRUE(r.ok()) << r.error();
    // The temporary file (renamed since), then the folder holding the new name.
    ASSERT_EQ(g_flushed.size(), 2u);
    EXPECT_EQ(fs::path(g_flushed[0]).parent_path(), dir_);
    EXPECT_TRUE(fs::path(g_flushed[0]).filename().native().starts_with(".tmp"));
    EXPECT_EQ(g_flushed[1], dir_.native());
}

TEST_F(AtomicWrite, PersistAsNewGivesTheFileItsLastingName) {
    auto file = create_temp_file(dir_, ".tmp", "");
    ASSERT_TRUE(file.ok()) << file.error();
    ASSERT_EQ(::write(file->fd(), "bytes", 5), 5);
    const auto named = mirt::desktop::persist_as_new(*file, dir_, "", ".json");
    ASSERT_TRUE(named.ok()) << named.error();
    // Dropping the handle keeps the file under its new name, and only there.
    { auto dropped = std::move(*file); }
    EXPECT_EQ(read(*named), "bytes");
    EXPECT_EQ(named->filename().native().size(), 11u);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{named->filename().native()});
}

}  // namespace
