#pragma once
// The per-user data directory and its settings file "settings.json", which
// holds the full-screen preference.

#include <filesystem>

#include "core/base/result.h"

namespace mirt::desktop {

// The data directory, the first rule that applies:
//   MIRT_DATA_DIR, any value (even empty), used unchanged; set but not
//   valid UTF-8 it is refused ("MIRT_DATA_DIR is not valid UTF-8: " + the
//   value quoted), never passed over;
//   LOCALAPPDATA + "/MirtRoda";
//   $XDG_DATA_HOME/MirtRoda when not empty;
//   $HOME/.local/share/MirtRoda when not empty;
//   else the error "LOCALAPPDATA is not set" + the variables also missing.
// Creates nothing.
core::Result<std::filesystem::path> data_dir();

// The full-screen preference stored under `data_dir`. Never fails: a missing,
// unreadable (or not regular) or unparsable file, or a "fullscreen" that is not a boolean,
// gives true.
bool load_fullscreen(const std::filesystem::path& data_dir);

// Stores the preference, keeping every other key of the file. A file that
// exists but cannot be read, parsed, or is not an object is left untouched
// and its problem is the error ("invalid settings" for a non-object).
core::Result<void> save_fullscreen(const std::filesystem::path& data_dir, bool on);

}  // namespace mirt::desktop
