#pragma once
// Process-wide counts of live GPU resources, kept by the GPU layer's handles
// (the library keeps none). Light header: no GPU declarations.

#include <cstdint>

namespace mirt::app::gpu {

enum class ResourceKind : int { Buffer, Texture, View, BindGroup, Encoder };

// A snapshot; each count is read on its own, so a snapshot taken while other
// threads create or release resources may mix moments.
struct ResourceCounts {
    std::uint64_t buffers = 0;
    std::uint64_t buffer_bytes = 0;
    std::uint64_t textures = 0;
    std::uint64_t texture_bytes = 0;  // estimated from the descriptors
    std::uint64_t views = 0;
    std::uint64_t bind_groups = 0;
    std::uint64_t encoders = 0;
};

ResourceCounts resource_counts();

// Called by the handles when they take or drop a resource. `bytes` counts
// for buffers and textures only.
void count_created(ResourceKind kind, std::uint64_t bytes);
void count_released(ResourceKind kind, std::uint64_t bytes);

}  // namespace mirt::app::gpu
