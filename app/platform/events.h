#pragma once
// The event pump: drains SDL's queue into the game's own plain event records,
// which the application's window, device and gamepad handlers consume.
//
// Positions and sizes are physical pixels (X11 has no logical coordinates).
// A modifier change has no SDL event of its own: the pump reports one after
// any key event that changed the control or super state.

#include <cstdint>
#include <string_view>
#include <variant>
#include <vector>

namespace mirt::app::platform {

// The window's inner size changed.
struct Resized {
    std::uint32_t width;
    std::uint32_t height;
};

// The window's close button (or the window manager) asks to close.
struct CloseRequested {};

struct Focused {
    bool gained;
};

// A key with a W3C physical code name; keys without a name never appear.
struct KeyInput {
    std::string_view code;  // "KeyW", "ArrowUp", ...; static storage
    bool pressed;
    bool repeat;  // an automatic repeat of a held key
};

// Control and super (command) state after a key event changed one of them.
struct ModifiersChanged {
    bool control;
    bool super;
};

// The cursor over the window.
struct CursorMoved {
    double x;
    double y;
};

struct CursorLeft {};

// Raw relative mouse movement; keeps coming while the cursor is grabbed.
struct MouseMotion {
    double dx;  // to the right
    double dy;  // downward
};

enum class MouseButton : std::uint8_t { left, right, middle, other };

struct MouseInput {
    MouseButton button;
    bool pressed;
};

// Wheel turn in lines (X11 reports no pixel deltas); positive y is away from
// the user, positive x to the right.
struct MouseWheel {
    float x;
    float y;
};

// A game controller was plugged in: its SDL device index (to open it).
struct ControllerAdded {
    int device_index;
};

// A game controller went away: its SDL instance id.
struct ControllerRemoved {
    std::int32_t instance_id;
};

using Event = std::variant<Resized, CloseRequested, Focused, KeyInput, ModifiersChanged, CursorMoved,
                           CursorLeft, MouseMotion, MouseInput, MouseWheel, ControllerAdded,
                           ControllerRemoved>;

// The pseudo key of a mouse button as the input state names it: "MouseLeft",
// "MouseRight"; empty for the other buttons.
std::string_view mouse_button_key(MouseButton button);

class EventPump {
public:
    // Appends every pending event to `out`, in arrival order, and returns how
    // many were appended. Never blocks.
    std::size_t poll(std::vector<Event>& out);

    // The modifier state last reported.
    ModifiersChanged modifiers() const { return modifiers_; }

private:
    ModifiersChanged modifiers_{false, false};
};

}  // namespace mirt::app::platform
