// The graphics switches: defaults, the settings file's lines, the
// environment overrides, saving and the summary line.

#include "app/gfx_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/tests/support/fixtures.h"

namespace fs = std::filesystem;
using namespace mirt::app;

namespace {

// A temporary HOME with no MIRT_GFX_* variables; restores them afterwards.
class GfxEnv : public testing::Test {
protected:
    void SetUp() override {
        for (const GfxSwitch& sw : GFX_SWITCHES) env_.set(std::string(sw.env).c_str(), nullptr);
    }
    void write_file(const std::string& text) {
        mirt::test::write_file(home_ / ".mirt-city-gfx", text);
    }
    std::string read_file() { return mirt::test::read_file(home_ / ".mirt-city-gfx"); }

    const mirt::test::TempDir tmp_{"mirt-gfx"};
    const fs::path home_ = tmp_.path();
    mirt::test::EnvScope env_{"HOME", home_.c_str()};
};

GfxSettings with(bool GfxSettings::*field, bool value, GfxSettings s = {}) {
    s.*field = value;
    return s;
}

}  // namespace

TEST(GfxSettings, FileLines) {
    struct Case {
        const char* name;
        const char* text;
        GfxSettings start;
        GfxSettings want;
    };
    const GfxSettings all_on{};
    const GfxSettings msaa_off = with(&GfxSettings::msaa, false);
    const Case cases[] = {
        {"bloom aan, dof nee", "bloom=aan\ndof=nee\n", with(&GfxSettings::bloom, false),
         with(&GfxSettings::dof, false)},
        {"spaces around the equals sign", "  msaa = 1 \n", msaa_off, all_on},
        {"keys are case-sensitive", "MSAA=1\n", msaa_off, msaa_off},
        {"values are case-sensitive", "shadows=TRUE\n", all_on,
         with(&GfxSettings::shadows, false)},
        {"every on word", "clouds=1\ngodrays=on\nshadows=ja\ngrass=aan\ntall_grass=true\n",
         GfxSettings{false, false, false, false, false, true, true, true, true, true, true, true},
         all_on},
        {"carriage returns dropped", "ferns=1\r\ninsects=0\r\n", all_on,
         with(&GfxSettings::insects, false)},
        {"later line wins", "grass=0\ngrass=1\nnight_glow=1\nnight_glow=0", all_on,
         with(&GfxSettings::night_glow, false)},
        {"lines without = and unknown keys", "wet_reflections\nfoo=0\n=0\n# dof=0\n", all_on,
         all_on},
        {"empty value is off", "dof=\n", all_on, with(&GfxSettings::dof, false)},
        {"value keeps its inner text", "bloom=a an\n", all_on, with(&GfxSettings::bloom, false)},
        {"first = splits", "tall_grass==1\n", all_on, with(&GfxSettings::tall_grass, false)},
        {"empty file", "", msaa_off, msaa_off},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GfxSettings s = c.start;
        apply_gfx_file(s, c.text);
        EXPECT_EQ(s, c.want);
    }
}

TEST(GfxSettings, FileTextRoundTrip) {
    GfxSettings s;
    s.grass = false;
    s.msaa = false;
    EXPECT_EQ(gfx_file_text(s),
              "clouds=1\ngodrays=1\nshadows=1\ngrass=0\ntall_grass=1\nferns=1\ninsects=1\n"
              "bloom=1\ndof=1\nmsaa=0\nnight_glow=1\nwet_reflections=1\n");
    // Every single switch off survives writing and reading.
    for (const GfxSwitch& sw : GFX_SWITCHES) {
        SCOPED_TRACE(std::string(sw.key));
        const GfxSettings one_off = with(sw.field, false);
        GfxSettings read;
        read.msaa = false;
        apply_gfx_file(read, gfx_file_text(one_off));
        EXPECT_EQ(read, one_off);
    }
}

TEST_F(GfxEnv, DefaultsWithoutFileOrVariables) {
    EXPECT_EQ(load_gfx_settings(false), GfxSettings{});
    EXPECT_EQ(load_gfx_settings(true), with(&GfxSettings::msaa, false));
    ::unsetenv("HOME");
    EXPECT_EQ(load_gfx_settings(true), with(&GfxSettings::msaa, false));
}

TEST_F(GfxEnv, FileThenEnvironment) {
    write_file("bloom=aan\ndof=1\nmsaa=0\n");
    EXPECT_EQ(load_gfx_settings(false), with(&GfxSettings::msaa, false));

    ::setenv("MIRT_GFX_DOF", "nee", 1);
    ::setenv("MIRT_GFX_MSAA", "aan", 1);
    ::setenv("MIRT_GFX_TALLGRASS", "no", 1);  // no word: keeps the file's value
    ::setenv("MIRT_GFX_WETREFL", " 0", 1);    // not trimmed: keeps the value
    ::setenv("MIRT_GFX_NIGHTGLOW", "uit", 1);
    GfxSettings want;
    want.dof = false;
    want.night_glow = false;
    EXPECT_EQ(load_gfx_settings(false), want);
}

TEST_F(GfxEnv, FileThatIsNotUtf8IsIgnored) {
    write_file("bloom=0\n\xff\xfe\n");
    EXPECT_EQ(load_gfx_settings(false), GfxSettings{});
}

// A folder in the file's place reads as no file: the start goes on with defaults.
TEST_F(GfxEnv, FolderInPlaceOfTheFileIsIgnored) {
    fs::create_directory(home_ / ".mirt-city-gfx");
    EXPECT_EQ(load_gfx_settings(false), GfxSettings{});
}

TEST_F(GfxEnv, SaveWritesTheFileAndLoadReadsItBack) {
    GfxSettings s;
    s.clouds = false;
    s.wet_reflections = false;
    write_file("old content that is much longer than the new file will be, twelve lines\n");
    save_gfx_settings(s);
    EXPECT_EQ(read_file(), gfx_file_text(s));
    EXPECT_EQ(load_gfx_settings(false), s);
    // No temporary files stay behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(home_), fs::directory_iterator()), 1);

    ::unsetenv("HOME");
    save_gfx_settings(GfxSettings{});  // nowhere to write: nothing happens
    EXPECT_EQ(read_file(), gfx_file_text(s));

    // A home folder that does not exist is not created.
    const fs::path missing = home_ / "gone";
    ::setenv("HOME", missing.c_str(), 1);
    save_gfx_settings(GfxSettings{});
    EXPECT_FALSE(fs::exists(missing));
}

TEST(GfxSettings, Summary) {
    EXPECT_EQ(gfx_summary(GfxSettings{}),
              "gfx: wolken=aan godrays=aan schaduw=aan gras=aan hooggras=aan varens=aan "
              "insecten=aan bloom=aan dof=aan msaa=4× natte-spiegeling=aan");
    GfxSettings s;
    s.msaa = false;
    s.night_glow = false;  // not part of the line
    s.shadows = false;
    s.wet_reflections = false;
    EXPECT_EQ(gfx_summary(s),
              "gfx: wolken=aan godrays=aan schaduw=uit gras=aan hooggras=aan varens=aan "
              "insecten=aan bloom=aan dof=aan msaa=1× natte-spiegeling=uit");
}
