#pragma once
// Inputs of the mesh registrations by kind (the operations themselves are
// Renderer members: add_instanced_mesh, add_textured_mesh, ...), and the
// content key of the texture cache.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "app/asset.h"
#include "core/mesh_data.h"

namespace mirt::app::renderer {

// Alpha cutoff codes that choose a material.
inline constexpr float BARK_CUTOFF = -7.0f;
inline constexpr float WILLOW_CUTOFF = -9.0f;

// From this many indices on a terrain mesh is cast into the sun shadows in chunks.
inline constexpr std::uint32_t TERRAIN_CHUNK_MIN_INDICES = 90000;

// Input of Renderer::add_textured_mesh.
struct TexturedMeshDesc {
    core::MeshData mesh;
    std::optional<float> alpha_cutoff;
    std::shared_ptr<const RgbaImage> image;
    // City surfaces: relief depth (m) and gloss blend 0..1.
    std::optional<std::pair<float, float>> city_surface;
    float weathering = 0.0f;
};

// One Gerstner wave of a water mesh (32 bytes).
struct Wave {
    std::array<float, 2> direction{};
    float wave_number = 0.0f;
    float amplitude = 0.0f;
    float angular_frequency = 0.0f;
    float phase = 0.0f;
    float steepness = 0.0f;
    float padding = 0.0f;
};
static_assert(sizeof(Wave) == 32);

// Water parameters (112 bytes), field by field as the water shader reads them.
struct WaterParams {
    std::array<float, 4> east{};
    std::array<float, 4> north{};
    std::array<float, 4> deep{};
    std::array<float, 4> shallow{};
    std::array<float, 4> foam{};
    std::array<float, 4> misc{};
    std::array<float, 4> misc2{};
};
static_assert(sizeof(WaterParams) == 112);

// Texture cache key: SipHash-1-3 (zero key) of LE32 width, LE32 height,
// LE64 byte count and the pixel bytes.
std::uint64_t image_content_key(const RgbaImage& image);

}  // namespace mirt::app::renderer
