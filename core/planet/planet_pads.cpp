// Level pads for structures: the graded site under a round footprint.
#include "core/planet/planet_pads.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <utility>

#include "core/base/num.h"
#include "core/base/text.h"
#include "core/base/vec.h"

namespace mirt::core {

namespace {

// fmin/fmax form: a NaN x gives lo.
double clamp_total(double x, double lo, double hi) { return std::fmin(std::fmax(x, lo), hi); }

}  // namespace

GradedSite site_grade_pad(const PlanetGround& terrain, std::string id, const glm::dvec3& direction,
                          double radius, bool animated) {
    constexpr double PI = std::numbers::pi;
    const double R = terrain.radius;
    const glm::dvec3 n = vec::normalise(direction);
    auto ground = [&](const glm::dvec3& p) { return R + terrain.height_at(p); };

    bool on_land = false;
    double sea_floor = std::numeric_limits<double>::quiet_NaN();
    if (terrain.planet) {
        if (const auto S = terrain.planet->sea_level()) {
            on_land = ground(n) > R + *S;
            sea_floor = R + *S + 0.35;
        }
    }

    const std::int64_t rings = std::max<std::int64_t>(2, num::sat_cast<std::int64_t>(std::ceil(radius / 1.5)));
    const double l = radius / static_cast<double>(rings);

    const double rc = ground(n);
    const double centre_weight = PI * (l / 2.0) * (l / 2.0);
    double sum = centre_weight * rc;
    double weights = centre_weight;
    double lo = std::isnan(rc) ? std::numeric_limits<double>::infinity() : rc;
    double hi = std::isnan(rc) ? -std::numeric_limits<double>::infinity() : rc;

    const auto [T, B] = vec::dvec3_tangent_basis(n);

    for (std::int64_t k = 1; k <= rings; ++k) {
        const double rho = static_cast<double>(k) * l;
        const double c = 2.0 * PI * rho;
        const double a = rho / R;
        const std::int64_t D = std::max<std::int64_t>(8, num::sat_cast<std::int64_t>(num::round(c / 1.5)));
        const double width = k == rings ? l / 2.0 : l;
        const double weight = width * c / static_cast<double>(D);
        const double ca = std::cos(a), sa = std::sin(a);
        for (std::int64_t j = 0; j < D; ++j) {
            const double theta = static_cast<double>(j) / static_cast<double>(D) * (2.0 * PI);
            const glm::dvec3 dir = vec::normalise(ca * n + sa * (std::cos(theta) * T + std::sin(theta) * B));
            const double r = ground(dir);
            sum += weight * r;
            weights += weight;
            if (!std::isnan(r)) {
                if (r > hi) hi = r;
                if (r < lo) lo = r;
            }
        }
    }

    double level = weights > 0.0 ? sum / weights : rc;
    if (on_land && !std::isnan(sea_floor)) level = std::fmax(level, sea_floor);

    double settle = 0.0;
    if (animated) {
        const double relief = std::fmax(std::fmax(level - lo, hi - level), 0.0);
        settle = clamp_total(0.08 * radius + 0.9 * relief + 1.6, 1.8, 5.0);
    }

    GradedSite site;
    site.footprint = SiteFootprint::Round;
    site.id = std::move(id);
    site.centre = n;
    site.radius = radius;
    site.falloff = clamp_total(0.9 * radius, 4.0, 8.0);
    site.level = level;
    site.elapsed = 0.0;
    site.settle_time = settle;
    return site;
}

std::string format_labeled_vec3(std::string_view label, const glm::dvec3& v) {
    std::string out(label);
    out += ':';
    out += text::fixed(v.x, 5);
    out += ',';
    out += text::fixed(v.y, 5);
    out += ',';
    out += text::fixed(v.z, 5);
    return out;
}

}  // namespace mirt::core
