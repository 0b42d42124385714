#pragma once
// GLB writer for the content tools: nodes, meshes of MeshData primitives
// (position, normal, COLOR_0, TEXCOORD_0, u32 indices) and of skinned
// primitives (JOINTS_0, WEIGHTS_0), skins, animations, materials and
// embedded PNG images, packed into one binary glTF 2.0 file.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/mesh_data.h"
#include "core/skeleton.h"

namespace mirt::tools::glb {

// An image already encoded as PNG.
struct Image {
    std::string name;
    std::vector<std::uint8_t> png;
};

struct Material {
    std::string name;
    std::array<float, 4> base_color{1.0f, 1.0f, 1.0f, 1.0f};  // multiplies COLOR_0
    std::optional<std::size_t> image{};                      // base colour texture
    std::optional<float> alpha_cutoff{};                     // alpha mode MASK when set
    bool double_sided = false;
    std::array<float, 3> emissive{0.0f, 0.0f, 0.0f};
    float metallic = 0.0f;
    float roughness = 0.8f;
};

struct Primitive {
    core::MeshData mesh;  // triangle list; an empty mesh is left out
    std::optional<std::size_t> material{};
};

// A skinned triangle list; joint ids index the skin of the node that shows it.
struct SkinnedPrimitive {
    core::SkinnedMeshData mesh;
    std::optional<std::size_t> material{};
};

struct Mesh {
    std::string name;
    std::vector<Primitive> primitives{};
    std::vector<SkinnedPrimitive> skinned{};
};

// Joints are node indices; one inverse bind matrix per joint.
struct Skin {
    std::string name;
    std::vector<std::size_t> joints;
    std::vector<core::Mat4> inverse_bind;
};

// One keyed property of a node: x, y, z (and w for rotations) per key.
struct Channel {
    std::size_t node = 0;
    core::ChannelPath path = core::ChannelPath::Rotation;
    std::vector<float> times;
    std::vector<std::array<float, 4>> keys;
};

struct Animation {
    std::string name;
    std::vector<Channel> channels;
};

struct Node {
    std::string name;
    std::optional<std::size_t> mesh{};
    std::optional<std::size_t> skin{};
    std::array<float, 3> translation{0.0f, 0.0f, 0.0f};
    std::array<float, 4> rotation{0.0f, 0.0f, 0.0f, 1.0f};  // quaternion (x, y, z, w)
    std::array<float, 3> scale{1.0f, 1.0f, 1.0f};
    std::vector<std::size_t> children{};
};

// One scene: `roots` index into `nodes`.
struct Document {
    std::string scene_name = "Scene";
    std::vector<Node> nodes;
    std::vector<std::size_t> roots;
    std::vector<Mesh> meshes;
    std::vector<Material> materials;
    std::vector<Image> images;
    std::vector<Skin> skins{};
    std::vector<Animation> animations{};
};

// A document of one node holding one single-primitive mesh with a plain
// white material, so that vertex colours show as they are.
Document single_mesh_document(const std::string& name, core::MeshData mesh);

// The GLB bytes: header, JSON chunk, and one BIN chunk when there is any
// data (per primitive its vertices interleaved at 44 bytes, then its
// indices; then the images).
std::vector<std::uint8_t> write_glb(const Document& doc);

// 8-bit RGBA pixels, rows from the top, encoded as PNG.
std::vector<std::uint8_t> encode_png(const std::vector<std::uint8_t>& rgba, std::uint32_t width,
                                     std::uint32_t height);

}  // namespace mirt::tools::glb
