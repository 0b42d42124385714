// The animated menu backdrop: base gradient, drifting glows, light shafts,
// hashed motes and the vignette, then the opacity fade over all of it.
#include "app/menu_backdrop.h"

#include <cmath>
#include <vector>

#include "app/hud/hud.h"

namespace mirt::app::menu_backdrop {

using hud::Color;
using hud::Hud;

namespace {

// A mote's unit hash for one salt: 0 to 1 in steps of 1/65535.
float unit_hash(std::uint32_t k, std::uint32_t salt) {
    std::uint32_t v = k ^ salt;
    v ^= v >> 16;
    v *= 0x7FEB352Du;
    v ^= v >> 15;
    return static_cast<float>(v & 0xFFFFu) / 65535.0f;
}

// A soft disc of radius 0.2 R about (cx, cy), grown by R.
void glow(Hud& hud, float cx, float cy, float r, Color color) {
    const float half = 0.2f * r;
    hud.shape_quad(cx - half - r, cy - half - r, cx + half + r, cy + half + r, cx, cy, half, half,
                   half, std::fmax(r, 1.0f), 0.0f, color);
}

// A disc of radius s about (x, y) whose quad is grown by `grow`.
void disc(Hud& hud, float x, float y, float s, float grow, float feather, Color color) {
    hud.shape_quad(x - s - grow, y - s - grow, x + s + grow, y + s + grow, x, y, s, s, s, feather,
                   0.0f, color);
}

}  // namespace

Mote mote(std::uint32_t j, float width, float height, float t) {
    const std::uint32_t k = j * 0x9E3779B9u;
    const float u0 = unit_hash(k, 0x91C35F41u);
    const float u1 = unit_hash(k, 0x0BD794D6u);
    const float x0 = unit_hash(k, 0x85EBCA6Bu);
    const float x1 = unit_hash(k, 0x17AF29ACu);
    const float x2 = unit_hash(k, 0x9D9AF417u);
    const float x3 = unit_hash(k, 0x2386BE82u);
    const float a0 = unit_hash(k, 0xA97288EDu);
    const float a1 = unit_hash(k, 0x2F5E5358u);

    Mote m;
    // Rises at 6 to 20 px/s and wraps from the top to 20 px below the bottom.
    const float period = height + 40.0f;
    float y = std::fmod(u0 * period - (6.0f + 14.0f * u1) * t, period);
    if (y < 0.0f) y += period;
    if (y >= period) y -= period;
    m.y = y - 20.0f;
    m.x = width * x0 + 6.0f * std::sin(static_cast<float>(j) + 0.6f * t);
    m.radius = 0.8f + 1.6f * x3;
    const float b =
        (std::sin(6.28f * x2 + (0.8f + 1.6f * x1) * t) * 0.5f + 0.5f) * 0.4f + 0.12f;
    m.alpha = (0.4f + 0.6f * a0) * b;
    m.halo = a1 > 0.78f;
    return m;
}

void menu_backdrop(Hud& hud, float width, float height, float opacity) {
    const float W = width, H = height, t = hud.now();
    const std::size_t start = hud.vertices().size();

    hud.gradient_rect(0.0f, 0.0f, W, H, 0.0f, {0.0037f, 0.0137f, 0.0685f, 0.5f},
                      {0.0009f, 0.0018f, 0.0048f, 0.8f}, 90.0f);

    glow(hud, 0.18f * W + 0.03f * W * std::sin(0.07f * t),
         0.12f * H + 0.03f * H * std::cos(0.05f * t), 0.42f * H, {0.0467f, 0.2582f, 1.0f, 0.16f});
    glow(hud, 0.86f * W + 0.03f * W * std::sin(0.07f * t + 2.1f),
         0.78f * H + 0.03f * H * std::cos(0.05f * t + 1.3f), 0.36f * H,
         {0.0369f, 0.7454f, 1.0f, 0.09f});
    glow(hud, 0.70f * W + 0.03f * W * std::sin(0.07f * t + 4.2f),
         0.05f * H + 0.03f * H * std::cos(0.05f * t + 2.6f), 0.30f * H,
         {0.2542f, 0.1470f, 1.0f, 0.08f});

    // Shafts: xt is the top-left corner; the bottom edge sits 0.35 H left of it.
    const float skew = 0.35f * H;
    const struct {
        float xt, w;
    } shafts[3] = {{0.22f * W + 30.0f * std::sin(0.04f * t), 0.07f * W},
                   {0.49f * W + 30.0f * std::sin(0.04f * t + 1.0f), 0.10f * W},
                   {0.76f * W + 30.0f * std::sin(0.04f * t + 2.0f), 0.13f * W}};
    for (const auto& s : shafts) {
        hud.slanted_quad_gradient(s.xt - skew, 0.0f, s.w, H, skew, {0.8f, 0.9f, 1.0f, 0.026f},
                                  {1.0f, 1.0f, 1.0f, 0.0f});
    }

    for (std::uint32_t j = 0; j < MOTE_COUNT; ++j) {
        const Mote m = mote(j, W, H, t);
        if (m.halo) {
            const float grow = 5.0f * m.radius;
            disc(hud, m.x, m.y, m.radius, grow, std::fmax(grow, 1.0f),
                 {0.55f, 0.8f, 1.0f, 0.35f * m.alpha});
        }
        disc(hud, m.x, m.y, m.radius, 0.0f, 0.75f, {0.85f, 0.93f, 1.0f, m.alpha});
    }

    const Color a{0.0f, 0.0f, 0.02f, 0.45f}, b{0.0f, 0.0f, 0.02f, 0.0f};
    hud.gradient_rect(0.0f, 0.0f, W, 0.22f * H, 0.0f, a, b, 90.0f);
    hud.gradient_rect(0.0f, 0.78f * H, W, 0.22f * H, 0.0f, b, a, 90.0f);
    hud.gradient_rect(0.0f, 0.0f, 0.16f * W, H, 0.0f, a, b, 0.0f);
    hud.gradient_rect(0.84f * W, 0.0f, 0.16f * W, H, 0.0f, b, a, 0.0f);

    if (opacity < 0.999f) {
        const float k = std::fmax(opacity, 0.0f);
        std::vector<hud::HudVertex>& verts = hud.vertices_mut();
        for (std::size_t i = start; i < verts.size(); ++i) verts[i].color[3] *= k;
    }
}

}  // namespace mirt::app::menu_backdrop
