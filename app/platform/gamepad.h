#pragma once
// Gamepads on SDL's game controller layer, read as the standard layout:
// four stick axes and sixteen buttons in W3C standard order.
//
// The pure parts (axis scaling, trigger hysteresis, the button order) work on
// a raw snapshot in SDL's own numbering, so they are testable without SDL.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

struct _SDL_GameController;

namespace mirt::app::platform {

inline constexpr std::size_t PAD_AXES = 4;
inline constexpr std::size_t PAD_BUTTONS = 16;

// Button slots of a reading, in W3C standard gamepad order.
enum PadSlot : std::uint8_t {
    PAD_A, PAD_B, PAD_X, PAD_Y,
    PAD_LB, PAD_RB, PAD_LT, PAD_RT,
    PAD_VIEW, PAD_MENU, PAD_L3, PAD_R3,
    PAD_DPAD_UP, PAD_DPAD_DOWN, PAD_DPAD_LEFT, PAD_DPAD_RIGHT,
};

struct PadButton {
    double value = 0.0;  // 0..1; digital buttons read 0 or 1
    bool pressed = false;
};

// One frame's state of a pad. Axes: left x, left y, right x, right y, each
// -1..1 with y positive downward (stick up is negative).
struct PadReading {
    std::array<double, PAD_AXES> axes{};
    std::array<PadButton, PAD_BUTTONS> buttons{};
};

// A controller's raw state in SDL's numbering: buttons by
// SDL_GameControllerButton (A up to D-pad right), axes by
// SDL_GameControllerAxis (left x, left y, right x, right y, left trigger,
// right trigger).
struct RawPad {
    std::array<bool, 15> buttons{};
    std::array<std::int16_t, 6> axes{};
};

// A stick axis: v / 32767, clamped to -1..1.
float stick_axis(std::int16_t raw);
// A trigger axis: v / 32767, clamped to 0..1.
float trigger_axis(std::int16_t raw);

// A trigger read as a button: pressed from 0.75 up, released again only at
// 0.65 or below.
struct TriggerLatch {
    bool pressed = false;
    bool update(float value);
};

struct PadTriggers {
    TriggerLatch left;
    TriggerLatch right;
};

// The standard reading of a raw snapshot; updates the trigger latches.
PadReading pad_reading(const RawPad& raw, PadTriggers& triggers);

// The open pads, kept in instance-id order; the game reads the first.
class Gamepads {
public:
    // Starts SDL's game controller layer. On failure it warns
    // "geen controller-ondersteuning: {}" and gives nothing: the game runs
    // without a pad.
    static std::unique_ptr<Gamepads> start();

    Gamepads(const Gamepads&) = delete;
    Gamepads& operator=(const Gamepads&) = delete;
    ~Gamepads();

    // Controller events from the event pump.
    void device_added(int device_index);
    void device_removed(std::int32_t instance_id);

    // The reading of the first attached pad; nothing without one. The state
    // is as of the last event pump.
    std::optional<PadReading> read();

    std::size_t count() const { return pads_.size(); }

private:
    Gamepads() = default;

    struct Pad {
        std::int32_t instance_id;
        _SDL_GameController* controller;
        PadTriggers triggers;
    };
    std::vector<Pad> pads_;
};

}  // namespace mirt::app::platform
