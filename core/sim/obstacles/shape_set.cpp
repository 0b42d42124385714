// Reserved-area shapes: the distance query, the category filter and segment
// chains.
#include "core/sim/obstacles/shape_set.h"

#include <algorithm>
#include <cmath>

#include "core/base/vec.h"

namespace mirt::core::sim {

double ShapeSet::distance(const glm::dvec3& p, double reach) const {
    const glm::dvec3 d = vec::normalise(p);
    const double R = radius;
    double best = std::numeric_limits<double>::infinity();
    for (const Shape& s : shapes) {
        const glm::dvec3 off = d - s.anchor;
        const double limit = (s.bound_radius + reach) / R;
        if (vec::dot(off, off) > limit * limit) continue;
        double v = 0.0;
        switch (s.kind) {
            case ShapeKind::Cap:
                v = std::fmax(R * vec::angle_between(d, s.anchor) - s.radius, 0.0);
                break;
            case ShapeKind::Box: {
                const double a = std::fabs(vec::dot(s.axis_u, d)) * R - s.half_u;
                const double b = std::fabs(vec::dot(s.axis_v, d)) * R - s.half_v;
                v = std::hypot(std::fmax(a, 0.0), std::fmax(b, 0.0));
                break;
            }
            case ShapeKind::Segment: {
                const glm::dvec3 ab = s.end - s.anchor;
                const double l2 = vec::dot(ab, ab);
                const double t = l2 <= 1e-18 ? 0.0 : std::clamp(vec::dot(d - s.anchor, ab) / l2, 0.0, 1.0);
                const glm::dvec3 c = vec::normalise(s.anchor + t * ab);
                v = std::fmax(R * vec::angle_between(d, c) - s.half_width, 0.0);
                break;
            }
        }
        if (v < best) best = v;
        if (best == 0.0) return 0.0;
    }
    return best;
}

ShapeSet ShapeSet::filter_categories(std::span<const std::uint8_t> categories) const {
    ShapeSet out;
    out.radius = radius;
    for (const Shape& s : shapes) {
        if (std::find(categories.begin(), categories.end(), s.category) != categories.end()) out.shapes.push_back(s);
    }
    return out;
}

void ShapeSet::add_segment_chain(std::span<const glm::dvec3> points, double half_width, std::uint8_t category) {
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        Shape s;
        s.kind = ShapeKind::Segment;
        s.anchor = vec::normalise(points[i]);
        s.end = vec::normalise(points[i + 1]);
        s.half_width = half_width;
        s.bound_radius = radius * vec::angle_between(s.anchor, s.end) + half_width;
        s.category = category;
        shapes.push_back(s);
    }
}

}  // namespace mirt::core::sim
