// The temple scene on the CPU Vulkan driver: every slot of a built scene on
// the temple layer, the update moving platforms, gates and flames as the run
// says, the teardown giving every slot back, and a picture inside the
// Construct (written to MIRT_SCENE_PNG_DIR when set).
#include "app/temple/temple_scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>

#include "app/renderer/prepare.h"
#include "app/renderer/renderer.h"
#include "app/renderer/renderer_state.h"
#include "app/tests/gpu/support/headless_renderer.h"
#include "app/tests/gpu/support/settled_frame.h"
#include "app/temple/temple_textures.h"
#include "core/mesh_data.h"
#include "core/temple/levels/construct.h"
#include "core/temple/run.h"

namespace {

namespace r = mirt::app::renderer;
namespace ct = mirt::core::temple;
using mirt::app::temple::TempleScene;

constexpr std::uint32_t WIDTH = 480;
constexpr std::uint32_t HEIGHT = 300;

std::size_t live_slots(const r::RendererState& rs) { return rs.slots.meshes.size() - rs.slots.free_slots.size(); }

// A floor, a wall, a shuttling platform, a sliding door, two torches, an ice
// block and a web, pots, a light shaft, the sword stone, the stick pot and a
// robot.
ct::TempleLevel moving_level() {
    ct::TempleLevel l;
    l.kind = ct::LEVEL_TIDE;
    l.zudadi.push_back(ct::SolidBox{ct::Box{ct::Vec3{-10, -1, -10}, ct::Vec3{10, 0, 10}}, ct::MATERIAL_FLOOR, 1});
    l.zudadi.push_back(ct::SolidBox{ct::Box{ct::Vec3{-10, 0, 9}, ct::Vec3{10, 6, 10}}, ct::MATERIAL_MASONRY, 1});
    ct::Platform p;
    p.kind = ct::PLATFORM_SHUTTLE;
    p.base = ct::Vec3{0, 2, 0};
    p.p[0] = 6;
    p.p[1] = 2;
    p.p[2] = 0;
    p.p[3] = 4;
    p.half = ct::Vec3{1, 0.25, 1};
    l.platforms.push_back(p);
    ct::Door d;
    d.closed = ct::Box{ct::Vec3{-1, 0, 8.8}, ct::Vec3{1, 3, 9}};
    d.slide = ct::Vec3{0, -3, 0};
    d.open_gone = 1;
    l.doors.push_back(d);
    l.torches.push_back(ct::Torch{ct::Vec3{-4, 0, 8.8}, ct::Vec3{-4, 2.4, 8.5}, 0});  // on the wall
    l.torches.push_back(ct::Torch{ct::Vec3{4, 0, 4}, ct::Vec3{4, 1.0, 4}, 2});        // standing, unlit
    ct::Door grate = d;
    grate.look = ct::GATE_GRATE;
    grate.open_gone = 0;
    grate.closed_gone = 1;
    ct::Door lock = d;
    lock.look = ct::GATE_LOCK_DOOR;
    lock.lock = ct::LOCK_BIG_KEY;
    ct::Door span = d;
    span.look = ct::GATE_ICE_SPAN;
    l.doors.insert(l.doors.end(), {grate, lock, span});
    ct::Barricade ice;
    ice.ice = 1;
    ice.box = ct::Box{ct::Vec3{-6, 0, 2}, ct::Vec3{-4, 1, 4}};
    ct::Barricade web;
    web.box = ct::Box{ct::Vec3{6, 2, 2}, ct::Vec3{8, 2.2, 4}};
    l.barricades = {ice, web};
    l.pots = {ct::Pot{ct::Vec3{2, 0, -2}, 1}, ct::Pot{ct::Vec3{3, 0, -2}, 0}};
    l.shafts.push_back(ct::Box{ct::Vec3{0, 0, 0}, ct::Vec3{2, 10, 3}});
    l.sword_spot = ct::Vec3{0, 0, -5};
    l.stick_pot = ct::Vec3{-2, 0, -5};
    l.add_ambush(-3, 3, -9, -7, {ct::AmbushSpawn{ct::Vec3{0, 0, -8}, 0}}, 1.0);
    l.liquid_surfaces.push_back(ct::Box{ct::Vec3{-9, -0.5, -9}, ct::Vec3{-6, -0.1, -6}});
    l.water_volumes.push_back(ct::WaterVolume{ct::Box{ct::Vec3{6, -3, -9}, ct::Vec3{9, 1, -6}}, -3.0, 0.5, 0.9});
    return l;
}

const r::MeshSlot& slot(r::RendererState& rs, r::MeshHandle h) { return rs.slots.meshes.at(h); }

TEST(TempleScene, BuildUpdateAndTeardown) {
    mirt::test::HeadlessRenderer headless("temple-scene", "320x200", mirt::test::flat_cloud_init(128, 255));
    ASSERT_TRUE(headless.renderer);
    r::RendererState& rs = headless.state();
    const std::size_t before = live_slots(rs);

    ct::TempleRun run(moving_level());
    TempleScene scene = TempleScene::build(run, *headless.renderer, true);
    const std::vector<r::MeshHandle> slots = scene.mesh_slots();
    EXPECT_EQ(live_slots(rs), before + slots.size());
    for (const r::MeshHandle h : slots) EXPECT_EQ(slot(rs, h).layer, 1) << slot(rs, h).label;
    ASSERT_EQ(scene.masonry_slots.size(), 3u);  // with the ambush floor's outline
    EXPECT_EQ(slot(rs, scene.masonry_slots[0]).label, "tempel-Floor");
    EXPECT_EQ(slot(rs, scene.masonry_slots[1]).label, "tempel-Wall");
    EXPECT_EQ(slot(rs, scene.masonry_slots[2]).label, "tempel-Dark");
    EXPECT_TRUE(slot(rs, scene.masonry_slots[1]).has_edges);
    EXPECT_FLOAT_EQ(slot(rs, scene.masonry_slots[1]).tint[3], -0.14f);
    EXPECT_EQ(slot(rs, scene.runes).label, "tempel-runes");
    // Relief for the floor, the wall and the outline; near the viewer the cells are drawn.
    ASSERT_EQ(scene.relief_groups.size(), 3u);
    const r::MeshSlot& relief = slot(rs, scene.relief_groups[1].slot);
    EXPECT_EQ(relief.label, "tempel-reli\xc3\xab" "f-Wall");
    EXPECT_TRUE(relief.temple_displacement);
    EXPECT_FLOAT_EQ(relief.tint[3], -0.14f);
    EXPECT_FLOAT_EQ(slot(rs, scene.masonry_slots[1]).fx[3], 8.0f);
    EXPECT_EQ(relief.kind.instances.count, 0u);
    scene.update_near_relief(glm::vec3(0.0f, 601.6f, -70.0f), *headless.renderer);
    EXPECT_GT(relief.kind.instances.count, 0u);
    EXPECT_LT(relief.kind.instances.count, scene.relief_groups[1].cells.size());
    EXPECT_TRUE(scene.fast_motes);
    EXPECT_FALSE(scene.snow_motes);
    EXPECT_FALSE(rs.temple.atmos);  // no haze in the tide style
    EXPECT_EQ(scene.debris_floor.size(), 2u);  // the outline is not solid

    // Every slot under its label.
    const auto label = [&](r::MeshHandle h) { return slot(rs, h).label; };
    EXPECT_EQ(label(scene.platform_slots[0].first), "tempel-platform");
    EXPECT_EQ(label(scene.platform_slots[0].second), "tempel-platform-energie");
    EXPECT_TRUE(slot(rs, scene.platform_slots[0].second).emissive);
    ASSERT_EQ(scene.gate_slots.size(), 4u);
    EXPECT_EQ(label(scene.gate_slots[0]), "tempel-poort");
    EXPECT_EQ(label(scene.gate_slots[1]), "tempel-rooster");
    EXPECT_EQ(label(scene.gate_slots[2]), "tempel-slotdeur");
    EXPECT_EQ(label(scene.gate_slots[3]), "tempel-ijsbrug");
    EXPECT_TRUE(slot(rs, scene.gate_slots[3]).ice);
    ASSERT_EQ(scene.burnable_slots.size(), 2u);
    EXPECT_EQ(label(scene.burnable_slots[0]), "tempel-ijsblok");
    EXPECT_EQ(label(scene.burnable_slots[1]), "tempel-web");
    ASSERT_EQ(scene.beam_slots.size(), 2u);
    EXPECT_EQ(label(scene.beam_slots[0]), "tempel-lichtbundel");
    EXPECT_EQ(label(scene.beam_slots[1]), "tempel-lichtvlek");
    EXPECT_FLOAT_EQ(slot(rs, scene.beam_slots[1]).transform[13], 600.035f);
    EXPECT_EQ(scene.sun_shafts[0], (std::array<float, 6>{0, 600, -78, 2, 610, -75}));
    ASSERT_EQ(scene.quicksand_slots.size(), 1u);
    EXPECT_EQ(label(scene.quicksand_slots[0]), "tempel-drijfzand");
    EXPECT_FALSE(scene.sand_drifts);
    EXPECT_FALSE(slot(rs, scene.quicksand_slots[0]).quicksand);  // a liquid outside the sand temple
    ASSERT_EQ(scene.tide_water.surfaces.size(), 1u);
    ASSERT_TRUE(scene.tide_water.bubbles_slot);
    EXPECT_EQ(label(scene.tide_water.surfaces[0].second), "tempel-getijwater");
    EXPECT_EQ(label(*scene.tide_water.bubbles_slot), "tempel-bellen");
    ASSERT_EQ(scene.robots.size(), 1u);
    EXPECT_EQ(label(scene.robots[0].parts[4]), "tempel-robot");
    EXPECT_EQ(label(scene.robots[0].parts[5]), "tempel-robot-oog");
    for (const auto& [h, name] : {std::pair{scene.dust, "tempel-stof"}, {scene.crystals, "tempel-kristallen"},
                                  {scene.pots, "tempel-potten"}, {scene.hearts, "tempel-harten"},
                                  {scene.stick_pot, "tempel-stokkenpot"}, {scene.sword_hilt, "tempel-zwaard-greep"},
                                  {scene.portal_light, "tempel-portaal-licht"}}) {
        EXPECT_EQ(label(h), name);
    }

    // The wall torch faces its flame (toward -z: a half turn).
    mirt::app::temple::HeldItemPose held;
    run.torch_states[1].lit = false;
    run.tide_level = 1.0;
    scene.tide_water.spawn_bubble_burst(glm::vec3(7.0f, 598.0f, -85.0f), 3, 1.0f);
    scene.update(run, held, 0.016f, 0.0f, *headless.renderer);
    const auto& pf = slot(rs, scene.platform_slots[0].first).transform;
    EXPECT_FLOAT_EQ(pf[12], 0.0f);
    EXPECT_FLOAT_EQ(pf[13], 602.0f);
    EXPECT_FLOAT_EQ(pf[14], -78.0f);
    const auto& gate = slot(rs, scene.gate_slots[0]);
    EXPECT_TRUE(gate.visible);
    EXPECT_FLOAT_EQ(gate.transform[13], 601.5f);
    EXPECT_FALSE(slot(rs, scene.gate_slots[1]).visible);  // hidden while shut
    EXPECT_EQ(slot(rs, scene.crystals).kind.instances.count, 6u);
    EXPECT_TRUE(slot(rs, scene.sword_blade).visible);
    EXPECT_FLOAT_EQ(slot(rs, scene.sword_blade).transform[5], -1.0f);  // the blade points down
    EXPECT_FALSE(slot(rs, scene.portal_ring).visible);
    EXPECT_FALSE(slot(rs, scene.stick).visible);
    EXPECT_EQ(slot(rs, scene.pots).kind.instances.count, 2u);
    EXPECT_FLOAT_EQ(slot(rs, scene.tide_water.surfaces[0].second).transform[13], 0.5f);  // mid tide
    EXPECT_TRUE(slot(rs, scene.tide_water.surfaces[0].second).visible);
    EXPECT_EQ(slot(rs, *scene.tide_water.bubbles_slot).kind.instances.count, 3u);
    EXPECT_NEAR(slot(rs, scene.robots[0].parts[4]).transform[14], -86.0f, 1e-4f);

    // A second later the platform has moved, the door half open, the web burning, the sword taken.
    run.clock = 1.0;
    run.door_states[0].open = 0.5;
    run.door_states[1].open = 0.1;
    run.barricade_states[1].state = ct::BARRICADE_RELEASED;
    run.barricade_states[1].timer = 0.6;
    run.sword_taken = 1;
    run.exit_open = 1;
    run.pot_states[0].broken = 1;
    run.pot_states[0].heart_lying = 1;
    run.held_weapon = 1;
    run.stick_burn_left = 3.0;
    run.tide_level = 0.0;  // low tide: down on the floor of its volume
    held.matrix = glm::mat4(1.0f);
    scene.update(run, held, 0.016f, 1.0f, *headless.renderer);
    const ct::Box moved = run.platform_position(0);
    EXPECT_NEAR(pf[12], moved.centre().x, 1e-4);
    EXPECT_GT(pf[12], 0.1f);
    EXPECT_FLOAT_EQ(gate.transform[13], 600.0f);
    EXPECT_TRUE(slot(rs, scene.gate_slots[1]).visible);
    EXPECT_FLOAT_EQ(slot(rs, scene.burnable_slots[1]).transform[0], 0.6f);
    EXPECT_EQ(slot(rs, scene.crystals).kind.instances.count, 0u);
    EXPECT_FALSE(slot(rs, scene.sword_blade).visible);
    EXPECT_TRUE(slot(rs, scene.portal_ring).visible);
    EXPECT_TRUE(slot(rs, scene.stick).visible);
    EXPECT_EQ(scene.held_light, 1u);
    EXPECT_FALSE(slot(rs, scene.tide_water.surfaces[0].second).visible);
    EXPECT_EQ(slot(rs, *scene.tide_water.bubbles_slot).kind.instances.count, 0u);  // nothing stays above the water
    EXPECT_FALSE(held.matrix.has_value());  // cleared: not the sword
    EXPECT_EQ(slot(rs, scene.pots).kind.instances.count, 1u);
    EXPECT_EQ(slot(rs, scene.hearts).kind.instances.count, 1u);
    EXPECT_EQ(slot(rs, scene.flames).kind.instances.count, 2u + 1u + 9u);  // wall torch, stick, web
    scene.shatter_burst(ct::Vec3{2, 0, -2}, false);
    scene.update_motes(glm::vec3(0.0f, 601.6f, -78.0f), 1.0f, *headless.renderer);
    EXPECT_GT(slot(rs, scene.dust).kind.instances.count, 100u);
    run.door_states[0].open = 0.999;
    scene.update(run, held, 0.016f, 1.0f, *headless.renderer);
    EXPECT_EQ(slot(rs, scene.shards).kind.instances.count, 34u);
    EXPECT_FALSE(gate.visible);
    EXPECT_FALSE(slot(rs, scene.stick).visible);  // no hand this frame

    std::move(scene).destroy(*headless.renderer);
    EXPECT_EQ(live_slots(rs), before);
    EXPECT_FALSE(rs.temple.atmos);
}

TEST(TempleScene, SandColumnsAndHaze) {
    mirt::test::HeadlessRenderer headless("temple-sand", "64x64", mirt::test::flat_cloud_init(128, 255));
    ASSERT_TRUE(headless.renderer);
    r::RendererState& rs = headless.state();
    const std::size_t before = live_slots(rs);
    ct::TempleLevel l;
    l.kind = ct::LEVEL_SAND;
    const auto add = [&](ct::Box b, ct::TempleSurface s, std::uint8_t solid) {
        l.zudadi.push_back(ct::SolidBox{b, static_cast<std::uint8_t>(s), solid});
    };
    add(ct::Box{ct::Vec3{-10, -1, -10}, ct::Vec3{10, 0, 10}}, ct::TempleSurface::Floor, 1);
    add(ct::Box{ct::Vec3{-0.6, 0, -0.6}, ct::Vec3{0.6, 4.5, 0.6}}, ct::TempleSurface::Pillar, 1);
    add(ct::Box{ct::Vec3{-0.62, 2.9, -0.62}, ct::Vec3{0.62, 3.0, 0.62}}, ct::TempleSurface::Glow, 0);
    l.shafts.push_back(ct::Box{ct::Vec3{0, 0, 0}, ct::Vec3{2, 10, 3}});
    l.liquid_surfaces.push_back(ct::Box{ct::Vec3{3, -0.3, 3}, ct::Vec3{9, -0.06, 9}});
    ct::TempleRun run(l);
    TempleScene scene = TempleScene::build(run, *headless.renderer, true);
    ASSERT_EQ(scene.quicksand_slots.size(), 1u);
    EXPECT_TRUE(slot(rs, scene.quicksand_slots[0]).quicksand);
    ASSERT_TRUE(scene.sand_drifts);
    EXPECT_EQ(slot(rs, *scene.sand_drifts).label, "tempel-zandhopen");
    EXPECT_TRUE(slot(rs, *scene.sand_drifts).sand);
    std::vector<std::string> labels;
    for (const r::MeshHandle h : scene.masonry_slots) labels.push_back(slot(rs, h).label);
    // The floor, the column's slab (sides trim, top and bottom dark), then the turned column.
    EXPECT_EQ(labels, (std::vector<std::string>{"tempel-Floor", "tempel-Trim", "tempel-Dark", "tempel-zuilen",
                                                "tempel-sluitstenen-plavuizen", "tempel-zandvoegen"}));
    EXPECT_GT(slot(rs, scene.masonry_slots[4]).index_count, 1000u);  // the flagstones
    EXPECT_TRUE(scene.beam_slots.empty());  // the sand temple's shafts are haze
    ASSERT_TRUE(rs.temple.atmos);
    ASSERT_EQ(rs.temple.atmos->shafts.size(), 1u);
    EXPECT_FLOAT_EQ(rs.temple.atmos->fog_density, 0.018f);
    EXPECT_GT(slot(rs, scene.runes).index_count, 36u);  // the column's glowing band
    std::move(scene).destroy(*headless.renderer);
    EXPECT_EQ(live_slots(rs), before);
    EXPECT_FALSE(rs.temple.atmos);
}

TEST(TempleScene, CoreChamber) {
    mirt::test::HeadlessRenderer headless("temple-core", "64x64", mirt::test::flat_cloud_init(128, 255));
    ASSERT_TRUE(headless.renderer);
    r::RendererState& rs = headless.state();
    const std::size_t before = live_slots(rs);
    ct::TempleLevel l;
    l.kind = ct::LEVEL_CORE;
    l.zudadi.push_back(ct::SolidBox{ct::Box{ct::Vec3{-10, -1, -10}, ct::Vec3{10, 0, 10}}, ct::MATERIAL_FLOOR, 1});
    ct::TempleRun run(l);
    TempleScene scene = TempleScene::build(run, *headless.renderer, true);
    ASSERT_TRUE(scene.core_chamber);
    const mirt::app::temple::CoreChamber& c = *scene.core_chamber;
    ASSERT_EQ(c.drive_rings.size(), 3u);
    EXPECT_EQ(slot(rs, c.drive_rings[0].slot).label, "core-drive-ring");
    EXPECT_EQ(slot(rs, c.lava).label, "core-molten-water");
    EXPECT_EQ(slot(rs, c.steam).kind.instances.count, 24u);
    EXPECT_EQ(slot(rs, c.basalt).label, "core-fractured-basalt");
    ASSERT_TRUE(rs.temple.atmos);  // the core's cold fog
    EXPECT_FLOAT_EQ(rs.temple.atmos->fog_density, 0.0028f);
    const std::vector<r::MeshHandle> slots = scene.mesh_slots();
    EXPECT_EQ(live_slots(rs), before + slots.size());
    for (const r::MeshHandle h : slots) EXPECT_EQ(slot(rs, h).layer, 1) << slot(rs, h).label;

    run.rotor_angle = 0.5;
    run.counterweight_progress[1] = 1.0;
    mirt::app::temple::HeldItemPose held;
    scene.update(run, held, 0.016f, 0.0f, *headless.renderer);
    const auto& ring = slot(rs, c.drive_rings[1].slot).transform;
    EXPECT_NEAR(ring[0], std::cos(0.3f), 1e-6f);  // turned by -(-0.6) x 0.5
    EXPECT_FLOAT_EQ(ring[13], 665.0f);
    EXPECT_FLOAT_EQ(ring[14], -66.0f);
    EXPECT_EQ(slot(rs, c.sockets[0]).tint, (r::GpuVec4{0.25f, 1.2f, 2.0f, 1.0f}));
    EXPECT_EQ(slot(rs, c.sockets[1]).tint, (r::GpuVec4{0.15f, 2.0f, 0.7f, 1.0f}));
    EXPECT_NEAR(slot(rs, c.moving_marker).transform[12], 30.0f * std::sin(0.5f), 1e-5f);

    std::move(scene).destroy(*headless.renderer);
    EXPECT_EQ(live_slots(rs), before);
}

TEST(TempleScene, WaterFlora) {
    mirt::test::HeadlessRenderer headless("temple-flora", "64x64", mirt::test::flat_cloud_init(128, 255));
    ASSERT_TRUE(headless.renderer);
    r::RendererState& rs = headless.state();
    const std::size_t before = live_slots(rs);
    ct::TempleLevel l;
    l.kind = ct::LEVEL_TIDE;
    l.zudadi.push_back(ct::SolidBox{ct::Box{ct::Vec3{-20, -12, -20}, ct::Vec3{20, -10, 20}}, ct::MATERIAL_FLOOR, 1});
    l.water_volumes.push_back(ct::WaterVolume{ct::Box{ct::Vec3{-10, -10, -10}, ct::Vec3{10, 2, 10}}, -2.0, 0.0, 1.5});
    ct::TempleRun run(l);
    TempleScene scene = TempleScene::build(run, *headless.renderer, true);
    const auto& flora = scene.tide_water.flora_slots;
    ASSERT_FALSE(flora.empty());
    for (const r::MeshHandle h : flora) {
        EXPECT_EQ(slot(rs, h).label, "tempel-zeeleven");
        EXPECT_FLOAT_EQ(slot(rs, h).fx[0], 2.0f);
        EXPECT_EQ(slot(rs, h).layer, 1);
        EXPECT_GT(slot(rs, h).kind.instances.count, 0u);
    }
    std::move(scene).destroy(*headless.renderer);
    EXPECT_EQ(live_slots(rs), before);
}

TEST(TempleScene, PropsFollowTheRun) {
    mirt::test::HeadlessRenderer headless("temple-props", "64x64", mirt::test::flat_cloud_init(128, 255));
    ASSERT_TRUE(headless.renderer);
    r::RendererState& rs = headless.state();
    ct::TempleLevel l = moving_level();
    ct::Chest loose;
    loose.position = ct::Vec3{2, 0, 2};
    loose.item = 6;
    ct::Chest reward = loose;
    reward.size = 1;
    reward.facing = ct::Vec3{1, 0, 0};
    l.chests = {loose, reward};
    ct::ArenaDef arena;
    arena.guarded_chest = 1;
    l.arenas.push_back(arena);
    l.shards = {ct::Vec3{1, 0, 1}, ct::Vec3{3, 0, 1}};
    ct::Boss boss;
    boss.carries_heart_container = 1;
    boss.heart_container_point = ct::Vec3{0, 1, 5};
    l.bosses.push_back(boss);
    ct::TempleRun run(l);
    TempleScene scene = TempleScene::build(run, *headless.renderer, true);
    const mirt::app::temple::TempleProps& p = scene.props;
    ASSERT_EQ(p.chests.size(), 2u);
    const std::vector<std::string> labels = {"tempel-handgrepen", "tempel-haakkristallen", "tempel-haakringen",
                                             "tempel-ketting", "tempel-kist", "tempel-kist-deksel",
                                             "tempel-kist-buit", "tempel-kist", "tempel-kist-deksel",
                                             "tempel-kist-buit", "tempel-zandscherven", "tempel-hartcontainer"};
    ASSERT_EQ(p.all_slots.size(), labels.size());
    for (std::size_t i = 0; i < labels.size(); ++i) {
        EXPECT_EQ(slot(rs, p.all_slots[i]).label, labels[i]);
        EXPECT_EQ(slot(rs, p.all_slots[i]).layer, 1);
    }

    run.chests[0].opened = true;
    run.chests[0].timer = 0.3;
    mirt::app::temple::update_temple_props(p, run, 0.0f, *headless.renderer);
    EXPECT_TRUE(slot(rs, p.chests[0].body).visible);
    EXPECT_FALSE(slot(rs, p.chests[1].body).visible);  // its arena is not won
    EXPECT_TRUE(slot(rs, p.chests[0].loot).visible);
    EXPECT_FALSE(slot(rs, p.chests[1].loot).visible);
    // The lid halfway: -0.95 rad about x; its hinge at the body's top back edge.
    const auto& lid = slot(rs, p.chests[0].lid).transform;
    EXPECT_NEAR(lid[5], std::cos(-0.95f), 1e-5f);
    EXPECT_NEAR(lid[6], std::sin(-0.95f), 1e-5f);
    EXPECT_NEAR(lid[13], 600.4f, 1e-4f);
    EXPECT_NEAR(lid[14], 2.0f - 0.36f - 78.0f, 1e-4f);
    EXPECT_FALSE(slot(rs, p.heart_container).visible);
    EXPECT_EQ(mirt::app::temple::temple_prop_lights(run, 0.0f).size(), 2u);

    run.arenas[0].phase = ct::ARENA_CLEARED;
    run.chests[0].timer = 3.0;
    run.bosses_done[0] = 1;
    run.shards_taken[0] = 1;
    mirt::app::temple::update_temple_props(p, run, 0.0f, *headless.renderer);
    EXPECT_TRUE(slot(rs, p.chests[1].body).visible);
    EXPECT_FALSE(slot(rs, p.chests[0].loot).visible);  // gone 3 s after opening
    EXPECT_NEAR(lid[6], std::sin(-1.9f), 1e-5f);
    EXPECT_TRUE(slot(rs, p.heart_container).visible);
    EXPECT_NEAR(slot(rs, p.heart_container).transform[13], 602.2f, 1e-4f);
    EXPECT_EQ(mirt::app::temple::temple_prop_lights(run, 0.0f).size(), 2u);  // one shard and the heart
    run.heart_container_taken = 1;
    mirt::app::temple::update_temple_props(p, run, 0.0f, *headless.renderer);
    EXPECT_FALSE(slot(rs, p.heart_container).visible);
    std::move(scene).destroy(*headless.renderer);
}

TEST(TempleScene, StoneRegistration) {
    mirt::test::HeadlessRenderer headless("temple-stone", "64x64", mirt::test::flat_cloud_init(128, 255));
    ASSERT_TRUE(headless.renderer);
    r::RendererState& rs = headless.state();
    namespace at = mirt::app::temple;
    const mirt::core::MeshData box = mirt::core::box_mesh(1, 1, 1, {1, 1, 1});
    const std::vector<ct::EdgeDistances> edges(box.vertices.size(), ct::EdgeDistances{0.5f, 1000, 1000, 1000});
    const std::span<const ct::EdgeDistances> short_by_one(edges.data(), edges.size() - 1);
    struct Case {
        const char* name;
        std::uint8_t style;
        ct::TempleSurface surface;
        bool full_list;
        bool relief;
        bool edges;
        float alpha, drift, tag;
        bool ice;
    };
    const Case cases[] = {
        {"sand wall", 0, ct::TempleSurface::Wall, true, true, true, -0.06f, 0.8f, 0.0f, false},
        {"core wall", 4, ct::TempleSurface::Wall, true, true, true, -0.42f, 0.0f, -2.0f, false},
        {"core floor", 4, ct::TempleSurface::Floor, true, true, true, -0.065f, 0.0f, -1.0f, false},
        {"list one short", 0, ct::TempleSurface::Floor, false, true, false, 0.0f, 1.0f, 0.0f, false},
        {"relief off", 2, ct::TempleSurface::Wall, true, false, false, 0.0f, 0.0f, 0.0f, false},
        {"glow", 0, ct::TempleSurface::Glow, true, true, false, 0.0f, 0.0f, 0.0f, false},
        {"core ice", 4, ct::TempleSurface::Ice, true, true, false, 0.0f, 0.0f, 0.0f, true},
    };
    for (const Case& c : cases) {
        const r::MeshHandle h = at::register_temple_mesh_with_edges(
            *headless.renderer, box, c.full_list ? std::span<const ct::EdgeDistances>(edges) : short_by_one, c.style,
            c.surface, "tempel-proef", c.relief);
        const r::MeshSlot& s = slot(rs, h);
        EXPECT_EQ(s.has_edges, c.edges) << c.name;
        EXPECT_FLOAT_EQ(s.tint[3], c.alpha) << c.name;
        EXPECT_FLOAT_EQ(s.fx[1], c.drift) << c.name;
        EXPECT_FLOAT_EQ(s.fx[2], c.tag) << c.name;
        EXPECT_EQ(s.ice, c.ice) << c.name;
        EXPECT_EQ(s.kind.instances.count, 1u) << c.name;
        headless.renderer->remove_mesh(h);
    }
}

TEST(TempleScene, CaptureInsideTheConstruct) {
    mirt::test::HeadlessRenderer headless("temple-construct", std::to_string(WIDTH) + "x" + std::to_string(HEIGHT),
                                          mirt::test::flat_cloud_init(128, 255));
    ASSERT_TRUE(headless.renderer);
    r::RendererState& rs = headless.state();
    ct::TempleRun run(ct::construct_level());
    // Plain textured stone: the renderer has no worn-edge pipeline yet.
    TempleScene scene = TempleScene::build(run, *headless.renderer, false);
    EXPECT_TRUE(scene.relief_groups.empty());  // no relief with the edge relief off
    mirt::app::temple::HeldItemPose held;
    scene.update(run, held, 0.016f, 0.0f, *headless.renderer);

    rs.temple.active = true;
    rs.temple.sky = glm::vec3(0.3f, 0.32f, 0.36f);
    rs.temple.sun = glm::vec3(0.9f, 0.88f, 0.85f);
    rs.temple.background = glm::vec3(0.02f, 0.025f, 0.035f);
    r::FrameInput f;
    f.planet_radius = 6000.0f;
    f.sun_dir = glm::normalize(glm::vec3(0.3f, 1.0f, 0.2f));
    const glm::vec3 origin(0.0f, 600.0f, -78.0f);
    f.camera_position = origin + glm::vec3(0.0f, 2.2f, -6.0f);
    f.view = glm::lookAtRH(f.camera_position, origin + glm::vec3(0.0f, 0.0f, 14.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    f.projection = glm::perspectiveRH_ZO(1.0f, static_cast<float>(WIDTH) / HEIGHT, 0.1f, 500.0f);
    f.view_proj = f.projection * f.view;
    f.focus = f.camera_position;
    const std::vector<std::uint8_t> px = mirt::test::render_settled(headless, f, "tempel-construct.png");
    ASSERT_EQ(px.size(), std::size_t{WIDTH} * HEIGHT * 4);
    // The floor fills the lower half, far lighter than the dark hall above the horizon.
    auto luma = [&](std::uint32_t x, std::uint32_t y) {
        const std::size_t at = (std::size_t{y} * WIDTH + x) * 4;
        return px[at] + px[at + 1] + px[at + 2];
    };
    EXPECT_GT(luma(WIDTH / 2 + 20, HEIGHT - 20), luma(WIDTH / 2, 10) + 150);
    rs.temple.active = false;
    std::move(scene).destroy(*headless.renderer);
}

// A sand hall: paved floor, back wall with an arch, two columns, a platform,
// a wooden gate, a lit fire bowl, a pot and the sword in its stone.
ct::TempleLevel sand_hall() {
    ct::TempleLevel l;
    l.kind = ct::LEVEL_SAND;
    const auto add = [&](ct::Box b, ct::TempleSurface s, std::uint8_t solid) {
        l.zudadi.push_back(ct::SolidBox{b, static_cast<std::uint8_t>(s), solid});
    };
    add(ct::Box{ct::Vec3{-12, -1, -4}, ct::Vec3{12, 0, 24}}, ct::TempleSurface::Floor, 1);
    add(ct::Box{ct::Vec3{-12, 0, 20}, ct::Vec3{12, 9, 21}}, ct::TempleSurface::Wall, 1);
    add(ct::Box{ct::Vec3{-12, 0, -4}, ct::Vec3{-11, 9, 20}}, ct::TempleSurface::Wall, 1);
    add(ct::Box{ct::Vec3{11, 0, -4}, ct::Vec3{12, 9, 20}}, ct::TempleSurface::Wall, 1);
    for (const double x : {-5.0, 5.0}) {
        add(ct::Box{ct::Vec3{x - 0.6, 0, 12.4}, ct::Vec3{x + 0.6, 6.5, 13.6}}, ct::TempleSurface::Pillar, 1);
        add(ct::Box{ct::Vec3{x - 0.8, 0, 12.2}, ct::Vec3{x + 0.8, 0.4, 13.8}}, ct::TempleSurface::Dark, 0);
        add(ct::Box{ct::Vec3{x - 0.62, 4.9, 12.38}, ct::Vec3{x + 0.62, 5.0, 13.62}}, ct::TempleSurface::Glow, 0);
    }
    ct::Platform p;
    p.base = ct::Vec3{-7, 2.5, 6};
    p.half = ct::Vec3{1.5, 0.25, 1.5};
    l.platforms.push_back(p);
    ct::Door gate;
    gate.closed = ct::Box{ct::Vec3{-1.5, 0, 19.5}, ct::Vec3{1.5, 4, 19.9}};
    gate.slide = ct::Vec3{0, 4, 0};
    l.doors.push_back(gate);
    l.torches.push_back(ct::Torch{ct::Vec3{3, 0, 8}, ct::Vec3{3, 1.0, 8}, 1});
    l.pots.push_back(ct::Pot{ct::Vec3{-3, 0, 6}, 0});
    l.sword_spot = ct::Vec3{0, 0, 10};
    l.shafts.push_back(ct::Box{ct::Vec3{-1, 0, 9}, ct::Vec3{1, 9, 11}});
    return l;
}

TEST(TempleScene, CaptureInsideASandHall) {
    mirt::test::HeadlessRenderer headless("temple-sand-hall", std::to_string(WIDTH) + "x" + std::to_string(HEIGHT),
                                          mirt::test::flat_cloud_init(128, 255));
    ASSERT_TRUE(headless.renderer);
    r::RendererState& rs = headless.state();
    ct::TempleRun run(sand_hall());
    run.torch_states[0].lit = true;
    run.torch_states[0].timer = 5.0;
    TempleScene scene = TempleScene::build(run, *headless.renderer, false);
    mirt::app::temple::HeldItemPose held;
    scene.update(run, held, 0.016f, 0.5f, *headless.renderer);
    const glm::vec3 origin(0.0f, 600.0f, -78.0f);
    scene.update_motes(origin + glm::vec3(0.0f, 2.0f, -2.0f), 0.5f, *headless.renderer);

    rs.temple.active = true;
    rs.temple.sky = glm::vec3(0.35f, 0.3f, 0.25f);
    rs.temple.sun = glm::vec3(1.0f, 0.9f, 0.75f);
    rs.temple.background = glm::vec3(0.03f, 0.025f, 0.02f);
    r::FrameInput f;
    f.planet_radius = 6000.0f;
    f.sun_dir = glm::normalize(glm::vec3(0.3f, 1.0f, 0.2f));
    f.camera_position = origin + glm::vec3(0.0f, 2.0f, -2.0f);
    f.view = glm::lookAtRH(f.camera_position, origin + glm::vec3(0.0f, 2.2f, 14.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    f.projection = glm::perspectiveRH_ZO(1.1f, static_cast<float>(WIDTH) / HEIGHT, 0.1f, 500.0f);
    f.view_proj = f.projection * f.view;
    f.focus = f.camera_position;
    const std::vector<std::uint8_t> px = mirt::test::render_settled(headless, f, "tempel-zandzaal.png");
    ASSERT_EQ(px.size(), std::size_t{WIDTH} * HEIGHT * 4);
    rs.temple.active = false;
    std::move(scene).destroy(*headless.renderer);
}

}  // namespace
