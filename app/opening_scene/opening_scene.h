#pragma once
// The opening: the meadow clearing, the crashing ship and its effects, shown
// by renderer slots whose contents are rebuilt every frame from the
// opening's clock; the ship's meshes with their switchable light strips and
// hot or cold engines; the anchors the opening's shots are placed by.

#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <vector>

#include <glm/mat4x4.hpp>

#include "app/renderer/renderer_types.h"
#include "core/skeleton.h"
#include "core/cinematics/cinematic_player.h"
#include "core/cinematics/opening_ground.h"
#include "core/cinematics/opening_timeline.h"

namespace mirt::core {
struct MeshData;
struct PlanetGround;
}  // namespace mirt::core

namespace mirt::app::renderer {
struct Renderer;
}

namespace mirt::app {
struct GltfModel;
}

namespace mirt::app::opening_scene {

// The ship's slots: body, light strips, hot and cold engines.
struct RocketMeshes {
    std::vector<renderer::MeshHandle> textured;  // none for the built ship
    renderer::MeshHandle body{};
    renderer::MeshHandle strips{};
    renderer::MeshHandle engine_glow{};
    renderer::MeshHandle cold_engines{};

    // Shows the ship at `matrix` or hides every part; the hot or the cold
    // engines by `burning`, the strips by `strips_on`. Hidden, the slots
    // keep their last transforms.
    void place(bool visible, const glm::mat4& matrix, bool burning, bool strips_on, renderer::Renderer& r) const;
};

// What the ship's loader hands over: the model without and the model with
// the glow parts, and the description when it read; none when the model
// could not be read.
struct RocketLoad;

// Reads "opening/raket.glb" twice (without and with the "_glow" nodes) and
// "opening/raket.json", logging what failed.
std::unique_ptr<RocketLoad> load_rocket();

// The description's JSON text: `lengte`, `neus`, `hitteschild` and
// `motoren` (each `pos`, `richting`, `straal`), all required.
std::optional<core::cinematics::RaketInfo> read_raket_info(std::string_view text);

// Registers the body and the split glow of the ship's two models.
RocketMeshes build_rocket_meshes(const core::MeshData& body, const core::MeshData& glow,
                                 const std::vector<core::cinematics::RaketMotor>& engines, renderer::Renderer& r);

struct OpeningScene {
    // The deer's rig, copied from its wildlife prototype.
    core::Skeleton deer_skeleton;
    std::vector<core::AnimClip> deer_clips;
    renderer::MeshHandle deer{};
    std::optional<glm::dvec3> deer_head;  // the head point, world, once posed
    bool placed = false;
    core::cinematics::AnchorFrame clearing;
    core::cinematics::AnchorFrame crash;
    core::cinematics::RaketInfo info;
    core::cinematics::OpeningGround ground;
    std::vector<core::cinematics::GrassTuft> grass;
    std::optional<RocketMeshes> rocket;
    std::optional<core::cinematics::OpeningLight> light;
    // Effect slots: fire volumes, smoke, glow, solid pieces, butterflies,
    // foreground grass.
    renderer::MeshHandle plasma{};
    renderer::MeshHandle clouds{};
    renderer::MeshHandle sparks{};
    renderer::MeshHandle debris{};
    renderer::MeshHandle butterflies{};
    renderer::MeshHandle grass_slot{};

    // The ship's loader thread until its one message is taken.
    std::future<std::unique_ptr<RocketLoad>> rocket_loader;

    OpeningScene();
    ~OpeningScene();

    // Registers the deer, the effect slots and the built ship, all hidden,
    // and starts the loader of the ship's model file (which replaces the
    // built ship when it arrives); none without a deer model with a skinned
    // mesh and a skeleton.
    static std::unique_ptr<OpeningScene> make(const GltfModel& deer_model, renderer::Renderer& r,
                                              bool load_ship_file = true);

    void hide(renderer::Renderer& r) const;
    // Places the scene in its two frames, samples its ground and grass, and
    // shows t = 0.
    void begin(const core::cinematics::AnchorFrame& clearing_frame, const core::cinematics::AnchorFrame& crash_frame,
               const core::PlanetGround& planet, renderer::Renderer& r);
    // The frame at opening time t.
    void update(double t, renderer::Renderer& r);
    // "clearing", "crash", "rocket" (the ship's nose at t clamped to the
    // flight) and "deer_head" (the clearing until the deer is posed); none
    // before begin.
    std::vector<std::pair<std::string, core::cinematics::AnchorFrame>> anchors(double t) const;

private:
    // The walkable surface radius of the ground given to begin.
    std::function<double(const glm::dvec3&)> surface;
    double ground_radius_at(const glm::dvec3& d) const;
    // Takes the loader's message when it has come, without waiting.
    void take_rocket(renderer::Renderer& r);
    // The deer's pose, place and head anchor for the frame.
    void pose_deer(const core::cinematics::DeerState& d, renderer::Renderer& r);
};

}  // namespace mirt::app::opening_scene
