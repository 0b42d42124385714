// The GLB model loader, its node markers, the node queries and the upload of
// a model's static meshes.
//
// [SECTION] Matrices
// [SECTION] Container and document
// [SECTION] Accessors
// [SECTION] Node table
// [SECTION] Materials and images
// [SECTION] Markers
// [SECTION] Primitives
// [SECTION] Skeleton and clips
// [SECTION] Emitter sockets
// [SECTION] load_gltf_model
// [SECTION] Filters
// [SECTION] Node queries and upload
#include "app/gltf_load.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <limits>
#include <map>
#include <utility>

#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#define TINYGLTF_NO_FS
#include <tiny_gltf.h>

#include <nlohmann/json.hpp>

#include "app/renderer/mesh_registry.h"
#include "app/renderer/renderer.h"

namespace mirt::app {

namespace {

using core::Mat4;
using core::MeshData;
using core::MeshVertex;
using Vec3 = std::array<float, 3>;
using Quat = std::array<float, 4>;  // x, y, z, w

// ============================================================================
// [SECTION] Matrices
// ============================================================================

Mat4 mul(const Mat4& a, const Mat4& b) {
    Mat4 r;
    for (int c = 0; c < 4; ++c) {
        for (int row = 0; row < 4; ++row) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k) s += a.at(k, row) * b.at(c, k);
            r.at(c, row) = s;
        }
    }
    return r;
}

// translation × rotation × scale.
Mat4 trs_matrix(const Vec3& t, const Quat& q, const Vec3& s) {
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    const float r00 = 1.0f - 2.0f * (y * y + z * z), r01 = 2.0f * (x * y - z * w),
                r02 = 2.0f * (x * z + y * w);
    const float r10 = 2.0f * (x * y + z * w), r11 = 1.0f - 2.0f * (x * x + z * z),
                r12 = 2.0f * (y * z - x * w);
    const float r20 = 2.0f * (x * z - y * w), r21 = 2.0f * (y * z + x * w),
                r22 = 1.0f - 2.0f * (x * x + y * y);
    Mat4 m;
    m.at(0, 0) = r00 * s[0]; m.at(0, 1) = r10 * s[0]; m.at(0, 2) = r20 * s[0]; m.at(0, 3) = 0.0f;
    m.at(1, 0) = r01 * s[1]; m.at(1, 1) = r11 * s[1]; m.at(1, 2) = r21 * s[1]; m.at(1, 3) = 0.0f;
    m.at(2, 0) = r02 * s[2]; m.at(2, 1) = r12 * s[2]; m.at(2, 2) = r22 * s[2]; m.at(2, 3) = 0.0f;
    m.at(3, 0) = t[0];       m.at(3, 1) = t[1];       m.at(3, 2) = t[2];       m.at(3, 3) = 1.0f;
    return m;
}

Vec3 column(const Mat4& m, int c) { return {m.at(c, 0), m.at(c, 1), m.at(c, 2)}; }

float length(const Vec3& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

float det3(const Mat4& m) {
    return m.at(0, 0) * (m.at(1, 1) * m.at(2, 2) - m.at(2, 1) * m.at(1, 2)) -
           m.at(1, 0) * (m.at(0, 1) * m.at(2, 2) - m.at(2, 1) * m.at(0, 2)) +
           m.at(2, 0) * (m.at(0, 1) * m.at(1, 2) - m.at(1, 1) * m.at(0, 2));
}

// Trace-based rotation matrix → quaternion.
Quat quat_from_rotation(float m00, float m01, float m02, float m10, float m11, float m12, float m20,
                        float m21, float m22) {
    const float trace = m00 + m11 + m22;
    Quat q{};
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q;
}

struct Trs {
    Vec3 translation{};
    Quat rotation{0.0f, 0.0f, 0.0f, 1.0f};
    Vec3 scale{1.0f, 1.0f, 1.0f};
};

// A node matrix split into translation, rotation and scale; a mirrored
// matrix takes the sign on x, a zero axis keeps the identity rotation.
Trs decompose(const Mat4& m) {
    Trs out;
    out.translation = column(m, 3);
    float sx = length(column(m, 0));
    const float sy = length(column(m, 1));
    const float sz = length(column(m, 2));
    if (det3(m) < 0.0f) sx = -sx;
    out.scale = {sx, sy, sz};
    if (sx == 0.0f || sy == 0.0f || sz == 0.0f || !std::isfinite(sx * sy * sz)) return out;
    out.rotation = quat_from_rotation(m.at(0, 0) / sx, m.at(1, 0) / sy, m.at(2, 0) / sz,
                                      m.at(0, 1) / sx, m.at(1, 1) / sy, m.at(2, 1) / sz,
                                      m.at(0, 2) / sx, m.at(1, 2) / sy, m.at(2, 2) / sz);
    return out;
}

Trs node_local_trs(const tinygltf::Node& node) {
    if (node.matrix.size() == 16) {
        Mat4 m;
        for (std::size_t i = 0; i < 16; ++i) m.m[i] = static_cast<float>(node.matrix[i]);
        return decompose(m);
    }
    Trs out;
    if (node.translation.size() == 3) {
        for (std::size_t i = 0; i < 3; ++i) out.translation[i] = static_cast<float>(node.translation[i]);
    }
    if (node.rotation.size() == 4) {
        for (std::size_t i = 0; i < 4; ++i) out.rotation[i] = static_cast<float>(node.rotation[i]);
    }
    if (node.scale.size() == 3) {
        for (std::size_t i = 0; i < 3; ++i) out.scale[i] = static_cast<float>(node.scale[i]);
    }
    return out;
}

Vec3 transform_point(const Mat4& m, const Vec3& p) {
    return {m.at(0, 0) * p[0] + m.at(1, 0) * p[1] + m.at(2, 0) * p[2] + m.at(3, 0),
            m.at(0, 1) * p[0] + m.at(1, 1) * p[1] + m.at(2, 1) * p[2] + m.at(3, 1),
            m.at(0, 2) * p[0] + m.at(1, 2) * p[1] + m.at(2, 2) * p[2] + m.at(3, 2)};
}

Vec3 transform_dir(const Mat4& m, const Vec3& v) {
    return {m.at(0, 0) * v[0] + m.at(1, 0) * v[1] + m.at(2, 0) * v[2],
            m.at(0, 1) * v[0] + m.at(1, 1) * v[1] + m.at(2, 1) * v[2],
            m.at(0, 2) * v[0] + m.at(1, 2) * v[1] + m.at(2, 2) * v[2]};
}

// ============================================================================
// [SECTION] Container and document
// ============================================================================

constexpr std::uint32_t GLB_MAGIC = 0x46546C67;  // "glTF"
constexpr std::uint32_t CHUNK_JSON = 0x4E4F534A;
constexpr std::uint32_t CHUNK_BIN = 0x004E4942;

std::uint32_t le32(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

struct Container {
    std::span<const std::uint8_t> json;
    bool has_bin = false;
};

// The GLB frame checked before the reader sees it, so that a lying length
// never makes it read past the bytes.
core::Result<Container> read_container(std::span<const std::uint8_t> b) {
    if (b.size() < 20) return core::Err("glb: Too short data size for glTF Binary.");
    if (le32(b, 0) != GLB_MAGIC) return core::Err("glb: Invalid magic.");
    if (le32(b, 4) != 2) return core::Err("glb: Unsupported glTF binary version.");
    const std::uint64_t total = le32(b, 8);
    if (total > b.size() || total < 20) return core::Err("glb: Invalid glTF binary.");
    const std::uint64_t json_len = le32(b, 12);
    if (le32(b, 16) != CHUNK_JSON || 20 + json_len > total || json_len == 0) {
        return core::Err("glb: Invalid glTF binary.");
    }
    Container c;
    c.json = b.subspan(20, static_cast<std::size_t>(json_len));
    // The binary chunk follows the JSON chunk directly (the writer pads the
    // JSON), where the reader looks for it too.
    const std::uint64_t at = 20 + json_len;
    if (at + 8 <= total) {
        const std::uint64_t bin_len = le32(b, static_cast<std::size_t>(at));
        const std::uint32_t type = le32(b, static_cast<std::size_t>(at + 4));
        if (type == CHUNK_BIN) {
            if (at + 8 + bin_len > total) return core::Err("glb: Invalid glTF binary.");
            c.has_bin = true;
        }
    }
    return c;
}

// Keeps an image's file bytes; decoding happens on demand through the
// load's cache. Images by URI never reach it (no file access).
bool keep_image_bytes(tinygltf::Image* image, const int, std::string*, std::string*, int, int,
                      const unsigned char* bytes, int size, void*) {
    image->image.assign(bytes, bytes + std::max(size, 0));
    image->width = -1;  // raw file bytes, not pixels
    return true;
}

core::Result<tinygltf::Model> parse_document(std::span<const std::uint8_t> bytes) {
    if (bytes.size() > std::numeric_limits<unsigned int>::max()) {
        return core::Err("glb: Invalid glTF binary.");
    }
    tinygltf::TinyGLTF loader;
    loader.SetImageLoader(keep_image_bytes, nullptr);
    tinygltf::Model model;
    std::string err;
    std::string warn;
    if (!loader.LoadBinaryFromMemory(&model, &err, &warn, bytes.data(),
                                     static_cast<unsigned int>(bytes.size()))) {
        while (!err.empty() && (err.back() == '\n' || err.back() == ' ')) err.pop_back();
        return core::Err("glb: " + (err.empty() ? std::string("parse failed") : err));
    }
    return model;
}

core::Result<tinygltf::Model> open_glb(std::span<const std::uint8_t> bytes) {
    core::Result<Container> frame = read_container(bytes);
    if (!frame) return core::Err(frame.error());
    const nlohmann::json doc = nlohmann::json::parse(frame->json.begin(), frame->json.end(),
                                                     nullptr, false);
    if (!doc.is_discarded() && doc.is_object()) {
        if (!frame->has_bin) return core::Err("glb zonder binaire blob");
        const auto buffers = doc.find("buffers");
        if (buffers != doc.end() && buffers->is_array()) {
            for (const nlohmann::json& buf : *buffers) {
                if (buf.is_object() && buf.contains("uri")) {
                    return core::Err("externe buffers niet ondersteund");
                }
            }
        }
    }
    return parse_document(bytes);
}

// ============================================================================
// [SECTION] Accessors
// ============================================================================

int component_count(int type) {
    switch (type) {
        case TINYGLTF_TYPE_SCALAR: return 1;
        case TINYGLTF_TYPE_VEC2: return 2;
        case TINYGLTF_TYPE_VEC3: return 3;
        case TINYGLTF_TYPE_VEC4: return 4;
        case TINYGLTF_TYPE_MAT2: return 4;
        case TINYGLTF_TYPE_MAT3: return 9;
        case TINYGLTF_TYPE_MAT4: return 16;
        default: return 0;
    }
}

int component_size(int ctype) {
    switch (ctype) {
        case TINYGLTF_COMPONENT_TYPE_BYTE:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return 1;
        case TINYGLTF_COMPONENT_TYPE_SHORT:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: return 2;
        case TINYGLTF_COMPONENT_TYPE_INT:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
        case TINYGLTF_COMPONENT_TYPE_FLOAT: return 4;
        default: return 0;
    }
}

// Values an accessor without a buffer view may describe (all of them zero
// apart from its sparse entries).
constexpr std::size_t MAX_VIEWLESS_VALUES = std::size_t{1} << 24;

// One component as a double, converted by the glTF rules when normalised.
double read_component(const std::uint8_t* p, int ctype, bool normalized) {
    switch (ctype) {
        case TINYGLTF_COMPONENT_TYPE_BYTE: {
            const auto v = static_cast<std::int8_t>(*p);
            return normalized ? std::fmax(v / 127.0, -1.0) : v;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return normalized ? *p / 255.0 : *p;
        case TINYGLTF_COMPONENT_TYPE_SHORT: {
            std::int16_t v;
            std::memcpy(&v, p, 2);
            return normalized ? std::fmax(v / 32767.0, -1.0) : v;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            std::uint16_t v;
            std::memcpy(&v, p, 2);
            return normalized ? v / 65535.0 : v;
        }
        case TINYGLTF_COMPONENT_TYPE_INT: {
            std::int32_t v;
            std::memcpy(&v, p, 4);
            return v;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
            std::uint32_t v;
            std::memcpy(&v, p, 4);
            return v;
        }
        case TINYGLTF_COMPONENT_TYPE_FLOAT: {
            float v;
            std::memcpy(&v, p, 4);
            return v;
        }
        default: return 0.0;
    }
}

// The checked bytes of a buffer view.
core::Result<std::span<const std::uint8_t>> view_bytes(const tinygltf::Model& m, int view_index) {
    if (view_index < 0 || static_cast<std::size_t>(view_index) >= m.bufferViews.size()) {
        return core::Err("glb: bufferView " + std::to_string(view_index) + " bestaat niet");
    }
    const tinygltf::BufferView& v = m.bufferViews[static_cast<std::size_t>(view_index)];
    if (v.buffer < 0 || static_cast<std::size_t>(v.buffer) >= m.buffers.size()) {
        return core::Err("glb: buffer " + std::to_string(v.buffer) + " bestaat niet");
    }
    const std::vector<unsigned char>& data = m.buffers[static_cast<std::size_t>(v.buffer)].data;
    const std::uint64_t end = std::uint64_t{v.byteOffset} + v.byteLength;
    if (end > data.size() || end < v.byteOffset) {
        return core::Err("glb: bufferView " + std::to_string(view_index) + " valt buiten zijn buffer");
    }
    return std::span<const std::uint8_t>(data.data() + v.byteOffset, v.byteLength);
}

// Every element of accessor `index`, `comps` values each, sparse entries
// applied; integers normalised when the accessor says so or `normalize` is
// set. Out-of-range reads fail with a "glb: " text.
core::Result<std::vector<double>> read_accessor(const tinygltf::Model& m, int index,
                                                bool normalize = false) {
    if (index < 0 || static_cast<std::size_t>(index) >= m.accessors.size()) {
        return core::Err("glb: accessor " + std::to_string(index) + " bestaat niet");
    }
    const tinygltf::Accessor& a = m.accessors[static_cast<std::size_t>(index)];
    const int comps = component_count(a.type);
    const int csize = component_size(a.componentType);
    const std::string bad = "glb: accessor " + std::to_string(index) + " valt buiten zijn buffer";
    if (comps == 0 || csize == 0) return core::Err("glb: accessor " + std::to_string(index) + " heeft een onbekend type");
    const bool norm = normalize || a.normalized;
    const std::uint64_t elem = static_cast<std::uint64_t>(comps) * static_cast<std::uint64_t>(csize);
    std::vector<double> out;
    if (a.bufferView >= 0) {
        core::Result<std::span<const std::uint8_t>> bytes = view_bytes(m, a.bufferView);
        if (!bytes) return core::Err(bytes.error());
        const std::uint64_t stride =
            m.bufferViews[static_cast<std::size_t>(a.bufferView)].byteStride != 0
                ? m.bufferViews[static_cast<std::size_t>(a.bufferView)].byteStride
                : elem;
        if (a.count > 0) {
            // Each factor is bounded first, so the end cannot wrap around.
            if (a.byteOffset > bytes->size() || (a.count > 1 && stride > bytes->size())) return core::Err(bad);
            const std::uint64_t last = std::uint64_t{a.byteOffset} + stride * (a.count - 1) + elem;
            if (a.count > bytes->size() || last > bytes->size()) return core::Err(bad);
        }
        out.resize(a.count * static_cast<std::size_t>(comps));
        for (std::size_t i = 0; i < a.count; ++i) {
            const std::uint8_t* p = bytes->data() + a.byteOffset + i * stride;
            for (int c = 0; c < comps; ++c) {
                out[i * static_cast<std::size_t>(comps) + static_cast<std::size_t>(c)] =
                    read_component(p + c * csize, a.componentType, norm);
            }
        }
    } else {
        // Without a view every element is zero (until sparse values land);
        // the count alone must not make the loader allocate without bound.
        if (a.count > MAX_VIEWLESS_VALUES / static_cast<std::size_t>(comps)) return core::Err(bad);
        out.assign(a.count * static_cast<std::size_t>(comps), 0.0);
    }
    if (a.sparse.isSparse && a.sparse.count > 0) {
        const auto n = static_cast<std::size_t>(a.sparse.count);
        core::Result<std::span<const std::uint8_t>> ib = view_bytes(m, a.sparse.indices.bufferView);
        if (!ib) return core::Err(ib.error());
        core::Result<std::span<const std::uint8_t>> vb = view_bytes(m, a.sparse.values.bufferView);
        if (!vb) return core::Err(vb.error());
        const int isize = component_size(a.sparse.indices.componentType);
        if (isize == 0 || a.sparse.indices.byteOffset < 0 || a.sparse.values.byteOffset < 0) return core::Err(bad);
        const std::uint64_t ioff = static_cast<std::uint64_t>(a.sparse.indices.byteOffset);
        const std::uint64_t voff = static_cast<std::uint64_t>(a.sparse.values.byteOffset);
        if (ioff + n * static_cast<std::uint64_t>(isize) > ib->size() || voff + n * elem > vb->size()) {
            return core::Err(bad);
        }
        for (std::size_t k = 0; k < n; ++k) {
            const auto target = static_cast<std::uint64_t>(
                read_component(ib->data() + ioff + k * static_cast<std::size_t>(isize),
                               a.sparse.indices.componentType, false));
            if (target >= a.count) return core::Err(bad);
            const std::uint8_t* p = vb->data() + voff + k * elem;
            for (int c = 0; c < comps; ++c) {
                out[target * static_cast<std::size_t>(comps) + static_cast<std::size_t>(c)] =
                    read_component(p + c * csize, a.componentType, norm);
            }
        }
    }
    return out;
}

std::size_t accessor_count(const tinygltf::Model& m, int index) {
    return m.accessors[static_cast<std::size_t>(index)].count;
}

// ============================================================================
// [SECTION] Node table
// ============================================================================

struct NodeTable {
    std::vector<std::uint32_t> order;                 // traversal position → file index
    std::vector<std::uint32_t> position;              // file index → traversal position
    std::vector<std::optional<std::uint32_t>> parent;  // by traversal position
    std::vector<Trs> local;                           // by traversal position
    std::vector<Mat4> model;                          // by traversal position
};

// Parents from the children lists (the later parent in file order wins),
// then depth first over the roots in file order.
core::Result<NodeTable> build_node_table(const tinygltf::Model& m) {
    const std::size_t n = m.nodes.size();
    std::vector<std::optional<std::uint32_t>> file_parent(n);
    for (std::size_t i = 0; i < n; ++i) {
        for (int c : m.nodes[i].children) {
            if (c < 0 || static_cast<std::size_t>(c) >= n) {
                return core::Err("glb: node " + std::to_string(i) + " heeft een onbekend kind");
            }
            file_parent[static_cast<std::size_t>(c)] = static_cast<std::uint32_t>(i);
        }
    }
    NodeTable t;
    t.position.assign(n, std::numeric_limits<std::uint32_t>::max());
    std::vector<std::uint32_t> stack;
    for (std::size_t root = 0; root < n; ++root) {
        if (file_parent[root]) continue;
        stack.push_back(static_cast<std::uint32_t>(root));
        while (!stack.empty()) {
            const std::uint32_t f = stack.back();
            stack.pop_back();
            t.position[f] = static_cast<std::uint32_t>(t.order.size());
            t.order.push_back(f);
            const std::vector<int>& kids = m.nodes[f].children;
            for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
                const auto c = static_cast<std::uint32_t>(*it);
                // A child listed twice, or by another parent too, is visited
                // once, under the parent that won.
                if (file_parent[c] == f && t.position[c] == std::numeric_limits<std::uint32_t>::max() &&
                    std::find(stack.begin(), stack.end(), c) == stack.end()) {
                    stack.push_back(c);
                }
            }
        }
    }
    if (t.order.size() != n) return core::Err("glb: de knopen vormen een kring");
    t.parent.resize(n);
    t.local.resize(n);
    t.model.resize(n);
    for (std::size_t p = 0; p < n; ++p) {
        const std::uint32_t f = t.order[p];
        if (file_parent[f]) t.parent[p] = t.position[*file_parent[f]];
        t.local[p] = node_local_trs(m.nodes[f]);
        const Trs& l = t.local[p];
        const Mat4 local = trs_matrix(l.translation, l.rotation, l.scale);
        t.model[p] = t.parent[p] ? mul(t.model[*t.parent[p]], local) : local;
    }
    return t;
}

// ============================================================================
// [SECTION] Materials and images
// ============================================================================

// Decodes each glTF image at most once per load.
class ImageCache {
public:
    explicit ImageCache(const tinygltf::Model& m) : m_(m) {}

    std::shared_ptr<const RgbaImage> get(int index) {
        if (index < 0 || static_cast<std::size_t>(index) >= m_.images.size()) return nullptr;
        auto [it, fresh] = cache_.try_emplace(index);
        if (!fresh) return it->second;
        const tinygltf::Image& img = m_.images[static_cast<std::size_t>(index)];
        if (img.width == -1 && !img.image.empty()) {
            core::Result<RgbaImage> decoded = decode_image_rgba8(img.image);
            if (decoded) it->second = std::make_shared<const RgbaImage>(std::move(*decoded));
        }
        return it->second;
    }

private:
    const tinygltf::Model& m_;
    std::map<int, std::shared_ptr<const RgbaImage>> cache_;
};

const tinygltf::Material DEFAULT_MATERIAL{};

const tinygltf::Material& material_of(const tinygltf::Model& m, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= m.materials.size()) return DEFAULT_MATERIAL;
    return m.materials[static_cast<std::size_t>(index)];
}

// The decoded base-colour image of a material; null without one.
std::shared_ptr<const RgbaImage> base_image(const tinygltf::Model& m, const tinygltf::Material& mat,
                                            ImageCache& cache) {
    const int tex = mat.pbrMetallicRoughness.baseColorTexture.index;
    if (tex < 0 || static_cast<std::size_t>(tex) >= m.textures.size()) return nullptr;
    return cache.get(m.textures[static_cast<std::size_t>(tex)].source);
}

Vec3 base_factor(const tinygltf::Material& mat) {
    const std::vector<double>& f = mat.pbrMetallicRoughness.baseColorFactor;
    if (f.size() < 3) return {1.0f, 1.0f, 1.0f};
    return {static_cast<float>(f[0]), static_cast<float>(f[1]), static_cast<float>(f[2])};
}

bool glows(const tinygltf::Material& mat) {
    float top = 0.0f;
    for (double e : mat.emissiveFactor) top = std::fmax(top, static_cast<float>(e));
    return top > 0.01f;
}

float srgb_to_linear(float c) {
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

// The linear average over every 37th pixel; white without a usable image.
Vec3 average_colour(const RgbaImage* image) {
    if (image == nullptr) return {1.0f, 1.0f, 1.0f};
    const std::size_t pixels = image->pixels.size() / 4;
    if (pixels == 0) return {1.0f, 1.0f, 1.0f};
    float sum[3] = {0.0f, 0.0f, 0.0f};
    std::size_t count = 0;
    for (std::size_t p = 0; p < pixels; p += 37) {
        for (std::size_t c = 0; c < 3; ++c) {
            sum[c] += srgb_to_linear(static_cast<float>(image->pixels[p * 4 + c]) / 255.0f);
        }
        ++count;
    }
    const auto n = static_cast<float>(count);
    return {sum[0] / n, sum[1] / n, sum[2] / n};
}

struct SurfaceKind {
    std::string_view name;
    float first;
    float second;
};

constexpr SurfaceKind SURFACE_KINDS[] = {
    {"mud", 0.05f, 0.85f},       {"ribs", 0.035f, 0.65f},     {"char", 0.04f, 0.75f},
    {"tech", 0.03f, 0.6f},       {"yard", 0.015f, 0.9f},      {"bark", 0.035f, 0.85f},
    {"moss", 0.045f, 0.95f},     {"alloy", 0.012f, 0.3f},     {"frame", 0.06f, 0.5f},
    {"paint", 0.012f, 0.4f},     {"stone", 0.035f, 0.9f},     {"ceramic", 0.025f, 0.55f},
    {"service", 0.045f, 0.48f},  {"plating", 0.022f, 0.45f},  {"lacquer", 0.012f, 0.35f},
    {"riveted", 0.03f, 0.55f},   {"grating", 0.05f, 0.6f},    {"lagging", 0.02f, 0.35f},
    {"capskin", 0.01f, 0.45f},   {"formwork", 0.025f, 0.85f}, {"bulkhead", 0.055f, 0.5f},
    {"endgrain", 0.03f, 0.85f},  {"splinter", 0.04f, 0.85f},  {"corrugated", 0.06f, 0.45f},
};

constexpr std::string_view SURFACE_PREFIX = "MirtRodaSurface:";

const SurfaceKind* surface_of(std::string_view material) {
    if (!material.starts_with(SURFACE_PREFIX)) return nullptr;
    const std::string_view kind = material.substr(SURFACE_PREFIX.size());
    for (const SurfaceKind& s : SURFACE_KINDS) {
        if (s.name == kind) return &s;
    }
    return nullptr;
}

// Shader effect codes carried in uv by special material names.
struct UvRule {
    std::string_view material;
    std::array<float, 2> root;
    bool textured_too;  // the textured part takes the code instead of TEXCOORD_0
};

constexpr UvRule UV_RULES[] = {
    {"MirtRodaLight", {-3072.0f, 2.5f}, false},
    {"MirtRodaInterior", {-3500.0f, 0.0f}, true},
    {"MirtRodaSoftLight", {-3072.0f, 0.8f}, true},
    {"MirtColonyAlloy", {-2061.0f, 0.36f}, false},
    {"MirtColonyLight", {-2062.0f, 0.0f}, false},
    {"MirtColonyCeramic", {-2060.0f, 0.48f}, false},
};

const UvRule* uv_rule_of(std::string_view material) {
    for (const UvRule& r : UV_RULES) {
        if (r.material == material) return &r;
    }
    return nullptr;
}

// ============================================================================
// [SECTION] Markers
// ============================================================================

constexpr std::string_view LIGHT_PREFIX = "MirtRodaLightSocket:";
constexpr std::string_view INTERIOR_NODE = "MirtRodaInterior:vizidazoz-v1";
constexpr std::string_view ANIMATED_NODE = "MirtRodaAnimated";
constexpr std::string_view INDUSTRIAL_NODE = "MirtRodaIndustrial";
constexpr std::string_view IMPOSTOR_IMAGE = "MirtRodaImpostor";
constexpr float INDUSTRIAL_VALUE = 0.45f;

struct LightSocket {
    Vec3 color{};
    double range = 0.0;
    double intensity = 0.0;
};

std::optional<double> number_of(const tinygltf::Value& v) {
    if (!v.IsNumber()) return std::nullopt;
    return v.GetNumberAsDouble();
}

// A `Socket` in object or array form.
std::optional<LightSocket> read_light_socket(const tinygltf::Value& v) {
    const tinygltf::Value* color = nullptr;
    const tinygltf::Value* range = nullptr;
    const tinygltf::Value* intensity = nullptr;
    if (v.IsObject()) {
        if (!v.Has("color") || !v.Has("range") || !v.Has("intensity")) return std::nullopt;
        color = &v.Get("color");
        range = &v.Get("range");
        intensity = &v.Get("intensity");
    } else if (v.IsArray() && v.ArrayLen() == 3) {
        color = &v.Get(0);
        range = &v.Get(1);
        intensity = &v.Get(2);
    } else {
        return std::nullopt;
    }
    if (!color->IsArray() || color->ArrayLen() != 3) return std::nullopt;
    LightSocket s;
    for (int i = 0; i < 3; ++i) {
        const std::optional<double> c = number_of(color->Get(i));
        if (!c) return std::nullopt;
        s.color[static_cast<std::size_t>(i)] = static_cast<float>(*c);
    }
    const std::optional<double> r = number_of(*range);
    const std::optional<double> k = number_of(*intensity);
    if (!r || !k) return std::nullopt;
    s.range = *r;
    s.intensity = *k;
    return s;
}

// The `Extra` record: {"rodaLight": Socket} or [Socket].
std::optional<LightSocket> read_light_extras(const tinygltf::Value& extras) {
    if (extras.IsObject()) {
        if (!extras.Has("rodaLight")) return std::nullopt;
        return read_light_socket(extras.Get("rodaLight"));
    }
    if (extras.IsArray() && extras.ArrayLen() == 1) return read_light_socket(extras.Get(0));
    return std::nullopt;
}

void light_marker(const tinygltf::Node& node, const Mat4& model_matrix, GltfModel& out) {
    if (node.name.size() < LIGHT_PREFIX.size() || !std::string_view(node.name).starts_with(LIGHT_PREFIX)) return;
    if (out.lights.size() >= MAX_MODEL_LIGHTS) return;
    const std::optional<LightSocket> s = read_light_extras(node.extras);
    if (!s) return;
    const auto range = static_cast<float>(s->range);
    const auto intensity = static_cast<float>(s->intensity);
    if (!std::isfinite(s->color[0]) || !std::isfinite(s->color[1]) || !std::isfinite(s->color[2]) ||
        !std::isfinite(range) || !std::isfinite(intensity)) {
        return;
    }
    renderer::PointLight light;
    light.kind = 0;
    const Vec3 p = column(model_matrix, 3);
    light.position = {p[0], p[1], p[2]};
    light.colour = {std::clamp(s->color[0], 0.0f, 1.0f), std::clamp(s->color[1], 0.0f, 1.0f),
                    std::clamp(s->color[2], 0.0f, 1.0f)};
    light.range = std::clamp(range, 0.1f, 12.0f);
    light.intensity = std::clamp(intensity, 0.0f, 8.0f);
    light.casts_shadow = false;
    out.lights.push_back(light);
}

Vec3 unit_or(const Vec3& v, const Vec3& fallback) {
    const float len = length(v);
    if (!(len > 0.0f) || !std::isfinite(len)) return fallback;
    return {v[0] / len, v[1] / len, v[2] / len};
}

void socket_marker(const tinygltf::Node& node, const Mat4& m, GltfModel& out) {
    const std::optional<EmitterKind> kind = emitter_kind_of(node.name);
    if (!kind) return;
    const Vec3 up = unit_or(column(m, 1), {0.0f, 1.0f, 0.0f});
    const Vec3 forward = unit_or(column(m, 2), {0.0f, 0.0f, 1.0f});
    const float det = det3(m);
    float scale = length(column(m, 0));
    if (std::isnan(det)) {
        scale = std::numeric_limits<float>::quiet_NaN();
    } else if (det < 0.0f) {
        scale = -scale;
    }
    out.sockets.push_back(emitter_socket_from_node(node.name, *kind, column(m, 3), up, forward, scale));
}

// ============================================================================
// [SECTION] Primitives
// ============================================================================

struct Flags {
    bool animated = false;
    bool industrial = false;
};

// The anim pivot of a node: itself or the nearest ancestor whose name is at
// least five bytes, begins "anim_" and does not contain ".mesh".
std::optional<std::uint32_t> anim_pivot(const tinygltf::Model& m, const NodeTable& t, std::uint32_t pos) {
    std::optional<std::uint32_t> at = pos;
    while (at) {
        const std::string& name = m.nodes[t.order[*at]].name;
        if (name.size() >= 5 && name.starts_with("anim_") && name.find(".mesh") == std::string::npos) {
            return at;
        }
        at = t.parent[*at];
    }
    return std::nullopt;
}

// The attributes of one triangle-list primitive as the loader reads them.
struct Attributes {
    std::vector<double> pos, normal, uv, color, joints, weights;
    int color_comps = 3;
    std::vector<std::uint32_t> indices;
    std::size_t count = 0;
};

const int* attribute(const tinygltf::Primitive& p, const char* name) {
    const auto it = p.attributes.find(name);
    return it == p.attributes.end() ? nullptr : &it->second;
}

// Reads an optional attribute; it is left empty when absent or of another
// element count than the positions.
core::Result<void> read_optional(const tinygltf::Model& m, const tinygltf::Primitive& prim,
                                 const char* name, std::size_t count, bool normalize,
                                 std::vector<double>& out) {
    const int* idx = attribute(prim, name);
    if (idx == nullptr) return {};
    core::Result<std::vector<double>> v = read_accessor(m, *idx, normalize);
    if (!v) return core::Err(v.error());
    if (accessor_count(m, *idx) == count) out = std::move(*v);
    return {};
}

core::Result<Attributes> read_attributes(const tinygltf::Model& m, const tinygltf::Primitive& prim,
                                         bool skinned) {
    Attributes a;
    const int* pos = attribute(prim, "POSITION");
    if (pos == nullptr) return core::Err("primitive zonder posities");
    core::Result<std::vector<double>> p = read_accessor(m, *pos);
    if (!p) return core::Err(p.error());  // also an accessor that does not exist
    if (component_count(m.accessors[static_cast<std::size_t>(*pos)].type) != 3) {
        return core::Err("glb: POSITION is geen VEC3");
    }
    a.pos = std::move(*p);
    a.count = a.pos.size() / 3;
    const auto comps_ok = [&](const char* name, int want) {
        const int* idx = attribute(prim, name);
        return idx == nullptr || *idx < 0 || static_cast<std::size_t>(*idx) >= m.accessors.size() ||
               component_count(m.accessors[static_cast<std::size_t>(*idx)].type) == want;
    };
    if (comps_ok("NORMAL", 3)) {
        if (auto r = read_optional(m, prim, "NORMAL", a.count, false, a.normal); !r) return core::Err(r.error());
    }
    if (comps_ok("TEXCOORD_0", 2)) {
        if (auto r = read_optional(m, prim, "TEXCOORD_0", a.count, true, a.uv); !r) return core::Err(r.error());
    }
    if (const int* c = attribute(prim, "COLOR_0"); c != nullptr && *c >= 0 &&
                                                   static_cast<std::size_t>(*c) < m.accessors.size()) {
        const int comps = component_count(m.accessors[static_cast<std::size_t>(*c)].type);
        if (comps == 3 || comps == 4) {
            a.color_comps = comps;
            if (auto r = read_optional(m, prim, "COLOR_0", a.count, true, a.color); !r) return core::Err(r.error());
        }
    }
    if (skinned) {
        if (comps_ok("JOINTS_0", 4)) {
            if (auto r = read_optional(m, prim, "JOINTS_0", a.count, false, a.joints); !r) return core::Err(r.error());
        }
        if (comps_ok("WEIGHTS_0", 4)) {
            if (auto r = read_optional(m, prim, "WEIGHTS_0", a.count, true, a.weights); !r) return core::Err(r.error());
        }
    }
    if (prim.indices >= 0) {
        if (static_cast<std::size_t>(prim.indices) >= m.accessors.size()) {
            return core::Err("glb: accessor " + std::to_string(prim.indices) + " bestaat niet");
        }
        const tinygltf::Accessor& ia = m.accessors[static_cast<std::size_t>(prim.indices)];
        if ((ia.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
             ia.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
             ia.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT) ||
            ia.type != TINYGLTF_TYPE_SCALAR) {
            return core::Err("glb: ongeldige indexaccessor");
        }
        core::Result<std::vector<double>> ind = read_accessor(m, prim.indices);
        if (!ind) return core::Err(ind.error());
        a.indices.reserve(ind->size());
        for (double v : *ind) {
            if (v >= static_cast<double>(a.count)) return core::Err("glb: index buiten bereik");
            a.indices.push_back(static_cast<std::uint32_t>(v));
        }
    } else {
        if (a.count > std::numeric_limits<std::uint32_t>::max()) return core::Err("glb: te veel hoekpunten");
        a.indices.resize(a.count);
        for (std::size_t i = 0; i < a.count; ++i) a.indices[i] = static_cast<std::uint32_t>(i);
    }
    return a;
}

Vec3 vec3_at(const std::vector<double>& v, std::size_t i, const Vec3& fallback) {
    if (v.empty()) return fallback;
    return {static_cast<float>(v[i * 3]), static_cast<float>(v[i * 3 + 1]), static_cast<float>(v[i * 3 + 2])};
}

Vec3 vertex_colour(const Attributes& a, std::size_t i, const Vec3& factor) {
    if (a.color.empty()) return factor;
    const auto base = i * static_cast<std::size_t>(a.color_comps);
    return {static_cast<float>(a.color[base]) * factor[0], static_cast<float>(a.color[base + 1]) * factor[1],
            static_cast<float>(a.color[base + 2]) * factor[2]};
}

std::array<float, 2> texcoord(const Attributes& a, std::size_t i) {
    if (a.uv.empty()) return {0.0f, 0.0f};
    return {static_cast<float>(a.uv[i * 2]), static_cast<float>(a.uv[i * 2 + 1])};
}

Mat4 normal_matrix(const Mat4& m) { return core::transpose(core::inverse(m)); }

void append_indices(std::vector<std::uint32_t>& dst, const std::vector<std::uint32_t>& src, std::size_t base) {
    dst.reserve(dst.size() + src.size());
    for (std::uint32_t i : src) dst.push_back(i + static_cast<std::uint32_t>(base));
}

// Bakes the primitive's vertices by `m` into `mesh`, each vertex colour
// multiplied by `tint`, uvs from `uv_at`.
template <class Uv>
void bake_into(MeshData& mesh, const Attributes& a, const Mat4& m, const Vec3& factor, const Vec3& tint,
               Uv uv_at) {
    const Mat4 nm = normal_matrix(m);
    const std::size_t base = mesh.vertices.size();
    mesh.vertices.reserve(base + a.count);
    for (std::size_t i = 0; i < a.count; ++i) {
        MeshVertex v;
        v.pos = transform_point(m, vec3_at(a.pos, i, {}));
        v.normal = core::normalize_or_zero(transform_dir(nm, vec3_at(a.normal, i, {0.0f, 1.0f, 0.0f})));
        const Vec3 c = vertex_colour(a, i, factor);
        v.color = {c[0] * tint[0], c[1] * tint[1], c[2] * tint[2]};
        v.uv = uv_at(i);
        mesh.vertices.push_back(v);
    }
    append_indices(mesh.indices, a.indices, base);
}

constexpr Vec3 NO_TINT{1.0f, 1.0f, 1.0f};

struct WalkState {
    const tinygltf::Model& m;
    const NodeTable& t;
    ImageCache& images;
    Flags flags;
    GltfModel& out;
    std::optional<int> skin;                // the first noted skin
    std::optional<std::uint32_t> skin_node;  // its node's traversal position
};

core::Result<void> add_primitive(WalkState& s, std::uint32_t pos, const tinygltf::Node& node,
                                 const tinygltf::Primitive& prim) {
    if (prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != -1) return {};
    const bool skinned = node.skin >= 0;
    core::Result<Attributes> read = read_attributes(s.m, prim, skinned);
    if (!read) return core::Err(read.error());
    const Attributes& a = *read;
    const tinygltf::Material& mat = material_of(s.m, prim.material);
    const Vec3 factor = base_factor(mat);

    if (skinned) {
        std::optional<core::SkinnedMeshData>& dst = glows(mat) ? s.out.skinned_glow : s.out.skinned;
        if (!dst) dst.emplace();
        const std::size_t base = dst->vertices.size();
        for (std::size_t i = 0; i < a.count; ++i) {
            core::SkinnedVertex v;
            v.pos = vec3_at(a.pos, i, {});
            v.normal = vec3_at(a.normal, i, {0.0f, 1.0f, 0.0f});
            v.color = vertex_colour(a, i, factor);
            if (!a.joints.empty()) {
                for (std::size_t k = 0; k < 4; ++k) v.joint_ids[k] = static_cast<std::uint32_t>(a.joints[i * 4 + k]);
            }
            if (!a.weights.empty()) {
                for (std::size_t k = 0; k < 4; ++k) v.weights[k] = static_cast<float>(a.weights[i * 4 + k]);
            } else {
                v.weights = {1.0f, 0.0f, 0.0f, 0.0f};
            }
            dst->vertices.push_back(v);
        }
        append_indices(dst->indices, a.indices, base);
        return {};
    }

    const Mat4& model = s.t.model[pos];
    if (s.flags.animated) {
        if (const std::optional<std::uint32_t> pivot = anim_pivot(s.m, s.t, pos)) {
            const std::string& name = s.m.nodes[s.t.order[*pivot]].name;
            auto part = std::find_if(s.out.parts.begin(), s.out.parts.end(),
                                     [&](const AnimPart& p) { return p.name == name; });
            if (part == s.out.parts.end()) {
                s.out.parts.push_back(AnimPart{{}, s.t.model[*pivot], name});
                part = s.out.parts.end() - 1;
            }
            const Mat4 r = mul(core::inverse(part->pivot), model);
            const std::shared_ptr<const RgbaImage> image = base_image(s.m, mat, s.images);
            const bool light = mat.name == "MirtRodaLight";
            bake_into(part->mesh, a, r, factor, average_colour(image.get()), [light](std::size_t) {
                return light ? std::array<float, 2>{-3072.0f, 2.5f} : std::array<float, 2>{0.0f, 0.0f};
            });
            return {};
        }
    }

    const UvRule* rule = uv_rule_of(mat.name);
    if (std::shared_ptr<const RgbaImage> image = base_image(s.m, mat, s.images)) {
        TexturedPart part;
        part.alpha_test = mat.alphaMode == "MASK" || mat.alphaMode == "BLEND";
        part.alpha_cutoff = mat.alphaMode == "MASK" ? static_cast<float>(mat.alphaCutoff) : 0.5f;
        part.image = std::move(image);
        if (const SurfaceKind* kind = surface_of(mat.name)) {
            part.has_surface = true;
            part.surface = {kind->first, kind->second};
        }
        part.industrial = s.flags.industrial ? INDUSTRIAL_VALUE : 0.0f;
        part.double_sided = mat.doubleSided;
        const bool coded = rule != nullptr && rule->textured_too;
        bake_into(part.mesh, a, model, factor, NO_TINT,
                  [&](std::size_t i) { return coded ? rule->root : texcoord(a, i); });
        s.out.textured.push_back(std::move(part));
        return {};
    }
    // "MirtRodaWindow" would take per-vertex window codes here; until that
    // routine exists its vertices keep TEXCOORD_0.
    bake_into(s.out.mesh, a, model, factor, NO_TINT,
              [&](std::size_t i) { return rule != nullptr ? rule->root : texcoord(a, i); });
    return {};
}

// ============================================================================
// [SECTION] Skeleton and clips
// ============================================================================

Skeleton build_skeleton(const tinygltf::Model& m, const NodeTable& t, int skin_index, std::uint32_t skin_node) {
    Skeleton sk;
    sk.bones.reserve(t.order.size());
    for (std::size_t p = 0; p < t.order.size(); ++p) {
        const Trs& l = t.local[p];
        sk.bones.push_back(Bone{m.nodes[t.order[p]].name, t.parent[p], l.rotation, l.translation, l.scale});
    }
    sk.mesh_bone = skin_node;
    const tinygltf::Skin& skin = m.skins[static_cast<std::size_t>(skin_index)];
    for (int j : skin.joints) {
        if (j >= 0 && static_cast<std::size_t>(j) < t.position.size()) {
            sk.joints.push_back(t.position[static_cast<std::size_t>(j)]);
        }
    }
    bool read = false;
    if (skin.inverseBindMatrices >= 0 && static_cast<std::size_t>(skin.inverseBindMatrices) < m.accessors.size() &&
        m.accessors[static_cast<std::size_t>(skin.inverseBindMatrices)].type == TINYGLTF_TYPE_MAT4 &&
        accessor_count(m, skin.inverseBindMatrices) == sk.joints.size()) {
        if (core::Result<std::vector<double>> v = read_accessor(m, skin.inverseBindMatrices)) {
            for (std::size_t j = 0; j < sk.joints.size(); ++j) {
                Mat4 ib;
                for (std::size_t k = 0; k < 16; ++k) ib.m[k] = static_cast<float>((*v)[j * 16 + k]);
                sk.inverse_bind.push_back(ib);
            }
            read = true;
        }
    }
    if (!read) sk.inverse_bind.assign(sk.joints.size(), Mat4{});
    return sk;
}

core::Result<AnimClip> read_clip(const tinygltf::Model& m, const NodeTable& t, const tinygltf::Animation& anim) {
    AnimClip clip;
    clip.name = anim.name;
    for (const tinygltf::AnimationChannel& ch : anim.channels) {
        if (ch.sampler < 0 || static_cast<std::size_t>(ch.sampler) >= anim.samplers.size()) {
            return core::Err("animatie zonder tijden");
        }
        const tinygltf::AnimationSampler& sampler = anim.samplers[static_cast<std::size_t>(ch.sampler)];
        core::Result<std::vector<double>> times = read_accessor(m, sampler.input);
        if (!times) return core::Err("animatie zonder tijden");
        core::Result<std::vector<double>> values = read_accessor(m, sampler.output, true);
        if (!values) return core::Err("animatie zonder waarden");
        if (!times->empty()) {
            const auto last = static_cast<float>(times->back());
            if (std::isfinite(last)) clip.duration = std::fmax(clip.duration, last);
        }
        AnimChannel out;
        if (ch.target_path == "translation") {
            out.path = ChannelPath::Translation;
        } else if (ch.target_path == "rotation") {
            out.path = ChannelPath::Rotation;
        } else if (ch.target_path == "scale") {
            out.path = ChannelPath::Scale;
        } else {
            continue;  // morph weights
        }
        if (ch.target_node < 0 || static_cast<std::size_t>(ch.target_node) >= t.position.size()) continue;
        out.target = t.position[static_cast<std::size_t>(ch.target_node)];
        const std::size_t width = out.path == ChannelPath::Rotation ? 4 : 3;
        for (double v : *times) out.times.push_back(static_cast<float>(v));
        for (std::size_t i = 0; i + width <= values->size(); i += width) {
            std::array<float, 4> key{};
            for (std::size_t k = 0; k < width; ++k) key[k] = static_cast<float>((*values)[i + k]);
            out.keys.push_back(key);
        }
        clip.channels.push_back(std::move(out));
    }
    return clip;
}

}  // namespace

// ============================================================================
// [SECTION] Emitter sockets
// ============================================================================

namespace {

struct EmitterKeyword {
    std::string_view word;
    EmitterKind kind;
};

constexpr EmitterKeyword EMITTER_KEYWORDS[] = {
    {"emit_smoke", EmitterKind::Smoke}, {"emit_steam", EmitterKind::Steam},
    {"emit_sparks", EmitterKind::Sparks}, {"emit_glow", EmitterKind::Glow},
    {"dock", EmitterKind::Dock},        {"door", EmitterKind::Door},
    {"anim_spin", EmitterKind::Spin},   {"anim_crane", EmitterKind::Crane},
    {"anim_belt", EmitterKind::Belt},
};

bool ascii_iequal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

}  // namespace

std::optional<EmitterKind> emitter_kind_of(std::string_view name) {
    for (const EmitterKeyword& k : EMITTER_KEYWORDS) {
        if (name.size() < k.word.size() || !ascii_iequal(name.substr(0, k.word.size()), k.word)) continue;
        if (name.size() == k.word.size()) return k.kind;
        const char next = name[k.word.size()];
        if (next == '-' || next == '.' || next == '_') return k.kind;
    }
    return std::nullopt;
}

TabelRij emitter_socket_from_node(std::string_view name, EmitterKind kind, std::array<float, 3> pos,
                                  std::array<float, 3> up, std::array<float, 3> forward,
                                  float signed_scale) {
    TabelRij row;
    row.name = std::string(name);
    row.pos = pos;
    row.dir = kind == EmitterKind::Dock ? std::array<float, 3>{-forward[0], -forward[1], -forward[2]} : up;
    row.strength = std::isfinite(signed_scale) && signed_scale > 0.0f ? std::fmin(signed_scale, 8.0f) : 1.0f;
    row.stack = 0;
    row.kind = kind;
    return row;
}

// ============================================================================
// [SECTION] load_gltf_model
// ============================================================================

core::Result<GltfModel> load_gltf_model(std::span<const std::uint8_t> bytes, const NodeFilter& keep) {
    core::Result<tinygltf::Model> parsed = open_glb(bytes);
    if (!parsed) return core::Err(parsed.error());
    const tinygltf::Model& m = *parsed;
    core::Result<NodeTable> table = build_node_table(m);
    if (!table) return core::Err(table.error());
    const NodeTable& t = *table;

    GltfModel out;
    ImageCache images(m);
    Flags flags;
    for (const tinygltf::Node& node : m.nodes) {
        if (node.name == INTERIOR_NODE) out.has_interior = true;
        if (node.name == ANIMATED_NODE) flags.animated = true;
        if (node.name == INDUSTRIAL_NODE) flags.industrial = true;
    }
    for (std::size_t i = 0; i < m.images.size(); ++i) {
        if (m.images[i].name != IMPOSTOR_IMAGE) continue;
        std::shared_ptr<const RgbaImage> img = images.get(static_cast<int>(i));
        if (img && img->width == IMPOSTOR_WIDTH && img->height == IMPOSTOR_HEIGHT) out.impostor = std::move(img);
        break;
    }

    WalkState s{m, t, images, flags, out, std::nullopt, std::nullopt};
    std::vector<std::string> ancestors;
    for (std::uint32_t pos = 0; pos < t.order.size(); ++pos) {
        const tinygltf::Node& node = m.nodes[t.order[pos]];
        ancestors.clear();
        for (std::optional<std::uint32_t> up = t.parent[pos]; up; up = t.parent[*up]) {
            ancestors.push_back(m.nodes[t.order[*up]].name);
        }
        if (keep && !keep(node.name, ancestors)) continue;
        light_marker(node, t.model[pos], out);
        if (node.mesh < 0) {
            socket_marker(node, t.model[pos], out);
            continue;
        }
        if (static_cast<std::size_t>(node.mesh) >= m.meshes.size()) {
            return core::Err("glb: mesh " + std::to_string(node.mesh) + " bestaat niet");
        }
        if (node.skin >= 0) {
            if (static_cast<std::size_t>(node.skin) >= m.skins.size()) {
                return core::Err("glb: skin " + std::to_string(node.skin) + " bestaat niet");
            }
            if (!s.skin) {
                s.skin = node.skin;
                s.skin_node = pos;
                if (!out.skinned) out.skinned.emplace();
            }
        }
        for (const tinygltf::Primitive& prim : m.meshes[static_cast<std::size_t>(node.mesh)].primitives) {
            if (core::Result<void> r = add_primitive(s, pos, node, prim); !r) return core::Err(r.error());
        }
    }
    if (out.skinned_glow && out.skinned_glow->indices.empty()) out.skinned_glow.reset();
    if (s.skin) out.skeleton = build_skeleton(m, t, *s.skin, *s.skin_node);
    for (const tinygltf::Animation& anim : m.animations) {
        core::Result<AnimClip> clip = read_clip(m, t, anim);
        if (!clip) return core::Err(clip.error());
        out.clips.push_back(std::move(*clip));
    }
    return out;
}

// ============================================================================
// [SECTION] Filters
// ============================================================================

NodeFilter drop_prefixes(std::vector<std::string> prefixes) {
    return [prefixes = std::move(prefixes)](std::string_view name, std::span<const std::string>) {
        for (const std::string& p : prefixes) {
            if (name.starts_with(p)) return false;
        }
        return true;
    };
}

namespace {

bool in_anim_subtree(std::string_view name, std::span<const std::string> ancestors) {
    if (name.starts_with("anim_")) return true;
    return std::any_of(ancestors.begin(), ancestors.end(),
                       [](const std::string& a) { return a.starts_with("anim_"); });
}

}  // namespace

NodeFilter static_filter() {
    return [](std::string_view name, std::span<const std::string> ancestors) {
        return !in_anim_subtree(name, ancestors);
    };
}

NodeFilter moving_filter() { return in_anim_subtree; }

// ============================================================================
// [SECTION] Node queries and upload
// ============================================================================

namespace {

// The document alone, without the binary-chunk and buffer checks.
std::optional<tinygltf::Model> parse_for_nodes(std::span<const std::uint8_t> bytes) {
    if (!read_container(bytes)) return std::nullopt;
    core::Result<tinygltf::Model> m = parse_document(bytes);
    if (!m) return std::nullopt;
    return std::move(*m);
}

}  // namespace

std::optional<std::array<float, 3>> gltf_node_position(std::span<const std::uint8_t> bytes,
                                                       std::string_view name) {
    const std::optional<tinygltf::Model> m = parse_for_nodes(bytes);
    if (!m) return std::nullopt;
    const std::size_t n = m->nodes.size();
    std::vector<std::optional<std::size_t>> parent(n);
    for (std::size_t i = 0; i < n; ++i) {
        for (int c : m->nodes[i].children) {
            if (c >= 0 && static_cast<std::size_t>(c) < n) parent[static_cast<std::size_t>(c)] = i;
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (m->nodes[i].name != name) continue;
        Mat4 acc;
        std::optional<std::size_t> at = i;
        // A cycle in the parents is cut after as many steps as there are nodes.
        for (std::size_t steps = 0; at && steps <= n; ++steps) {
            const Trs l = node_local_trs(m->nodes[*at]);
            acc = mul(trs_matrix(l.translation, l.rotation, l.scale), acc);
            at = parent[*at];
        }
        return column(acc, 3);
    }
    return std::nullopt;
}

std::vector<std::string> glb_node_names(std::span<const std::uint8_t> bytes) {
    std::vector<std::string> out;
    const std::optional<tinygltf::Model> m = parse_for_nodes(bytes);
    if (!m) return out;
    for (const tinygltf::Node& node : m->nodes) {
        if (!node.name.empty()) out.push_back(node.name);
    }
    return out;
}

std::vector<std::uint64_t> upload_model_meshes(renderer::Renderer& renderer, const GltfModel& model,
                                               std::span<const core::InstanceData> instances,
                                               std::string_view label) {
    std::vector<std::uint64_t> handles;
    if (!model.mesh.indices.empty()) {
        handles.push_back(renderer.add_instanced_mesh(model.mesh, instances, label));
    }
    for (const TexturedPart& part : model.textured) {
        if (part.mesh.indices.empty()) continue;
        renderer::TexturedMeshDesc desc;
        desc.mesh = part.mesh;
        if (part.alpha_test) desc.alpha_cutoff = part.alpha_cutoff;
        desc.image = part.image;
        if (part.has_surface) desc.city_surface = std::make_pair(part.surface[0], part.surface[1]);
        desc.weathering = part.industrial;
        handles.push_back(renderer.add_textured_mesh(desc, instances, label));
    }
    return handles;
}

}  // namespace mirt::app
