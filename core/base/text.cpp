// Text forms of numbers and values.
#include "core/base/text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <system_error>
#include <type_traits>

#include "core/base/utf8.h"

namespace mirt::core::text {

// [SECTION] Float layout
namespace {

// Shortest round-trip digits of a finite value: the significant digits
// without a point, the decimal exponent of the first digit, and the sign.
struct Digits {
    bool negative = false;
    std::string digits;  // at least one digit; "0" for zero
    int exponent = 0;    // value = 0.d1d2d3... x 10^(exponent + 1)
};

template <class F>
Digits shortest_digits(F x) {
    // std::to_chars scientific gives the shortest round-trip digits as
    // "-d.ddde+XX"; take them apart.
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
    std::string_view s(buf, static_cast<std::size_t>(res.ptr - buf));
    Digits d;
    std::size_t i = 0;
    if (i < s.size() && s[i] == '-') {
        d.negative = true;
        ++i;
    }
    for (; i < s.size() && s[i] != 'e'; ++i) {
        if (s[i] != '.') d.digits += s[i];
    }
    ++i;  // 'e'
    bool exp_negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        exp_negative = s[i] == '-';
        ++i;
    }
    int e = 0;
    for (; i < s.size(); ++i) e = e * 10 + (s[i] - '0');
    d.exponent = exp_negative ? -e : e;
    return d;
}

// Fixed layout of the digits; `point_zero` adds ".0" to whole values.
std::string layout_fixed(const Digits& d, bool point_zero) {
    std::string out;
    if (d.negative) out += '-';
    const int n = static_cast<int>(d.digits.size());
    if (d.exponent >= 0) {
        const int whole = d.exponent + 1;
        if (n <= whole) {
            out += d.digits;
            out.append(static_cast<std::size_t>(whole - n), '0');
            if (point_zero) out += ".0";
        } else {
            out.append(d.digits, 0, static_cast<std::size_t>(whole));
            out += '.';
            out.append(d.digits, static_cast<std::size_t>(whole));
        }
    } else {
        out += "0.";
        out.append(static_cast<std::size_t>(-d.exponent - 1), '0');
        out += d.digits;
    }
    return out;
}

std::string layout_exponent(const Digits& d) {
    std::string out;
    if (d.negative) out += '-';
    out += d.digits[0];
    if (d.digits.size() > 1) {
        out += '.';
        out.append(d.digits, 1);
    }
    out += 'e';
    out += std::to_string(d.exponent);
    return out;
}

template <class F>
std::optional<std::string> non_finite(F x) {
    if (std::isnan(x)) return "NaN";
    if (std::isinf(x)) return x < 0 ? "-inf" : "inf";
    return std::nullopt;
}

template <class F>
std::string plain_impl(F x) {
    if (auto s = non_finite(x)) return *s;
    return layout_fixed(shortest_digits(x), false);
}

template <class F>
std::string debug_impl(F x) {
    if (auto s = non_finite(x)) return *s;
    // The limits are compared at the value's own width.
    const F a = std::fabs(x);
    const F low = std::is_same_v<F, float> ? F(1e-4f) : F(1e-4);
    const F high = std::is_same_v<F, float> ? F(1e16f) : F(1e16);
    const bool exponent_form = a != F(0) && (a < low || a >= high);
    const Digits d = shortest_digits(x);
    return exponent_form ? layout_exponent(d) : layout_fixed(d, true);
}

template <class F>
std::string fixed_impl(F x, int decimals) {
    if (auto s = non_finite(x)) return *s;
    if (decimals < 0) decimals = 0;
    // The largest double has 309 integer digits.
    std::string buf(static_cast<std::size_t>(decimals) + 320, '\0');
    auto res = std::to_chars(buf.data(), buf.data() + buf.size(), x, std::chars_format::fixed,
                             decimals);
    buf.resize(static_cast<std::size_t>(res.ptr - buf.data()));
    return buf;
}

}  // namespace

std::string plain(float x) { return plain_impl(x); }
std::string plain(double x) { return plain_impl(x); }
std::string debug(float x) { return debug_impl(x); }
std::string debug(double x) { return debug_impl(x); }
std::string fixed(float x, int decimals) { return fixed_impl(x, decimals); }
std::string fixed(double x, int decimals) { return fixed_impl(x, decimals); }

// [SECTION] Strings

std::string debug(std::string_view s) {
    std::string out = "\"";
    std::size_t i = 0;
    while (i < s.size()) {
        const utf8::Decoded d = utf8::decode(s, i);
        if (!d.valid) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(s[i]));
            out += hex;
            i += 1;
            continue;
        }
        const char32_t c = d.code_point;
        switch (c) {
            case U'"': out += "\\\""; break;
            case U'\\': out += "\\\\"; break;
            case U'\n': out += "\\n"; break;
            case U'\r': out += "\\r"; break;
            case U'\t': out += "\\t"; break;
            case U'\0': out += "\\0"; break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    char hex[16];
                    std::snprintf(hex, sizeof hex, "\\u{%x}", static_cast<unsigned>(c));
                    out += hex;
                } else {
                    out.append(s, i, d.length);
                }
        }
        i += d.length;
    }
    out += '"';
    return out;
}

}  // namespace mirt::core::text
