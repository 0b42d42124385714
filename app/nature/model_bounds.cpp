// Model bounding spheres from every mesh of a model record.
#include "app/nature/model_bounds.h"

#include "app/gltf_load.h"

namespace mirt::app::nature {

core::procmesh::Sphere model_bounding_sphere(const GltfModel& model) {
    core::procmesh::PositionBox box;
    box.add(model.mesh);
    for (const TexturedPart& part : model.textured) box.add(part.mesh);
    for (const AnimPart& part : model.parts) box.add(part.mesh, part.pivot);
    return box.sphere();
}

}  // namespace mirt::app::nature
