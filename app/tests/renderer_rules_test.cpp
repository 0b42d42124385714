// Renderer rules without a GPU: instance culling against a perspective
// camera, the bloom target size, the exposure frame record and the terrain
// mode switch.
#include "app/renderer/post.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>

#include "app/renderer/instance_cull.h"
#include "app/renderer/mesh_slots.h"
#include "app/renderer/prepare.h"
#include "app/renderer/terrain_materials.h"

namespace {

namespace r = mirt::app::renderer;
using mirt::core::InstanceData;

InstanceData placed(float x, float y, float z) {
    InstanceData i = r::placeholder_instance();
    i.m3 = {x, y, z, 1.0f};
    return i;
}

// [SECTION] Instance culling --------------------------------------------------

TEST(InstanceCull, InFrontBehindAndBesideTheCamera) {
    // At the origin looking down -z, 90° vertical field, aspect 1, 0.1..500 m.
    const glm::mat4 view = glm::lookAtRH(glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, -1.0f),
                                         glm::vec3(0.0f, 1.0f, 0.0f));
    const glm::mat4 proj = glm::perspectiveRH_ZO(glm::radians(90.0f), 1.0f, 0.1f, 500.0f);
    const std::vector<r::Frustum> camera{r::frustum_planes(proj * view)};
    const glm::vec3 centre(0.0f);
    struct Case {
        std::string_view what;
        InstanceData instance;
        bool visible;
    };
    const Case cases[] = {
        {"ahead", placed(0, 0, -20), true},
        {"ahead, at the left edge", placed(-19, 0, -20), true},
        {"far ahead, inside the far plane", placed(0, 0, -490), true},
        {"beyond the far plane and its margin", placed(0, 0, -510), false},
        {"behind", placed(0, 0, 20), false},
        {"just behind, within the margin", placed(0, 0, 2.5f), true},
        {"beside, left", placed(-40, 0, -10), false},
        {"beside, right", placed(40, 0, -10), false},
        {"above", placed(0, 40, -10), false},
        {"beside but its sphere reaches in", placed(-12.5f, 0, -10), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(r::instance_visible(c.instance, centre, 1.0f, camera), c.visible) << c.what;
    }
}

// [SECTION] Post-processing ------------------------------------------------------

TEST(PostChain, BloomTargetsAreOneEighthAndAtLeastOne) {
    const struct {
        std::uint32_t w, h, bw, bh;
    } cases[] = {{1, 1, 1, 1}, {15, 9, 1, 1}, {1920, 1080, 240, 135}, {960, 600, 120, 75}};
    for (const auto& c : cases) {
        const r::BloomSize b = r::bloom_size(c.w, c.h);
        EXPECT_EQ(b.width, c.bw) << c.w;
        EXPECT_EQ(b.height, c.bh) << c.h;
    }
}

TEST(PostChain, ExposureFrameClampsTimeAndResetsOnce) {
    bool reset = true;
    const r::ExposureFrame first = r::next_exposure_frame(0.5f, true, reset, true);
    EXPECT_EQ(first.frame_time, 0.1f);
    EXPECT_EQ(first.enabled, 1.0f);
    EXPECT_EQ(first.reset, 1.0f);
    EXPECT_EQ(first.scene_gamma, 1.0f);
    EXPECT_FALSE(reset) << "a reset lasts one frame";
    const r::ExposureFrame second =
        r::next_exposure_frame(std::numeric_limits<float>::quiet_NaN(), false, reset, false);
    EXPECT_EQ(second.frame_time, 0.0f);
    EXPECT_EQ(second.enabled, 0.0f);
    EXPECT_EQ(second.reset, 0.0f);
    EXPECT_EQ(r::next_exposure_frame(-1.0f, true, reset, false).frame_time, 0.0f);
}

TEST(PostChain, FarLensStartsAtTheFocusAndCarriesSpeedAndGrade) {
    const glm::mat4 proj = glm::perspectiveRH_ZO(1.0f, 1.6f, 0.1f, 5000.0f);
    const r::FarLens plain = r::far_lens_record(proj, std::nullopt, 1.7f, 0.4f);
    EXPECT_EQ(plain.settings, (r::GpuVec4{26.8f, 6.0f * 26.8f, 0.0f, 1.0f}));
    EXPECT_EQ(plain.grade, (r::GpuVec4{0.4f, 0.0f, 0.0f, 0.0f}));
    const r::FarLens focused =
        r::far_lens_record(proj, 5.0f, std::numeric_limits<float>::quiet_NaN(), 0.0f);
    EXPECT_FLOAT_EQ(focused.settings[0], 22.0f);
    EXPECT_EQ(focused.settings[3], 0.0f) << "not finite: 0";
    // The inverse undoes the reversed-depth projection: the near plane is at depth 1.
    glm::mat4 inv;
    std::memcpy(&inv[0][0], plain.inv_projection.data(), sizeof(inv));
    const glm::vec4 near = inv * glm::vec4(0.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_NEAR(near.z / near.w, -0.1f, 1e-4f);
}

TEST(TerrainMode, TextChoosesTheModeAndAnythingElseIsOld) {
    const struct {
        std::optional<std::string_view> text;
        r::TerrainMode mode;
    } cases[] = {
        {std::nullopt, r::TerrainMode::Old}, {"new", r::TerrainMode::New},
        {" Nieuw ", r::TerrainMode::New},    {"FLAT", r::TerrainMode::Flat},
        {"vlak", r::TerrainMode::Flat},      {"oud", r::TerrainMode::Old},
        {"", r::TerrainMode::Old},           {"nieuwer", r::TerrainMode::Old},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(r::parse_terrain_mode(c.text), c.mode) << (c.text ? *c.text : "unset");
    }
    EXPECT_EQ(r::terrain_mode_name(r::TerrainMode::Flat), "flat");
}

}  // namespace
