#pragma once
// Sun shadows: the fit of the two cascade windows to the camera, the reuse
// rule of the far cascade, the window test of casters, the merge of visible
// terrain chunks into draw ranges, the depth-only draw of the shadow
// casters (sun cascades, point-light faces, rain map) and the cascade
// passes of the frame.
//
// [SECTION] Cascades
// [SECTION] Window test and chunk ranges
// [SECTION] Caster draw and passes

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "app/gpu/gpu.h"

namespace mirt::app::renderer {

struct FrameInput;          // prepare.h
struct RendererState;       // renderer_state.h
struct TerrainShadowChunks;  // mesh_slots.h

// ============================================================================
// [SECTION] Cascades
// ============================================================================

inline constexpr float CASCADE_NEAR = 0.1f;     // m
inline constexpr float CASCADE_SPLIT = 47.146317f;  // m, where cascade 1 begins
inline constexpr float CASCADE_FAR = 180.0f;     // m
inline constexpr float CASCADE_FILTER_RADIUS = 0.0012207031f;  // 2.5 texels of the map
inline constexpr float CASCADE_MIN_FILTER = 0.00048828125f;    // one texel
inline constexpr float CASCADE_PULL_BACK = 220.0f;  // m, light camera behind the window

// One fitted sun cascade.
struct SunCascade {
    glm::mat4 view_proj{1.0f};     // world to light clip, depth 0..1
    float filter_radius = 0.0f;    // soft-shadow disc, uv units
    glm::vec3 centre{0.0f};        // snapped window centre
    float half_extent = 0.0f;      // m
    float depth_range = 0.0f;      // m: 2 · half_extent + 440
};

// The two cascades of a camera (view matrix, vertical field of view, sun
// direction of the frame) on an output of width × height (a height of 0
// counts as 1).
std::vector<SunCascade> fit_sun_cascades(const FrameInput& frame, std::uint32_t width,
                                         std::uint32_t height);

// The far-cascade reuse of a frame whose counter value (before the
// increment) is `counter`: on even values, with a valid cache whose centre
// lies within 15 % of the new half extent, cascade 1 becomes the cache.
// True when it did.
bool reuse_far_cascade(std::uint32_t counter, const std::optional<SunCascade>& cache,
                       std::vector<SunCascade>& cascades);

// ============================================================================
// [SECTION] Window test and chunk ranges
// ============================================================================

// A sphere of world centre `w` grown to `h` metres passes the cascade's
// window: inside its square (widened by h) and its depth range.
bool in_cascade_window(const SunCascade& cascade, const glm::vec3& w, float h);

struct IndexRange {
    std::uint32_t first = 0;
    std::uint32_t count = 0;
};

// The chunks of a terrain slot (model matrix `model`, largest column
// length `scale`) whose spheres pass the window, touching ranges merged.
std::vector<IndexRange> visible_chunk_ranges(const TerrainShadowChunks& chunks,
                                             const glm::mat4& model, float scale,
                                             const SunCascade& cascade);

// ============================================================================
// [SECTION] Caster draw and passes
// ============================================================================

// Vertex buffer `index` over the whole buffer; an empty buffer stops the
// program (the graphics layer would accept it, the game's rule does not).
void set_vertex_buffer(WGPURenderPassEncoder pass, std::uint32_t index, WGPUBuffer buffer);

// A depth-only pass on `depth`, cleared to 1.0 and stored.
gpu::RenderPass begin_depth_pass(WGPUCommandEncoder encoder, std::string_view label,
                                 WGPUTextureView depth, const WGPUPassTimestampWrites* stamps = nullptr);

enum class ShadowDrawMode : std::uint8_t { PointFace = 0, SunCascade = 1, Rain = 2 };

// Records the casters into a depth pass whose group 0 is set. `cascade` is
// given in sun-cascade mode only (window tests, chunks, cascade subsets).
void draw_shadow_casters(const RendererState& r, WGPURenderPassEncoder pass, ShadowDrawMode mode,
                         std::uint32_t k, const SunCascade* cascade);

// The sun cascade passes of the frame while sun shadows are on (cascade 1
// left out while it is reused); updates the far-cascade cache.
void record_sun_cascade_passes(RendererState& r, WGPUCommandEncoder encoder);

}  // namespace mirt::app::renderer
