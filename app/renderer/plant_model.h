#pragma once
// A multi-part plant or stone model as the nature scenes hand it to the
// renderer: an optional base mesh, textured parts (each with its picture
// and an optional alpha cutoff) and extra parts, and the bounding sphere
// of all their vertices.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "app/asset.h"
#include "app/renderer/mesh_slots.h"
#include "core/mesh_data.h"

namespace mirt::app::renderer {

struct TexturedPart {
    core::MeshData mesh;
    std::shared_ptr<const RgbaImage> texture;
    std::optional<float> alpha_cutoff;
};

struct PlantModel {
    core::MeshData base;  // no indices: no base mesh
    std::vector<TexturedPart> textured;
    std::vector<core::MeshData> extra;
};

// What Renderer::add_cullable_model registered: the slots in order (base
// mesh first) with their foliage flags, and the model's height (largest
// vertex y of the base and the textured parts, at least 0).
struct CullableModel {
    struct Slot {
        std::uint64_t handle = 0;  // MeshHandle
        bool foliage = false;
    };
    std::vector<Slot> slots;
    float height = 0.0f;
};

// The middle of the axis-aligned box of every vertex of the base, the
// textured and the extra parts, and the largest distance from it (0 with
// no vertices).
BoundingSphere bounding_sphere(const PlantModel& model);

}  // namespace mirt::app::renderer
