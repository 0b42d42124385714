// Gamepads on SDL's game controller layer: opening, order and the standard
// reading.
#include "app/platform/gamepad.h"

#include <SDL.h>

#include <algorithm>

#include "app/platform/window.h"
#include "core/base/log.h"

namespace mirt::app::platform {

namespace {

// The start-up warning belongs to the application's start-up.
constexpr std::string_view LOG_TARGET = "mirt_app::app";

constexpr float AXIS_FULL = 32767.0f;
constexpr float TRIGGER_ON = 0.75f;
constexpr float TRIGGER_OFF = 0.65f;

static_assert(std::tuple_size_v<decltype(RawPad::buttons)> == SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1);
static_assert(std::tuple_size_v<decltype(RawPad::axes)> == SDL_CONTROLLER_AXIS_MAX);

// Where each reading slot comes from: an SDL button, or an SDL trigger axis
// read as a button.
struct SlotSource {
    bool trigger;
    int index;  // SDL_GameControllerButton, or SDL_GameControllerAxis when trigger
};

constexpr SlotSource SLOT_SOURCES[PAD_BUTTONS] = {
    {false, SDL_CONTROLLER_BUTTON_A},
    {false, SDL_CONTROLLER_BUTTON_B},
    {false, SDL_CONTROLLER_BUTTON_X},
    {false, SDL_CONTROLLER_BUTTON_Y},
    {false, SDL_CONTROLLER_BUTTON_LEFTSHOULDER},
    {false, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER},
    {true, SDL_CONTROLLER_AXIS_TRIGGERLEFT},
    {true, SDL_CONTROLLER_AXIS_TRIGGERRIGHT},
    {false, SDL_CONTROLLER_BUTTON_BACK},
    {false, SDL_CONTROLLER_BUTTON_START},
    {false, SDL_CONTROLLER_BUTTON_LEFTSTICK},
    {false, SDL_CONTROLLER_BUTTON_RIGHTSTICK},
    {false, SDL_CONTROLLER_BUTTON_DPAD_UP},
    {false, SDL_CONTROLLER_BUTTON_DPAD_DOWN},
    {false, SDL_CONTROLLER_BUTTON_DPAD_LEFT},
    {false, SDL_CONTROLLER_BUTTON_DPAD_RIGHT},
};

// Stick axes in reading order. SDL's y axes already grow downward, as the
// game wants, so nothing is negated.
constexpr int STICK_AXES[PAD_AXES] = {
    SDL_CONTROLLER_AXIS_LEFTX,
    SDL_CONTROLLER_AXIS_LEFTY,
    SDL_CONTROLLER_AXIS_RIGHTX,
    SDL_CONTROLLER_AXIS_RIGHTY,
};

}  // namespace

// [SECTION] Pure reading -------------------------------------------------------

float stick_axis(std::int16_t raw) {
    return std::clamp(static_cast<float>(raw) / AXIS_FULL, -1.0f, 1.0f);
}

float trigger_axis(std::int16_t raw) {
    return std::clamp(static_cast<float>(raw) / AXIS_FULL, 0.0f, 1.0f);
}

bool TriggerLatch::update(float value) {
    if (!pressed && value >= TRIGGER_ON) {
        pressed = true;
    } else if (pressed && value <= TRIGGER_OFF) {
        pressed = false;
    }
    return pressed;
}

PadReading pad_reading(const RawPad& raw, PadTriggers& triggers) {
    PadReading reading;
    for (std::size_t i = 0; i < PAD_AXES; ++i) {
        reading.axes[i] = static_cast<double>(stick_axis(raw.axes[static_cast<std::size_t>(STICK_AXES[i])]));
    }
    for (std::size_t slot = 0; slot < PAD_BUTTONS; ++slot) {
        const SlotSource& source = SLOT_SOURCES[slot];
        const auto index = static_cast<std::size_t>(source.index);
        PadButton& button = reading.buttons[slot];
        if (source.trigger) {
            const float v = trigger_axis(raw.axes[index]);
            TriggerLatch& latch =
                source.index == SDL_CONTROLLER_AXIS_TRIGGERLEFT ? triggers.left : triggers.right;
            button.value = static_cast<double>(v);
            button.pressed = latch.update(v);
        } else {
            button.pressed = raw.buttons[index];
            button.value = button.pressed ? 1.0 : 0.0;
        }
    }
    return reading;
}

// [SECTION] SDL controllers ----------------------------------------------------

std::unique_ptr<Gamepads> Gamepads::start() {
    set_sdl_hints();
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        MIRT_WARN(LOG_TARGET, "geen controller-ondersteuning: {}", SDL_GetError());
        return nullptr;
    }
    // Pads already plugged in arrive as device-added events on the next pump.
    return std::unique_ptr<Gamepads>(new Gamepads());
}

Gamepads::~Gamepads() {
    for (const Pad& pad : pads_) SDL_GameControllerClose(pad.controller);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void Gamepads::device_added(int device_index) {
    SDL_GameController* controller = SDL_GameControllerOpen(device_index);
    if (controller == nullptr) return;  // gone again, or not a game controller
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    const auto at = std::lower_bound(pads_.begin(), pads_.end(), id,
                                     [](const Pad& pad, std::int32_t v) { return pad.instance_id < v; });
    if (at != pads_.end() && at->instance_id == id) {
        // Already open: SDL counts opens, so drop the extra one.
        SDL_GameControllerClose(controller);
        return;
    }
    pads_.insert(at, Pad{id, controller, {}});
}

void Gamepads::device_removed(std::int32_t instance_id) {
    const auto at = std::find_if(pads_.begin(), pads_.end(),
                                 [&](const Pad& pad) { return pad.instance_id == instance_id; });
    if (at == pads_.end()) return;
    SDL_GameControllerClose(at->controller);
    pads_.erase(at);
}

std::optional<PadReading> Gamepads::read() {
    for (Pad& pad : pads_) {
        if (!SDL_GameControllerGetAttached(pad.controller)) continue;
        RawPad raw;
        for (std::size_t b = 0; b < raw.buttons.size(); ++b) {
            raw.buttons[b] =
                SDL_GameControllerGetButton(pad.controller, static_cast<SDL_GameControllerButton>(b)) != 0;
        }
        for (std::size_t a = 0; a < raw.axes.size(); ++a) {
            raw.axes[a] = SDL_GameControllerGetAxis(pad.controller, static_cast<SDL_GameControllerAxis>(a));
        }
        return pad_reading(raw, pad.triggers);
    }
    return std::nullopt;
}

}  // namespace mirt::app::platform
