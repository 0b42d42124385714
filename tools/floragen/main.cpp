// Writes the flora prototypes of the biome flora: "protos/flora.json" and one
// model per kind and level ("protos/proto.<kind>-a.glb", ".lod1.glb",
// ".lod2.glb") into the given folder.
//
//   mirt_floragen <out-dir>
//
// Trees and shrubs are generated trees (bark-coloured wood and textured leaf
// cards, thinned at the lower levels); moss, marram and driftwood are small
// vertex-coloured shapes. The same run always writes the same bytes.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/procmesh/shapes.h"
#include "core/procmesh/tree_gen.h"
#include "tools/glb/glb.h"

namespace {

namespace fs = std::filesystem;
namespace glb = mirt::tools::glb;
namespace tree_gen = mirt::core::procmesh::tree_gen;
using mirt::core::MeshData;
using mirt::core::Rgb;

constexpr Rgb BARK{0.23f, 0.17f, 0.11f};
constexpr Rgb MOSS{0.16f, 0.24f, 0.07f};
constexpr std::uint32_t MARRAM_ROOT = 0x6b7440;
constexpr std::uint32_t MARRAM_TIP = 0xd8cf8f;
constexpr std::uint32_t DRIFTWOOD = 0x9c8f7e;
// Leaf cards kept at levels 0, 1 and 2: every card, every third, every eighth.
constexpr std::uint32_t CARD_STRIDE[3] = {1, 3, 8};

// A kind drawn as a generated tree: species, seed and how it is scaled
// across (xz) and up (y).
struct TreeKind {
    std::uint32_t species;
    std::uint32_t seed;
    float across;
    float up;
};

struct Kind {
    const char* name;
    std::optional<TreeKind> tree;
    const char* crown_a;  // "kroon_srgb", or none
    const char* crown_b;
};

const Kind KINDS[] = {
    {"schermboom", TreeKind{0, 11, 0.75f, 0.5f}, "#c9c27a", "#e8dc9a"},
    {"droogboom", TreeKind{1, 12, 0.6f, 0.55f}, "#b8a872", "#d9c98a"},
    {"galerijboom", TreeKind{2, 13, 0.8f, 0.8f}, nullptr, nullptr},
    {"droogstruik", TreeKind{2, 14, 0.22f, 0.16f}, "#b5ad74", "#d6c98c"},
    {"naaldboom", TreeKind{3, 15, 1.0f, 1.0f}, nullptr, nullptr},
    {"naaldboom-klein", TreeKind{4, 16, 0.5f, 0.5f}, nullptr, nullptr},
    {"kruiphout", TreeKind{4, 17, 0.3f, 0.12f}, nullptr, nullptr},
    {"dwergstruik", TreeKind{0, 18, 0.12f, 0.08f}, nullptr, nullptr},
    {"mosplak", std::nullopt, nullptr, nullptr},
    {"helmpol", std::nullopt, nullptr, nullptr},
    {"duinstruik", TreeKind{2, 19, 0.2f, 0.13f}, "#a9b07a", "#c9c98e"},
    {"drijfhout", std::nullopt, nullptr, nullptr},
};

void scale(MeshData& mesh, float across, float up) {
    for (auto& v : mesh.vertices) {
        v.pos = {v.pos[0] * across, v.pos[1] * up, v.pos[2] * across};
    }
}

// Every `stride`-th leaf card (four vertices, six indices each).
MeshData thin_cards(const MeshData& cards, std::uint32_t stride) {
    if (stride <= 1) return cards;
    MeshData out;
    for (std::size_t card = 0; card * 6 + 5 < cards.indices.size(); card += stride) {
        const std::uint32_t first = cards.indices[card * 6];
        const std::uint32_t base = static_cast<std::uint32_t>(out.vertices.size());
        for (std::uint32_t k = 0; k < 4; ++k) out.vertices.push_back(cards.vertices[first + k]);
        for (std::size_t k = 0; k < 6; ++k) out.indices.push_back(cards.indices[card * 6 + k] - first + base);
    }
    return out;
}

glb::Document tree_document(const std::string& name, const TreeKind& t, int level) {
    tree_gen::GeneratedTree tree = tree_gen::generate_tree_meshes(t.species, t.seed);
    for (auto& v : tree.wood.vertices) v.color = {BARK[0] * v.color[0], BARK[1] * v.color[1], BARK[2] * v.color[2]};
    scale(tree.wood, t.across, t.up);
    MeshData leaves = thin_cards(tree.leaves, CARD_STRIDE[level]);
    scale(leaves, t.across, t.up);
    glb::Document doc;
    doc.images.push_back({name + "-blad", glb::encode_png(tree.foliage.pixels, tree.foliage.width, tree.foliage.height)});
    doc.materials.push_back({.name = "hout"});
    doc.materials.push_back({.name = "blad", .image = 0, .alpha_cutoff = tree_gen::LEAF_CUTOFF, .double_sided = true});
    glb::Mesh mesh{name, {}};
    mesh.primitives.push_back({std::move(tree.wood), 0});
    mesh.primitives.push_back({std::move(leaves), 1});
    doc.meshes.push_back(std::move(mesh));
    doc.nodes.push_back({.name = name, .mesh = 0});
    doc.roots = {0};
    return doc;
}

// The small shapes of moss patches, marram tufts and driftwood.
MeshData ground_cover_mesh(const std::string& kind) {
    using namespace mirt::core::procmesh;
    if (kind == "mosplak") return cap_disc_mesh(0.7f, 0.03f, 14, MOSS, true);
    if (kind == "helmpol") {
        MeshData tuft = grass_tuft_mesh(MARRAM_ROOT, MARRAM_TIP, {16, 4, 0.22f});
        scale(tuft, 1.6f, 2.2f);
        return tuft;
    }
    return rounded_box_mesh({1.1f, 0.12f, 0.16f}, 0.1f, DRIFTWOOD);
}

bool write_file(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!file) {
        std::fprintf(stderr, "%s: schrijven mislukt\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "gebruik: mirt_floragen <map>\n");
        return 2;
    }
    const fs::path dir = fs::path(argv[1]) / "protos";
    fs::create_directories(dir);
    std::string json = "{\"protos\": [";
    bool first = true;
    for (const Kind& k : KINDS) {
        const std::string name = std::string("proto.") + k.name + "-a";
        const char* suffixes[3] = {".glb", ".lod1.glb", ".lod2.glb"};
        for (int level = 0; level < (k.tree ? 3 : 1); ++level) {
            const glb::Document doc = k.tree ? tree_document(name, *k.tree, level)
                                             : glb::single_mesh_document(name, ground_cover_mesh(k.name));
            if (!write_file(dir / (name + suffixes[level]), glb::write_glb(doc))) return 1;
        }
        json += first ? "\n  " : ",\n  ";
        first = false;
        json += "{\"name\": \"" + name + "\"";
        if (k.crown_a) json += std::string(", \"kroon_srgb\": [\"") + k.crown_a + "\", \"" + k.crown_b + "\"]";
        json += "}";
    }
    json += "\n]}\n";
    return write_file(dir / "flora.json", std::vector<std::uint8_t>(json.begin(), json.end())) ? 0 : 1;
}
