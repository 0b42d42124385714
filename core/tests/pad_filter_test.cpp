// The pad filter: press edges, suppression across a change of context, the
// sticks held at zero until they rest, and the context's order of tests.
#include "core/input/pad_filter.h"

#include <gtest/gtest.h>

namespace mirt::core::input {
namespace {

constexpr std::size_t A = 0;
constexpr std::size_t LT = 6;

PadFrame frame_with(std::initializer_list<std::size_t> down, std::array<double, 4> axes = {}) {
    PadFrame f;
    f.axes = axes;
    for (std::size_t b : down) f.pressed[b] = true;
    return f;
}

TEST(PadFilter, EdgesOnlyOnTheFrameAButtonGoesDown) {
    PadFilter filter;
    struct Step {
        PadFrame frame;
        bool edge;
    };
    PadFrame analog;
    analog.values[LT] = 0.3;  // above 0.25 counts as down
    PadFrame light;
    light.values[LT] = 0.25;
    const Step steps[] = {
        {frame_with({A}), true}, {frame_with({A}), false}, {frame_with({}), false}, {frame_with({A}), true},
    };
    for (const Step& s : steps) {
        PadFrame f = s.frame;
        EXPECT_EQ(filter.apply(PadContext::OnFoot, f)[A], s.edge);
    }
    EXPECT_TRUE(filter.apply(PadContext::OnFoot, analog)[LT]);
    EXPECT_FALSE(filter.apply(PadContext::OnFoot, light)[LT]);
}

TEST(PadFilter, AContextChangeSuppressesWhatIsHeldUntilReleased) {
    PadFilter filter;
    PadFrame f = frame_with({A}, {0.9, 0.0, 0.5, 0.0});
    ASSERT_TRUE(filter.apply(PadContext::OnFoot, f)[A]);

    // The pause menu opens with A and the stick still held.
    f = frame_with({A}, {0.9, 0.0, 0.5, 0.0});
    EXPECT_FALSE(filter.apply(PadContext::PauseMenu, f)[A]);
    EXPECT_FALSE(f.pressed[A]);
    EXPECT_EQ(f.axes, (std::array<double, 4>{}));
    // Still held: still up and still zero (0.19 is not at rest).
    f = frame_with({A}, {0.19, 0.0, 0.0, 0.0});
    EXPECT_FALSE(filter.apply(PadContext::PauseMenu, f)[A]);
    EXPECT_EQ(f.axes[0], 0.0);
    // Let go, then a new press acts; the sticks rested and come back.
    f = frame_with({}, {0.1, 0.0, 0.0, 0.0});
    filter.apply(PadContext::PauseMenu, f);
    f = frame_with({A}, {0.6, 0.0, 0.0, 0.0});
    EXPECT_TRUE(filter.apply(PadContext::PauseMenu, f)[A]);
    EXPECT_TRUE(f.pressed[A]);
    EXPECT_EQ(f.axes[0], 0.6);
}

TEST(PadFilter, BetweenTheBeamContextsOnlyTheRightStickWaits) {
    PadFilter filter;
    PadFrame f = frame_with({});
    filter.apply(PadContext::BeamScanning, f);  // the sticks rest: nothing waits
    f = frame_with({}, {0.7, 0.7, 0.7, 0.7});
    filter.apply(PadContext::BeamScanning, f);
    ASSERT_EQ(f.axes[0], 0.7);
    f = frame_with({}, {0.7, 0.7, 0.7, 0.7});
    filter.apply(PadContext::BeamHolding, f);
    EXPECT_EQ(f.axes, (std::array<double, 4>{0.7, 0.7, 0.0, 0.0}));
}

TEST(PadFilter, ContextFollowsTheTableOrder) {
    struct Case {
        PadSituation s;
        PadContext context;
    };
    const Case cases[] = {
        {{}, PadContext::OnFoot},
        {{.blocked = true, .pause_menu = true}, PadContext::Blocked},
        {{.build_catalogue = true, .pause_menu = true}, PadContext::BuildCatalogue},
        {{.build_catalogue = true, .team_wheel = true}, PadContext::TeamWheel},
        {{.team_wheel = true}, PadContext::TeamWheel},
        {{.pause_menu = true, .attack_targeting = true}, PadContext::PauseMenu},
        {{.attack_targeting = true, .command_view = true}, PadContext::AttackTargeting},
        {{.command_view = true}, PadContext::Command},
        {{.command_view = true, .placing = true}, PadContext::CommandPlacing},
        {{.placing = true, .beam_on = true}, PadContext::OnFootPlacing},
        {{.beam_on = true}, PadContext::BeamScanning},
        {{.beam_on = true, .beam_holding = true}, PadContext::BeamHolding},
    };
    for (const Case& c : cases) EXPECT_EQ(pad_context(c.s), c.context);
}

}  // namespace
}  // namespace mirt::core::input
