#pragma once
// Clustered lights: the frame's local lights as GPU records, the per-cluster
// light lists over a 16 × 9 × 24 grid of the view volume (log depth slices
// from 0.5 m to 90 m), and the brightest lamps for wet-road streaks.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "app/renderer/renderer_types.h"

namespace mirt::app::renderer {

struct PointLight;

inline constexpr std::uint32_t CL_X = 16;
inline constexpr std::uint32_t CL_Y = 9;
inline constexpr std::uint32_t CL_Z = 24;
inline constexpr std::uint32_t CL_COUNT = CL_X * CL_Y * CL_Z;  // 3456
inline constexpr std::uint32_t CL_STRIDE = 3;                  // vec4s per light record
inline constexpr std::size_t CL_MAX_LIGHTS = 256;
inline constexpr std::uint32_t CL_MAX_PER_CLUSTER = 32;
inline constexpr std::uint32_t CL_MAX_REFS = 16384;
inline constexpr float CL_NEAR = 0.5f;
inline constexpr float CL_FAR = 90.0f;
inline constexpr float CL_SLICE_SCALE = 4.6216445f;  // 24 / ln(90 / 0.5)
inline constexpr std::size_t GLARE_LAMPS = 16;

// The camera as the cluster build sees it; axes in world space.
struct ClusterCamera {
    glm::mat4 view_proj{1.0f};
    glm::vec3 position{0.0f};
    glm::vec3 forward{0.0f, 0.0f, -1.0f};
    glm::vec3 right{1.0f, 0.0f, 0.0f};
    glm::vec3 up{0.0f, 1.0f, 0.0f};
};

// The axes of a view matrix: forward is the negated third row, right the
// first and up the second.
ClusterCamera cluster_camera(const glm::mat4& view_proj, const glm::mat4& view, const glm::vec3& position);

struct ClusterBuild {
    std::vector<GpuVec4> records;  // CL_STRIDE per light, in list order
    std::vector<std::uint32_t> index;  // CL_COUNT headers (offset << 8 | count), then light numbers
};

// The depth slice of a view depth (0 at or before the near plane).
std::uint32_t cluster_slice(float depth);

// Builds the records of the first 256 lights and the cluster lists. With
// point shadows on, the first four shadow-casting lights own slots 0..3.
ClusterBuild build_clusters(const ClusterCamera& camera, std::span<const PointLight> lights, bool point_shadows);

struct GlareLamps {
    std::array<std::uint32_t, GLARE_LAMPS> lights{};
    std::uint32_t count = 0;
};

// The up to 16 lamps whose streaks show best: bright, near and not behind
// the camera, highest score first.
GlareLamps select_glare_lamps(const glm::vec3& camera_position, const glm::vec3& forward,
                              std::span<const PointLight> lights);

}  // namespace mirt::app::renderer
