// Generated trees and a rover drawn by the renderer on the CPU Vulkan driver:
// the seven tree species in a row on the template planet's ground and, in
// front of them, a rover laid out from the rover-kit parts. Where each model
// stands the picture differs from the same view without the models, and the
// changed pixels are not one flat shade. The picture is written to the test's temporary folder
// (MIRT_SCENE_PNG_DIR keeps it as "tree-row.png", and the view without the
// models as "tree-row-empty.png").

#include "app/tree_gen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>

#include "app/gltf_load.h"
#include "app/renderer/post.h"
#include "app/renderer/mesh_slots.h"
#include "app/tests/gpu/support/headless_renderer.h"
#include "app/tests/gpu/support/settled_frame.h"
#include "app/tests/gpu/support/offscreen.h"
#include "app/tests/gpu/support/template_scene.h"
#include "core/procmesh/rover_mesh.h"
#include "core/procmesh/tree_gen.h"
#include "tools/meshdump/rover_layout.h"

namespace r = mirt::app::renderer;

namespace {

constexpr std::uint32_t WIDTH = 640;
constexpr std::uint32_t HEIGHT = 400;
constexpr float ROW_DISTANCE = 48.0f;  // m ahead of the camera
constexpr float ROW_SPACING = 12.0f;   // m between trees
constexpr float ROVER_DISTANCE = 14.0f;

// Where the ray from the planet centre along `dir` meets the ground mesh
// (the mesh is star-shaped about the centre); the origin when it misses.
glm::vec3 ground_point(const mirt::core::MeshData& ground, const glm::vec3& dir) {
    const auto at = [&](std::uint32_t i) {
        const auto& p = ground.vertices[i].pos;
        return glm::vec3(p[0], p[1], p[2]);
    };
    for (std::size_t t = 0; t + 2 < ground.indices.size(); t += 3) {
        const glm::vec3 a = at(ground.indices[t]), b = at(ground.indices[t + 1]), c = at(ground.indices[t + 2]);
        const glm::vec3 e1 = b - a, e2 = c - a;
        const glm::vec3 p = glm::cross(dir, e2);
        const float det = glm::dot(e1, p);
        if (std::abs(det) < 1e-9f) continue;
        const glm::vec3 s = -a;
        const float u = glm::dot(s, p) / det;
        if (u < 0.0f || u > 1.0f) continue;
        const glm::vec3 q = glm::cross(s, e1);
        const float v = glm::dot(dir, q) / det;
        if (v < 0.0f || u + v > 1.0f) continue;
        const float dist = glm::dot(e2, q) / det;
        if (dist > 0.0f) return dist * dir;
    }
    return glm::vec3(0.0f);
}

// Standing upright at `foot` (y along the local vertical), facing the camera.
mirt::core::InstanceData standing(const mirt::test::TemplateScene& s, const glm::vec3& foot) {
    const glm::vec3 up = glm::normalize(foot);
    const glm::vec3 right = glm::normalize(s.right - glm::dot(s.right, up) * up);
    const glm::vec3 back = glm::cross(right, up);
    mirt::core::InstanceData i = r::placeholder_instance();
    i.m0 = {right.x, right.y, right.z, 0.0f};
    i.m1 = {up.x, up.y, up.z, 0.0f};
    i.m2 = {back.x, back.y, back.z, 0.0f};
    i.m3 = {foot.x, foot.y, foot.z, 1.0f};
    return i;
}

// The rover of the mesh dump's layout as one mesh.
mirt::core::MeshData rover_mesh() {
    mirt::core::MeshData out;
    for (const mirt::tools::meshdump::PlacedPart& p : mirt::tools::meshdump::ROVER_LAYOUT) {
        const std::optional<mirt::core::MeshData> part = mirt::core::procmesh::rover_part_mesh(p.kind);
        if (!part) {
            ADD_FAILURE() << "no rover part " << p.kind;
            continue;
        }
        const float c = std::cos(p.yaw) * p.scale, s = std::sin(p.yaw) * p.scale;
        mirt::core::Mat4 m;
        m.m = {c, 0.0f, -s, 0.0f, 0.0f, p.scale, 0.0f, 0.0f, s, 0.0f, c, 0.0f, p.at[0], p.at[1], p.at[2], 1.0f};
        mirt::core::Mesh::append_transformed(out, *part, m);
    }
    return out;
}

double luma(const std::vector<std::uint8_t>& px, std::uint32_t x, std::uint32_t y) {
    const mirt::test::Rgba p = mirt::test::pixel_at(px, WIDTH, x, y);
    return 0.2126 * p.r + 0.7152 * p.g + 0.0722 * p.b;
}

// A screen window: columns [x0, x1), rows [y0, y1).
struct Window {
    std::uint32_t x0, x1, y0, y1;
};

// The screen window around the points from `foot` to `foot` + height · up,
// `half_width` to either side along `right`.
std::optional<Window> window_of(const glm::mat4& view_proj, const glm::vec3& right, const glm::vec3& foot,
                                float height, float half_width) {
    const glm::vec3 up = glm::normalize(foot);
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    for (float f : {0.15f, 0.5f, 0.85f}) {
        for (float side : {-1.0f, 1.0f}) {
            const glm::vec4 c = view_proj * glm::vec4(foot + f * height * up + side * half_width * right, 1.0f);
            if (c.w <= 0.0f) return std::nullopt;
            const float sx = (c.x / c.w * 0.5f + 0.5f) * WIDTH;
            const float sy = (0.5f - c.y / c.w * 0.5f) * HEIGHT;
            x0 = std::min(x0, sx);
            x1 = std::max(x1, sx);
            y0 = std::min(y0, sy);
            y1 = std::max(y1, sy);
        }
    }
    const auto clamp_to = [](float v, std::uint32_t n) {
        return static_cast<std::uint32_t>(std::clamp(v, 0.0f, static_cast<float>(n)));
    };
    Window w{clamp_to(x0, WIDTH), clamp_to(x1, WIDTH), clamp_to(y0, HEIGHT), clamp_to(y1, HEIGHT)};
    if (w.x1 <= w.x0 || w.y1 <= w.y0) return std::nullopt;
    return w;
}

struct WindowStats {
    double change = 0.0;   // mean |luma − luma without the models|
    double covered = 0.0;  // share of pixels whose luma changed by more than 8
    double spread = 0.0;   // standard deviation of luma over those pixels
};

WindowStats stats(const std::vector<std::uint8_t>& with, const std::vector<std::uint8_t>& without, const Window& w) {
    double sum = 0.0, sum2 = 0.0, change = 0.0, count = 0.0;
    for (std::uint32_t y = w.y0; y < w.y1; ++y) {
        for (std::uint32_t x = w.x0; x < w.x1; ++x) {
            const double l = luma(with, x, y);
            const double d = std::abs(l - luma(without, x, y));
            change += d;
            if (d <= 8.0) continue;
            sum += l;
            sum2 += l * l;
            count += 1.0;
        }
    }
    const double n = static_cast<double>(w.x1 - w.x0) * (w.y1 - w.y0);
    const double mean = count > 0.0 ? sum / count : 0.0;
    const double var = count > 0.0 ? sum2 / count - mean * mean : 0.0;
    return {change / n, count / n, std::sqrt(std::max(0.0, var))};
}

}  // namespace

TEST(TreeRow, SevenSpeciesAndARoverAreDrawn) {
    std::optional<mirt::test::TemplateScene> world = mirt::test::load_template_scene(5);
    ASSERT_TRUE(world) << "the template planet cannot be read from " << MIRT_TEMPLATE_DIR;
    mirt::test::TemplateScene& s = *world;
    // A little higher than standing height, to see over the rover.
    s.eye = s.foot + 4.0f * s.up;

    mirt::test::HeadlessRenderer headless("tree-row-test", "640x400", mirt::test::cloud_noise_init());
    ASSERT_NE(headless.renderer, nullptr);
    r::Renderer& renderer = *headless.renderer;
    r::RendererState& rd = headless.state();
    renderer.add_terrain_mesh(s.ground, "terrein");
    // A fixed exposure: the two pictures differ only where something was added.
    rd.post->exposure_enabled = false;

    const r::FrameInput frame = mirt::test::frame_at_hour(s, 10.0f, static_cast<float>(WIDTH) / HEIGHT);
    const std::vector<std::uint8_t> empty = mirt::test::render_settled(headless, frame, "tree-row-empty.png");

    struct Placed {
        glm::vec3 foot;
        float height;
        float half_width;
    };
    std::vector<Placed> placed;
    for (std::uint32_t species = 0; species < 7; ++species) {
        const float across = (static_cast<float>(species) - 3.0f) * ROW_SPACING;
        const glm::vec3 dir = glm::normalize(s.eye + ROW_DISTANCE * s.ahead + across * s.right);
        const glm::vec3 foot = ground_point(s.ground, dir);
        ASSERT_GT(glm::length(foot), 0.0f);
        const mirt::app::GltfModel model = mirt::app::tree_gen::generate_tree(species, 1 + species);
        const mirt::core::InstanceData inst = standing(s, foot);
        const std::vector<std::uint64_t> slots =
            mirt::app::upload_model_meshes(renderer, model, {&inst, 1}, "proto.boom");
        EXPECT_EQ(slots.size(), 2u);
        const auto& sp = mirt::core::procmesh::tree_gen::species_row(species);
        placed.push_back({foot, sp.height, 0.3f * sp.crown_radius});
    }
    const glm::vec3 rover_foot =
        ground_point(s.ground, glm::normalize(s.eye + ROVER_DISTANCE * s.ahead - 3.0f * s.right));
    ASSERT_GT(glm::length(rover_foot), 0.0f);
    const mirt::core::InstanceData rover_inst = standing(s, rover_foot);
    renderer.add_instanced_mesh(rover_mesh(), {&rover_inst, 1}, "rover");
    placed.push_back({rover_foot, 2.4f, 1.2f});

    const std::vector<std::uint8_t> picture = mirt::test::render_settled(headless, frame, "tree-row.png");

    // Ground in the near right corner, away from every model, stays as it was.
    const WindowStats clear = stats(picture, empty, Window{WIDTH - 120, WIDTH, HEIGHT - 60, HEIGHT});
    EXPECT_LT(clear.change, 0.5);

    for (std::size_t k = 0; k < placed.size(); ++k) {
        SCOPED_TRACE(k < 7 ? "species " + std::to_string(k) : std::string("rover"));
        const std::optional<Window> w = window_of(frame.view_proj, s.right, placed[k].foot, placed[k].height, placed[k].half_width);
        ASSERT_TRUE(w) << "off screen";
        const WindowStats st = stats(picture, empty, *w);
        EXPECT_GT(st.change, 15.0) << "window " << w->x0 << ".." << w->x1 << " x " << w->y0 << ".." << w->y1;
        EXPECT_GT(st.covered, 0.2);
        EXPECT_GT(st.spread, 8.0) << "the model's pixels are one flat shade";
    }
}
