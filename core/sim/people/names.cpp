// The first-name table behind geslacht_from_name and the syllable tables of
// made-up names.
#include "core/sim/people/names.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "core/base/hash.h"
#include "core/base/utf8.h"

namespace mirt::core::sim {

namespace {

constexpr std::array<std::string_view, 10> MAN_NAMES{
    "Bo", "Kai", "Rex", "Pim", "Lux", "Odo", "Milo", "Favo", "Riko", "Zephyr",
};
constexpr std::array<std::string_view, 6> VROUW_NAMES{
    "Zodu", "Juno", "Vera", "Sena", "Wren", "Tessa",
};

bool listed(std::span<const std::string_view> names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

std::uint8_t geslacht_from_name(std::string_view name) {
    const std::string_view first = utf8::trim(name);
    if (listed(MAN_NAMES, first)) return 0;
    if (listed(VROUW_NAMES, first)) return 1;
    return 2;
}

// Made-up names.

namespace {

constexpr std::array<std::string_view, 28> ONSETS{
    "k", "n", "j", "r", "v", "m", "s", "b", "p", "l", "t", "w", "z", "d",
    "f", "h", "br", "dr", "kr", "tr", "st", "vr", "gr", "", "", "th", "g", "sk",
};
constexpr std::array<std::string_view, 7> VOWELS{"a", "e", "i", "o", "u", "a", "o"};
constexpr std::array<std::string_view, 17> MIDDLES{
    "n", "r", "l", "m", "v", "s", "d", "k", "t", "x", "nd", "rk", "ss", "ll", "nn", "z", "ph",
};
constexpr std::array<std::string_view, 4> SECOND_VOWELS{"o", "i", "u", "e"};
constexpr std::array<std::string_view, 12> CLOSED_ENDINGS{
    "", "", "n", "k", "r", "s", "x", "m", "d", "l", "rn", "ck",
};
constexpr std::array<std::string_view, 6> OPEN_ENDINGS{"ra", "na", "la", "ne", "va", "sa"};
constexpr std::array<std::string_view, 8> SOFT_ENDINGS{"a", "a", "a", "e", "ia", "ie", "ah", "ey"};

constexpr std::size_t NAME_TRIES = 400;
constexpr std::size_t NAME_MIN_CHARS = 3;
constexpr std::size_t NAME_MAX_CHARS = 8;

// A uniform draw in [0, 1) from the top 53 bits of one SplitMix64 output.
double unit_draw(std::uint64_t& state) {
    return static_cast<double>(hash::splitmix64_next(state) >> 11) * 0x1.0p-53;
}

std::size_t index_of(double u, std::size_t n) {
    return std::min(static_cast<std::size_t>(std::floor(u * static_cast<double>(n))), n - 1);
}

template <std::size_t N>
std::string_view pick(const std::array<std::string_view, N>& table, std::uint64_t& state) {
    return table[index_of(unit_draw(state), N)];
}

bool is_vowel(char c) { return std::string_view("aeiouy").find(c) != std::string_view::npos; }

// The word rules; the words are ASCII, so bytes are characters.
bool word_ok(std::string_view w) {
    if (w.size() < NAME_MIN_CHARS || w.size() > NAME_MAX_CHARS) return false;
    for (std::size_t i = 0; i + 2 < w.size(); ++i) {
        const bool v = is_vowel(w[i]);
        if (is_vowel(w[i + 1]) == v && is_vowel(w[i + 2]) == v) return false;
    }
    for (std::size_t i = 0; i + 1 < w.size(); ++i) {
        if (w[i] != w[i + 1]) continue;
        if (is_vowel(w[i]) || i == 0 || i + 2 == w.size()) return false;
    }
    return true;
}

}  // namespace

std::string name_word(bool open, std::uint64_t& state) {
    std::string word(pick(ONSETS, state));
    word += pick(VOWELS, state);
    const double u = unit_draw(state);
    if (!open) {
        if (u < 0.7) {
            word += pick(MIDDLES, state);
            word += pick(SECOND_VOWELS, state);
            if (unit_draw(state) >= 0.45) return word;
        }
        word += pick(CLOSED_ENDINGS, state);
        return word;
    }
    const double v = unit_draw(state);
    if (u >= 0.7) {
        word += OPEN_ENDINGS[index_of(v, OPEN_ENDINGS.size())];
        return word;
    }
    word += MIDDLES[index_of(v, MIDDLES.size())];
    word += pick(SOFT_ENDINGS, state);
    return word;
}

std::string capitalise_first(std::string_view text) {
    if (text.empty()) return {};
    const std::string_view first = utf8::first_chars(text, 1);
    return utf8::to_uppercase(first) + std::string(text.substr(first.size()));
}

std::string resident_name(bool open, std::uint64_t& state,
                          const std::function<bool(std::string_view)>& taken) {
    for (std::size_t i = 0; i < NAME_TRIES; ++i) {
        const std::string word = name_word(open, state);
        if (!word_ok(word)) continue;
        std::string name = capitalise_first(word);
        if (!taken(name)) return name;
    }
    const std::string base = capitalise_first(name_word(open, state));
    for (std::uint64_t k = 2;; ++k) {
        std::string candidate = base + " " + std::to_string(k);
        if (!taken(candidate)) return candidate;
    }
}

}  // namespace mirt::core::sim
