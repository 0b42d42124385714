// The save command, the section refresh before it and the visit's wrapper.
#include "app/save_game.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.h"
#include "app/cinematics/story_beats.h"
#include "app/play/dezo_line.h"
#include "app/play/play_core.h"
#include "app/storage.h"
#include "core/base/log.h"
#include "save/json.h"
#include "save/save_doc.h"

namespace mirt::app {

namespace {

constexpr std::string_view LOG_TARGET = "mirt_app::app::play";

constexpr std::string_view SAVED_LINE = "Saved.";
constexpr double SAVED_SECONDS = 2.5;
constexpr std::string_view FAILED_LINE = "Saving failed. Nothing's lost. Try again from the pause menu.";
constexpr double FAILED_SECONDS = 10.0;

// The scanned species as texts in ascending order.
save::json::Value species_section(std::vector<std::string> species) {
    std::stable_sort(species.begin(), species.end());
    save::json::Array out;
    out.reserve(species.size());
    for (std::string& s : species) out.emplace_back(std::move(s));
    return save::json::Value(std::move(out));
}

}  // namespace

bool write_game_state(App& app) {
    // The deep mine, the derelict, the rail lines, control groups, the
    // space sections, ships, gear, story, colony, tribute, raids, visitors,
    // satellite, crash forest, tutorial, missions, vehicles, build mode, war,
    // weather and snow tracks are written by their parts of the game; a
    // part that does not exist in this run leaves its stored section as it is.
    if (!app.save_doc) return false;
    save::Save& doc = *app.save_doc;

    if (app.play) {
        const play::PlayCore& play = *app.play;
        // World clock and day.
        doc.runtime.clock = play.clock;
        doc.runtime.day = static_cast<std::int64_t>(play.day);
    }
    // Puddles: the section is always there, empty while the weather leaves
    // none; stored puddles stay until the weather writes its own.
    if (!doc.runtime.extras.contains("weatherPuddlesV1")) {
        doc.runtime.extras["weatherPuddlesV1"] = save::json::Value::empty_array();
    }
    if (app.play) {
        const play::PlayCore& play = *app.play;
        const glm::dvec3 up = play.player.controller.up;
        doc.runtime.playerDir = std::array<double, 3>{up.x, up.y, up.z};
        doc.cfg.extras["scannedSpecies"] = species_section(play.scanned_species);
    }
    cinematics::write_story_beats(app, doc);
    return true;
}

bool save_game(App& app) {
    if (app.demo_running || app.cutscene_preview) return true;
    if (!write_game_state(app)) return false;
    if (!app.save_doc) return false;

    const std::string text = app.save_doc->write_json();
    const core::Result<std::string> stored = storage::store_save(text);
    if (stored) {
        MIRT_INFO(LOG_TARGET, "potje bewaard → {}", *stored);
        app.unsaved_changes = false;
        if (app.play) app.play->autosave_timer = 0.0;
        app.save_error.reset();
        play::dezo_say(app, SAVED_LINE, SAVED_SECONDS);
        return true;
    }
    MIRT_ERROR(LOG_TARGET, "potje bewaren mislukt: {}", stored.error());
    app.unsaved_changes = true;
    app.save_error = "Save failed: " + stored.error();
    if (app.play) app.play->autosave_retry_at = app.play->play_clock + SAVE_RETRY_SECONDS;
    play::dezo_say(app, FAILED_LINE, FAILED_SECONDS);
    return false;
}

bool save_game_with_visit(App& app) {
    // A visit keeps its place in its own section; there is no visit here,
    // so an older one's section goes.
    if (app.save_doc) app.save_doc->extras.erase(VISIT_SECTION);
    return save_game(app);
}

}  // namespace mirt::app
