// The title screen in a real window on a virtual X display: keys, mouse and a
// virtual pad through SDL's queue move through the menu; a resize reaches the
// surface; a close request ends the loop without a save. The built game's
// title screenshot run is checked end to end.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/app_world.h"
#include "app/menu/menu_tabs.h"
#include "app/menu/pause_menu.h"
#include "app/play/play_core.h"
#include "app/hud/hud.h"
#include "app/platform/events.h"
#include "app/platform/window.h"
#include "app/renderer/renderer.h"
#include "app/tests/support/fixtures.h"
#include "app/tests/support/log_setup.h"
#include "app/title/title.h"
#include "app/title/title_start.h"
#include "app/storage.h"
#include "desktop/save_slot.h"
#include "desktop/slots.h"
#include "save/json.h"
#include "save/save_doc.h"
#include "desktop/data_dir.h"

namespace {

namespace fs = std::filesystem;
namespace app = mirt::app;
namespace platform = mirt::app::platform;
namespace title = mirt::app::title;
using mirt::app::hud::HudAction;

const std::vector<const char*> CLEARED = {"MIRT_DEMO", "MIRT_SLOT", "MIRT_HEADLESS", "MIRT_OPEN_SLOT",
                                          "MIRT_TITLE_SHOT", "MIRT_SCALE_FACTOR", "MIRT_METROPOOL"};

class TitleScreen : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir_.path() / "data");
        ASSERT_TRUE(mirt::desktop::save_fullscreen(dir_.path() / "data", false));
        env_.set("MIRT_DATA_DIR", (dir_.path() / "data").c_str());
        env_.set("HOME", dir_.path().c_str());
        for (const char* name : CLEARED) env_.set(name, nullptr);
        app_ = app::app_new(mirt::desktop::data_dir());
        ASSERT_TRUE(app_->title);
        app::resumed(*app_, loop_);
        ASSERT_TRUE(app_->window && app_->renderer);
        events();
        app_->frame();  // the loading stages
        app_->frame();  // the first drawn title frame
    }

    title::TitleState& state() { return *app_->title; }

    // Drains SDL's queue into the window-event handler.
    void events() {
        std::vector<platform::Event> out;
        pump_.poll(out);
        for (const platform::Event& e : out) {
            if (std::holds_alternative<platform::MouseMotion>(e)) continue;
            app::window_event(*app_, loop_, e);
        }
    }

    void push(SDL_Event e) {
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        events();
        app_->frame();
    }

    // Resizes the window (logical pixels) and waits until the renderer's
    // surface has the window's new size.
    void resize_to(int w, int h) {
        const double scale = app_->window->scale_factor();
        const int pw = static_cast<int>(w * scale);
        const int ph = static_cast<int>(h * scale);
        SDL_SetWindowSize(app_->window->sdl_window(), pw, ph);
        for (int i = 0; i < 100; ++i) {
            SDL_Delay(20);
            events();
            const auto size = app_->renderer->output_size();
            if (app_->window->size_in_pixels() == std::pair{pw, ph} &&
                size.width == static_cast<std::uint32_t>(pw) && size.height == static_cast<std::uint32_t>(ph)) {
                break;
            }
        }
        app_->frame();
    }

    Uint32 window_id() { return SDL_GetWindowID(app_->window->sdl_window()); }

    // The window manager's close button, through SDL's queue.
    void close_request() {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_CLOSE;
        e.window.windowID = window_id();
        ASSERT_EQ(SDL_PushEvent(&e), 1);
        events();
    }

    void key(SDL_Scancode scancode) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.windowID = window_id();
        e.key.state = SDL_PRESSED;
        e.key.keysym.scancode = scancode;
        push(e);
    }

    void wheel(float lines) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.windowID = window_id();
        e.wheel.y = static_cast<Sint32>(lines);
        e.wheel.preciseY = lines;
        push(e);
    }

    // The centre of the last drawn area of `key`, in physical pixels.
    std::optional<std::pair<int, int>> centre_of(const HudAction& key) {
        const auto& areas = app_->renderer->hud->hit_areas();
        const auto it = std::find_if(areas.begin(), areas.end(), [&](const auto& a) { return a.action == key; });
        if (it == areas.end()) return std::nullopt;
        const double scale = app_->window->scale_factor();
        return std::pair{static_cast<int>(0.5 * (it->x0 + it->x1) * scale),
                         static_cast<int>(0.5 * (it->y0 + it->y1) * scale)};
    }

    void click_at(int x, int y) {
        SDL_Event move{};
        move.type = SDL_MOUSEMOTION;
        move.motion.windowID = window_id();
        move.motion.x = x;
        move.motion.y = y;
        push(move);
        SDL_Event down{};
        down.type = SDL_MOUSEBUTTONDOWN;
        down.button.windowID = window_id();
        down.button.button = SDL_BUTTON_LEFT;
        down.button.state = SDL_PRESSED;
        push(down);
    }

    mirt::test::TempDir dir_{"mirt-title"};
    mirt::test::EnvScope env_;
    std::unique_ptr<app::App> app_;
    app::EventLoop loop_;
    platform::EventPump pump_;
};

TEST_F(TitleScreen, OpensTitledWithThePrompt) {
    EXPECT_STREQ(SDL_GetWindowTitle(app_->window->sdl_window()), "K3STRO");
    EXPECT_TRUE(state().press_any_button);
    EXPECT_EQ(state().scroll_max, 0.0f);
}

TEST_F(TitleScreen, KeysAndWheelScrollTheColumn) {
    resize_to(1000, 600);
    key(SDL_SCANCODE_SPACE);  // dismisses the prompt only
    ASSERT_FALSE(state().press_any_button);
    EXPECT_EQ(state().scroll, 0.0f);
    app_->frame();
    const float max = state().scroll_max;
    ASSERT_GT(max, 200.0f) << "a 900-pixel window cannot show every entry";

    struct Step {
        const char* input;
        SDL_Scancode scancode;  // SDL_SCANCODE_UNKNOWN: a wheel turn of `lines`
        float lines;
        float scroll;
    };
    const Step steps[] = {
        {"ArrowDown", SDL_SCANCODE_DOWN, 0.0f, 80.0f},
        {"KeyS", SDL_SCANCODE_S, 0.0f, 160.0f},
        {"ArrowUp", SDL_SCANCODE_UP, 0.0f, 80.0f},
        {"End", SDL_SCANCODE_END, 0.0f, max},
        {"KeyW", SDL_SCANCODE_W, 0.0f, max - 80.0f},
        {"Home", SDL_SCANCODE_HOME, 0.0f, 0.0f},
        {"KeyW at the top", SDL_SCANCODE_W, 0.0f, 0.0f},
        {"wheel toward the user", SDL_SCANCODE_UNKNOWN, -1.0f, 70.0f},
        {"wheel away", SDL_SCANCODE_UNKNOWN, 2.0f, 0.0f},
        {"KeyA does nothing", SDL_SCANCODE_A, 0.0f, 0.0f},
    };
    for (const Step& step : steps) {
        if (step.scancode == SDL_SCANCODE_UNKNOWN) {
            wheel(step.lines);
        } else {
            key(step.scancode);
        }
        EXPECT_FLOAT_EQ(state().scroll, step.scroll) << step.input;
    }
}

TEST_F(TitleScreen, ClicksChooseTheEntryUnderThePointer) {
    // In the prompt state there is no entry to hit; the click only dismisses.
    click_at(10, 10);
    ASSERT_FALSE(state().press_any_button);
    EXPECT_FALSE(state().chosen);
    app_->frame();

    const HudAction targets[] = {{title::TITLE_NEW_GAME, 0, 0},
                                 {title::TITLE_TEMPLE, 0, 1},
                                 {title::TITLE_METROPOOL, 0, 0}};
    for (const HudAction& target : targets) {
        const auto centre = centre_of(target);
        ASSERT_TRUE(centre) << "entry " << int(target.tag);
        click_at(centre->first, centre->second);
        ASSERT_TRUE(state().chosen);
        EXPECT_EQ(*state().chosen, target) << "entry " << int(target.tag);
    }
    // A click beside the column chooses nothing new.
    state().chosen.reset();
    click_at(4, 4);
    EXPECT_FALSE(state().chosen);
}

// A virtual controller with the standard buttons and axes.
class VirtualPad {
public:
    VirtualPad() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1;
        desc.name = "mirt test pad";
        index_ = SDL_JoystickAttachVirtualEx(&desc);
        if (index_ >= 0) joystick_ = SDL_JoystickOpen(index_);
    }
    ~VirtualPad() {
        if (joystick_) SDL_JoystickClose(joystick_);
        if (index_ >= 0) SDL_JoystickDetachVirtual(index_);
    }
    bool ok() const { return joystick_ != nullptr; }
    void set(SDL_GameControllerButton button, bool down) {
        SDL_JoystickSetVirtualButton(joystick_, button, down ? 1 : 0);
    }

private:
    int index_ = -1;
    SDL_Joystick* joystick_ = nullptr;
};

TEST_F(TitleScreen, VirtualPadDismissesMovesAndChooses) {
    VirtualPad pad;
    ASSERT_TRUE(pad.ok()) << SDL_GetError();
    for (int i = 0; i < 20 && (!app_->gamepad || app_->gamepad->count() == 0); ++i) {
        SDL_Delay(10);
        events();
    }
    ASSERT_TRUE(app_->gamepad && app_->gamepad->count() == 1);

    // One press and release of a button, each followed by a frame.
    const auto tap = [&](SDL_GameControllerButton button) {
        pad.set(button, true);
        events();
        app_->frame();
        pad.set(button, false);
        events();
        app_->frame();
    };

    tap(SDL_CONTROLLER_BUTTON_B);
    ASSERT_FALSE(state().press_any_button);
    EXPECT_TRUE(app_->pad_in_use);
    EXPECT_FALSE(state().chosen);

    struct Step {
        SDL_GameControllerButton button;
        std::optional<HudAction> focus;
        std::optional<HudAction> chosen;
    };
    const HudAction new_game{title::TITLE_NEW_GAME, 0, 0};
    const HudAction ice{title::TITLE_TEMPLE, 0, 1};
    const HudAction desert{title::TITLE_TEMPLE, 0, 0};
    const HudAction cathedral{title::TITLE_TEMPLE, 0, 4};
    // The first entry took the focus on the frame after the prompt went.
    EXPECT_EQ(state().pad_focus.hit, new_game);
    const Step steps[] = {
        {SDL_CONTROLLER_BUTTON_A, new_game, new_game},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, ice, new_game},  // the nearest of the temple row
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, desert, new_game},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, desert, new_game},  // nothing further left
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, cathedral, new_game},
        {SDL_CONTROLLER_BUTTON_A, cathedral, cathedral},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, ice, cathedral},  // the nearest centre above
    };
    int n = 0;
    for (const Step& step : steps) {
        tap(step.button);
        EXPECT_EQ(state().pad_focus.hit, step.focus) << "step " << n;
        EXPECT_EQ(state().chosen, step.chosen) << "step " << n;
        ++n;
    }
}

TEST_F(TitleScreen, ResizeReconfiguresTheSurface) {
    const auto before = app_->renderer->output_size();
    resize_to(800, 500);
    const auto [w2, h2] = app_->window->size_in_pixels();
    EXPECT_NE(before.width, static_cast<std::uint32_t>(w2));
    EXPECT_EQ(app_->renderer->output_size().width, static_cast<std::uint32_t>(w2));
    EXPECT_EQ(app_->renderer->output_size().height, static_cast<std::uint32_t>(h2));
    app_->frame();
    EXPECT_FLOAT_EQ(app_->renderer->hud->logical_width(),
                    static_cast<float>(w2 / app_->window->scale_factor()));
}

TEST_F(TitleScreen, CloseRequestEndsTheLoopWithoutASave) {
    close_request();
    EXPECT_TRUE(loop_.exit_asked);
    EXPECT_FALSE(fs::exists(dir_.path() / "data" / "saves"));
}

TEST_F(TitleScreen, AFailedBootBringsTheTitleBackOnANewRenderer) {
    // A template world for the new slot.
    const fs::path assets = dir_.path() / "assets";
    mirt::test::write_file(assets / "save.json", R"({"cfg":{},"runtime":{}})");
    for (std::string_view name : mirt::desktop::WORLD_FILES) mirt::test::write_file(assets / name, "w");
    env_.set("MIRT_ASSETS", assets.c_str());
    ASSERT_TRUE(app_->title_scene);

    mirt::test::ensure_logger();
    bool booted = false;
    const std::string log = mirt::test::capture_stderr([&] {
        title::start_game_with(*app_, "game-1", "Game 1",
                               [&](std::unique_ptr<app::renderer::Renderer> r, float) -> mirt::app::boot::BootResult {
                                   booted = r != nullptr;
                                   return mirt::core::Err("the world fell apart");
                               });
    });
    EXPECT_TRUE(booted) << "the boot gets the title's renderer";
    EXPECT_NE(log.find("laden mislukt: the world fell apart"), std::string::npos) << log;
    ASSERT_TRUE(app_->title);
    ASSERT_TRUE(app_->renderer) << "a new renderer for the window";
    EXPECT_FALSE(app_->title_scene);
    EXPECT_FALSE(state().scene_loaded);
    EXPECT_EQ(state().error, "the world fell apart");

    // The next frame runs the loading stages on the new renderer, the one
    // after draws the menu with the message.
    app_->frame();
    EXPECT_TRUE(app_->title_scene);
    app_->frame();
    const auto size = app_->renderer->output_size();
    const auto [w, h] = app_->window->size_in_pixels();
    EXPECT_EQ(size.width, static_cast<std::uint32_t>(w));
    EXPECT_EQ(size.height, static_cast<std::uint32_t>(h));
}

// The title over a data folder holding "game-1" and "game-3", with the
// template world of the build.
class NewGameFromTitle : public TitleScreen {
protected:
    void SetUp() override {
        const fs::path assets = fs::path(MIRT_EXE).parent_path() / "assets";
        env_.set("MIRT_ASSETS", assets.c_str());
        env_.set("MIRT_MEM_GUARD_PCT", "0");
        const fs::path saves = dir_.path() / "data" / "saves";
        fs::create_directories(saves);
        for (const char* id : {"game-1", "game-3"}) {
            ASSERT_TRUE(mirt::desktop::SaveSlot::create_from_template(saves, id, assets, {}, std::nullopt,
                                                                       app::storage::BUILD_TAG, true));
        }
        TitleScreen::SetUp();
    }
};

TEST_F(NewGameFromTitle, NewGameOpensTheNextFreeSlotAndItsSaveReadsBack) {
    ASSERT_EQ(state().new_slot.id, "game-2");
    key(SDL_SCANCODE_SPACE);  // past the prompt
    app_->frame();
    const auto centre = centre_of({title::TITLE_NEW_GAME, 0, 0});
    ASSERT_TRUE(centre);
    click_at(centre->first, centre->second);
    ASSERT_FALSE(app_->title) << "the click started the game";
    EXPECT_EQ(app::storage::open_slot_id(), "game-2");
    ASSERT_TRUE(app_->save_doc);
    for (int i = 0; i < 3; ++i) app_->frame();

    close_request();
    EXPECT_TRUE(loop_.exit_asked);

    // The stored document reads back and writes out the same text.
    const fs::path file = dir_.path() / "data" / "saves" / "game-2" / "save.json";
    const auto stored = mirt::save::json::read(mirt::test::read_file(file));
    ASSERT_TRUE(stored);
    const mirt::save::json::Value* data = stored.value().find("data");
    ASSERT_TRUE(data);
    ASSERT_NE(data->find("name"), nullptr);
    EXPECT_EQ(*data->find("name")->as_string(), "Game 2");
    const auto doc = mirt::save::Save::from_json_value(*data);
    ASSERT_TRUE(doc) << doc.error();
    EXPECT_EQ(doc->write_json(), app_->save_doc->write_json());
    const auto again = mirt::save::Save::read(doc->write_json());
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(again->write_json(), doc->write_json());
}

// [SECTION] The built game

// A failed boot gives its slot back: the title comes back and the next
// start opens a slot and plays, holding that slot's lock.
TEST_F(NewGameFromTitle, AStartAfterAFailedBootPlays) {
    mirt::test::ensure_logger();
    (void)mirt::test::capture_stderr([&] {
        title::start_game_with(*app_, "game-1", std::nullopt,
                               [](std::unique_ptr<app::renderer::Renderer>, float) -> mirt::app::boot::BootResult {
                                   return mirt::core::Err("the world fell apart");
                               });
    });
    ASSERT_TRUE(app_->title);
    EXPECT_EQ(state().error, "the world fell apart");
    EXPECT_EQ(app::storage::open_slot_id(), std::nullopt) << "the failed start keeps no slot";
    app_->frame();  // the loading stages on the new renderer
    app_->frame();

    title::start_game(*app_, "game-1", std::nullopt);
    ASSERT_FALSE(app_->title) << (app_->title && app_->title->error ? *app_->title->error : "");
    EXPECT_EQ(app::storage::open_slot_id(), "game-1");
    ASSERT_TRUE(app_->save_doc);
    app_->frame();
    const auto second = app::storage::open_slot(mirt::desktop::data_dir(), "game-3", std::nullopt, true);
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error(), "save is already open");
}

// Play in a new game with the pause menu's helpers: past the title, the
// menu's entrances skipped, and captures into MIRT_TEST_SHOT_DIR (the
// test's folder without it).
class PauseMenuInPlay : public NewGameFromTitle {
protected:
    void SetUp() override {
        NewGameFromTitle::SetUp();
        if (HasFatalFailure()) return;
        key(SDL_SCANCODE_SPACE);
        app_->frame();
        const auto entry = centre_of({title::TITLE_NEW_GAME, 0, 0});
        ASSERT_TRUE(entry);
        click_at(entry->first, entry->second);
        ASSERT_FALSE(app_->title);
        for (int i = 0; i < 3; ++i) app_->frame();
        ASSERT_FALSE(app_->pause_menu_open);
    }

    // Past the menu's entrances: the HUD runs on the play clock, moved on
    // by a second between two frames.
    void settle() {
        app_->frame();
        app_->play->play_clock += 1.0;
        app_->frame();
    }

    fs::path capture(std::string_view name) {
        const char* dir = std::getenv("MIRT_TEST_SHOT_DIR");
        const fs::path shot = fs::path(dir ? dir : dir_.path().c_str()) / name;
        app_->shot_request = app::ShotRequest{shot.string(), app_->frame_counter + 1};
        app_->frame();
        app_->shot_request.reset();
        app_->exit_requested = false;
        return shot;
    }

    fs::path slot_file() const { return dir_.path() / "data" / "saves" / "game-2" / "save.json"; }
};

// In play, Escape opens the pause menu on the Game page; its "Save" button,
// clicked, writes the slot and says so; a save that fails shows the failure
// and leaves the file as it was. The open menu is captured.
TEST_F(PauseMenuInPlay, EscapeOpensTheGamePageWhoseSaveWritesTheSlot) {
    key(SDL_SCANCODE_ESCAPE);
    ASSERT_TRUE(app_->pause_menu_open);
    EXPECT_EQ(app_->pause_menu->tab, app::menu::TAB_SPEL);
    settle();

    const std::string before = mirt::test::read_file(slot_file());
    app_->play->autosave_timer = 30.0;
    const HudAction save{app::menu::HIT_MENU_ACTION, 0, 1};
    auto button = centre_of(save);
    ASSERT_TRUE(button) << "Save is offered with a slot open";
    click_at(button->first, button->second);
    ASSERT_TRUE(app_->play->dezo_line);
    EXPECT_EQ(app_->play->dezo_line->text, "Saved.");
    EXPECT_FALSE(app_->save_error);
    EXPECT_LT(app_->play->autosave_timer, 1.0) << "the page says \"Just saved\"";
    EXPECT_NE(mirt::test::read_file(slot_file()), before);
    EXPECT_TRUE(app_->pause_menu_open);
    EXPECT_TRUE(fs::is_regular_file(capture("pause-menu.png")));

    // A save that fails: the slot holds a file of a newer format.
    constexpr const char* FORMAT_3 = R"({"format":3,"worldFormat":1,"data":{"cfg":{},"runtime":{}}})";
    mirt::test::write_file(slot_file(), FORMAT_3);
    button = centre_of(save);
    ASSERT_TRUE(button);
    click_at(button->first, button->second);
    ASSERT_TRUE(app_->save_error);
    EXPECT_TRUE(app_->save_error->starts_with("Save failed: ")) << *app_->save_error;
    EXPECT_EQ(app_->play->dezo_line->text, "Saving failed. Nothing's lost. Try again from the pause menu.");
    EXPECT_EQ(mirt::test::read_file(slot_file()), FORMAT_3) << "nothing lost";
}

// "Load game" lists the saves with the open one first and unclickable;
// Resume closes the menu and the pad's Menu button opens it again, its
// focus on the top control.
TEST_F(PauseMenuInPlay, TheSavesListAndThePadsMenuButton) {
    key(SDL_SCANCODE_ESCAPE);
    ASSERT_TRUE(app_->pause_menu_open);
    settle();
    const auto load = centre_of({app::menu::HIT_MENU_ACTION, 0, 4});
    ASSERT_TRUE(load);
    click_at(load->first, load->second);
    ASSERT_TRUE(app_->pause_menu->saves_list);
    ASSERT_EQ(app_->pause_menu->saves_list->size(), 3u);
    EXPECT_TRUE((*app_->pause_menu->saves_list)[0].current);
    settle();
    EXPECT_FALSE(centre_of({app::menu::HIT_MENU_ACTION, 0, 1000})) << "the open slot takes no click";
    EXPECT_TRUE(centre_of({app::menu::HIT_MENU_ACTION, 0, 1001}));
    if (std::getenv("MIRT_TEST_SHOT_DIR")) (void)capture("pause-menu-saves.png");
    const auto back = centre_of({app::menu::HIT_MENU_ACTION, 0, 10});
    ASSERT_TRUE(back);
    click_at(back->first, back->second);
    EXPECT_FALSE(app_->pause_menu->saves_list);
    settle();

    const auto resume = centre_of({app::menu::HIT_MENU_ACTION, 0, 0});
    ASSERT_TRUE(resume);
    click_at(resume->first, resume->second);
    ASSERT_FALSE(app_->pause_menu_open);
    VirtualPad pad;
    ASSERT_TRUE(pad.ok()) << SDL_GetError();
    for (int i = 0; i < 50 && (!app_->gamepad || app_->gamepad->count() == 0); ++i) {
        SDL_Delay(10);
        events();
    }
    ASSERT_TRUE(app_->gamepad && app_->gamepad->count() == 1);
    app_->frame();
    pad.set(SDL_CONTROLLER_BUTTON_START, true);
    events();
    app_->frame();
    EXPECT_TRUE(app_->pause_menu_open) << "the Menu button in play opens the pause menu";
    EXPECT_EQ(app_->pause_menu->tab, app::menu::TAB_SPEL);
    pad.set(SDL_CONTROLLER_BUTTON_START, false);
    events();
    settle();
    EXPECT_TRUE(app_->pause_menu_open) << "letting go keeps it open";
    EXPECT_TRUE(app_->pad_in_use);
    EXPECT_EQ(app_->pause_menu->pad_focus.hit, (HudAction{app::menu::HIT_MENU_ACTION, 0, 0}));
    if (std::getenv("MIRT_TEST_SHOT_DIR")) (void)capture("pause-menu-pad.png");
}

TEST(TitleScreenshot, TheGameWritesItsTitleAndExitsZero) {
    const mirt::test::TempDir dir("mirt-title-shot");
    const fs::path data = dir.path() / "data";
    fs::create_directories(data);
    const std::string shot = (dir.path() / "title.png").native();
    std::vector<mirt::test::EnvVar> env = {{"MIRT_DATA_DIR", data.c_str()},
                                           {"HOME", dir.path().c_str()},
                                           {"MIRT_MEM_GUARD_PCT", "0"}};
    for (const char* name : CLEARED) env.emplace_back(name, nullptr);
    const std::string value = shot + ":2";
    env.emplace_back("MIRT_TITLE_SHOT", value.c_str());
    const mirt::test::ChildResult run = mirt::test::run_child(env, [] {
        char* argv[] = {const_cast<char*>(MIRT_EXE), nullptr};
        ::execv(MIRT_EXE, argv);
        return 127;
    });
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("titelscherm geschreven: " + shot), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(data / "saves"));

    const auto image = mirt::test::read_png(shot);
    ASSERT_TRUE(image) << image.error();
    const auto luma = [&](std::uint32_t x, std::uint32_t y) {
        const std::size_t i = 4 * (static_cast<std::size_t>(y) * image->width + x);
        return (image->pixels[i] + image->pixels[i + 1] + image->pixels[i + 2]) / 3;
    };
    // The planet lies under the whole picture: its lower half is lit ground,
    // not the near-black of an empty frame.
    long sum = 0;
    for (std::uint32_t y = image->height / 2; y < image->height; y += 8) {
        for (std::uint32_t x = 0; x < image->width; x += 8) sum += luma(x, y);
    }
    const long samples = static_cast<long>((image->height / 2 + 7) / 8) * ((image->width + 7) / 8);
    EXPECT_GT(sum / samples, 40);
    // The wordmark's white letters stand in the menu column on the left.
    int bright = 0;
    for (std::uint32_t y = image->height / 10; y < image->height / 4; ++y) {
        for (std::uint32_t x = 0; x < image->width / 2; ++x) bright += luma(x, y) > 225 ? 1 : 0;
    }
    EXPECT_GT(bright, 500);
    EXPECT_NE(run.err.find("titelshot geladen in"), std::string::npos);
}

}  // namespace
