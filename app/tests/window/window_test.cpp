// The SDL window and event pump under a virtual X server: size, native
// handles, key names, modifier changes, mouse records, resize and grab.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <variant>
#include <vector>

#include "app/platform/events.h"
#include "app/platform/window.h"

// Last: Xlib's macros and its own `Window` type.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

namespace platform = mirt::app::platform;
using platform::CloseRequested;
using platform::CursorGrab;
using platform::CursorLeft;
using platform::CursorMoved;
using platform::Event;
using platform::EventPump;
using platform::Focused;
using platform::KeyInput;
using platform::ModifiersChanged;
using platform::MouseButton;
using platform::MouseInput;
using platform::MouseMotion;
using platform::MouseWheel;
using platform::Resized;
using platform::WindowConfig;

class WindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        unsetenv("MIRT_SCALE_FACTOR");
        auto created = platform::Window::create(WindowConfig{"K3STRO test", 640, 400});
        ASSERT_TRUE(created) << created.error();
        window_ = std::move(*created);
    }
    static void TearDownTestSuite() { window_.reset(); }

    // Starts each test from a quiet queue. Pushed events then come first in
    // the next poll: SDL appends whatever the X server sends after them.
    void SetUp() override {
        ASSERT_TRUE(window_.has_value());
        for (int i = 0; i < 50 && !drain().empty(); ++i) SDL_Delay(20);
    }

    static platform::Window& window() { return *window_; }

    std::vector<Event> drain() {
        std::vector<Event> out;
        pump_.poll(out);
        return out;
    }

    static void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

    static SDL_Event key(Uint32 type, SDL_Scancode scancode, Uint16 mod, Uint8 repeat = 0) {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = SDL_GetWindowID(window().sdl_window());
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat;
        e.key.keysym.scancode = scancode;
        e.key.keysym.mod = mod;
        return e;
    }

    static inline std::optional<platform::Window> window_;
    EventPump pump_;
};

TEST_F(WindowTest, OpensAtTheRequestedSizeWithNativeHandles) {
    EXPECT_EQ(window().scale_factor(), 1.0);
    EXPECT_EQ(window().size_in_pixels(), (std::pair<int, int>{640, 400}));
    EXPECT_NE(window().x11_display(), nullptr);
    EXPECT_NE(window().x11_window(), 0u);
    EXPECT_TRUE(SDL_GetWindowFlags(window().sdl_window()) & SDL_WINDOW_SHOWN);
}

TEST_F(WindowTest, KeyEventCarriesItsCodeNameAndRepeatFlag) {
    push(key(SDL_KEYDOWN, SDL_SCANCODE_W, KMOD_NONE, 1));
    push(key(SDL_KEYUP, SDL_SCANCODE_W, KMOD_NONE));
    push(key(SDL_KEYDOWN, SDL_SCANCODE_BRIGHTNESSUP, KMOD_NONE));  // no name: dropped
    const auto events = drain();
    ASSERT_GE(events.size(), 2u);
    const auto* down = std::get_if<KeyInput>(&events[0]);
    ASSERT_NE(down, nullptr);
    EXPECT_EQ(down->code, "KeyW");
    EXPECT_TRUE(down->pressed);
    EXPECT_TRUE(down->repeat);
    const auto* up = std::get_if<KeyInput>(&events[1]);
    ASSERT_NE(up, nullptr);
    EXPECT_EQ(up->code, "KeyW");
    EXPECT_FALSE(up->pressed);
    EXPECT_FALSE(up->repeat);
    std::size_t keys = 0;
    for (const Event& e : events) keys += std::holds_alternative<KeyInput>(e) ? 1 : 0;
    EXPECT_EQ(keys, 2u);
}

TEST_F(WindowTest, ControlAndSuperChangesAreSynthesized) {
    push(key(SDL_KEYDOWN, SDL_SCANCODE_LCTRL, KMOD_LCTRL));
    push(key(SDL_KEYDOWN, SDL_SCANCODE_S, KMOD_LCTRL));        // unchanged: no record
    push(key(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT, KMOD_LCTRL | KMOD_LSHIFT));  // shift is not tracked
    push(key(SDL_KEYDOWN, SDL_SCANCODE_RGUI, KMOD_LCTRL | KMOD_LSHIFT | KMOD_RGUI));
    push(key(SDL_KEYUP, SDL_SCANCODE_LCTRL, KMOD_LSHIFT | KMOD_RGUI));
    push(key(SDL_KEYUP, SDL_SCANCODE_RGUI, KMOD_LSHIFT));
    const auto events = drain();

    std::vector<std::pair<bool, bool>> changes;
    std::size_t keys = 0;
    for (const Event& e : events) {
        if (const auto* m = std::get_if<ModifiersChanged>(&e)) changes.emplace_back(m->control, m->super);
        if (std::holds_alternative<KeyInput>(e)) ++keys;
    }
    EXPECT_EQ(keys, 6u);
    const std::vector<std::pair<bool, bool>> want = {{true, false}, {true, true}, {false, true}, {false, false}};
    EXPECT_EQ(changes, want);
    // The change follows the key that caused it.
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(std::get<KeyInput>(events[0]).code, "ControlLeft");
    EXPECT_TRUE(std::holds_alternative<ModifiersChanged>(events[1]));
    EXPECT_FALSE(pump_.modifiers().control);
}

TEST_F(WindowTest, MouseRecords) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_RIGHT;
    e.button.state = SDL_PRESSED;
    push(e);
    e = {};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 120;
    e.motion.y = 80;
    e.motion.xrel = -7;
    e.motion.yrel = 3;
    push(e);
    e = {};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = 1;
    e.wheel.preciseY = 1.5f;
    e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    push(e);
    const auto events = drain();
    ASSERT_GE(events.size(), 4u);
    const auto& button = std::get<MouseInput>(events[0]);
    EXPECT_EQ(button.button, MouseButton::right);
    EXPECT_TRUE(button.pressed);
    EXPECT_EQ(platform::mouse_button_key(button.button), "MouseRight");
    const auto& moved = std::get<CursorMoved>(events[1]);
    EXPECT_EQ(moved.x, 120.0);
    EXPECT_EQ(moved.y, 80.0);
    const auto& motion = std::get<MouseMotion>(events[2]);
    EXPECT_EQ(motion.dx, -7.0);
    EXPECT_EQ(motion.dy, 3.0);
    EXPECT_EQ(std::get<MouseWheel>(events[3]).y, -1.5f);  // flipped back
}

TEST_F(WindowTest, WindowEventRecords) {
    const Uint32 id = SDL_GetWindowID(window().sdl_window());
    for (Uint8 kind : {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_LEAVE, SDL_WINDOWEVENT_CLOSE}) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = id;
        e.window.event = kind;
        push(e);
    }
    const auto events = drain();
    ASSERT_GE(events.size(), 3u);
    EXPECT_FALSE(std::get<Focused>(events[0]).gained);
    EXPECT_TRUE(std::holds_alternative<CursorLeft>(events[1]));
    EXPECT_TRUE(std::holds_alternative<CloseRequested>(events[2]));
}

TEST_F(WindowTest, ResizeArrivesInPhysicalPixels) {
    SDL_SetWindowSize(window().sdl_window(), 800, 500);
    std::optional<Resized> resized;
    // The X server answers asynchronously; wait for its configure event.
    for (int i = 0; i < 300 && !resized; ++i) {
        for (const Event& e : drain()) {
            if (const auto* r = std::get_if<Resized>(&e)) resized = *r;
        }
        if (!resized) SDL_Delay(10);
    }
    ASSERT_TRUE(resized.has_value());
    EXPECT_EQ(resized->width, 800u);
    EXPECT_EQ(resized->height, 500u);
    EXPECT_EQ(window().size_in_pixels(), (std::pair<int, int>{800, 500}));
}

TEST_F(WindowTest, ReleaseUndoesEveryGrab) {
    const bool grabbed = window().grab_cursor();
    EXPECT_EQ(window().cursor_grab() != CursorGrab::none, grabbed);
    if (grabbed) {
        EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    }
    window().release_cursor();
    EXPECT_EQ(window().cursor_grab(), CursorGrab::none);
    EXPECT_FALSE(SDL_GetRelativeMouseMode());
    EXPECT_FALSE(SDL_GetWindowGrab(window().sdl_window()));
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

// [SECTION] Scale factor at creation ---------------------------------------------
//
// Runs after WindowTest has closed its window, so SDL opens the display again
// and reads the resource database set here.

// One display connection held for the whole run: Xvfb resets (and wipes the
// root window's properties) whenever its last client leaves.
Display* g_display = nullptr;

class HoldDisplay : public ::testing::Environment {
public:
    void SetUp() override { g_display = XOpenDisplay(nullptr); }
    void TearDown() override {
        if (g_display != nullptr) XCloseDisplay(g_display);
        g_display = nullptr;
    }
};
[[maybe_unused]] ::testing::Environment* const g_hold_display =
    ::testing::AddGlobalTestEnvironment(new HoldDisplay);

// Puts a resource database on the root window for as long as it lives.
class XResources {
public:
    explicit XResources(const char* text) {
        if (g_display == nullptr) return;
        XChangeProperty(g_display, DefaultRootWindow(g_display), XA_RESOURCE_MANAGER, XA_STRING, 8,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(text),
                        static_cast<int>(std::strlen(text)));
        XSync(g_display, 0);
    }
    ~XResources() {
        if (g_display == nullptr) return;
        XDeleteProperty(g_display, DefaultRootWindow(g_display), XA_RESOURCE_MANAGER);
        XSync(g_display, 0);
    }
    bool ok() const { return g_display != nullptr; }
};

TEST(WindowScale, CreatedAtLogicalSizeTimesScale) {
    ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "needs a fresh display connection";
    unsetenv("MIRT_SCALE_FACTOR");
    const XResources resources("Xft.antialias:\t1\nXft.dpi:\t144\n");
    ASSERT_TRUE(resources.ok());

    auto created = platform::Window::create(WindowConfig{"dpi", 640, 400});
    ASSERT_TRUE(created) << created.error();
    EXPECT_EQ(created->scale_factor(), 1.5);
    EXPECT_EQ(created->size_in_pixels(), (std::pair<int, int>{960, 600}));

    // The override wins over Xft.dpi.
    setenv("MIRT_SCALE_FACTOR", "2", 1);
    auto overridden = platform::Window::create(WindowConfig{"override", 640, 400});
    unsetenv("MIRT_SCALE_FACTOR");
    ASSERT_TRUE(overridden) << overridden.error();
    EXPECT_EQ(overridden->scale_factor(), 2.0);
    EXPECT_EQ(overridden->size_in_pixels(), (std::pair<int, int>{1280, 800}));
}

}  // namespace
