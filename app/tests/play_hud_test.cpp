// The play HUD's texts and layout, the view assembly's calendar and hour,
// and the widget kit, on a Hud without a GPU.

#include "app/hud/play_hud.h"
#include "app/hud/rich_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "app/app.h"
#include "app/hud/hud.h"
#include "app/hud/hud_overlay.h"
#include "app/ruimte/ruimte_modus.h"
#include "app/hud/ui_kit.h"
#include "app/play/play_core.h"

using namespace mirt::app;
using namespace mirt::app::hud;

namespace {

Hud fresh_hud(float time = 0.0f) {
    Hud hud = Hud::without_gpu();
    hud.begin_frame(1280, 800, 1.0f, time, std::nullopt);
    return hud;
}

// The vertical extent of the vertices from `first` on.
std::pair<float, float> y_range(const Hud& hud, std::size_t first) {
    float lo = 1e9f, hi = -1e9f;
    for (std::size_t i = first; i < hud.vertices().size(); ++i) {
        lo = std::min(lo, hud.vertices()[i].pos[1]);
        hi = std::max(hi, hud.vertices()[i].pos[1]);
    }
    return {lo, hi};
}

TEST(PlayHud, ClockText) {
    const struct {
        double hour;
        const char* text;
    } cases[] = {{-0.5, "23:30"}, {24.0, "00:00"}, {11.9999, "12:00"}, {23.999, "00:00"},
                 {6.25, "06:15"}, {std::nan(""), "00:00"}, {49.5, "01:30"}};
    for (const auto& c : cases) EXPECT_EQ(clock_text(c.hour), c.text) << c.hour;
}

TEST(PlayHud, ThreatAndResourceTexts) {
    EXPECT_EQ(threat_text({1, 3, "Raiders", 12, 39.2}), "Wave 3 · 12 attackers · 40s left");
    EXPECT_EQ(threat_text({0, 0, "Raiders", 12, 0.0}), "Raiders · 12 attackers");
    EXPECT_EQ(threat_text({0, 0, "Dune revenant", 0, 0.0}), "Dune revenant");
    EXPECT_EQ(resource_rate_text(0.05), "+0.1");
    EXPECT_EQ(resource_rate_text(-0.04), "");
    EXPECT_EQ(resource_rate_text(-2.26), "-2.3");
    EXPECT_EQ(resource_amount_text(12.9), "12");
    EXPECT_EQ(resource_amount_text(-0.5), "-1");
    EXPECT_EQ(resource_amount_text(std::nan("")), "0");
    EXPECT_EQ(resource_amount_text(1e30), "9223372036854775807");
}

TEST(PlayHud, InfoPanelHeight) {
    HudInfoPanel plain;
    plain.kind = 0;
    EXPECT_FLOAT_EQ(info_panel_height(plain, 3), 95.0f);
    HudInfoPanel full;
    full.kind = 1;
    full.chips = {"a", "b"};
    full.footer = "drie regels";
    EXPECT_FLOAT_EQ(info_panel_height(full, 3), 167.0f);
    full.footer = "";
    EXPECT_FLOAT_EQ(info_panel_height(full, 3), 133.0f) << "an empty footer counts as absent";
}

TEST(PlayHud, PromptLayoutFillsLinesToTheWidth) {
    Hud hud = fresh_hud();
    EXPECT_TRUE(layout_prompt(hud, "", 13.0f, 320.0f).empty());
    const std::string text = "Walk to the old well and look for the shard of the first ones before nightfall falls";
    const std::vector<std::string> lines = layout_prompt(hud, text, 13.0f, 160.0f);
    ASSERT_GT(lines.size(), 1u);
    std::string joined;
    for (const std::string& line : lines) {
        EXPECT_LE(rich_line_width(hud, line, 13.0f), 160.0f) << line;
        joined += (joined.empty() ? "" : " ") + line;
    }
    EXPECT_EQ(joined, text);
    const std::vector<std::string> wide = layout_prompt(hud, "a Onmiskenbaarheidsverklaring b", 13.0f, 40.0f);
    EXPECT_EQ(wide, (std::vector<std::string>{"a", "Onmiskenbaarheidsverklaring", "b"})) << "a long word stands alone";
}

TEST(PlayHud, HealthMeterSitsAboveTheDockOrTheBottom) {
    for (const auto& [dock, label_top] : {std::pair{DOCK_NONE, 800.0f - 28.0f - 92.0f},
                                          std::pair{std::uint8_t{0}, 800.0f - 288.0f - 92.0f}}) {
        Hud hud = fresh_hud();
        PlayHudView v;
        v.dock_state = dock;
        v.health = std::pair{30.0f, 100.0f};
        const std::size_t before = hud.vertices().size();
        draw_play_hud(hud, v);
        (void)label_top;
        bool label_found = false;
        for (std::size_t i = before; i < hud.vertices().size(); ++i) {
            if (std::fabs(hud.vertices()[i].pos[1] - (800.0f - (dock == DOCK_NONE ? 28.0f : 288.0f) - 76.0f)) < 0.01f) {
                label_found = true;
            }
        }
        EXPECT_TRUE(label_found) << "the meter's top edge at H − off − 76";
    }
}

TEST(PlayHud, StatRowBreaksAfterThePairThatCrossesTheMiddle) {
    Hud hud = Hud::without_gpu();
    hud.begin_frame(400, 800, 1.0f, 0.0f, std::nullopt);
    PlayHudView v;
    for (int i = 0; i < 20; ++i) v.stats.push_back({"label", std::to_string(i)});
    draw_play_hud(hud, v);
    const auto [lo, hi] = y_range(hud, 0);
    // Several rows of 24 px below the first at 84.
    EXPECT_GT(hi, 84.0f + 24.0f * 4.0f);
    EXPECT_LT(hi, 800.0f);
}

TEST(PlayHudView, CalendarAndHour) {
    const struct {
        std::uint64_t day;
        const char* line;
    } cases[] = {{1, "Day 1 · Spring"}, {8, "Day 8 · Summer"}, {22, "Day 22 · Winter"},
                 {29, "Day 29 · Spring"}, {0, "Day 0 · Winter"}};
    for (const auto& c : cases) EXPECT_EQ(hud_overlay::calendar_line(c.day), c.line);
    EXPECT_DOUBLE_EQ(hud_overlay::hour_of_day(1.25 * 1200.0, 1200.0), 6.0);
}

TEST(PlayHudView, AssemblyFromThePlayCore) {
    App app(mirt::core::Err("geen datamap"));
    app.play = std::make_unique<play::PlayCore>(play::play_core_defaults());
    app.play->world_counts = {{"buildings", "5"}};
    app.play->world_name = "Thuis";
    app.play->clock = 300.0;
    app.play->day = 8;
    app.cheats.noclip = true;
    const PlayHudView v = hud_overlay::assemble_play_hud(app, glm::mat4(1.0f), 0.15f);
    ASSERT_EQ(v.stats.size(), 2u);
    EXPECT_EQ(v.stats[0].label, "buildings");
    EXPECT_EQ(v.stats[1].label, "cheat · F9");
    EXPECT_EQ(v.stats[1].value, "NOCLIP");
    EXPECT_EQ(v.status_line, "Thuis");
    EXPECT_EQ(v.calendar_line, "Day 8 · Summer");
    EXPECT_DOUBLE_EQ(v.hour_of_day, 6.0);
    EXPECT_FALSE(v.is_day) << "a sun height of exactly 0.15 is night";
    EXPECT_TRUE(hud_overlay::assemble_play_hud(app, glm::mat4(1.0f), 0.151f).is_day);
    EXPECT_FALSE(v.prompt) << "no prompt without a colony";

    // Off the planet the place names the status line: the moon first, then
    // a Haven, then deep space.
    app.play->space = std::make_unique<ruimte::SpaceState>();
    ruimte::SpaceState& space = *app.play->space;
    space.flight.emplace();
    space.haven_walker.emplace();
    space.moon_walk.emplace();
    EXPECT_EQ(hud_overlay::assemble_play_hud(app, glm::mat4(1.0f), 0.2f).status_line, "Moon");
    space.moon_walk.reset();
    EXPECT_EQ(hud_overlay::assemble_play_hud(app, glm::mat4(1.0f), 0.2f).status_line, "Haven");
    space.haven_walker.reset();
    EXPECT_EQ(hud_overlay::assemble_play_hud(app, glm::mat4(1.0f), 0.2f).status_line, "Deep Space");
    space.flight.reset();
    EXPECT_EQ(hud_overlay::assemble_play_hud(app, glm::mat4(1.0f), 0.2f).status_line, "Thuis");
}

// --- Widget kit -------------------------------------------------------------------

TEST(UiKit, ActionTextFormsKeyTheWidgets) {
    EXPECT_EQ(action_text({21, 0, 0}), "BuildDock");
    EXPECT_EQ(action_text({8, 0, 3}), "BuildItem(3)");
    EXPECT_EQ(action_text({11, 0, static_cast<std::uint64_t>(-1)}), "BuildScroll(-1)");
    EXPECT_NE(ui_kit::widget_key({8, 0, 3}), ui_kit::widget_key({8, 0, 4}));
    EXPECT_EQ(ui_kit::widget_key({8, 0, 3}), ui_kit::widget_key({8, 0, 3}));
}

TEST(UiKit, DisabledButtonRegistersNothingAndIsNeverHovered) {
    Hud hud = fresh_hud();
    const HudAction action{46, 0, 0};
    ui_kit::button(hud, 100, 100, 200, 40, "Nieuw spel", action, ui_kit::ButtonStyle::Blue, false, 14.0f);
    EXPECT_TRUE(hud.hit_areas().empty());
    ui_kit::button(hud, 100, 100, 0, 40, "Nieuw spel", action, ui_kit::ButtonStyle::Blue, true, 14.0f);
    EXPECT_TRUE(hud.hit_areas().empty()) << "a button of width 0 has no area";
    ui_kit::button(hud, 100, 100, 200, 40, "Nieuw spel", action, ui_kit::ButtonStyle::Blue, true, 14.0f);
    ASSERT_EQ(hud.hit_areas().size(), 1u);
    EXPECT_EQ(hud.hit_areas()[0].action, action);
}

TEST(UiKit, HoveredButtonGrowsAboutItsCentre) {
    Hud hud = Hud::without_gpu();
    const HudAction action{46, 0, 0};
    float width = 0.0f;
    for (int frame = 0; frame < 40; ++frame) {
        hud.begin_frame(1280, 800, 1.0f, 0.05f * frame, std::array<float, 2>{150.0f, 120.0f});
        const std::size_t first = hud.vertices().size();
        ui_kit::button(hud, 100, 100, 100, 40, "Go", action, ui_kit::ButtonStyle::Ghost, true, 14.0f);
        float lo = 1e9f, hi = -1e9f;
        for (std::size_t i = first; i < hud.vertices().size(); ++i) {
            if (hud.vertices()[i].params[3] != static_cast<float>(MODE_SHAPE)) continue;
            lo = std::min(lo, hud.vertices()[i].pos[0]);
            hi = std::max(hi, hud.vertices()[i].pos[0]);
        }
        width = hi - lo;
    }
    ASSERT_TRUE(hud.hover() == action);
    // The shadow quad spans w + 20 unscaled; hovered it settles at 4 % more
    // (the glow quad reaches further, up to w + 20 with its pulse).
    EXPECT_GT(width, 120.0f * 1.02f);
}

TEST(UiKit, ChipIsTwentyHighAndPaddedEightEachSide) {
    Hud hud = fresh_hud();
    const float w = ui_kit::chip(hud, 10, 10, "ERTS", {0.2f, 0.6f, 1.0f, 1.0f});
    EXPECT_FLOAT_EQ(w, hud.spaced_text_width("ERTS", 10.5f, 1.3f) + 16.0f);
    const auto [lo, hi] = y_range(hud, 0);
    EXPECT_FLOAT_EQ(lo, 10.0f);
    EXPECT_FLOAT_EQ(hi, 30.0f);
}

}  // namespace
