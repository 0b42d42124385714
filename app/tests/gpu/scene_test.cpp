// The lit scene on the CPU Vulkan driver: a headless renderer with the
// template planet's ground mesh and a static box, the camera 2 m above the
// ground looking along it. At noon the top rows are sky and the bottom rows
// lit ground; at hour 22 the same picture is much darker. The pictures are
// written to the test's temporary folder (MIRT_SCENE_PNG_DIR keeps them).

#include "app/renderer/renderer_state.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <numbers>
#include <string>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/geometric.hpp>

#include "app/renderer/capture.h"
#include "app/renderer/cloud_noise.h"
#include "app/renderer/post.h"
#include "app/renderer/terrain_materials.h"
#include "app/tests/gpu/support/offscreen.h"
#include "core/base/log.h"
#include "core/planet/planet.h"
#include "core/planet/planet_ground.h"
#include "core/planet/planet_mesh.h"

namespace r = mirt::app::renderer;
namespace fs = std::filesystem;
using mirt::core::MeshData;

namespace {

// [SECTION] Fixture ------------------------------------------------------------------

constexpr std::uint32_t WIDTH = 320;
constexpr std::uint32_t HEIGHT = 200;

struct Scene {
    fs::path dir;
    std::unique_ptr<r::Renderer> renderer;
    glm::vec3 eye{0.0f};
    glm::vec3 up{0.0f};
    glm::vec3 ahead{0.0f};
    float radius = 0.0f;
    ~Scene() {
        renderer.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

std::vector<std::uint8_t> read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The planet ground mesh of the template world and a 1 m box 6 m ahead of
// the camera, which stands 2 m above the mesh vertex nearest the north pole.
Scene& scene() {
    static Scene s;
    if (s.renderer) return s;
    s.dir = fs::temp_directory_path() / ("mirt-scene-test-" + std::to_string(::getpid()));
    fs::create_directories(s.dir);
    ::setenv("HOME", s.dir.c_str(), 1);
    ::setenv("MIRT_CAPTURE_SIZE", "320x200", 1);
    ::setenv("MIRT_LOG", "warn", 1);
    mirt::log::init();

    const std::vector<std::uint8_t> bytes = read_bytes(fs::path(MIRT_TEMPLATE_DIR) / "planet-terrain.bin");
    auto planet = mirt::core::Planet::from_terrain_bytes(bytes);
    if (!planet) {
        ADD_FAILURE() << "template planet: " << planet.error();
        return s;
    }
    mirt::core::PlanetGround ground;
    ground.radius = planet->radius();
    ground.planet = std::make_shared<const mirt::core::Planet>(std::move(*planet));
    const MeshData mesh = mirt::core::planet_ground_mesh(ground, 5);
    s.radius = static_cast<float>(ground.radius);

    std::size_t top = 0;
    for (std::size_t i = 1; i < mesh.vertices.size(); ++i) {
        const auto& p = mesh.vertices[i].pos;
        const auto& q = mesh.vertices[top].pos;
        if (p[1] / glm::length(glm::vec3(p[0], p[1], p[2])) >
            q[1] / glm::length(glm::vec3(q[0], q[1], q[2]))) {
            top = i;
        }
    }
    const auto& foot = mesh.vertices[top].pos;
    const glm::vec3 ground_point(foot[0], foot[1], foot[2]);
    s.up = glm::normalize(ground_point);
    s.eye = ground_point + 2.0f * s.up;
    s.ahead = glm::normalize(glm::cross(s.up, glm::vec3(1.0f, 0.0f, 0.0f)));

    r::CloudNoise noise = r::cloud_noise_volumes();
    r::RendererInit init;
    init.cloud_base_edge = noise.shape_side;
    init.cloud_base = std::move(noise.shape);
    init.cloud_detail_edge = noise.detail_side;
    init.cloud_detail = std::move(noise.detail);
    s.renderer = r::renderer_new(nullptr, init).expect("renderer_new");
    s.renderer->add_terrain_mesh(mesh, "terrein");

    MeshData box;
    for (int i = 0; i < 8; ++i) {
        mirt::core::MeshVertex v;
        v.pos = {(i & 1) ? 0.5f : -0.5f, (i & 2) ? 1.0f : 0.0f, (i & 4) ? 0.5f : -0.5f};
        v.normal = {v.pos[0], v.pos[1] - 0.5f, v.pos[2]};
        v.color = {0.7f, 0.35f, 0.2f};
        box.vertices.push_back(v);
    }
    box.indices = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                   2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    const r::MeshHandle crate = s.renderer->add_mesh(box, "kist");
    // Model matrix: x along the camera's right, y up, z towards the camera.
    const glm::vec3 right = glm::normalize(glm::cross(s.ahead, s.up));
    const glm::vec3 at = ground_point + 6.0f * s.ahead - 0.3f * s.up;
    const glm::mat4 m(glm::vec4(right, 0.0f), glm::vec4(s.up, 0.0f), glm::vec4(-s.ahead, 0.0f),
                      glm::vec4(at, 1.0f));
    std::memcpy(r::state_of(*s.renderer).slots.meshes[crate].transform.data(), &m[0][0],
                sizeof(float) * 16);
    return s;
}

// The sun at `hour`: overhead at 12, turning about the camera's right axis.
r::FrameInput frame_at(const Scene& s, float hour) {
    r::FrameInput f;
    f.planet_radius = s.radius;
    f.camera_position = s.eye;
    f.view = glm::lookAtRH(s.eye, s.eye + s.ahead - 0.08f * s.up, s.up);
    f.projection = glm::perspectiveRH_ZO(1.0f, static_cast<float>(WIDTH) / HEIGHT, 0.1f, 5000.0f);
    f.view_proj = f.projection * f.view;
    f.focus = s.eye - 2.0f * s.up;
    const float angle = (hour - 12.0f) / 24.0f * 2.0f * std::numbers::pi_v<float>;
    const glm::vec3 right = glm::normalize(glm::cross(s.ahead, s.up));
    f.sun_dir = std::cos(angle) * s.up + std::sin(angle) * (0.8f * s.ahead + 0.6f * right);
    f.sun_up = glm::dot(glm::normalize(f.sun_dir), s.up);
    f.daylight = std::clamp((f.sun_up + 0.1f) / 0.3f, 0.0f, 1.0f);
    f.time = 100.0f;
    return f;
}

// Two frames (the exposure settles on the first) into an offscreen target.
std::vector<std::uint8_t> render(Scene& s, float hour, const std::string& name) {
    r::RendererState& rd = r::state_of(*s.renderer);
    const r::FrameInput f = frame_at(s, hour);
    rd.post->exposure_reset = true;
    std::vector<std::uint8_t> pixels;
    for (int i = 0; i < 2; ++i) {
        rd.prepare_frame(f);
        r::Shot shot(rd.device.get(), rd.config.width, rd.config.height, rd.config.view_format);
        rd.record_passes(shot.encoder(), shot.view(), f);
        pixels = shot.finish(rd.instance, rd.device.get(), rd.queue.get()).expect("read-back");
    }
    const char* keep = std::getenv("MIRT_SCENE_PNG_DIR");
    const fs::path out = (keep != nullptr ? fs::path(keep) : s.dir) / name;
    EXPECT_TRUE(r::write_rgba_png(out, rd.config.width, rd.config.height, pixels).ok()) << out;
    return pixels;
}

// Mean linear colour (0..1) of whole rows of the sRGB picture.
struct RowMean {
    double r = 0.0, g = 0.0, b = 0.0;
    double luma() const { return 0.2126 * r + 0.7152 * g + 0.0722 * b; }
};

double linear(int byte) {
    const double c = byte / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

RowMean mean_rows(const std::vector<std::uint8_t>& px, std::uint32_t from, std::uint32_t to) {
    RowMean m;
    for (std::uint32_t y = from; y < to; ++y) {
        for (std::uint32_t x = 0; x < WIDTH; ++x) {
            const mirt::test::Rgba p = mirt::test::pixel_at(px, WIDTH, x, y);
            m.r += linear(p.r);
            m.g += linear(p.g);
            m.b += linear(p.b);
        }
    }
    const double n = static_cast<double>(to - from) * WIDTH;
    m.r /= n;
    m.g /= n;
    m.b /= n;
    return m;
}

}  // namespace

// [SECTION] Lit scene ---------------------------------------------------------------

TEST(LitScene, NoonShowsSkyAboveLitGroundAndNightIsDarker) {
    Scene& s = scene();
    ASSERT_NE(s.renderer, nullptr);
    const r::RendererState& rd = r::state_of(*s.renderer);
    ASSERT_NE(rd.terrain_materials->pipeline(), nullptr) << "the old terrain look by default";

    const std::vector<std::uint8_t> noon = render(s, 12.0f, "scene-noon.png");
    const RowMean sky = mean_rows(noon, 0, 20);
    const RowMean ground = mean_rows(noon, HEIGHT - 20, HEIGHT);
    // Sky: bright daylight with blue above red.
    EXPECT_GT(sky.b, sky.r) << sky.r << " " << sky.g << " " << sky.b;
    EXPECT_GT(sky.luma(), 0.3);
    // Ground: lit (not black), darker than the sky, green above blue.
    EXPECT_GT(ground.luma(), 0.05) << ground.r << " " << ground.g << " " << ground.b;
    EXPECT_LT(ground.luma(), sky.luma());
    EXPECT_GT(ground.g, ground.b);

    const std::vector<std::uint8_t> night = render(s, 22.0f, "scene-hour22.png");
    const RowMean night_sky = mean_rows(night, 0, 20);
    const RowMean night_ground = mean_rows(night, HEIGHT - 20, HEIGHT);
    EXPECT_LT(night_sky.luma(), 0.6 * sky.luma()) << night_sky.luma() << " vs " << sky.luma();
    EXPECT_LT(night_ground.luma(), 0.6 * ground.luma())
        << night_ground.luma() << " vs " << ground.luma();
}
