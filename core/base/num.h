#pragma once
// Number rules: saturating float-to-integer casts, wrapping and checked
// integer arithmetic, the total order of floats and the float helpers whose
// edge cases differ from the C library's (round, fract, signum, max/min,
// clamp).
//
// Sections: [SECTION] Casts, [SECTION] Integers, [SECTION] Floats

#include <cmath>
#include <compare>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <type_traits>

#include "core/base/panic.h"

namespace mirt::core::num {

// [SECTION] Casts

// Float to integer, truncating toward zero and saturating: NaN -> 0, values
// beyond the range -> the type's MIN or MAX (1e20 -> u32 4294967295,
// -5.7 -> u32 0, 3e9 -> i32 2147483647). Never performs an out-of-range
// conversion.
template <std::integral T, std::floating_point F>
    requires(!std::same_as<T, bool>)
T sat_cast(F x) {
    if (std::isnan(x)) return 0;
    const F t = std::trunc(x);
    // 2^digits is exact in every float type; the range is [lo, hi).
    const F hi = std::ldexp(F(1), std::numeric_limits<T>::digits);
    const F lo = std::numeric_limits<T>::is_signed ? -hi : F(0);
    if (t >= hi) return std::numeric_limits<T>::max();
    if (t < lo) return std::numeric_limits<T>::min();
    return static_cast<T>(t);
}

// [SECTION] Integers

namespace detail {
// The unsigned type the arithmetic of T is carried out in (at least
// `unsigned int`, so that small types do not promote to a signed int).
template <std::integral T>
using Wide = std::make_unsigned_t<decltype(T{} + T{})>;

template <std::integral T>
constexpr unsigned bits = std::numeric_limits<std::make_unsigned_t<T>>::digits;
}  // namespace detail

template <std::integral T>
constexpr T wrapping_add(T a, T b) {
    using U = detail::Wide<T>;
    return static_cast<T>(static_cast<U>(static_cast<U>(a) + static_cast<U>(b)));
}

template <std::integral T>
constexpr T wrapping_sub(T a, T b) {
    using U = detail::Wide<T>;
    return static_cast<T>(static_cast<U>(static_cast<U>(a) - static_cast<U>(b)));
}

template <std::integral T>
constexpr T wrapping_mul(T a, T b) {
    using U = detail::Wide<T>;
    return static_cast<T>(static_cast<U>(static_cast<U>(a) * static_cast<U>(b)));
}

template <std::integral T>
constexpr T wrapping_neg(T a) {
    return wrapping_sub(T{0}, a);
}

// Shift counts are taken modulo the width (a u32 shifted by 33 shifts by 1).
template <std::integral T>
constexpr T wrapping_shl(T a, std::uint32_t n) {
    using U = detail::Wide<T>;
    return static_cast<T>(static_cast<U>(static_cast<U>(a) << (n & (detail::bits<T> - 1))));
}

// Arithmetic for signed types, logical for unsigned ones.
template <std::integral T>
constexpr T wrapping_shr(T a, std::uint32_t n) {
    return static_cast<T>(a >> (n & (detail::bits<T> - 1)));
}

// Division by zero is a broken invariant (the program stops); MIN / -1 wraps
// to MIN.
template <std::integral T>
T wrapping_div(T a, T b) {
    if (b == 0) mirt::panic("attempt to divide by zero");
    if constexpr (std::is_signed_v<T>) {
        if (a == std::numeric_limits<T>::min() && b == T{-1}) return a;
    }
    return static_cast<T>(a / b);
}

// Remainder with the sign of the dividend; MIN % -1 is 0.
template <std::integral T>
T wrapping_rem(T a, T b) {
    if (b == 0) mirt::panic("attempt to calculate the remainder with a divisor of zero");
    if constexpr (std::is_signed_v<T>) {
        if (b == T{-1}) return 0;
    }
    return static_cast<T>(a % b);
}

// Euclidean remainder, never negative: rem_euclid(-1, 7) == 6.
template <std::integral T>
T rem_euclid(T a, T b) {
    const T r = wrapping_rem(a, b);
    if constexpr (std::is_signed_v<T>) {
        if (r < 0) return wrapping_add(r, b < 0 ? wrapping_neg(b) : b);
    }
    return r;
}

// The quotient that goes with rem_euclid: a == b * q + rem_euclid(a, b).
template <std::integral T>
T div_euclid(T a, T b) {
    const T q = wrapping_div(a, b);
    if constexpr (std::is_signed_v<T>) {
        if (wrapping_rem(a, b) < 0) return b > 0 ? wrapping_sub(q, T{1}) : wrapping_add(q, T{1});
    }
    return q;
}

template <std::integral T>
constexpr std::optional<T> checked_add(T a, T b) {
    T r;
    if (__builtin_add_overflow(a, b, &r)) return std::nullopt;
    return r;
}

template <std::integral T>
constexpr std::optional<T> checked_sub(T a, T b) {
    T r;
    if (__builtin_sub_overflow(a, b, &r)) return std::nullopt;
    return r;
}

template <std::integral T>
constexpr std::optional<T> checked_mul(T a, T b) {
    T r;
    if (__builtin_mul_overflow(a, b, &r)) return std::nullopt;
    return r;
}

// Nothing for a count >= the width; bits shifted out are dropped.
template <std::integral T>
constexpr std::optional<T> checked_shl(T a, std::uint32_t n) {
    if (n >= detail::bits<T>) return std::nullopt;
    return wrapping_shl(a, n);
}

template <std::integral T>
constexpr std::optional<T> checked_shr(T a, std::uint32_t n) {
    if (n >= detail::bits<T>) return std::nullopt;
    return wrapping_shr(a, n);
}

// Nothing for a zero divisor and for MIN / -1.
template <std::integral T>
constexpr std::optional<T> checked_div(T a, T b) {
    if (b == 0) return std::nullopt;
    if constexpr (std::is_signed_v<T>) {
        if (a == std::numeric_limits<T>::min() && b == T{-1}) return std::nullopt;
    }
    return static_cast<T>(a / b);
}

template <std::integral T>
constexpr std::optional<T> checked_rem(T a, T b) {
    if (b == 0) return std::nullopt;
    if constexpr (std::is_signed_v<T>) {
        if (a == std::numeric_limits<T>::min() && b == T{-1}) return std::nullopt;
    }
    return static_cast<T>(a % b);
}

// [SECTION] Floats

// The IEEE total order: -NaN < -inf < ... < -0.0 < +0.0 < ... < +inf < +NaN.
inline std::strong_ordering total_cmp(double a, double b) {
    std::int64_t x, y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    // Negative values: flip every bit but the sign, so that the signed
    // integers order like the floats.
    x ^= static_cast<std::int64_t>(static_cast<std::uint64_t>(x >> 63) >> 1);
    y ^= static_cast<std::int64_t>(static_cast<std::uint64_t>(y >> 63) >> 1);
    return x <=> y;
}

inline std::strong_ordering total_cmp(float a, float b) {
    std::int32_t x, y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    x ^= static_cast<std::int32_t>(static_cast<std::uint32_t>(x >> 31) >> 1);
    y ^= static_cast<std::int32_t>(static_cast<std::uint32_t>(y >> 31) >> 1);
    return x <=> y;
}

// Half away from zero: round(2.5) == 3, round(-2.5) == -3.
inline float round(float x) { return std::round(x); }
inline double round(double x) { return std::round(x); }

// x - trunc(x): fract(-1.25) == -0.25 (not WGSL's 0.75).
inline float fract(float x) { return x - std::trunc(x); }
inline double fract(double x) { return x - std::trunc(x); }

// 1 or -1 by the sign bit, so signum(-0.0) == -1; NaN stays NaN.
inline float signum(float x) { return std::isnan(x) ? x : std::copysign(1.0f, x); }
inline double signum(double x) { return std::isnan(x) ? x : std::copysign(1.0, x); }

// A NaN operand is ignored: max(NaN, 1) == 1.
inline float max(float a, float b) { return std::fmax(a, b); }
inline double max(double a, double b) { return std::fmax(a, b); }
inline float min(float a, float b) { return std::fmin(a, b); }
inline double min(double a, double b) { return std::fmin(a, b); }

// A NaN x passes through. With lo > hi the result is hi.
inline float clamp(float x, float lo, float hi) {
    if (x < lo) x = lo;
    if (x > hi) x = hi;
    return x;
}
inline double clamp(double x, double lo, double hi) {
    if (x < lo) x = lo;
    if (x > hi) x = hi;
    return x;
}

// The smooth fade c^2 (3 - 2c) with c = clamp(x, 0, 1); NaN passes through.
inline float smoothstep01(float x) {
    const float c = clamp(x, 0.0f, 1.0f);
    return c * c * (3.0f - 2.0f * c);
}
inline double smoothstep01(double x) {
    const double c = clamp(x, 0.0, 1.0);
    return c * c * (3.0 - 2.0 * c);
}

}  // namespace mirt::core::num
