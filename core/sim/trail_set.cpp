// The trail set's point test.
#include "core/sim/trail_set.h"

#include <cstddef>

#include "core/base/num.h"
#include "core/base/vec.h"

namespace mirt::core::sim {

bool TrailSet::contains(const glm::dvec3& p) const {
    if (!(vec::dot(p, cap_centre) > cap_cos)) return false;
    for (const std::vector<TrailPoint>& trail : trails) {
        for (std::size_t i = 1; i < trail.size(); ++i) {
            const glm::dvec3 a = trail[i - 1].dir;
            const glm::dvec3 ab = trail[i].dir - a;
            const double len2 = vec::dot(ab, ab);
            const double t = len2 > 0.0 ? num::clamp(vec::dot(p - a, ab) / len2, 0.0, 1.0) : 0.0;
            const double distance = vec::length(p - (a + ab * t)) * radius;
            if (0.95 * (trail[i - 1].width + trail[i].width) * 0.5 > distance) return true;
        }
    }
    return false;
}

}  // namespace mirt::core::sim
