// JSON reader: recursive descent over the text into a value tree.
//
// Error positions: `error` reports at the current index (just past the last
// byte consumed), `peek_error` just past the byte looked at but not consumed;
// either way the column names the offending byte (1-based). Errors at the end
// of the text report the position of the end.
#include "save/json.h"

#include <charconv>
#include <limits>
#include <system_error>

namespace mirt::save::json {

namespace {

constexpr const char* EOF_LIST = "EOF while parsing a list";
constexpr const char* EOF_OBJECT = "EOF while parsing an object";
constexpr const char* EOF_STRING = "EOF while parsing a string";
constexpr const char* EOF_VALUE = "EOF while parsing a value";
constexpr const char* EXPECTED_COLON = "expected `:`";
constexpr const char* EXPECTED_LIST_COMMA_OR_END = "expected `,` or `]`";
constexpr const char* EXPECTED_OBJECT_COMMA_OR_END = "expected `,` or `}`";
constexpr const char* EXPECTED_IDENT = "expected ident";
constexpr const char* EXPECTED_VALUE = "expected value";
constexpr const char* INVALID_ESCAPE = "invalid escape";
constexpr const char* INVALID_NUMBER = "invalid number";
constexpr const char* NUMBER_OUT_OF_RANGE = "number out of range";
constexpr const char* INVALID_UNICODE = "invalid unicode code point";
constexpr const char* KEY_MUST_BE_A_STRING = "key must be a string";
constexpr const char* LONE_LEADING_SURROGATE = "lone leading surrogate in hex escape";
constexpr const char* TRAILING_COMMA = "trailing comma";
constexpr const char* TRAILING_CHARACTERS = "trailing characters";
constexpr const char* UNEXPECTED_END_OF_HEX = "unexpected end of hex escape";
constexpr const char* RECURSION_LIMIT = "recursion limit exceeded";
constexpr const char* CONTROL_CHARACTER =
    "control character (\\u0000-\\u001F) found while parsing a string";

// Bytes that end a run of plain string content: '"', '\\' and controls.
constexpr bool ends_run(unsigned char c) { return c == '"' || c == '\\' || c < 0x20; }

bool is_digit(int c) { return c >= '0' && c <= '9'; }

int hex_value(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void push_utf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool valid_utf8(std::string_view s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* end = p + s.size();
    while (p < end) {
        unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        auto cont = [&](std::ptrdiff_t k) { return (p[k] & 0xC0) == 0x80; };
        std::ptrdiff_t left = end - p;
        if (c >= 0xC2 && c <= 0xDF) {
            if (left < 2 || !cont(1)) return false;
            p += 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            if (left < 3 || !cont(1) || !cont(2)) return false;
            if (c == 0xE0 && p[1] < 0xA0) return false;   // overlong
            if (c == 0xED && p[1] >= 0xA0) return false;  // surrogate
            p += 3;
        } else if (c >= 0xF0 && c <= 0xF4) {
            if (left < 4 || !cont(1) || !cont(2) || !cont(3)) return false;
            if (c == 0xF0 && p[1] < 0x90) return false;   // overlong
            if (c == 0xF4 && p[1] >= 0x90) return false;  // above U+10FFFF
            p += 4;
        } else {
            return false;
        }
    }
    return true;
}

struct Failure {
    Error error;
};

class Reader {
public:
    explicit Reader(std::string_view text) : text_(text), s_(text.data()), n_(text.size()) {}

    void parse_value(Value& out) {
        const int c = skip_whitespace();
        if (c < 0) throw peek_error(EOF_VALUE);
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
            case '"': {
                ++i_;
                std::string s;
                parse_string(s);
                out = Value(std::move(s));
                return;
            }
            case '[':
                enter();
                ++i_;
                parse_array(out);
                --depth_;
                return;
            case '{':
                enter();
                ++i_;
                parse_object(out);
                --depth_;
                return;
            default:
                if (is_digit(c)) {
                    parse_number(true, out);
                    return;
                }
                throw peek_error(EXPECTED_VALUE);
        }
    }

    // After the top-level value only white space may follow.
    void end() {
        if (skip_whitespace() >= 0) throw peek_error(TRAILING_CHARACTERS);
    }

private:
    Failure error(const char* msg) const { return {Error::at(msg, text_, i_)}; }
    Failure peek_error(const char* msg) const {
        return {Error::at(msg, text_, i_ < n_ ? i_ + 1 : n_)};
    }

    int peek() const { return i_ < n_ ? static_cast<unsigned char>(s_[i_]) : -1; }

    int skip_whitespace() {
        while (i_ < n_) {
            const char c = s_[i_];
            if (c != ' ' && c != '\n' && c != '\t' && c != '\r') {
                return static_cast<unsigned char>(c);
            }
            ++i_;
        }
        return -1;
    }

    void enter() {
        if (depth_ == MAX_DEPTH) throw peek_error(RECURSION_LIMIT);
        ++depth_;
    }

    void parse_ident(const char* rest) {
        for (const char* p = rest; *p; ++p) {
            if (i_ == n_) throw error(EOF_VALUE);
            if (s_[i_++] != *p) throw error(EXPECTED_IDENT);
        }
    }

    void parse_array(Value& out) {
        Array a;
        bool first = true;
        for (;;) {
            int c = skip_whitespace();
            if (c < 0) throw peek_error(EOF_LIST);
            if (c == ']') break;
            if (first) {
                first = false;
            } else if (c == ',') {
                ++i_;
                c = skip_whitespace();
                if (c == ']') throw peek_error(TRAILING_COMMA);
                if (c < 0) throw peek_error(EOF_VALUE);
            } else {
                throw peek_error(EXPECTED_LIST_COMMA_OR_END);
            }
            parse_value(a.emplace_back());
        }
        ++i_;  // ']'
        out = Value(std::move(a));
    }

    void parse_object(Value& out) {
        Object o;
        bool first = true;
        for (;;) {
            int c = skip_whitespace();
            if (c < 0) throw peek_error(EOF_OBJECT);
            if (c == '}') break;
            if (first) {
                first = false;
                if (c != '"') throw peek_error(KEY_MUST_BE_A_STRING);
            } else if (c == ',') {
                ++i_;
                c = skip_whitespace();
                if (c == '}') throw peek_error(TRAILING_COMMA);
                if (c < 0) throw peek_error(EOF_VALUE);
                if (c != '"') throw peek_error(KEY_MUST_BE_A_STRING);
            } else {
                throw peek_error(EXPECTED_OBJECT_COMMA_OR_END);
            }
            ++i_;  // '"'
            std::string key;
            parse_string(key);

            c = skip_whitespace();
            if (c < 0) throw peek_error(EOF_OBJECT);
            if (c != ':') throw peek_error(EXPECTED_COLON);
            ++i_;

            // A repeated key keeps the last value.
            auto [it, inserted] = o.try_emplace(std::move(key));
            if (!inserted) it->second = Value();
            parse_value(it->second);
        }
        ++i_;  // '}'
        out = Value(std::move(o));
    }

    // From just after the opening quote to just after the closing one.
    void parse_string(std::string& out) {
        std::size_t start = i_;
        for (;;) {
            while (i_ < n_ && !ends_run(static_cast<unsigned char>(s_[i_]))) ++i_;
            if (i_ == n_) throw error(EOF_STRING);
            const char c = s_[i_];
            if (c == '"') {
                out.append(s_ + start, i_ - start);
                ++i_;
                if (!valid_utf8(out)) throw error(INVALID_UNICODE);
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
            throw error(CONTROL_CHARACTER);
        }
    }

    void parse_escape(std::string& out) {
        if (i_ == n_) throw error(EOF_STRING);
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
            default: throw error(INVALID_ESCAPE);
        }
    }

    // Four hex digits; a bad one fails once all four bytes are taken.
    std::uint32_t hex_escape() {
        if (n_ - i_ < 4) {
            i_ = n_;
            throw error(EOF_STRING);
        }
        int v = 0;
        bool ok = true;
        for (int k = 0; k < 4; ++k) {
            const int h = hex_value(static_cast<unsigned char>(s_[i_ + static_cast<std::size_t>(k)]));
            ok = ok && h >= 0;
            v = (v << 4) | (h & 15);
        }
        i_ += 4;
        if (!ok) throw error(INVALID_ESCAPE);
        return static_cast<std::uint32_t>(v);
    }

    void parse_unicode_escape(std::string& out) {
        const std::uint32_t n1 = hex_escape();
        if (n1 >= 0xDC00 && n1 <= 0xDFFF) throw error(LONE_LEADING_SURROGATE);
        if (n1 < 0xD800 || n1 > 0xDBFF) {
            push_utf8(out, n1);
            return;
        }
        // A leading surrogate must be followed by a \u escape of a trailing one.
        for (const char expected : {'\\', 'u'}) {
            if (i_ == n_) throw error(EOF_STRING);
            if (s_[i_++] != expected) throw error(UNEXPECTED_END_OF_HEX);
        }
        const std::uint32_t n2 = hex_escape();
        if (n2 < 0xDC00 || n2 > 0xDFFF) throw error(LONE_LEADING_SURROGATE);
        push_utf8(out, (((n1 - 0xD800) << 10) | (n2 - 0xDC00)) + 0x10000);
    }

    // At the first digit; `positive` is false when a '-' was just consumed.
    void parse_number(bool positive, Value& out) {
        const std::size_t begin = positive ? i_ : i_ - 1;
        if (i_ == n_) throw error(EOF_VALUE);
        const char first = s_[i_++];

        std::uint64_t significand = 0;
        bool fits = true;      // the integer part fits in 64 bits
        bool nonzero = false;  // some significand digit is not 0
        // Decimal exponent of the first non-zero digit, before the explicit
        // exponent; tells an overflow from an underflow.
        std::int64_t lead_exp = 0;
        bool lead_found = false;

        if (first == '0') {
            if (is_digit(peek())) throw peek_error(INVALID_NUMBER);
        } else if (first >= '1' && first <= '9') {
            significand = static_cast<std::uint64_t>(first - '0');
            nonzero = true;
            lead_found = true;
            constexpr std::uint64_t MAX = std::numeric_limits<std::uint64_t>::max();
            while (is_digit(peek())) {
                const auto d = static_cast<std::uint64_t>(s_[i_] - '0');
                if (fits && significand > (MAX - d) / 10) fits = false;
                if (fits) significand = significand * 10 + d;
                ++lead_exp;
                ++i_;
            }
        } else {
            throw error(INVALID_NUMBER);
        }

        bool is_float = !fits;
        if (peek() == '.') {
            ++i_;
            std::int64_t pos = 0;
            while (is_digit(peek())) {
                ++pos;
                if (s_[i_] != '0') {
                    nonzero = true;
                    if (!lead_found) {
                        lead_found = true;
                        lead_exp = -pos;
                    }
                }
                ++i_;
            }
            if (pos == 0) {
                if (i_ < n_) throw peek_error(INVALID_NUMBER);
                throw peek_error(EOF_VALUE);
            }
            is_float = true;
        }

        std::int64_t exponent = 0;
        const int e = peek();
        if (e == 'e' || e == 'E') {
            ++i_;
            bool positive_exp = true;
            if (peek() == '+') {
                ++i_;
            } else if (peek() == '-') {
                positive_exp = false;
                ++i_;
            }
            if (i_ == n_) throw error(EOF_VALUE);
            const char d0 = s_[i_++];
            if (!is_digit(d0)) throw error(INVALID_NUMBER);
            exponent = d0 - '0';
            while (is_digit(peek())) {
                exponent = exponent * 10 + (s_[i_++] - '0');
                if (exponent > std::numeric_limits<std::int32_t>::max()) {
                    // An exponent beyond 32 bits: infinity is an error, any
                    // other value is a zero.
                    if (nonzero && positive_exp) throw error(NUMBER_OUT_OF_RANGE);
                    while (is_digit(peek())) ++i_;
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
            if (lead_exp + exponent >= 0) throw error(NUMBER_OUT_OF_RANGE);
            x = positive ? 0.0 : -0.0;  // too small: a zero
        } else if (ec != std::errc() || ptr != s_ + i_) {
            throw error(INVALID_NUMBER);
        }
        out = Value(x);
    }

    std::string_view text_;
    const char* s_;
    std::size_t n_;
    std::size_t i_ = 0;
    int depth_ = 0;
};

}  // namespace

Result<Value> read(std::string_view text) {
    Reader reader(text);
    Result<Value> result{Value()};
    try {
        reader.parse_value(result.value());
        reader.end();
    } catch (Failure& f) {
        return std::move(f.error);
    }
    return result;
}

}  // namespace mirt::save::json
