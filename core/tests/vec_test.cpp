// Double vector helpers: the tangent frame at a direction.
#include "core/base/vec.h"

#include <gtest/gtest.h>

#include <glm/vec3.hpp>

namespace {

using glm::dvec3;
using namespace mirt::core;

TEST(Vec, TangentBasis) {
    const struct {
        dvec3 n;
        dvec3 t1;
        dvec3 t2;
    } cases[] = {
        {{0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}, {1.0, 0.0, 0.0}},
        {{0.0, -1.0, 0.0}, {0.0, 0.0, -1.0}, {1.0, 0.0, 0.0}},
        {{1.0, 0.0, 0.0}, {0.0, 0.0, -1.0}, {0.0, 1.0, 0.0}},
        {{0.0, 0.0, 1.0}, {1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}},
        // The reference is X from |y| = 0.99 on, Y below it.
        {{0.1, 0.99, 0.0}, {0.0, 0.0, 1.0}, {0.99, -0.1, 0.0}},
        {{0.1, -0.99, 0.0}, {0.0, 0.0, -1.0}, {0.99, 0.1, 0.0}},
        {{0.1, 0.98, 0.0}, {0.0, 0.0, -1.0}, {-0.98, 0.1, 0.0}},
    };
    for (const auto& c : cases) {
        const auto [t1, t2] = vec::dvec3_tangent_basis(c.n);
        EXPECT_EQ(t1, c.t1) << c.n.x << " " << c.n.y << " " << c.n.z;
        EXPECT_EQ(t2, c.t2) << c.n.x << " " << c.n.y << " " << c.n.z;
    }
}

TEST(Vec, TangentBasisIsRightHanded) {
    const dvec3 n = vec::normalise(dvec3{0.3, -0.5, 0.8});
    const auto [t1, t2] = vec::dvec3_tangent_basis(n);
    const dvec3 c = vec::cross(t1, t2);
    EXPECT_NEAR(c.x, n.x, 1e-15);
    EXPECT_NEAR(c.y, n.y, 1e-15);
    EXPECT_NEAR(c.z, n.z, 1e-15);
    EXPECT_NEAR(vec::dot(t1, n), 0.0, 1e-15);
}

}  // namespace
