// Ray entry into a box: slab-method cases, and random rays against marching.
#include <gtest/gtest.h>

#include <random>

#include "core/temple/ray.h"

namespace {

using namespace mirt::core::temple;

const Box UNIT{Vec3{1, 0, 0}, Vec3{2, 1, 1}};

struct RayCase {
    const char* name;
    Vec3 origin;
    Vec3 dir;
    double max_t;
    RayEntry expected;
};

TEST(TempleRay, SlabCases) {
    const RayCase cases[] = {
        {"straight in", {0, 0.5, 0.5}, {1, 0, 0}, 10, {true, 1}},
        {"long direction counts in its own lengths", {0, 0.5, 0.5}, {2, 0, 0}, 10, {true, 0.5}},
        {"from the far side", {3, 0.5, 0.5}, {-1, 0, 0}, 10, {true, 1}},
        {"diagonal through a corner region", {0, -1, -1}, {1, 1, 1}, 10, {true, 1}},
        {"starts inside", {1.5, 0.5, 0.5}, {1, 0, 0}, 10, {false, 0}},
        {"box behind", {3, 0.5, 0.5}, {1, 0, 0}, 10, {false, 0}},
        {"box beyond max t", {0, 0.5, 0.5}, {1, 0, 0}, 0.99, {false, 1}},
        {"entry exactly at max t", {0, 0.5, 0.5}, {1, 0, 0}, 1, {true, 1}},
        {"parallel above the top", {0, 1.5, 0.5}, {1, 0, 0}, 10, {false, 0}},
        {"parallel below the bottom", {0, -0.01, 0.5}, {1, 0, 0}, 10, {false, 0}},
        {"parallel in the top face", {0, 1, 0.5}, {1, 0, 0}, 10, {true, 1}},
        {"parallel in the near side face", {0, 0.5, 0}, {1, 0, 0}, 10, {true, 1}},
        {"along an edge", {0, 1, 1}, {1, 0, 0}, 10, {true, 1}},
        {"tiny component counts as parallel", {0, 2, 0.5}, {1, 1e-13, 0}, 10, {false, 0}},
        {"misses beside", {0, 0.5, 0.5}, {1, 0, 2}, 10, {false, 0.5}},
        {"no direction, inside", {1.5, 0.5, 0.5}, {0, 0, 0}, 10, {false, 0}},
        {"no direction, outside", {0, 0.5, 0.5}, {0, 0, 0}, 10, {false, 0}},
    };
    for (const RayCase& c : cases) {
        const RayEntry got = ray_box_entry(UNIT, c.origin, c.dir, c.max_t);
        EXPECT_EQ(got.hit, c.expected.hit) << c.name;
        if (c.expected.hit) EXPECT_DOUBLE_EQ(got.t, c.expected.t) << c.name;
    }
}

TEST(TempleRay, OriginInsideReportsZero) {
    const RayEntry got = ray_box_entry(UNIT, Vec3{1.5, 0.5, 0.5}, Vec3{0, 0, 0}, 5);
    EXPECT_EQ(got, (RayEntry{false, 0.0}));
}

// Random rays from outside the box agree with walking the ray in small steps.
TEST(TempleRay, AgreesWithMarching) {
    std::mt19937 rng(12345);
    std::uniform_real_distribution<double> coord(-4.0, 4.0);
    std::uniform_real_distribution<double> size(0.2, 2.0);
    constexpr double STEP = 1e-3;
    constexpr double MAX_T = 3.0;
    int hits = 0;
    for (int n = 0; n < 400; ++n) {
        const Vec3 lo{coord(rng), coord(rng), coord(rng)};
        const Box box{lo, lo + Vec3{size(rng), size(rng), size(rng)}};
        const Vec3 origin{coord(rng), coord(rng), coord(rng)};
        if (box.holds(origin)) continue;
        // Every other ray is aimed near the box, so that many of them enter it.
        Vec3 dir{coord(rng), coord(rng), coord(rng)};
        if (n % 2 == 0) dir = (box.centre() + dir * 0.3 - origin) * 0.5;
        std::optional<double> first;
        for (double t = 0.0; t <= MAX_T; t += STEP) {
            if (box.holds(origin + dir * t)) {
                first = t;
                break;
            }
        }
        const RayEntry got = ray_box_entry(box, origin, dir, MAX_T);
        EXPECT_EQ(got.hit, first.has_value()) << "ray " << n;
        if (got.hit && first) {
            EXPECT_LE(got.t, *first + 1e-12) << "ray " << n;
            EXPECT_GT(got.t, *first - STEP) << "ray " << n;
            ++hits;
        }
    }
    EXPECT_GT(hits, 20);  // the sample really tests entries
}

}  // namespace
