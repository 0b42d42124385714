// Saturating casts, wrapping and checked integers, float rules.
#include "core/base/num.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <vector>

#include "core/base/panic.h"

namespace {

using namespace mirt::core;
using num::sat_cast;

const double QNAN = std::numeric_limits<double>::quiet_NaN();
const double INF = std::numeric_limits<double>::infinity();

TEST(Num, SatCastToU32) {
    const struct {
        double x;
        std::uint32_t want;
    } cases[] = {
        {1e20, 4294967295u}, {-5.7, 0u},          {QNAN, 0u},          {INF, 4294967295u},
        {-INF, 0u},         {3.99, 3u},          {-0.5, 0u},          {-0.0, 0u},
        {4294967295.0, 4294967295u},              {4294967295.9, 4294967295u},
        {4294967296.0, 4294967295u},
    };
    for (const auto& c : cases) EXPECT_EQ(sat_cast<std::uint32_t>(c.x), c.want) << c.x;
}

TEST(Num, SatCastToSigned) {
    const struct {
        double x;
        std::int32_t want;
    } cases[] = {
        {3e9, 2147483647},           {-3e9, -2147483647 - 1},      {QNAN, 0},
        {-5.7, -5},                  {5.7, 5},                     {2147483647.5, 2147483647},
        {-2147483648.9, -2147483647 - 1},                          {-2147483649.0, -2147483647 - 1},
        {INF, 2147483647},          {-INF, -2147483647 - 1},
    };
    for (const auto& c : cases) EXPECT_EQ(sat_cast<std::int32_t>(c.x), c.want) << c.x;

    // 64-bit targets from f32 and f64, where 2^63 itself is representable.
    EXPECT_EQ(sat_cast<std::int64_t>(9.3e18), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(sat_cast<std::int64_t>(-9223372036854775808.0), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(sat_cast<std::int64_t>(-1e19f), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(sat_cast<std::uint64_t>(1.8446744073709552e19), std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(sat_cast<std::uint64_t>(1.8446743e19f), 18446742974197923840ull);
    EXPECT_EQ(sat_cast<std::uint8_t>(300.0f), 255);
    EXPECT_EQ(sat_cast<std::int8_t>(-300.0f), -128);
    EXPECT_EQ(sat_cast<std::int16_t>(std::numeric_limits<float>::quiet_NaN()), 0);
}

TEST(Num, WrappingArithmetic) {
    EXPECT_EQ(num::wrapping_add<std::uint32_t>(0xFFFFFFFFu, 2u), 1u);
    EXPECT_EQ(num::wrapping_add<std::int32_t>(2147483647, 1), -2147483647 - 1);
    EXPECT_EQ(num::wrapping_sub<std::uint64_t>(0, 1), 0xFFFFFFFFFFFFFFFFull);
    EXPECT_EQ(num::wrapping_sub<std::int8_t>(-128, 1), 127);
    // Small unsigned types must not overflow through promotion to int.
    EXPECT_EQ(num::wrapping_mul<std::uint16_t>(0xFFFF, 0xFFFF), 1);
    EXPECT_EQ(num::wrapping_mul<std::int64_t>(std::numeric_limits<std::int64_t>::max(), 2), -2);
    EXPECT_EQ(num::wrapping_mul<std::uint32_t>(2654435761u, 3u), 3668339987u);
    EXPECT_EQ(num::wrapping_neg<std::int32_t>(-2147483647 - 1), -2147483647 - 1);
}

TEST(Num, ShiftsGuardTheCount) {
    EXPECT_EQ(num::wrapping_shl<std::uint32_t>(1u, 33), 2u);  // count taken modulo 32
    EXPECT_EQ(num::wrapping_shl<std::uint32_t>(0x80000001u, 1), 2u);
    EXPECT_EQ(num::wrapping_shr<std::int32_t>(-8, 1), -4);  // arithmetic for signed
    EXPECT_EQ(num::wrapping_shr<std::uint8_t>(0x80, 9), 0x40);
    EXPECT_EQ(num::checked_shl<std::uint32_t>(1u, 32), std::nullopt);
    EXPECT_EQ(num::checked_shl<std::uint32_t>(3u, 31), 0x80000000u);
    EXPECT_EQ(num::checked_shr<std::uint64_t>(1u, 64), std::nullopt);
    EXPECT_EQ(num::checked_shr<std::uint64_t>(1ull << 63, 63), 1u);
}

TEST(Num, CheckedArithmetic) {
    const std::int32_t min = std::numeric_limits<std::int32_t>::min();
    EXPECT_EQ(num::checked_add<std::uint32_t>(0xFFFFFFFFu, 1u), std::nullopt);
    EXPECT_EQ(num::checked_add<std::uint32_t>(1u, 2u), 3u);
    EXPECT_EQ(num::checked_sub<std::uint32_t>(0u, 1u), std::nullopt);
    EXPECT_EQ(num::checked_sub<std::int32_t>(min, 1), std::nullopt);
    EXPECT_EQ(num::checked_mul<std::int32_t>(65536, 32768), std::nullopt);
    EXPECT_EQ(num::checked_mul<std::int32_t>(-65536, 32768), min);
    EXPECT_EQ(num::checked_div<std::int32_t>(7, 0), std::nullopt);
    EXPECT_EQ(num::checked_div<std::int32_t>(min, -1), std::nullopt);
    EXPECT_EQ(num::checked_div<std::int32_t>(-7, 2), -3);
    EXPECT_EQ(num::checked_rem<std::int32_t>(min, -1), std::nullopt);
    EXPECT_EQ(num::checked_rem<std::int32_t>(-7, 2), -1);
    EXPECT_EQ(num::checked_rem<std::uint32_t>(7u, 0u), std::nullopt);
}

TEST(Num, DivisionGuards) {
    const std::int32_t min = std::numeric_limits<std::int32_t>::min();
    EXPECT_EQ(num::wrapping_div(min, -1), min);
    EXPECT_EQ(num::wrapping_rem(min, -1), 0);
    EXPECT_EQ(num::wrapping_div(-7, 2), -3);
    EXPECT_THROW(num::wrapping_div(1, 0), mirt::PanicUnwind);
    EXPECT_THROW(num::wrapping_rem(1u, 0u), mirt::PanicUnwind);
}

TEST(Num, EuclideanDivision) {
    const struct {
        std::int64_t a, b, q, r;
    } cases[] = {
        {7, 4, 1, 3}, {-7, 4, -2, 1}, {7, -4, -1, 3}, {-7, -4, 2, 1}, {-1, 28, -1, 27}, {0, 7, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(num::div_euclid(c.a, c.b), c.q) << c.a << " " << c.b;
        EXPECT_EQ(num::rem_euclid(c.a, c.b), c.r) << c.a << " " << c.b;
    }
    EXPECT_EQ(num::rem_euclid<std::uint32_t>(9u, 4u), 1u);
}

TEST(Num, TotalOrderSortsEveryClassOfFloat) {
    const double neg_nan = -QNAN;
    const double pos_nan = std::bit_cast<double>(std::bit_cast<std::uint64_t>(QNAN) & ~(1ull << 63));
    const std::vector<double> sorted = {neg_nan, -INF, -1e300, -1.0, -5e-324, -0.0,
                                        0.0,     5e-324, 1.0,   1e300, INF,    pos_nan};
    std::vector<double> v(sorted.rbegin(), sorted.rend());
    std::stable_sort(v.begin(), v.end(), [](double a, double b) { return num::total_cmp(a, b) < 0; });
    for (std::size_t i = 0; i < v.size(); ++i) {
        EXPECT_EQ(std::bit_cast<std::uint64_t>(v[i]), std::bit_cast<std::uint64_t>(sorted[i])) << i;
    }
    EXPECT_TRUE(num::total_cmp(-0.0f, 0.0f) < 0);
    EXPECT_TRUE(num::total_cmp(1.5f, 1.5f) == 0);
    EXPECT_TRUE(num::total_cmp(std::numeric_limits<float>::quiet_NaN(),
                               std::numeric_limits<float>::infinity()) > 0);
    EXPECT_TRUE(num::total_cmp(-std::numeric_limits<float>::quiet_NaN(),
                               -std::numeric_limits<float>::infinity()) < 0);
}

TEST(Num, FloatHelpers) {
    const struct {
        double x, round, fract, signum;
    } cases[] = {
        {2.5, 3.0, 0.5, 1.0},     {-2.5, -3.0, -0.5, -1.0}, {0.5, 1.0, 0.5, 1.0},
        {-1.25, -1.0, -0.25, -1.0}, {0.0, 0.0, 0.0, 1.0},   {-0.0, -0.0, -0.0, -1.0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(num::round(c.x), c.round) << c.x;
        EXPECT_EQ(num::fract(c.x), c.fract) << c.x;
        EXPECT_EQ(num::signum(c.x), c.signum) << c.x;
        EXPECT_EQ(num::round(static_cast<float>(c.x)), static_cast<float>(c.round)) << c.x;
        EXPECT_EQ(num::signum(static_cast<float>(c.x)), static_cast<float>(c.signum)) << c.x;
    }
    EXPECT_TRUE(std::signbit(num::round(-0.4)));
    EXPECT_TRUE(std::isnan(num::signum(QNAN)));
    EXPECT_TRUE(std::isnan(num::fract(INF)));

    EXPECT_EQ(num::max(QNAN, 1.0), 1.0);
    EXPECT_EQ(num::min(2.0f, std::numeric_limits<float>::quiet_NaN()), 2.0f);
    EXPECT_EQ(num::max(-3.0, 2.0), 2.0);
    EXPECT_TRUE(std::isnan(num::clamp(QNAN, 0.0, 1.0)));
    EXPECT_EQ(num::clamp(5.0, 0.0, 1.0), 1.0);
    EXPECT_EQ(num::clamp(-5.0f, 0.0f, 1.0f), 0.0f);
    EXPECT_EQ(num::clamp(0.25f, 0.0f, 1.0f), 0.25f);
}

}  // namespace
