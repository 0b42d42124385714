#pragma once
// First names of the game's own people and the sex (geslacht) each one
// belongs to, and the syllable names made up for new people.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace mirt::core::sim {

// The sex belonging to a first name, surrounding white space ignored and
// compared case-sensitively: 0 man ("Bo", "Kai", ...), 1 vrouw ("Zodu",
// "Juno", ...), 2 for every other text. Person builders draw the sex for 2.
std::uint8_t geslacht_from_name(std::string_view name);

// One lower-case syllable word drawn from the SplitMix64 `state` (advanced in
// place). `open` (set for a vrouw) gives the open and soft endings.
std::string name_word(bool open, std::uint64_t& state);

// The text with its first character upper-cased by the full Unicode mapping.
std::string capitalise_first(std::string_view text);

// A pronounceable capitalised name that `taken` does not refuse. Up to 400
// drawn words are tried (3 to 8 characters, no run of three vowels or three
// consonants, no doubled vowel and no doubled letter at either end); then one
// more word gets " 2", " 3", ... until a candidate is free. Deterministic in
// `open`, the state and the answers of `taken`.
std::string resident_name(bool open, std::uint64_t& state,
                          const std::function<bool(std::string_view)>& taken);

}  // namespace mirt::core::sim
