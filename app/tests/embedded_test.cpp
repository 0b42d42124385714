#include "core/base/embedded.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// The fonts the HUD builds from are carried in the executable, byte for byte.
TEST(Embedded, FontsAreTheInstalledFiles) {
    auto dejavu = mirt::embedded::find("fonts/DejaVuSans.ttf");
    ASSERT_TRUE(dejavu.has_value());
    std::ifstream f("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    std::string disk((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    ASSERT_EQ(dejavu->size(), disk.size());
    EXPECT_EQ(0, std::memcmp(dejavu->data(), disk.data(), disk.size()));

    struct Case { const char* name; std::size_t size; };
    // The Barlow files we ship (not the sizes of the design's own build).
    const Case cases[] = {{"fonts/Barlow-Medium.ttf", 98244}, {"fonts/Barlow-Bold.ttf", 102940}};
    for (const Case& c : cases) {
        auto font = mirt::embedded::find(c.name);
        ASSERT_TRUE(font.has_value()) << c.name;
        EXPECT_EQ(font->size(), c.size) << c.name;
        // TrueType outlines start with version 1.0.
        EXPECT_EQ(0, std::memcmp(font->data(), "\x00\x01\x00\x00", 4)) << c.name;
    }
}

TEST(Embedded, UnknownNameIsAbsent) {
    EXPECT_FALSE(mirt::embedded::find("fonts/missing.ttf").has_value());
    EXPECT_FALSE(mirt::embedded::find("").has_value());
}

}  // namespace
