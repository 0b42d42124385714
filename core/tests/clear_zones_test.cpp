// Clear zones: discs round services and colonists, zoned cells and the
// ring test at a margin.
#include "core/sim/clear_zones.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/base/vec.h"

namespace {

using glm::dvec3;
namespace vec = mirt::core::vec;
namespace sim = mirt::core::sim;

constexpr double R = 1000.0;
const dvec3 C = vec::normalise(dvec3{0.1, 0.2, 0.95});

dvec3 from(const dvec3& c, double d) {
    const auto [e1, e2] = vec::dvec3_tangent_basis(c);
    return vec::normalise(std::cos(d / R) * c + std::sin(d / R) * e1);
}

TEST(ClearZones, DiscsOfServicesExtraPointsAndColonists) {
    const sim::ClearZones none = sim::ClearZones::build({}, {}, {}, {}, 9.0, R);
    EXPECT_FALSE(none.contains(C, 100.0));
    const std::vector<dvec3> services{C};
    const sim::ClearZones z = sim::ClearZones::build(services, {}, services, {}, 9.0, R);
    ASSERT_EQ(z.circles.size(), 2u);
    EXPECT_EQ(z.circles[1].radius, 5.0);
    struct Case {
        double d, margin;
        bool in;
    };
    for (const Case c : {Case{7.9, 0.0, true}, Case{9.0, 1.5, true}, Case{9.0, 0.5, false}}) {
        SCOPED_TRACE(c.d);
        EXPECT_EQ(z.contains(from(C, c.d), c.margin), c.in);
    }
}

TEST(ClearZones, ZonedCellsButNotPasture) {
    const std::vector<sim::ZoneCellInput> zones{{C, 1}, {C, 2}, {from(C, 40.0), sim::ZONE_PASTURE}};
    const sim::ClearZones z = sim::ClearZones::build({}, {}, {}, zones, 9.0, R);
    EXPECT_EQ(z.cells.size(), 1u);
    EXPECT_TRUE(z.cell_contains(C));
    EXPECT_FALSE(z.contains(from(C, 40.0), 0.0));
    // Just outside the zoned cell: only a margin reaching into it counts.
    double d = 0.0;
    while (z.cell_contains(from(C, d))) d += 0.1;
    EXPECT_FALSE(z.contains(from(C, d + 0.5), 0.0));
    EXPECT_TRUE(z.contains(from(C, d + 0.5), 1.0));
}

}  // namespace
