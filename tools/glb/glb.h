#pragma once
// GLB writer for the content tools: nodes, meshes of MeshData primitives
// (position, normal, COLOR_0, TEXCOORD_0, u32 indices), materials and
// embedded PNG images, packed into one binary glTF 2.0 file.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/mesh_data.h"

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

struct Mesh {
    std::string name;
    std::vector<Primitive> primitives{};
};

struct Node {
    std::string name;
    std::optional<std::size_t> mesh{};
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
};

// A document of one node holding one single-primitive mesh with a plain
// white material, so that vertex colours show as they are.
Document single_mesh_document(const std::string& name, core::MeshData mesh);

// The GLB bytes: header, JSON chunk, and one BIN chunk when there is any
// data (per primitive its vertices interleaved at 44 bytes, then its
// indices; then the images).
std::vector<std::uint8_t> write_glb(const Document& doc);

}  // namespace mirt::tools::glb
