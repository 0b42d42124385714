#pragma once
// Painted faces from JSON: one face entry into a FaceSpec, the faces file
// "faces.json" into every named face plus the derived female player face,
// and the small readers they share.

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/face/face.h"

namespace mirt::save {

namespace json {
class Value;
}

using FaceSpecs = std::map<std::string, core::face::FaceSpec, std::less<>>;

// A face entry in one of three shapes (an object with "specs", an array of
// parts, or one part with "marks") into at most four parts of at most 16
// marks each; none when no part has marks.
std::optional<core::face::FaceSpec> parse_face_specs(const json::Value& entry);

// Every entry of the faces file that parses, by name, and "speler-vrouw"
// made from "speler". Bad text gives fewer or no faces, never an error.
FaceSpecs read_face_specs(std::string_view text);

// The player's entry with the female edits: eyes, mouth, brows and blush,
// four lashes, and the lashes' blink.
json::Value derive_female_player_face(const json::Value& entry);

// The number at `path` ("key" or "key.n"): a number under the key (for
// every n), or element n of an array there; `fallback` otherwise or when
// it is not finite.
double json_number_at(const json::Value& value, std::string_view path, double fallback);

// "#rrggbb" (leading "#" skipped) into linear RGB through the sRGB curve;
// fewer than six characters give 0.5 in each channel.
core::face::Rgb srgb_hex_to_linear(std::string_view text);

}  // namespace mirt::save
