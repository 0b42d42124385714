// The input action state: default bindings, key and analog writers, and the
// press, held and axis readers.
#include "core/input/input_state.h"

#include <algorithm>
#include <cmath>

namespace mirt::core::input {

const std::array<BindingRow, 39> DEFAULT_BINDINGS = {{
    {"vooruit", {"KeyW", "ArrowUp"}},
    {"achteruit", {"KeyS", "ArrowDown"}},
    {"links", {"KeyA", "ArrowLeft"}},
    {"rechts", {"KeyD", "ArrowRight"}},
    {"springen", {"Space", ""}},
    {"sprint", {"ShiftLeft", "ShiftRight"}},
    {"interactie", {"KeyE", ""}},
    {"claxon", {"KeyH", ""}},
    {"rechtzetten", {"KeyR", ""}},
    {"rem", {"ShiftLeft", "ShiftRight"}},
    {"jetpack", {"KeyJ", ""}},
    {"hoverboard", {"KeyH", ""}},
    {"wapenwiel", {"", ""}},
    {"slaan", {"KeyK", ""}},
    {"camera", {"", ""}},
    {"nitro", {"Space", ""}},
    {"truc", {"ShiftLeft", "ShiftRight"}},
    {"scan", {"KeyV", ""}},
    {"waterscan", {"KeyG", ""}},
    {"bouwen", {"KeyB", ""}},
    {"klonen", {"Tab", ""}},
    {"ruimte", {"KeyO", ""}},
    {"berijden", {"KeyF", ""}},
    {"melee_light", {"MouseLeft", ""}},
    {"melee_heavy", {"KeyL", ""}},
    {"melee_dodge", {"KeyC", ""}},
    {"melee_lock", {"KeyQ", ""}},
    {"melee_block", {"MouseRight", ""}},
    {"melee_equip", {"KeyR", ""}},
    {"dezo_cmd", {"KeyY", ""}},
    {"duiken", {"ControlLeft", "KeyC"}},
    {"hurken", {"ControlLeft", "KeyC"}},
    {"achterom", {"KeyC", ""}},
    {"spuiten", {"MouseLeft", ""}},
    {"kaart", {"KeyM", ""}},
    {"menu_groep_vorig", {"KeyQ", ""}},
    {"menu_groep_volgend", {"KeyE", ""}},
    {"menu_confirm", {"Enter", "NumpadEnter"}},
    {"opbergen", {"KeyP", ""}},
}};

std::vector<std::pair<std::string, std::vector<std::string>>> default_bindings() {
    std::vector<std::pair<std::string, std::vector<std::string>>> rows;
    rows.reserve(DEFAULT_BINDINGS.size());
    for (const BindingRow& row : DEFAULT_BINDINGS) {
        std::vector<std::string> keys;
        for (const std::string_view key : row.keys) {
            if (!key.empty()) keys.emplace_back(key);
        }
        rows.emplace_back(std::string(row.action), std::move(keys));
    }
    return rows;
}

InputState InputState::from_bindings(
    const std::vector<std::pair<std::string, std::vector<std::string>>>& rows) {
    InputState s;
    for (const auto& [action, keys] : rows) {
        for (const std::string& key : keys) s.bindings[key].push_back(action);
    }
    return s;
}

InputState InputState::with_defaults() { return from_bindings(default_bindings()); }

bool InputState::set_key(std::string_view key, bool down) {
    const std::string name(key);
    const auto bound = bindings.find(name);
    if (!down) {
        held_keys.erase(name);
    } else {
        held_keys.insert(name);
        if (bound != bindings.end()) {
            for (const std::string& action : bound->second) pressed.insert(action);
        }
    }
    return bound != bindings.end();
}

void InputState::set_action_value(std::string_view action, double value) {
    // NaN is not above 0 and counts as 0.
    const double v = value > 0.0 ? std::min(value, 1.0) : 0.0;
    const std::string name(action);
    if (v <= 0.0) {
        analog.erase(name);
        awaiting_release.erase(name);
        return;
    }
    const auto old = analog.find(name);
    const bool at_rest = old == analog.end() || !(old->second > 0.0);
    if (at_rest && !awaiting_release.contains(name)) pressed.insert(name);
    analog[name] = v;
}

void InputState::press_action(std::string_view action) { pressed.insert(std::string(action)); }

bool InputState::take_pressed(std::string_view action) {
    return pressed.erase(std::string(action)) > 0;
}

bool InputState::is_held(std::string_view action) const {
    if (held_keys.empty()) return false;
    for (const auto& [key, actions] : bindings) {
        if (std::find(actions.begin(), actions.end(), action) == actions.end()) continue;
        if (held_keys.contains(key)) return true;
    }
    return false;
}

bool InputState::action_value(std::string_view action) const {
    const auto a = analog.find(std::string(action));
    if (a != analog.end() && a->second > 0.0) return true;
    return is_held(action);
}

double InputState::axis(std::string_view positive, std::string_view negative) const {
    const auto drive = [&](std::string_view action) {
        double v = is_held(action) ? 1.0 : 0.0;
        const auto a = analog.find(std::string(action));
        if (a != analog.end()) v += a->second;
        return std::min(v, 1.0);
    };
    return drive(positive) - drive(negative);
}

void InputState::release_all() {
    held_keys.clear();
    for (const auto& [action, value] : analog) awaiting_release.insert(action);
    analog.clear();
}

void InputState::clear_all() {
    release_all();
    pressed.clear();
}

InputSnapshot InputState::snapshot() const {
    InputSnapshot s;
    s.held_keys.assign(held_keys.begin(), held_keys.end());
    s.pressed.assign(pressed.begin(), pressed.end());
    s.analog.assign(analog.begin(), analog.end());
    std::stable_sort(s.held_keys.begin(), s.held_keys.end());
    std::stable_sort(s.pressed.begin(), s.pressed.end());
    std::stable_sort(s.analog.begin(), s.analog.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    return s;
}

void InputState::restore(const InputSnapshot& snapshot) {
    held_keys = {snapshot.held_keys.begin(), snapshot.held_keys.end()};
    pressed = {snapshot.pressed.begin(), snapshot.pressed.end()};
    analog.clear();
    for (const auto& [action, value] : snapshot.analog) analog[action] = value;
    awaiting_release.clear();
}

}  // namespace mirt::core::input
