// Shared plane geometry and the surface frame of the city generator.
#include "core/stadsgen/geo.h"

namespace mirt::core::stadsgen {

double signed_area(std::span<const Vec2> ring) {
    const std::size_t n = ring.size();
    if (n < 3) return 0.0;
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2 a = ring[i];
        const Vec2 b = ring[(i + 1) % n];
        sum += a.x * b.y - b.x * a.y;
    }
    return 0.5 * sum;
}

bool point_in_ring(Vec2 p, std::span<const Vec2> ring) {
    const std::size_t n = ring.size();
    bool inside = false;
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const Vec2 pi = ring[i];
        const Vec2 pj = ring[j];
        if ((p.y < pi.y) != (p.y < pj.y) &&
            p.x < (p.y - pi.y) * (pj.x - pi.x) / (pj.y - pi.y) + pi.x) {
            inside = !inside;
        }
    }
    return inside;
}

SurfaceFrame SurfaceFrame::make(DVec3 centre, double radius, std::optional<DVec3> heading) {
    SurfaceFrame f;
    f.up = normalise(centre);
    bool have_forward = false;
    if (heading) {
        const DVec3 t = *heading - dot(*heading, f.up) * f.up;
        // A NaN length fails the test as well.
        if (length(t) > 1e-9) {
            f.forward = normalise(t);
            have_forward = true;
        }
    }
    if (!have_forward) {
        f.forward = vec::dvec3_tangent_basis(f.up).second;
    }
    f.right = normalise(cross(f.forward, f.up));
    f.radius = radius;
    return f;
}

DVec3 SurfaceFrame::plane_to_dir(Vec2 p) const {
    return normalise(up + (p.x / radius) * right + (p.y / radius) * forward);
}

std::optional<Vec2> SurfaceFrame::dir_to_plane(DVec3 dir) const {
    const double c = dot(dir, up);
    if (!(c >= PLANE_MIN_COSINE)) return std::nullopt;
    const Vec2 p{radius * dot(dir, right) / c, radius * dot(dir, forward) / c};
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return std::nullopt;
    return p;
}

}  // namespace mirt::core::stadsgen
