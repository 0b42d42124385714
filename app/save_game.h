#pragma once
// The save command: the live game's sections into the world document, the
// document into the open slot, and the outcome shown to the player; the
// visit's wrapper around it.

namespace mirt::app {

struct App;

// After a failure, the play seconds before the next automatic try.
inline constexpr double SAVE_RETRY_SECONDS = 15.0;

// The section key of a save made during a visit.
inline constexpr const char* VISIT_SECTION = "bezoekV1";

// Refreshes the document's sections from the live state whose part of the
// game exists; a part that does not exist leaves its stored section as it
// is. False without a document.
bool write_game_state(App& app);

// Saves the game into the open slot: logs "potje bewaard → {path}", says
// "Saved." and restarts the automatic save's timer on success; on failure
// logs "potje bewaren mislukt: {error}", keeps "Save failed: {error}" for
// the pause menu, says "Saving failed. Nothing's lost. Try again from the
// pause menu." and puts the next automatic try 15 s of play ahead. True
// also when a scripted demo or the cutscene preview skips saving; false
// when nothing was written.
bool save_game(App& app);

// The save of the pause menu, the window's close request and the visit:
// without a visit it drops the visit section and saves.
bool save_game_with_visit(App& app);

}  // namespace mirt::app
