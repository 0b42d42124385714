// The orbital scene and the space-mode update on the CPU Vulkan driver:
// station and module meshes registered once and placed every frame, print
// clips, removal of vanished stations, the rebuild after the renderer lost
// the slots; the Moon's meshes shown in space and hidden on the ground.

#include "app/renderer/renderer_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "app/app.h"
#include "app/play/play_core.h"
#include "app/ruimte/maan_scene.h"
#include "app/ruimte/orbital_scene.h"
#include "app/ruimte/ruimte_modus.h"
#include "app/tests/gpu/support/headless_renderer.h"
#include "core/station/station.h"

namespace r = mirt::app::renderer;
namespace ruimte = mirt::app::ruimte;
using mirt::core::station::ModuleKind;
using mirt::core::station::Station;

namespace {

mirt::test::HeadlessRenderer& built() {
    static mirt::test::HeadlessRenderer b("orbital-scene-test", "160x100", mirt::test::flat_cloud_init(128, 255));
    return b;
}

Station haven(std::uint32_t id) {
    Station st = Station::create(id, {0.0, 900.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}, 0.0);
    st.modules[0].printRest = 0.0;
    EXPECT_TRUE(st.add_module_first_free(ModuleKind::DockRing, 0.0));
    EXPECT_TRUE(st.add_module_first_free(ModuleKind::LandingPad, 0.0));
    st.modules[1].printRest = mirt::core::station::module_def(ModuleKind::DockRing).printTime / 2.0;
    return st;
}

// The scene's hulls that are drawn.
std::size_t visible_hulls(const r::RendererState& rd, const ruimte::OrbitalScene& scene) {
    std::size_t n = 0;
    for (const ruimte::StationEntry& e : scene.entries) {
        for (const ruimte::ModuleMeshes& m : e.module_records) n += rd.slots.meshes[m.hull].visible ? 1 : 0;
    }
    return n;
}

TEST(OrbitalScene, RegistersPlacesAndCleansUp) {
    r::RendererState& rd = r::state_of(*built().renderer);
    std::vector<Station> stations{haven(1), haven(2)};
    stations[1].modules.clear();  // an empty station: an entry and a hidden blinker
    ruimte::OrbitalScene scene;
    scene.update(stations, std::nullopt, 0.5, rd);
    ASSERT_EQ(scene.entries.size(), 2u);
    ASSERT_EQ(scene.entries[0].module_records.size(), 3u);
    EXPECT_TRUE(scene.entries[1].module_records.empty());
    EXPECT_FALSE(rd.slots.meshes[scene.entries[1].blinker_slot].visible);
    EXPECT_EQ(rd.slots.meshes[scene.entries[1].blinker_slot].label, "orbital-knipper");
    const auto& records = scene.entries[0].module_records;
    for (const ruimte::ModuleMeshes& m : records) {
        const r::MeshSlot& hull = rd.slots.meshes[m.hull];
        EXPECT_EQ(hull.label, "orbital-romp");
        EXPECT_TRUE(hull.visible);
        // The hull stands at its slot in the station's frame.
        const glm::dvec3 at = stations[0].to_world(mirt::core::station::station_slot_offset(m.kind, m.slot));
        EXPECT_NEAR(hull.transform[12], at.x, 1e-3);
        EXPECT_NEAR(hull.transform[13], at.y, 1e-3);
        EXPECT_NEAR(hull.transform[14], at.z, 1e-3);
    }
    // The finished core draws whole; the printing dock ring is clipped part-way.
    EXPECT_EQ(rd.slots.meshes[records[0].hull].fx[2], 0.0f);
    const r::MeshSlot& ring = rd.slots.meshes[records[1].hull];
    EXPECT_EQ(ring.fx[2], 1.0f);
    EXPECT_GT(ring.fx[1], 0.0f);
    EXPECT_LT(ring.fx[1], records[1].module_height);
    EXPECT_TRUE(scene.slots_alive(rd));

    // The same inputs again register nothing new.
    const std::size_t slot_count = rd.slots.meshes.size() - rd.slots.free_slots.size();
    scene.update(stations, std::nullopt, 0.5, rd);
    EXPECT_EQ(rd.slots.meshes.size() - rd.slots.free_slots.size(), slot_count);

    // A station gone: its entry and slots go.
    const std::uint64_t gone_blinker = scene.entries[1].blinker_slot;
    stations.pop_back();
    scene.update(stations, std::nullopt, 0.0, rd);
    ASSERT_EQ(scene.entries.size(), 1u);
    EXPECT_FALSE(rd.slots.meshes[gone_blinker].visible);

    // A renderer that lost the hull slots: forgotten unremoved, registered again.
    const std::uint64_t old_hull = records[0].hull;
    rd.slots.meshes[old_hull].label = "iets-anders";
    EXPECT_FALSE(scene.slots_alive(rd));
    scene.update(stations, std::nullopt, 0.0, rd);
    EXPECT_TRUE(scene.slots_alive(rd));
    EXPECT_NE(scene.entries[0].module_records[0].hull, old_hull);

    scene.clear(rd);
    EXPECT_TRUE(scene.entries.empty());
    scene.update(stations, std::nullopt, 0.0, rd);
    EXPECT_EQ(scene.entries[0].module_records.size(), 3u);
    scene.clear(rd);
}

TEST(SpaceMode, MoonAndStationsShowInSpaceOnly) {
    mirt::test::HeadlessRenderer& b = built();
    auto app = std::make_unique<mirt::app::App>(mirt::core::Err("geen datamap"));
    app->play = std::make_unique<mirt::app::play::PlayCore>(mirt::app::play::play_core_defaults());
    app->renderer = std::move(b.renderer);
    ruimte::SpaceState& s = *(app->play->space = std::make_unique<ruimte::SpaceState>());
    s.orbitaal.stations.push_back(haven(3));
    s.flight = mirt::core::ruimte::SpaceFlight::at({0.0, 800.0, 0.0}, {0.0, 0.0, 1.0});
    app->play->play_clock = 0.5;

    ruimte::update_space_mode(*app);
    r::RendererState& rd = r::state_of(*app->renderer);
    ASSERT_TRUE(s.moon_scene);
    EXPECT_TRUE(rd.slots.meshes[s.moon_scene->moon_slot].visible);
    EXPECT_TRUE(rd.orbit_view);
    EXPECT_TRUE(s.in_space);
    ASSERT_TRUE(s.orbital_scene);
    EXPECT_EQ(s.orbital_scene->entries.size(), 1u);
    EXPECT_EQ(visible_hulls(rd, *s.orbital_scene), 3u);

    s.flight.reset();
    ruimte::update_space_mode(*app);
    EXPECT_FALSE(rd.slots.meshes[s.moon_scene->moon_slot].visible);
    EXPECT_FALSE(rd.orbit_view);
    EXPECT_FALSE(s.in_space);

    s.orbital_scene->clear(*app->renderer);
    b.renderer = std::move(app->renderer);
}

}  // namespace
