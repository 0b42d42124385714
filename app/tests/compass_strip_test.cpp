// The compass strip's geometry on a Hud without a GPU: marker x from
// bearing, the edge arrows and clipping at the strip's ends, the focus and
// its caption, and the ring pulse on story objectives.

#include "app/hud/compass_strip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "app/hud/hud.h"
#include "app/hud/play_hud.h"
#include "app/hud/vertex.h"

using namespace mirt::app::hud;

namespace {

constexpr float NAN_F = std::numeric_limits<float>::quiet_NaN();
// W = 1280: the strip is 500 wide on cx 640, the bearing half range r is 230
// and, without a banner, the baseline lies at 29.
constexpr float CX = 640.0f;
constexpr float R = 230.0f;
constexpr float YB = 29.0f;
constexpr float SIXTY = 1.0471976f;

Hud fresh_hud(float width = 1280.0f, float time = 0.0f) {
    Hud hud = Hud::without_gpu();
    hud.begin_frame(static_cast<std::uint32_t>(width), 800, 1.0f, time, std::nullopt);
    return hud;
}

CompassMarker marker(std::uint8_t kind, float bearing, Color colour, std::string label = "Mark",
                     float distance = 120.0f) {
    return {std::move(label), colour, bearing, distance, kind};
}

// The vertices drawn in a colour's RGB (glow, ring and mark alike).
std::vector<HudVertex> in_colour(const Hud& hud, const Color& c) {
    std::vector<HudVertex> out;
    for (const HudVertex& v : hud.vertices()) {
        if (v.color[0] == c[0] && v.color[1] == c[1] && v.color[2] == c[2]) out.push_back(v);
    }
    return out;
}

std::pair<float, float> x_range(const std::vector<HudVertex>& vs) {
    float lo = 1e9f, hi = -1e9f;
    for (const HudVertex& v : vs) {
        lo = std::min(lo, v.pos[0]);
        hi = std::max(hi, v.pos[0]);
    }
    return {lo, hi};
}

std::vector<HudVertex> glyphs(const Hud& hud) {
    std::vector<HudVertex> out;
    for (const HudVertex& v : hud.vertices()) {
        if (v.params[3] == static_cast<float>(MODE_GLYPH)) out.push_back(v);
    }
    return out;
}

constexpr Color RED = {0.9f, 0.1f, 0.1f, 1.0f};
constexpr Color BLUE = {0.1f, 0.2f, 0.9f, 1.0f};

}  // namespace

TEST(CompassStrip, MarkerPositionAndMarkFromBearing) {
    // Diamond: glow quad over x ± 8 and two triangles (12 vertices). Dot:
    // one quad over x ± 2. Arrow: one triangle from x − 2s to its tip x + 4s.
    const float dot_x = CX + 0.2f / SIXTY * R;
    const struct {
        const char* what;
        std::uint8_t kind;
        float bearing;
        std::size_t vertices;
        float lo, hi;
    } cases[] = {
        {"waypoint ahead", 0, 0.0f, 12, CX - 8.0f, CX + 8.0f},
        {"waypoint at 30 degrees right", 0, SIXTY / 2.0f, 12, CX + R / 2.0f - 8.0f, CX + R / 2.0f + 8.0f},
        {"objective exactly at -60 degrees is a diamond at the end", 1, -SIXTY, 12, CX - R - 8.0f, CX - R + 8.0f},
        {"waypoint beyond the right end is an arrow", 0, 1.5f, 3, CX + R - 2.0f, CX + R + 4.0f},
        {"objective far behind on the left points left", 1, -3.0f, 3, CX - R - 4.0f, CX - R + 2.0f},
        {"danger inside is a dot", 3, 0.2f, 6, dot_x - 2.0f, dot_x + 2.0f},
        {"lone companion outside is the focus and an arrow", 2, 1.5f, 3, CX + R - 2.0f, CX + R + 4.0f},
        {"region outside as focus points left", 5, -2.0f, 3, CX - R - 4.0f, CX - R + 2.0f},
        {"NaN bearing is not drawn", 0, NAN_F, 0, 0.0f, 0.0f},
        {"infinite bearing is not drawn", 1, std::numeric_limits<float>::infinity(), 0, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        Hud hud = fresh_hud();
        const std::vector<CompassMarker> ms = {marker(c.kind, c.bearing, RED)};
        draw_compass_strip(hud, ms, 0.0f, false);
        const std::vector<HudVertex> vs = in_colour(hud, RED);
        ASSERT_EQ(vs.size(), c.vertices) << c.what;
        if (vs.empty()) {
            EXPECT_TRUE(glyphs(hud).empty()) << c.what << ": no focus, no caption";
            continue;
        }
        const auto [lo, hi] = x_range(vs);
        EXPECT_NEAR(lo, c.lo, 1e-3f) << c.what;
        EXPECT_NEAR(hi, c.hi, 1e-3f) << c.what;
        for (const HudVertex& v : vs) {
            EXPECT_LE(std::fabs(v.pos[1] - YB), 8.0f) << c.what << ": on the baseline";
        }
    }
}

TEST(CompassStrip, LesserMarkersOutsideTheRangeYieldToTheFocus) {
    Hud hud = fresh_hud();
    std::vector<CompassMarker> ms = {marker(2, 1.5f, RED, "Zodu"), marker(0, -0.3f, BLUE, "Camp")};
    draw_compass_strip(hud, ms, 0.0f, false);
    EXPECT_TRUE(in_colour(hud, RED).empty()) << "the companion is no longer the focus";
    EXPECT_EQ(in_colour(hud, BLUE).size(), 12u);
    // Waypoints and objectives stay as arrows without being the focus.
    Hud both = fresh_hud();
    ms = {marker(0, 2.0f, RED), marker(1, 0.1f, BLUE)};
    draw_compass_strip(both, ms, 0.0f, false);
    EXPECT_EQ(in_colour(both, RED).size(), 3u);
}

TEST(CompassStrip, MarkColourAlphaAndDrawOrderByPriority) {
    Hud hud = fresh_hud();
    // The objective comes first in the list but is drawn after the danger dot.
    const std::vector<CompassMarker> ms = {marker(1, 0.0f, RED), marker(3, 0.1f, BLUE)};
    draw_compass_strip(hud, ms, 0.0f, false);
    const std::vector<HudVertex> red = in_colour(hud, RED);
    const std::vector<HudVertex> blue = in_colour(hud, BLUE);
    ASSERT_EQ(red.size(), 12u);
    ASSERT_EQ(blue.size(), 6u);
    EXPECT_FLOAT_EQ(red[0].color[3], 0.18f) << "the glow";
    EXPECT_FLOAT_EQ(red.back().color[3], 0.95f) << "the diamond";
    EXPECT_FLOAT_EQ(blue[0].color[3], 0.5f) << "the dot";
    const auto index_of = [&](const HudVertex& v) {
        return std::find_if(hud.vertices().begin(), hud.vertices().end(),
                            [&](const HudVertex& w) { return std::memcmp(&w, &v, sizeof v) == 0; }) -
               hud.vertices().begin();
    };
    EXPECT_LT(index_of(blue[0]), index_of(red[0]));
}

TEST(CompassStrip, PulseRingOnObjectivesOnly) {
    // T = 0.25: f = frac(0.3) = 0.3, radius 5 + 9 f = 7.7, alpha 0.7 × 0.45 × p.
    const struct {
        std::uint8_t kind;
        float pulse;
        std::size_t vertices;
    } cases[] = {{1, 0.0f, 12}, {1, 1.0f, 18}, {1, 0.5f, 18}, {0, 1.0f, 12}};
    for (const auto& c : cases) {
        Hud hud = fresh_hud(1280.0f, 0.25f);
        const std::vector<CompassMarker> ms = {marker(c.kind, 0.0f, RED)};
        draw_compass_strip(hud, ms, c.pulse, false);
        const std::vector<HudVertex> vs = in_colour(hud, RED);
        ASSERT_EQ(vs.size(), c.vertices) << int(c.kind) << " " << c.pulse;
        if (c.vertices == 12) continue;
        const HudVertex& ring = vs.back();
        EXPECT_NEAR(ring.half[0], 7.7f, 1e-4f);
        EXPECT_NEAR(ring.params[0], 7.7f, 1e-4f) << "radius";
        EXPECT_FLOAT_EQ(ring.params[2], 1.0f) << "border";
        EXPECT_NEAR(ring.color[3], 0.7f * 0.45f * c.pulse, 1e-5f);
        const auto [lo, hi] = x_range({vs.end() - 6, vs.end()});
        EXPECT_NEAR(hi - lo, 15.4f, 1e-3f);
    }
}

TEST(CompassStrip, WidthAndTopFollowScreenAndBanner) {
    const struct {
        float screen;
        bool banner;
        float width, top;
    } cases[] = {{280.0f, false, 248.0f, 12.0f}, {300.0f, false, 260.0f, 12.0f}, {2000.0f, true, 500.0f, 50.0f},
                 {800.0f, false, 336.0f, 12.0f}};
    for (const auto& c : cases) {
        Hud hud = fresh_hud(c.screen);
        const std::vector<CompassMarker> ms = {marker(4, 0.0f, RED)};
        draw_compass_strip(hud, ms, 0.0f, c.banner);
        const HudVertex& tl = hud.vertices()[0];
        EXPECT_FLOAT_EQ(tl.pos[0], (c.screen - c.width) / 2.0f) << c.screen;
        EXPECT_FLOAT_EQ(tl.pos[1], c.top) << c.screen;
        EXPECT_FLOAT_EQ(in_colour(hud, RED)[0].pos[1], c.top + 17.0f - 2.0f) << c.screen;
    }
}

TEST(CompassStrip, FocusAndDistanceText) {
    const struct {
        std::vector<CompassMarker> markers;
        std::optional<std::size_t> focus;
    } cases[] = {
        {{marker(1, -0.3f, RED), marker(1, 0.2f, RED)}, 1},
        {{marker(1, 0.2f, RED), marker(1, -0.2f, RED)}, 1},
        {{marker(1, -0.2f, RED), marker(1, 0.2f, RED)}, 1},
        {{marker(0, 0.0f, RED), marker(1, 2.5f, RED), marker(3, 0.0f, RED)}, 1},
        {{marker(9, 0.0f, RED), marker(2, 0.5f, RED)}, 0},
        {{marker(1, NAN_F, RED), marker(4, 3.0f, RED)}, 1},
        {{marker(1, NAN_F, RED)}, std::nullopt},
        {{}, std::nullopt},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(compass_focus(cases[i].markers), cases[i].focus) << i;

    EXPECT_EQ(compass_distance_text(999.6f), "1000 m");
    EXPECT_EQ(compass_distance_text(1000.0f), "1.0 km");
    EXPECT_EQ(compass_distance_text(12345.0f), "12.3 km");
    EXPECT_EQ(compass_distance_text(0.4f), "0 m");
}

TEST(CompassStrip, CaptionIsCentredAndShortenedToTheStrip) {
    for (const std::string& label : {std::string("Well"), std::string(60, 'W'), std::string("Ö")}) {
        Hud hud = fresh_hud(280.0f);
        const std::vector<CompassMarker> ms = {marker(0, 0.0f, RED, label, 1500.0f)};
        draw_compass_strip(hud, ms, 0.0f, false);
        const std::vector<HudVertex> gs = glyphs(hud);
        ASSERT_FALSE(gs.empty()) << label;
        const auto [lo, hi] = x_range(gs);
        EXPECT_LE(hi - lo, 248.0f - 32.0f + 1.0f) << label;
        EXPECT_NEAR((lo + hi) / 2.0f, 140.0f, 3.0f) << label;
    }
    const float full = fresh_hud(280.0f).logical_text_width(FONT_REGULAR, std::string(60, 'W') + " · 1.5 km", 11.0f);
    EXPECT_GT(full, 216.0f) << "the long label needs shortening";
}

TEST(CompassStrip, PlayHudDrawsItOnlyWithMarkersAndBelowTheBanner) {
    Hud empty = fresh_hud();
    PlayHudView v;
    draw_play_hud(empty, v);
    Hud with = fresh_hud();
    v.compass = {marker(3, 0.0f, RED)};
    v.threat.kind = 0;
    v.threat.name = "Raiders";
    draw_play_hud(with, v);
    const std::vector<HudVertex> vs = in_colour(with, RED);
    ASSERT_EQ(vs.size(), 6u);
    EXPECT_FLOAT_EQ(vs[0].pos[1], 50.0f + 17.0f - 2.0f);
    EXPECT_TRUE(in_colour(empty, RED).empty());
}
