// The bark painter: every look repeats over the unit square, and the tool
// writes the same six files on every run.

#include "tools/barkgen/bark.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace bg = mirt::tools::barkgen;
namespace fs = std::filesystem;

TEST(Barkgen, EveryLookRepeatsAroundAndAlong) {
    for (std::uint32_t i = 0; i < bg::BARK_COUNT; ++i) {
        SCOPED_TRACE("bark " + std::to_string(i));
        for (int k = 0; k < 400; ++k) {
            const float u = 0.0025f * static_cast<float>(k);
            const float v = 0.0025f * static_cast<float>((k * 37) % 400);
            const std::array<float, 3> here = bg::bark_colour(i, u, v);
            const std::array<float, 3> around = bg::bark_colour(i, u + 1.0f, v);
            const std::array<float, 3> along = bg::bark_colour(i, u, v - 1.0f);
            for (int c = 0; c < 3; ++c) {
                ASSERT_NEAR(around[c], here[c], 2e-3f) << "u " << u << " v " << v;
                ASSERT_NEAR(along[c], here[c], 2e-3f) << "u " << u << " v " << v;
            }
        }
    }
}

std::vector<char> bytes_of(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Barkgen, SameFilesOnEveryRun) {
    const fs::path dir = fs::temp_directory_path() / ("mirt-barkgen-" + std::to_string(::getpid()));
    const std::string cmd = std::string(MIRT_BARKGEN_EXE) + " " + dir.string();
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    for (std::uint32_t i = 0; i < bg::BARK_COUNT; ++i) {
        const std::string name = "bark-" + std::to_string(i) + ".png";
        const std::vector<char> fresh = bytes_of(dir / name);
        EXPECT_GT(fresh.size(), 1000u) << name;
        EXPECT_EQ(fresh, bytes_of(fs::path(MIRT_BAKED_BARK_DIR) / name)) << name;
    }
    fs::remove_all(dir);
}

}  // namespace
