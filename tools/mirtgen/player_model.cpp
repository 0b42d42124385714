// Writes the procedural player figure into a GLB document.
#include "tools/mirtgen/player_model.h"

#include "core/anim/player_figure.h"

namespace mirt::tools::mirtgen {

glb::Document player_model_document() {
    core::anim::PlayerFigure fig = core::anim::build_player_figure();
    const core::Skeleton& sk = fig.skeleton;
    glb::Document doc;
    doc.scene_name = "AuxScene";
    doc.nodes.push_back({.name = "speler"});
    doc.roots = {0};
    // Bone i is node i + 1.
    for (std::size_t i = 0; i < sk.bones.size(); ++i) {
        const core::Bone& b = sk.bones[i];
        doc.nodes.push_back({.name = b.name, .translation = b.translation, .rotation = b.rotation, .scale = b.scale});
        const std::size_t parent = b.parent ? *b.parent + 1 : 0;
        doc.nodes[parent].children.push_back(i + 1);
    }
    doc.materials.push_back({.name = "mirt", .roughness = 0.7f});
    glb::Mesh mesh{"mirt", {}};
    mesh.skinned.push_back({std::move(fig.body), 0});
    doc.meshes.push_back(std::move(mesh));
    doc.nodes.push_back({.name = "mirt", .mesh = 0, .skin = 0});
    doc.nodes[0].children.push_back(doc.nodes.size() - 1);

    glb::Skin skin{"mirt-rig", {}, sk.inverse_bind};
    for (std::uint32_t j : sk.joints) skin.joints.push_back(j + 1);
    doc.skins.push_back(std::move(skin));
    for (const core::AnimClip& clip : fig.clips) {
        glb::Animation anim{clip.name, {}};
        for (const core::AnimChannel& ch : clip.channels) {
            anim.channels.push_back({ch.target + 1, ch.path, ch.times, ch.keys});
        }
        doc.animations.push_back(std::move(anim));
    }
    return doc;
}

}  // namespace mirt::tools::mirtgen
