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
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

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

template <class F>
char* put_float(char* w, F x) {
    if (!std::isfinite(x)) {
        std::memcpy(w, "null", 4);
        return w + 4;
    }
    char sci[40];
    const char* end = std::to_chars(sci, sci + sizeof sci, x, std::chars_format::scientific).ptr;
    if constexpr (sizeof(F) == 4) {
        return layout_float(w, sci, end, -6, 12);
    } else {
        return layout_float(w, sci, end, -5, 15);
    }
}

template <class I>
char* put_integer(char* w, I n) {
    return std::to_chars(w, w + 24, n).ptr;
}

//-----------------------------------------------------------------------------
// [SECTION] Tree printers
//-----------------------------------------------------------------------------

// Collects printed bytes in a buffer of its own (on the stack while small,
// then a heap block grown by realloc, which need not copy or clear) and
// appends them to the string once, at finish(). Each piece costs a bounds
// check and a copy.
class Sink {
public:
    explicit Sink(std::string& s) : s_(s), p_(local_), end_(local_ + sizeof local_) {}
    ~Sink() { std::free(heap_); }
    Sink(const Sink&) = delete;
    Sink& operator=(const Sink&) = delete;

    // Appends what was printed to the string.
    void finish() { s_.append(begin(), static_cast<std::size_t>(p_ - begin())); }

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
        char* w = need(MAX_SCALAR);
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
            case Kind::F64: w = put_float(w, *v.as_f64()); break;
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
        for (const char* p = run; p < end; ++p) {
            const unsigned char c = static_cast<unsigned char>(*p);
            const char e = ESCAPE[c];
            if (e == 0) continue;
            std::memcpy(w, run, static_cast<std::size_t>(p - run));
            w += p - run;
            run = p + 1;
            p_ = w;
            // 6 for the escape, plus the rest and the closing quote.
            w = put_escape(need(6 + static_cast<std::size_t>(end - run) + 1), c, e);
        }
        std::memcpy(w, run, static_cast<std::size_t>(end - run));
        w += end - run;
        *w++ = '"';
        p_ = w;
    }

private:
    char* begin() { return heap_ != nullptr ? heap_ : local_; }

    void grow(std::size_t n) {
        const auto used = static_cast<std::size_t>(p_ - begin());
        const auto cap = static_cast<std::size_t>(end_ - begin());
        const std::size_t want = std::max(used + n, 2 * cap);
        char* grown;
        if (heap_ != nullptr) {
            grown = static_cast<char*>(std::realloc(heap_, want));
        } else {
            grown = static_cast<char*>(std::malloc(want));
            if (grown != nullptr) std::memcpy(grown, local_, used);
        }
        if (grown == nullptr) throw std::bad_alloc();
        heap_ = grown;
        p_ = heap_ + used;
        end_ = heap_ + want;
    }

    std::string& s_;
    char local_[512];
    char* heap_ = nullptr;
    char* p_;
    char* end_;
};

// Pretty printer. `indent_` holds a line feed followed by enough spaces for
// the deepest level seen so far; a line break at level d is its first
// 1 + 2d bytes.
class PrettyPrinter {
public:
    explicit PrettyPrinter(std::string& out) : sink_(out), indent_(1 + 2 * 32, ' ') {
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
        sink_.put(indent_.data(), n);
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
    PrettyPrinter printer(out);
    printer.value(v, 0);
    printer.finish();
}

void write_compact(std::string& out, const Value& v) {
    Sink sink(out);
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
    char buf[MAX_SCALAR];
    out.append(buf, static_cast<std::size_t>(put_float(buf, x) - buf));
}

void write_f32(std::string& out, float x) {
    char buf[MAX_SCALAR];
    out.append(buf, static_cast<std::size_t>(put_float(buf, x) - buf));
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
