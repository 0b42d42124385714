// Colonist looks derived from sex and genome.
#include "core/sim/people/looks.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "core/base/num.h"

namespace mirt::core::sim {

namespace {

float srgb_to_linear(float c) {
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

std::array<float, 3> stop_linear(std::uint32_t rgb) {
    std::array<float, 3> out{};
    for (int k = 0; k < 3; ++k) {
        const auto byte = static_cast<float>((rgb >> (16 - 8 * k)) & 0xffu);
        out[static_cast<std::size_t>(k)] = srgb_to_linear(byte / 255.0f);
    }
    return out;
}

// The ramp of sRGB stops sampled at t (clamped to 0..1), blended in linear RGB.
std::array<float, 3> ramp_at(std::span<const std::uint32_t> stops, float t) {
    t = num::clamp(t, 0.0f, 1.0f);
    const float a = static_cast<float>(stops.size() - 1) * t;
    const std::size_t i = std::min(num::sat_cast<std::size_t>(std::floor(a)), stops.size() - 2);
    const float w = a - static_cast<float>(i);
    const std::array<float, 3> lo = stop_linear(stops[i]);
    const std::array<float, 3> hi = stop_linear(stops[i + 1]);
    std::array<float, 3> out{};
    for (std::size_t k = 0; k < 3; ++k) out[k] = lo[k] * (1.0f - w) + hi[k] * w;
    return out;
}

float gene(const Genoom& g, std::size_t i) {
    return (g.allelen[i][0] + g.allelen[i][1]) * 0.5f;
}

}  // namespace

ColonistLooks colonist_looks_from_genes(const Persoon& p) {
    const Genoom& g = p.genoom;
    const std::size_t n = g.allelen.size();
    ColonistLooks l;
    l.woman = p.geslacht == Geslacht::Vrouw;
    l.skin = ramp_at(SKIN_RAMP, n >= 1 ? gene(g, 0) : 0.5f);
    l.hair = ramp_at(HAIR_RAMP, n >= 2 ? gene(g, 1) : 0.5f);
    l.width = l.woman ? 0.97f : 1.0f;
    if (n >= 3) l.width = num::clamp(l.width + (gene(g, 2) - 0.5f) * 0.22f, 0.9f, 1.12f);
    l.height = l.woman ? 0.94f : 1.0f;
    if (n >= 4) l.height += (gene(g, 3) - 0.5f) * 0.22f;
    if (n >= 3) l.height = num::clamp(l.height, 0.86f, 1.14f);
    l.shape = l.woman ? std::array<float, 2>{0.9f, 1.12f} : std::array<float, 2>{1.0f, 1.0f};
    l.hairstyle = p.kapsel_index();
    return l;
}

}  // namespace mirt::core::sim
