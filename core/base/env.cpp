// The one reader of the process environment.
#include "core/base/env.h"

#include <cstdlib>

#include "core/base/utf8.h"

namespace mirt::core {

namespace {

const char* raw(std::string_view name) {
    // A name with a NUL byte cannot name a variable.
    if (name.find('\0') != std::string_view::npos) return nullptr;
    return std::getenv(std::string(name).c_str());
}

}  // namespace

std::optional<std::string> env_var(std::string_view name) {
    const char* value = raw(name);
    if (value == nullptr) return std::nullopt;
    std::string text(value);
    if (!utf8::valid(text)) return std::nullopt;
    return text;
}

bool env_present(std::string_view name) { return raw(name) != nullptr; }

bool env_flag(std::string_view name) {
    const auto v = env_var(name);
    return v && *v == "1";
}

bool env_world_switch(std::string_view name) {
    const auto v = env_var(name);
    return v && !v->empty() && *v != "0";
}

}  // namespace mirt::core
