// Grav sled part looks.
#include "app/blueprint/gravsled_mesh.h"

#include "core/procmesh/rover_mesh.h"

namespace mirt::app::blueprint {

namespace {

constexpr core::Rgb TIMBER{0.2590f, 0.0677f, 0.0385f};
constexpr core::Rgb DARK{0.0189f, 0.0242f, 0.0329f};
constexpr std::array<float, 3> GENERIC_SIZE{0.3f, 0.3f, 0.3f};

}  // namespace

core::MeshData gravsled_part_mesh(std::string_view name, std::array<float, 3> size) {
    core::procmesh::PartMeshBuilder b;
    const bool deck = name == "gravsled_deck";
    const bool known = deck || name == "gravsled_core";
    core::procmesh::mesh_add_rounded_box_part(b, known ? size : GENERIC_SIZE, {0.0f, 0.0f, 0.0f},
                                              {0.0f, 0.0f, 0.0f}, deck ? TIMBER : DARK);
    return std::move(b.mesh);
}

}  // namespace mirt::app::blueprint
