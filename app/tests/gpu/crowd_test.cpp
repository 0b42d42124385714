// The GPU crowd on the CPU Vulkan driver: a species registered from a
// built figure uploads its bone atlas and meshes, its figures are drawn as
// instances in front of the camera and take their palette colours, and the
// figures buffer grows past its first capacity; the species table registers
// every kind in it once.

#include <gtest/gtest.h>

#include <cstdlib>

#include "app/gltf_load.h"
#include "app/renderer/crowd.h"
#include "app/renderer/crowd_host.h"
#include "app/renderer/renderer.h"
#include "app/renderer/renderer_state.h"
#include "app/tests/gpu/support/headless_renderer.h"
#include "app/tests/gpu/support/offscreen.h"
#include "app/tests/gpu/support/settled_frame.h"
#include "core/anim/player_figure.h"
#include "core/soorten/lagen.h"
#include "core/soorten/skelet.h"
#include "core/stadsleven/soorten_tabel.h"

namespace r = mirt::app::renderer;
namespace cs = mirt::core::stadsleven;
namespace so = mirt::core::soorten;

namespace {

constexpr float RADIUS = 320.0f;
constexpr std::uint32_t WIDTH = 160;
constexpr std::uint32_t HEIGHT = 100;

struct Bench {
    mirt::test::HeadlessRenderer headless{"crowd", "160x100", mirt::test::flat_cloud_init(0, 0)};
    r::RendererState& rd = r::state_of(*headless.renderer);

    std::uint32_t add_zeek(const so::SpeciesFigure& zeek) {
        r::CrowdSpeciesDesc desc;
        desc.clips = zeek.clips;
        for (std::size_t k = 0; k < 4; ++k) desc.keys[k] = cs::PaletteKey{cs::SPECIES_COLOURS[7][k], 0.0f};
        desc.name = "zeek";
        desc.vertices = zeek.vertices;
        desc.indices = zeek.indices;
        desc.skeleton = &zeek.skeleton;
        desc.slots = std::span<const std::uint8_t>(zeek.channels);
        desc.triangle_budget = zeek.triangle_budget;
        return rd.crowd->add_species(rd.device.get(), rd.queue.get(), desc);
    }

    // A figure `ahead` m in front of the camera, facing it, its feet 0.8 m
    // below eye level.
    static cs::CrowdFigure figure(std::uint32_t id, std::uint16_t species, float ahead, float side = 0.0f) {
        cs::CrowdFigure f;
        f.id = id;
        f.species = species;
        f.position = {side, RADIUS + 1.2f, -ahead};
        f.forward = {0.0f, 0.0f, 1.0f};
        f.up = {0.0f, 1.0f, 0.0f};
        f.clip = so::CLIP_WALK;
        return f;
    }

    // `zoom` narrows the 1 rad view by that factor.
    std::vector<std::uint8_t> frame(const std::string& name, float zoom = 1.0f) {
        r::FrameInput f = mirt::test::north_pole_frame(RADIUS, static_cast<float>(WIDTH) / HEIGHT);
        f.projection = glm::perspectiveRH_ZO(1.0f / zoom, static_cast<float>(WIDTH) / HEIGHT, 0.1f, 5000.0f);
        f.view = glm::lookAtRH(f.camera_position, glm::vec3(0.0f, RADIUS + 2.0f, -50.0f), glm::vec3(0.0f, 1.0f, 0.0f));
        f.view_proj = f.projection * f.view;
        f.sun_dir = {0.2f, 0.6f, 0.8f};
        f.daylight = 1.0f;
        f.sun_up = 0.6f;
        f.time = 1.25f;
        return mirt::test::render_settled(headless, f, name);
    }
};

// Pixels whose colour differs from the other picture's by more than a few steps.
int changed_pixels(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    int n = 0;
    for (std::size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4) {
        const int d = std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]);
        if (d > 12) ++n;
    }
    return n;
}

TEST(CrowdGpu, UploadsTheAtlasAndDrawsInstancesWithTheirPalette) {
    Bench b;
    ASSERT_TRUE(b.headless.renderer);
    ASSERT_TRUE(b.rd.crowd);
    const so::SpeciesFigure zeek = *so::build_species_figure(so::SpeciesKind::Zeek);
    const std::vector<std::uint8_t> empty = b.frame("crowd-empty.png");

    const std::uint32_t id = b.add_zeek(zeek);
    ASSERT_EQ(id, 0u);
    const r::CrowdSpecies& sp = b.rd.crowd->species().front();
    EXPECT_EQ(sp.bones, zeek.skeleton.joints.size());
    EXPECT_GT(sp.first_spare_row, 7u);  // every clip baked at least two rows
    EXPECT_TRUE(sp.atlas);
    EXPECT_EQ(sp.full_count, zeek.indices.size());
    EXPECT_LE(sp.mid_count / 3, zeek.triangle_budget);
    EXPECT_GT(sp.mid_count, 0u);
    EXPECT_EQ(b.rd.crowd->find_species("zeek"), std::optional<std::uint32_t>(0));

    // Three near figures side by side and one at 40 m (mid tier).
    b.rd.crowd->lists[2] = {Bench::figure(1, 0, 4.0f, -1.2f), Bench::figure(2, 0, 4.0f, 0.0f),
                            Bench::figure(3, 0, 4.0f, 1.2f), Bench::figure(4, 0, 40.0f, 0.0f)};
    const std::vector<std::uint8_t> drawn = b.frame("crowd-zeek.png");
    EXPECT_EQ(b.rd.crowd->stats.near, 3u);
    EXPECT_EQ(b.rd.crowd->stats.mid, 1u);
    const int covered = changed_pixels(empty, drawn);
    EXPECT_GT(covered, 600) << "three robots cover part of the view";

    // The paint slot (3) turned green on every figure.
    for (cs::CrowdFigure& f : b.rd.crowd->lists[2]) f.palette[2] = 0xFF10E020u;
    const std::vector<std::uint8_t> green = b.frame("crowd-zeek-green.png");
    EXPECT_GT(changed_pixels(drawn, green), 100) << "the orange paint repainted";
    long red = 0;
    long grn = 0;
    for (std::size_t i = 0; i + 3 < green.size(); i += 4) {
        red += green[i];
        grn += green[i + 1];
    }
    long red0 = 0;
    long grn0 = 0;
    for (std::size_t i = 0; i + 3 < drawn.size(); i += 4) {
        red0 += drawn[i];
        grn0 += drawn[i + 1];
    }
    EXPECT_GT(grn - red, grn0 - red0);

    // A knocked-over figure plays clip 10 on spare row 3: empty rows fold it
    // to a point; queued rest matrices stand it up (a wrong count is ignored).
    cs::CrowdFigure fallen = Bench::figure(6, 0, 4.0f, 0.0f);
    fallen.clip = 10;
    fallen.tempo = 0.0f;
    fallen.phase = (3.0f + 0.001f) / 15.0f;
    b.rd.crowd->lists[2] = {fallen};
    const std::vector<std::uint8_t> folded = b.frame("crowd-fallen-empty.png");
    const std::vector<mirt::core::Mat4> rest(zeek.skeleton.joints.size());
    b.rd.crowd->queue_knockover_row(0, 3, std::span(rest).first(rest.size() - 1));
    b.rd.crowd->queue_knockover_row(0, 16, rest);
    EXPECT_LT(changed_pixels(empty, b.frame("crowd-fallen-ignored.png")), 10);
    b.rd.crowd->queue_knockover_row(0, 3, rest);
    EXPECT_LT(changed_pixels(empty, folded), 10);
    EXPECT_GT(changed_pixels(empty, b.frame("crowd-fallen.png")), 150);

    // Far away (impostor tier), seen through a narrow lens: a card with the
    // baked robot on it, empty around its silhouette.
    b.rd.crowd->lists[2].clear();
    const std::vector<std::uint8_t> far_empty = b.frame("crowd-far-empty.png", 16.0f);
    EXPECT_GT(b.rd.crowd->species().front().impostor_rows, 0u);
    b.rd.crowd->lists[2] = {Bench::figure(5, 0, 120.0f, 0.0f)};
    b.rd.crowd->lists[2][0].position[1] = RADIUS + 1.4f;
    const std::vector<std::uint8_t> far = b.frame("crowd-far.png", 16.0f);
    EXPECT_EQ(b.rd.crowd->stats.impostor, 1u);
    const int card = changed_pixels(far_empty, far);
    EXPECT_GT(card, 40) << "the card shows the robot";
    EXPECT_LT(card, 40 * 30) << "and not its whole rectangle";

    // Without figures the picture is the empty one again.
    for (auto& list : b.rd.crowd->lists) list.clear();
    EXPECT_LT(changed_pixels(empty, b.frame("crowd-cleared.png")), 10);
}

TEST(CrowdGpu, FiguresBufferGrowsToTheNextPowerOfTwo) {
    Bench b;
    ASSERT_TRUE(b.headless.renderer);
    const so::SpeciesFigure zeek = *so::build_species_figure(so::SpeciesKind::Zeek);
    b.add_zeek(zeek);
    r::CrowdRenderer& crowd = *b.rd.crowd;
    EXPECT_EQ(crowd.figure_capacity(), 1024u);
    // Near figures behind the camera: drawn into the shadows only.
    std::vector<cs::CrowdFigure> behind;
    for (std::uint32_t i = 0; i < 1025; ++i) behind.push_back(Bench::figure(i, 0, -5.0f));
    crowd.lists[0] = behind;
    const std::array<float, 16> view_proj = [&] {
        r::FrameInput f = mirt::test::north_pole_frame(RADIUS, 1.6f);
        std::array<float, 16> m{};
        std::memcpy(m.data(), &f.view_proj[0][0], sizeof(m));
        return m;
    }();
    crowd.prepare_frame(b.rd.device.get(), b.rd.queue.get(), view_proj, {0.0f, RADIUS + 2.0f, 0.0f}, 0.0);
    EXPECT_EQ(crowd.stats.near, 0u);
    EXPECT_EQ(crowd.figure_capacity(), 2048u);
}

TEST(CrowdGpu, TheSpeciesTableRegistersEveryKindOnceAndDrawsThem) {
    Bench b;
    ASSERT_TRUE(b.headless.renderer);
    const mirt::core::anim::PlayerFigure player = mirt::core::anim::build_player_figure();
    const so::ReferenceRig reference{&player.skeleton, player.clips};
    r::CrowdRendererHost host(b.headless.renderer.get());
    so::SpeciesFigure clone;
    clone.skeleton = player.skeleton;
    clone.vertices = player.body.vertices;
    clone.indices = player.body.indices;
    clone.clips = so::bake_crowd_clips(player.clips);
    host.clone_figure = clone;
    // The boot's Veyl models: only "zyrra", with the player's body.
    std::vector<std::pair<std::string, mirt::app::GltfModel>> boot_models(1);
    boot_models[0].first = "zyrra";
    boot_models[0].second.skeleton = player.skeleton;
    boot_models[0].second.skinned = player.body;
    boot_models[0].second.clips = player.clips;
    host.loaded_veyl = r::take_veyl_form_models(boot_models);
    EXPECT_TRUE(boot_models.empty());

    const cs::CrowdSpeciesTable table = cs::build_species_figures(host, &reference);
    for (std::size_t code = 0; code < cs::SPECIES_CODES; ++code) EXPECT_EQ(table.kinds[code].present, 1) << code;
    EXPECT_EQ(table.veyl_forms[1].present, 1);
    EXPECT_EQ(table.stride[5], 1.3f);
    const std::size_t registered = b.rd.crowd->species().size();
    EXPECT_EQ(registered, 8u);  // kloon, veyl.zyrra and six built species
    const cs::CrowdSpeciesTable again = cs::build_species_figures(host, &reference);
    EXPECT_EQ(b.rd.crowd->species().size(), registered);
    EXPECT_EQ(again.kinds, table.kinds);

    // One of each species in a row 9 m ahead, walking.
    const std::vector<std::uint8_t> empty = b.frame("crowd-row-empty.png");
    for (std::size_t code = 0; code < cs::SPECIES_CODES; ++code) {
        cs::CrowdFigure f = Bench::figure(static_cast<std::uint32_t>(code), table.kinds[code].kind, 9.0f,
                                          -6.3f + 1.8f * static_cast<float>(code));
        f.position[1] = RADIUS + 0.6f;
        b.rd.crowd->lists[2].push_back(f);
    }
    const std::vector<std::uint8_t> row = b.frame("crowd-row.png");
    EXPECT_EQ(b.rd.crowd->stats.near, cs::SPECIES_CODES);
    // Every species covers pixels in its own eighth of the picture.
    for (std::uint32_t code = 0; code < cs::SPECIES_CODES; ++code) {
        SCOPED_TRACE(std::string(cs::SPECIES_CODE_INFO[code].name));
        const float x = -6.3f + 1.8f * static_cast<float>(code);
        // Column of the figure's centre at 9 m with a 1 rad vertical view.
        const float half_width = 9.0f * std::tan(0.5f) * static_cast<float>(WIDTH) / HEIGHT;
        const int centre = static_cast<int>((x / half_width * 0.5f + 0.5f) * WIDTH);
        int changed = 0;
        for (int px = std::max(centre - 4, 0); px < std::min(centre + 5, static_cast<int>(WIDTH)); ++px) {
            for (std::uint32_t py = 0; py < HEIGHT; ++py) {
                const std::size_t i = (std::size_t{py} * WIDTH + static_cast<std::uint32_t>(px)) * 4;
                const int d = std::abs(empty[i] - row[i]) + std::abs(empty[i + 1] - row[i + 1]) +
                              std::abs(empty[i + 2] - row[i + 2]);
                if (d > 12) ++changed;
            }
        }
        EXPECT_GT(changed, 10);
    }
}

}  // namespace
