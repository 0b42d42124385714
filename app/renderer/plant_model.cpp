#include "app/renderer/plant_model.h"

// The bounding sphere of a multi-part model.

namespace mirt::app::renderer {

BoundingSphere bounding_sphere(const PlantModel& model) {
    std::vector<core::MeshVertex> all(model.base.vertices);
    for (const TexturedPart& part : model.textured) {
        all.insert(all.end(), part.mesh.vertices.begin(), part.mesh.vertices.end());
    }
    for (const core::MeshData& part : model.extra) {
        all.insert(all.end(), part.vertices.begin(), part.vertices.end());
    }
    return vertex_bounds(all).value_or(BoundingSphere{});
}

}  // namespace mirt::app::renderer
