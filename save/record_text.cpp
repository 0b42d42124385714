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
//   [SECTION] Text source
//   [SECTION] Arrays, objects and enumerations
//   [SECTION] Entry points
#include "save/record.h"

#include <utility>

#include "save/json_scan.h"

namespace mirt::save::record {

namespace {

using json::detail::EOF_LIST;
using json::detail::EOF_OBJECT;
using json::detail::EOF_VALUE;
using json::detail::EXPECTED_VALUE;
using json::detail::is_digit;
using json::detail::TRAILING_CHARACTERS;
using json::detail::TRAILING_COMMA;

constexpr const char* EXPECTED_NUMERIC_KEY =
    "invalid value: expected key to be a number in quotes";

[[noreturn]] void throw_failure(json::Error&& error) { throw Failure{std::move(error)}; }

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
    void structure(std::string_view expecting, FnRef<void(Source&)> visit) override;

private:
    TextSource& t_;
    bool object_;  // {"name": data}; false: the plain string
};

//-----------------------------------------------------------------------------
// [SECTION] Text source
//-----------------------------------------------------------------------------

// The syntax (scalars, separators, nesting limit, syntax errors) is the
// shared scanner's; this adds the record reading on top.
class TextSource final : public Source, public json::detail::Scanner {
public:
    explicit TextSource(std::string_view text) : Scanner(text, throw_failure) {}

    bool is_text() const noexcept override { return true; }

    // A mapping error gets the current position.
    void fix(Failure& f) const {
        if (f.error.line == 0) f.error = json::Error::at(std::move(f.error.message), text_, i_);
    }

    // Entering an array or object at the current '[' / '{'.
    struct Nest {
        explicit Nest(TextSource& t) : t_(t) { t_.enter(); }
        ~Nest() { t_.leave(); }
        Nest(const Nest&) = delete;
        Nest& operator=(const Nest&) = delete;
        TextSource& t_;
    };

    // --- scalars

    // At the first digit; `positive` is false when a '-' was just consumed.
    Number scan_number(bool positive) {
        json::Value v;
        parse_number(positive, v);
        Number n;
        n.kind = v.kind();
        switch (n.kind) {
            case json::Kind::U64: n.u = *v.as_u64(); break;
            case json::Kind::I64: n.i = *v.as_i64(); break;
            default: n.f = *v.as_f64(); break;
        }
        return n;
    }

    // The value at the current position is not what `expecting` takes:
    // scalars are read to describe them, containers are named.
    [[noreturn]] void invalid_type_here(std::string_view expecting) {
        const int c = skip_ws();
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
                invalid_type(scan_number(false).describe(), expecting);
            case '"':
                ++i_;
                parse_string(scratch_);
                invalid_type(describe_string(scratch_), expecting);
            case '[': invalid_type(found::SEQUENCE, expecting);
            case '{': invalid_type(found::MAP, expecting);
            default:
                if (is_digit(c)) invalid_type(scan_number(true).describe(), expecting);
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
        const int c = skip_ws();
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
        if (skip_ws() != 'n') return false;
        ++i_;
        parse_ident("ull");
        return true;
    }

    void read_bool(std::string_view expecting, FnRef<void(bool)> visit) override {
        const int c = skip_ws();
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
        const int c = skip_ws();
        if (c < 0) peek_error(EOF_VALUE);
        fixed([&] {
            if (c == '-') {
                ++i_;
                visit(scan_number(false));
            } else if (is_digit(c)) {
                visit(scan_number(true));
            } else {
                invalid_type_here(expecting);
            }
        });
    }

    void read_str(std::string_view expecting, FnRef<void(std::string_view)> visit) override {
        const int c = skip_ws();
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
        const int c = skip_ws();
        if (c < 0) peek_error(EOF_VALUE);
        fixed([&] {
            if (c != 'n') invalid_type_here(expecting);
            ++i_;
            parse_ident("ull");
        });
    }

    void read_seq(std::string_view expecting, FnRef<void(SeqAccess&)> visit) override {
        const int c = skip_ws();
        if (c < 0) peek_error(EOF_VALUE);
        fixed([&] {
            if (c != '[') invalid_type_here(expecting);
            visit_array(visit);
        });
    }

    void read_map(std::string_view expecting, FnRef<void(MapAccess&)> visit) override {
        const int c = skip_ws();
        if (c < 0) peek_error(EOF_VALUE);
        fixed([&] {
            if (c != '{') invalid_type_here(expecting);
            visit_object(visit);
        });
    }

    void read_struct(std::string_view expecting, FnRef<void(MapAccess&)> on_map,
                     const FnRef<void(SeqAccess&)>* on_seq) override {
        const int c = skip_ws();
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

    void skip() override { skip_value(); }

    Mark mark() const override { return Mark{i_, depth_, nullptr}; }
    void rewind(Mark m) override {
        i_ = m.index;
        depth_ = m.depth;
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
                    const int c = skip_ws();
                    if (c == ']') {
                        ++i_;
                    } else if (c == ',') {
                        ++i_;
                        skip_ws();
                    }
                }
                throw;
            }
        }
        end_seq();
    }

    void end_seq() {
        const int c = skip_ws();
        if (c == ']') {
            ++i_;
            return;
        }
        if (c == ',') {
            ++i_;
            if (skip_ws() == ']') peek_error(TRAILING_COMMA);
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
                if (f.error.line == 0 && skip_ws() == '}') ++i_;
                throw;
            }
        }
        end_map();
    }

    void end_map() {
        const int c = skip_ws();
        if (c == '}') {
            ++i_;
            return;
        }
        if (c == ',') peek_error(TRAILING_COMMA);
        if (c < 0) peek_error(EOF_OBJECT);
        peek_error(TRAILING_CHARACTERS);
    }
};

//-----------------------------------------------------------------------------
// [SECTION] Arrays, objects and enumerations
//-----------------------------------------------------------------------------

TextSeq::TextSeq(TextSource& src) : SeqAccess(src), t_(src) {}

bool TextSeq::next() {
    if (!t_.next_element(first_)) return false;
    ++count_;
    return true;
}

std::optional<std::string_view> TextMap::next_key() {
    if (!t_.next_key(first_, key_)) return std::nullopt;
    return std::string_view(key_);
}

Source& TextMap::value() {
    t_.colon();
    return t_;
}

void TextSource::read_enum(FnRef<void(EnumAccess&)> visit) {
    const int c = skip_ws();
    if (c == '{') {
        {
            Nest nest(*this);
            TextEnum a(*this, true);
            visit(a);
        }
        const int d = skip_ws();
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
    if (object_) t_.colon();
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

void TextEnum::structure(std::string_view expecting, FnRef<void(Source&)> visit) {
    if (!object_) invalid_type(found::UNIT_VARIANT, expecting);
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
