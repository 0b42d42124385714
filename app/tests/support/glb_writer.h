#pragma once
// A small GLB writer for the tests: accessors over one binary chunk, meshes,
// nodes, materials, images, skins and animations given as JSON, assembled
// into the bytes of a binary glTF file (or a deliberately broken one).

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace mirt::test {

class GlbWriter {
public:
    using json = nlohmann::json;

    GlbWriter() {
        doc["asset"] = {{"version", "2.0"}};
        doc["buffers"] = json::array();
        doc["bufferViews"] = json::array();
        doc["accessors"] = json::array();
        doc["nodes"] = json::array();
        doc["meshes"] = json::array();
    }

    // Float data as an accessor of `type` ("SCALAR", "VEC2", "VEC3", "VEC4",
    // "MAT4"); returns its index.
    int floats(const std::vector<float>& values, const char* type) {
        const std::size_t at = append(values.data(), values.size() * 4);
        return accessor(at, values.size() * 4, 5126, values.size() / comps(type), type);
    }
    // Unsigned 16-bit data (indices, joints); returns the accessor index.
    int u16(const std::vector<std::uint16_t>& values, const char* type = "SCALAR") {
        const std::size_t at = append(values.data(), values.size() * 2);
        return accessor(at, values.size() * 2, 5123, values.size() / comps(type), type);
    }
    // The bytes of an image file as an image (returns the image index) with a
    // texture over it (same index order).
    int image(std::span<const std::uint8_t> file, const std::string& name = "") {
        const std::size_t at = append(file.data(), file.size());
        doc["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", at}, {"byteLength", file.size()}});
        json img = {{"bufferView", doc["bufferViews"].size() - 1}, {"mimeType", "image/png"}};
        if (!name.empty()) img["name"] = name;
        doc["images"].push_back(img);
        doc["textures"].push_back({{"source", doc["images"].size() - 1}});
        return static_cast<int>(doc["images"].size() - 1);
    }
    int material(const json& m) {
        doc["materials"].push_back(m);
        return static_cast<int>(doc["materials"].size() - 1);
    }
    // A mesh of one triangle-list primitive over the given attributes.
    int mesh(const json& attributes, int indices = -1, int material = -1, int mode = 4) {
        json prim = {{"attributes", attributes}, {"mode", mode}};
        if (indices >= 0) prim["indices"] = indices;
        if (material >= 0) prim["material"] = material;
        doc["meshes"].push_back({{"primitives", json::array({prim})}});
        return static_cast<int>(doc["meshes"].size() - 1);
    }
    int node(const json& n) {
        doc["nodes"].push_back(n);
        return static_cast<int>(doc["nodes"].size() - 1);
    }

    // The GLB bytes; without the binary chunk when `with_bin` is false.
    std::vector<std::uint8_t> bytes(bool with_bin = true) const {
        json d = doc;
        if (with_bin) d["buffers"] = json::array({{{"byteLength", std::max<std::size_t>(bin.size(), 4)}}});
        for (const char* key : {"meshes", "buffers", "bufferViews", "accessors"}) {
            if (d[key].empty()) d.erase(key);
        }
        std::string text = d.dump();
        while (text.size() % 4 != 0) text.push_back(' ');
        std::vector<std::uint8_t> b = bin;
        // The reader wants a binary chunk of at least one padded word.
        while (b.size() % 4 != 0 || b.empty()) b.push_back(0);
        const std::size_t total = 12 + 8 + text.size() + (with_bin ? 8 + b.size() : 0);
        std::vector<std::uint8_t> out;
        put32(out, 0x46546C67);
        put32(out, 2);
        put32(out, static_cast<std::uint32_t>(total));
        put32(out, static_cast<std::uint32_t>(text.size()));
        put32(out, 0x4E4F534A);
        out.insert(out.end(), text.begin(), text.end());
        if (with_bin) {
            put32(out, static_cast<std::uint32_t>(b.size()));
            put32(out, 0x004E4942);
            out.insert(out.end(), b.begin(), b.end());
        }
        return out;
    }

    json doc;
    std::vector<std::uint8_t> bin;

private:
    static std::size_t comps(const char* type) {
        const std::string t = type;
        if (t == "SCALAR") return 1;
        if (t == "VEC2") return 2;
        if (t == "VEC3") return 3;
        if (t == "VEC4") return 4;
        return 16;
    }
    std::size_t append(const void* data, std::size_t n) {
        while (bin.size() % 4 != 0) bin.push_back(0);
        const std::size_t at = bin.size();
        bin.resize(at + n);
        if (n != 0) std::memcpy(bin.data() + at, data, n);
        return at;
    }
    int accessor(std::size_t at, std::size_t len, int ctype, std::size_t count, const char* type) {
        doc["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", at}, {"byteLength", len}});
        doc["accessors"].push_back({{"bufferView", doc["bufferViews"].size() - 1},
                                    {"componentType", ctype},
                                    {"count", count},
                                    {"type", type}});
        return static_cast<int>(doc["accessors"].size() - 1);
    }
    static void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
};

// One triangle (0,0,0), (1,0,0), (0,1,0) with indices, as a mesh.
inline int triangle_mesh(GlbWriter& w, int material = -1) {
    const int pos = w.floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3");
    const int ind = w.u16({0, 1, 2});
    return w.mesh({{"POSITION", pos}}, ind, material);
}

}  // namespace mirt::test
