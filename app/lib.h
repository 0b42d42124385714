#pragma once
// The run function: everything the program does after start-up.

namespace mirt::app {

struct App;

// Builds the application state, opens the start-up slot when no title
// screen is shown, then runs one headless capture job (MIRT_HEADLESS "1")
// or the window's event loop. Returns the process's exit status: 0, or 1
// when the data folder named by MIRT_DATA_DIR or the start-up slot cannot
// be used; a failed headless job ends the process with status 1.
int run();

// On a direct start (no title screen) opens the slot or demo world that the
// environment names. When that fails it shows the fatal save-error box (only
// logged when headless or in CI) and returns false: the run ends.
bool open_start_up(const App& app);

}  // namespace mirt::app
