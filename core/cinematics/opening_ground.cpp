// The opening's ground grid and the planet frames of the cinematics.
#include "core/cinematics/opening_ground.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "core/base/panic.h"
#include "core/base/vec.h"
#include "core/planet/planet_fields.h"
#include "core/planet/planet_ground.h"

namespace mirt::core::cinematics {

namespace {

constexpr double FURROW_REACH = 70.4;  // m from the crash site where the furrow is redrawn

}  // namespace

double OpeningGround::height_at(double x, double z) const {
    if (cols == 0) return 0.0;
    const double u = (x - x0) / cell;
    const double v = (z - z0) / cell;
    if (u < 0.0 || v < 0.0 || u > static_cast<double>(cols - 1) || v > static_cast<double>(rows - 1)) {
        return -(x * x + z * z) / (2.0 * radius);
    }
    const std::size_t i = std::min(static_cast<std::size_t>(std::floor(u)), cols - 2);
    const std::size_t j = std::min(static_cast<std::size_t>(std::floor(v)), rows - 2);
    const float fx = static_cast<float>(u - static_cast<double>(i));
    const float fz = static_cast<float>(v - static_cast<double>(j));
    const std::size_t last = (j + 1) * cols + i + 1;
    if (last >= heights.size()) mirt::panic("opening ground: lookup past the grid");
    const float h00 = heights[j * cols + i];
    const float h10 = heights[j * cols + i + 1];
    const float h01 = heights[(j + 1) * cols + i];
    const float h11 = heights[last];
    const float a = h00 + (h10 - h00) * fx;
    const float b = h01 + (h11 - h01) * fx;
    return static_cast<double>(a + (b - a) * fz);
}

OpeningGround OpeningGround::build(const PlanetGround& ground, const AnchorFrame& crash) {
    OpeningGround g;
    g.x0 = OPENING_GRID_X0;
    g.z0 = OPENING_GRID_Z0;
    g.cell = OPENING_GRID_CELL;
    g.cols = OPENING_GRID_COLS;
    g.rows = OPENING_GRID_ROWS;
    g.radius = ground.radius;
    g.heights.resize(g.cols * g.rows);
    const CrashSite* site = ground.crash_site.get();
    for (std::size_t j = 0; j < g.rows; ++j) {
        for (std::size_t i = 0; i < g.cols; ++i) {
            const double x = g.x0 + static_cast<double>(i) * g.cell;
            const double z = g.z0 + static_cast<double>(j) * g.cell;
            const glm::dvec3 d = glm::normalize(crash.origin + x * crash.x + z * crash.z);
            double r = ground.surface_height_at(d);
            if (site && std::acos(std::clamp(glm::dot(d, site->dir), -1.0, 1.0)) * site->radius < FURROW_REACH) {
                const double c = std::max(glm::dot(site->dir, d), 1e-6);
                const double lx = site->radius * glm::dot(site->across, d) / c;
                const double lz = site->radius * glm::dot(site->along, d) / c;
                r += crash_furrow_relief(lx, lz, INFINITY).height -
                     crash_furrow_relief(lx, lz, site->furrow_front).height;
            }
            g.heights[j * g.cols + i] = static_cast<float>(glm::dot(d * r - crash.origin, crash.y));
        }
    }
    return g;
}

glm::dvec3 reference_tangent(const glm::dvec3& d) {
    const glm::dvec3 a = std::fabs(d.y) >= 0.99 ? glm::dvec3(1.0, 0.0, 0.0) : glm::dvec3(0.0, 1.0, 0.0);
    return vec::normalise(glm::cross(a, d));
}

AnchorFrame surface_frame(const glm::dvec3& d, const glm::dvec3& heading, double surface_radius) {
    AnchorFrame f;
    f.origin = d * surface_radius;
    f.y = d;
    f.z = vec::normalise(heading - glm::dot(heading, d) * d);
    f.x = vec::normalise(glm::cross(f.y, f.z));
    return f;
}

glm::dvec3 rotate_about(const glm::dvec3& v, const glm::dvec3& axis, double angle) {
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    return v * c + glm::cross(axis, v) * s + axis * glm::dot(axis, v) * (1.0 - c);
}

glm::dvec3 frame_point(const AnchorFrame& f, const glm::dvec3& l) {
    return f.origin + l.x * f.x + l.y * f.y + l.z * f.z;
}

}  // namespace mirt::core::cinematics
