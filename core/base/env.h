#pragma once
// The one reader of the process environment. A value that is not valid
// UTF-8 counts as unset everywhere except in env_present().

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mirt::core {

// The variable's text when it is set and valid UTF-8 (the empty text
// included); nothing otherwise.
std::optional<std::string> env_var(std::string_view name);

// Set with any value, even an empty one or one that is not valid UTF-8.
bool env_present(std::string_view name);

// Set, but not valid UTF-8: env_var() gives nothing for it.
bool env_invalid(std::string_view name);

// The variable's bytes as they are, valid UTF-8 or not; for messages about
// a value that env_var() refuses.
std::optional<std::string> env_bytes(std::string_view name);

// The names of the variables starting with `prefix` whose value is not valid
// UTF-8, in byte order.
std::vector<std::string> env_invalid_names(std::string_view prefix);

// A flag is on only for exactly "1" ("true", " 1" do not count).
bool env_flag(std::string_view name);

// A world switch is on when set, valid UTF-8, not empty and not "0".
bool env_world_switch(std::string_view name);

}  // namespace mirt::core
