// UTF-8 helpers: validity, characters, trimming and case.
#include "core/base/utf8.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace mirt::core;

TEST(Utf8, Validity) {
    const struct {
        std::string s;
        bool valid;
    } cases[] = {
        {"", true},
        {"plain ascii", true},
        {"Zoë 日本 🚀", true},
        {"\xF4\x8F\xBF\xBF", true},   // U+10FFFF
        {"\xC0\xAF", false},          // overlong "/"
        {"\xE0\x80\xAF", false},      // overlong, three bytes
        {"\xED\xA0\x80", false},      // surrogate U+D800
        {"\xF4\x90\x80\x80", false},  // above U+10FFFF
        {"\xE6\x97", false},          // cut short
        {"\x80", false},              // lone continuation
        {"abc\xFF", false},
    };
    for (const auto& c : cases) EXPECT_EQ(utf8::valid(c.s), c.valid) << c.s;
}

TEST(Utf8, CountsAndIteratesCharacters) {
    const std::string s = "aë日🚀";
    EXPECT_EQ(s.size(), 10u);
    EXPECT_EQ(utf8::count_chars(s), 4u);
    std::vector<char32_t> seen;
    for (char32_t c : utf8::chars(s)) seen.push_back(c);
    EXPECT_EQ(seen, (std::vector<char32_t>{U'a', U'ë', U'日', U'🚀'}));

    // An invalid byte counts as one character and reads as U+FFFD.
    const std::string bad = "a\xFF" "b";
    EXPECT_EQ(utf8::count_chars(bad), 3u);
    seen.clear();
    for (char32_t c : utf8::chars(bad)) seen.push_back(c);
    EXPECT_EQ(seen, (std::vector<char32_t>{U'a', U'\uFFFD', U'b'}));
}

TEST(Utf8, FirstCharsNeverSplitsACharacter) {
    const std::string s = "Zoë 日本 🚀!";
    const struct {
        std::size_t n;
        const char* want;
    } cases[] = {
        {0, ""}, {2, "Zo"}, {3, "Zoë"}, {5, "Zoë 日"}, {8, "Zoë 日本 🚀"}, {9, "Zoë 日本 🚀!"}, {80, "Zoë 日本 🚀!"},
    };
    for (const auto& c : cases) EXPECT_EQ(utf8::first_chars(s, c.n), c.want) << c.n;

    // A name keeps its first 80 characters, whatever their byte length.
    std::string long_name;
    for (int i = 0; i < 100; ++i) long_name += "é";
    const auto kept = utf8::first_chars(long_name, 80);
    EXPECT_EQ(kept.size(), 160u);
    EXPECT_TRUE(utf8::valid(kept));
}

TEST(Utf8, CharBoundaries) {
    const std::string s = "aé日";
    const bool want[] = {true, true, false, true, false, false, true, false};
    // Offsets: a 0, é 1-2, 日 3-5, end 6; beyond the end is no boundary.
    for (std::size_t i = 0; i < std::size(want); ++i) {
        EXPECT_EQ(utf8::is_char_boundary(s, i), want[i]) << i;
    }
}

TEST(Utf8, TrimUsesUnicodeWhiteSpace) {
    const struct {
        std::string in;
        const char* all;
        const char* start;
        const char* end;
    } cases[] = {
        {"  high \t\n", "high", "high \t\n", "  high"},
        {"\u00A0\u3000laag\u2009\u0085", "laag", "laag\u2009\u0085", "\u00A0\u3000laag"},
        {"\u200Bx", "\u200Bx", "\u200Bx", "\u200Bx"},  // zero-width space is not White_Space
        {" \v\f\r ", "", "", ""},
        {"a b", "a b", "a b", "a b"},
        {"", "", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8::trim(c.in), c.all) << c.in;
        EXPECT_EQ(utf8::trim_start(c.in), c.start) << c.in;
        EXPECT_EQ(utf8::trim_end(c.in), c.end) << c.in;
    }
}

TEST(Utf8, CaseMapping) {
    EXPECT_EQ(utf8::to_ascii_lowercase("Flat ÉTÉ"), "flat ÉtÉ");
    EXPECT_EQ(utf8::to_ascii_uppercase("emit_smoke-é"), "EMIT_SMOKE-é");

    const struct {
        const char* in;
        const char* upper;
        const char* lower;
    } cases[] = {
        {"The Drift", "THE DRIFT", "the drift"},
        {"straße", "STRASSE", "straße"},
        {"Zoë Øster", "ZOË ØSTER", "zoë øster"},
        {"ﬁne", "FINE", "ﬁne"},
        {"ǅemal", "ǄEMAL", "ǆemal"},
        {"Ωμέγα", "ΩΜΈΓΑ", "ωμέγα"},
        {"İ", "İ", "i\u0307"},
        {"ıi", "II", "ıi"},
        {"µ", "Μ", "µ"},
        {"日本 🚀 123", "日本 🚀 123", "日本 🚀 123"},
        {"𐐨", "𐐀", "𐐨"},  // outside the basic plane
        {"a\xFF" "b", "A\xFF" "B", "a\xFF" "b"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8::to_uppercase(c.in), c.upper) << c.in;
        EXPECT_EQ(utf8::to_lowercase(c.in), c.lower) << c.in;
    }
}

TEST(Utf8, AppendEncodes) {
    std::string out;
    for (char32_t c : {U'A', U'é', U'日', U'🚀', char32_t{0xD800}, char32_t{0x110000}}) utf8::append(out, c);
    EXPECT_EQ(out, "Aé日🚀\uFFFD\uFFFD");
}

}  // namespace
