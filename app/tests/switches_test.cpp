// Start switches: the switch tests, the prefixed reader and the shot request.
#include "app/switches.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/tests/support/fixtures.h"

namespace {

using mirt::app::parse_shot;
using mirt::app::prefixed_env_var;
using mirt::app::read_start_switches;
using mirt::app::ShotRequest;
using mirt::app::StartSwitches;

constexpr const char* NOT_UTF8 = "ab\xff";

// Every variable the tests touch: cleared before each test, restored after.
const char* const VARIABLES[] = {
    "MIRT_DEMO",          "MIRT_SHOT",          "MIRT_DRUKTE",        "HOME",
    "MIRT_POM",           "MIRT_TEMPLE",        "MIRT_QUALITY",       "MIRT_RENDER_SCALE",
    "MIRT_HEADLESS",      "MIRT_SLOT",          "MIRT_METROPOOL",     "MIRT_RIDEROVIR",
    "MIRT_BUITENPOST",    "MIRT_COMPANION_DEMO", "MIRT_ORBITAL",      "MIRT_SANDBOUND_DEMO",
    "MIRT_RIMELING_DEMO", "MIRT_HANGAR_DEMO",   "MIRT_OPEN_SLOT",     "MIRT_TRAILER",
    "MIRT_TRAILER_OUT",   "MIRT_LOADING_PREVIEW", "MIRT_DEMO_GRASSRUN", "MIRT_CAPTURE_DIR",
    "MIRT_DEMO_SNOW",     "MIRT_CPU_PROFILE",   "MIRT_SNOW_DEPTH",
};

class Switches : public testing::Test {
protected:
    void set(const char* name, const char* value) { env_.set(name, value); }

private:
    mirt::test::EnvScope env_{VARIABLES, {}};
};

// [SECTION] prefixed_env_var

TEST_F(Switches, PrefixedReaderUpperCasesTheNameAndRefusesNonUtf8) {
    struct Case {
        const char* var;
        const char* value;  // null: unset
        const char* name;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"MIRT_TEMPLE", "ijs", "temple", "ijs"},
        {"MIRT_TEMPLE", "ijs", "TEMPLE", "ijs"},
        {"MIRT_TEMPLE", "ijs", "Temple", "ijs"},
        {"MIRT_DEMO_SNOW", "1", "demo_snow", "1"},
        {"MIRT_SNOW_DEPTH", "0.4", "snow_depth", "0.4"},
        {"MIRT_POM", "", "pom", ""},
        {"MIRT_POM", nullptr, "pom", std::nullopt},
        {"MIRT_DEMO", NOT_UTF8, "demo", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.var << " read as " << c.name);
        set(c.var, c.value);
        EXPECT_EQ(prefixed_env_var(c.name), c.expected);
        unsetenv(c.var);
    }
}

// [SECTION] Warnings

TEST_F(Switches, UnusableValuesAreWarnedAboutByName) {
    EXPECT_TRUE(mirt::app::switch_warnings().empty());
    set("MIRT_QUALITY", NOT_UTF8);
    set("MIRT_SLOT", NOT_UTF8);         // refused by the slot id rule instead
    set("MIRT_CPU_PROFILE", NOT_UTF8);  // any value
    set("MIRT_SHOT", "s.png:2x");
    const std::vector<std::string> expected = {
        "MIRT_QUALITY is not valid UTF-8 and counts as unset",
        "MIRT_SHOT: frame \"2x\" is not a number; frame 200 is used",
    };
    EXPECT_EQ(mirt::app::switch_warnings(), expected);
}

// [SECTION] Switch tests

// One switch per row: the variable, its value, and what the start switches
// make of it.
struct SwitchCase {
    const char* var;
    const char* value;
    std::function<bool(const StartSwitches&)> passes;
    bool expected;
};

bool demo(const StartSwitches& s) { return s.demo; }
bool headless(const StartSwitches& s) { return s.headless; }
bool slot(const StartSwitches& s) { return s.slot.has_value(); }
bool world(const StartSwitches& s) { return s.world_switch; }
bool pom(const StartSwitches& s) { return s.pom; }
bool open_slot(const StartSwitches& s) { return s.open_slot.has_value(); }
bool preview(const StartSwitches& s) { return s.loading_preview; }
bool grassrun(const StartSwitches& s) { return s.demo_grassrun; }
bool snow(const StartSwitches& s) { return s.demo_snow; }
bool cpu_profile(const StartSwitches& s) { return s.cpu_profile; }

TEST_F(Switches, EachSwitchPassesOnlyByItsOwnTest) {
    const SwitchCase cases[] = {
        // Flags: exactly "1".
        {"MIRT_DEMO", "1", demo, true},
        {"MIRT_DEMO", "metropool", demo, false},
        {"MIRT_DEMO", "true", demo, false},
        {"MIRT_DEMO", " 1", demo, false},
        {"MIRT_DEMO", "1 ", demo, false},
        {"MIRT_DEMO", "", demo, false},
        {"MIRT_HEADLESS", "1", headless, true},
        {"MIRT_HEADLESS", "yes", headless, false},
        {"MIRT_DEMO_SNOW", "1", snow, true},
        {"MIRT_DEMO_SNOW", "01", snow, false},
        // Presence with valid UTF-8: the empty text passes.
        {"MIRT_SLOT", "", slot, true},
        {"MIRT_SLOT", "game-1", slot, true},
        {"MIRT_SLOT", NOT_UTF8, slot, false},
        {"MIRT_DEMO_GRASSRUN", "", grassrun, true},
        {"MIRT_DEMO_GRASSRUN", "0", grassrun, true},
        {"MIRT_DEMO_GRASSRUN", NOT_UTF8, grassrun, false},
        // Presence with any value.
        {"MIRT_CPU_PROFILE", NOT_UTF8, cpu_profile, true},
        {"MIRT_CPU_PROFILE", "", cpu_profile, true},
        // World switches: set, not empty, not "0".
        {"MIRT_METROPOOL", "", world, false},
        {"MIRT_METROPOOL", "0", world, false},
        {"MIRT_METROPOOL", "00", world, true},
        {"MIRT_METROPOOL", NOT_UTF8, world, false},
        {"MIRT_RIDEROVIR", "yes", world, true},
        {"MIRT_BUITENPOST", "1", world, true},
        {"MIRT_COMPANION_DEMO", "1", world, true},
        {"MIRT_ORBITAL", "1", world, true},
        {"MIRT_SANDBOUND_DEMO", "1", world, true},
        {"MIRT_RIMELING_DEMO", "1", world, true},
        {"MIRT_HANGAR_DEMO", "1", world, false},
        // MIRT_POM switches off only for "0".
        {"MIRT_POM", "0", pom, false},
        {"MIRT_POM", "00", pom, true},
        {"MIRT_POM", "", pom, true},
        {"MIRT_POM", NOT_UTF8, pom, true},
        // Text tests with a condition.
        {"MIRT_OPEN_SLOT", "", open_slot, false},
        {"MIRT_OPEN_SLOT", "game-2", open_slot, true},
        {"MIRT_LOADING_PREVIEW", "beam", preview, true},
        {"MIRT_LOADING_PREVIEW", "Beam", preview, false},
        {"MIRT_LOADING_PREVIEW", "1", preview, false},
    };
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.var << "=\"" << c.value << "\"");
        const bool unset_result = c.passes(read_start_switches());
        set(c.var, c.value);
        EXPECT_EQ(c.passes(read_start_switches()), c.expected);
        unsetenv(c.var);
        // Unset, each switch is at its default: only MIRT_POM defaults to on.
        EXPECT_EQ(unset_result, std::string_view(c.var) == "MIRT_POM");
    }
}

TEST_F(Switches, TextSwitchesCarryTheirOwnVariable) {
    struct Case {
        const char* var;
        std::function<std::optional<std::string>(const StartSwitches&)> field;
    };
    const Case cases[] = {
        {"MIRT_DRUKTE", [](const StartSwitches& s) { return s.drukte; }},
        {"HOME", [](const StartSwitches& s) { return s.home; }},
        {"MIRT_TEMPLE", [](const StartSwitches& s) { return s.temple; }},
        {"MIRT_QUALITY", [](const StartSwitches& s) { return s.quality; }},
        {"MIRT_RENDER_SCALE", [](const StartSwitches& s) { return s.render_scale; }},
        {"MIRT_SLOT", [](const StartSwitches& s) { return s.slot; }},
        {"MIRT_OPEN_SLOT", [](const StartSwitches& s) { return s.open_slot; }},
        {"MIRT_TRAILER", [](const StartSwitches& s) { return s.trailer; }},
        {"MIRT_TRAILER_OUT", [](const StartSwitches& s) { return s.trailer_out; }},
        {"MIRT_CAPTURE_DIR", [](const StartSwitches& s) { return s.capture_dir; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.var);
        EXPECT_EQ(c.field(read_start_switches()), std::nullopt);
        set(c.var, " value of the switch ");
        EXPECT_EQ(c.field(read_start_switches()), " value of the switch ");
        set(c.var, NOT_UTF8);
        EXPECT_EQ(c.field(read_start_switches()), std::nullopt);
        unsetenv(c.var);
    }
}

// [SECTION] Title screen or straight into a world

TEST_F(Switches, WhichSwitchesSkipTheTitleScreen) {
    struct Case {
        const char* var;
        const char* value;
        bool skips;
    };
    const Case cases[] = {
        {nullptr, nullptr, false},
        {"MIRT_DEMO", "1", true},
        {"MIRT_DEMO", "metropool", false},
        {"MIRT_HEADLESS", "1", true},
        {"MIRT_HEADLESS", "true", false},
        {"MIRT_SLOT", "", true},
        {"MIRT_RIDEROVIR", "0", false},
        {"MIRT_RIDEROVIR", "1", true},
        {"MIRT_RIDEROVIR", "yes", true},
        {"MIRT_HANGAR_DEMO", "1", false},
        {"MIRT_OPEN_SLOT", "game-1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.var ? c.var : "nothing") << "="
                                        << (c.value ? c.value : ""));
        if (c.var) {
            set(c.var, c.value);
        }
        EXPECT_EQ(read_start_switches().skips_title_screen(), c.skips);
        if (c.var) {
            unsetenv(c.var);
        }
    }
}

// [SECTION] Screenshot request

TEST(ShotRequest, SplitsAtTheLastColonAndFallsBackToFrame200) {
    struct Case {
        const char* text;
        const char* path;
        std::uint64_t frame;
    };
    const Case cases[] = {
        {"C:\\shots\\a.png:120", "C:\\shots\\a.png", 120},
        {"shot.png:45", "shot.png", 45},
        {"shot.png:+45", "shot.png", 45},
        {"shot.png", "shot.png", 200},
        {"shot.png:x", "shot.png", 200},
        {"shot.png:", "shot.png", 200},
        {"shot.png:+", "shot.png", 200},
        {"shot.png:-3", "shot.png", 200},
        {"shot.png:++3", "shot.png", 200},
        {"shot.png: 12", "shot.png", 200},
        {"shot.png:12 ", "shot.png", 200},
        {"shot.png:1e3", "shot.png", 200},
        {"shot.png:0", "shot.png", 0},
        {"shot.png:18446744073709551615", "shot.png", 18446744073709551615u},
        {"shot.png:18446744073709551616", "shot.png", 200},
        {"a:b:7", "a:b", 7},
        {"C:\\shots\\a.png", "C", 200},
        {"", "", 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ShotRequest shot = parse_shot(c.text);
        EXPECT_EQ(shot.path, c.path);
        EXPECT_EQ(shot.frame, c.frame);
    }
}

TEST_F(Switches, ShotRequestComesFromMirtShot) {
    EXPECT_FALSE(read_start_switches().shot.has_value());
    set("MIRT_SHOT", "C:\\shots\\a.png:120");
    const auto shot = read_start_switches().shot;
    ASSERT_TRUE(shot.has_value());
    EXPECT_EQ(shot->path, "C:\\shots\\a.png");
    EXPECT_EQ(shot->frame, 120u);
    set("MIRT_SHOT", NOT_UTF8);
    EXPECT_FALSE(read_start_switches().shot.has_value());
}

}  // namespace
