// Tests of the data-directory rules and the settings file.

#include "desktop/data_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "desktop/tests/support/hostile_files.h"

namespace fs = std::filesystem;
using mirt::desktop::data_dir;
using mirt::desktop::load_fullscreen;
using mirt::desktop::save_fullscreen;

namespace {

// [SECTION] Data directory

constexpr const char* VARS[] = {"MIRT_DATA_DIR", "LOCALAPPDATA", "XDG_DATA_HOME", "HOME"};

// Sets (or, for nullptr, unsets) the four variables and puts the old values
// back at the end.
class Environment {
public:
    Environment() {
        for (int i = 0; i < 4; ++i) {
            if (const char* v = std::getenv(VARS[i])) saved_[i] = v;
        }
    }
    ~Environment() {
        for (int i = 0; i < 4; ++i) set(VARS[i], saved_[i] ? saved_[i]->c_str() : nullptr);
    }
    static void set(const char* name, const char* value) {
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }

private:
    std::optional<std::string> saved_[4];
};

struct DirCase {
    const char* mirt_data_dir;
    const char* local_app_data;
    const char* xdg_data_home;
    const char* home;
    const char* expected;  // nullptr: the error
};

const DirCase DIR_CASES[] = {
    {"/d", "/l", "/x", "/h", "/d"},
    {"", "/l", "/x", "/h", ""},                                 // empty is used as it is
    {"rel/x/../y/", nullptr, nullptr, nullptr, "rel/x/../y/"},  // no normalising
    {"\xff", "/l", "/x", "/h", nullptr},                        // not UTF-8: refused
    {nullptr, "/l", "/x", "/h", "/l/MirtRoda"},
    {nullptr, "", "/x", "/h", "MirtRoda"},
    {nullptr, nullptr, "/x", "/h", "/x/MirtRoda"},
    {nullptr, nullptr, "", "/h", "/h/.local/share/MirtRoda"},
    {nullptr, nullptr, nullptr, "/h", "/h/.local/share/MirtRoda"},
    {nullptr, nullptr, "/x", nullptr, "/x/MirtRoda"},
    {nullptr, nullptr, "", nullptr, nullptr},
    {nullptr, nullptr, nullptr, "", nullptr},
    {nullptr, nullptr, nullptr, "\xff", nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

TEST(DataDir, FirstApplicableRuleWins) {
    Environment env;
    for (const DirCase& c : DIR_CASES) {
        Environment::set("MIRT_DATA_DIR", c.mirt_data_dir);
        Environment::set("LOCALAPPDATA", c.local_app_data);
        Environment::set("XDG_DATA_HOME", c.xdg_data_home);
        Environment::set("HOME", c.home);
        const std::string label = std::string("expected ") + (c.expected ? c.expected : "<error>");
        auto dir = data_dir();
        if (c.expected) {
            ASSERT_TRUE(dir) << label << ": " << dir.error();
            EXPECT_EQ(dir->native(), c.expected) << label;
        } else {
            ASSERT_FALSE(dir) << label << ": got " << *dir;
            if (c.mirt_data_dir != nullptr) {
                // Never the fallback to the real data folder.
                EXPECT_EQ(dir.error(), "MIRT_DATA_DIR is not valid UTF-8: \"\\xFF\"");
            } else {
                EXPECT_EQ(dir.error(),
                          "LOCALAPPDATA is not set (nor MIRT_DATA_DIR, XDG_DATA_HOME or HOME)");
            }
        }
    }
}

// [SECTION] Settings file

class Settings : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "mirt-settings-XXXXXX").native();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        dir_ = root_ / "data";
        fs::create_directory(dir_);
        file_ = dir_ / "settings.json";
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void write(const fs::path& p, const std::string& bytes) {
        std::ofstream(p, std::ios::binary) << bytes;
    }
    // No ".tmp" file stays beside the settings.
    void expect_only_settings() const {
        std::size_t n = 0;
        for (const auto& e : fs::directory_iterator(dir_)) {
            EXPECT_EQ(e.path().filename(), "settings.json");
            ++n;
        }
        EXPECT_EQ(n, 1u);
    }

    fs::path root_, dir_, file_;
};

TEST_F(Settings, MissingFileMeansFullScreenAndStoringCreatesFolderAndFile) {
    const fs::path fresh = root_ / "new" / "MirtRoda";
    EXPECT_TRUE(load_fullscreen(fresh));
    ASSERT_TRUE(save_fullscreen(fresh, false));
    EXPECT_EQ(read(fresh / "settings.json"), "{\n  \"fullscreen\": false\n}");
    EXPECT_FALSE(load_fullscreen(fresh));
}

TEST_F(Settings, RoundTrip) {
    for (bool on : {false, true, false}) {
        ASSERT_TRUE(save_fullscreen(dir_, on));
        EXPECT_EQ(load_fullscreen(dir_), on);
    }
    expect_only_settings();
}

TEST_F(Settings, OtherKeysAreKeptAndAllKeysWrittenInByteOrder) {
    write(file_, R"({"zeta": [1, {"b": null}], "fullscreen": "false", "Alpha": 1.5,)"
                 R"( "big": 18446744073709551615})");
    EXPECT_TRUE(load_fullscreen(dir_));  // a string is not a boolean
    ASSERT_TRUE(save_fullscreen(dir_, false));
    EXPECT_EQ(read(file_),
              "{\n"
              "  \"Alpha\": 1.5,\n"
              "  \"big\": 18446744073709551615,\n"
              "  \"fullscreen\": false,\n"
              "  \"zeta\": [\n"
              "    1,\n"
              "    {\n"
              "      \"b\": null\n"
              "    }\n"
              "  ]\n"
              "}");
    EXPECT_FALSE(load_fullscreen(dir_));
    expect_only_settings();
}

TEST_F(Settings, StoredBooleanIsRead) {
    struct Case {
        const char* text;
        bool expected;
    };
    const Case cases[] = {
        {R"({"fullscreen": false})", false},
        {R"({"fullscreen": true})", true},
        {"  {\"fullscreen\":false}\n", false},
        {R"({"fullscreen": true, "fullscreen": false})", false},  // the last one counts
        {R"({"fullscreen": 0})", true},
        {R"({"fullscreen": null})", true},
        {R"({"other": false})", true},
    };
    for (const Case& c : cases) {
        write(file_, c.text);
        EXPECT_EQ(load_fullscreen(dir_), c.expected) << c.text;
    }
}

// Files the settings code cannot use: full screen on reading, and storing
// fails with the file's problem and leaves it byte for byte as it was.
TEST_F(Settings, UnusableFileIsNeverOverwritten) {
    struct Case {
        std::string text;
        const char* error;
    };
    const Case cases[] = {
        {"[false]", "invalid settings"},
        {"0", "invalid settings"},
        {"\"fullscreen\"", "invalid settings"},
        {"", "EOF while parsing a value at line 1 column 0"},
        {"{\"fullscreen\": false", "EOF while parsing an object at line 1 column 20"},
        {"{\"fullscreen\": false} x", "trailing characters at line 1 column 23"},
        {"{\n  \"fullscreen\": falsy\n}", "expected ident at line 2 column 21"},
        {"{\"fullscreen\": false, \"a\": \"\xff\"}", "stream did not contain valid UTF-8 at path"},
    };
    for (const Case& c : cases) {
        write(file_, c.text);
        EXPECT_TRUE(load_fullscreen(dir_)) << c.text;
        auto r = save_fullscreen(dir_, false);
        ASSERT_FALSE(r) << c.text;
        EXPECT_EQ(r.error().substr(0, std::string_view(c.error).size()), c.error) << c.text;
        EXPECT_EQ(read(file_), c.text);
        expect_only_settings();
    }
}

TEST_F(Settings, FileThatIsNotARegularFileIsRefusedByName) {
    // A folder, a named pipe and a link to a device without end.
    auto makers = mirt::test::hostile_makers();
    makers.emplace_back([](const fs::path& p) { fs::create_directory(p); });
    for (const auto& make : makers) {
        fs::remove_all(file_);
        make(file_);
        EXPECT_TRUE(load_fullscreen(dir_));
        auto r = save_fullscreen(dir_, false);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), "not a regular file at path \"" + file_.native() + "\"");
        EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(file_)));
    }
}

// An empty data directory is the working folder.
TEST_F(Settings, EmptyDataDirectoryIsTheWorkingFolder) {
    const fs::path old = fs::current_path();
    fs::current_path(dir_);
    auto r = save_fullscreen("", false);
    const bool loaded = load_fullscreen("");
    fs::current_path(old);
    ASSERT_TRUE(r) << r.error();
    EXPECT_FALSE(loaded);
    EXPECT_EQ(read(file_), "{\n  \"fullscreen\": false\n}");
}

}  // namespace
