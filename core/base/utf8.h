#pragma once
// UTF-8 helpers: texts are bytes, a character is a Unicode scalar value.
// Nothing here indexes a string by character; positions are byte offsets.
//
// Bytes that are not part of a valid UTF-8 sequence are handled one byte at a
// time: they count as one character each, decode as U+FFFD and are copied
// unchanged by the transforms.

#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>

namespace mirt::core::utf8 {

// [SECTION] Decoding

struct Decoded {
    char32_t code_point = 0;  // U+FFFD when not valid
    std::size_t length = 0;   // bytes taken: 1 to 4 (1 for an invalid byte)
    bool valid = false;
};

// The character starting at byte `pos` (< s.size()).
Decoded decode(std::string_view s, std::size_t pos);

// Whether the whole text is valid UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool valid(std::string_view s);

// Appends the UTF-8 bytes of a scalar value (anything else appends U+FFFD).
void append(std::string& out, char32_t c);

// True at 0, at s.size() and at every byte that does not continue a sequence.
bool is_char_boundary(std::string_view s, std::size_t pos);

// [SECTION] Characters

// Iterates the characters of a text: `for (char32_t c : utf8::chars(s))`.
class Chars {
public:
    class iterator {
    public:
        using value_type = char32_t;
        using difference_type = std::ptrdiff_t;
        using iterator_category = std::forward_iterator_tag;
        iterator() = default;
        iterator(std::string_view s, std::size_t pos) : s_(s), pos_(pos) {}
        char32_t operator*() const { return decode(s_, pos_).code_point; }
        iterator& operator++() {
            pos_ += decode(s_, pos_).length;
            return *this;
        }
        iterator operator++(int) {
            iterator old = *this;
            ++*this;
            return old;
        }
        bool operator==(const iterator& o) const { return pos_ == o.pos_; }
        // Byte offset of the current character.
        std::size_t offset() const { return pos_; }

    private:
        std::string_view s_;
        std::size_t pos_ = 0;
    };
    explicit Chars(std::string_view s) : s_(s) {}
    iterator begin() const { return {s_, 0}; }
    iterator end() const { return {s_, s_.size()}; }

private:
    std::string_view s_;
};
inline Chars chars(std::string_view s) { return Chars(s); }

// Number of characters.
std::size_t count_chars(std::string_view s);

// The first `n` characters (all of `s` when it has fewer).
std::string_view first_chars(std::string_view s, std::size_t n);

// [SECTION] White space and case

// Unicode White_Space.
bool is_white_space(char32_t c);

std::string_view trim(std::string_view s);
std::string_view trim_start(std::string_view s);
std::string_view trim_end(std::string_view s);

// Only the ASCII letters change; every other byte stays.
std::string to_ascii_lowercase(std::string_view s);
std::string to_ascii_uppercase(std::string_view s);

// Full Unicode case mapping (one character may become several: "ß" -> "SS").
// Lower-casing maps every capital sigma to "σ" (no word-final form).
std::string to_lowercase(std::string_view s);
std::string to_uppercase(std::string_view s);

}  // namespace mirt::core::utf8
