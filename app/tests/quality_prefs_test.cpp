// The quality level and render scale setters and their preference files.

#include "app/quality_prefs.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

#include "app/app.h"
#include "app/tests/support/fixtures.h"

using namespace mirt::app;

namespace {

// HOME pointed at a fresh folder for one test.
class HomeFolder : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* old = ::getenv("HOME")) old_ = old;
        ::setenv("HOME", home_.path().c_str(), 1);
    }
    void TearDown() override {
        if (old_) {
            ::setenv("HOME", old_->c_str(), 1);
        } else {
            ::unsetenv("HOME");
        }
    }
    std::filesystem::path file(const char* name) const { return home_.path() / name; }

    const mirt::test::TempDir home_{"mirt-prefs"};
    std::optional<std::string> old_;
};

using QualityPrefs = HomeFolder;

TEST_F(QualityPrefs, QualityLevelIsWrittenOnlyWhenItChanges) {
    App app(mirt::core::Err("geen datamap"));
    app.quality_level = 1;
    set_quality(app, 1);
    EXPECT_FALSE(std::filesystem::exists(file(".mirt-city-kwaliteit")));
    set_quality(app, 2);
    EXPECT_EQ(app.quality_level, 2);
    EXPECT_EQ(mirt::test::read_file(file(".mirt-city-kwaliteit")), "high");
    set_quality(app, 0);
    EXPECT_EQ(mirt::test::read_file(file(".mirt-city-kwaliteit")), "low");
}

TEST_F(QualityPrefs, RenderScaleIsWrittenInItsShortestForm) {
    App app(mirt::core::Err("geen datamap"));
    app.render_scale = 1.0f;
    set_render_scale(app, 1.0005f);
    EXPECT_FALSE(std::filesystem::exists(file(".mirt-city-resolutie"))) << "a change below 0.001";
    set_render_scale(app, 0.75f);
    EXPECT_EQ(mirt::test::read_file(file(".mirt-city-resolutie")), "0.75");
    set_render_scale(app, 1.0f);
    EXPECT_EQ(mirt::test::read_file(file(".mirt-city-resolutie")), "1");
    set_render_scale(app, 0.1f);
    EXPECT_FLOAT_EQ(app.render_scale, 0.1f) << "stored unchanged, applied clamped";
    EXPECT_EQ(mirt::test::read_file(file(".mirt-city-resolutie")), "0.1");
}

}  // namespace
