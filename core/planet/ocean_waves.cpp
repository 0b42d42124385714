// Swell, surf and the sea's wave offset.
#include "core/planet/ocean_waves.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/base/num.h"
#include "core/planet/ocean_shore.h"

namespace mirt::core {

namespace {

constexpr double TAU = 2.0 * std::numbers::pi;

}  // namespace

double swell_height(const glm::dvec2& p, double time) {
    double sum = 0.0;
    for (const SwellTrain& w : SWELL_TRAINS) {
        const double k = TAU / w.wavelength;
        const double heading = w.heading_deg * std::numbers::pi / 180.0;
        const double omega = std::sqrt(SWELL_GRAVITY * k);
        sum += w.amplitude * std::sin(k * std::cos(heading) * p.x + k * std::sin(heading) * p.y - omega * time + w.phase);
    }
    return sum;
}

BreakerWave shore_breaker_wave(const glm::dvec2& p, double h, double depth, double time) {
    const double e = value_noise_2d(p / 37.0);
    const double f = value_noise_2d(p / 83.0 + 17.0);
    double g = std::fmod((3.0 * e + (TAU / 5.5) * time + (std::numbers::pi / 6.0) * h) / TAU, 1.0);
    if (g < 0.0) g += 1.0;
    if (g >= 1.0) g = 0.0;
    const double swell = 0.62 + 0.38 * std::sin(TAU * time / 41.0 + 6.0 * f);
    const double shoaling = num::clamp(std::pow(3.0 / std::max(depth, 0.35), 0.25), 0.8, 1.6);
    const double height = 0.42 * swell * shoaling;
    const double limit = 0.39 * std::max(depth, 0.0);
    const double m = num::smoothstep01((height / std::max(limit, 1e-4) - 0.85) / 0.4);
    const double o = 0.42 - 0.26 * m;
    const double profile = g < o ? num::smoothstep01(g / o) : std::pow(std::max(1.0 - (g - o) / (1.0 - o), 0.0), 2.2);
    const double swash =
        g < 0.15 ? num::smoothstep01(g / 0.15) : std::pow(std::max(1.0 - (g - 0.15) / 0.85, 0.0), 2.2);
    const double inland = std::exp(-std::max(h, 0.0) / 3.5);
    const double seaward = std::exp(std::min(h, 0.0) / 6.0);
    const double capped = std::min(height, limit);
    BreakerWave b;
    b.offset = seaward * inland * 0.3 * swell * swash + 2.0 * capped * (profile - 0.37);
    b.breaking = m;
    b.phase = g;
    b.crest = o;
    b.height = capped;
    return b;
}

double ocean_wave_height(const OceanShore* shore, const glm::dvec2& p, double depth, double time) {
    double c = num::smoothstep01(depth / 5.0);
    const double swell = swell_height(p, time);
    if (shore == nullptr) return c * swell;
    const ShoreSample s = ocean_shore_sample(*shore, p);
    const double h = s.shore_distance;
    const double g = std::min(1.0, 1.4 * std::hypot(s.shoreward.x, s.shoreward.y));
    const double o = num::smoothstep01((62.0 - h) / 38.0);
    const double r = num::clamp((15.0 - h) / 12.0, 0.0, 1.0);
    c *= 1.0 - g * o;
    const double breaker = shore_breaker_wave(p, h, depth, time).offset;
    const double coarse = value_noise_2d(p / 11.0);
    const double fine = value_noise_2d(p / 3.7 + 5.0);
    const double q = 72.0 - ((1.0 - num::clamp(s.snow_coast, 0.0, 1.0)) * 75.0 + h + (fine - 0.5) * 2.5 +
                             (coarse - 0.5) * 8.0);
    const double damping = std::exp(-std::max(q, 0.0) / 33.0);
    return (o * (g + (1.0 - g) * num::smoothstep01(r)) * breaker + c * swell) * damping;
}

double ocean_wave_offset(double level, double ground, const glm::dvec3& dir, double time) {
    const auto shore = OceanShore::shared();
    const ShoreFrame frame = shore ? shore->frame : ShoreFrame::at_radius(level);
    return ocean_wave_height(shore.get(), frame.to_local(dir), level - ground, time);
}

}  // namespace mirt::core
