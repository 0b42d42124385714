// GLB writer: the glTF JSON through the project's JSON printer and one
// binary chunk with interleaved vertices, indices and images.
#include "tools/glb/glb.h"

#include <cmath>
#include <cstring>

#include "save/json.h"

namespace mirt::tools::glb {

namespace json = save::json;

namespace {

constexpr std::uint32_t GLB_MAGIC = 0x46546C67;  // "glTF"
constexpr std::uint32_t CHUNK_JSON = 0x4E4F534A;
constexpr std::uint32_t CHUNK_BIN = 0x004E4942;
constexpr int ARRAY_BUFFER = 34962;
constexpr int ELEMENT_ARRAY_BUFFER = 34963;
constexpr int FLOAT = 5126;
constexpr int UNSIGNED_INT = 5125;

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void pad_to_4(std::vector<std::uint8_t>& bin) {
    while (bin.size() % 4 != 0) bin.push_back(0);
}

template <std::size_t N>
json::Value floats(const std::array<float, N>& a) {
    json::Array out;
    for (float f : a) out.emplace_back(f);
    return out;
}

// Builds the JSON lists while the binary chunk grows.
struct Writer {
    std::vector<std::uint8_t> bin;
    json::Array buffer_views;
    json::Array accessors;

    std::size_t add_view(const void* data, std::size_t bytes, std::optional<int> stride, std::optional<int> target) {
        pad_to_4(bin);
        json::Object view{{"buffer", 0}, {"byteOffset", bin.size()}, {"byteLength", bytes}};
        if (stride) view["byteStride"] = *stride;
        if (target) view["target"] = *target;
        const auto* p = static_cast<const std::uint8_t*>(data);
        bin.insert(bin.end(), p, p + bytes);
        buffer_views.emplace_back(std::move(view));
        return buffer_views.size() - 1;
    }

    std::size_t add_accessor(std::size_t view, std::size_t offset, int component, std::size_t count, const char* type,
                             std::optional<std::pair<json::Value, json::Value>> min_max = std::nullopt) {
        json::Object acc{{"bufferView", view}, {"byteOffset", offset}, {"componentType", component}, {"count", count},
                         {"type", type}};
        if (min_max) {
            acc["min"] = std::move(min_max->first);
            acc["max"] = std::move(min_max->second);
        }
        accessors.emplace_back(std::move(acc));
        return accessors.size() - 1;
    }

    json::Value primitive(const Primitive& p) {
        const core::MeshData& m = p.mesh;
        std::array<float, 3> lo = m.vertices[0].pos, hi = lo;
        for (const core::MeshVertex& v : m.vertices) {
            for (std::size_t k = 0; k < 3; ++k) {
                lo[k] = std::fmin(lo[k], v.pos[k]);
                hi[k] = std::fmax(hi[k], v.pos[k]);
            }
        }
        const std::size_t n = m.vertices.size();
        const std::size_t vview = add_view(m.vertices.data(), n * sizeof(core::MeshVertex), sizeof(core::MeshVertex), ARRAY_BUFFER);
        json::Object attributes{
            {"POSITION", add_accessor(vview, offsetof(core::MeshVertex, pos), FLOAT, n, "VEC3", std::pair{floats(lo), floats(hi)})},
            {"NORMAL", add_accessor(vview, offsetof(core::MeshVertex, normal), FLOAT, n, "VEC3")},
            {"COLOR_0", add_accessor(vview, offsetof(core::MeshVertex, color), FLOAT, n, "VEC3")},
            {"TEXCOORD_0", add_accessor(vview, offsetof(core::MeshVertex, uv), FLOAT, n, "VEC2")},
        };
        json::Object prim{{"attributes", std::move(attributes)}, {"mode", 4}};
        if (!m.indices.empty()) {
            const std::size_t iview = add_view(m.indices.data(), m.indices.size() * 4, std::nullopt, ELEMENT_ARRAY_BUFFER);
            prim["indices"] = add_accessor(iview, 0, UNSIGNED_INT, m.indices.size(), "SCALAR");
        }
        if (p.material) prim["material"] = *p.material;
        return prim;
    }
};

}  // namespace

Document single_mesh_document(const std::string& name, core::MeshData mesh) {
    Document doc;
    doc.materials.push_back({.name = "vertex-colour"});
    Mesh m{name, {}};
    m.primitives.push_back({std::move(mesh), 0});
    doc.meshes.push_back(std::move(m));
    doc.nodes.push_back({.name = name, .mesh = 0});
    doc.roots = {0};
    return doc;
}

std::vector<std::uint8_t> write_glb(const Document& doc) {
    Writer w;
    // glTF refuses a mesh without primitives: meshes whose primitives are
    // all empty are left out, and nodes lose their reference to them.
    json::Array meshes;
    std::vector<std::optional<std::size_t>> mesh_index(doc.meshes.size());
    for (std::size_t i = 0; i < doc.meshes.size(); ++i) {
        json::Array prims;
        for (const Primitive& p : doc.meshes[i].primitives) {
            if (!p.mesh.vertices.empty()) prims.push_back(w.primitive(p));
        }
        if (prims.empty()) continue;
        mesh_index[i] = meshes.size();
        meshes.emplace_back(json::Object{{"name", doc.meshes[i].name}, {"primitives", std::move(prims)}});
    }
    json::Array images;
    for (const Image& img : doc.images) {
        const std::size_t view = w.add_view(img.png.data(), img.png.size(), std::nullopt, std::nullopt);
        images.emplace_back(json::Object{{"name", img.name}, {"bufferView", view}, {"mimeType", "image/png"}});
    }
    json::Array textures;
    for (std::size_t i = 0; i < doc.images.size(); ++i) textures.emplace_back(json::Object{{"source", i}, {"sampler", 0}});

    json::Array materials;
    for (const Material& m : doc.materials) {
        json::Object pbr{{"baseColorFactor", floats(m.base_color)}, {"metallicFactor", m.metallic}, {"roughnessFactor", m.roughness}};
        if (m.image) pbr["baseColorTexture"] = json::Object{{"index", *m.image}};
        json::Object mat{{"name", m.name}, {"pbrMetallicRoughness", std::move(pbr)}, {"doubleSided", m.double_sided}};
        if (m.alpha_cutoff) {
            mat["alphaMode"] = "MASK";
            mat["alphaCutoff"] = *m.alpha_cutoff;
        }
        if (m.emissive != std::array<float, 3>{0.0f, 0.0f, 0.0f}) mat["emissiveFactor"] = floats(m.emissive);
        materials.emplace_back(std::move(mat));
    }

    json::Array nodes;
    for (const Node& n : doc.nodes) {
        json::Object node{{"name", n.name}};
        if (n.mesh && *n.mesh < mesh_index.size() && mesh_index[*n.mesh]) node["mesh"] = *mesh_index[*n.mesh];
        if (n.translation != std::array<float, 3>{0.0f, 0.0f, 0.0f}) node["translation"] = floats(n.translation);
        if (n.rotation != std::array<float, 4>{0.0f, 0.0f, 0.0f, 1.0f}) node["rotation"] = floats(n.rotation);
        if (n.scale != std::array<float, 3>{1.0f, 1.0f, 1.0f}) node["scale"] = floats(n.scale);
        if (!n.children.empty()) {
            json::Array kids;
            for (std::size_t c : n.children) kids.emplace_back(c);
            node["children"] = std::move(kids);
        }
        nodes.emplace_back(std::move(node));
    }
    json::Array roots;
    for (std::size_t r : doc.roots) roots.emplace_back(r);
    pad_to_4(w.bin);

    json::Object root{
        {"asset", json::Object{{"version", "2.0"}, {"generator", "mirt meshdump"}}},
        {"scene", 0},
        {"scenes", json::Array{json::Object{{"name", doc.scene_name}, {"nodes", std::move(roots)}}}},
        {"nodes", std::move(nodes)},
    };
    // glTF wants these lists non-empty when present.
    if (!w.bin.empty()) {
        root["buffers"] = json::Array{json::Object{{"byteLength", w.bin.size()}}};
        root["bufferViews"] = std::move(w.buffer_views);
    }
    if (!w.accessors.empty()) root["accessors"] = std::move(w.accessors);
    if (!meshes.empty()) root["meshes"] = std::move(meshes);
    if (!materials.empty()) root["materials"] = std::move(materials);
    if (!images.empty()) {
        root["images"] = std::move(images);
        root["textures"] = std::move(textures);
        // Repeat in both directions, linear filtering with mipmaps.
        root["samplers"] = json::Array{json::Object{{"magFilter", 9729}, {"minFilter", 9987}, {"wrapS", 10497}, {"wrapT", 10497}}};
    }
    std::string text = json::to_string(json::Value(std::move(root)));
    while (text.size() % 4 != 0) text.push_back(' ');

    const std::size_t bin_chunk = w.bin.empty() ? 0 : 8 + w.bin.size();
    std::vector<std::uint8_t> out;
    out.reserve(20 + text.size() + bin_chunk);
    put_u32(out, GLB_MAGIC);
    put_u32(out, 2);
    put_u32(out, static_cast<std::uint32_t>(12 + 8 + text.size() + bin_chunk));
    put_u32(out, static_cast<std::uint32_t>(text.size()));
    put_u32(out, CHUNK_JSON);
    out.insert(out.end(), text.begin(), text.end());
    if (bin_chunk != 0) {
        put_u32(out, static_cast<std::uint32_t>(w.bin.size()));
        put_u32(out, CHUNK_BIN);
        out.insert(out.end(), w.bin.begin(), w.bin.end());
    }
    return out;
}

}  // namespace mirt::tools::glb
