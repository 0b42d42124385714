// Parsing of "#rrggbb" colour literals into linear RGB.
#include "app/nature/colour_literal.h"

#include <cmath>
#include <optional>

namespace mirt::app::nature {

namespace {

constexpr std::size_t DIGITS = 6;

bool continuation(std::string_view s, std::size_t at) {
    return at < s.size() && (static_cast<unsigned char>(s[at]) & 0xC0u) == 0x80u;
}

std::optional<unsigned> hex_digit(char c) {
    if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
    return std::nullopt;
}

unsigned field(std::string_view digits, std::size_t at) {
    if (continuation(digits, at) || continuation(digits, at + 2)) return 0;
    const char a = digits[at], b = digits[at + 1];
    if (a == '+') return hex_digit(b).value_or(0);
    const auto hi = hex_digit(a), lo = hex_digit(b);
    return hi && lo ? *hi * 16 + *lo : 0;
}

float to_linear(unsigned c) {
    const float s = static_cast<float>(c) / 255.0f;
    return s <= 0.04045f ? s / 12.92f : std::pow((s + 0.055f) / 1.055f, 2.4f);
}

}  // namespace

std::array<float, 3> srgb_hex_to_linear(std::string_view text) {
    const std::size_t start = text.find_first_not_of('#');
    const std::string_view digits = start == std::string_view::npos ? std::string_view{} : text.substr(start);
    if (digits.size() < DIGITS) return {0.5f, 0.5f, 0.5f};
    return {to_linear(field(digits, 0)), to_linear(field(digits, 2)), to_linear(field(digits, 4))};
}

}  // namespace mirt::app::nature
