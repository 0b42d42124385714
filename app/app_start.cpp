// The application's start-up readers: the temple word and the crowd and
// cheats preference files.
#include "app/app.h"

#include <string>

#include "app/preference_files.h"


namespace mirt::app {

PomFlags pom_flags;

namespace {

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
    if (const auto text = read_preference_file(home, CROWD_FILE)) {
        if (const auto level = parse_level_word(*text)) return *level;
    }
    return 1;
}

// [SECTION] Cheats

void apply_cheats_file(Cheats& cheats, std::string_view text) {
    for (const SettingLine& line : setting_lines(text)) {
        for (const CheatKey& c : CHEAT_KEYS) {
            if (line.key == c.name) cheats.*c.flag = line.value == "1";
        }
    }
}

Cheats load_cheats(const std::optional<std::string>& home) {
    Cheats cheats;
    if (const auto text = read_preference_file(home, CHEATS_FILE)) apply_cheats_file(cheats, *text);
    return cheats;
}

}  // namespace mirt::app
