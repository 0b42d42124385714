#pragma once
// The model loader: a binary glTF file (GLB) in memory becomes one GltfModel
// (baked static geometry, textured parts, rigid anim parts, skinned meshes
// with their skeleton, clips, and the node markers: lights, emitter sockets
// and model flags); plus node queries on a GLB and the upload of a model's
// static meshes.
//
// [SECTION] Records
// [SECTION] Emitter sockets
// [SECTION] Loading
// [SECTION] Node queries and upload
//
// Positions and normals stay in glTF's right-handed +Y-up frame; colours are
// linear RGB. Node indices in the output are traversal positions (depth
// first, pre-order over the roots in file order).

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/asset.h"
#include "app/renderer/prepare.h"
#include "core/base/result.h"
#include "core/mesh_data.h"
#include "core/skeleton.h"

namespace mirt::app::renderer {
struct Renderer;
}

namespace mirt::app {

// ============================================================================
// [SECTION] Records
// ============================================================================

// One primitive whose material has a decodable base-colour texture.
struct TexturedPart {
    core::MeshData mesh;  // baked into model space
    bool alpha_test = false;      // alpha mode MASK or BLEND
    float alpha_cutoff = 0.5f;
    std::shared_ptr<const RgbaImage> image;  // shared by every part of the same glTF image
    bool has_surface = false;
    std::array<float, 2> surface{};  // the surface kind's two parameters
    float industrial = 0.0f;         // 0.45 in a model marked industrial
    bool double_sided = false;
};

// A rigidly animated group under an "anim_" pivot node.
struct AnimPart {
    core::MeshData mesh;  // vertices in the pivot's frame
    core::Mat4 pivot;     // the pivot's model-space transform at rest
    std::string name;     // the pivot node's name
};

using core::AnimChannel;
using core::AnimClip;
using core::Bone;
using core::ChannelPath;
using core::Skeleton;

// The kinds of marker node that become emitter sockets.
enum class EmitterKind : std::uint8_t { Smoke, Steam, Sparks, Glow, Dock, Door, Spin, Crane, Belt };

// An emitter socket in the industry-smoke record format.
struct TabelRij {
    std::string name;  // the node's name as written
    std::array<float, 3> pos{};
    std::array<float, 3> dir{};  // unit
    float strength = 1.0f;
    std::uint32_t stack = 0;
    EmitterKind kind = EmitterKind::Smoke;
};

struct GltfModel {
    std::optional<Skeleton> skeleton;
    std::vector<renderer::PointLight> lights;  // at most MAX_MODEL_LIGHTS
    std::vector<TabelRij> sockets;
    core::MeshData mesh;  // untextured, not animated geometry, baked
    std::vector<TexturedPart> textured;
    std::vector<AnimClip> clips;
    std::vector<AnimPart> parts;
    std::optional<core::SkinnedMeshData> skinned;
    std::optional<core::SkinnedMeshData> skinned_glow;
    std::unique_ptr<GltfModel> nested;  // a lower-detail model; the loader leaves it empty
    std::shared_ptr<const RgbaImage> impostor;
    bool has_interior = false;
};

inline constexpr std::size_t MAX_MODEL_LIGHTS = 8;
// The only impostor atlas size a model may carry.
inline constexpr std::uint32_t IMPOSTOR_WIDTH = 1536;
inline constexpr std::uint32_t IMPOSTOR_HEIGHT = 288;

// ============================================================================
// [SECTION] Emitter sockets
// ============================================================================

// The kind a node name marks: one of the keywords emit_smoke, emit_steam,
// emit_sparks, emit_glow, dock, door, anim_spin, anim_crane, anim_belt (any
// letter case) as the whole name or followed by "-", "." or "_".
std::optional<EmitterKind> emitter_kind_of(std::string_view name);

// The socket of a marker node: dir is -forward for a dock, up otherwise;
// strength is the signed scale capped at 8 when positive and finite, else 1.
TabelRij emitter_socket_from_node(std::string_view name, EmitterKind kind,
                                  std::array<float, 3> pos, std::array<float, 3> up,
                                  std::array<float, 3> forward, float signed_scale);

// ============================================================================
// [SECTION] Loading
// ============================================================================

// Asked once per node: its name and its ancestors' names, parent first (an
// unnamed node gives ""). A refused node adds nothing of its own; its
// children are asked in their turn.
using NodeFilter = std::function<bool(std::string_view name, std::span<const std::string> ancestors)>;

// The whole GLB into a model; every node when `keep` is empty. Errors:
// "glb: " + the reader's text, "glb zonder binaire blob", "externe buffers
// niet ondersteund", "primitive zonder posities", "animatie zonder tijden",
// "animatie zonder waarden". Touches no file and no shared state.
core::Result<GltfModel> load_gltf_model(std::span<const std::uint8_t> bytes,
                                        const NodeFilter& keep = {});

// The common filters: nodes whose name begins with one of `prefixes` are
// refused; the anim subtree (own or ancestor name beginning "anim_") taken
// or left out.
NodeFilter drop_prefixes(std::vector<std::string> prefixes);
NodeFilter static_filter();  // leaves out the "anim_" subtrees
NodeFilter moving_filter();  // takes only them

// ============================================================================
// [SECTION] Node queries and upload
// ============================================================================

// Model-space origin of the first node (file order) named `name`; none when
// the file does not parse or has no such node.
std::optional<std::array<float, 3>> gltf_node_position(std::span<const std::uint8_t> bytes,
                                                       std::string_view name);

// The names of the named nodes in file order (duplicates kept); empty when
// the file does not parse.
std::vector<std::string> glb_node_names(std::span<const std::uint8_t> bytes);

// Registers the root mesh (when it has indices) as an instanced mesh, then
// every textured part with indices as a textured mesh, all under `label`
// with `instances`; the handles in that order.
std::vector<std::uint64_t> upload_model_meshes(renderer::Renderer& renderer,
                                               const GltfModel& model,
                                               std::span<const core::InstanceData> instances,
                                               std::string_view label);

}  // namespace mirt::app
