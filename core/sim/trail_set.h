#pragma once
// Forest trails as a shared set: polylines of points with a width each,
// inside one bounding cap, and the test whether a point lies on a trail.

#include <vector>

#include <glm/vec3.hpp>

namespace mirt::core::sim {

struct TrailPoint {
    glm::dvec3 dir{};    // unit direction
    double width = 0.0;  // metres; a point is on the trail within 0.95 x the
                         // mean width of its segment's two ends
};

struct TrailSet {
    std::vector<std::vector<TrailPoint>> trails;
    glm::dvec3 cap_centre{};  // unit direction
    double cap_cos = 1.0;     // a point is inside when its dot with the centre exceeds this
    double radius = 0.0;      // planet radius, metres

    // Whether p (unit direction) lies on a trail: inside the cap, and closer
    // to some segment's chord than 0.95 x the mean of its end widths.
    bool contains(const glm::dvec3& p) const;
};

}  // namespace mirt::core::sim
