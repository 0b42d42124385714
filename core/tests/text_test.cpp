// Text forms of numbers and values.
#include "core/base/text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace mirt::core;

const double QNAN = std::numeric_limits<double>::quiet_NaN();
const double INF = std::numeric_limits<double>::infinity();
const float QNAN_F = std::numeric_limits<float>::quiet_NaN();
const float INF_F = std::numeric_limits<float>::infinity();

struct F64Case {
    double x;
    const char* plain;
    const char* debug;
};

TEST(Text, F64PlainAndDebug) {
    const F64Case cases[] = {
        {0.0, "0", "0.0"},
        {-0.0, "-0", "-0.0"},
        {1.0, "1", "1.0"},
        {-2.5, "-2.5", "-2.5"},
        {0.1, "0.1", "0.1"},
        {100.0, "100", "100.0"},
        {123.456, "123.456", "123.456"},
        {1e15, "1000000000000000", "1000000000000000.0"},
        {1e16, "10000000000000000", "1e16"},
        {1.5e16, "15000000000000000", "1.5e16"},
        {1e23, "100000000000000000000000", "1e23"},
        {-1e16, "-10000000000000000", "-1e16"},
        {1e-4, "0.0001", "0.0001"},
        {1e-5, "0.00001", "1e-5"},
        {1.5e-7, "0.00000015", "1.5e-7"},
        {-1.5e-7, "-0.00000015", "-1.5e-7"},
        {5e-324, nullptr, "5e-324"},
        {1.7976931348623157e308, nullptr, "1.7976931348623157e308"},
        {QNAN, "NaN", "NaN"},
        {-QNAN, "NaN", "NaN"},
        {INF, "inf", "inf"},
        {-INF, "-inf", "-inf"},
    };
    for (const auto& c : cases) {
        if (c.plain) {
            EXPECT_EQ(text::plain(c.x), c.plain) << c.debug;
        }
        EXPECT_EQ(text::debug(c.x), c.debug) << c.debug;
    }
    // The plain form of the smallest subnormal: 323 zeros after the point.
    EXPECT_EQ(text::plain(5e-324), "0." + std::string(323, '0') + "5");
}

struct F32Case {
    float x;
    const char* plain;
    const char* debug;
};

TEST(Text, F32PlainAndDebugUseOwnWidth) {
    const F32Case cases[] = {
        {0.1f, "0.1", "0.1"},
        {1.0f, "1", "1.0"},
        {-0.0f, "-0", "-0.0"},
        {0.3f, "0.3", "0.3"},
        {16777216.0f, "16777216", "16777216.0"},
        {1e16f, "10000000000000000", "1e16"},
        {3.4e38f, "340000000000000000000000000000000000000", "3.4e38"},
        {std::numeric_limits<float>::max(), "340282350000000000000000000000000000000",
         "3.4028235e38"},
        // 1e-4 as f32 lies just below 1e-4 but is not below the f32 limit.
        {1e-4f, "0.0001", "0.0001"},
        {9e-5f, "0.00009", "9e-5"},
        {QNAN_F, "NaN", "NaN"},
        {INF_F, "inf", "inf"},
        {-INF_F, "-inf", "-inf"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text::plain(c.x), c.plain) << c.debug;
        EXPECT_EQ(text::debug(c.x), c.debug) << c.debug;
    }
    // Widened to 64 bits the f32 0.1 shows its exact digits.
    EXPECT_EQ(text::plain(static_cast<double>(0.1f)), "0.10000000149011612");
}

struct FixedCase {
    double x;
    int decimals;
    const char* text;
};

TEST(Text, FixedRoundsTiesToEvenOnTheExactValue) {
    const FixedCase cases[] = {
        {2.5, 0, "2"},
        {3.5, 0, "4"},
        {-2.5, 0, "-2"},
        {0.125, 2, "0.12"},
        {0.375, 2, "0.38"},
        {2.675, 2, "2.67"},  // 2.67499999... in binary
        {1.0, 3, "1.000"},
        {-0.0, 1, "-0.0"},
        {-0.01, 1, "-0.0"},
        {1e21, 1, "1000000000000000000000.0"},
        {123.456, 0, "123"},
        {0.5, -1, "0"},
        {QNAN, 2, "NaN"},
        {INF, 2, "inf"},
        {-INF, 0, "-inf"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text::fixed(c.x, c.decimals), c.text) << c.x << " " << c.decimals;
    }
    // An f32 is rounded on its own exact value: 0.1f is 0.100000001490116...
    EXPECT_EQ(text::fixed(0.1f, 9), "0.100000001");
    EXPECT_EQ(text::fixed(2.5f, 0), "2");
    EXPECT_EQ(text::fixed(QNAN_F, 1), "NaN");
}

TEST(Text, DebugStringEscapes) {
    const struct {
        std::string in;
        const char* out;
    } cases[] = {
        {"", R"("")"},
        {"abc", R"("abc")"},
        {"say \"hi\"", R"("say \"hi\"")"},
        {"a\\b", R"("a\\b")"},
        {"l1\nl2\r\t", R"("l1\nl2\r\t")"},
        {std::string("a\0b", 3), R"("a\0b")"},
        {"\x01\x1b\x7f", R"("\u{1}\u{1b}\u{7f}")"},
        {"it's /", R"("it's /")"},
        {"Zoë 日本 🚀", "\"Zoë 日本 🚀\""},
        {"bad\xff\xc3", R"("bad\xFF\xC3")"},
    };
    for (const auto& c : cases) EXPECT_EQ(text::debug(c.in), c.out) << c.out;
}

TEST(Text, DebugContainers) {
    EXPECT_EQ(text::debug(std::vector<double>{1.0, -2.5}), "[1.0, -2.5]");
    EXPECT_EQ(text::debug(std::vector<float>{}), "[]");
    EXPECT_EQ(text::debug(std::optional<float>(2.0f)), "Some(2.0)");
    EXPECT_EQ(text::debug(std::optional<std::string>()), "None");
    EXPECT_EQ(text::debug(std::pair<int, std::string>(3, "x")), R"((3, "x"))");
    EXPECT_EQ(text::debug(std::map<std::string, double>{{"b", 1e16}, {"a", 0.5}}),
              R"({"a": 0.5, "b": 1e16})");
    EXPECT_EQ(text::debug(std::vector<std::optional<std::uint32_t>>{7u, std::nullopt}),
              "[Some(7), None]");
    EXPECT_EQ(text::debug(std::array<bool, 2>{true, false}), "[true, false]");
    EXPECT_EQ(text::debug(std::int64_t{-9223372036854775807 - 1}), "-9223372036854775808");
}

}  // namespace
