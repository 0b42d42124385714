#pragma once
// First names of the game's own people and the sex (geslacht) each one
// belongs to.

#include <cstdint>
#include <string_view>

namespace mirt::core::sim {

// The sex belonging to a first name, surrounding white space ignored and
// compared case-sensitively: 0 man ("Bo", "Kai", ...), 1 vrouw ("Zodu",
// "Juno", ...), 2 for every other text. Person builders draw the sex for 2.
std::uint8_t geslacht_from_name(std::string_view name);

}  // namespace mirt::core::sim
