// The event pump: SDL events to the game's event records.
#include "app/platform/events.h"

#include <SDL.h>

#include <algorithm>

#include "app/platform/keycodes.h"

namespace mirt::app::platform {

namespace {

bool same(const ModifiersChanged& a, const ModifiersChanged& b) {
    return a.control == b.control && a.super == b.super;
}

MouseButton mouse_button(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT: return MouseButton::left;
        case SDL_BUTTON_RIGHT: return MouseButton::right;
        case SDL_BUTTON_MIDDLE: return MouseButton::middle;
        default: return MouseButton::other;
    }
}

void window_event(const SDL_WindowEvent& e, std::vector<Event>& out) {
    switch (e.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
            int w = e.data1, h = e.data2;
            if (SDL_Window* window = SDL_GetWindowFromID(e.windowID)) SDL_GetWindowSizeInPixels(window, &w, &h);
            out.push_back(Resized{static_cast<std::uint32_t>(std::max(w, 0)),
                                  static_cast<std::uint32_t>(std::max(h, 0))});
            break;
        }
        case SDL_WINDOWEVENT_CLOSE: out.push_back(CloseRequested{}); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: out.push_back(Focused{true}); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: out.push_back(Focused{false}); break;
        case SDL_WINDOWEVENT_LEAVE: out.push_back(CursorLeft{}); break;
        default: break;
    }
}

}  // namespace

std::string_view mouse_button_key(MouseButton button) {
    switch (button) {
        case MouseButton::left: return "MouseLeft";
        case MouseButton::right: return "MouseRight";
        default: return {};
    }
}

std::size_t EventPump::poll(std::vector<Event>& out) {
    const std::size_t before = out.size();
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) {
        switch (e.type) {
            case SDL_WINDOWEVENT: window_event(e.window, out); break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                if (const auto code = key_code_name(e.key.keysym.scancode)) {
                    out.push_back(KeyInput{*code, e.type == SDL_KEYDOWN, e.key.repeat != 0});
                }
                // The event carries SDL's modifier state as it stood right
                // after this key, so a press and release of Ctrl within one
                // frame still shows as two changes.
                const ModifiersChanged now{(e.key.keysym.mod & KMOD_CTRL) != 0,
                                           (e.key.keysym.mod & KMOD_GUI) != 0};
                if (!same(now, modifiers_)) {
                    modifiers_ = now;
                    out.push_back(now);
                }
                break;
            }
            case SDL_MOUSEMOTION:
                out.push_back(CursorMoved{static_cast<double>(e.motion.x), static_cast<double>(e.motion.y)});
                out.push_back(MouseMotion{static_cast<double>(e.motion.xrel), static_cast<double>(e.motion.yrel)});
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                out.push_back(MouseInput{mouse_button(e.button.button), e.type == SDL_MOUSEBUTTONDOWN});
                break;
            case SDL_MOUSEWHEEL: {
                const float sign = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
                out.push_back(MouseWheel{sign * e.wheel.preciseX, sign * e.wheel.preciseY});
                break;
            }
            case SDL_CONTROLLERDEVICEADDED: out.push_back(ControllerAdded{e.cdevice.which}); break;
            case SDL_CONTROLLERDEVICEREMOVED: out.push_back(ControllerRemoved{e.cdevice.which}); break;
            // SDL_QUIT follows the last window's close event, which is already
            // reported as CloseRequested.
            default: break;
        }
    }
    return out.size() - before;
}

}  // namespace mirt::app::platform
