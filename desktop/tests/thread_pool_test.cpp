// The worker pool: every index once, loops inside loops, and parallel planet
// meshes equal to the single-threaded ones.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstring>
#include <vector>

#include "core/bench/template_world.h"
#include "core/planet/planet_mesh.h"
#include "desktop/thread_pool.h"

namespace {

using mirt::desktop::ThreadPool;

TEST(ThreadPool, CoversEveryIndexOnceInRangesOfAtMostTheGrain) {
    const ThreadPool pool(3);
    struct Case {
        std::size_t count, grain;
    };
    for (const Case c : {Case{0, 4}, Case{1, 4}, Case{4, 4}, Case{5, 4}, Case{1000, 7}, Case{1000, 0},
                         Case{100000, 64}}) {
        std::vector<std::atomic<int>> hits(c.count);
        std::atomic<bool> too_long{false};
        pool.run(c.count, c.grain, [&](std::size_t begin, std::size_t end) {
            if (end - begin > std::max<std::size_t>(c.grain, 1) || begin >= end) too_long = true;
            for (std::size_t i = begin; i < end; ++i) ++hits[i];
        });
        EXPECT_FALSE(too_long) << c.count << " by " << c.grain;
        for (std::size_t i = 0; i < c.count; ++i) ASSERT_EQ(hits[i].load(), 1) << "index " << i;
    }
}

TEST(ThreadPool, LoopInsideALoopRunsOnItsCaller) {
    const ThreadPool pool(4);
    std::atomic<std::size_t> sum{0};
    pool.run(64, 1, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            pool.run(100, 10, [&](std::size_t b, std::size_t e) { sum += (e - b) * i; });
        }
    });
    EXPECT_EQ(sum.load(), 100u * (63u * 64u / 2u));
}

bool same_bytes(const mirt::core::MeshData& a, const mirt::core::MeshData& b) {
    return a.indices == b.indices && a.vertices.size() == b.vertices.size() &&
           std::memcmp(a.vertices.data(), b.vertices.data(),
                       a.vertices.size() * sizeof(mirt::core::MeshVertex)) == 0;
}

TEST(ThreadPool, PlanetGroundMeshIsTheSingleThreadedOne) {
    // Relief, biomes, rock, refinement spots and the crash site: both
    // refinement passes add vertices.
    const mirt::core::PlanetGround g = mirt::core::bench::template_world(24);
    const ThreadPool pool(7);
    const mirt::core::MeshData serial = mirt::core::planet_ground_mesh(g, 6);
    const mirt::core::MeshData parallel = mirt::core::planet_ground_mesh(g, 6, pool);
    EXPECT_GT(serial.vertices.size(), 40962u);
    EXPECT_TRUE(same_bytes(serial, parallel));
}

}  // namespace
