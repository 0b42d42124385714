#pragma once
// Test fixtures of the save-slot tests: a temporary data directory
// (MIRT_DATA_DIR points at it) and a small template world.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <stdlib.h>

#include "desktop/data_dir.h"

namespace mirt::test {

namespace fs = std::filesystem;

inline void write_file(const fs::path& path, std::string_view bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The names in a folder, sorted; empty when it cannot be listed.
inline std::vector<std::string> names_in(const fs::path& folder) {
    std::set<std::string> out;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        out.insert(it->path().filename().native());
    }
    return {out.begin(), out.end()};
}

// A template world: "save.json" holding `save_json` and the four world
// files with a little content each.
inline void make_template(const fs::path& folder,
                          std::string_view save_json = R"({"cfg":{},"runtime":{}})") {
    write_file(folder / "save.json", save_json);
    write_file(folder / "planet-terrain.bin", std::string("MCT1\0\0\0\x08", 8));
    write_file(folder / "placements.json", R"({"trees":[]})");
    write_file(folder / "roda.json", R"({"economy":{}})");
    write_file(folder / "wildlife.json", R"({"wildlife":[]})");
}

// A fresh temporary folder holding "data" (the data directory, named by
// MIRT_DATA_DIR for the test's duration) and "template" (a template world).
class SlotFolders : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "mirt-slot-XXXXXX").native();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        if (const char* old = std::getenv("MIRT_DATA_DIR")) old_data_dir_ = old;
        ::setenv("MIRT_DATA_DIR", (root_ / "data").c_str(), 1);
        auto dir = mirt::desktop::data_dir();
        ASSERT_TRUE(dir.ok());
        data_ = *dir;
        template_ = root_ / "template";
        make_template(template_);
    }
    void TearDown() override {
        if (old_data_dir_) {
            ::setenv("MIRT_DATA_DIR", old_data_dir_->c_str(), 1);
        } else {
            ::unsetenv("MIRT_DATA_DIR");
        }
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    fs::path saves() const { return data_ / "saves"; }
    fs::path slot_dir(std::string_view id) const { return saves() / id; }

    fs::path root_;
    fs::path data_;
    fs::path template_;
    std::optional<std::string> old_data_dir_;
};

}  // namespace mirt::test
