// The trail set's point test: the cap, the segment chord and the widths.
#include "core/sim/trail_set.h"

#include <gtest/gtest.h>

#include <cmath>

#include <glm/geometric.hpp>

namespace {

using glm::dvec3;
using mirt::core::sim::TrailPoint;
using mirt::core::sim::TrailSet;

constexpr double R = 500.0;
const dvec3 C = glm::normalize(dvec3(0.2, 0.9, 0.3));
const dvec3 EAST = glm::normalize(glm::cross(dvec3(0, 1, 0), C));
const dvec3 NORTH = glm::cross(C, EAST);

// The point x metres east and y metres north of C.
dvec3 at(double x, double y) { return glm::normalize(C + (x / R) * EAST + (y / R) * NORTH); }

TrailSet fixture() {
    TrailSet s;
    s.radius = R;
    s.cap_centre = C;
    s.cap_cos = std::cos(30.0 / R);
    // A main trail east from C, 0.36 m wide at its start widening to 1.0 m,
    // and a side path north whose last segment is 0.385 m wide at both ends.
    s.trails.push_back({{at(0, 0), 0.36}, {at(1.5, 0), 0.36}, {at(3, 0), 0.8}, {at(4.5, 0), 1.0}});
    s.trails.push_back({{at(0, 5), 0.55}, {at(0, 6.5), 0.385}, {at(0, 8), 0.385}});
    // A one-point trail has no segment; a repeated point is a segment of
    // length 0, measured from that point.
    s.trails.push_back({{at(-10, 0), 5.0}});
    s.trails.push_back({{at(-10, 10), 0.5}, {at(-10, 10), 0.5}});
    return s;
}

TEST(TrailSet, OnTheTrailWithinTheMeanEndWidthOfItsSegment) {
    const TrailSet s = fixture();
    struct Case {
        const char* name;
        dvec3 p;
        bool on;
    };
    const Case cases[] = {
        {"centre line", at(0.7, 0), true},
        {"0.4 m beside the first segment (limit 0.342 m)", at(0.7, 0.4), false},
        {"0.33 m beside the first segment", at(0.7, 0.33), true},
        {"0.85 m beside the last segment (limit 0.855 m)", at(4.0, 0.85), true},
        {"0.36 m beside the side path's last segment (limit 0.36575 m)", at(0.36, 7.2), true},
        {"0.37 m beside the side path's last segment", at(0.37, 7.2), false},
        {"past the trail's end, off the chord", at(5.6, 0), false},
        {"beside a lone point", at(-10, 1), false},
        {"on a segment of length 0", at(-10, 10.4), true},
        {"0.5 m from a segment of length 0", at(-10, 10.5), false},
    };
    for (const Case& c : cases) EXPECT_EQ(s.contains(c.p), c.on) << c.name;
}

TEST(TrailSet, TheCapRejectsBeforeAnySegmentCounts) {
    TrailSet s = fixture();
    EXPECT_TRUE(s.contains(at(2, 0)));
    s.cap_cos = std::cos(1.0 / R);  // the cap ends 1 m from C
    EXPECT_FALSE(s.contains(at(2, 0)));
    EXPECT_TRUE(s.contains(at(0.5, 0)));
    s.trails.clear();
    EXPECT_FALSE(s.contains(at(0.5, 0)));
}

}  // namespace
