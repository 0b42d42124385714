// The overlay context without a GPU: atlas packing, the coverage
// rasteriser, font metrics and kerning, text layout and measurement, and
// the frame state (hit areas, clipping, animation values, snapshots).
//
// Sections: [SECTION] Atlas, [SECTION] Rasteriser, [SECTION] Fonts,
// [SECTION] Text, [SECTION] Frame

#include "app/hud/hud.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/hud/raster.h"
#include "core/base/embedded.h"

using namespace mirt::app::hud;

namespace {

Hud fresh_hud(float scale = 1.0f) {
    Hud hud = Hud::without_gpu();
    hud.begin_frame(1280, 800, scale, 0.0f, std::nullopt);
    return hud;
}

bool same_vertex(const HudVertex& a, const HudVertex& b) {
    return std::memcmp(&a, &b, sizeof(HudVertex)) == 0;
}

}  // namespace

// ============================================================================
// [SECTION] Atlas
// ============================================================================

TEST(HudAtlas, ShelfPackingTable) {
    struct Step {
        std::uint32_t w, h;
        std::optional<AtlasSlot> slot;
        std::uint32_t cursor_x, cursor_y, row_height;
    };
    const Step steps[] = {
        {10, 20, AtlasSlot{1, 1}, 13, 1, 21},
        {5, 5, AtlasSlot{13, 1}, 20, 1, 21},
        // 20 + 2030 > 2045: a new row below the tallest bitmap plus one.
        {2030, 3, AtlasSlot{1, 23}, 2033, 23, 4},
        // 2033 + 12 = 2045 still fits the row.
        {12, 3, AtlasSlot{2033, 23}, 2047, 23, 4},
        {0, 0, AtlasSlot{1, 28}, 3, 28, 1},
        // 28 + 2017 + 1 = 2046: the last row that fits.
        {4, 2017, AtlasSlot{3, 28}, 9, 28, 2018},
        {1, 1, AtlasSlot{9, 28}, 12, 28, 2018},
        // The next row would start at 2047: full, nothing placed.
        {2100, 1, std::nullopt, 1, 2047, 0},
    };
    GlyphAtlas atlas;
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.w << "x" << s.h);
        EXPECT_EQ(atlas.place(s.w, s.h), s.slot);
        EXPECT_EQ(atlas.cursor_x, s.cursor_x);
        EXPECT_EQ(atlas.cursor_y, s.cursor_y);
        EXPECT_EQ(atlas.row_height, s.row_height);
        EXPECT_EQ(atlas.full, !s.slot.has_value());
    }
}

TEST(HudAtlas, PackedBitmapsNeverOverlapAndKeepTexelZeroEmpty) {
    GlyphAtlas atlas;
    std::vector<std::uint8_t> used(ATLAS_SIZE * ATLAS_SIZE, 0);
    std::uint32_t seed = 12345;
    int placed = 0;
    while (!atlas.full) {
        seed = seed * 1664525u + 1013904223u;
        const std::uint32_t w = 1 + (seed >> 8) % 90;
        const std::uint32_t h = 1 + (seed >> 20) % 110;
        const std::optional<AtlasSlot> slot = atlas.place(w, h);
        if (!slot) break;
        ++placed;
        // The bitmap and its empty column and row are this glyph's alone.
        for (std::uint32_t y = slot->y; y < slot->y + h + 1; ++y) {
            for (std::uint32_t x = slot->x; x < slot->x + w + 1; ++x) {
                ASSERT_LT(x, 2046u);
                ASSERT_LT(y, 2046u);
                ASSERT_EQ(used[y * ATLAS_SIZE + x], 0) << "overlap at " << x << "," << y;
                used[y * ATLAS_SIZE + x] = 1;
            }
        }
        std::vector<std::uint8_t> ink(std::size_t{w} * h, 255);
        atlas.write(*slot, w, h, ink);
    }
    EXPECT_GT(placed, 500);
    EXPECT_TRUE(atlas.full);
    EXPECT_EQ(used[0], 0);
    EXPECT_EQ(atlas.pixels[0], 0);
    EXPECT_TRUE(atlas.dirty);

    atlas.dirty = false;
    atlas.reset();
    EXPECT_EQ(atlas.generation, 1u);
    EXPECT_FALSE(atlas.full);
    EXPECT_TRUE(atlas.dirty);
    EXPECT_EQ(atlas.cursor_x, 1u);
    EXPECT_EQ(atlas.cursor_y, 1u);
    EXPECT_EQ(atlas.row_height, 0u);
    EXPECT_EQ(std::count(atlas.pixels.begin(), atlas.pixels.end(), 0),
              static_cast<std::ptrdiff_t>(ATLAS_SIZE * ATLAS_SIZE));
}

TEST(HudAtlas, WriteLeavesOutTexelsBeyondTheEdge) {
    GlyphAtlas atlas;
    const std::vector<std::uint8_t> ink(4 * 3, 200);
    atlas.write(AtlasSlot{2046, 2046}, 4, 3, ink);
    EXPECT_EQ(atlas.pixels[2046 * ATLAS_SIZE + 2046], 200);
    EXPECT_EQ(atlas.pixels[2047 * ATLAS_SIZE + 2047], 200);
    EXPECT_EQ(atlas.pixels[2046 * ATLAS_SIZE + 0], 0);  // no wrap into the next row
    EXPECT_EQ(atlas.pixels[0], 0);
}

// ============================================================================
// [SECTION] Rasteriser
// ============================================================================

namespace {

std::vector<std::uint8_t> polygon(std::uint32_t w, std::uint32_t h,
                                  const std::vector<std::vector<RasterPoint>>& contours) {
    CoverageAccumulator acc(w, h);
    for (const auto& c : contours) {
        for (std::size_t i = 0; i < c.size(); ++i) acc.line(c[i], c[(i + 1) % c.size()]);
    }
    return acc.coverage();
}

}  // namespace

TEST(HudRaster, PolygonsGiveExactCoverageBytes) {
    struct Case {
        const char* name;
        std::uint32_t w, h;
        std::vector<std::vector<RasterPoint>> contours;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        {"pixel-aligned square", 4, 4, {{{1, 1}, {3, 1}, {3, 3}, {1, 3}}},
         {0, 0, 0, 0,  //
          0, 255, 255, 0,  //
          0, 255, 255, 0,  //
          0, 0, 0, 0}},
        {"same square, other winding", 4, 4, {{{1, 1}, {1, 3}, {3, 3}, {3, 1}}},
         {0, 0, 0, 0,  //
          0, 255, 255, 0,  //
          0, 255, 255, 0,  //
          0, 0, 0, 0}},
        // Half-pixel offsets: edges half covered (127.5 → 127), corners a quarter.
        {"square on half pixels", 3, 3, {{{0.5f, 0.5f}, {2.5f, 0.5f}, {2.5f, 2.5f}, {0.5f, 2.5f}}},
         {63, 127, 63,  //
          127, 255, 127,  //
          63, 127, 63}},
        // Right triangle: pixels cut by the hypotenuse are half covered.
        {"triangle", 4, 4, {{{0, 0}, {4, 0}, {0, 4}}},
         {255, 255, 255, 127,  //
          255, 255, 127, 0,  //
          255, 127, 0, 0,  //
          127, 0, 0, 0}},
        // A square touching the right border: its edge spills into the next row's
        // first cell, which the running sum carries.
        {"square on the right border", 3, 2, {{{1, 0}, {3, 0}, {3, 2}, {1, 2}}},
         {0, 255, 255,  //
          0, 255, 255}},
        // An inner contour wound the other way cuts a hole.
        {"square with a hole", 4, 4,
         {{{0, 0}, {4, 0}, {4, 4}, {0, 4}}, {{1, 1}, {1, 3}, {3, 3}, {3, 1}}},
         {255, 255, 255, 255,  //
          255, 0, 0, 255,  //
          255, 0, 0, 255,  //
          255, 255, 255, 255}},
        // Overlapping contours of the same winding saturate at 255.
        {"overlap", 2, 1, {{{0, 0}, {2, 0}, {2, 1}, {0, 1}}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
         {255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(polygon(c.w, c.h, c.contours), c.bytes);
    }
}

TEST(HudRaster, CurvesCoverAboutTheirArea) {
    // A disc of radius 8 from four cubic quarter arcs (k = 0.5523): area
    // π r² ≈ 201 pixels.
    const float r = 8.0f, k = 0.5523f * 8.0f, c = 9.0f;
    CoverageAccumulator acc(18, 18);
    acc.cubic({c + r, c}, {c + r, c + k}, {c + k, c + r}, {c, c + r});
    acc.cubic({c, c + r}, {c - k, c + r}, {c - r, c + k}, {c - r, c});
    acc.cubic({c - r, c}, {c - r, c - k}, {c - k, c - r}, {c, c - r});
    acc.cubic({c, c - r}, {c + k, c - r}, {c + r, c - k}, {c + r, c});
    const std::vector<std::uint8_t> cov = acc.coverage();
    double sum = 0.0;
    for (std::uint8_t b : cov) sum += b / 255.0;
    EXPECT_NEAR(sum, 3.14159265 * 64.0, 2.0);
    EXPECT_GE(cov[9 * 18 + 9], 254);  // centre
    EXPECT_EQ(cov[0], 0);             // corner

    // A quadratic bump over a flat base: area 2/3 × base × height = 2/3 × 8 × 4
    // (the chords of six pieces cut off about 1/36 of it).
    CoverageAccumulator q(10, 6);
    q.line({1, 5}, {9, 5});
    q.quad({9, 5}, {5, -3}, {1, 5});
    double qsum = 0.0;
    for (std::uint8_t b : q.coverage()) qsum += b / 255.0;
    EXPECT_NEAR(qsum, 2.0 / 3.0 * 8.0 * 4.0, 1.0);
}

// ============================================================================
// [SECTION] Fonts
// ============================================================================

TEST(HudFonts, LineMetricsFollowTheTypoRule) {
    Hud hud = Hud::without_gpu();
    struct Case {
        std::uint8_t font;
        std::int32_t ascender, descender, units_per_em;
        bool kerning;
    };
    // Barlow asks for its typographic metrics; DejaVu uses the horizontal
    // header (its typo values differ: 1556 / -492).
    const Case cases[] = {
        {FONT_REGULAR, 1000, -200, 1000, false},
        {FONT_BOLD, 1000, -200, 1000, false},
        {FONT_FALLBACK, 1901, -483, 2048, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.font));
        const Font& f = hud.font(c.font);
        EXPECT_EQ(f.ascender(), c.ascender);
        EXPECT_EQ(f.descender(), c.descender);
        EXPECT_EQ(f.units_per_em(), c.units_per_em);
        EXPECT_EQ(f.has_kerning(), c.kerning);
    }
}

namespace {

std::uint16_t be16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] << 8 | b[at + 1]);
}
void put_be16(std::vector<std::uint8_t>& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v >> 8);
    b[at + 1] = static_cast<std::uint8_t>(v);
}

// Offset of a table in a TrueType file.
std::size_t table_offset(const std::vector<std::uint8_t>& b, const char* tag) {
    const std::size_t count = be16(b, 4);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t rec = 12 + 16 * i;
        if (std::memcmp(&b[rec], tag, 4) == 0) {
            return std::size_t{be16(b, rec + 8)} << 16 | be16(b, rec + 10);
        }
    }
    return 0;
}

}  // namespace

TEST(HudFonts, TypoMetricsOnlyWhenTheFaceAsksForThem) {
    const auto embedded = mirt::embedded::find("fonts/Barlow-Medium.ttf");
    ASSERT_TRUE(embedded);
    std::vector<std::uint8_t> bytes(embedded->begin(), embedded->end());
    const std::size_t os2 = table_offset(bytes, "OS/2");
    ASSERT_NE(os2, 0u);
    // sTypoAscender 900 (hhea keeps 1000).
    put_be16(bytes, os2 + 68, 900);
    auto typo = Font::parse(bytes);
    ASSERT_TRUE(typo.ok()) << typo.error();
    EXPECT_EQ(typo->ascender(), 900);
    // Without fsSelection bit 7 the horizontal header counts.
    put_be16(bytes, os2 + 62, static_cast<std::uint16_t>(be16(bytes, os2 + 62) & ~(1u << 7)));
    auto hhea = Font::parse(bytes);
    ASSERT_TRUE(hhea.ok()) << hhea.error();
    EXPECT_EQ(hhea->ascender(), 1000);
}

TEST(HudFonts, KerningOnlyFromTheLegacyTable) {
    Hud hud = Hud::without_gpu();
    const Font& barlow = hud.font(FONT_REGULAR);
    const Font& dejavu = hud.font(FONT_FALLBACK);
    auto kern = [](const Font& f, char32_t a, char32_t b) {
        return f.kerning(f.glyph_index(a), f.glyph_index(b));
    };
    EXPECT_EQ(kern(dejavu, U'A', U'V'), -131);
    EXPECT_EQ(kern(dejavu, U'T', U'o'), -348);
    EXPECT_EQ(kern(barlow, U'A', U'V'), 0);
    EXPECT_EQ(kern(barlow, U'T', U'o'), 0);
}

TEST(HudFonts, BrokenBytesDoNotParse) {
    const std::vector<std::uint8_t> junk = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_FALSE(Font::parse(junk).ok());
    EXPECT_FALSE(Font::parse({}).ok());
}

TEST(HudFonts, OutlineOfASpaceIsAbsent) {
    Hud hud = Hud::without_gpu();
    const Font& f = hud.font(FONT_REGULAR);
    EXPECT_FALSE(f.outline(f.glyph_index(U' ')).has_value());
    const auto h = f.outline(f.glyph_index(U'H'));
    ASSERT_TRUE(h.has_value());
    EXPECT_LT(h->xmin, h->xmax);
    EXPECT_EQ(h->ymin, 0);  // sits on the baseline
    EXPECT_EQ(h->commands.front().kind, OutlineCommand::Move);
}

// ============================================================================
// [SECTION] Text
// ============================================================================

TEST(HudText, WidthIsAdvancesPlusKerningOfTheFaceUsed) {
    Hud hud = fresh_hud();
    const Font& b = hud.font(FONT_REGULAR);
    const Font& d = hud.font(FONT_FALLBACK);
    const float px = 24.0f;
    const float sb = px / 1200.0f;
    const float sd = px / 2384.0f;
    auto adv = [](const Font& f, char32_t c) {
        return static_cast<float>(f.advance(f.glyph_index(c)));
    };
    struct Case {
        std::uint8_t font;
        const char* text;
        float width;
    };
    const Case cases[] = {
        {FONT_REGULAR, "", 0.0f},
        {FONT_REGULAR, "AV", adv(b, U'A') * sb + adv(b, U'V') * sb},
        // The fallback face kerns.
        {FONT_FALLBACK, "AV", adv(d, U'A') * sd + (-131.0f) * sd + adv(d, U'V') * sd},
        // A letter Barlow lacks comes from DejaVu, with no kerning across faces.
        {FONT_REGULAR, "AЖ", adv(b, U'A') * sb + adv(d, U'Ж') * sd},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_FLOAT_EQ(hud.text_width(c.font, c.text, px), c.width);
    }
    // Measuring rasterises nothing.
    EXPECT_EQ(hud.cached_glyphs(), 0u);
}

TEST(HudText, DrawnWidthAndPixelSize) {
    Hud hud = fresh_hud();
    // Size 3 is laid out at 4 pixels.
    EXPECT_FLOAT_EQ(hud.text(FONT_REGULAR, "H", 10, 10, 3, {1, 1, 1, 1}),
                    hud.text_width(FONT_REGULAR, "H", 4));
    EXPECT_EQ(hud.text(FONT_REGULAR, "", 10, 10, 16, {1, 1, 1, 1}), 0.0f);

    // At scale 1.5, size 12 is 18 pixels: a separate cache entry, and the
    // logical width is the physical one divided by the scale.
    Hud h2 = fresh_hud();
    h2.text(FONT_REGULAR, "H", 0, 0, 12, {1, 1, 1, 1});
    EXPECT_EQ(h2.cached_glyphs(), 1u);
    h2.begin_frame(1920, 1200, 1.5f, 0.1f, std::nullopt);
    const float w = h2.text(FONT_REGULAR, "H", 0, 0, 12, {1, 1, 1, 1});
    EXPECT_EQ(h2.cached_glyphs(), 2u);
    EXPECT_FLOAT_EQ(w, h2.text_width(FONT_REGULAR, "H", 18) / 1.5f);
}

TEST(HudText, GlyphQuadsSampleTheirBitmap) {
    Hud hud = fresh_hud();
    hud.text(FONT_BOLD, "I", 100, 50, 40, {1, 0.5f, 0.25f, 1});
    const auto& v = hud.vertices();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_EQ(v[0].params[3], 1.0f);  // glyph mode
    EXPECT_EQ(v[0].color[1], 0.5f);
    // Quad corners: top-left, top-right, bottom-right, top-left, bottom-right, bottom-left.
    EXPECT_TRUE(same_vertex(v[0], v[3]));
    EXPECT_TRUE(same_vertex(v[2], v[4]));
    EXPECT_EQ(v[1].pos[1], v[0].pos[1]);
    EXPECT_EQ(v[5].pos[0], v[0].pos[0]);

    const std::uint32_t x0 = static_cast<std::uint32_t>(std::lround(v[0].uv[0] * 2048.0f));
    const std::uint32_t y0 = static_cast<std::uint32_t>(std::lround(v[0].uv[1] * 2048.0f));
    const std::uint32_t x1 = static_cast<std::uint32_t>(std::lround(v[2].uv[0] * 2048.0f));
    const std::uint32_t y1 = static_cast<std::uint32_t>(std::lround(v[2].uv[1] * 2048.0f));
    EXPECT_EQ(x0, 1u);
    EXPECT_EQ(y0, 1u);
    // The quad is one texel larger than the bitmap; that column and row are empty.
    const float scale = 1.0f;
    EXPECT_FLOAT_EQ((v[2].pos[0] - v[0].pos[0]) * scale, static_cast<float>(x1 - x0));
    EXPECT_FLOAT_EQ((v[2].pos[1] - v[0].pos[1]) * scale, static_cast<float>(y1 - y0));
    const auto& px = hud.atlas().pixels;
    int solid = 0;
    for (std::uint32_t y = y0; y < y1; ++y) {
        EXPECT_EQ(px[y * 2048 + x1 - 1], 0) << "last column, row " << y;
        for (std::uint32_t x = x0; x < x1; ++x) solid += px[y * 2048 + x] >= 250;
    }
    for (std::uint32_t x = x0; x < x1; ++x) EXPECT_EQ(px[(y1 - 1) * 2048 + x], 0);
    EXPECT_GT(solid, 20);  // the stem of the I
    // The line box: baseline at round(0.93 × px) below y, the I's top above it.
    EXPECT_GT(v[0].pos[1], 50.0f);
    EXPECT_LE(v[2].pos[1], 50.0f + std::round(0.93f * 40.0f) + 1.0f);
}

TEST(HudText, SpacesAdvanceWithoutGeometry) {
    Hud hud = fresh_hud();
    const float w = hud.text(FONT_REGULAR, " ", 0, 0, 16, {1, 1, 1, 1});
    EXPECT_GT(w, 0.0f);
    EXPECT_TRUE(hud.vertices().empty());
    EXPECT_EQ(hud.cached_glyphs(), 1u);
    hud.text(FONT_REGULAR, "A A", 0, 0, 16, {1, 1, 1, 1});
    EXPECT_EQ(hud.vertices().size(), 12u);
}

TEST(HudText, AlignmentMovesTheStartOnce) {
    Hud hud = fresh_hud();
    auto draw = [&](float x, std::uint8_t align) {
        hud.begin_frame(1280, 800, 1.0f, 0.0f, std::nullopt);
        hud.text(FONT_REGULAR, "Rechts", x, 40, 20, {1, 1, 1, 1}, align);
        return hud.vertices();
    };
    const float w = hud.text_width(FONT_REGULAR, "Rechts", 20);
    // Right- and centre-aligned text is left-aligned text moved by its width.
    const struct {
        std::vector<HudVertex> aligned, left;
    } cases[] = {
        {draw(300.0f, ALIGN_RIGHT), draw(300.0f - w, ALIGN_LEFT)},
        {draw(300.0f, ALIGN_CENTER), draw(300.0f - 0.5f * w, ALIGN_LEFT)},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(c.aligned.size(), 36u);
        ASSERT_EQ(c.aligned.size(), c.left.size());
        for (std::size_t i = 0; i < c.left.size(); ++i) {
            EXPECT_TRUE(same_vertex(c.aligned[i], c.left[i])) << i;
        }
    }
}

TEST(HudText, ShadowsAndSpacedText) {
    Hud hud = fresh_hud();
    const float plain = hud.text(FONT_REGULAR, "Kaart", 0, 0, 14, {1, 1, 1, 0.5f});
    const std::size_t n = hud.vertices().size();
    hud.begin_frame(1280, 800, 1.0f, 0.0f, std::nullopt);
    EXPECT_EQ(hud.text_shadow("Kaart", 0, 0, 14, {1, 1, 1, 0.5f}), plain);
    ASSERT_EQ(hud.vertices().size(), 2 * n);
    // The shadow comes first: black at 0.45 × alpha, one pixel lower.
    EXPECT_EQ(hud.vertices()[0].color[0], 0.0f);
    EXPECT_FLOAT_EQ(hud.vertices()[0].color[3], 0.225f);
    EXPECT_FLOAT_EQ(hud.vertices()[0].pos[1] - hud.vertices()[n].pos[1], 1.0f);

    hud.begin_frame(1280, 800, 1.0f, 0.0f, std::nullopt);
    hud.text_bold_shadow("Kaart", 0, 0, 100, {1, 1, 1, 1});  // drop clamped to 3
    const std::size_t nb = hud.vertices().size() / 2;
    EXPECT_FLOAT_EQ(hud.vertices()[0].pos[1] - hud.vertices()[nb].pos[1], 3.0f);
    EXPECT_FLOAT_EQ(hud.vertices()[0].color[3], 0.4f);

    const float px = 14.0f;
    const float singles = hud.text_width(FONT_BOLD, "A", px) + hud.text_width(FONT_BOLD, "B", px) +
                          hud.text_width(FONT_BOLD, "C", px);
    EXPECT_FLOAT_EQ(hud.spaced_text_width("ABC", 14, 2), singles + 4.0f);
    EXPECT_EQ(hud.spaced_text_width("", 14, 2), 0.0f);
    hud.begin_frame(1280, 800, 1.0f, 0.0f, std::nullopt);
    EXPECT_FLOAT_EQ(hud.spaced_text("ABC", 10, 0, 14, 2, {1, 1, 1, 1}), singles + 4.0f);
    EXPECT_EQ(hud.vertices().size(), 18u);
}

TEST(HudText, FullAtlasSkipsNewGlyphsUntilTheNextFrame) {
    Hud hud = fresh_hud();
    hud.text(FONT_REGULAR, "W", 0, 0, 40, {1, 1, 1, 1});  // cached before the atlas fills
    // Huge glyphs fill the atlas within one line.
    const std::string many = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    const float w = hud.text(FONT_BOLD, many, 0, 0, 600, {1, 1, 1, 1});
    ASSERT_TRUE(hud.atlas().full);
    EXPECT_FLOAT_EQ(w, hud.text_width(FONT_BOLD, many, 600));  // the full width all the same
    const std::size_t cached = hud.cached_glyphs();

    const std::size_t before = hud.vertices().size();
    hud.text(FONT_REGULAR, "W", 0, 0, 40, {1, 1, 1, 1});
    EXPECT_EQ(hud.vertices().size(), before + 6);  // cached glyphs still draw
    hud.text(FONT_REGULAR, "Q", 0, 0, 41, {1, 1, 1, 1});
    EXPECT_EQ(hud.vertices().size(), before + 6);  // new ones wait
    EXPECT_EQ(hud.cached_glyphs(), cached);
    EXPECT_EQ(hud.atlas().generation, 0u);

    hud.begin_frame(1280, 800, 1.0f, 0.1f, std::nullopt);
    EXPECT_EQ(hud.atlas().generation, 1u);
    EXPECT_FALSE(hud.atlas().full);
    EXPECT_TRUE(hud.atlas().dirty);
    EXPECT_EQ(hud.cached_glyphs(), 0u);
    hud.text(FONT_REGULAR, "Q", 0, 0, 41, {1, 1, 1, 1});
    EXPECT_EQ(hud.vertices().size(), 6u);
}

// ============================================================================
// [SECTION] Frame
// ============================================================================

TEST(HudFrame, ScaleAndLogicalSize) {
    Hud hud = Hud::without_gpu();
    hud.begin_frame(1920, 1080, 2.0f, 0.0f, std::nullopt);
    EXPECT_EQ(hud.logical_width(), 960.0f);
    EXPECT_EQ(hud.logical_height(), 540.0f);
    hud.begin_frame(1000, 500, 0.3f, 0.0f, std::nullopt);
    EXPECT_EQ(hud.scale(), 0.5f);
    EXPECT_EQ(hud.logical_width(), 2000.0f);
    EXPECT_EQ(hud.frame(), 2u);
}

TEST(HudFrame, HitAreasHoverAndClipping) {
    Hud hud = fresh_hud();
    const HudAction a{8, 0, 1}, b{8, 0, 2}, c{24, 0, 0}, d{57, 0, 3};
    hud.add_hit_area(a, 10, 10, 100, 100);
    hud.add_hit_area(b, 50, 50, 150, 150);  // added later: on top
    hud.push_clip(0, 200, 100, 50);
    hud.add_hit_area(c, 20, 180, 80, 230);  // cut to y 200..230
    hud.add_hit_area(d, 20, 260, 80, 300);  // wholly outside its clip
    hud.pop_clip();

    struct Case {
        float x, y;
        std::optional<HudAction> hit;
    };
    const Case cases[] = {
        {20, 20, a},    {75, 75, b},   {150, 150, b},  // edge counts as inside
        {151, 150, {}}, {50, 190, {}}, {50, 210, c},   {50, 280, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.x << "," << k.y);
        EXPECT_EQ(hud.hit_test(k.x, k.y), k.hit);
    }
    ASSERT_EQ(hud.hit_areas().size(), 3u);
    EXPECT_EQ(hud.hit_areas()[2].y0, 200.0f);

    // The next frame's hover comes from these areas; its own list starts empty.
    hud.begin_frame(1280, 800, 1.0f, 0.0f, std::array<float, 2>{75, 75});
    EXPECT_EQ(hud.hover(), b);
    EXPECT_FALSE(hud.hit_test(75, 75).has_value());
    hud.begin_frame(1280, 800, 1.0f, 0.0f, std::array<float, 2>{75, 75});
    EXPECT_FALSE(hud.hover().has_value());
}

TEST(HudFrame, ClipSegmentsFollowPushAndPop) {
    Hud hud = fresh_hud();
    hud.rect(0, 0, 10, 10, {1, 1, 1, 1});
    hud.push_clip(5, 6, 70, 80);
    hud.rect(0, 0, 10, 10, {1, 1, 1, 1});
    hud.push_clip(1, 2, 3, 4);
    hud.pop_clip();
    hud.pop_clip();
    hud.pop_clip();  // empty stack: unclipped
    const std::vector<ClipSegment> want = {
        {0, 0, 0, 0, 0, 0},  {1, 5, 6, 70, 80, 6}, {1, 1, 2, 3, 4, 12},
        {1, 5, 6, 70, 80, 12}, {0, 0, 0, 0, 0, 12}, {0, 0, 0, 0, 0, 12},
    };
    EXPECT_EQ(hud.clip_segments(), want);
}

TEST(HudFrame, ClockAndAnimationValues) {
    Hud hud = Hud::without_gpu();
    hud.begin_frame(100, 100, 1.0f, 0.0f, std::nullopt);
    hud.begin_frame(100, 100, 1.0f, 2.0f, std::nullopt);
    EXPECT_FLOAT_EQ(hud.dt(), 0.1f);  // a long frame counts as 0.1 s
    hud.begin_frame(100, 100, 1.0f, 1.5f, std::nullopt);
    EXPECT_EQ(hud.dt(), 0.0f);  // the clock went back

    // New springs and eases start on their target.
    EXPECT_EQ(hud.spring(1, 5.0f, 100.0f, 10.0f), 5.0f);
    EXPECT_EQ(hud.ease(2, 7.0f, 4.0f), 7.0f);

    // dt 0.05: twelve semi-implicit Euler steps of 1/240 s.
    hud.begin_frame(100, 100, 1.0f, 1.55f, std::nullopt);
    const float dt = hud.dt();
    auto run = [&](int steps) {
        float v = 0.0f, x = 5.0f;
        const float h = dt / static_cast<float>(steps);
        for (int i = 0; i < steps; ++i) {
            v += (-100.0f * (x - 0.0f) - 10.0f * v) * h;
            x += h * v;
        }
        return x;
    };
    const float got = hud.spring(1, 0.0f, 100.0f, 10.0f);
    EXPECT_EQ(got, run(12));
    EXPECT_NE(got, run(13));
    const float eased = hud.ease(2, 0.0f, 4.0f);
    EXPECT_FLOAT_EQ(eased, 7.0f * std::exp(-dt * 4.0f));
}

TEST(HudFrame, AppearAgeRestartsAfterAMissedFrame) {
    Hud hud = Hud::without_gpu();
    auto frame_at = [&](int f) { hud.begin_frame(100, 100, 1.0f, 0.05f * static_cast<float>(f), {}); };
    for (int f = 1; f <= 12; ++f) {
        frame_at(f);
        if (f >= 10) {
            EXPECT_FLOAT_EQ(hud.appear_age(1), 0.05f * static_cast<float>(f - 10)) << f;
        }
        if (f == 10 || f == 12) {
            EXPECT_EQ(hud.appear_age(2), 0.0f) << f;  // not asked in frame 11: starts again
        }
    }
}

TEST(HudFrame, SnapshotsReplayScaledUntilTheAtlasResets) {
    Hud hud = fresh_hud();
    hud.push_clip(10, 20, 30, 40);
    hud.rounded_rect(10, 20, 30, 40, 6, {1, 0, 0, 1});
    hud.pop_clip();
    const HudSnapshot snap = hud.snapshot();
    ASSERT_EQ(snap.vertices.size(), 6u);

    hud.begin_frame(1280, 800, 1.0f, 0.0f, std::nullopt);
    hud.rect(0, 0, 1, 1, {1, 1, 1, 1});
    const float bottom = hud.content_bottom;
    hud.append_snapshot(snap, 100, 200, 0.5f);
    ASSERT_EQ(hud.vertices().size(), 12u);
    const HudVertex& v = hud.vertices()[6];
    EXPECT_EQ(v.pos[0], 105.0f);
    EXPECT_EQ(v.pos[1], 210.0f);
    EXPECT_EQ(v.half[0], 7.5f);
    EXPECT_EQ(v.params[0], 3.0f);     // radius
    EXPECT_EQ(v.params[1], 0.375f);   // feather
    EXPECT_EQ(v.params[3], 0.0f);     // mode unchanged
    EXPECT_EQ(hud.content_bottom, bottom);
    const auto& segs = hud.clip_segments();
    ASSERT_EQ(segs.size(), 5u);  // own first, the snapshot's three, the current clip
    EXPECT_EQ(segs[2], (ClipSegment{1, 105, 210, 15, 20, 6}));
    EXPECT_EQ(segs[4], (ClipSegment{0, 0, 0, 0, 0, 12}));

    // After an atlas reset its glyph rectangles are stale: nothing is appended.
    hud.text(FONT_BOLD, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", 0, 0,
             600, {1, 1, 1, 1});
    hud.begin_frame(1280, 800, 1.0f, 0.0f, std::nullopt);
    hud.append_snapshot(snap, 0, 0, 1);
    EXPECT_TRUE(hud.vertices().empty());
}

TEST(HudFrame, QuadsRaiseTheContentBottom) {
    Hud hud = fresh_hud();
    hud.content_bottom = -3.4028235e38f;
    hud.rect(0, 10, 5, 20, {1, 1, 1, 1});
    EXPECT_EQ(hud.content_bottom, 30.0f);
    hud.rect(0, 0, 5, std::nanf(""), {1, 1, 1, 1});
    EXPECT_EQ(hud.content_bottom, 30.0f);
    hud.rounded_rect(0, 0, 5, 5, 2, {1, 1, 1, 1});
    EXPECT_EQ(hud.content_bottom, 30.0f);
    const HudVertex& v = hud.vertices()[12];
    EXPECT_EQ(v.params[0], 2.0f);
    EXPECT_EQ(v.params[1], 0.75f);
    EXPECT_EQ(v.local[0], -2.5f);
    EXPECT_EQ(v.uv[0], -1.0f);
}
