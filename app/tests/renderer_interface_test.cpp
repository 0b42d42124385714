// The renderer's interface stays light: including app/renderer/renderer.h
// brings in no window layer, no GPU declarations, no save records and no
// other part of the application. The interface is included first, so the
// compile-time checks below see exactly what it pulls in; the tests walk
// its quoted includes through the source tree.

#include "app/renderer/renderer.h"

#if defined(SDL_h_) || defined(SDL_stdinc_h_)
#error "app/renderer/renderer.h pulls in SDL"
#endif

#include <type_traits>

// The GPU declarations leave no macro behind. Qualified lookup looks into a
// namespace nominated by a using-directive only when the name is not
// declared in the namespace itself, so these stand-ins are what it finds
// unless the real declarations are visible.
namespace interface_probe {
struct Absent {};
inline constexpr Absent wgpuDeviceCreateBuffer{};  // app/gpu/webgpu.h
struct Instance {};                                // app/gpu/gpu.h
}  // namespace interface_probe

using namespace interface_probe;
namespace mirt::app::gpu {
using namespace ::interface_probe;
}

static_assert(std::is_same_v<decltype(::wgpuDeviceCreateBuffer), const interface_probe::Absent>,
              "app/renderer/renderer.h pulls in the GPU declarations (app/gpu/webgpu.h)");
static_assert(std::is_same_v<mirt::app::gpu::Instance, interface_probe::Instance>,
              "app/renderer/renderer.h pulls in the GPU layer (app/gpu/gpu.h)");

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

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
