// The memory guard's reading, timing, report line and log file, and the
// frame profile and history.

#include "app/memstat.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "app/perf.h"
#include "app/renderer/gpu_timer.h"
#include "app/renderer/renderer.h"
#include "app/tests/support/fixtures.h"

using namespace mirt::app;
using namespace std::chrono_literals;

namespace {

TEST(MemStat, ResidentSizeIsTheSecondStatmFieldInPages) {
    const struct {
        std::string statm;
        double mib;
    } cases[] = {
        {"123 256 7 1 0 9 0\n", 1.0},   // 256 pages of 4 KiB
        {"1\u00a0512\t3", 2.0},         // any Unicode white space separates
        {"  9   1024  ", 4.0},
        {"123", 0.0},                    // a single field
        {"123 lots 7", 0.0},             // not a number
        {"", 0.0},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(memstat::resident_from_statm(c.statm), c.mib) << c.statm;
}

TEST(MemStat, LimitPercentageParsesAnyNumberElseSixty) {
    EXPECT_DOUBLE_EQ(memstat::limit_pct_from("75"), 75.0);
    EXPECT_DOUBLE_EQ(memstat::limit_pct_from("0.001"), 0.001);
    EXPECT_DOUBLE_EQ(memstat::limit_pct_from("-3"), -3.0);
    EXPECT_DOUBLE_EQ(memstat::limit_pct_from("abc"), 60.0);
    EXPECT_DOUBLE_EQ(memstat::limit_pct_from(std::nullopt), 60.0);
}

TEST(MemStat, MeasuresOnceASecondAndReportsEveryFiveSeconds) {
    const memstat::Clock::time_point t0{};
    memstat::GuardState s(t0, 1000.0, 60.0);
    int reads = 0;
    const auto rss = [&reads] {
        ++reads;
        return 100.0;
    };
    const auto first = memstat::guard_step(s, t0, rss);
    ASSERT_TRUE(first && first->report) << "the first frame measures and reports";
    EXPECT_DOUBLE_EQ(first->fps, 0.0);
    for (int i = 1; i <= 59; ++i) EXPECT_FALSE(memstat::guard_step(s, t0 + i * 16ms, rss));
    EXPECT_EQ(reads, 1) << "no reading between measurements";

    const auto second = memstat::guard_step(s, t0 + 1s, rss);
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->report);
    for (int i = 1; i < 50; ++i) memstat::guard_step(s, t0 + 1s + i * 80ms, rss);
    const auto later = memstat::guard_step(s, t0 + 6s, rss);
    ASSERT_TRUE(later && later->report);
    EXPECT_DOUBLE_EQ(later->fps, 110.0 / 6.0) << "frames since the first report over its seconds";
    EXPECT_FALSE(later->over);
}

TEST(MemStat, TripsOnlyStrictlyAboveTheLimitAndWhenBothFiguresAreKnown) {
    const struct {
        double total, pct, rss;
        bool over;
    } cases[] = {
        {1000.0, 60.0, 600.0, false},  // equal to the limit
        {1000.0, 60.0, 600.5, true},
        {1000.0, 0.0, 900.0, false},   // inert
        {1000.0, -5.0, 900.0, false},  // inert
        {0.0, 60.0, 900.0, false},     // no machine figure
        {1000.0, 60.0, 0.0, false},    // no resident figure
    };
    for (const auto& c : cases) {
        memstat::GuardState s({}, c.total, c.pct);
        const auto tick = memstat::guard_step(s, {}, [&] { return c.rss; });
        ASSERT_TRUE(tick);
        EXPECT_EQ(tick->over, c.over) << c.total << " " << c.pct << " " << c.rss;
        EXPECT_TRUE(tick->report);
    }
    // Over the limit a report is due at once, even a second after the last.
    memstat::GuardState s({}, 1000.0, 50.0);
    memstat::guard_step(s, {}, [] { return 100.0; });
    const auto tick = memstat::guard_step(s, memstat::Clock::time_point{} + 1s, [] { return 700.0; });
    ASSERT_TRUE(tick);
    EXPECT_TRUE(tick->over && tick->report);
}

TEST(MemStat, ReportLine) {
    EXPECT_EQ(memstat::report_line(612.4, 16384.0, 80.5, 59.6, "spel", "", false),
              "geheugen: 612 MB van 16384 MB (4%), heap 80 MB, 60 fps, scherm spel | gpu ");
    EXPECT_EQ(memstat::report_line(9000.0, 0.0, 1.0, 0.0, "menu", "buffers 3 (1 MB)", true),
              "geheugen: 9000 MB van 0 MB (0%), heap 1 MB, 0 fps, scherm menu | gpu buffers 3 (1 MB)"
              " — BOVEN DE GRENS, spel stopt");
}

TEST(MemStat, LogFileStartsAfreshAboveOneMebibyte) {
    const mirt::test::TempDir dir("mirt-memstat");
    const auto log = dir.path() / "geheugen.log";
    for (const auto& [size, kept] : {std::pair{1'048'576u, true}, std::pair{1'048'577u, false}}) {
        mirt::test::write_file(log, std::string(size, 'x'));
        memstat::append_log(dir.path(), "geheugen: regel");
        const std::string text = mirt::test::read_file(log);
        EXPECT_EQ(text.size() > size, kept) << size;
        EXPECT_TRUE(text.ends_with(" geheugen: regel\n"));
    }
    // A missing data folder is created; no data folder writes nothing.
    memstat::append_log(dir.path() / "a" / "b", "x");
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "a" / "b" / "geheugen.log"));
    memstat::append_log(mirt::core::Err("geen map"), "x");
}

// --- Frame profile and history ------------------------------------------------------

TEST(FrameProfile, OffRecordsNothing) {
    perf::FrameProfiler p = perf::FrameProfiler::start_at(false, {});
    p.mark("input");
    p.finish(1);
    EXPECT_FALSE(p.sections);
}

TEST(FrameProfile, MarksCloseSectionsInOrderAndNeverGoNegative) {
    const perf::Clock::time_point t0{};
    perf::FrameProfiler p = perf::FrameProfiler::start_at(true, t0);
    p.mark_at("input", t0 + 2ms);
    p.mark_at("movement_collision", t0 + 1ms);  // the clock went back
    p.mark_at("interactions", t0 + 3500us);
    ASSERT_TRUE(p.sections);
    ASSERT_EQ(p.sections->size(), 3u);
    EXPECT_DOUBLE_EQ((*p.sections)[0].second, 2.0);
    EXPECT_DOUBLE_EQ((*p.sections)[1].second, 0.0);
    EXPECT_DOUBLE_EQ((*p.sections)[2].second, 2.5);
    EXPECT_EQ(p.line(7), "CPU frame 7: [(\"input\", 2.0), (\"movement_collision\", 0.0), (\"interactions\", 2.5)]");
}

TEST(FrameProfile, HistoryKeepsTheLastSixtyFrames) {
    perf::FrameHistory h;
    for (int i = 0; i < 61; ++i) h.push(i, i + 100.0, i + 200.0);
    EXPECT_EQ(h.frame_ms.size(), 60u);
    EXPECT_DOUBLE_EQ(h.frame_ms.front(), 1.0);
    EXPECT_DOUBLE_EQ(h.cpu_ms.front(), 101.0);
    EXPECT_DOUBLE_EQ(h.render_ms.back(), 260.0);
}

TEST(FrameProfile, OverlayLinesPlaceTheExtras) {
    perf::PerfCounters p;
    EXPECT_EQ(perf::overlay_lines(p, 1, 0.0)[0], "frame 0.0 ms  (0 fps)  worst 0 ms") << "empty history";
    p.history.push(20.0, 5.0, 3.0);
    p.history.push(std::nan(""), 5.0, 3.0);
    p.render_scale = 0.75f;
    p.extra[0] = "een";
    std::vector<std::string> lines = perf::overlay_lines(p, 2, 42.4);
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[6], "een");
    EXPECT_EQ(lines[7], "quality High · tall grass to 42 m · resolution 75%") << "the quality line moves to the eighth place";
    EXPECT_NE(lines[0].find("worst 20 ms"), std::string::npos) << "NaN samples are skipped";

    p.extra[0].reset();
    p.extra[2] = "drie";  // needs extra 2
    p.extra[7] = "acht";
    lines = perf::overlay_lines(p, 0, 0.0);
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines.back(), "acht");
    p.extra[1] = "twee";
    p.extra[4] = "vijf";
    lines = perf::overlay_lines(p, 0, 0.0);
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[6].substr(0, 7), "quality");
    EXPECT_EQ(lines[7], "twee");
    EXPECT_EQ(lines[8], "drie");
    EXPECT_EQ(lines[9], "vijf");
    EXPECT_EQ(lines[10], "acht");
}

TEST(FrameProfile, RendererStatusLine) {
    using S = mirt::app::renderer::RendererStatus;
    struct Case {
        S status;
        std::string line;
    };
    const std::vector<Case> cases = {
        {{2, 0, 1024, 3.456f, std::nullopt, true}, "terrain new (high, 1024px) \xc2\xb7 forward pass 3.46 ms gpu"},
        {{1, 1, 0, std::nullopt, std::nullopt, true}, "terrain old (medium, fallback) \xc2\xb7 gpu timing unavailable"},
        {{5, 2, 512, 1.0f, 0.256f, true},
         "terrain flat (high, 512px) \xc2\xb7 forward pass 1.00 ms \xc2\xb7 shadows 0.26 ms gpu"},
        {{0, 1, 512, 1.0f, 0.25f, false}, "terrain old (low, 512px) \xc2\xb7 forward pass 1.00 ms gpu"},
    };
    for (const Case& c : cases) EXPECT_EQ(perf::status_line(c.status), c.line);
}

// The timer keeps the last 60 accepted measurements; reversed stamps and
// a second or more are dropped.
TEST(FrameProfile, GpuTimerSamples) {
    mirt::app::renderer::TimerSamples t;
    t.accept(100, 100, 1.0);
    t.accept(200, 100, 1.0);
    t.accept(0, 1'000'000'000, 1.0);  // 1000 ms
    EXPECT_FALSE(t.average);
    EXPECT_EQ(t.count, 0u);
    t.accept(0, 2'000'000, 1.0);  // 2 ms
    t.accept(0, 4'000'000, 1.0);
    EXPECT_FLOAT_EQ(*t.average, 3.0f);
    EXPECT_EQ(t.count, 2u);
    for (int i = 0; i < 60; ++i) t.accept(0, 1'000'000, 1.0);
    EXPECT_EQ(t.samples.size(), 60u);
    EXPECT_FLOAT_EQ(*t.average, 1.0f) << "the two first values dropped out";
}

}  // namespace
