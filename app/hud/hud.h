#pragma once
// The Hud: the one immediate-mode context of the 2D overlay. Every frame the
// screens append quads, text, clip changes and hit areas between
// begin_frame() and render(); render() draws them over the finished frame
// in one pass with one pipeline. State that lives across frames: the glyph
// atlas and its cache, per-id animation values and last frame's hit areas.
//
// Coordinates are logical pixels (physical / UI scale), origin top-left,
// y down. Colours are linear RGBA with straight alpha.
//
// Sections: [SECTION] Records, [SECTION] Hud

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/hud/atlas.h"
#include "app/hud/font.h"
#include "app/hud/hud_action.h"
#include "app/hud/vertex.h"
#include "core/base/result.h"

// The GPU library's handles, declared as the library does (app/gpu/webgpu.h).
typedef struct WGPUDeviceImpl* WGPUDevice;
typedef struct WGPUQueueImpl* WGPUQueue;
typedef struct WGPUCommandEncoderImpl* WGPUCommandEncoder;
typedef struct WGPUTextureViewImpl* WGPUTextureView;
enum WGPUTextureFormat : std::uint32_t;

namespace mirt::app::hud {

// ============================================================================
// [SECTION] Records
// ============================================================================

using Color = std::array<float, 4>;

// Text alignment: x is the left edge, the centre or the right edge.
enum Align : std::uint8_t { ALIGN_LEFT = 0, ALIGN_CENTER = 1, ALIGN_RIGHT = 2 };

// Font argument of the text calls; the fallback face is reached only for
// characters the chosen face lacks.
enum FontIndex : std::uint8_t { FONT_REGULAR = 0, FONT_BOLD = 1, FONT_FALLBACK = 2 };

// A clickable rectangle of the frame (inclusive bounds).
struct HitArea {
    HudAction action;
    float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
};

struct GlyphKey {
    std::uint32_t ch = 0;    // code point
    std::uint8_t font = 0;   // the face actually used, after fallback
    std::uint32_t px = 0;    // pixel size
    friend bool operator==(const GlyphKey&, const GlyphKey&) = default;
};

struct GlyphKeyHash {
    std::size_t operator()(const GlyphKey& k) const {
        return std::hash<std::uint64_t>{}((std::uint64_t{k.ch} << 40) ^
                                          (std::uint64_t{k.font} << 32) ^ k.px);
    }
};

struct GlyphEntry {
    bool has_bitmap = false;  // false for characters without an outline
    float u0 = 0.0f, v0 = 0.0f, u1 = 0.0f, v1 = 0.0f;  // atlas rectangle, 0..1
    float quad_w = 0.0f, quad_h = 0.0f;  // physical pixels, bitmap size + 1
    float offset_x = 0.0f, offset_y = 0.0f;  // bitmap top-left from pen and baseline
};

// A copy of one frame's draw list, replayed later at an offset and scale.
struct HudSnapshot {
    std::vector<HudVertex> vertices;
    std::vector<ClipSegment> segments;
    float logical_size[2] = {1.0f, 1.0f};
    std::uint32_t atlas_generation = 0;
};

// The GPU side (pipeline, textures, buffers, bind groups); hud_render.cpp.
struct HudGpu;

// ============================================================================
// [SECTION] Hud
// ============================================================================

// The texture rectangle that lets a photograph of aspect `photo` (width /
// height) cover a screen of aspect `screen`: u0, v0, u1, v1. A wider picture
// keeps the part at 66 % of the cut-away width from its left edge; a taller
// one is cut evenly at top and bottom.
std::array<float, 4> loading_photo_rect(float screen, float photo);

class Hud {
public:
    // Parses the three built-in fonts, then creates the GPU resources: the
    // atlas and preview textures, sampler, screen buffer, bind group, the
    // "hud" pipeline for colour targets of `format` with `sample_count`
    // samples (1 for the single-sample frame view), and the vertex buffer.
    Hud(WGPUDevice device, WGPUQueue queue, WGPUTextureFormat format,
        std::uint32_t sample_count = 1);

    // Fonts, atlas and frame state without any GPU resource: everything but
    // render() (which then does nothing). For measuring and for tests.
    static Hud without_gpu();

    Hud(Hud&&) noexcept;
    Hud& operator=(Hud&&) noexcept;
    ~Hud();

    // --- Frame -------------------------------------------------------------

    // Starts a frame: UI scale (at least 0.5), logical size, hover from last
    // frame's hit areas, empty lists, clock, frame counter, the pending atlas
    // reset. `pointer` is in logical pixels, only while the cursor is shown.
    void begin_frame(std::uint32_t physical_width, std::uint32_t physical_height, float ui_scale,
                     float time, std::optional<std::array<float, 2>> pointer);

    // Uploads the frame's geometry (and a dirty atlas, pending preview
    // pixels) and draws it over `target` (a single-sample view in the
    // format given at construction), loading its contents. A frame without
    // vertices records nothing.
    void render(WGPUDevice device, WGPUQueue queue, WGPUCommandEncoder encoder,
                WGPUTextureView target);

    // --- Hit areas and clipping ---------------------------------------------

    // The last added hit area containing (x, y), edges included.
    std::optional<HudAction> hit_test(float x, float y) const;
    // Recorded only as far as it lies inside the current clip rectangle.
    void add_hit_area(HudAction action, float x0, float y0, float x1, float y1);
    // Clips what follows to the rectangle (not intersected with an outer clip).
    void push_clip(float x, float y, float w, float h);
    void pop_clip();

    // --- Animation values (keyed by caller ids) ---------------------------

    // Damped spring towards `target`, sub-stepped at 1/240 s; a new id
    // starts at rest on its target.
    float spring(std::uint64_t id, float target, float stiffness, float damping);
    // Exponential approach with `rate` per second; a new id starts on target.
    float ease(std::uint64_t id, float target, float rate);
    // Seconds since the id was first asked for without a break of a frame.
    float appear_age(std::uint64_t id);

    // --- Snapshots -----------------------------------------------------------

    HudSnapshot snapshot() const;
    // Appends a snapshot's geometry scaled by s and moved by (ox, oy); a
    // snapshot from before an atlas reset is ignored.
    void append_snapshot(const HudSnapshot& snap, float ox, float oy, float s);

    // --- Text ----------------------------------------------------------------

    // Draws a text line whose line box has its top at y; returns its width in
    // logical pixels. The text is laid out at px = max(round(size × scale), 4).
    float text(std::uint8_t font, std::string_view text, float x, float y, float size, Color color,
               std::uint8_t align = ALIGN_LEFT);
    // Width in physical pixels at pixel size px (no rasterising).
    float text_width(std::uint8_t font, std::string_view text, float px) const;
    // Width in logical pixels of the text laid out at `size` (the pixel size
    // max(round(size × scale), 4)).
    float logical_text_width(std::uint8_t font, std::string_view text, float size) const;
    // Font 0 with a black copy at 0.45 × alpha one pixel lower.
    float text_shadow(std::string_view text, float x, float y, float size, Color color,
                      std::uint8_t align = ALIGN_LEFT);
    // Font 1 with a black copy at 0.4 × alpha clamp(0.06 × size, 1, 3) lower.
    float text_bold_shadow(std::string_view text, float x, float y, float size, Color color,
                           std::uint8_t align = ALIGN_LEFT);
    // Bold characters drawn one by one with `spacing` logical pixels between.
    float spaced_text_width(std::string_view text, float size, float spacing) const;
    float spaced_text(std::string_view text, float x, float y, float size, float spacing,
                      Color color, std::uint8_t align = ALIGN_LEFT);

    // --- Shapes (app/hud/shapes.cpp) ---------------------------------------
    // Each call appends its vertices to the frame's list and raises the
    // content bottom to the bottom it was given (a NaN leaves it alone).

    // A mode-0 shape (rounded rectangle with feather and optional border)
    // over the quad (x0, y0)-(x1, y1), which may be larger than the shape.
    void shape_quad(float x0, float y0, float x1, float y1, float cx, float cy, float hx, float hy,
                    float radius, float feather, float border, Color color);
    void rect(float x, float y, float w, float h, Color color);
    void rounded_rect(float x, float y, float w, float h, float radius, Color color);
    // A ring of max(line width, 0.5) px inside the circle's edge.
    void circle_outline(float cx, float cy, float r, float line_width, Color color);
    // One quad with a colour per corner (top-left, top-right, bottom-right,
    // bottom-left), feather 0.75; `uv` carries the sheen band (mode 5) or
    // the stripe period and phase (mode 6), (-1, -1) for the other modes.
    void rect_four_colours(float x, float y, float w, float h, float radius, float border,
                           std::uint32_t mode, std::array<float, 2> uv,
                           const std::array<Color, 4>& corners);
    // A linear gradient from `a` to `b` along `angle_deg` (0 left to right,
    // 90 top to bottom) over a filled rounded box.
    void gradient_rect(float x, float y, float w, float h, float radius, Color a, Color b,
                       float angle_deg);
    // The same gradient as a rim max(line width, 0.5) px wide.
    void gradient_rect_soft(float x, float y, float w, float h, float radius, float line_width,
                            Color a, Color b, float angle_deg);
    // A ring sector between radii r and R about the centre angle (radians,
    // clockwise on screen) with the half sector width (radians).
    void ring_segment(float cx, float cy, float outer, float inner, float angle, float half_width,
                      float feather, Color color);
    // A flat parallelogram: the top edge runs from x + skew to x + w + skew
    // at y, the bottom edge from x to x + w at y + h.
    void slanted_quad(float x, float y, float w, float h, float skew, Color color);
    void slanted_quad_gradient(float x, float y, float w, float h, float skew, Color top,
                               Color bottom);
    // A filled flat-colour triangle, either winding.
    void triangle(std::array<float, 2> a, std::array<float, 2> b, std::array<float, 2> c,
                  Color color);
    // A textured quad in glyph mode with the atlas rectangle (u0, v0)-(u1, v1).
    void push_uv_rect(float x0, float y0, float x1, float y1, float u0, float v0, float u1,
                      float v1, Color color);
    // Picture `index` (0 to 63) of the panel atlas stretched over the
    // rectangle with rounded corners; nothing for an index of 64 or more.
    void preview_image(std::uint32_t index, float x, float y, float w, float h, float alpha,
                       float radius);
    void preview_image_tinted(std::uint32_t index, float x, float y, float w, float h,
                              Color color, float radius);
    // A key-cap chip 24 high with the bold text centred; returns its width
    // (at least 24).
    float label_width(float x, float y, std::string_view text);

    // --- Loading photograph ---------------------------------------------------

    // Decodes a PNG, JPEG or WebP picture and makes it the loading
    // photograph ("loading-photograph" texture and bind group), replacing an
    // earlier one. Errors: the decoder's text, or "loading image dimensions
    // unsupported" for a side of 0 or beyond the device's 2D limit (the
    // earlier photograph then stays). Without GPU resources the picture is
    // checked and dropped.
    core::Result<void> set_loading_photo(WGPUDevice device, WGPUQueue queue,
                                         std::span<const std::uint8_t> bytes);
    // Covers the whole screen with the photograph at `alpha`, cropped to the
    // screen's aspect; false (nothing drawn) without a photograph.
    bool draw_loading_photo(float alpha);

    // --- State ---------------------------------------------------------------

    const std::vector<HudVertex>& vertices() const { return vertices_; }
    // For drawers that move, scale or fade the vertices they just appended
    // (entrances, hover pops, gradients over text).
    std::vector<HudVertex>& vertices_mut() { return vertices_; }
    const std::vector<ClipSegment>& clip_segments() const { return segments_; }
    const std::vector<HitArea>& hit_areas() const { return hit_areas_; }
    const std::optional<HudAction>& hover() const { return hover_; }
    // Replaces the hovered element for this frame (the pad's focus).
    void set_hover(std::optional<HudAction> hit) { hover_ = hit; }
    float logical_width() const { return logical_size_[0]; }
    float logical_height() const { return logical_size_[1]; }
    float scale() const { return scale_; }
    float now() const { return now_; }
    float dt() const { return dt_; }
    std::uint64_t frame() const { return frame_; }
    const GlyphAtlas& atlas() const { return atlas_; }
    const Font& font(std::uint8_t index) const { return fonts_[index]; }
    std::size_t cached_glyphs() const { return glyphs_.size(); }
    // Capacity of the GPU vertex buffer in vertices (0 without GPU).
    std::uint64_t vertex_capacity() const;

    // The largest y reached by geometry since drawers last reset it.
    float content_bottom = 0.0f;
    // Prompt glyphs show gamepad buttons while set (the application sets it
    // every frame after begin_frame).
    bool gamepad_prompts = false;
    // Set by a frame that drew the loading photograph; cleared by begin_frame.
    bool photo_drawn = false;

private:
    Hud(std::array<Font, 3> fonts);

    // Chooses the face for a character: the requested one when it has the
    // glyph or the character is white space, else the fallback.
    struct FontChoice {
        std::uint8_t font;
        std::uint32_t glyph;
    };
    FontChoice choose_font(std::uint8_t font, char32_t c) const;
    float px_scale(std::uint8_t font, float px) const;
    // Walks `text` in `font` at `px` pixels from `pen`: kerning between
    // neighbours of one face, then `at(c, choice, pen)` for the glyph, then
    // its advance. Returns the pen after the last glyph. Defined in text.cpp,
    // its only user.
    template <class At>
    float walk_glyphs(std::uint8_t font, std::string_view text, float px, float pen,
                      At&& at) const;
    // The cached entry, rasterising and packing it on a miss; nothing when
    // the atlas is full.
    const GlyphEntry* glyph(char32_t c, std::uint8_t font, std::uint32_t glyph_id,
                            std::uint32_t px);
    void raise_bottom(float y);
    void push_segment();

    std::array<Font, 3> fonts_;
    std::unordered_map<GlyphKey, GlyphEntry, GlyphKeyHash> glyphs_;
    GlyphAtlas atlas_;

    std::vector<HudVertex> vertices_;
    std::vector<ClipSegment> segments_;
    ClipSegment clip_;  // current clip (first_vertex unused)
    std::vector<ClipSegment> clip_stack_;
    std::vector<HitArea> hit_areas_;
    std::optional<HudAction> hover_;

    float logical_size_[2] = {1.0f, 1.0f};
    float scale_ = 1.0f;
    float now_ = 0.0f;
    float dt_ = 0.0f;
    float previous_time_ = 0.0f;
    std::uint64_t frame_ = 0;

    struct Spring {
        float value;
        float velocity;
    };
    struct Appearance {
        float start;
        std::uint64_t last_frame;
    };
    std::unordered_map<std::uint64_t, float> eases_;
    std::unordered_map<std::uint64_t, Spring> springs_;
    std::unordered_map<std::uint64_t, Appearance> appearances_;

    std::unique_ptr<HudGpu> gpu_;
};

}  // namespace mirt::app::hud
