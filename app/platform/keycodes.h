#pragma once
// Physical key names: SDL scancodes to the W3C `code` names ("KeyW",
// "ArrowUp", "NumpadEnter") that key bindings and handlers compare against.

#include <optional>
#include <span>
#include <string_view>

namespace mirt::app::platform {

// One row of the key table. `scancode` is an SDL_Scancode value.
struct KeyCodeName {
    int scancode;
    std::string_view code;
};

// Every scancode that has a W3C name, one row each; names are unique.
std::span<const KeyCodeName> key_code_table();

// The W3C name of an SDL scancode; nothing for a scancode without one (such
// keys are ignored). Names are compared exactly, case included.
std::optional<std::string_view> key_code_name(int scancode);

}  // namespace mirt::app::platform
