#pragma once
// Shader module assembly: which WGSL files make up each module, the shared
// prelude, the single-sample rewrite of the screen passes, and the creation
// of the modules.
//
// WGSL has no include mechanism, so a module's text is built here: the
// prelude, one line feed, then the module's own files laid end to end. The
// WGSL files are embedded in the executable under "shaders/<file>"; a
// module gains a material by listing its file in the table in shaders.cpp.
//
// [SECTION] Module table
// [SECTION] Text assembly
// [SECTION] Module creation

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "app/gpu/gpu.h"

namespace mirt::app::renderer {

// ============================================================================
// [SECTION] Module table
// ============================================================================

// In the order of creation; SeaIce is made later, during pipeline creation.
enum class ModuleId : std::uint8_t {
    Basis,
    Skinned,
    Sky,
    Rain,
    Grass,
    Water,
    Particles,
    Fire,
    Godrays,
    Ocean,
    Underwater,
    Ssr,
    TempleHaze,
    OrbitAtmos,
    Fern,
    Insect,
    Shadow,
    SeaIce,
    Count,
};
inline constexpr std::size_t MODULE_COUNT = static_cast<std::size_t>(ModuleId::Count);

enum class Prelude : std::uint8_t {
    Full,       // the diagnostic line, the tree and snow functions, common.wgsl
    TreeSnow,   // standalone: the diagnostic line and the tree and snow functions only
};

struct ModuleDef {
    ModuleId id;
    std::string_view label;
    Prelude prelude;
    // Screen passes that read the scene depth as multisampled: rewritten by
    // msaa_patch_wgsl before the prelude is put in front.
    bool msaa_patch;
    // Embedded file names, laid end to end.
    std::span<const std::string_view> sources;
};

// Every module, indexed by ModuleId.
std::span<const ModuleDef> module_defs();
const ModuleDef& module_def(ModuleId id);

// ============================================================================
// [SECTION] Text assembly
// ============================================================================

// First line of the prelude and of every standalone module: the compiler's
// uniformity analysis is stricter than the shaders need.
inline constexpr std::string_view DIAGNOSTIC_LINE = "diagnostic(off, derivative_uniformity);\n";

// Embedded file names of the tree and snow functions (shared by the prelude
// and the standalone shadow module) and of the prelude proper.
std::span<const std::string_view> tree_snow_sources();
std::span<const std::string_view> common_sources();

// Embedded files laid end to end; a file that does not end in a line feed
// gets one before the next. A missing file stops the program.
std::string join_sources(std::span<const std::string_view> names);

// The shared prelude: the diagnostic line, the tree and snow functions,
// common.wgsl.
std::string prelude_text();

// The module's own files before any rewrite.
std::string module_source(ModuleId id);

// The text that is compiled: prelude + "\n" + source (the source first
// rewritten for the sample count when the module reads the scene depth);
// the standalone shadow module is the diagnostic line, the tree and snow
// functions and its own files.
std::string assemble_module(ModuleId id, std::uint32_t sample_count);

// Screen passes are written for a multisampled scene depth. With more than
// one sample the text comes back unchanged; otherwise, in this order and
// each everywhere: "texture_depth_multisampled_2d" -> "texture_depth_2d",
// "textureNumSamples(depth_tex)" -> "1u", "textureNumSamples(depth)" -> "1u".
std::string msaa_patch_wgsl(std::uint32_t sample_count, std::string_view source);

// ============================================================================
// [SECTION] Module creation
// ============================================================================

struct ShaderModules {
    std::array<gpu::ShaderModule, MODULE_COUNT> modules;

    // Null until the module is created.
    WGPUShaderModule get(ModuleId id) const {
        return modules[static_cast<std::size_t>(id)].get();
    }
};

// Compiles one module under its label. A module the compiler rejects stops
// the program with the compiler's message.
gpu::ShaderModule create_module(WGPUDevice device, ModuleId id, std::uint32_t sample_count);

// Every module except SeaIce, in table order (the sample count decides the
// depth type of the six screen passes). SeaIce is made by create_pipelines.
ShaderModules create_shader_modules(WGPUDevice device, std::uint32_t sample_count);

}  // namespace mirt::app::renderer
