// Preference files in the home folder: the whole-file read, the settings
// lines and the level words.
#include "app/preference_files.h"

#include <filesystem>
#include <utility>

#include "core/base/utf8.h"
#include "desktop/file_read.h"

namespace mirt::app {

std::optional<std::string> read_preference_file(const std::optional<std::string>& home,
                                                std::string_view name) {
    if (!home) return std::nullopt;
    desktop::FileText file = desktop::read_text_file(
        std::filesystem::path(*home + "/" + std::string(name)), desktop::FileKind::regular);
    if (!file.ok()) return std::nullopt;
    return std::move(file.text);
}

std::vector<SettingLine> setting_lines(std::string_view text) {
    std::vector<SettingLine> out;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        out.push_back(
            {core::utf8::trim(line.substr(0, eq)), core::utf8::trim(line.substr(eq + 1))});
    }
    return out;
}

std::optional<std::uint8_t> parse_level_word(std::string_view text) {
    const std::string word = core::utf8::to_lowercase(core::utf8::trim(text));
    if (word == "low" || word == "laag") return 0;
    if (word == "medium" || word == "middel") return 1;
    if (word == "high" || word == "hoog") return 2;
    return std::nullopt;
}

}  // namespace mirt::app
