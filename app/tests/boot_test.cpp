// The boot without a GPU: tasks and the parking runner, the rock and terrain
// material read sequences with their warnings, the world boot's stage order,
// the loading scene's progress smoothing and draw pacing, and the loading
// screen's layout on a HUD without GPU resources.

#include "app/boot/boot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/hud/hud.h"
#include "app/loading_scene.h"
#include "app/renderer/renderer_state.h"
#include "app/tests/support/fixtures.h"
#include "app/tests/support/log_setup.h"
#include "core/base/log.h"
#include "core/base/sync.h"

namespace boot = mirt::app::boot;
namespace ls = mirt::app::loading_scene;
using mirt::app::RgbaImage;
using mirt::test::capture_stderr;

namespace {

using mirt::test::ensure_logger;

// [SECTION] Helpers ----------------------------------------------------------------

bool contains(const std::string& text, std::string_view part) {
    return text.find(part) != std::string::npos;
}

// [SECTION] Tasks and runner ---------------------------------------------------------

TEST(BootTask, RunnerParksUntilAnotherThreadWakesIt) {
    int polls = 0;
    std::vector<mirt::sync::Thread> wakers;
    boot::Task<int> task([&](const boot::Waker& waker) -> boot::Poll<int> {
        ++polls;
        if (polls == 4) return 42;
        // The pending operation completes later on another thread.
        wakers.push_back(mirt::sync::Thread::spawn_unnamed([w = waker] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            w.wake();
        }));
        return std::nullopt;
    });
    EXPECT_EQ(boot::block_on(std::move(task)), 42);
    EXPECT_EQ(polls, 4);
    for (auto& t : wakers) EXPECT_EQ(t.join(), mirt::sync::JoinResult::ok);
}

TEST(BootTask, WakeBeforeParkPollsAgainAtOnce) {
    int polls = 0;
    boot::Task<int> task([&](const boot::Waker& waker) -> boot::Poll<int> {
        if (++polls < 3) {
            waker.wake();
            return std::nullopt;
        }
        return polls;
    });
    EXPECT_EQ(boot::block_on(std::move(task)), 3);
}

TEST(BootTask, FinishedTaskReleasesItsStateAndRefusesAnotherPoll) {
    auto held = std::make_shared<int>(7);
    std::weak_ptr<int> watch = held;
    auto task = boot::ready_task([h = std::move(held)] { return *h; });
    const boot::Waker& waker = boot::thread_waker();
    ASSERT_EQ(task.poll(waker), std::optional<int>(7));
    EXPECT_TRUE(watch.expired());
    try {
        (void)task.poll(waker);
        FAIL() << "a finished task was polled";
    } catch (const mirt::PanicUnwind& p) {
        EXPECT_EQ(p.message, "`async fn` resumed after completion");
    }
}

TEST(BootTask, PanicPoisonsTheTask) {
    boot::Task<int> task([](const boot::Waker&) -> boot::Poll<int> { mirt::panic("stage broke"); });
    const boot::Waker& waker = boot::thread_waker();
    EXPECT_THROW((void)task.poll(waker), mirt::PanicUnwind);
    try {
        (void)task.poll(waker);
        FAIL() << "a poisoned task was polled";
    } catch (const mirt::PanicUnwind& p) {
        EXPECT_EQ(p.message, "`async fn` resumed after panicking");
    }
}

TEST(BootRunner, RendererErrorEndsTheBootWithItsText) {
    auto failing = boot::ready_task(
        [] { return boot::RendererResult(mirt::core::Err("no GPU adapter found: none")); });
    const boot::BootResult result = boot::block_on_boot_with(std::move(failing), 1.0f);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "no GPU adapter found: none");
}

// [SECTION] Rock and terrain materials -------------------------------------------------------

// A loader over a set of missing paths that records every read.
struct FakeLoader {
    std::set<std::string> missing;
    std::vector<std::string> reads;

    boot::ImageLoader loader() {
        return [this](std::string_view path) -> std::optional<RgbaImage> {
            reads.emplace_back(path);
            if (missing.count(std::string(path)) != 0) return std::nullopt;
            return RgbaImage{{1, 2, 3, 4}, 1, 1};
        };
    }
};

std::vector<std::string> terrain_reads(std::size_t layers) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < layers; ++i) {
        const std::string name(boot::TERRAIN_LAYERS[i]);
        out.push_back("textures/terrain/" + name + ".webp");
        out.push_back("textures/terrain/" + name + "-n.webp");
    }
    return out;
}

TEST(BootMaterials, RockReadsStopAtTheFirstGap) {
    ensure_logger();
    const std::vector<std::string> all = {
        "textures/terrain/t5-kalksteen.webp", "textures/terrain/t5-kalksteen-n.webp",
        "textures/terrain/t6-leisteen.webp", "textures/terrain/t6-leisteen-n.webp"};
    struct Case {
        std::string missing;  // "" for none
        std::size_t reads;
    };
    const Case cases[] = {{"", 4}, {all[0], 1}, {all[1], 2}, {all[3], 4}};
    for (const Case& c : cases) {
        FakeLoader fake;
        if (!c.missing.empty()) fake.missing.insert(c.missing);
        std::optional<boot::RockImages> rock;
        const std::string log = capture_stderr([&] { rock = boot::load_rock_material(fake.loader()); });
        const std::vector<std::string> expected(all.begin(), all.begin() + static_cast<long>(c.reads));
        EXPECT_EQ(fake.reads, expected) << c.missing;
        EXPECT_EQ(rock.has_value(), c.missing.empty()) << c.missing;
        EXPECT_EQ(contains(log, " WARN  mirt_app::app::boot] rotsmateriaal ontbreekt — rotsen zonder reliëf\n"),
                  !c.missing.empty())
            << log;
        if (rock) {
            EXPECT_EQ(rock->albedo.size(), 2u);
            EXPECT_EQ(rock->normal.size(), 2u);
        }
    }
}

TEST(BootMaterials, TerrainReadsLayersThenNoiseAndAlwaysTimes) {
    ensure_logger();
    std::vector<std::string> all = terrain_reads(8);
    all.push_back("textures/terrain/ruis.webp");
    struct Case {
        std::string missing;
        std::size_t reads;
    };
    const Case cases[] = {
        {"", 17},
        {"textures/terrain/t5-kalksteen.webp", 11},  // layers 0 to 4, then the gap
        {"textures/terrain/t0-grasaarde-n.webp", 2},
        {"textures/terrain/ruis.webp", 17},
    };
    for (const Case& c : cases) {
        FakeLoader fake;
        if (!c.missing.empty()) fake.missing.insert(c.missing);
        std::optional<boot::TerrainImages> terrain;
        const std::string log =
            capture_stderr([&] { terrain = boot::load_terrain_materials(fake.loader()); });
        const std::vector<std::string> expected(all.begin(), all.begin() + static_cast<long>(c.reads));
        EXPECT_EQ(fake.reads, expected) << c.missing;
        EXPECT_EQ(terrain.has_value(), c.missing.empty()) << c.missing;
        EXPECT_EQ(contains(log, " WARN  mirt_app::app::boot] terreinmaterialen ontbreken — "
                                "terugval op effen kleuren\n"),
                  !c.missing.empty())
            << log;
        EXPECT_TRUE(contains(log, " INFO  mirt_app::app::boot] terreinmaterialen in ")) << log;
        if (terrain) {
            EXPECT_EQ(terrain->albedo.size(), 8u);
            EXPECT_EQ(terrain->normal.size(), 8u);
            EXPECT_EQ(terrain->noise.width, 1u);
        }
    }
}

TEST(BootMaterials, MissingImageIsLoggedWithPathAndError) {
    ensure_logger();
    const mirt::test::TempDir empty("mirt-boot-assets");
    std::optional<RgbaImage> stone;
    std::optional<RgbaImage> rock;
    std::string log;
    {
        const mirt::test::EnvScope assets("MIRT_ASSETS", empty.path().c_str());
        log = capture_stderr([&] {
            stone = boot::load_boot_image("textures/stone.webp");
            rock = boot::load_rock_layer("textures/terrain/t5-kalksteen.webp");
        });
    }
    EXPECT_FALSE(stone);
    EXPECT_FALSE(rock);
    EXPECT_TRUE(contains(log, " WARN  mirt_app::app::boot] textures/stone.webp: asset niet gevonden: "
                              "textures/stone.webp (gezocht: "))
        << log;
    EXPECT_TRUE(contains(log, " WARN  mirt_app::renderer::rock_mat] textures/terrain/t5-kalksteen.webp: "
                              "asset niet gevonden: "))
        << log;
}

// [SECTION] World boot stages -------------------------------------------------------------

struct RecordingScreen final : boot::StageScreen {
    std::vector<std::pair<std::string, float>> calls;  // ("", 0) marks the photograph
    void set_stage(std::string_view text, float progress) override {
        calls.emplace_back(std::string(text), progress);
    }
    void load_photograph() override { calls.emplace_back("", 0.0f); }
};

TEST(BootStages, OrderTextsAndProgress) {
    RecordingScreen screen;
    boot::BootedWorld world;
    boot::run_world_stages(screen, world);
    const std::vector<std::pair<std::string, float>> expected = {
        {"WAKING MIRT AND DEZO", 0.02f}, {"", 0.0f},  // the photograph
        {"WAKING MIRT AND DEZO", 0.02f}, {"LOADING NATURE", 0.08f},
        {"SHAPING THE PLANET", 0.48f},   {"WAKING THE WILDLIFE", 0.54f},
        {"OPENING SAVE", 0.66f},         {"BUILDING THE RODA", 0.70f},
        {"FINAL TOUCHES", 0.92f},        {"PLACING THE WORLD", 1.0f},
    };
    EXPECT_EQ(screen.calls, expected);
}

TEST(BootStages, WindowlessBootHandsTheRendererBack) {
    ensure_logger();
    // A renderer without a device: nothing may draw on it without a window.
    auto renderer = std::make_unique<mirt::app::renderer::RendererState>();
    const auto* raw = renderer.get();
    ::setenv("MIRT_ASSETS", "/nonexistent-mirt-assets", 1);
    std::optional<boot::BootResult> result;
    const std::string log = capture_stderr(
        [&] { result = boot::block_on(boot::boot_world(std::move(renderer), std::nullopt)); });
    ::unsetenv("MIRT_ASSETS");
    ASSERT_TRUE(result && result->ok());
    EXPECT_EQ((*result)->renderer.get(), raw);
    EXPECT_TRUE(contains(log, " WARN  mirt_app::loading_scene] loading photograph unavailable: "
                              "asset niet gevonden: loading/beam.webp (gezocht: "))
        << log;
}

// [SECTION] Loading scene --------------------------------------------------------------------

using Clock = ls::LoadingScene::Clock;

Clock::time_point at(Clock::time_point t0, double seconds) {
    return t0 + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

TEST(LoadingScene, WithoutWindowRecordsButNeverDraws) {
    const Clock::time_point t0 = Clock::now();
    ls::LoadingScene scene(std::nullopt, t0);
    EXPECT_FALSE(scene.draws());
    EXPECT_EQ(scene.stage_text(), "WARMING UP THE WORLD");

    struct Step {
        std::string_view text;
        float progress;
        float target;  // afterwards
    };
    const Step steps[] = {
        {"A", 0.3f, 0.3f},
        {"B", 0.1f, 0.3f},  // never backwards
        {"B", std::numeric_limits<float>::quiet_NaN(), 0.3f},
        {"C", 7.0f, 1.0f},  // clamped
        {"D", -1.0f, 1.0f},
    };
    double s = 0.0;
    for (const Step& st : steps) {
        s += 0.5;
        EXPECT_FALSE(scene.advance(st.text, st.progress, at(t0, s))) << st.text;
        EXPECT_EQ(scene.stage_text(), st.text);
        EXPECT_EQ(scene.target_progress(), st.target) << st.text;
        EXPECT_EQ(scene.shown_progress(), 0.0f);
        EXPECT_FALSE(scene.last_draw());
    }
}

TEST(LoadingScene, PacingAndSmoothing) {
    const Clock::time_point t0 = Clock::now();
    ls::LoadingScene scene(1.5f, t0);
    EXPECT_TRUE(scene.draws());
    EXPECT_EQ(scene.ui_scale(), 1.5f);

    // The first call draws at once with factor 0.35.
    ASSERT_TRUE(scene.advance("A", 0.4f, at(t0, 0.0)));
    EXPECT_FLOAT_EQ(scene.shown_progress(), 0.35f * 0.4f);

    // The same text within 1/30 s: nothing; a new text: at once.
    EXPECT_FALSE(scene.advance("A", 0.5f, at(t0, 0.02)));
    EXPECT_EQ(scene.target_progress(), 0.5f);
    const float before = scene.shown_progress();
    ASSERT_TRUE(scene.advance("B", 0.5f, at(t0, 0.03)));
    // dt 0.03 s gives 1 - e^-0.3 < 0.35, so the floor applies.
    EXPECT_FLOAT_EQ(scene.shown_progress(), before + 0.35f * (0.5f - before));

    // Same text after a long pause: the factor follows 1 - e^(-10 dt).
    const float b2 = scene.shown_progress();
    ASSERT_TRUE(scene.advance("B", 0.5f, at(t0, 0.23)));
    const float k = 1.0f - std::exp(-10.0f * 0.2f);
    EXPECT_NEAR(scene.shown_progress(), b2 + k * (0.5f - b2), 1e-5f);
    EXPECT_LE(scene.shown_progress(), scene.target_progress());

    // Reaching the end shows exactly 1.
    ASSERT_TRUE(scene.advance("C", 1.0f, at(t0, 0.25)));
    EXPECT_EQ(scene.shown_progress(), 1.0f);
    EXPECT_FLOAT_EQ(scene.hud_time(at(t0, 2.0)), 2.0f);
}

// [SECTION] Loading screen layout ------------------------------------------------------------

TEST(LoadingLayout, CardSlotsAndFades) {
    struct Case {
        float t;
        std::uint32_t slot;
        std::uint8_t card;
        float fade;
    };
    const Case cases[] = {
        {0.0f, 0, 5, 0.0f},     {0.225f, 0, 5, 0.5f}, {4.0f, 0, 5, 1.0f},
        {7.8f, 0, 5, 0.2f / 0.45f}, {8.0f, 1, 0, 0.0f}, {16.5f, 2, 1, 1.0f},
        {60.0f, 7, 7, 1.0f},    {64.0f, 0, 5, 0.0f},  {-3.0f, 0, 5, 1.0f},
    };
    for (const Case& c : cases) {
        const ls::LoadingLayout l = ls::loading_layout(960.0f, 600.0f, c.t);
        EXPECT_EQ(l.slot, c.slot) << c.t;
        EXPECT_EQ(l.card, c.card) << c.t;
        EXPECT_NEAR(l.fade, c.fade, 1e-4f) << c.t;
    }
}

TEST(LoadingLayout, SizesFollowTheScreen) {
    struct Case {
        float w;
        float margin, wordmark, text_width, body, title;
    };
    const Case cases[] = {
        {960.0f, 43.2f, 31.68f, 630.0f, 20.0f, 38.4f},
        {600.0f, 27.0f, 26.0f, 546.0f, 16.0f, 27.0f},
        {649.0f, 29.205f, 26.0f, 590.59f, 16.0f, 27.0f},
        {2000.0f, 64.0f, 48.0f, 630.0f, 20.0f, 60.0f},
    };
    for (const Case& c : cases) {
        const ls::LoadingLayout l = ls::loading_layout(c.w, 500.0f, 1.0f);
        EXPECT_NEAR(l.margin, c.margin, 1e-3f) << c.w;
        EXPECT_NEAR(l.wordmark_size, c.wordmark, 1e-3f) << c.w;
        EXPECT_NEAR(l.text_width, c.text_width, 1e-2f) << c.w;
        EXPECT_EQ(l.body_size, c.body) << c.w;
        EXPECT_NEAR(l.title_size, c.title, 1e-3f) << c.w;
        EXPECT_NEAR(l.bottom, 500.0f - c.margin, 1e-3f);
        EXPECT_NEAR(l.bar_top, 500.0f - c.margin - 8.0f, 1e-3f);
    }
}

TEST(LoadingLayout, PercentAndFillWidth) {
    struct Case {
        float p;
        std::uint32_t percent;
        float fill;  // over a track of 800
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {0.0f, 0, 4.0f},    {0.001f, 0, 4.0f},  {0.125f, 13, 100.0f}, {0.55f, 55, 440.0f},
        {1.0f, 100, 800.0f}, {3.0f, 100, 800.0f}, {-1.0f, 0, 4.0f},    {nan, 0, 4.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ls::loading_percent(c.p), c.percent) << c.p;
        EXPECT_FLOAT_EQ(ls::fill_width(c.p, 800.0f), c.fill) << c.p;
    }
}

// [SECTION] Loading screen on a HUD -----------------------------------------------------------

bool same_colour(const float* a, const std::array<float, 4>& b) {
    for (int i = 0; i < 4; ++i) {
        if (std::fabs(a[i] - b[static_cast<std::size_t>(i)]) > 1e-5f) return false;
    }
    return true;
}

TEST(LoadingScreen, FullProgressFillsTheWholeTrack) {
    mirt::app::hud::Hud hud = mirt::app::hud::Hud::without_gpu();
    hud.begin_frame(960, 600, 1.0f, 3.0f, std::nullopt);
    ls::draw_loading_screen(hud, "PLACING THE WORLD", 1.0f);
    const ls::LoadingLayout l = ls::loading_layout(960.0f, 600.0f, 3.0f);
    const std::array<float, 4> fill_left = {0.07618539f, 0.3813261f, 1.0f, 1.0f};
    const std::array<float, 4> fill_right = {0.00802319f, 0.0612461f, 0.5520115f, 1.0f};
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    for (const auto& v : hud.vertices()) {
        if (!same_colour(v.color, fill_left) && !same_colour(v.color, fill_right)) continue;
        x0 = std::fmin(x0, v.pos[0]);
        x1 = std::fmax(x1, v.pos[0]);
        y0 = std::fmin(y0, v.pos[1]);
        y1 = std::fmax(y1, v.pos[1]);
    }
    EXPECT_NEAR(x0, l.margin, 1e-3f);
    EXPECT_NEAR(x1, 960.0f - l.margin, 1e-3f);
    EXPECT_NEAR(y0, l.bar_top, 1e-3f);
    EXPECT_NEAR(y1, l.bar_top + 4.0f, 1e-3f);
}

// The vertical extent of the stage text's glyphs (white at 0.62 below the
// middle of the screen).
std::pair<float, float> stage_text_extent(std::string_view text, std::uint32_t width) {
    mirt::app::hud::Hud hud = mirt::app::hud::Hud::without_gpu();
    hud.begin_frame(width, 600, 1.0f, 3.0f, std::nullopt);
    ls::draw_loading_screen(hud, text, 0.3f);
    float top = 1e9f, bottom = -1e9f;
    for (const auto& v : hud.vertices()) {
        if (v.pos[1] < 300.0f || !same_colour(v.color, {1.0f, 1.0f, 1.0f, 0.62f})) continue;
        top = std::fmin(top, v.pos[1]);
        bottom = std::fmax(bottom, v.pos[1]);
    }
    return {top, bottom};
}

TEST(LoadingScreen, LongStageTextWrapsUpwards) {
    const auto [short_top, short_bottom] = stage_text_extent("OPENING SAVE", 400);
    const auto [long_top, long_bottom] = stage_text_extent(
        "OPENING SAVE AND WAKING EVERY SINGLE CREATURE ON THE WHOLE PLANET AT ONCE", 400);
    ASSERT_LT(short_top, short_bottom);
    EXPECT_NEAR(long_bottom, short_bottom, 0.5f);  // the last line stays put
    EXPECT_LT(long_top, short_top - 14.0f);        // earlier lines stack above it
}

}  // namespace
