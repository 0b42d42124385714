#pragma once
// The bounding sphere of a loaded or built model, for placing and registering it.

#include "core/procmesh/placement.h"

namespace mirt::app {
struct GltfModel;
}

namespace mirt::app::nature {

// Over the static mesh, the textured parts and the pivoted parts (placed by
// their rest transform): the box middle, 1.12 × the farthest vertex.
core::procmesh::Sphere model_bounding_sphere(const GltfModel& model);

}  // namespace mirt::app::nature
