// JSON syntax shared by the value reader and the record text reader.
#include "save/json_scan.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <limits>
#include <optional>
#include <system_error>
#include <tuple>
#include <utility>

#include "core/base/panic.h"
#include "core/base/utf8.h"

namespace mirt::save::json::detail {

namespace {

// Eight bytes (in text order, little-endian) that are all ASCII digits.
bool eight_digits(std::uint64_t chunk) {
    return (((chunk + 0x4646464646464646u) | (chunk - 0x3030303030303030u)) & 0x8080808080808080u) == 0;
}

// The number eight ASCII digits spell.
std::uint64_t eight_digits_value(std::uint64_t chunk) {
    chunk -= 0x3030303030303030u;
    chunk = chunk * 10 + (chunk >> 8);  // pairs of digits
    constexpr std::uint64_t MASK = 0x000000FF000000FFu;
    constexpr std::uint64_t MUL1 = 100 + (std::uint64_t{1000000} << 32);
    constexpr std::uint64_t MUL2 = 1 + (std::uint64_t{10000} << 32);
    return (((chunk & MASK) * MUL1) + (((chunk >> 16) & MASK) * MUL2)) >> 32;
}

// w / 10^frac, or nothing where this cannot tell the correctly rounded
// double. With a 64-bit mantissa, w (below 2^63) and 10^frac (frac <= 27) are
// exact and the quotient is rounded once; rounding that to a double gives the
// double nearest the exact value, unless the quotient lies on a midpoint
// between two doubles, where the exact value may be on either side.
std::optional<double> plain_fraction(std::uint64_t w, int frac) {
    if constexpr (std::numeric_limits<long double>::digits != 64 ||
                  std::endian::native != std::endian::little) {
        return std::nullopt;
    } else {
        static constexpr std::array<long double, 28> POW10 = [] {
            std::array<long double, 28> p{};
            long double x = 1.0L;
            for (long double& e : p) {
                e = x;
                x *= 10.0L;
            }
            return p;
        }();
        if (frac > 27 || w > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return std::nullopt;
        }
        const long double q = static_cast<long double>(w) / POW10[static_cast<std::size_t>(frac)];
        std::uint64_t mantissa;  // the low 8 bytes of the 80-bit format
        std::memcpy(&mantissa, &q, sizeof mantissa);
        if ((mantissa & 0x7FF) == 0x400) return std::nullopt;
        return static_cast<double>(q);
    }
}

// Byte order of two keys, inline for the short keys of records.
bool key_less(std::string_view a, std::string_view b) {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t k = 0; k < n; ++k) {
        if (a[k] != b[k]) return static_cast<unsigned char>(a[k]) < static_cast<unsigned char>(b[k]);
    }
    return a.size() < b.size();
}

// Bytes that end a run of plain string content: '"', '\\' and controls.
constexpr bool ends_run(unsigned char c) { return c == '"' || c == '\\' || c < 0x20; }

int hex_value(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

void Scanner::fail_at(const char* msg, std::size_t index) const {
    raise_(Error::at(msg, text_, index));
    panic("json: the raise function of a scanner returned");
}

//-----------------------------------------------------------------------------
// Strings
//-----------------------------------------------------------------------------

// Moves to the first '"', '\\' or control byte (or the end); `high` is set
// when a byte passed is above 0x7F.
void Scanner::skip_plain(bool& high) {
    // Eight bytes at a time.
    constexpr std::uint64_t ONES = 0x0101010101010101u;
    constexpr std::uint64_t HIGH_BITS = 0x8080808080808080u;
    std::uint64_t seen = 0;
    while (n_ - i_ >= 8) {
        std::uint64_t w;
        std::memcpy(&w, s_ + i_, 8);
        const std::uint64_t quote = w ^ (ONES * '"');
        const std::uint64_t slash = w ^ (ONES * '\\');
        // The lowest flagged byte of each test is exact.
        const std::uint64_t hit = (((quote - ONES) & ~quote) | ((slash - ONES) & ~slash) |
                                   ((w - ONES * 0x20) & ~w)) &
                                  HIGH_BITS;
        if (hit != 0) {
            const auto stop = static_cast<std::size_t>(__builtin_ctzll(hit) / 8);
            std::uint64_t before = w;
            if (stop < 8) before &= (std::uint64_t{1} << (8 * stop)) - 1;
            seen |= before;
            i_ += stop;
            break;
        }
        seen |= w;
        i_ += 8;
    }
    high = high || (seen & HIGH_BITS) != 0;
    while (i_ < n_ && !ends_run(static_cast<unsigned char>(s_[i_]))) {
        high = high || static_cast<unsigned char>(s_[i_]) > 0x7F;
        ++i_;
    }
}

void Scanner::append_string(std::string& out) {
    const std::size_t out_start = out.size();
    std::size_t start = i_;
    // Some byte of the text copied so far is above 0x7F (escapes always
    // write well-formed UTF-8).
    bool high = false;
    for (;;) {
        skip_plain(high);
        if (i_ == n_) error(EOF_STRING);
        const char c = s_[i_];
        if (c == '"') {
            out.append(s_ + start, i_ - start);
            ++i_;
            // Well-formed UTF-8: no overlong forms, no surrogates, nothing
            // above U+10FFFF.
            if (high && !core::utf8::valid(std::string_view(out).substr(out_start))) {
                error(INVALID_UNICODE);
            }
            return;
        }
        if (c == '\\') {
            out.append(s_ + start, i_ - start);
            ++i_;
            parse_escape(out);
            start = i_;
            continue;
        }
        ++i_;
        error(CONTROL_CHARACTER);
    }
}

std::string_view Scanner::scan_string(std::string& buf) {
    const std::size_t start = i_;
    bool high = false;
    skip_plain(high);
    if (i_ < n_ && s_[i_] == '"') {
        const std::string_view content(s_ + start, i_ - start);
        ++i_;
        if (high && !core::utf8::valid(content)) error(INVALID_UNICODE);
        return content;
    }
    // Escapes (or an error): read again, into the buffer.
    i_ = start;
    buf.clear();
    append_string(buf);
    return buf;
}

void Scanner::parse_escape(std::string& out) {
    if (i_ == n_) error(EOF_STRING);
    switch (s_[i_++]) {
        case '"': out.push_back('"'); return;
        case '\\': out.push_back('\\'); return;
        case '/': out.push_back('/'); return;
        case 'b': out.push_back('\b'); return;
        case 'f': out.push_back('\f'); return;
        case 'n': out.push_back('\n'); return;
        case 'r': out.push_back('\r'); return;
        case 't': out.push_back('\t'); return;
        case 'u': parse_unicode_escape(out); return;
        default: error(INVALID_ESCAPE);
    }
}

// Four hex digits; a bad one fails once all four bytes are taken.
std::uint32_t Scanner::hex_escape() {
    if (n_ - i_ < 4) {
        i_ = n_;
        error(EOF_STRING);
    }
    int v = 0;
    bool ok = true;
    for (int k = 0; k < 4; ++k) {
        const int h = hex_value(static_cast<unsigned char>(s_[i_ + static_cast<std::size_t>(k)]));
        ok = ok && h >= 0;
        v = (v << 4) | (h & 15);
    }
    i_ += 4;
    if (!ok) error(INVALID_ESCAPE);
    return static_cast<std::uint32_t>(v);
}

void Scanner::parse_unicode_escape(std::string& out) {
    const std::uint32_t n1 = hex_escape();
    if (n1 >= 0xDC00 && n1 <= 0xDFFF) error(LONE_LEADING_SURROGATE);
    if (n1 < 0xD800 || n1 > 0xDBFF) {
        core::utf8::append(out, n1);
        return;
    }
    // A leading surrogate must be followed by a \u escape of a trailing one.
    for (const char expected : {'\\', 'u'}) {
        if (i_ == n_) error(EOF_STRING);
        if (s_[i_++] != expected) error(UNEXPECTED_END_OF_HEX);
    }
    const std::uint32_t n2 = hex_escape();
    if (n2 < 0xDC00 || n2 > 0xDFFF) error(LONE_LEADING_SURROGATE);
    core::utf8::append(out, (((n1 - 0xD800) << 10) | (n2 - 0xDC00)) + 0x10000);
}

//-----------------------------------------------------------------------------
// Numbers
//-----------------------------------------------------------------------------

void Scanner::parse_number(bool positive, Value& out) {
    const std::size_t begin = positive ? i_ : i_ - 1;
    if (i_ == n_) error(EOF_VALUE);
    const char first = s_[i_++];

    std::uint64_t significand = 0;
    bool fits = true;      // the integer part fits in 64 bits
    bool nonzero = false;  // some significand digit is not 0
    // Decimal exponent of the first non-zero digit, before the explicit
    // exponent; tells an overflow from an underflow.
    std::int64_t lead_exp = 0;
    bool lead_found = false;

    if (first == '0') {
        if (is_digit(peek_byte())) peek_error(INVALID_NUMBER);
    } else if (first >= '1' && first <= '9') {
        significand = static_cast<std::uint64_t>(first - '0');
        nonzero = true;
        lead_found = true;
        std::size_t k = i_;
        while (k < n_ && is_digit(s_[k])) ++k;
        lead_exp = static_cast<std::int64_t>(k - i_);
        if (k - i_ <= 18) {
            // At most 19 digits in all: below 10^19, no overflow.
            for (; i_ < k; ++i_) significand = significand * 10 + static_cast<std::uint64_t>(s_[i_] - '0');
        } else {
            constexpr std::uint64_t MAX = std::numeric_limits<std::uint64_t>::max();
            for (; i_ < k; ++i_) {
                const auto d = static_cast<std::uint64_t>(s_[i_] - '0');
                if (fits && significand > (MAX - d) / 10) fits = false;
                if (fits) significand = significand * 10 + d;
            }
        }
    } else {
        error(INVALID_NUMBER);
    }

    // A fraction: plain ones of up to 19 significant digits directly, others
    // by the float reader, which finds the number's end itself. Anything
    // unusual (a bad exponent, a range error) takes the full path below.
    if (fits && n_ - i_ >= 2 && s_[i_] == '.' && is_digit(s_[i_ + 1])) {
        std::uint64_t w = significand;
        int digits = first == '0' ? 0 : static_cast<int>(lead_exp) + 1;  // from the first non-zero one
        int frac = 0;
        std::size_t k = i_ + 1;
        bool plain = digits <= 19;
        for (;;) {
            // Past the leading zeros, eight digits at a time.
            if (w != 0 && digits <= 11 && n_ - k >= 8) {
                std::uint64_t chunk;
                std::memcpy(&chunk, s_ + k, 8);
                if (eight_digits(chunk)) {
                    w = w * 100000000 + eight_digits_value(chunk);
                    digits += 8;
                    frac += 8;
                    k += 8;
                    continue;
                }
            }
            if (k == n_ || !is_digit(s_[k])) break;
            if (digits == 19) {
                plain = false;
                break;
            }
            w = w * 10 + static_cast<std::uint64_t>(s_[k] - '0');
            if (w != 0) ++digits;
            ++frac;
            ++k;
        }
        if (plain && (k == n_ || (s_[k] != 'e' && s_[k] != 'E'))) {
            if (const std::optional<double> x = plain_fraction(w, frac)) {
                i_ = k;
                out = Value(positive ? *x : -*x);
                return;
            }
        }
        double x = 0.0;
        const auto [ptr, ec] = std::from_chars(s_ + begin, s_ + n_, x);
        if (ec == std::errc() && (ptr == s_ + n_ || (*ptr != 'e' && *ptr != 'E'))) {
            i_ = static_cast<std::size_t>(ptr - s_);
            out = Value(x);
            return;
        }
    }

    bool is_float = !fits;
    if (peek_byte() == '.') {
        ++i_;
        std::size_t k = i_;
        while (k < n_ && is_digit(s_[k])) ++k;
        const auto pos = static_cast<std::int64_t>(k - i_);
        if (!lead_found) {
            for (std::size_t j = i_; j < k; ++j) {
                if (s_[j] != '0') {
                    nonzero = true;
                    lead_found = true;
                    lead_exp = -static_cast<std::int64_t>(j - i_ + 1);
                    break;
                }
            }
        }
        i_ = k;
        if (pos == 0) {
            if (i_ < n_) peek_error(INVALID_NUMBER);
            peek_error(EOF_VALUE);
        }
        is_float = true;
    }

    std::int64_t exponent = 0;
    const int e = peek_byte();
    if (e == 'e' || e == 'E') {
        ++i_;
        bool positive_exp = true;
        if (peek_byte() == '+') {
            ++i_;
        } else if (peek_byte() == '-') {
            positive_exp = false;
            ++i_;
        }
        if (i_ == n_) error(EOF_VALUE);
        const char d0 = s_[i_++];
        if (!is_digit(d0)) error(INVALID_NUMBER);
        exponent = d0 - '0';
        while (is_digit(peek_byte())) {
            exponent = exponent * 10 + (s_[i_++] - '0');
            if (exponent > std::numeric_limits<std::int32_t>::max()) {
                // An exponent beyond 32 bits: infinity is an error, any
                // other value is a zero.
                if (nonzero && positive_exp) error(NUMBER_OUT_OF_RANGE);
                while (is_digit(peek_byte())) ++i_;
                out = Value(positive ? 0.0 : -0.0);
                return;
            }
        }
        if (!positive_exp) exponent = -exponent;
        is_float = true;
    }

    if (!is_float) {
        if (positive) {
            out = Value(significand);
        } else if (significand == 0) {
            out = Value(-0.0);
        } else if (significand <= std::uint64_t{1} << 63) {
            out = Value(static_cast<std::int64_t>(~significand + 1));
        } else {
            out = Value(-static_cast<double>(significand));
        }
        return;
    }

    double x = 0.0;
    const auto [ptr, ec] = std::from_chars(s_ + begin, s_ + i_, x);
    if (ec == std::errc::result_out_of_range) {
        if (lead_exp + exponent >= 0) error(NUMBER_OUT_OF_RANGE);
        x = positive ? 0.0 : -0.0;  // too small: a zero
    } else if (ec != std::errc() || ptr != s_ + i_) {
        error(INVALID_NUMBER);
    }
    out = Value(x);
}

//-----------------------------------------------------------------------------
// Whole values
//-----------------------------------------------------------------------------

void Scanner::parse_value(Value& out) {
    const int c = skip_ws();
    if (c < 0) peek_error(EOF_VALUE);
    switch (c) {
        case 'n':
            ++i_;
            parse_ident("ull");
            out = Value();
            return;
        case 't':
            ++i_;
            parse_ident("rue");
            out = Value(true);
            return;
        case 'f':
            ++i_;
            parse_ident("alse");
            out = Value(false);
            return;
        case '-':
            ++i_;
            parse_number(false, out);
            return;
        case '"':
            ++i_;
            out = Value(scan_string(scratch_));
            return;
        case '[': {
            enter();
            const std::size_t base = elements_.size();
            bool first = true;
            while (next_element(first)) {
                // Read aside: inner arrays may move the stack.
                Value element;
                parse_value(element);
                elements_.push_back(std::move(element));
            }
            ++i_;  // ']'
            leave();
            out = Value(take_elements(base));
            return;
        }
        case '{': {
            enter();
            const std::size_t base = members_.size();
            const std::size_t keys_base = keys_.size();
            bool first = true;
            bool ordered = true;
            while (at_key(first)) {
                const std::string_view key = scan_string(scratch_);
                Member m{keys_.size(), key.size(), false, Value()};
                if (key.data() == scratch_.data()) {
                    keys_ += key;  // unescaped
                } else {
                    m.key_at = static_cast<std::size_t>(key.data() - s_);
                    m.in_text = true;
                }
                if (members_.size() > base && !key_less(key_of(members_.back()), key)) ordered = false;
                colon();
                parse_value(m.value);
                members_.push_back(std::move(m));
            }
            ++i_;  // '}'
            leave();
            out = Value(take_members(base, ordered));
            keys_.resize(keys_base);
            return;
        }
        default:
            if (!is_digit(c)) peek_error(EXPECTED_VALUE);
            parse_number(true, out);
            return;
    }
}

Array Scanner::take_elements(std::size_t base) {
    Array a;
    const std::size_t n = elements_.size() - base;
    if (n != 0) {
        a.h_ = Array::allocate(n);
        a.h_->size = n;
        detail::relocate(elements_.data() + base, n, a.items());
        // The moved bytes are the array's now: what stays on the stack is
        // made null (all zero bytes) before it is dropped.
        std::memset(static_cast<void*>(elements_.data() + base), 0, n * sizeof(Value));
    }
    elements_.resize(base);
    return a;
}

Object Scanner::take_members(std::size_t base, bool ordered) {
    Object o;
    const auto add = [&](Member& m) {
        o.m_.emplace_back(std::piecewise_construct, std::forward_as_tuple(key_of(m)),
                          std::forward_as_tuple(std::move(m.value)));
    };
    if (ordered) {
        o.m_.reserve(members_.size() - base);
        for (std::size_t k = base; k < members_.size(); ++k) add(members_[k]);
    } else {
        // Stable order by key; of a repeated key the last one stays.
        order_.clear();
        for (std::size_t k = base; k < members_.size(); ++k) order_.push_back(k);
        std::stable_sort(order_.begin(), order_.end(), [&](std::size_t x, std::size_t y) {
            return key_of(members_[x]) < key_of(members_[y]);
        });
        o.m_.reserve(order_.size());
        for (std::size_t j = 0; j < order_.size(); ++j) {
            const bool repeated = j + 1 < order_.size() &&
                                  key_of(members_[order_[j]]) == key_of(members_[order_[j + 1]]);
            if (!repeated) add(members_[order_[j]]);
        }
    }
    members_.resize(base);
    return o;
}

void Scanner::skip_value() {
    const int c = skip_ws();
    if (c < 0) peek_error(EOF_VALUE);
    switch (c) {
        case 'n': ++i_; parse_ident("ull"); return;
        case 't': ++i_; parse_ident("rue"); return;
        case 'f': ++i_; parse_ident("alse"); return;
        case '"': ++i_; parse_string(scratch_); return;
        case '[': {
            enter();
            bool first = true;
            while (next_element(first)) skip_value();
            ++i_;  // ']'
            leave();
            return;
        }
        case '{': {
            enter();
            bool first = true;
            while (next_key(first, scratch_)) {
                colon();
                skip_value();
            }
            ++i_;  // '}'
            leave();
            return;
        }
        default: {
            Value number;
            if (c == '-') {
                ++i_;
                parse_number(false, number);
            } else if (is_digit(c)) {
                parse_number(true, number);
            } else {
                peek_error(EXPECTED_VALUE);
            }
            return;
        }
    }
}

}  // namespace mirt::save::json::detail
