// JSON printers: the pretty file form, the compact form, the float and
// string rules, and the streaming compact writer.
//
// Sections:
//   [SECTION] Scalars into a byte buffer
//   [SECTION] Tree printers
//   [SECTION] Append forms and CompactWriter
#include "save/json.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include <fmt/format.h>

namespace mirt::save::json {

namespace {

//-----------------------------------------------------------------------------
// [SECTION] Scalars into a byte buffer
//-----------------------------------------------------------------------------

// Longest scalar other than a string: "-2.2250738585072014e-308" has 24
// bytes, "-0.000012345678901234567" 24, "-9223372036854775808" 20.
constexpr std::size_t MAX_SCALAR = 32;

// Escape per byte: 0 copies the byte, 'u' writes \u00xx, anything else is
// the letter after the backslash.
constexpr std::array<char, 256> ESCAPE = [] {
    std::array<char, 256> t{};
    for (int c = 0; c < 0x20; ++c) t[c] = 'u';
    t['"'] = '"';
    t['\\'] = '\\';
    t['\b'] = 'b';
    t['\t'] = 't';
    t['\n'] = 'n';
    t['\f'] = 'f';
    t['\r'] = 'r';
    return t;
}();

constexpr char HEX[] = "0123456789abcdef";

// Writes the escape of byte `c` (ESCAPE[c] == e != 0) at `w`; at most 6 bytes.
char* put_escape(char* w, unsigned char c, char e) {
    w[0] = '\\';
    if (e != 'u') {
        w[1] = e;
        return w + 2;
    }
    w[1] = 'u';
    w[2] = '0';
    w[3] = '0';
    w[4] = HEX[c >> 4];
    w[5] = HEX[c & 15];
    return w + 6;
}

// Copies n bytes, sizeof(T) <= n <= 2 * sizeof(T), as two overlapping words.
template <class T>
inline void copy_ends(char* to, const char* from, std::size_t n) {
    T a;
    T b;
    std::memcpy(&a, from, sizeof a);
    std::memcpy(&b, from + n - sizeof b, sizeof b);
    std::memcpy(to, &a, sizeof a);
    std::memcpy(to + n - sizeof b, &b, sizeof b);
}

// Copies n bytes without a library call for short runs.
inline void copy_bytes(char* to, const char* from, std::size_t n) {
    if (n >= 8 && n <= 16) {
        copy_ends<std::uint64_t>(to, from, n);
    } else if (n >= 4 && n < 8) {
        copy_ends<std::uint32_t>(to, from, n);
    } else if (n < 4) {
        for (std::size_t i = 0; i < n; ++i) to[i] = from[i];
    } else {
        std::memcpy(to, from, n);
    }
}

// Whether any of the 8 bytes in x needs an escape: below 0x20, '"' or '\\'.
inline bool needs_escape8(std::uint64_t x) {
    constexpr std::uint64_t ONES = 0x0101010101010101ull;
    constexpr std::uint64_t HIGHS = 0x8080808080808080ull;
    const std::uint64_t quote = x ^ (ONES * '"');
    const std::uint64_t backslash = x ^ (ONES * '\\');
    const std::uint64_t below = (x - ONES * 0x20) & ~x;
    const std::uint64_t is_quote = (quote - ONES) & ~quote;
    const std::uint64_t is_backslash = (backslash - ONES) & ~backslash;
    return ((below | is_quote | is_backslash) & HIGHS) != 0;
}

// Lays out the shortest digits of a finite float at `w`. `sci` is the output
// of std::to_chars(..., chars_format::scientific) without a precision: the
// shortest round-trip digits as [-]d[.ddd]e±XX.
// Plain notation when the first digit's power of ten lies in lo..hi:
// -5..15 for 64-bit values, -6..12 for 32-bit ones.
char* layout_float(char* w, const char* sci, const char* end, int lo, int hi) {
    const char* p = sci;
    if (*p == '-') *w++ = *p++;

    char digits[24];
    int nd = 0;
    for (; *p != 'e'; ++p) {
        if (*p != '.') digits[nd++] = *p;
    }
    ++p;  // 'e'
    const bool neg_exp = *p++ == '-';
    int e = 0;
    for (; p < end; ++p) e = e * 10 + (*p - '0');
    if (neg_exp) e = -e;

    if (e >= lo && e <= hi) {
        if (e < 0) {
            // 0.000ddd
            *w++ = '0';
            *w++ = '.';
            for (int i = 0; i < -e - 1; ++i) *w++ = '0';
            std::memcpy(w, digits, static_cast<std::size_t>(nd));
            return w + nd;
        }
        if (nd <= e + 1) {
            // whole number: digits, zeros, ".0"
            std::memcpy(w, digits, static_cast<std::size_t>(nd));
            w += nd;
            for (int i = nd; i < e + 1; ++i) *w++ = '0';
            *w++ = '.';
            *w++ = '0';
            return w;
        }
        std::memcpy(w, digits, static_cast<std::size_t>(e + 1));
        w += e + 1;
        *w++ = '.';
        std::memcpy(w, digits + e + 1, static_cast<std::size_t>(nd - e - 1));
        return w + nd - e - 1;
    }
    *w++ = digits[0];
    if (nd > 1) {
        *w++ = '.';
        std::memcpy(w, digits + 1, static_cast<std::size_t>(nd - 1));
        w += nd - 1;
    }
    *w++ = 'e';
    *w++ = e < 0 ? '-' : '+';
    return std::to_chars(w, w + 4, e < 0 ? -e : e).ptr;
}

// A float with its own shortest digits (first digit's power -6..12 plain).
char* put_f32(char* w, float x) {
    if (!std::isfinite(x)) {
        std::memcpy(w, "null", 4);
        return w + 4;
    }
    char sci[40];
    const char* end = std::to_chars(sci, sci + sizeof sci, x, std::chars_format::scientific).ptr;
    return layout_float(w, sci, end, -6, 12);
}

// Two decimal digits per entry: "00" "01" ... "99".
constexpr std::array<char, 200> DIGIT_PAIRS = [] {
    std::array<char, 200> t{};
    for (int i = 0; i < 100; ++i) {
        t[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
        t[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
    }
    return t;
}();

constexpr std::array<std::uint64_t, 20> POW10 = [] {
    std::array<std::uint64_t, 20> t{};
    t[0] = 1;
    for (std::size_t i = 1; i < t.size(); ++i) t[i] = t[i - 1] * 10;
    return t;
}();

// Number of decimal digits of n (1 for 0).
int digit_count(std::uint64_t n) {
    const int t = (std::bit_width(n | 1) * 1233) >> 12;
    return t + (n >= POW10[static_cast<std::size_t>(t)] ? 1 : 0);
}

// Writes v < 10^8 as exactly 8 digits at `w`.
void put8(char* w, std::uint32_t v) {
    const std::uint32_t a = v / 10000;
    const std::uint32_t b = v % 10000;
    std::memcpy(w, &DIGIT_PAIRS[2 * (a / 100)], 2);
    std::memcpy(w + 2, &DIGIT_PAIRS[2 * (a % 100)], 2);
    std::memcpy(w + 4, &DIGIT_PAIRS[2 * (b / 100)], 2);
    std::memcpy(w + 6, &DIGIT_PAIRS[2 * (b % 100)], 2);
}

// Room put_f64 may write past its start: the text itself is at most 24
// bytes, but digits move in fixed blocks of 16 and 24.
constexpr std::size_t F64_ROOM = 64;

// A double by the float rule. fmt's Dragonbox gives the shortest round-trip
// digits as a whole significand and a power of ten; they are laid out here.
// Writes at most F64_ROOM bytes at `w`; the returned end marks the text.
char* put_f64(char* w, double x) {
    if (!std::isfinite(x)) {
        std::memcpy(w, "null", 4);
        return w + 4;
    }
    // Without a branch: signs of stored values are often random.
    *w = '-';
    w += std::signbit(x) ? 1 : 0;
    x = std::fabs(x);
    if (x == 0.0) {
        std::memcpy(w, "0.0", 3);
        return w + 3;
    }
    const auto dec = fmt::detail::dragonbox::to_decimal(x);
    // The significand has at most 17 digits: they end at buf + 24, and the
    // fixed-size copies below may read on to buf + 64.
    const std::uint64_t n = dec.significand;
    const int nd = digit_count(n);
    char buf[64] = {};
    put8(buf + 16, static_cast<std::uint32_t>(n % 100000000));
    put8(buf + 8, static_cast<std::uint32_t>(n / 100000000 % 100000000));
    buf[7] = static_cast<char>('0' + n / 10000000000000000);
    const char* digits = buf + 24 - nd;
    // The first digit's power of ten.
    const int e = dec.exponent + nd - 1;
    if (e >= -5 && e <= 15) {
        if (e < 0) {
            // 0.000ddd
            std::memcpy(w, "0.00000", 8);
            w += 1 - e;
            std::memcpy(w, digits, 24);
            return w + nd;
        }
        if (nd <= e + 1) {
            // whole number: digits, zeros, ".0"
            std::memcpy(w, digits, 24);
            w += nd;
            std::memcpy(w, "0000000000000000", 16);
            w += e + 1 - nd;
            std::memcpy(w, ".0", 2);
            return w + 2;
        }
        std::memcpy(w, digits, 24);
        w += e + 1;
        *w++ = '.';
        std::memcpy(w, digits + e + 1, 24);
        return w + nd - e - 1;
    }
    *w = digits[0];
    w[1] = '.';
    std::memcpy(w + 2, digits + 1, 16);
    w += nd > 1 ? nd + 1 : 1;
    *w++ = 'e';
    int ae = e;
    if (e < 0) {
        *w++ = '-';
        ae = -e;
    } else {
        *w++ = '+';
    }
    if (ae >= 100) {
        *w++ = static_cast<char>('0' + ae / 100);
        std::memcpy(w, &DIGIT_PAIRS[static_cast<std::size_t>(2 * (ae % 100))], 2);
        return w + 2;
    }
    if (ae >= 10) {
        std::memcpy(w, &DIGIT_PAIRS[static_cast<std::size_t>(2 * ae)], 2);
        return w + 2;
    }
    *w = static_cast<char>('0' + ae);
    return w + 1;
}

template <class I>
char* put_integer(char* w, I n) {
    return std::to_chars(w, w + 24, n).ptr;
}

//-----------------------------------------------------------------------------
// [SECTION] Tree printers
//-----------------------------------------------------------------------------

// Bytes a value's text will take, found without printing it: exact except
// for floats (counted at their longest) and escapes (not counted). `depth`
// is the nesting level for the pretty form, or -1 for the compact form.
std::size_t text_size(const Value& v, int depth) {
    switch (v.kind()) {
        case Kind::Null: return 4;
        case Kind::Bool: return *v.as_bool() ? 4 : 5;
        case Kind::U64: return static_cast<std::size_t>(digit_count(*v.as_u64()));
        case Kind::I64: {
            const std::int64_t n = *v.as_i64();
            return n < 0 ? 1 + static_cast<std::size_t>(digit_count(0 - static_cast<std::uint64_t>(n)))
                         : static_cast<std::size_t>(digit_count(static_cast<std::uint64_t>(n)));
        }
        case Kind::F64: return 24;
        case Kind::String: return v.as_string()->size() + 2;
        case Kind::Array:
        case Kind::Object: break;
    }
    const int inner = depth < 0 ? -1 : depth + 1;
    // Per item: a comma (or the closing bracket) and, pretty, a line break.
    const std::size_t per_item = depth < 0 ? 1 : 2 + 2 * static_cast<std::size_t>(inner);
    std::size_t n = 1;
    if (const Array* a = v.as_array()) {
        for (const Value& e : *a) n += per_item + text_size(e, inner);
    } else {
        for (const auto& [k, e] : *v.as_object()) {
            n += per_item + k.size() + (depth < 0 ? 3 : 4) + text_size(e, inner);
        }
    }
    return n + 1 + (depth < 0 ? 0 : 1 + 2 * static_cast<std::size_t>(depth));
}

// Prints straight into the string: it is first sized to the estimate of
// text_size (the zero fill touches the pages the text will use anyway), grows
// if the estimate falls short, and is cut to the printed text at finish().
// Each piece costs a bounds check and a copy.
class Sink {
public:
    Sink(std::string& s, std::size_t estimate) : s_(s), base_(s.size()) {
        s_.resize(base_ + estimate + 64);
        p_ = s_.data() + base_;
        end_ = s_.data() + s_.size();
    }
    Sink(const Sink&) = delete;
    Sink& operator=(const Sink&) = delete;

    // Cuts the string to what was printed.
    void finish() { s_.resize(static_cast<std::size_t>(p_ - s_.data())); }

    // Room for n more bytes; returns the write position.
    char* need(std::size_t n) {
        if (static_cast<std::size_t>(end_ - p_) < n) grow(n);
        return p_;
    }
    void advance_to(char* w) { p_ = w; }

    void put(char c) {
        need(1);
        *p_++ = c;
    }
    void put(const char* s, std::size_t n) {
        need(n);
        std::memcpy(p_, s, n);
        p_ += n;
    }

    void scalar(const Value& v) {
        char* w = need(F64_ROOM);
        switch (v.kind()) {
            case Kind::Null: std::memcpy(w, "null", 4); w += 4; break;
            case Kind::Bool:
                if (*v.as_bool()) {
                    std::memcpy(w, "true", 4);
                    w += 4;
                } else {
                    std::memcpy(w, "false", 5);
                    w += 5;
                }
                break;
            case Kind::U64: w = put_integer(w, *v.as_u64()); break;
            case Kind::I64: w = put_integer(w, *v.as_i64()); break;
            case Kind::F64: w = put_f64(w, *v.as_f64()); break;
            case Kind::String: string(*v.as_string()); return;
            case Kind::Array:
            case Kind::Object: return;
        }
        p_ = w;
    }

    void string(std::string_view s) {
        // Room for the plain case; each escape asks for its few extra bytes.
        char* w = need(s.size() + 2);
        *w++ = '"';
        const char* run = s.data();
        const char* end = s.data() + s.size();
        const char* p = run;
        while (p < end) {
            // Eight plain bytes at a time, then byte by byte.
            if (end - p >= 8) {
                std::uint64_t x;
                std::memcpy(&x, p, 8);
                if (!needs_escape8(x)) {
                    p += 8;
                    continue;
                }
            }
            const unsigned char c = static_cast<unsigned char>(*p);
            const char e = ESCAPE[c];
            ++p;
            if (e == 0) continue;
            copy_bytes(w, run, static_cast<std::size_t>(p - 1 - run));
            w += p - 1 - run;
            run = p;
            p_ = w;
            // 6 for the escape, plus the rest and the closing quote.
            w = put_escape(need(6 + static_cast<std::size_t>(end - run) + 1), c, e);
        }
        copy_bytes(w, run, static_cast<std::size_t>(end - run));
        w += end - run;
        *w++ = '"';
        p_ = w;
    }

private:
    void grow(std::size_t n) {
        const auto used = static_cast<std::size_t>(p_ - s_.data());
        s_.resize(std::max(used + n, 2 * s_.size()));
        p_ = s_.data() + used;
        end_ = s_.data() + s_.size();
    }

    std::string& s_;
    std::size_t base_;
    char* p_;
    char* end_;
};

// Pretty printer. `indent_` holds a line feed followed by enough spaces for
// the deepest level seen so far; a line break at level d is its first
// 1 + 2d bytes.
class PrettyPrinter {
public:
    PrettyPrinter(std::string& out, std::size_t estimate) : sink_(out, estimate), indent_(1 + 2 * 32, ' ') {
        indent_[0] = '\n';
    }

    void value(const Value& v, std::size_t depth) {
        switch (v.kind()) {
            case Kind::Array: {
                const Array& a = *v.as_array();
                if (a.empty()) {
                    sink_.put("[]", 2);
                    return;
                }
                sink_.put('[');
                bool first = true;
                for (const Value& e : a) {
                    if (!first) sink_.put(',');
                    first = false;
                    line_break(depth + 1);
                    value(e, depth + 1);
                }
                line_break(depth);
                sink_.put(']');
                return;
            }
            case Kind::Object: {
                const Object& o = *v.as_object();
                if (o.empty()) {
                    sink_.put("{}", 2);
                    return;
                }
                sink_.put('{');
                bool first = true;
                for (const auto& [k, e] : o) {
                    if (!first) sink_.put(',');
                    first = false;
                    line_break(depth + 1);
                    sink_.string(k);
                    sink_.put(": ", 2);
                    value(e, depth + 1);
                }
                line_break(depth);
                sink_.put('}');
                return;
            }
            default: sink_.scalar(v); return;
        }
    }

    void finish() { sink_.finish(); }

private:
    void line_break(std::size_t depth) {
        const std::size_t n = 1 + 2 * depth;
        if (n > indent_.size()) indent_.resize(n * 2, ' ');
        char* w = sink_.need(n);
        copy_bytes(w, indent_.data(), n);
        sink_.advance_to(w + n);
    }

    Sink sink_;
    std::string indent_;
};

void compact_value(Sink& sink, const Value& v) {
    switch (v.kind()) {
        case Kind::Array: {
            sink.put('[');
            bool first = true;
            for (const Value& e : *v.as_array()) {
                if (!first) sink.put(',');
                first = false;
                compact_value(sink, e);
            }
            sink.put(']');
            return;
        }
        case Kind::Object: {
            sink.put('{');
            bool first = true;
            for (const auto& [k, e] : *v.as_object()) {
                if (!first) sink.put(',');
                first = false;
                sink.string(k);
                sink.put(':');
                compact_value(sink, e);
            }
            sink.put('}');
            return;
        }
        default: sink.scalar(v); return;
    }
}

}  // namespace

void write_pretty(std::string& out, const Value& v) {
    PrettyPrinter printer(out, text_size(v, 0));
    printer.value(v, 0);
    printer.finish();
}

void write_compact(std::string& out, const Value& v) {
    Sink sink(out, text_size(v, -1));
    compact_value(sink, v);
    sink.finish();
}

std::string to_string_pretty(const Value& v) {
    std::string out;
    write_pretty(out, v);
    return out;
}

std::string to_string(const Value& v) {
    std::string out;
    write_compact(out, v);
    return out;
}

//-----------------------------------------------------------------------------
// [SECTION] Append forms and CompactWriter
//-----------------------------------------------------------------------------

// These append through std::string itself: small pieces need no Sink.

void write_f64(std::string& out, double x) {
    char buf[F64_ROOM];
    out.append(buf, static_cast<std::size_t>(put_f64(buf, x) - buf));
}

void write_f32(std::string& out, float x) {
    char buf[MAX_SCALAR];
    out.append(buf, static_cast<std::size_t>(put_f32(buf, x) - buf));
}

void write_string(std::string& out, std::string_view s) {
    out.push_back('"');
    const char* run = s.data();
    const char* end = s.data() + s.size();
    for (const char* p = run; p < end; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        const char e = ESCAPE[c];
        if (e == 0) continue;
        out.append(run, static_cast<std::size_t>(p - run));
        run = p + 1;
        char esc[6];
        out.append(esc, static_cast<std::size_t>(put_escape(esc, c, e) - esc));
    }
    out.append(run, static_cast<std::size_t>(end - run));
    out.push_back('"');
}

void CompactWriter::key(std::string_view k) {
    separate();
    write_string(out_, k);
    out_.push_back(':');
    need_comma_ = false;
}

void CompactWriter::null() {
    separate();
    out_.append("null", 4);
}

void CompactWriter::boolean(bool b) {
    separate();
    if (b) out_.append("true", 4);
    else out_.append("false", 5);
}

void CompactWriter::u64(std::uint64_t n) {
    separate();
    char buf[MAX_SCALAR];
    out_.append(buf, static_cast<std::size_t>(put_integer(buf, n) - buf));
}

void CompactWriter::i64(std::int64_t n) {
    separate();
    char buf[MAX_SCALAR];
    out_.append(buf, static_cast<std::size_t>(put_integer(buf, n) - buf));
}

void CompactWriter::f64(double x) {
    separate();
    write_f64(out_, x);
}

void CompactWriter::f32(float x) {
    separate();
    write_f32(out_, x);
}

void CompactWriter::string(std::string_view s) {
    separate();
    write_string(out_, s);
}

void CompactWriter::value(const Value& v) {
    separate();
    write_compact(out_, v);
}

void CompactWriter::raw(std::string_view json_text) {
    separate();
    out_ += json_text;
}

}  // namespace mirt::save::json
