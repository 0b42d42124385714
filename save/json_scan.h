#pragma once
// JSON syntax shared by the two readers of JSON text: the value reader
// (json::read) and the record reader that reads straight from text. Error
// texts, white space, literals, strings, numbers, the separators of arrays
// and objects, the nesting limit and error positions live here once.
//
// Error positions: `error` reports at the current index (just past the last
// byte consumed), `peek_error` just past the byte looked at but not consumed;
// either way the column names the offending byte (1-based). Errors at the end
// of the text report the position of the end.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "save/json.h"

namespace mirt::save::json::detail {

inline constexpr const char* EOF_LIST = "EOF while parsing a list";
inline constexpr const char* EOF_OBJECT = "EOF while parsing an object";
inline constexpr const char* EOF_STRING = "EOF while parsing a string";
inline constexpr const char* EOF_VALUE = "EOF while parsing a value";
inline constexpr const char* EXPECTED_COLON = "expected `:`";
inline constexpr const char* EXPECTED_LIST_COMMA_OR_END = "expected `,` or `]`";
inline constexpr const char* EXPECTED_OBJECT_COMMA_OR_END = "expected `,` or `}`";
inline constexpr const char* EXPECTED_IDENT = "expected ident";
inline constexpr const char* EXPECTED_VALUE = "expected value";
inline constexpr const char* INVALID_ESCAPE = "invalid escape";
inline constexpr const char* INVALID_NUMBER = "invalid number";
inline constexpr const char* NUMBER_OUT_OF_RANGE = "number out of range";
inline constexpr const char* INVALID_UNICODE = "invalid unicode code point";
inline constexpr const char* KEY_MUST_BE_A_STRING = "key must be a string";
inline constexpr const char* LONE_LEADING_SURROGATE = "lone leading surrogate in hex escape";
inline constexpr const char* TRAILING_COMMA = "trailing comma";
inline constexpr const char* TRAILING_CHARACTERS = "trailing characters";
inline constexpr const char* UNEXPECTED_END_OF_HEX = "unexpected end of hex escape";
inline constexpr const char* RECURSION_LIMIT = "recursion limit exceeded";
inline constexpr const char* CONTROL_CHARACTER =
    "control character (\\u0000-\\u001F) found while parsing a string";

// `c` is a byte (or -1 for the end).
constexpr bool is_digit(int c) { return c >= '0' && c <= '9'; }

// A position in a JSON text and the syntax read from there. A reader keeps
// one per text and builds its own structure on top.
class Scanner {
public:
    // Takes every syntax error and throws it as the reader's own failure; it
    // must not return.
    using Raise = void (*)(Error&& error);

    Scanner(std::string_view text, Raise raise) noexcept
        : text_(text), s_(text.data()), n_(text.size()), raise_(raise) {}

    // --- positions and errors

    [[noreturn]] void error(const char* msg) const { fail_at(msg, i_); }
    [[noreturn]] void peek_error(const char* msg) const { fail_at(msg, i_ < n_ ? i_ + 1 : n_); }

    // The byte at the current index, or -1 at the end.
    int peek_byte() const { return i_ < n_ ? static_cast<unsigned char>(s_[i_]) : -1; }

    // Moves past white space (space, LF, TAB, CR); then as peek_byte().
    int skip_ws() {
        while (i_ < n_) {
            const auto c = static_cast<unsigned char>(s_[i_]);
            if (c > ' ' || (c != ' ' && c != '\n' && c != '\t' && c != '\r')) return c;
            ++i_;
            // Indentation: spaces eight at a time.
            while (n_ - i_ >= 8) {
                std::uint64_t w;
                std::memcpy(&w, s_ + i_, 8);
                const std::uint64_t other = w ^ 0x2020202020202020u;
                if (other != 0) {
                    i_ += static_cast<std::size_t>(__builtin_ctzll(other) / 8);
                    break;
                }
                i_ += 8;
            }
        }
        return -1;
    }

    // --- scalars

    // The rest of a literal whose first byte was consumed: "ull" of null.
    void parse_ident(const char* rest) {
        for (const char* p = rest; *p; ++p) {
            if (i_ == n_) error(EOF_VALUE);
            if (s_[i_++] != *p) error(EXPECTED_IDENT);
        }
    }

    // From just after the opening quote to just after the closing one;
    // `out` is replaced by the string's content.
    void parse_string(std::string& out) {
        out.clear();
        append_string(out);
    }
    // As parse_string, but the content is appended to `out`.
    void append_string(std::string& out);
    // As parse_string, but the content is a view of the text when it has no
    // escapes, else of `buf`, which then holds it.
    std::string_view scan_string(std::string& buf);

    // At the first digit; `positive` is false when a '-' was just consumed.
    // `out` becomes U64 (non-negative integer), I64 (negative integer) or
    // F64 (a fraction, an exponent, "-0", or an integer beyond 64 bits).
    void parse_number(bool positive, Value& out);

    // --- containers

    // At the '[' or '{' of a container: checks the nesting limit and moves
    // past the bracket. leave() once the container is done.
    void enter() {
        if (depth_ == MAX_DEPTH) peek_error(RECURSION_LIMIT);
        ++depth_;
        ++i_;
    }
    void leave() { --depth_; }

    // Before each element of an array, `first` true before the first one:
    // true when an element follows (the index is then at it), false at the
    // ']' (not consumed).
    bool next_element(bool& first) {
        int c = skip_ws();
        if (c < 0) peek_error(EOF_LIST);
        if (c == ']') return false;
        if (first) {
            first = false;
        } else if (c == ',') {
            ++i_;
            c = skip_ws();
            if (c == ']') peek_error(TRAILING_COMMA);
            if (c < 0) peek_error(EOF_VALUE);
        } else {
            peek_error(EXPECTED_LIST_COMMA_OR_END);
        }
        return true;
    }

    // Before each member of an object: true with the member's key read (the
    // ':' not yet), false at the '}' (not consumed).
    bool next_key(bool& first, std::string& key) {
        if (!at_key(first)) return false;
        parse_string(key);
        return true;
    }

    // As next_key, but true just past the key's opening quote.
    bool at_key(bool& first) {
        int c = skip_ws();
        if (c == '}') return false;
        if (c < 0) peek_error(EOF_OBJECT);
        if (first) {
            first = false;
        } else if (c == ',') {
            ++i_;
            c = skip_ws();
        } else {
            peek_error(EXPECTED_OBJECT_COMMA_OR_END);
        }
        if (c == '"') {
            ++i_;
            return true;
        }
        if (c == '}') peek_error(TRAILING_COMMA);
        if (c < 0) peek_error(EOF_VALUE);
        peek_error(KEY_MUST_BE_A_STRING);
    }

    // The ':' between a key and its value.
    void colon() {
        const int c = skip_ws();
        if (c == ':') {
            ++i_;
            return;
        }
        if (c < 0) peek_error(EOF_OBJECT);
        peek_error(EXPECTED_COLON);
    }

    // --- whole values

    // One value as a tree; a repeated key keeps the later value.
    void parse_value(Value& out);
    // One value, syntax checked and dropped.
    void skip_value();
    // After the top-level value only white space may follow.
    void end() {
        if (skip_ws() >= 0) peek_error(TRAILING_CHARACTERS);
    }

protected:
    std::string_view text_;
    const char* s_;
    std::size_t n_;
    std::size_t i_ = 0;
    int depth_ = 0;
    std::string scratch_;  // strings read only to be checked or described

    // Elements and members of the containers being read gather on shared
    // stacks (inner containers' above outer ones'); each container is then
    // made at its final size.
    struct Member {
        std::size_t key_at;  // in the text, or in keys_ when the key had escapes
        std::size_t key_size;
        bool in_text;
        Value value;
    };
    std::vector<Value> elements_;
    std::vector<Member> members_;
    std::string keys_;
    std::vector<std::size_t> order_;  // members of an object out of key order, sorted

private:
    [[noreturn]] void fail_at(const char* msg, std::size_t index) const;
    std::string_view key_of(const Member& m) const {
        return {(m.in_text ? s_ : keys_.data()) + m.key_at, m.key_size};
    }
    void skip_plain(bool& high);
    // The object of the members on the stack from `base`; `ordered` when
    // their keys ascend strictly.
    Object take_members(std::size_t base, bool ordered);
    Array take_elements(std::size_t base);
    void parse_escape(std::string& out);
    std::uint32_t hex_escape();
    void parse_unicode_escape(std::string& out);

    Raise raise_;
};

}  // namespace mirt::save::json::detail
