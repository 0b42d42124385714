#pragma once
// The loading screen: the state of one boot's screen (LoadingScene) with the
// stage setter that smooths the progress and draws at a limited rate, the
// loader of the loading photograph, and one loading-screen frame on the HUD.
//
// [SECTION] Constants
// [SECTION] Layout
// [SECTION] LoadingScene
// [SECTION] Drawing

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

#include "app/boot/boot.h"

namespace mirt::app::hud {
class Hud;
}
namespace mirt::app::renderer {
struct Renderer;
}

namespace mirt::app::loading_scene {

// ============================================================================
// [SECTION] Constants
// ============================================================================

inline constexpr std::string_view PHOTOGRAPH_PATH = "loading/beam.webp";
inline constexpr std::string_view FIRST_STAGE_TEXT = "WARMING UP THE WORLD";
inline constexpr std::string_view TAGLINE = "A PLANET TO TAME";
inline constexpr std::string_view BUILD_TAG = "win-16-1-1cb3b45";

struct TipCard {
    std::string_view title;
    std::string_view body;
};

inline constexpr std::array<TipCard, 8> TIP_CARDS = {{
    {"BUILD WITH ZODU", "Zodu prints everything you build, and that costs energy."},
    {"POWER YOUR COLONY", "Energy is the only currency: mines, wood and sun generate it."},
    {"YOUR COLONY, ONE MENU", "Tab opens the menu with your clones, missions and settings."},
    {"GROW YOUR CREW", "You make clones yourself in the Clone Bay."},
    {"DISCOVER WILDLIFE", "Wild animals can be analyzed and cloned instead of caught."},
    {"MOVE YOUR WORLD", "The Beam lifts boulders and logs, and glues them together."},
    {"FOLLOW THE GLOW", "At night the glow flora lights up. Seek out the glowing regions."},
    {"UNCOVER THE TEMPLES", "The temples hold the keys to the rest of the planet."},
}};

// The card shown in each 8 s time slot; the photograph only in slot 0.
inline constexpr std::array<std::uint8_t, 8> CARD_ORDER = {5, 0, 1, 2, 3, 4, 6, 7};
inline constexpr float CARD_SECONDS = 8.0f;
inline constexpr float CARD_FADE_SECONDS = 0.45f;

// At most one frame per this many seconds while the stage text stays.
inline constexpr float DRAW_INTERVAL = 1.0f / 30.0f;

// ============================================================================
// [SECTION] Layout
// ============================================================================

// The time-driven and size-driven numbers of one frame, logical pixels.
struct LoadingLayout {
    std::uint32_t slot = 0;   // 0..7
    std::uint8_t card = 0;    // index into TIP_CARDS
    float fade = 0.0f;        // the card's opacity
    float margin = 0.0f;      // C
    float wordmark_size = 0.0f;
    float content_width = 0.0f;  // E = W - 2C
    float text_width = 0.0f;     // L = min(E, 630)
    float body_size = 0.0f;      // F
    float title_size = 0.0f;     // f
    float bottom = 0.0f;         // G = H - C
    float bar_top = 0.0f;        // B = G - 8
};

// For a logical screen of w × h at HUD time t seconds.
LoadingLayout loading_layout(float w, float h, float t);

// The percentage shown: 100 × clamp(p, 0, 1) rounded half away from zero;
// NaN gives 0.
std::uint32_t loading_percent(float progress);

// The fill's width over a track of `content_width`: at least 4.
float fill_width(float progress, float content_width);

// ============================================================================
// [SECTION] LoadingScene
// ============================================================================

class LoadingScene {
public:
    using Clock = std::chrono::steady_clock;

    // Draws only when `ui_scale` is present (there is a window). The stage
    // text starts as "WARMING UP THE WORLD", both progress values at 0.
    explicit LoadingScene(std::optional<float> ui_scale, Clock::time_point start = Clock::now());

    // Records `text` (a literal; kept, not copied) and the progress, and when
    // a frame is due draws and presents one on the renderer. A failed
    // present is logged as "laadscherm tekenen mislukt: {}".
    void set_stage(renderer::Renderer& renderer, std::string_view text, float progress);

    // set_stage's bookkeeping at time `now`: records text and progress and
    // says whether a frame is due; when it is, moves the shown progress and
    // the last draw time on. Never due without the draw flag.
    bool advance(std::string_view text, float progress, Clock::time_point now);

    // Reads "loading/beam.webp" and hands it to the renderer's HUD. A failed
    // read e is logged as "loading photograph unavailable: {e}", a refused
    // image as "loading photograph: {e}"; the task then ends without it.
    static boot::Task<boot::Unit> load_photograph(renderer::Renderer& renderer);

    bool draws() const { return draw_; }
    float ui_scale() const { return ui_scale_; }
    std::string_view stage_text() const { return text_; }
    float target_progress() const { return target_; }
    float shown_progress() const { return shown_; }
    std::optional<Clock::time_point> last_draw() const { return last_draw_; }
    // Seconds since the state was made: the HUD time of a frame at `now`.
    float hud_time(Clock::time_point now) const;

private:
    bool draw_ = false;
    float ui_scale_ = 1.0f;
    Clock::time_point start_;
    std::optional<Clock::time_point> last_draw_;
    std::string_view text_ = FIRST_STAGE_TEXT;
    float target_ = 0.0f;
    float shown_ = 0.0f;
};

// ============================================================================
// [SECTION] Drawing
// ============================================================================

// Appends one loading-screen frame to the HUD's current frame (the caller
// has begun it and presents it): backdrop, photograph in the first card
// slot, shades, wordmark and tagline, the tip card, the stage text, the
// percentage, the progress bar and the build tag.
void draw_loading_screen(hud::Hud& hud, std::string_view text, float progress);

}  // namespace mirt::app::loading_scene
