// Generated tree models: the procedural tree meshes with their images.

#include "app/tree_gen.h"

#include <memory>
#include <utility>

#include "app/gltf_load.h"
#include "app/tree_textures.h"
#include "core/procmesh/tree_gen.h"

namespace mirt::app::tree_gen {

namespace gen = core::procmesh::tree_gen;

GltfModel generate_tree(std::uint32_t species, std::uint32_t seed) {
    gen::GeneratedTree tree = gen::generate_tree_meshes(species, seed);
    GltfModel model;

    TexturedPart wood;
    wood.mesh = std::move(tree.wood);
    wood.alpha_test = true;
    wood.alpha_cutoff = gen::BARK_CUTOFF;
    wood.image = tree_textures::baked_bark(tree.bark_index);
    model.textured.push_back(std::move(wood));

    TexturedPart leaves;
    leaves.mesh = std::move(tree.leaves);
    leaves.alpha_test = true;
    leaves.alpha_cutoff = gen::LEAF_CUTOFF;
    leaves.image = std::make_shared<const RgbaImage>(
        RgbaImage{std::move(tree.foliage.pixels), tree.foliage.width, tree.foliage.height});
    leaves.double_sided = true;
    model.textured.push_back(std::move(leaves));
    return model;
}

}  // namespace mirt::app::tree_gen
