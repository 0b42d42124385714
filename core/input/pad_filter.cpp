// The pad filter: edges, context changes and suppression.
#include "core/input/pad_filter.h"

#include <cmath>

namespace mirt::core::input {

namespace {

bool is_beam(PadContext c) { return c == PadContext::BeamScanning || c == PadContext::BeamHolding; }

// Every axis in [first, last) is back at rest.
bool at_rest(const PadFrame& frame, std::size_t first, std::size_t last) {
    for (std::size_t i = first; i < last; ++i) {
        if (std::fabs(frame.axes[i]) > PAD_STICK_REST) return false;
    }
    return true;
}

}  // namespace

PadContext pad_context(const PadSituation& s) {
    if (s.blocked) return PadContext::Blocked;
    // The catalogue and the team wheel share one test.
    if (s.build_catalogue || s.team_wheel) {
        return s.team_wheel ? PadContext::TeamWheel : PadContext::BuildCatalogue;
    }
    if (s.pause_menu) return PadContext::PauseMenu;
    if (s.attack_targeting) return PadContext::AttackTargeting;
    if (s.command_view) return s.placing ? PadContext::CommandPlacing : PadContext::Command;
    if (s.placing) return PadContext::OnFootPlacing;
    if (s.beam_on) return s.beam_holding ? PadContext::BeamHolding : PadContext::BeamScanning;
    return PadContext::OnFoot;
}

std::array<bool, PAD_FILTER_BUTTONS> PadFilter::apply(PadContext next, PadFrame& frame) {
    if (next != context) {
        for (std::size_t i = 0; i < PAD_FILTER_BUTTONS; ++i) {
            if (held[i]) suppressed[i] = true;
        }
        if (is_beam(next) && is_beam(context)) {
            suppress_right_stick = true;
        } else {
            suppress_axes = true;
        }
        context = next;
    }

    std::array<bool, PAD_FILTER_BUTTONS> edges{};
    for (std::size_t i = 0; i < PAD_FILTER_BUTTONS; ++i) {
        const bool down = frame.pressed[i] || frame.values[i] > PAD_BUTTON_DOWN;
        if (!down) {
            held[i] = false;
            suppressed[i] = false;
            continue;
        }
        edges[i] = !held[i] && !suppressed[i];
        held[i] = true;
        if (suppressed[i]) {
            frame.values[i] = 0.0;
            frame.pressed[i] = false;
        }
    }

    if (suppress_axes) {
        suppress_axes = !at_rest(frame, 0, PAD_FILTER_AXES);
        frame.axes = {};
    }
    if (suppress_right_stick) {
        suppress_right_stick = !at_rest(frame, 2, PAD_FILTER_AXES);
        frame.axes[2] = 0.0;
        frame.axes[3] = 0.0;
    }
    return edges;
}

}  // namespace mirt::core::input
