// Field poses, distances, the field at and ahead of a ship, carrying along
// and sampling a field's volume.
#include "core/gordel/plaats.h"

#include <cmath>
#include <compare>
#include <numbers>

#include <glm/mat3x3.hpp>

#include "core/base/vec.h"
#include "core/gordel/gordel.h"

namespace mirt::core::gordel {

namespace {

using glm::dvec3;

constexpr int MAX_TRIES = 200;

// Home point into the frame of a pose.
dvec3 into(const stelsel::StelselPose& pose, const dvec3& p) { return glm::transpose(pose.orientation) * (p - pose.position); }

dvec3 out_of(const stelsel::StelselPose& pose, const dvec3& l) { return pose.position + pose.orientation * l; }

// Three draws in [-1, 1).
dvec3 xi(std::uint64_t& state) {
    const double a = 2.0 * uniform(state) - 1.0;
    const double b = 2.0 * uniform(state) - 1.0;
    const double c = 2.0 * uniform(state) - 1.0;
    return {a, b, c};
}

}  // namespace

stelsel::StelselPose field_pose(const stelsel::Stelsel& stelsel, std::uint8_t index, double t) {
    return veld(index).anchor_pose(stelsel, t);
}

double field_distance(const stelsel::Stelsel& stelsel, std::uint8_t index, double t, const dvec3& p) {
    return veld(index).distance(into(field_pose(stelsel, index, t), p));
}

std::optional<FieldHit> field_at(const stelsel::Stelsel& stelsel, double t, const dvec3& p) {
    std::optional<FieldHit> best;
    for (std::uint8_t i = 0; i < FIELD_COUNT; ++i) {
        const double d = field_distance(stelsel, i, t, p);
        if (!(d < VELDEN[i].reach)) continue;
        if (!best || std::strong_order(d, best->value) < 0) best = FieldHit{i, d};
    }
    return best;
}

std::optional<FieldHit> field_ahead(const stelsel::Stelsel& stelsel, double t, double day_seconds, const dvec3& p,
                                    const dvec3& v, double seconds) {
    const dvec3 q = p + v * seconds;
    const double t_end = t + seconds / std::fmax(day_seconds, 1.0);
    const double reach = vec::length(v) * seconds + 5000.0;
    std::optional<FieldHit> kept;
    for (std::uint8_t i = 0; i < FIELD_COUNT; ++i) {
        const Veld& f = VELDEN[i];
        if (!f.warn_on_approach) continue;
        const dvec3 lp = into(field_pose(stelsel, i, t), p);
        const double a = f.distance_outside(lp);
        if (a <= 1.0 || a > reach) continue;
        const dvec3 lq = into(field_pose(stelsel, i, t_end), q);
        const Entry e = f.entry_along(lp, lq);
        if (!e.entered) continue;
        const double when = e.fraction * seconds;
        if (!kept || when < kept->value) kept = FieldHit{i, when};
    }
    return kept;
}

dvec3 field_velocity(const stelsel::Stelsel& stelsel, std::uint8_t index, double t, double day_seconds, const dvec3& p) {
    if (veld(index).anker.kind == stelsel::SpaceAnchor::Kind::Home) return dvec3(0.0);
    const double dt = 0.25 / std::fmax(day_seconds, 1.0);
    const dvec3 l = into(field_pose(stelsel, index, t), p);
    const dvec3 ahead = out_of(field_pose(stelsel, index, t + dt), l);
    const dvec3 behind = out_of(field_pose(stelsel, index, t - dt), l);
    return 2.0 * (ahead - behind);
}

dvec3 sample_point(const Veld& veld, std::uint64_t& state, double factor) {
    const VeldVorm& v = veld.vorm;
    if (v.kind == VeldVorm::Kind::Ellipsoid) {
        for (int tries = 0; tries < MAX_TRIES;) {
            const dvec3 x = xi(state);
            if (vec::dot(x, x) > 1.0) continue;
            const dvec3 p = dvec3(x.x * v.a, x.y * v.b, x.z * v.c) * factor;
            const double ex = p.x / std::fmax(v.a, 1.0);
            const double ey = p.y / std::fmax(v.b, 1.0);
            const double ez = p.z / std::fmax(v.c, 1.0);
            if (ex * ex + ey * ey + ez * ez <= 1.0) return p;
            ++tries;
        }
        return dvec3(0.0);
    }
    const bool arc = v.kind == VeldVorm::Kind::Arc;
    const double span = arc ? v.radius * v.half_angle : std::numbers::pi * v.radius;
    for (int tries = 0; tries < MAX_TRIES; ++tries) {
        const dvec3 x = xi(state);
        const dvec3 p(x.x * span, x.y * v.width / 2.0 * factor, x.z * v.height / 2.0 * factor);
        if (std::abs(p.y) > v.width / 2.0 || std::abs(p.z) > v.height / 2.0) continue;
        if (arc && (std::abs(p.x) > span || vec::length(p) < v.hole)) continue;
        return p;
    }
    return dvec3(0.0);
}

}  // namespace mirt::core::gordel
