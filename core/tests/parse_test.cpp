// Number parsing from text.
#include "core/base/parse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace mirt::core;

TEST(Parse, Integers) {
    const struct {
        const char* text;
        std::optional<std::int32_t> i32;
        std::optional<std::uint32_t> u32;
    } cases[] = {
        {"42", 42, 42u},
        {"+42", 42, 42u},
        {"-42", -42, std::nullopt},
        {"007", 7, 7u},
        {"0", 0, 0u},
        {"-0", 0, std::nullopt},
        {"2147483647", 2147483647, 2147483647u},
        {"2147483648", std::nullopt, 2147483648u},
        {"-2147483648", -2147483647 - 1, std::nullopt},
        {"4294967296", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"+", std::nullopt, std::nullopt},
        {"-", std::nullopt, std::nullopt},
        {"++1", std::nullopt, std::nullopt},
        {"+-1", std::nullopt, std::nullopt},
        {" 1", std::nullopt, std::nullopt},
        {"1 ", std::nullopt, std::nullopt},
        {"1e3", std::nullopt, std::nullopt},
        {"1.0", std::nullopt, std::nullopt},
        {"0x10", std::nullopt, std::nullopt},
        {"1_000", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse::integer<std::int32_t>(c.text), c.i32) << c.text;
        EXPECT_EQ(parse::integer<std::uint32_t>(c.text), c.u32) << c.text;
    }
    EXPECT_EQ(parse::integer<std::uint64_t>("18446744073709551615"), 18446744073709551615ull);
    EXPECT_EQ(parse::integer<std::uint8_t>("256"), std::nullopt);
}

TEST(Parse, Reals) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* text;
        std::optional<double> want;
    } cases[] = {
        {"800", 800.0},
        {"+800", 800.0},
        {"-800", -800.0},
        {"1.", 1.0},
        {".5", 0.5},
        {"-.5", -0.5},
        {"2.5e3", 2500.0},
        {"1E-3", 0.001},
        {"1e+2", 100.0},
        {"inf", inf},
        {"+inf", inf},
        {"-Infinity", -inf},
        {"INFINITY", inf},
        {"1e400", inf},
        {"-1e400", -inf},
        {"1e-400", 0.0},
        {"1e99999999999999999999", inf},
        {"0e99999999999999999999", 0.0},
        {" 800", std::nullopt},
        {"800 ", std::nullopt},
        {"0x10", std::nullopt},
        {"", std::nullopt},
        {".", std::nullopt},
        {"+", std::nullopt},
        {"++1", std::nullopt},
        {"+-1", std::nullopt},
        {"1e", std::nullopt},
        {"e5", std::nullopt},
        {"infinit", std::nullopt},
        {"nan(1)", std::nullopt},
        {"NaN(", std::nullopt},
        {"1,5", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto got = parse::f64(c.text);
        ASSERT_EQ(got.has_value(), c.want.has_value()) << c.text;
        if (got) {
            EXPECT_EQ(*got, *c.want) << c.text;
        }
    }
    // Many digits below the smallest subnormal read as 0.
    EXPECT_EQ(parse::f64("0." + std::string(400, '0') + "1"), 0.0);
    EXPECT_EQ(parse::f64("123" + std::string(400, '0')), inf);
    // Underflow keeps its sign.
    EXPECT_TRUE(std::signbit(*parse::f64("-1e-400")));
}

TEST(Parse, NaNInAnyCase) {
    for (const char* t : {"NaN", "nan", "NAN", "+nan", "-NaN"}) {
        const auto got = parse::f64(t);
        ASSERT_TRUE(got.has_value()) << t;
        EXPECT_TRUE(std::isnan(*got)) << t;
    }
}

TEST(Parse, F32RoundsAtItsOwnWidth) {
    EXPECT_EQ(parse::f32("0.1"), 0.1f);
    EXPECT_EQ(parse::f32("+3.4028235e38"), std::numeric_limits<float>::max());
    EXPECT_EQ(parse::f32("3.5e38"), std::numeric_limits<float>::infinity());
    EXPECT_EQ(parse::f32("1e-50"), 0.0f);
    EXPECT_EQ(parse::f32("1e-45"), std::numeric_limits<float>::denorm_min());
    EXPECT_EQ(parse::f32("x"), std::nullopt);
}

}  // namespace
