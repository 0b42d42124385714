// The renderer's interface stays light: including app/renderer/renderer.h
// brings in no window library, no GPU declarations, no save records and no
// other part of the application. The interface is included first, so the
// compile-time checks see exactly what it pulls in; the tests walk its
// quoted includes through the source tree.
#include "app/renderer/renderer.h"
#include "app/tests/support/header_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace mirt::save {
struct Save;
}  // namespace mirt::save

namespace mirt::save::json {
class Value;
}  // namespace mirt::save::json

namespace mirt::app::renderer {
struct RendererState;
}  // namespace mirt::app::renderer

namespace fs = std::filesystem;

namespace {

using namespace mirt::app;
using mirt::test::COMPLETE;

// The GPU layer's handles, the save tree, and the parts the interface only names.
static_assert(!COMPLETE<gpu::Buffer> && !COMPLETE<gpu::BindGroup>,
              "app/renderer/renderer.h brings in the GPU layer (app/gpu/gpu.h)");
static_assert(!COMPLETE<mirt::save::Save> && !COMPLETE<mirt::save::json::Value>,
              "app/renderer/renderer.h brings in the save tree");
static_assert(!COMPLETE<platform::Window> && !COMPLETE<hud::Hud>);
static_assert(!COMPLETE<renderer::RendererState> && !COMPLETE<renderer::RendererInit>);
static_assert(!COMPLETE<renderer::MeshKind> && !COMPLETE<renderer::FrameInput>);
static_assert(!COMPLETE<renderer::TexturedMeshDesc> && !COMPLETE<RgbaImage>);

// The source root: this file is app/tests/renderer_interface_test.cpp.
fs::path source_root() { return fs::path(__FILE__).parent_path().parent_path().parent_path(); }

struct Reached {
    std::set<std::string> quoted;  // project headers, root-relative
    std::set<std::string> angled;  // system and library headers
};

// Every header reachable from `start` through includes; quoted includes are
// root-relative paths and are followed, angled ones are only collected.
Reached reached_from(const fs::path& root, const std::string& start) {
    static const std::regex INCLUDE(R"(^\s*#\s*include\s*([<"])([^">]+)[">])");
    Reached out;
    std::vector<std::string> todo{start};
    while (!todo.empty()) {
        const std::string path = todo.back();
        todo.pop_back();
        if (!out.quoted.insert(path).second) continue;
        std::ifstream in(root / path);
        std::string line;
        while (std::getline(in, line)) {
            std::smatch m;
            if (!std::regex_search(line, m, INCLUDE)) continue;
            if (m[1] == "<") out.angled.insert(m[2]);
            else todo.push_back(m[2]);
        }
    }
    return out;
}

}  // namespace

// Besides itself and its light types, the interface reaches only the core
// library's headers (no window, GPU, file or save code there).
TEST(RendererInterface, ReachesNoOtherPartOfTheApplication) {
    const fs::path root = source_root();
    ASSERT_TRUE(fs::exists(root / "app/renderer/renderer.h")) << root;
    const Reached r = reached_from(root, "app/renderer/renderer.h");
    for (const std::string& h : r.quoted) {
        const bool own = h == "app/renderer/renderer.h" || h == "app/renderer/renderer_types.h";
        EXPECT_TRUE(own || h.starts_with("core/"))
            << h << " is reached from app/renderer/renderer.h";
    }
    for (const std::string& h : r.angled) {
        EXPECT_FALSE(h.starts_with("SDL")) << h << " is reached from app/renderer/renderer.h";
    }
}

// The walk sees through: the private state reaches the GPU declarations.
TEST(RendererInterface, StateHeaderReachesTheGpuDeclarations) {
    const Reached r = reached_from(source_root(), "app/renderer/renderer_state.h");
    EXPECT_TRUE(r.quoted.contains("app/gpu/gpu.h"));
    EXPECT_TRUE(r.quoted.contains("app/gpu/webgpu.h"));
    EXPECT_TRUE(r.quoted.contains("app/renderer/renderer.h"));
}
