#pragma once
// Preference files in the home folder: reading one as text, the
// "key = value" lines of a settings file, and the level words.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mirt::app {

// "{home}/{name}" when `home` is set and that is a regular file that reads
// whole as UTF-8 text; nothing otherwise.
std::optional<std::string> read_preference_file(const std::optional<std::string>& home,
                                                std::string_view name);

// One line of a settings file; both views point into the file's text.
struct SettingLine {
    std::string_view key;
    std::string_view value;
};

// The lines of a settings file in order: a line ends at a line feed (a
// carriage return before it is dropped); the key is the text before its
// first "=", the value the rest, both trimmed of white space. Lines without
// "=" are skipped.
std::vector<SettingLine> setting_lines(std::string_view text);

// A level word, after trimming white space and lower-casing: "low" / "laag"
// 0, "medium" / "middel" 1, "high" / "hoog" 2; nothing for anything else.
std::optional<std::uint8_t> parse_level_word(std::string_view text);

}  // namespace mirt::app
