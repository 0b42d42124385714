// The cloud-noise bake on the process's worker pool gives the single-threaded
// bytes.
#include <gtest/gtest.h>

#include "app/renderer/cloud_noise.h"
#include "desktop/thread_pool.h"

namespace {

namespace r = mirt::app::renderer;

TEST(CloudBake, WorkerPoolBakesTheSingleThreadedBytes) {
    const r::CloudNoise serial = r::cloud_noise_volumes();
    const r::CloudNoise parallel = r::cloud_noise_volumes(mirt::desktop::thread_pool());
    EXPECT_EQ(serial.shape, parallel.shape);
    EXPECT_EQ(serial.detail, parallel.detail);
}

}  // namespace
