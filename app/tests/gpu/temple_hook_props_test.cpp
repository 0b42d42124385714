// The hook crystals, rings and chain on the CPU Vulkan driver: the update
// hands each slot as many instances as the run's hook calls for.
#include <gtest/gtest.h>

#include "app/renderer/renderer.h"
#include "app/renderer/renderer_state.h"
#include "app/temple/temple_props.h"
#include "app/tests/gpu/support/headless_renderer.h"
#include "core/temple/run.h"

namespace {

namespace r = mirt::app::renderer;
namespace ct = mirt::core::temple;

std::uint32_t instances(r::RendererState& rs, r::MeshHandle h) {
    return r::slot_at(rs.slots, h).kind.instances.count;
}

TEST(TempleHookProps, UpdateFillsTheHookSlots) {
    mirt::test::HeadlessRenderer headless("temple-hook", "64x64", mirt::test::flat_cloud_init(128, 255));
    ASSERT_TRUE(headless.renderer);
    r::RendererState& rs = headless.state();
    ct::TempleLevel l;
    l.barricades.push_back(ct::Barricade{});
    ct::HookPoint near;
    near.point = ct::Vec3{0, 1.35, 1};
    ct::HookPoint shut = near;
    shut.barricade = 0;
    l.hook_points = {near, shut};
    ct::TempleRun run(l);
    const mirt::app::temple::TempleProps props = mirt::app::temple::build_temple_props(run, *headless.renderer);

    mirt::app::temple::update_temple_props(props, run, 0.0f, *headless.renderer);
    EXPECT_EQ(instances(rs, props.hook_crystals), 2u);  // the shut one dim
    EXPECT_EQ(instances(rs, props.hook_rings), 1u);
    EXPECT_EQ(instances(rs, props.chain), 0u);

    run.traverse.mode = ct::Traverse::HookHanging;  // 1 m from the hand: three links
    mirt::app::temple::update_temple_props(props, run, 0.0f, *headless.renderer,
                                           ct::Anchor{ct::ANCHOR_HOOK_POINT, 0});
    EXPECT_EQ(instances(rs, props.chain), 3u);

    run.traverse.mode = ct::Traverse::Free;
    mirt::app::temple::update_temple_props(props, run, 0.0f, *headless.renderer);
    EXPECT_EQ(instances(rs, props.chain), 0u);
}

}  // namespace
