// Reading records straight from JSON text: one pass over the text with no
// tree in between, so a repeated key is seen (and refused by records), and
// every error gets " at line {} column {}" of where reading stopped.
//
// Positions follow one rule: a syntax error names the byte it stopped at;
// an error of the mapping (a wrong type, a missing field, ...) takes the
// position reached when the reading of the innermost value that failed
// stops: just past a scalar, past the closing bracket of a container.
//
// Sections:
//   [SECTION] Scanning (strings, numbers, literals)
//   [SECTION] Text source
//   [SECTION] Arrays, objects and enumerations
//   [SECTION] Entry points
#include "save/record.h"

#include <charconv>
#include <limits>
#include <system_error>

namespace mirt::save::record {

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
constexpr const char* EXPECTED_NUMERIC_KEY = "expected key to be a number in quotes";

//-----------------------------------------------------------------------------
// [SECTION] Scanning (strings, numbers, literals)
//-----------------------------------------------------------------------------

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
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        auto cont = [&](std::ptrdiff_t k) { return (p[k] & 0xC0) == 0x80; };
        const std::ptrdiff_t left = end - p;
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

class TextSource;

class TextSeq final : public SeqAccess {
public:
    explicit TextSeq(TextSource& src);
    bool next() override;
    std::size_t count() const override { return count_; }

private:
    TextSource& t_;
    bool first_ = true;
    std::size_t count_ = 0;
};

class TextMap final : public MapAccess {
public:
    explicit TextMap(TextSource& src) : t_(src) {}
    std::optional<std::string_view> next_key() override;
    Source& value() override;

private:
    TextSource& t_;
    bool first_ = true;
    std::string key_;
};

class TextEnum final : public EnumAccess {
public:
    TextEnum(TextSource& src, bool object_form) : t_(src), object_(object_form) {}
    void variant(FnRef<void(std::string_view)> identify) override;
    void unit() override;
    void newtype(FnRef<void(Source&)> visit) override;
    void tuple(FnRef<void(Source&)> visit) override;
    void structure(FnRef<void(Source&)> visit) override;

private:
    TextSource& t_;
    bool object_;  // {"name": data}; false: the plain string
};

//-----------------------------------------------------------------------------
// [SECTION] Text source
//-----------------------------------------------------------------------------

class TextSource final : public Source {
public:
    explicit TextSource(std::string_view text) : text_(text), s_(text.data()), n_(text.size()) {}

    bool is_text() const noexcept override { return true; }

    // --- positions and errors

    [[noreturn]] void error(const char* msg) const {
        throw Failure{json::Error::at(msg, text_, i_)};
    }
    [[noreturn]] void peek_error(const char* msg) const {
        throw Failure{json::Error::at(msg, text_, i_ < n_ ? i_ + 1 : n_)};
    }
    // A mapping error gets the current position.
    void fix(Failure& f) const {
        if (f.error.line == 0) f.error = json::Error::at(std::move(f.error.message), text_, i_);
    }

    int peek_byte() const { return i_ < n_ ? static_cast<unsigned char>(s_[i_]) : -1; }

    int ws() {
        while (i_ < n_) {
            const char c = s_[i_];
            if (c != ' ' && c != '\n' && c != '\t' && c != '\r') {
                return static_cast<unsigned char>(c);
            }
            ++i_;
        }
        return -1;
    }

    // Entering an array or object at the current '[' / '{'.
    struct Nest {
        explicit Nest(TextSource& t) : t_(t) {
            if (t_.depth_ == json::MAX_DEPTH) t_.peek_error(RECURSION_LIMIT);
            ++t_.depth_;
            ++t_.i_;
        }
        ~Nest() { --t_.depth_; }
        Nest(const Nest&) = delete;
        Nest& operator=(const Nest&) = delete;
        TextSource& t_;
    };

    // --- scalars

    void parse_ident(const char* rest) {
        for (const char* p = rest; *p; ++p) {
            if (i_ == n_) error(EOF_VALUE);
            if (s_[i_++] != *p) error(EXPECTED_IDENT);
        }
    }

    // From just after the opening quote to just after the closing one.
    void parse_string(std::string& out) {
        out.clear();
        std::size_t start = i_;
        for (;;) {
            while (i_ < n_ && !ends_run(static_cast<unsigned char>(s_[i_]))) ++i_;
            if (i_ == n_) error(EOF_STRING);
            const char c = s_[i_];
            if (c == '"') {
                out.append(s_ + start, i_ - start);
                ++i_;
                if (!valid_utf8(out)) error(INVALID_UNICODE);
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

    void parse_escape(std::string& out) {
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
    std::uint32_t hex_escape() {
        if (n_ - i_ < 4) {
            i_ = n_;
            error(EOF_STRING);
        }
        int v = 0;
        bool ok = true;
        for (int k = 0; k < 4; ++k) {
            const auto byte = static_cast<unsigned char>(s_[i_ + static_cast<std::size_t>(k)]);
            const int h = hex_value(byte);
            ok = ok && h >= 0;
            v = (v << 4) | (h & 15);
        }
        i_ += 4;
        if (!ok) error(INVALID_ESCAPE);
        return static_cast<std::uint32_t>(v);
    }

    void parse_unicode_escape(std::string& out) {
        const std::uint32_t n1 = hex_escape();
        if (n1 >= 0xDC00 && n1 <= 0xDFFF) error(LONE_LEADING_SURROGATE);
        if (n1 < 0xD800 || n1 > 0xDBFF) {
            push_utf8(out, n1);
            return;
        }
        for (const char expected : {'\\', 'u'}) {
            if (i_ == n_) error(EOF_STRING);
            if (s_[i_++] != expected) error(UNEXPECTED_END_OF_HEX);
        }
        const std::uint32_t n2 = hex_escape();
        if (n2 < 0xDC00 || n2 > 0xDFFF) error(LONE_LEADING_SURROGATE);
        push_utf8(out, (((n1 - 0xD800) << 10) | (n2 - 0xDC00)) + 0x10000);
    }

    // At the first digit; `positive` is false when a '-' was just consumed.
    // The same kinds and limits as the value reader.
    Number parse_number(bool positive) {
        const std::size_t begin = positive ? i_ : i_ - 1;
        if (i_ == n_) error(EOF_VALUE);
        const char first = s_[i_++];

        std::uint64_t significand = 0;
        bool fits = true;
        bool nonzero = false;
        std::int64_t lead_exp = 0;
        bool lead_found = false;

        if (first == '0') {
            if (is_digit(peek_byte())) peek_error(INVALID_NUMBER);
        } else if (first >= '1' && first <= '9') {
            significand = static_cast<std::uint64_t>(first - '0');
            nonzero = true;
            lead_found = true;
            constexpr std::uint64_t MAX = std::numeric_limits<std::uint64_t>::max();
            while (is_digit(peek_byte())) {
                const auto d = static_cast<std::uint64_t>(s_[i_] - '0');
                if (fits && significand > (MAX - d) / 10) fits = false;
                if (fits) significand = significand * 10 + d;
                ++lead_exp;
                ++i_;
            }
        } else {
            error(INVALID_NUMBER);
        }

        bool is_float = !fits;
        if (peek_byte() == '.') {
            ++i_;
            std::int64_t pos = 0;
            while (is_digit(peek_byte())) {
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
                if (i_ < n_) peek_error(INVALID_NUMBER);
                peek_error(EOF_VALUE);
            }
            is_float = true;
        }

        Number out;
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
                    if (nonzero && positive_exp) error(NUMBER_OUT_OF_RANGE);
                    while (is_digit(peek_byte())) ++i_;
                    out.kind = json::Kind::F64;
                    out.f = positive ? 0.0 : -0.0;
                    return out;
                }
            }
            if (!positive_exp) exponent = -exponent;
            is_float = true;
        }

        if (!is_float) {
            if (positive) {
                out.kind = json::Kind::U64;
                out.u = significand;
            } else if (significand == 0) {
                out.kind = json::Kind::F64;
                out.f = -0.0;
            } else if (significand <= std::uint64_t{1} << 63) {
                out.kind = json::Kind::I64;
                out.i = static_cast<std::int64_t>(~significand + 1);
            } else {
                out.kind = json::Kind::F64;
                out.f = -static_cast<double>(significand);
            }
            return out;
        }

        double x = 0.0;
        const auto [ptr, ec] = std::from_chars(s_ + begin, s_ + i_, x);
        if (ec == std::errc::result_out_of_range) {
            if (lead_exp + exponent >= 0) error(NUMBER_OUT_OF_RANGE);
            x = positive ? 0.0 : -0.0;
        } else if (ec != std::errc() || ptr != s_ + i_) {
            error(INVALID_NUMBER);
        }
        out.kind = json::Kind::F64;
        out.f = x;
        return out;
    }

    // The value at the current position is not what `expecting` takes:
    // scalars are read to describe them, containers are named.
    [[noreturn]] void invalid_type_here(std::string_view expecting) {
        const int c = ws();
        switch (c) {
            case 'n':
                ++i_;
                parse_ident("ull");
                invalid_type(found::NULL_VALUE, expecting);
            case 't':
                ++i_;
                parse_ident("rue");
                invalid_type(describe_bool(true), expecting);
            case 'f':
                ++i_;
                parse_ident("alse");
                invalid_type(describe_bool(false), expecting);
            case '-':
                ++i_;
                invalid_type(parse_number(false).describe(), expecting);
            case '"':
                ++i_;
                parse_string(scratch_);
                invalid_type(describe_string(scratch_), expecting);
            case '[': invalid_type(found::SEQUENCE, expecting);
            case '{': invalid_type(found::MAP, expecting);
            default:
                if (is_digit(c)) invalid_type(parse_number(true).describe(), expecting);
                peek_error(EXPECTED_VALUE);
        }
    }

    // Runs `body` so that a mapping error it throws gets the position
    // reached when it stopped.
    template <class F>
    void fixed(F&& body) {
        try {
            body();
        } catch (Failure& f) {
            fix(f);
            throw;
        }
    }

    // --- Source

    Peek peek() override {
        const int c = ws();
        switch (c) {
            case 'n': return Peek::Null;
            case 't':
            case 'f': return Peek::Bool;
            case '"': return Peek::String;
            case '[': return Peek::Array;
            case '{': return Peek::Object;
            default: return c == '-' || is_digit(c) ? Peek::Number : Peek::Invalid;
        }
    }

    bool take_null() override {
        if (ws() != 'n') return false;
        ++i_;
        parse_ident("ull");
        return true;
    }

    void read_bool(std::string_view expecting, FnRef<void(bool)> visit) override {
        const int c = ws();
        if (c < 0) peek_error(EOF_VALUE);
        fixed([&] {
            if (c == 't') {
                ++i_;
                parse_ident("rue");
                visit(true);
            } else if (c == 'f') {
                ++i_;
                parse_ident("alse");
                visit(false);
            } else {
                invalid_type_here(expecting);
            }
        });
    }

    void read_number(std::string_view expecting, FnRef<void(const Number&)> visit) override {
        const int c = ws();
        if (c < 0) peek_error(EOF_VALUE);
        fixed([&] {
            if (c == '-') {
                ++i_;
                visit(parse_number(false));
            } else if (is_digit(c)) {
                visit(parse_number(true));
            } else {
                invalid_type_here(expecting);
            }
        });
    }

    void read_str(std::string_view expecting, FnRef<void(std::string_view)> visit) override {
        const int c = ws();
        if (c < 0) peek_error(EOF_VALUE);
        fixed([&] {
            if (c != '"') invalid_type_here(expecting);
            ++i_;
            std::string s;
            parse_string(s);
            visit(s);
        });
    }

    void read_unit(std::string_view expecting) override {
        const int c = ws();
        if (c < 0) peek_error(EOF_VALUE);
        fixed([&] {
            if (c != 'n') invalid_type_here(expecting);
            ++i_;
            parse_ident("ull");
        });
    }

    void read_seq(std::string_view expecting, FnRef<void(SeqAccess&)> visit) override {
        const int c = ws();
        if (c < 0) peek_error(EOF_VALUE);
        fixed([&] {
            if (c != '[') invalid_type_here(expecting);
            visit_array(visit);
        });
    }

    void read_map(std::string_view expecting, FnRef<void(MapAccess&)> visit) override {
        const int c = ws();
        if (c < 0) peek_error(EOF_VALUE);
        fixed([&] {
            if (c != '{') invalid_type_here(expecting);
            visit_object(visit);
        });
    }

    void read_struct(std::string_view expecting, FnRef<void(MapAccess&)> on_map,
                     const FnRef<void(SeqAccess&)>* on_seq) override {
        const int c = ws();
        if (c < 0) peek_error(EOF_VALUE);
        fixed([&] {
            if (c == '{') {
                visit_object(on_map);
            } else if (c == '[' && on_seq) {
                visit_array(*on_seq);
            } else {
                invalid_type_here(expecting);
            }
        });
    }

    void read_enum(FnRef<void(EnumAccess&)> visit) override;

    json::Value read_value() override {
        json::Value v;
        parse_value(v);
        return v;
    }

    void skip() override { ignore_value(); }

    Mark mark() const override { return Mark{i_, depth_, nullptr}; }
    void rewind(Mark m) override {
        i_ = m.index;
        depth_ = m.depth;
    }

    // After the top-level value only white space may follow.
    void end() {
        if (ws() >= 0) peek_error(TRAILING_CHARACTERS);
    }

    // --- containers

    // From the '['. A mapping error inside still moves past the closing
    // bracket (or a comma) before it takes its position.
    void visit_array(FnRef<void(SeqAccess&)> visit) {
        {
            Nest nest(*this);
            TextSeq q(*this);
            try {
                visit(q);
            } catch (Failure& f) {
                if (f.error.line == 0) {
                    const int c = ws();
                    if (c == ']') {
                        ++i_;
                    } else if (c == ',') {
                        ++i_;
                        ws();
                    }
                }
                throw;
            }
        }
        end_seq();
    }

    void end_seq() {
        const int c = ws();
        if (c == ']') {
            ++i_;
            return;
        }
        if (c == ',') {
            ++i_;
            if (ws() == ']') peek_error(TRAILING_COMMA);
            peek_error(TRAILING_CHARACTERS);
        }
        if (c < 0) peek_error(EOF_LIST);
        peek_error(TRAILING_CHARACTERS);
    }

    void visit_object(FnRef<void(MapAccess&)> visit) {
        {
            Nest nest(*this);
            TextMap m(*this);
            try {
                visit(m);
            } catch (Failure& f) {
                if (f.error.line == 0 && ws() == '}') ++i_;
                throw;
            }
        }
        end_map();
    }

    void end_map() {
        const int c = ws();
        if (c == '}') {
            ++i_;
            return;
        }
        if (c == ',') peek_error(TRAILING_COMMA);
        if (c < 0) peek_error(EOF_OBJECT);
        peek_error(TRAILING_CHARACTERS);
    }

    void parse_colon() {
        const int c = ws();
        if (c == ':') {
            ++i_;
            return;
        }
        if (c < 0) peek_error(EOF_OBJECT);
        peek_error(EXPECTED_COLON);
    }

    // --- whole values

    void parse_value(json::Value& out) {
        const int c = ws();
        if (c < 0) peek_error(EOF_VALUE);
        switch (c) {
            case 'n':
                ++i_;
                parse_ident("ull");
                out = json::Value();
                return;
            case 't':
                ++i_;
                parse_ident("rue");
                out = json::Value(true);
                return;
            case 'f':
                ++i_;
                parse_ident("alse");
                out = json::Value(false);
                return;
            case '"': {
                ++i_;
                std::string s;
                parse_string(s);
                out = json::Value(std::move(s));
                return;
            }
            case '[': {
                json::Array a;
                {
                    Nest nest(*this);
                    TextSeq q(*this);
                    while (q.next()) parse_value(a.emplace_back());
                }
                end_seq();
                out = json::Value(std::move(a));
                return;
            }
            case '{': {
                json::Object o;
                {
                    Nest nest(*this);
                    TextMap m(*this);
                    while (auto k = m.next_key()) {
                        // A repeated key keeps the later value.
                        auto [it, inserted] = o.try_emplace(std::string(*k));
                        if (!inserted) it->second = json::Value();
                        parse_value_at(m, it->second);
                    }
                }
                end_map();
                out = json::Value(std::move(o));
                return;
            }
            default: out = number_value(c); return;
        }
    }

    json::Value number_value(int c) {
        Number n;
        if (c == '-') {
            ++i_;
            n = parse_number(false);
        } else if (is_digit(c)) {
            n = parse_number(true);
        } else {
            peek_error(EXPECTED_VALUE);
        }
        switch (n.kind) {
            case json::Kind::U64: return json::Value(n.u);
            case json::Kind::I64: return json::Value(n.i);
            default: return json::Value(n.f);
        }
    }

    void parse_value_at(TextMap& m, json::Value& out);

    void ignore_value() {
        const int c = ws();
        if (c < 0) peek_error(EOF_VALUE);
        switch (c) {
            case 'n': ++i_; parse_ident("ull"); return;
            case 't': ++i_; parse_ident("rue"); return;
            case 'f': ++i_; parse_ident("alse"); return;
            case '"': ++i_; parse_string(scratch_); return;
            case '[': {
                {
                    Nest nest(*this);
                    TextSeq q(*this);
                    while (q.next()) ignore_value();
                }
                end_seq();
                return;
            }
            case '{': {
                {
                    Nest nest(*this);
                    TextMap m(*this);
                    while (m.next_key()) m.value().skip();
                }
                end_map();
                return;
            }
            default:
                if (c == '-') {
                    ++i_;
                    parse_number(false);
                } else if (is_digit(c)) {
                    parse_number(true);
                } else {
                    peek_error(EXPECTED_VALUE);
                }
                return;
        }
    }

    std::string_view text_;
    const char* s_;
    std::size_t n_;
    std::size_t i_ = 0;
    int depth_ = 0;
    std::string scratch_;
};

//-----------------------------------------------------------------------------
// [SECTION] Arrays, objects and enumerations
//-----------------------------------------------------------------------------

TextSeq::TextSeq(TextSource& src) : SeqAccess(src), t_(src) {}

bool TextSeq::next() {
    int c = t_.ws();
    if (c < 0) t_.peek_error(EOF_LIST);
    if (c == ']') return false;
    if (first_) {
        first_ = false;
    } else if (c == ',') {
        ++t_.i_;
        c = t_.ws();
        if (c == ']') t_.peek_error(TRAILING_COMMA);
        if (c < 0) t_.peek_error(EOF_VALUE);
    } else {
        t_.peek_error(EXPECTED_LIST_COMMA_OR_END);
    }
    ++count_;
    return true;
}

std::optional<std::string_view> TextMap::next_key() {
    int c = t_.ws();
    if (c == '}') return std::nullopt;
    if (c < 0) t_.peek_error(EOF_OBJECT);
    if (first_) {
        first_ = false;
    } else if (c == ',') {
        ++t_.i_;
        c = t_.ws();
    } else {
        t_.peek_error(EXPECTED_OBJECT_COMMA_OR_END);
    }
    if (c == '"') {
        ++t_.i_;
        t_.parse_string(key_);
        return std::string_view(key_);
    }
    if (c == '}') t_.peek_error(TRAILING_COMMA);
    if (c < 0) t_.peek_error(EOF_VALUE);
    t_.peek_error(KEY_MUST_BE_A_STRING);
}

Source& TextMap::value() {
    t_.parse_colon();
    return t_;
}

void TextSource::parse_value_at(TextMap& m, json::Value& out) {
    m.value();
    parse_value(out);
}

void TextSource::read_enum(FnRef<void(EnumAccess&)> visit) {
    const int c = ws();
    if (c == '{') {
        {
            Nest nest(*this);
            TextEnum a(*this, true);
            visit(a);
        }
        const int d = ws();
        if (d == '}') {
            ++i_;
            return;
        }
        // A second member, or anything else after the first one's value.
        if (d < 0) error(EOF_OBJECT);
        error(EXPECTED_VALUE);
    }
    if (c == '"') {
        TextEnum a(*this, false);
        visit(a);
        return;
    }
    if (c < 0) peek_error(EOF_VALUE);
    peek_error(EXPECTED_VALUE);
}

void TextEnum::variant(FnRef<void(std::string_view)> identify) {
    t_.read_str(expect::VARIANT_IDENTIFIER, identify);
    if (object_) t_.parse_colon();
}

void TextEnum::unit() {
    if (object_) t_.read_unit(expect::UNIT);
}

void TextEnum::newtype(FnRef<void(Source&)> visit) {
    if (!object_) invalid_type(found::UNIT_VARIANT, expect::NEWTYPE_VARIANT);
    visit(t_);
}

void TextEnum::tuple(FnRef<void(Source&)> visit) {
    if (!object_) invalid_type(found::UNIT_VARIANT, expect::TUPLE_VARIANT);
    visit(t_);
}

void TextEnum::structure(FnRef<void(Source&)> visit) {
    if (!object_) invalid_type(found::UNIT_VARIANT, expect::STRUCT_VARIANT);
    visit(t_);
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Entry points
//-----------------------------------------------------------------------------

namespace detail {

std::optional<json::Error> run_text(std::string_view text, FnRef<void(Source&)> fn) {
    TextSource src(text);
    try {
        fn(src);
        src.end();
    } catch (Failure& f) {
        src.fix(f);
        return std::move(f.error);
    }
    return std::nullopt;
}

namespace {

// A map key read as an integer: the key's text must be one JSON number and
// nothing else; its errors carry no position of their own (the key's map
// gives them one).
template <class F>
void key_number(std::string_view key, F&& read) {
    TextSource src(key);
    try {
        const int c = src.peek_byte();
        if (c != '-' && !is_digit(c)) fail(EXPECTED_NUMERIC_KEY);
        read(src);
        if (src.peek_byte() >= 0) fail(EXPECTED_NUMERIC_KEY);
    } catch (Failure& f) {
        f.error.line = 0;
        f.error.column = 0;
        throw;
    }
}

}  // namespace

std::uint64_t key_unsigned(std::string_view key, std::string_view type_name, std::uint64_t max) {
    std::uint64_t out = 0;
    key_number(key, [&](Source& s) { out = read_unsigned(s, type_name, max); });
    return out;
}

std::int64_t key_signed(std::string_view key, std::string_view type_name, std::int64_t min,
                        std::int64_t max) {
    std::int64_t out = 0;
    key_number(key, [&](Source& s) { out = read_signed(s, type_name, min, max); });
    return out;
}

}  // namespace detail

}  // namespace mirt::save::record
