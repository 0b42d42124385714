// Temple render-space helpers.
#include "app/temple/temple_space.h"

#include <cmath>


#include "app/renderer/mesh_registry.h"
#include "core/temple/fixture_meshes.h"
#include "core/temple/particles.h"
#include "core/temple/walls.h"

namespace mirt::app::temple {

glm::vec3 placed(const core::temple::Vec3& p) {
    return glm::vec3(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)) +
           core::temple::TEMPLE_ORIGIN;
}

core::InstanceData instance(const glm::mat3& m, const glm::vec3& at, const std::array<float, 4>& tint) {
    return core::temple::temple_instance(m, at, tint);
}

glm::mat3 turn_z_onto(const glm::vec3& t) {
    return core::temple::shortest_turn(glm::vec3(0.0f, 0.0f, 1.0f), t, glm::vec3(0.0f, 1.0f, 0.0f));
}

renderer::WaterParams water_params(const std::array<float, 4>& deep, const std::array<float, 4>& shallow,
                                   const std::array<float, 4>& foam, const std::array<float, 4>& misc,
                                   const std::array<float, 4>& misc2) {
    renderer::WaterParams p;
    p.east = {1.0f, 0.0f, 0.0f, 0.0f};
    p.north = {0.0f, 0.0f, 1.0f, 0.0f};
    p.deep = deep;
    p.shallow = shallow;
    p.foam = foam;
    p.misc = misc;
    p.misc2 = misc2;
    return p;
}

glm::mat3 turn_y(float a) {
    const float c = std::cos(a);
    const float s = std::sin(a);
    return glm::mat3(glm::vec3(c, 0.0f, -s), glm::vec3(0.0f, 1.0f, 0.0f), glm::vec3(s, 0.0f, c));
}

}  // namespace mirt::app::temple
