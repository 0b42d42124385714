// The jetpack flames' instances: intensities rising and falling at their
// rates, nozzles that burn unseen, and the volume standing on the nozzle.
#include "app/jet_flames.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/mesh_data.h"

namespace {

using mirt::app::FlameEmitter;
using mirt::app::FlameState;
using mirt::app::flame_instances;

TEST(JetFlames, IntensitiesRiseFallAndStayWithoutTime) {
    FlameState state;
    const std::array<FlameEmitter, 2> jets = {FlameEmitter{1, {0, 0, 0}, {0, -1, 0}},
                                              FlameEmitter{2, {0.5f, 0, 0}, {0, -1, 0}}};
    auto out = flame_instances(state, jets, true, 1.0f, 0.0f, 0.1f);
    EXPECT_NEAR(state.intensity[0], 1.0f - std::exp(-2.2f), 1e-6f);
    EXPECT_EQ(state.intensity[1], state.intensity[0]) << "state 2 rises too";
    ASSERT_EQ(out.size(), 1u) << "but only state 1 is drawn";

    const float before = state.intensity[0];
    out = flame_instances(state, jets, true, 1.0f, 0.0f, 0.0f);
    EXPECT_EQ(state.intensity[0], before);
    out = flame_instances(state, jets, true, 1.0f, 0.0f, -1.0f);
    EXPECT_EQ(state.intensity[0], before) << "a negative step counts as 0";

    out = flame_instances(state, jets, false, 1.0f, 0.0f, 0.1f);
    EXPECT_NEAR(state.intensity[0], before * std::exp(-1.5f), 1e-6f);
    for (int i = 0; i < 20; ++i) out = flame_instances(state, jets, false, 1.0f, 0.0f, 0.1f);
    EXPECT_EQ(state.intensity[0], 0.0f);
    EXPECT_TRUE(out.empty());
}

TEST(JetFlames, TheVolumeStandsOnTheNozzleAlongItsDirection) {
    FlameState state;
    state.intensity = {1.0f, 1.0f};
    const std::array<FlameEmitter, 2> jets = {FlameEmitter{0, {}, {}}, FlameEmitter{1, {1, 2, 3}, {0, 0, -2}}};
    const auto out = flame_instances(state, jets, true, 0.5f, 2.0f, 0.0f);
    ASSERT_EQ(out.size(), 1u);
    const mirt::core::InstanceData& f = out[0];
    const float length = 0.22f + 0.34f * 0.5f + 0.62f;  // boost clamped to 1
    const float width = 0.1f + 0.035f * 0.5f + 0.035f;
    EXPECT_NEAR(f.m1[2], -length, 1e-6f);
    EXPECT_NEAR(std::hypot(f.m0[0], f.m0[1], f.m0[2]), width, 1e-6f);
    EXPECT_NEAR(std::hypot(f.m2[0], f.m2[1], f.m2[2]), width, 1e-6f);
    EXPECT_NEAR(f.m3[2], 3.0f + 0.03f - 0.5f * length, 1e-6f);
    EXPECT_NEAR(f.tint[0], 1.4f, 1e-6f);
    EXPECT_NEAR(f.tint[1], 5.31f, 1e-6f);
    EXPECT_NEAR(f.tint[2], 0.45f * 0.5f + 0.55f, 1e-6f);
    EXPECT_EQ(f.tint[3], 1.0f);
}

}  // namespace
