// Logger: filter rules, record text, warnings and the lazy macros.
#include "core/base/log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/tests/support/child_process.h"

namespace {

using mirt::log::Filter;
using mirt::log::Level;
using mirt::log::Logger;
using mirt::log::Settings;

// 2026-12-17T17:53:00Z
constexpr std::int64_t FIXED_TIME = 1797529980;

struct FilterCase {
    const char* spec;  // nullptr: the default filter
    const char* target;
    Level level;
    bool enabled;
};

TEST(LogFilter, Rules) {
    const FilterCase cases[] = {
        // Default: info everywhere, the graphics library's own targets at warn.
        {nullptr, "mirt_app::renderer", Level::info, true},
        {nullptr, "mirt_app::renderer", Level::debug, false},
        {nullptr, "dawn", Level::info, false},
        {nullptr, "dawn", Level::warn, true},
        {nullptr, "tint", Level::info, false},
        {nullptr, "tint", Level::error, true},
        {nullptr, "mirt_roda", Level::error, true},
        // A plain prefix, not a module boundary.
        {"mirt", "mirt_app::renderer", Level::trace, true},
        {"mirt_ap", "mirt_app", Level::debug, true},
        {"mirt_app::a", "mirt_app::b", Level::error, false},
        // Targets that no directive matches are off.
        {"mirt_app=info", "dawn", Level::error, false},
        {"mirt", "other", Level::error, false},
        // The longest matching directive wins, wherever it stands.
        {"mirt_app::audio=trace,mirt_app=warn", "mirt_app::audio::uitvoer", Level::trace, true},
        {"mirt_app::audio=trace,mirt_app=warn", "mirt_app::renderer", Level::info, false},
        {"mirt_app=warn,debug", "mirt_app::renderer", Level::info, false},
        {"mirt_app=warn,debug", "mirt_roda", Level::debug, true},
        // A later directive for the same target replaces the earlier one.
        {"mirt_app=trace,mirt_app=error", "mirt_app", Level::warn, false},
        {"mirt_app=trace,mirt_app=error", "mirt_app", Level::error, true},
        {"warn,info", "x", Level::info, true},
        // Levels in any case; a bare target or an empty level enables every level.
        {"mirt_app=DeBuG", "mirt_app", Level::debug, true},
        {"mirt_app=DeBuG", "mirt_app", Level::trace, false},
        {"WARN", "x", Level::warn, true},
        {"mirt_app=", "mirt_app", Level::trace, true},
        {" info , dawn = warn ", "dawn", Level::info, false},
        {" info , dawn = warn ", "mirt", Level::info, true},
        // Off for a target, or for everything.
        {"info,mirt_app=off", "mirt_app::lib", Level::error, false},
        {"info,mirt_app=off", "mirt_roda", Level::info, true},
        {"off", "mirt_roda", Level::error, false},
        // No valid directive: errors only.
        {"", "mirt_roda", Level::error, true},
        {"", "mirt_roda", Level::warn, false},
        {",,", "x", Level::error, true},
        {"mirt=loud", "mirt", Level::warn, false},
        {"mirt=loud", "mirt", Level::error, true},
        // One invalid directive does not spoil the others.
        {"mirt=loud,dawn=debug", "dawn", Level::debug, true},
        {"mirt=loud,dawn=debug", "mirt", Level::error, false},
    };
    for (const FilterCase& c : cases) {
        const Filter f = Filter::parse(c.spec != nullptr ? c.spec : mirt::log::DEFAULT_FILTER);
        EXPECT_EQ(f.enabled(c.level, c.target), c.enabled)
            << "filter \"" << (c.spec ? c.spec : "<default>") << "\", target " << c.target << ", level "
            << static_cast<int>(c.level);
    }
}

TEST(LogFilter, MaxLevelFollowsTheMostVerboseDirective) {
    EXPECT_EQ(Filter::parse(mirt::log::DEFAULT_FILTER).max_level(), Level::info);
    EXPECT_EQ(Filter::parse("warn,mirt_app::audio=trace").max_level(), Level::trace);
    EXPECT_EQ(Filter::parse("off").max_level(), Level::off);
    EXPECT_EQ(Filter::parse("").max_level(), Level::error);
}

TEST(LogFilter, InvalidDirectivesWarnAndAreIgnored) {
    std::string out;
    const Logger logger(Settings{"info,mirt=loud,a=b=c,dawn=warn", "never"},
                        [&out](std::string_view text) { out += text; }, [] { return FIXED_TIME; });
    EXPECT_EQ(out,
              "warning: invalid logging spec 'loud', ignoring it\n"
              "warning: invalid logging spec 'a=b=c', ignoring it\n");
    EXPECT_TRUE(logger.enabled(Level::info, "mirt"));
    EXPECT_FALSE(logger.enabled(Level::info, "dawn"));
}

TEST(LogRecord, LineFormat) {
    struct Case {
        Level level;
        const char* expected;
    };
    const Case cases[] = {
        {Level::error, "[2026-12-17T17:53:00Z ERROR mirt_app::renderer] adapter: lavapipe\n"},
        {Level::warn, "[2026-12-17T17:53:00Z WARN  mirt_app::renderer] adapter: lavapipe\n"},
        {Level::info, "[2026-12-17T17:53:00Z INFO  mirt_app::renderer] adapter: lavapipe\n"},
        {Level::debug, "[2026-12-17T17:53:00Z DEBUG mirt_app::renderer] adapter: lavapipe\n"},
        {Level::trace, "[2026-12-17T17:53:00Z TRACE mirt_app::renderer] adapter: lavapipe\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mirt::log::format_record(c.level, "mirt_app::renderer", "adapter: lavapipe", FIXED_TIME, false),
                  c.expected);
    }
    EXPECT_EQ(mirt::log::format_record(Level::info, "t", "x", 0, false), "[1970-01-01T00:00:00Z INFO  t] x\n");
}

TEST(LogRecord, ContinuationLinesAreIndented) {
    EXPECT_EQ(mirt::log::format_record(Level::error, "mirt_roda", "first\nsecond\n  third", FIXED_TIME, false),
              "[2026-12-17T17:53:00Z ERROR mirt_roda] first\n    second\n      third\n");
}

TEST(LogRecord, ColourOnlyWhenAskedFor) {
    const std::string plain = mirt::log::format_record(Level::warn, "t", "m", FIXED_TIME, false);
    const std::string coloured = mirt::log::format_record(Level::warn, "t", "m", FIXED_TIME, true);
    EXPECT_EQ(plain.find('\x1b'), std::string::npos);
    EXPECT_NE(coloured.find('\x1b'), std::string::npos);
    EXPECT_NE(coloured.find("WARN "), std::string::npos);

    const auto colour_of = [](const char* style) {
        return Logger(Settings{"info", style}, [](std::string_view) {}).colour();
    };
    EXPECT_TRUE(colour_of("always"));
    EXPECT_FALSE(colour_of("never"));
    EXPECT_EQ(colour_of("auto"), isatty(STDERR_FILENO) == 1);
    EXPECT_EQ(colour_of("Always"), isatty(STDERR_FILENO) == 1);
}

TEST(LogLogger, WritesEnabledRecordsWhole) {
    std::vector<std::string> records;
    const Logger logger(Settings{std::nullopt, std::nullopt},
                        [&records](std::string_view text) { records.emplace_back(text); }, [] { return FIXED_TIME; });
    EXPECT_TRUE(records.empty());  // the default filter is valid
    if (logger.enabled(Level::info, "dawn")) logger.write(Level::info, "dawn", "hidden");
    if (logger.enabled(Level::warn, "dawn")) logger.write(Level::warn, "dawn", "shown\nsecond");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0], "[2026-12-17T17:53:00Z WARN  dawn] shown\n    second\n");
}

TEST(LogMessage, Placeholders) {
    using mirt::log::detail::message;
    EXPECT_EQ(message("{} of {}", 3, "x"), "3 of x");
    EXPECT_EQ(message("{}|{}|{}|{}", -7, true, 'c', std::string("s")), "-7|true|c|s");
    EXPECT_EQ(message("{{{}}} {{}}", std::uint64_t{18446744073709551615u}), "{18446744073709551615} {}");
    // A single argument is the message itself, braces included.
    EXPECT_EQ(message("100% {done}"), "100% {done}");
    EXPECT_EQ(message(std::string("{}")), "{}");
}

using mirt::test::ChildResult;
using mirt::test::run_child;

TEST(LogProcess, InitReadsTheVariablesAndMacrosEvaluateOnlyWhenEnabled) {
    const ChildResult r = run_child({{"MIRT_LOG", "mirt_app=info,mirt=loud"}, {"MIRT_LOG_STYLE", "never"}}, [] {
        int evaluated = 0;
        auto count = [&evaluated] { return ++evaluated; };
        MIRT_INFO("mirt_app::lib", "before init {}", count());  // no logger yet
        mirt::log::init();
        MIRT_DEBUG("mirt_app::lib", "too verbose {}", count());
        MIRT_ERROR("dawn", "unmatched target {}", count());
        MIRT_INFO("mirt_app::lib", "shown {}", count());
        return evaluated;
    });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.find("before init"), std::string::npos);
    EXPECT_NE(r.err.find("warning: invalid logging spec 'loud', ignoring it\n"), std::string::npos);
    EXPECT_NE(r.err.find(" INFO  mirt_app::lib] shown 1\n"), std::string::npos) << r.err;
}

TEST(LogProcess, UnsetOrInvalidUtf8FilterMeansTheDefault) {
    for (const char* value : {static_cast<const char*>(nullptr), "\xff\xfe"}) {
        const ChildResult r = run_child({{"MIRT_LOG", value}, {"MIRT_LOG_STYLE", "never"}}, [] {
            mirt::log::init();
            MIRT_INFO("dawn", "dawn info");
            MIRT_WARN("dawn", "dawn warn");
            MIRT_INFO("mirt_app::lib", "app info");
            return 0;
        });
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err.find("dawn info"), std::string::npos);
        EXPECT_NE(r.err.find("WARN  dawn] dawn warn\n"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("INFO  mirt_app::lib] app info\n"), std::string::npos) << r.err;
    }
}

}  // namespace
