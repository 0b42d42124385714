// The GPU crowd on the CPU Vulkan driver: a species registered from a
// built figure uploads its bone atlas and meshes, its figures are drawn as
// instances in front of the camera and take their palette colours, and the
// figures buffer grows past its first capacity.

#include <gtest/gtest.h>

#include <cstdlib>

#include "app/renderer/crowd.h"
#include "app/renderer/renderer.h"
#include "app/renderer/renderer_state.h"
#include "app/tests/gpu/support/headless_renderer.h"
#include "app/tests/gpu/support/offscreen.h"
#include "app/tests/gpu/support/settled_frame.h"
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

    std::vector<std::uint8_t> frame(const std::string& name) {
        r::FrameInput f = mirt::test::north_pole_frame(RADIUS, static_cast<float>(WIDTH) / HEIGHT);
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

}  // namespace
