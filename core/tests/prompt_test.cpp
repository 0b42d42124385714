// Prompt placeholders: parsing, caps, plain renderings and legends.
#include "core/prompt/prompt.h"

#include <gtest/gtest.h>

namespace mirt::core::prompt {
namespace {

using Kind = PromptSegment::Kind;

TEST(Prompt, ParsesTextPlaceholdersAndBraces) {
    struct Case {
        std::string_view text;
        std::vector<PromptSegment> segments;
    };
    const std::vector<Case> cases = {
        {"Press {{interact}}", {{Kind::Text, "Press {interact}", 0}}},
        {"{interact} use Gravsled \xc2\xb7 {pad:b} drop",
         {{Kind::Action, "", 4}, {Kind::Text, " use Gravsled \xc2\xb7 ", 0}, {Kind::Pad, "", 1}, {Kind::Text, " drop", 0}}},
        {"{pad:up}{pad:down}", {{Kind::Pad, "", 12}, {Kind::Pad, "", 13}}},
        {"{foo} ok", {{Kind::Text, "{foo} ok", 0}}},
        {"{pad:start}{pad:}", {{Kind::Text, "{pad:start}{pad:}", 0}}},
        {"open { and } stray", {{Kind::Text, "open { and } stray", 0}}},
        {"{{jump}", {{Kind::Text, "{jump}", 0}}},
        {"{{{jump}", {{Kind::Text, "{", 0}, {Kind::Action, "", 2}}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(expand_placeholders(c.text), c.segments) << c.text;
}

TEST(Prompt, PlainRenderings) {
    struct Case {
        std::string_view text;
        std::string keyboard;
        std::string stripped;
    };
    const std::vector<Case> cases = {
        {"{move} walk", "WASD walk", "walk"},
        {"{beam_throw}", "right-click+click", ""},
        {"{beam_rotate}", "Q/E", ""},
        {"{look}", "the mouse", ""},
        {"{scan_cycle}", "Wheel", ""},
        {"{menu}", "Esc", ""},
        {"{pad:up}{pad:down} choose", "D-pad \xe2\x86\x91" "D-pad \xe2\x86\x93 choose", "choose"},
        {"  {jump} to  climb ", "Space to climb", "to climb"},
        {"{tutorial_skip} skip", "Backspace skip", "skip"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plain_text_keyboard(c.text), c.keyboard) << c.text;
        EXPECT_EQ(strip_placeholders(c.text), c.stripped) << c.text;
    }
}

TEST(Prompt, KeyCapsPerDevice) {
    const KeyCaps move = key_caps(*parse_placeholder("move"), false);
    EXPECT_EQ(move.style, KeyStyle::Press);
    EXPECT_EQ(move.caps, (std::vector<KeyCap>{{KeyCap::Kind::Text, "WASD", 0}}));

    const KeyCaps depth = key_caps(*parse_placeholder("beam_depth"), true);
    EXPECT_EQ(depth.style, KeyStyle::Chord);
    EXPECT_EQ(depth.caps, (std::vector<KeyCap>{{KeyCap::Kind::Pad, "", 5}, {KeyCap::Kind::Pad, "", 6},
                                               {KeyCap::Kind::Pad, "", 7}}));

    const KeyCaps block = key_caps(*parse_placeholder("block"), false);
    EXPECT_EQ(block.style, KeyStyle::Hold);
    EXPECT_EQ(block.caps, (std::vector<KeyCap>{{KeyCap::Kind::Mouse, "", 1}}));

    EXPECT_TRUE(key_caps(*parse_placeholder("water_scan"), true).caps.empty());
    EXPECT_TRUE(key_caps(PROMPT_NONE, false).caps.empty());
}

TEST(Prompt, TableNamesRoundTrip) {
    for (PromptAction id = 0; id < PROMPT_ACTION_COUNT; ++id) {
        EXPECT_EQ(parse_placeholder(placeholder_name(id)), id);
        EXPECT_FALSE(prompt_keyboard_keys(id).keys.empty()) << placeholder_name(id);
        for (const PadButton b : prompt_pad_buttons(id).buttons) EXPECT_LT(b, PAD_INPUT_COUNT);
    }
    for (PadButton b = 0; b < PAD_INPUT_COUNT; ++b) EXPECT_EQ(parse_pad_name(pad_name(b)), b);
    EXPECT_EQ(parse_placeholder("Interact"), std::nullopt);
    EXPECT_EQ(parse_placeholder("spray"), 65);
}

TEST(Prompt, KeyLabels) {
    const std::vector<std::pair<std::string_view, std::string_view>> cases = {
        {"KeyW", "W"},     {"Key", ""},           {"Digit1", "1"},    {"Escape", "Esc"},
        {"ShiftRight", "Shift"}, {"ControlLeft", "Ctrl"}, {"NumpadEnter", "Enter"},
        {"ArrowLeft", "\xe2\x86\x90"}, {"Backspace", "Backspace"}, {"MouseWheel", "Wheel"},
    };
    for (const auto& [key, label] : cases) EXPECT_EQ(key_label(key), label) << key;
    EXPECT_TRUE(key_in_default_binding(*parse_placeholder("beam_rotate"), "KeyE"));
    EXPECT_FALSE(key_in_default_binding(*parse_placeholder("beam_rotate"), "KeyR"));
}

std::vector<std::string> labels(const std::vector<std::pair<PromptAction, std::string>>& legend) {
    std::vector<std::string> out;
    for (const auto& e : legend) out.push_back(std::string(placeholder_name(e.first)) + " " + e.second);
    return out;
}

TEST(Prompt, GearLegends) {
    using V = std::vector<std::string>;
    EXPECT_EQ(labels(gear_legend(0, false)), (V{"scan Scan", "build Build", "interact Interact", "team Call team"}));
    EXPECT_EQ(labels(gear_legend(0, true)),
              (V{"scan Scan", "build Build", "interact Interact", "team Call team", "weapon_wheel Equipment"}));
    EXPECT_EQ(labels(gear_legend(9, true)),
              (V{"fire Fire", "aim Aim", "reload Reload", "weapon_wheel Equipment"}));
    EXPECT_EQ(labels(gear_legend(9, false)), (V{"fire Fire", "aim Aim", "reload Reload", "holster Holster"}));
    EXPECT_EQ(labels(gear_legend(1, true)),
              (V{"scan_click Scan / grab", "scan_cycle Hold + flick: next object", "scan Scanner off"}));
    EXPECT_EQ(gear_legend(2, true).size(), 5u);
    EXPECT_EQ(labels(gear_legend(10, true)),
              (V{"spray Water cannon", "horn Horn", "brake Handbrake", "interact Get out"}));
    EXPECT_TRUE(gear_legend(11, false).empty());
}

}  // namespace
}  // namespace mirt::core::prompt
