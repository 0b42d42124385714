#pragma once
// The built-in catalogs the application loads at start: the cinematic
// catalog (the story's cutscenes) and the city voice bank (the townspeople's
// recorded lines). Both are embedded JSON texts; an invalid one is broken
// built-in content and stops the program.
//
// The cutscene runner reads the shots of a scene; until it exists a scene
// keeps its shots as parsed JSON values.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/result.h"
#include "save/json.h"

namespace mirt::app {

// [SECTION] Cinematic catalog

// Embedded names of the two texts.
inline constexpr std::string_view CINEMATIC_CATALOG_NAME = "story/cinematics.json";
inline constexpr std::string_view VOICE_BANK_NAME = "story/roda-voices.json";

// One cutscene.
struct CinematicScene {
    std::uint32_t version = 0;
    std::string id;
    std::string title;
    double fade_in = 0.0;   // s
    double fade_out = 0.0;  // s
    std::vector<save::json::Value> shots;  // in playing order
};

// The catalog text: a JSON array of scenes. Keys a scene does not define
// are ignored; a missing required key, a repeated key or a wrong type fails
// with the reader's text.
core::Result<std::vector<CinematicScene>> read_cinematic_catalog(std::string_view text);

struct CinematicCatalog {
    std::vector<CinematicScene> scenes;  // catalog order, never changed

    // The embedded catalog. An invalid or missing one stops the program with
    // "validated cinematic catalog" and the reader's error.
    static CinematicCatalog load();

    const CinematicScene* find(std::string_view id) const;
};

// [SECTION] City voice bank

// One recorded line.
struct VoiceClip {
    std::string file;  // under the sound root
    std::string text;  // the words spoken
    double duration = 0.0;  // s
};

struct Voice {
    std::string id;
    std::map<std::string, std::vector<VoiceClip>, std::less<>> lines;  // by category
};

// The bank text: one JSON object whose "voices" (required, once) is an array
// of voices; every other key is skipped. Nothing but white space may follow.
core::Result<std::vector<Voice>> read_voice_bank(std::string_view text);

// The voices with the street-voice player's working state, which the
// player adds when it is built.
struct VoiceBank {
    std::vector<Voice> voices;  // bank order

    // The embedded bank. An invalid or missing one stops the program with
    // "validated city voice bank" and the reader's error.
    static VoiceBank load();
};

}  // namespace mirt::app
