#pragma once
// The identity of a clickable overlay element, as the Hud stores it: a
// variant tag and, for variants that carry one, a value. The Hud never
// interprets it; drawers compare the hovered action with their own.

#include <cstdint>
#include <string>

namespace mirt::app::hud {

struct HudAction {
    std::uint8_t tag = 0;  // variant, 0 to 61
    // Variants whose value is a screen's own action enumeration keep that
    // enumeration's variant here; 0 otherwise.
    std::uint8_t nested = 0;
    // The value's bits: unsigned values as they are, a signed 8-bit value
    // sign-extended; 0 for variants without a value.
    std::uint64_t value = 0;

    friend bool operator==(const HudAction&, const HudAction&) = default;
};

// The action's text form: its variant name, then for a variant with a value
// the value in parentheses ("BuildDock", "BuildItem(3)", "BuildScroll(-1)").
// A screen's own nested enumeration is written by its variant index until
// that screen names its variants. A tag beyond 61 gives "Action({tag})".
std::string action_text(const HudAction& action);

}  // namespace mirt::app::hud
