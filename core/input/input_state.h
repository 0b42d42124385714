#pragma once
// The input action state: keys and analog drives turned into named actions
// (held, pressed and not yet taken, and axes of two opposite actions).

#include <array>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace mirt::core::input {

// One row of a binding table: an action and the key names that drive it.
struct BindingRow {
    std::string_view action;
    std::array<std::string_view, 2> keys;  // empty names are unused
};

// The 39 default rows, in binding order (a key's actions follow this order).
extern const std::array<BindingRow, 39> DEFAULT_BINDINGS;

// The default rows as (action, keys) lists.
std::vector<std::pair<std::string, std::vector<std::string>>> default_bindings();

// The held keys, pending presses and analog values, each list sorted by
// byte-wise name.
struct InputSnapshot {
    std::vector<std::string> held_keys;
    std::vector<std::string> pressed;
    std::vector<std::pair<std::string, double>> analog;
};

struct InputState {
    std::unordered_map<std::string, std::vector<std::string>> bindings;  // key → actions
    std::unordered_set<std::string> held_keys;
    std::unordered_set<std::string> pressed;
    std::unordered_map<std::string, double> analog;  // always in (0, 1]
    std::unordered_set<std::string> awaiting_release;

    static InputState from_bindings(
        const std::vector<std::pair<std::string, std::vector<std::string>>>& rows);
    // The state over the default bindings.
    static InputState with_defaults();

    // A press records the key and presses each of its actions (also when
    // already held); a release forgets it. Whether the key is bound.
    bool set_key(std::string_view key, bool down);
    // Clamped to 0..1; a rise from rest presses unless awaiting release.
    void set_action_value(std::string_view action, double value);
    void press_action(std::string_view action);
    // Removes a pending press; whether there was one.
    bool take_pressed(std::string_view action);
    // Some held key binds the action.
    bool is_held(std::string_view action) const;
    // Held by a key or driven by an analog value above 0.
    bool action_value(std::string_view action) const;
    // min(positive, 1) − min(negative, 1), each a held key plus its analog drive.
    double axis(std::string_view positive, std::string_view negative) const;
    // Keys up, analog drives dropped and awaiting release; presses stay.
    void release_all();
    // As release_all, and the pending presses dropped too.
    void clear_all();
    InputSnapshot snapshot() const;
    void restore(const InputSnapshot& snapshot);
};

}  // namespace mirt::core::input
