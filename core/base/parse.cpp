// Number parsing from text.
#include "core/base/parse.h"

#include <cstdint>
#include <limits>

namespace mirt::core::parse {

namespace detail {

std::optional<std::string_view> strip_plus(std::string_view s) {
    if (!s.empty() && s[0] == '+') {
        s.remove_prefix(1);
        if (!s.empty() && (s[0] == '+' || s[0] == '-')) return std::nullopt;
    }
    return s;
}

}  // namespace detail

namespace {

// For a decimal text that from_chars found out of range: whether its
// magnitude is large (overflow) rather than tiny (underflow). The text has
// already been read completely, so it is well formed.
bool is_overflow(std::string_view s) {
    std::size_t i = 0;
    if (i < s.size() && s[i] == '-') ++i;
    // Decimal position of the first non-zero digit, relative to the point.
    std::int64_t lead = 0;
    bool found = false;
    bool after_point = false;
    for (; i < s.size() && s[i] != 'e' && s[i] != 'E'; ++i) {
        if (s[i] == '.') {
            after_point = true;
            continue;
        }
        if (!found) {
            if (s[i] != '0') {
                found = true;
                lead = after_point ? lead - 1 : 0;
            } else if (after_point) {
                --lead;
            }
        } else if (!after_point) {
            ++lead;
        }
    }
    std::int64_t exp = 0;
    if (i < s.size()) {
        ++i;
        bool neg = false;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
        for (; i < s.size(); ++i) {
            if (exp < 1'000'000'000) exp = exp * 10 + (s[i] - '0');
        }
        if (neg) exp = -exp;
    }
    return lead + exp >= 0;
}

template <class F>
std::optional<F> real(std::string_view s) {
    const auto body = detail::strip_plus(s);
    if (!body || body->empty()) return std::nullopt;
    F value{};
    const char* end = body->data() + body->size();
    const auto res = std::from_chars(body->data(), end, value, std::chars_format::general);
    if (res.ptr != end) return std::nullopt;
    if (res.ec == std::errc::result_out_of_range) {
        const bool negative = (*body)[0] == '-';
        const F mag = is_overflow(*body) ? std::numeric_limits<F>::infinity() : F(0);
        return negative ? -mag : mag;
    }
    if (res.ec != std::errc{}) return std::nullopt;
    // from_chars also takes "nan(chars)".
    if (body->find('(') != std::string_view::npos) return std::nullopt;
    return value;
}

}  // namespace

std::optional<double> f64(std::string_view s) { return real<double>(s); }
std::optional<float> f32(std::string_view s) { return real<float>(s); }

}  // namespace mirt::core::parse
