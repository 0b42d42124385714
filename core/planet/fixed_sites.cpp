// The fixed sites, each a function-local static (a thread-safe run-once
// initialisation).
#include "core/planet/fixed_sites.h"

#include "core/base/vec.h"

namespace mirt::core {

namespace {
constexpr glm::dvec3 Y{0.0, 1.0, 0.0};
}

const glm::dvec3& sea_centre() {
    static const glm::dvec3 c = vec::normalise(glm::dvec3{-0.55, -0.10, -0.82});
    return c;
}

const glm::dvec3& desert_centre() {
    static const glm::dvec3 c = vec::normalise(glm::dvec3{0.15, -0.28, 0.95});
    return c;
}

const glm::dvec3& ring_centre() {
    static const glm::dvec3 c = vec::normalise(glm::dvec3{-0.5, 0.06, -0.86});
    return c;
}

const glm::dvec3& sea_east() {
    static const glm::dvec3 e = vec::normalise(vec::cross(Y, sea_centre()));
    return e;
}

const glm::dvec3& sea_north() {
    static const glm::dvec3 n = vec::normalise(vec::cross(sea_centre(), sea_east()));
    return n;
}

const glm::dvec3& ring_east() {
    static const glm::dvec3 e = vec::normalise(vec::cross(ring_centre(), Y));
    return e;
}

const glm::dvec3& ring_north() {
    static const glm::dvec3 n = vec::normalise(vec::cross(ring_centre(), ring_east()));
    return n;
}

const SiteFrame& desert_frame() {
    static const SiteFrame f = [] {
        const glm::dvec3& c = desert_centre();
        const auto [e1, e2] = vec::dvec3_tangent_basis(c);
        SiteFrame out;
        out.u = vec::normalise(0.8253356149096783 * e1 + 0.5646424733950354 * e2);
        out.v = vec::normalise(vec::cross(c, out.u));
        return out;
    }();
    return f;
}

}  // namespace mirt::core
