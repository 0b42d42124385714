// Writes the procedural meshes as GLB files for viewing in any glTF viewer:
// every shape primitive, rover part, flight and sailing part and tree
// species, a row of one tree per species and a rover built from its parts.
//
//   mirt_meshdump <out-dir> [name ...]      (no name: all of them)
//   mirt_meshdump --list
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/procmesh/force_mesh.h"
#include "core/procmesh/rover_mesh.h"
#include "core/procmesh/shapes.h"
#include "core/procmesh/tree_gen.h"
#include "tools/glb/glb.h"
#include "tools/meshdump/rover_layout.h"

namespace {

using namespace mirt::core;
using namespace mirt::core::procmesh;
namespace glb = mirt::tools::glb;

constexpr Rgb STONE{0.45f, 0.42f, 0.4f};
constexpr std::array<const char*, 15> ROVER_KINDS{"bed",    "hood",    "cage",    "seat",    "passenger",
                                                  "lamp",   "wheel",   "motor",   "bumper",  "fender",
                                                  "chassis", "battery", "scanner", "thruster", "suspension"};
constexpr std::array<const char*, 7> FORCE_IDS{"wing", "tailwing", "fin", "jet", "propeller", "hull", "float"};
// The prototype names of the species, in species order.
constexpr std::array<const char*, 7> TREE_PROTOS{"boom", "boom2", "boom3", "den", "densneeuw", "oerwoud", "oerwoud2"};

// Adds one tree (wood and leaf cards, with the foliage image) as a mesh
// and a node at `x` along the row.
void add_tree(glb::Document& doc, std::uint32_t species, std::uint32_t seed, float x) {
    tree_gen::GeneratedTree tree = tree_gen::generate_tree_meshes(species, seed);
    const std::string name = std::string("tree-") + TREE_PROTOS[species];
    doc.images.push_back({name + "-foliage", glb::encode_png(tree.foliage.pixels, tree.foliage.width, tree.foliage.height)});
    const std::size_t bark = doc.materials.size();
    doc.materials.push_back({.name = name + "-bark", .roughness = 0.95f});
    doc.materials.push_back({.name = name + "-leaves",
                             .image = doc.images.size() - 1,
                             .alpha_cutoff = tree_gen::LEAF_CUTOFF,
                             .double_sided = true});
    glb::Mesh mesh{name, {}};
    mesh.primitives.push_back({std::move(tree.wood), bark});
    mesh.primitives.push_back({std::move(tree.leaves), bark + 1});
    doc.meshes.push_back(std::move(mesh));
    doc.nodes.push_back({.name = name, .mesh = doc.meshes.size() - 1, .translation = {x, 0.0f, 0.0f}});
    doc.roots.push_back(doc.nodes.size() - 1);
}

glb::Document tree_row() {
    glb::Document doc;
    doc.scene_name = "trees";
    for (std::uint32_t s = 0; s < 7; ++s) add_tree(doc, s, 1 + s, 22.0f * static_cast<float>(s));
    return doc;
}

// The rover of ROVER_LAYOUT, one node per placed part.
glb::Document rover() {
    glb::Document doc;
    doc.scene_name = "rover";
    doc.materials.push_back({.name = "vertex-colour", .roughness = 0.6f});
    for (const char* kind : ROVER_KINDS) doc.meshes.push_back({kind, {{*rover_part_mesh(kind), 0}}});
    const auto mesh_of = [](const char* kind) {
        for (std::size_t i = 0; i < ROVER_KINDS.size(); ++i) {
            if (std::string_view(ROVER_KINDS[i]) == kind) return i;
        }
        return std::size_t{0};
    };
    for (const mirt::tools::meshdump::PlacedPart& p : mirt::tools::meshdump::ROVER_LAYOUT) {
        glb::Node node{.name = p.kind, .mesh = mesh_of(p.kind), .translation = p.at};
        node.rotation = {0.0f, std::sin(p.yaw / 2.0f), 0.0f, std::cos(p.yaw / 2.0f)};
        node.scale = {p.scale, p.scale, p.scale};
        doc.nodes.push_back(std::move(node));
        doc.roots.push_back(doc.nodes.size() - 1);
    }
    return doc;
}

struct Entry {
    std::string name;
    std::function<glb::Document()> build;
};

std::vector<Entry> entries() {
    std::vector<Entry> out{
        {"cone", [] { return glb::single_mesh_document("cone", cone_mesh(0.5f, 1.5f, 16, STONE)); }},
        {"crystal-bicone", [] { return glb::single_mesh_document("crystal-bicone", crystal_bicone_mesh(0.4f, 1.0f)); }},
        {"rounded-box", [] { return glb::single_mesh_document("rounded-box", rounded_box_mesh({1.0f, 0.5f, 0.75f}, 0.15f, 0x7A8A99)); }},
        {"grass-tuft", [] { return glb::single_mesh_document("grass-tuft", grass_tuft_mesh(0x336622, 0xCCEE88, {12, 4, 0.2f})); }},
        {"cap-disc", [] { return glb::single_mesh_document("cap-disc", cap_disc_mesh(0.5f, 0.0f, 24, STONE, true)); }},
        {"closed-post", [] { return glb::single_mesh_document("closed-post", closed_post_mesh(STONE, {0.8f, 0.1f, 0.1f})); }},
        {"reservoir-water-disc", [] { return glb::single_mesh_document("water-reservoir-spiegel", reservoir_water_disc_mesh()); }},
        {"trees", tree_row},
        {"rover", rover},
    };
    for (const char* kind : ROVER_KINDS) {
        const std::string name = std::string("rover-") + kind;
        out.push_back({name, [name, kind] { return glb::single_mesh_document(name, *rover_part_mesh(kind)); }});
    }
    for (const char* id : FORCE_IDS) {
        const std::string name = std::string("force-") + id;
        out.push_back({name, [name, id] { return glb::single_mesh_document(name, *force_part_mesh(id, {1.0f, 1.0f, 1.0f})); }});
    }
    for (std::uint32_t s = 0; s < 7; ++s) {
        out.push_back({std::string("tree-") + TREE_PROTOS[s], [s] {
                           glb::Document doc;
                           add_tree(doc, s, 1, 0.0f);
                           return doc;
                       }});
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<Entry> all = entries();
    if (argc == 2 && std::string_view(argv[1]) == "--list") {
        for (const Entry& e : all) std::printf("%s\n", e.name.c_str());
        return 0;
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: mirt_meshdump <out-dir> [name ...] | --list\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::vector<const Entry*> chosen;
    for (int i = 2; i < argc; ++i) {
        const Entry* found = nullptr;
        for (const Entry& e : all) {
            if (e.name == argv[i]) found = &e;
        }
        if (found == nullptr) {
            std::fprintf(stderr, "unknown mesh %s (see --list)\n", argv[i]);
            return 2;
        }
        chosen.push_back(found);
    }
    if (chosen.empty()) {
        for (const Entry& e : all) chosen.push_back(&e);
    }
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    for (const Entry* e : chosen) {
        const std::vector<std::uint8_t> bytes = glb::write_glb(e->build());
        const std::filesystem::path path = dir / (e->name + ".glb");
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("%s (%zu bytes)\n", path.c_str(), bytes.size());
    }
    return 0;
}
