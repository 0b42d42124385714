#pragma once
// The world-file check: whether the bytes of a slot's "save.json" can be used,
// and the world document they hold.

#include <string_view>

#include "core/base/result.h"
#include "save/json.h"
#include "save/save_doc.h"

namespace mirt::desktop {

// An accepted "save.json": the top-level object exactly as read (all keys,
// "data" included; empty for a file of the old form) and the document.
struct WorldFileCheck {
    save::json::Object header;
    save::Save document;
};

// Reads the bytes of a "save.json". A wrapped file needs "format" 2 and
// "worldFormat" 1 (unsigned integers) and its "data" must read as a document;
// a file without "format" is the old form, the document itself, and needs
// "cfg" and "runtime" objects. Errors: "unreadable save: " + the reader's
// text, "unknown save format; please update the game", "unknown world
// version; please update the game", "invalid old save: cfg/runtime missing",
// or the document reader's text unchanged.
core::Result<WorldFileCheck> check_world_file(std::string_view bytes);

}  // namespace mirt::desktop
