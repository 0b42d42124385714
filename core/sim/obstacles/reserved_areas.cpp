// Reserved ground: the containment test and cap groups.
#include "core/sim/obstacles/reserved_areas.h"

#include <cmath>
#include <numbers>

#include "core/base/num.h"
#include "core/base/vec.h"
#include "core/sim/obstacles/shape_set.h"

namespace mirt::core::sim {

bool SphereCap::contains(const glm::dvec3& d) const { return vec::dot(d, centre) > cosine; }

bool ReservedAreas::contains(const glm::dvec3& d) const {
    for (const SphereCap& c : caps) {
        if (c.contains(d)) return true;
    }
    for (const CapGroup& g : cap_groups) {
        if (!g.bound.contains(d)) continue;
        for (const SphereCap& c : g.members) {
            if (c.contains(d)) return true;
        }
    }
    return shapes && shapes->distance(d, 0.0) <= 0.0;
}

void ReservedAreas::add_cap_group(std::span<const CapItem> items) {
    if (items.empty() || !(radius > 0.0)) return;
    glm::dvec3 sum{0.0};
    for (const CapItem& i : items) sum += i.dir;
    const glm::dvec3 m = vec::normalise(sum);
    double a = 0.0;
    CapGroup g;
    for (const CapItem& i : items) {
        const double reach = vec::angle_between(i.dir, m) + i.radius / radius;
        if (reach > a) a = reach;  // NaN never wins
        g.members.push_back({vec::normalise(i.dir), std::cos(i.radius / radius)});
    }
    g.bound = {m, std::cos(std::fmin(a, std::numbers::pi))};
    cap_groups.push_back(std::move(g));
}

}  // namespace mirt::core::sim
