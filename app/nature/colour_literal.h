#pragma once
// Colour literals: "#rrggbb" text to the linear RGB of vertex colours and tints.

#include <array>
#include <string_view>

namespace mirt::app::nature {

// Leading '#' characters are skipped; fewer than six bytes left give
// (0.5, 0.5, 0.5). Each two-byte field is hexadecimal (a leading '+' makes the
// one digit after it the value); a field that is not, or that splits a UTF-8
// character, reads 0. Bytes after the sixth are ignored. Never fails.
std::array<float, 3> srgb_hex_to_linear(std::string_view text);

}  // namespace mirt::app::nature
