// Vehicle bodies and their collision circles.
#include "core/sim/vehicle/vehicle_body.h"

#include <cmath>
#include <utility>

#include "core/sim/blueprint/assembly.h"

namespace mirt::core::sim {

namespace {

std::array<double, 9> inverse3(const std::array<double, 9>& m) {
    const double det = m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
                       m[2] * (m[3] * m[7] - m[4] * m[6]);
    if (!(std::fabs(det) >= 1e-12)) return {};
    const double k = 1.0 / det;
    return {(m[4] * m[8] - m[5] * m[7]) * k, (m[2] * m[7] - m[1] * m[8]) * k, (m[1] * m[5] - m[2] * m[4]) * k,
            (m[5] * m[6] - m[3] * m[8]) * k, (m[0] * m[8] - m[2] * m[6]) * k, (m[2] * m[3] - m[0] * m[5]) * k,
            (m[3] * m[7] - m[4] * m[6]) * k, (m[1] * m[6] - m[0] * m[7]) * k, (m[0] * m[4] - m[1] * m[3]) * k};
}

}  // namespace

VehicleBody VehicleBody::create(VehicleSpec spec, const DVec3& position, const DVec3& up, const DVec3& forward) {
    VehicleBody b;
    b.wheels.resize(spec.wheels.size());
    b.position = position;
    const DVec3 u = normalised(up);
    const DVec3 right = normalised(cross(u, forward));
    b.orientation = {right, u, cross(right, u)};
    b.inverse_mass = 1.0 / std::fmax(spec.mass, 1e-6);
    b.inverse_inertia = inverse3(spec.inertia);
    b.spec = std::move(spec);
    return b;
}

std::vector<CollisionCircle> vehicle_collision_circles(const VehicleBody& body) {
    const VehicleSpec& s = body.spec;
    if (s.parts.empty() && s.wheels.empty()) return {};
    DVec3 lo{}, hi{};
    bool any = false;
    auto take = [&](const BpVec3& c, const BpVec3& half) {
        for (int i = 0; i < 3; ++i) {
            lo[i] = any ? std::fmin(lo[i], c[i] - half[i]) : c[i] - half[i];
            hi[i] = any ? std::fmax(hi[i], c[i] + half[i]) : c[i] + half[i];
        }
        any = true;
    };
    for (const SpecPart& p : s.parts) take(p.centre, {p.size[0] / 2.0, p.size[1] / 2.0, p.size[2] / 2.0});
    for (const SpecWheel& w : s.wheels) take(w.position, {w.radius, w.radius, w.radius});

    const double hx = (hi[0] - lo[0]) / 2.0, hz = (hi[2] - lo[2]) / 2.0;
    const bool along_x = hx > hz;
    const double r = std::fmax(std::fmin(hx, hz), 0.2);
    const double reach = std::fmax((along_x ? hx : hz) - r, 0.0);
    const auto count = static_cast<std::size_t>(std::fmin(std::ceil(2.0 * reach / r) + 1.0, 12.0));
    const DVec3 centre{(lo[0] + hi[0]) / 2.0, lo[1], (lo[2] + hi[2]) / 2.0};
    std::vector<CollisionCircle> out;
    for (std::size_t i = 0; i < count; ++i) {
        const double t = count == 1 ? 0.0 : -reach + 2.0 * reach * static_cast<double>(i) / static_cast<double>(count - 1);
        DVec3 c = centre;
        c[along_x ? 0 : 2] += t;
        out.push_back({c[0] - s.center_of_mass[0], c[1] - s.center_of_mass[1], c[2] - s.center_of_mass[2], r});
    }
    return out;
}

}  // namespace mirt::core::sim
