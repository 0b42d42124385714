#pragma once
// A headless renderer for a GPU test program or benchmark: a temporary home
// folder (removed afterwards), the capture size, warnings-only logging,
// flat stand-in cloud noise when the caller brings none, and a frame at the
// north pole.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>

#include "app/renderer/prepare.h"
#include "app/renderer/renderer_state.h"
#include "core/base/log.h"

namespace mirt::test {

// 2³ voxels of one shape value and one detail value each.
inline app::renderer::RendererInit flat_cloud_init(std::uint8_t shape, std::uint8_t detail) {
    app::renderer::RendererInit init;
    init.cloud_base_edge = 2;
    init.cloud_base.assign(2 * 2 * 2 * 4, shape);
    init.cloud_detail_edge = 2;
    init.cloud_detail.assign(2 * 2 * 2 * 4, detail);
    return init;
}

// Standing 2 m above the north pole of a planet of `radius`, looking along
// the ground towards -z; 1 rad vertical field, 0.1..5000 m.
inline app::renderer::FrameInput north_pole_frame(float radius, float aspect) {
    app::renderer::FrameInput f;
    f.planet_radius = radius;
    f.camera_position = {0.0f, radius + 2.0f, 0.0f};
    f.view = glm::lookAtRH(f.camera_position, glm::vec3(0.0f, radius, -50.0f),
                           glm::vec3(0.0f, 1.0f, 0.0f));
    f.projection = glm::perspectiveRH_ZO(1.0f, aspect, 0.1f, 5000.0f);
    f.view_proj = f.projection * f.view;
    f.focus = {0.0f, radius, 0.0f};
    return f;
}

struct HeadlessRenderer {
    std::filesystem::path home;
    std::unique_ptr<app::renderer::Renderer> renderer;

    // HOME in a fresh folder named after `name` and the process, the capture
    // size "WxH", then renderer_new; a failed construction leaves the
    // renderer empty.
    HeadlessRenderer(std::string_view name, std::string_view size,
                     const app::renderer::RendererInit& init) {
        home = std::filesystem::temp_directory_path() /
               ("mirt-" + std::string(name) + "-" + std::to_string(::getpid()));
        std::filesystem::create_directories(home);
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("MIRT_CAPTURE_SIZE", std::string(size).c_str(), 1);
        ::setenv("MIRT_LOG", "warn", 1);
        log::init();
        auto made = app::renderer::renderer_new(nullptr, init);
        if (made) renderer = std::move(made).expect("renderer_new");
    }
    ~HeadlessRenderer() {
        renderer.reset();
        std::error_code ec;
        std::filesystem::remove_all(home, ec);
    }
    HeadlessRenderer(const HeadlessRenderer&) = delete;
    HeadlessRenderer& operator=(const HeadlessRenderer&) = delete;

    app::renderer::RendererState& state() { return app::renderer::state_of(*renderer); }
};

}  // namespace mirt::test
