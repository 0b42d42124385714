// GLB writer: the glTF JSON through the project's JSON printer and one
// binary chunk with interleaved vertices, indices and images.
#include "tools/glb/glb.h"

#include <cmath>
#include <cstring>

#include <stb_image_write.h>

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
constexpr int UNSIGNED_SHORT = 5123;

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

    // The index list and material of a primitive.
    void finish_primitive(json::Object& prim, const std::vector<std::uint32_t>& indices,
                          std::optional<std::size_t> material) {
        if (!indices.empty()) {
            const std::size_t iview = add_view(indices.data(), indices.size() * 4, std::nullopt, ELEMENT_ARRAY_BUFFER);
            prim["indices"] = add_accessor(iview, 0, UNSIGNED_INT, indices.size(), "SCALAR");
        }
        if (material) prim["material"] = *material;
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
        finish_primitive(prim, m.indices, p.material);
        return prim;
    }

    json::Value skinned_primitive(const SkinnedPrimitive& p) {
        const core::SkinnedMeshData& m = p.mesh;
        using V = core::SkinnedVertex;
        std::array<float, 3> lo = m.vertices[0].pos, hi = lo;
        std::vector<std::uint16_t> joints;
        joints.reserve(m.vertices.size() * 4);
        for (const V& v : m.vertices) {
            for (std::size_t k = 0; k < 3; ++k) {
                lo[k] = std::fmin(lo[k], v.pos[k]);
                hi[k] = std::fmax(hi[k], v.pos[k]);
            }
            for (std::uint32_t j : v.joint_ids) joints.push_back(static_cast<std::uint16_t>(j));
        }
        const std::size_t n = m.vertices.size();
        const std::size_t vview = add_view(m.vertices.data(), n * sizeof(V), sizeof(V), ARRAY_BUFFER);
        const std::size_t jview = add_view(joints.data(), joints.size() * 2, 8, ARRAY_BUFFER);
        json::Object attributes{
            {"POSITION", add_accessor(vview, offsetof(V, pos), FLOAT, n, "VEC3", std::pair{floats(lo), floats(hi)})},
            {"NORMAL", add_accessor(vview, offsetof(V, normal), FLOAT, n, "VEC3")},
            {"COLOR_0", add_accessor(vview, offsetof(V, color), FLOAT, n, "VEC3")},
            {"WEIGHTS_0", add_accessor(vview, offsetof(V, weights), FLOAT, n, "VEC4")},
            {"JOINTS_0", add_accessor(jview, 0, UNSIGNED_SHORT, n, "VEC4")},
        };
        json::Object prim{{"attributes", std::move(attributes)}, {"mode", 4}};
        finish_primitive(prim, m.indices, p.material);
        return prim;
    }

    json::Value skin(const Skin& s) {
        json::Array joints;
        for (std::size_t j : s.joints) joints.emplace_back(j);
        json::Object out{{"name", s.name}, {"joints", std::move(joints)}};
        if (!s.inverse_bind.empty()) {
            const std::size_t view = add_view(s.inverse_bind.data(), s.inverse_bind.size() * 64, std::nullopt, std::nullopt);
            out["inverseBindMatrices"] = add_accessor(view, 0, FLOAT, s.inverse_bind.size(), "MAT4");
        }
        return out;
    }

    json::Value animation(const Animation& a) {
        json::Array channels;
        json::Array samplers;
        for (const Channel& c : a.channels) {
            if (c.times.empty()) continue;
            const bool rotation = c.path == core::ChannelPath::Rotation;
            const std::size_t width = rotation ? 4 : 3;
            std::vector<float> values;
            for (const auto& k : c.keys) values.insert(values.end(), k.begin(), k.begin() + static_cast<long>(width));
            float t0 = c.times.front(), t1 = c.times.front();
            for (float t : c.times) {
                t0 = std::fmin(t0, t);
                t1 = std::fmax(t1, t);
            }
            const std::size_t tview = add_view(c.times.data(), c.times.size() * 4, std::nullopt, std::nullopt);
            const std::size_t input = add_accessor(tview, 0, FLOAT, c.times.size(), "SCALAR",
                                                   std::pair{json::Value(json::Array{t0}), json::Value(json::Array{t1})});
            const std::size_t oview = add_view(values.data(), values.size() * 4, std::nullopt, std::nullopt);
            const std::size_t output = add_accessor(oview, 0, FLOAT, c.keys.size(), rotation ? "VEC4" : "VEC3");
            samplers.emplace_back(json::Object{{"input", input}, {"output", output}, {"interpolation", "LINEAR"}});
            const char* path = rotation ? "rotation" : c.path == core::ChannelPath::Scale ? "scale" : "translation";
            channels.emplace_back(json::Object{{"sampler", samplers.size() - 1},
                                               {"target", json::Object{{"node", c.node}, {"path", path}}}});
        }
        return json::Object{{"name", a.name}, {"channels", std::move(channels)}, {"samplers", std::move(samplers)}};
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
        for (const SkinnedPrimitive& p : doc.meshes[i].skinned) {
            if (!p.mesh.vertices.empty()) prims.push_back(w.skinned_primitive(p));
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
        if (n.mesh && *n.mesh < mesh_index.size() && mesh_index[*n.mesh]) {
            node["mesh"] = *mesh_index[*n.mesh];
            if (n.skin) node["skin"] = *n.skin;
        }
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
    json::Array skins;
    for (const Skin& s : doc.skins) skins.push_back(w.skin(s));
    json::Array animations;
    for (const Animation& a : doc.animations) animations.push_back(w.animation(a));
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
    if (!skins.empty()) root["skins"] = std::move(skins);
    if (!animations.empty()) root["animations"] = std::move(animations);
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

std::vector<std::uint8_t> encode_png(const std::vector<std::uint8_t>& rgba, std::uint32_t width,
                                     std::uint32_t height) {
    std::vector<std::uint8_t> out;
    stbi_write_png_to_func(
        [](void* ctx, void* data, int size) {
            auto* v = static_cast<std::vector<std::uint8_t>*>(ctx);
            const auto* p = static_cast<const std::uint8_t*>(data);
            v->insert(v->end(), p, p + size);
        },
        &out, static_cast<int>(width), static_cast<int>(height), 4, rgba.data(), static_cast<int>(width * 4));
    return out;
}

}  // namespace mirt::tools::glb
