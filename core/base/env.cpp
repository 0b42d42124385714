// The one reader of the process environment.
#include "core/base/env.h"

#include <algorithm>
#include <cstdlib>

#include "core/base/utf8.h"

extern char** environ;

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

bool env_invalid(std::string_view name) { return env_present(name) && !env_var(name); }

std::optional<std::string> env_bytes(std::string_view name) {
    const char* value = raw(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

std::vector<std::string> env_invalid_names(std::string_view prefix) {
    std::vector<std::string> out;
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
        const std::string_view entry(*e);
        const std::size_t eq = entry.find('=');
        if (eq == std::string_view::npos || !entry.starts_with(prefix)) continue;
        if (!utf8::valid(entry.substr(eq + 1))) out.emplace_back(entry.substr(0, eq));
    }
    std::stable_sort(out.begin(), out.end());
    return out;
}

bool env_flag(std::string_view name) {
    const auto v = env_var(name);
    return v && *v == "1";
}

bool env_world_switch(std::string_view name) {
    const auto v = env_var(name);
    return v && !v->empty() && *v != "0";
}

}  // namespace mirt::core
