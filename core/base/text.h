#pragma once
// Text forms of numbers and values: the plain `{}`, debug `{:?}` and fixed
// `{:.N}` notations used in every message, label and log line.
//
// Floats never go raw into fmt's `{}` (it prints 1e+16 and 1e-05); use these.

#include <array>
#include <concepts>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mirt::core::text {

// [SECTION] Floats

// `{}`: shortest round-trip digits at the value's own width, never an
// exponent (1e16 -> "10000000000000000", 1.5e-7 -> "0.00000015"); whole
// values without a point ("1", "-0"); "NaN", "inf", "-inf".
std::string plain(float x);
std::string plain(double x);

// `{:?}`: shortest digits with at least one decimal ("1.0", "-0.0");
// exponent form when |x| >= 1e16 or 0 < |x| < 1e-4 ("1e16", "1.5e-5").
std::string debug(float x);
std::string debug(double x);

// `{:.N}`: fixed notation with `decimals` digits after the point, rounded to
// nearest with ties to even on the exact binary value (2.5 -> "2",
// 0.125 -> "0.12"); "NaN", "inf", "-inf". Negative counts act as 0.
std::string fixed(float x, int decimals);
std::string fixed(double x, int decimals);

// [SECTION] Debug forms of other values

// Quoted, with \" \\ \n \r \t \0 escaped, other control characters and 0x7F
// as \u{1} / \u{7f}; non-ASCII kept. Bytes that are not valid UTF-8 print as
// \xFF.
std::string debug(std::string_view s);
inline std::string debug(const std::string& s) { return debug(std::string_view(s)); }
inline std::string debug(const char* s) { return debug(std::string_view(s)); }

inline std::string debug(bool b) { return b ? "true" : "false"; }

template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>)
std::string debug(T v) {
    return std::to_string(v);
}

// Containers: Some(x) / None, (a, b), [a, b], {k: v}. Declared first so that
// they can nest in any order.
template <class T>
std::string debug(const std::optional<T>& v);
template <class A, class B>
std::string debug(const std::pair<A, B>& v);
template <class T>
std::string debug(const std::vector<T>& v);
template <class T, std::size_t N>
std::string debug(const std::array<T, N>& v);
template <class K, class V, class C>
std::string debug(const std::map<K, V, C>& v);

namespace detail {
template <class It>
std::string debug_list(It first, It last, char open, char close) {
    std::string out(1, open);
    for (It it = first; it != last; ++it) {
        if (it != first) out += ", ";
        out += debug(*it);
    }
    out += close;
    return out;
}
}  // namespace detail

template <class T>
std::string debug(const std::optional<T>& v) {
    return v ? "Some(" + debug(*v) + ")" : std::string("None");
}

template <class A, class B>
std::string debug(const std::pair<A, B>& v) {
    return "(" + debug(v.first) + ", " + debug(v.second) + ")";
}

template <class T>
std::string debug(const std::vector<T>& v) {
    return detail::debug_list(v.begin(), v.end(), '[', ']');
}

template <class T, std::size_t N>
std::string debug(const std::array<T, N>& v) {
    return detail::debug_list(v.begin(), v.end(), '[', ']');
}

template <class K, class V, class C>
std::string debug(const std::map<K, V, C>& v) {
    std::string out = "{";
    bool first = true;
    for (const auto& [key, value] : v) {
        if (!first) out += ", ";
        first = false;
        out += debug(key);
        out += ": ";
        out += debug(value);
    }
    out += "}";
    return out;
}

}  // namespace mirt::core::text
