#pragma once
// Number parsing from text: the whole text must be a number, with no
// surrounding white space.
//
// Integers: an optional "+" (or "-" for signed types), then decimal digits;
// no "1e3", no "0x10". Reals: an optional sign, decimal digits with an
// optional point and exponent ("+800", "1.", ".5", "2e-3"), or "inf",
// "infinity", "nan" in any case; no hex, no "nan(...)". Reals beyond the
// type's range become infinite, tiny ones zero.

#include <charconv>
#include <concepts>
#include <optional>
#include <string_view>
#include <system_error>

namespace mirt::core::parse {

namespace detail {
// Drops one leading "+" unless another sign follows; nothing when the text
// is then not acceptable at all.
std::optional<std::string_view> strip_plus(std::string_view s);
}  // namespace detail

template <std::integral T>
    requires(!std::same_as<T, bool>)
std::optional<T> integer(std::string_view s) {
    const auto body = detail::strip_plus(s);
    if (!body || body->empty()) return std::nullopt;
    T value{};
    const char* end = body->data() + body->size();
    const auto res = std::from_chars(body->data(), end, value, 10);
    if (res.ec != std::errc{} || res.ptr != end) return std::nullopt;
    return value;
}

std::optional<double> f64(std::string_view s);
std::optional<float> f32(std::string_view s);

}  // namespace mirt::core::parse
