#pragma once
// The pad filter of the controller actions: press edges of the sixteen
// buttons, and suppression of what is still held when the input situation
// (the pad context) changes, so that a press meant for one situation does
// not act in the next.

#include <array>
#include <cstddef>
#include <cstdint>

namespace mirt::core::input {

inline constexpr std::size_t PAD_FILTER_BUTTONS = 16;
inline constexpr std::size_t PAD_FILTER_AXES = 4;

inline constexpr double PAD_BUTTON_DOWN = 0.25;  // a value above this counts as down
inline constexpr double PAD_STICK_REST = 0.18;   // suppressed sticks wait below this

// One frame of a pad: stick axes (left x, left y, right x, right y) and the
// buttons' analog values and pressed flags, in the standard order.
struct PadFrame {
    std::array<double, PAD_FILTER_AXES> axes{};
    std::array<double, PAD_FILTER_BUTTONS> values{};
    std::array<bool, PAD_FILTER_BUTTONS> pressed{};
};

// The input situation of a frame.
enum class PadContext : std::uint8_t {
    OnFoot = 0,
    OnFootPlacing = 1,
    BuildCatalogue = 2,
    TeamWheel = 3,
    PauseMenu = 4,
    Command = 5,
    CommandPlacing = 6,
    AttackTargeting = 7,
    Blocked = 8,
    BeamScanning = 9,
    BeamHolding = 10,
};

// What decides the context, tested in the table's order.
struct PadSituation {
    bool blocked = false;
    bool build_catalogue = false;
    bool team_wheel = false;
    bool pause_menu = false;
    bool attack_targeting = false;
    bool command_view = false;
    bool placing = false;       // a building is being placed
    bool beam_on = false;       // the gravity tool's beam
    bool beam_holding = false;  // it holds something (its mode is not the scanner)
};

PadContext pad_context(const PadSituation& s);

struct PadFilter {
    std::array<bool, PAD_FILTER_BUTTONS> held{};
    std::array<bool, PAD_FILTER_BUTTONS> suppressed{};
    bool suppress_axes = false;        // all four, until every axis is back at rest
    bool suppress_right_stick = false; // axes 2 and 3 only
    PadContext context = PadContext::OnFoot;

    // Filters `frame` in place for `context` and returns the press edges: a
    // change of context suppresses every held button (and the sticks: only
    // the right one between the two beam contexts); a suppressed button
    // reads up until it is released; suppressed sticks read 0 until they
    // are back within 0.18.
    std::array<bool, PAD_FILTER_BUTTONS> apply(PadContext next, PadFrame& frame);
};

}  // namespace mirt::core::input
