// Jetpack flames: the fire slot and its instances.
#include "app/jet_flames.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "app/renderer/renderer.h"
#include "core/mesh_data.h"

namespace mirt::app {

namespace {

constexpr float RISE_RATE = 22.0f;
constexpr float FALL_RATE = 15.0f;
constexpr float INTENSITY_FLOOR = 0.003f;
constexpr float BASE_BACKSET = 0.03f;  // m the volume starts behind the nozzle

// The direction normalised; (0, 1, 0) when it has no length.
glm::vec3 unit_or_up(const glm::vec3& d) {
    const float len = glm::length(d);
    return len > 0.0f && std::isfinite(len) ? d / len : glm::vec3(0.0f, 1.0f, 0.0f);
}

}  // namespace

FlameState build_jetpack_flame(renderer::Renderer& renderer) {
    const core::MeshData box = core::box_mesh(0.5f, 0.5f, 0.5f, {1.0f, 1.0f, 1.0f});
    FlameState state;
    state.slot = renderer.add_fire_instances(box, {}, "jetpack-gasstralen");
    return state;
}

std::vector<core::InstanceData> flame_instances(FlameState& state, const std::array<FlameEmitter, 2>& emitters,
                                                bool enabled, float thrust, float boost, float dt) {
    const float v = std::clamp(boost, 0.0f, 1.0f);
    const float w = std::clamp(thrust, 0.0f, 1.0f);
    const float length = 0.22f + 0.34f * w + 0.62f * v;
    const float width = 0.1f + 0.035f * w + 0.035f * v;
    const float step = std::fmax(dt, 0.0f);

    std::vector<core::InstanceData> out;
    for (std::size_t k = 0; k < emitters.size(); ++k) {
        const FlameEmitter& e = emitters[k];
        float& i = state.intensity[k];
        const float target = enabled && e.state != 0 ? 1.0f : 0.0f;
        const float rate = target > i ? RISE_RATE : FALL_RATE;
        i += (1.0f - std::exp(-rate * step)) * (target - i);
        if (i < INTENSITY_FLOOR) i = 0.0f;
        if (i > 1.0f) i = 1.0f;
        if (e.state != 1 || i <= 0.0f) continue;

        const glm::vec3 d = unit_or_up(e.direction);
        const glm::vec3 base = e.position - BASE_BACKSET * d;
        const glm::vec3 h = std::fabs(d.y) >= 0.9f ? glm::vec3(1.0f, 0.0f, 0.0f) : glm::vec3(0.0f, 1.0f, 0.0f);
        const glm::vec3 a = glm::normalize(glm::cross(h, d));
        const glm::vec3 b = glm::normalize(glm::cross(a, d));
        const glm::vec3 x = a * width;
        const glm::vec3 y = d * (length * i);
        const glm::vec3 z = b * width;
        const glm::vec3 t = base + 0.5f * length * i * d;
        core::InstanceData inst;
        inst.m0 = {x.x, x.y, x.z, 0.0f};
        inst.m1 = {y.x, y.y, y.z, 0.0f};
        inst.m2 = {z.x, z.y, z.z, 0.0f};
        inst.m3 = {t.x, t.y, t.z, 1.0f};
        inst.tint = {1.0f + 0.4f * v, 5.31f * static_cast<float>(k), 0.45f * thrust + 0.55f, i};
        inst.extra = 0.0f;
        out.push_back(inst);
    }
    return out;
}

void build_flame_billboards(FlameState& state, const std::array<FlameEmitter, 2>& emitters, bool enabled,
                            float thrust, float boost, float dt, renderer::Renderer& renderer) {
    const std::vector<core::InstanceData> instances = flame_instances(state, emitters, enabled, thrust, boost, dt);
    renderer.set_instances(state.slot, instances);
}

}  // namespace mirt::app
