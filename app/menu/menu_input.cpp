// The pause menu's keys, pad and pointer.
#include "app/menu/menu_input.h"

#include <algorithm>
#include <variant>

#include "app/app.h"
#include "app/audio/ui_cues.h"
#include "app/hud/hud.h"
#include "app/menu/menu_actions.h"
#include "app/menu/menu_tabs.h"
#include "app/menu/pause_menu.h"
#include "app/platform/pad_buttons.h"
#include "app/platform/window.h"
#include "app/play/dezo_line.h"
#include "app/play/play_core.h"
#include "app/renderer/renderer.h"
#include "app/renderer/renderer_state.h"

namespace mirt::app::menu {

namespace {

// Hit kinds applied without the confirm cue.
constexpr std::uint8_t QUIET_KINDS[] = {21, 22, 23, 24, 26, 27, 33, 35};
constexpr float FOLLOW_MARGIN = 40.0f;
constexpr float FOLLOW_MIN = 8.0f;

bool quiet(const hud::HudAction& hit) {
    return std::find(std::begin(QUIET_KINDS), std::end(QUIET_KINDS), hit.tag) != std::end(QUIET_KINDS);
}

hud::Hud* hud_of(App& app) {
    if (!app.renderer) return nullptr;
    return renderer::state_of(*app.renderer).hud.get();
}

// The content's top and visible bottom for the current group.
std::pair<float, float> content_band(const hud::Hud& hud, std::uint32_t tab) {
    const float top = menu_group_tabs(menu_tab(tab).group).size() >= 2 ? 254.0f : 200.0f;
    return {top, top + std::max(hud.logical_height() - 70.0f - top, 0.0f)};
}

void open_changed(App& app, bool was_open) {
    if (app.pause_menu_open == was_open || !app.window) return;
    if (app.pause_menu_open) app.window->release_cursor();
}

}  // namespace

void handle_input(App& app) {
    if (!app.play) return;
    play::InputState& in = app.play->input;
    PauseMenu& m = pause_menu(app);
    const bool colony = colony_loaded(app);
    if (in.take_pressed("kaart")) {
        const bool was = app.pause_menu_open;
        toggle_tab(app, "map");
        open_changed(app, was);
    }
    if (in.take_pressed("klonen")) {
        if (!colony) {
            play::dezo_say(app, "No colony loaded. Pick one on the start screen. (no colony)", KLONEN_LINE_SECONDS);
        } else {
            const bool was = app.pause_menu_open;
            toggle_tab(app, "clones");
            open_changed(app, was);
        }
    }
    const bool previous_group = in.take_pressed("menu_groep_vorig");
    if (!app.pause_menu_open) {
        (void)in.take_pressed("menu_groep_volgend");
        (void)in.take_pressed("menu_confirm");
        return;
    }
    if (previous_group) m.step_group(-1, colony);
    if (in.take_pressed("menu_groep_volgend")) {
        (void)in.take_pressed("interactie");  // both sit on E
        m.step_group(+1, colony);
    }
    const std::string_view id = tab_id(m.tab);
    if (id == "missies" || id == "relaties") {
        std::uint32_t& row = id == "missies" ? m.missions_row : m.relations_row;
        if (in.take_pressed("vooruit") && row > 0) row -= 1;
        if (in.take_pressed("achteruit")) row += 1;
    }
    // The Inventory, Clones and Herbs pages take their own keys here once
    // they are part of the game; every other tab steps with left and right.
    if (in.take_pressed("rechts")) {
        m.step_tab(+1);
    } else if (in.take_pressed("links")) {
        m.step_tab(-1);
    }
    in.clear_all();
}

void apply_hit(App& app, const hud::HudAction& hit) {
    PauseMenu& m = pause_menu(app);
    switch (hit.tag) {
        case HIT_MENU_TAB: {
            const std::vector<std::string_view> groups = menu_group_list();
            if (hit.value < groups.size()) m.select_group(groups[hit.value], colony_loaded(app));
            return;
        }
        case HIT_MENU_SUB: {
            const std::vector<std::uint32_t> tabs = menu_group_tabs(menu_tab(m.tab).group);
            if (hit.value < tabs.size()) m.select_tab(tabs[hit.value]);
            return;
        }
        case HIT_MENU_CLOSE: close_menu(app); return;
        case HIT_MENU_ACTION: menu_action(app, hit.value); return;
        // The globe, the workshop view and the farm panel take their hits
        // with their pages.
        default: return;
    }
}

bool handle_controller(App& app, const std::optional<platform::PadReading>& pad, double dt) {
    return handle_controller(app, pad, dt, hud_of(app));
}

bool handle_controller(App& app, const std::optional<platform::PadReading>& pad, double dt, hud::Hud* hud) {
    PauseMenu& m = pause_menu(app);
    if (!m.pad_active) {
        m.pad_buttons.reset_all_held();
        m.pad_focus = {};
    } else if (m.tab != m.pad_last_tab) {
        m.pad_focus = {};
    }
    m.pad_active = true;
    m.pad_last_tab = m.tab;

    const platform::PadNav nav = m.pad_buttons.update(pad, dt);
    if (nav.any_input) app.pad_in_use = true;
    if (!pad) return false;
    const auto& p = nav.pressed;

    if (p[platform::PAD_B] || p[platform::PAD_Y] || p[platform::PAD_MENU]) {
        if (m.saves_list) {
            menu_action(app, CODE_LIST_BACK);
            return false;
        }
        close_menu(app);
        m.pad_focus = {};
        return true;
    }
    const std::uint32_t before = m.tab;
    const int groups = int(p[platform::PAD_RB]) - int(p[platform::PAD_LB]);
    const int tabs = int(p[platform::PAD_RT]) - int(p[platform::PAD_LT]);
    if (groups != 0) m.step_group(groups, colony_loaded(app));
    if (tabs != 0) m.step_tab(tabs);
    if (m.tab != before) {
        m.pad_focus = {};
        m.pad_last_tab = m.tab;
        return false;
    }
    // The Clones, Missions, Relations, Inventory, Herbs and World pages
    // steer the pad their own way once they are part of the game.
    if (hud) menu_pad_navigate(app, *hud, p[platform::PAD_A], nav.direction);
    return false;
}

void menu_pad_navigate(App& app, hud::Hud& hud, bool a_pressed, std::uint8_t direction) {
    PauseMenu& m = pause_menu(app);
    const std::vector<NavItem> items = menu_pad_targets(hud.hit_areas(), {});
    const std::uint8_t r = menu_nav_step(m.pad_focus, items, direction);
    if (r == platform::NAV_UP) m.scroll = std::max(m.scroll - static_cast<float>(SCROLL_STEP), 0.0f);
    if (r == platform::NAV_DOWN) m.scroll = std::min(m.scroll + static_cast<float>(SCROLL_STEP), m.max_scroll);
    if (items.empty() && r == platform::NAV_LEFT) m.step_tab(-1);
    if (items.empty() && r == platform::NAV_RIGHT) m.step_tab(+1);

    if (m.pad_focus.rect) {
        const auto [top, bottom] = content_band(hud, m.tab);
        const NavRect& f = *m.pad_focus.rect;
        if (f.y1 > bottom - 2.0f && m.scroll < m.max_scroll) {
            m.scroll = std::min(m.scroll + std::clamp(f.y1 - bottom + FOLLOW_MARGIN, FOLLOW_MIN,
                                                      static_cast<float>(SCROLL_STEP)),
                                m.max_scroll);
        } else if (f.y0 < top - 2.0f && m.scroll > 0.0f) {
            m.scroll = std::max(m.scroll - std::clamp(top - f.y0 + FOLLOW_MARGIN, FOLLOW_MIN,
                                                      static_cast<float>(SCROLL_STEP)),
                                0.0f);
        }
    }
    if (a_pressed && m.pad_focus.hit) {
        const hud::HudAction focus = *m.pad_focus.hit;
        if (!quiet(focus)) audio::play_ui_cue(app.audio, app.ui_sounds_requested, audio::UiCue::Confirm);
        apply_hit(app, focus);
    }
}

bool menu_window_event(App& app, const platform::Event& event) {
    if (!app.pause_menu_open) return false;
    return std::visit(
        [&](const auto& e) -> bool {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, platform::CursorMoved>) {
                app.cursor_pos = std::array<double, 2>{e.x, e.y};
                app.pad_in_use = false;
                return true;
            } else if constexpr (std::is_same_v<E, platform::CursorLeft>) {
                app.cursor_pos.reset();
                return true;
            } else if constexpr (std::is_same_v<E, platform::MouseInput>) {
                if (e.button != platform::MouseButton::left || !e.pressed) return true;
                hud::Hud* hud = hud_of(app);
                if (!hud || !hud->hover()) return true;
                const hud::HudAction hit = *hud->hover();
                if (!quiet(hit)) audio::play_ui_cue(app.audio, app.ui_sounds_requested, audio::UiCue::Confirm);
                apply_hit(app, hit);
                return true;
            } else if constexpr (std::is_same_v<E, platform::MouseWheel>) {
                PauseMenu& m = pause_menu(app);
                if (m.tab == TAB_MAP) return true;
                m.scroll = std::clamp(m.scroll + e.y * static_cast<float>(-WHEEL_LINE), 0.0f, m.max_scroll);
                return true;
            } else {
                return false;
            }
        },
        event);
}

}  // namespace mirt::app::menu
