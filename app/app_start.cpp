// The application's start-up readers: level and temple words, the crowd and
// cheats preference files, the play core's defaults and the title road.
#include "app/app.h"

#include <string>
#include <utility>

#include "core/utf8.h"
#include "desktop/data_dir.h"
#include "desktop/file_read.h"

namespace mirt::app {

PomFlags pom_flags;

namespace {

// A preference file in the home folder, when it reads as UTF-8 text.
std::optional<std::string> read_home_file(const std::optional<std::string>& home,
                                          std::string_view name) {
    if (!home) return std::nullopt;
    mirt::desktop::FileText file = mirt::desktop::read_text_file(
        std::filesystem::path(*home + "/" + std::string(name)), mirt::desktop::FileKind::regular);
    if (!file.ok()) return std::nullopt;
    return std::move(file.text);
}

struct TempleWord {
    std::string_view word;
    std::uint8_t index;
};

constexpr TempleWord TEMPLE_WORDS[] = {
    {"1", 0},        {"2", 1},     {"3", 2},         {"4", 3},    {"0", NO_TEMPLE},
    {"ice", 1},      {"ijs", 1},   {"water", 2},     {"getij", 2}, {"training", 3},
    {"construct", 3}, {"core", 4}, {"kern", 4},      {"cathedral", 4},
};

}  // namespace

// [SECTION] Start-up words

std::optional<std::uint8_t> parse_level_word(std::string_view text) {
    const std::string word = core::utf8::to_lowercase(core::utf8::trim(text));
    if (word == "low" || word == "laag") return 0;
    if (word == "medium" || word == "middel") return 1;
    if (word == "high" || word == "hoog") return 2;
    return std::nullopt;
}

std::uint8_t parse_temple_choice(const std::optional<std::string>& text) {
    if (!text || text->empty()) return NO_TEMPLE;
    for (const TempleWord& w : TEMPLE_WORDS) {
        if (*text == w.word) return w.index;
    }
    // Any other single character, and any other word, is the first temple.
    return 0;
}

// [SECTION] Crowd level

std::uint8_t crowd_level_from(const std::optional<std::string>& drukte,
                              const std::optional<std::string>& home) {
    if (drukte) {
        if (const auto level = parse_level_word(*drukte)) return *level;
    }
    if (const auto text = read_home_file(home, CROWD_FILE)) {
        if (const auto level = parse_level_word(*text)) return *level;
    }
    return 1;
}

// [SECTION] Cheats

void apply_cheats_file(Cheats& cheats, std::string_view text) {
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string_view key = core::utf8::trim(line.substr(0, eq));
        const std::string_view value = core::utf8::trim(line.substr(eq + 1));
        for (const CheatKey& c : CHEAT_KEYS) {
            if (key == c.name) cheats.*c.flag = value == "1";
        }
    }
}

Cheats load_cheats(const std::optional<std::string>& home) {
    Cheats cheats;
    if (const auto text = read_home_file(home, CHEATS_FILE)) apply_cheats_file(cheats, *text);
    return cheats;
}

// [SECTION] Play core

PlayCore play_core_defaults() { return PlayCore{}; }

// [SECTION] Title road

std::optional<TitleState> title_road(const StartSwitches& switches) {
    if (switches.skips_title_screen()) return std::nullopt;
    const auto dir = mirt::desktop::data_dir();
    if (!dir) return std::nullopt;
    TitleState title;
    title.slots = mirt::desktop::list_slots(*dir);
    title.new_slot = mirt::desktop::next_free_slot(*dir);
    title.open_slot = switches.open_slot;
    return title;
}

}  // namespace mirt::app
