#include "app/gpu/counters.h"

#include <atomic>

namespace mirt::app::gpu {

namespace {

constexpr int KIND_COUNT = 5;

// Counts and byte totals per kind; the byte totals of views, bind groups and
// encoders stay 0.
constinit std::atomic<std::uint64_t> g_live[KIND_COUNT] = {};
constinit std::atomic<std::uint64_t> g_bytes[KIND_COUNT] = {};

std::uint64_t live(ResourceKind kind) {
    return g_live[static_cast<int>(kind)].load(std::memory_order_relaxed);
}

std::uint64_t bytes(ResourceKind kind) {
    return g_bytes[static_cast<int>(kind)].load(std::memory_order_relaxed);
}

}  // namespace

ResourceCounts resource_counts() {
    ResourceCounts c;
    c.buffers = live(ResourceKind::Buffer);
    c.buffer_bytes = bytes(ResourceKind::Buffer);
    c.textures = live(ResourceKind::Texture);
    c.texture_bytes = bytes(ResourceKind::Texture);
    c.views = live(ResourceKind::View);
    c.bind_groups = live(ResourceKind::BindGroup);
    c.encoders = live(ResourceKind::Encoder);
    return c;
}

void count_created(ResourceKind kind, std::uint64_t n) {
    const int k = static_cast<int>(kind);
    g_live[k].fetch_add(1, std::memory_order_relaxed);
    g_bytes[k].fetch_add(n, std::memory_order_relaxed);
}

void count_released(ResourceKind kind, std::uint64_t n) {
    const int k = static_cast<int>(kind);
    g_live[k].fetch_sub(1, std::memory_order_relaxed);
    g_bytes[k].fetch_sub(n, std::memory_order_relaxed);
}

}  // namespace mirt::app::gpu
