// Shader module assembly: the module table, the prelude, the screen-pass
// rewrite and module creation.
#include "app/renderer/shaders.h"

#include <string>

#include "core/base/embedded.h"
#include "core/base/panic.h"

namespace mirt::app::renderer {

namespace {

// ============================================================================
// [SECTION] Module table
// ============================================================================

// A module's files are laid end to end in the listed order. A module whose
// list is still empty compiles as the prelude alone.
constexpr std::span<const std::string_view> NO_FILES{};

// The tree and snow functions: first in the prelude, and shared with the
// standalone shadow module so that casters bend and grow snow alike.
constexpr std::string_view TREE_SNOW_FILES[] = {"shaders/trees.wgsl"};
constexpr std::string_view COMMON_FILES[] = {"shaders/common.wgsl", "shaders/lighting.wgsl",
                                             "shaders/atmosphere.wgsl",
                                             "shaders/surface_light.wgsl",
                                             "shaders/weather_light.wgsl"};
constexpr std::string_view SHADOW_FILES[] = {"shaders/shadow.wgsl"};
constexpr std::string_view BASIS_FILES[] = {"shaders/basis.wgsl", "shaders/terrain.wgsl",
                                            "shaders/terrain_layers.wgsl", "shaders/rock.wgsl",
                                            "shaders/moon.wgsl"};
constexpr std::string_view SKINNED_FILES[] = {"shaders/face_paint.wgsl", "shaders/wet_figures.wgsl",
                                               "shaders/skinned.wgsl"};
constexpr std::string_view GRASS_FILES[] = {"shaders/grass.wgsl"};
constexpr std::string_view SKY_FILES[] = {"shaders/sky.wgsl"};
constexpr std::string_view WATER_FILES[] = {"shaders/water_below.wgsl", "shaders/water.wgsl"};
constexpr std::string_view OCEAN_FILES[] = {"shaders/water_below.wgsl", "shaders/ocean.wgsl"};
constexpr std::string_view SEA_ICE_FILES[] = {"shaders/sea_ice.wgsl"};
constexpr std::string_view ORBIT_FILES[] = {"shaders/sky.wgsl", "shaders/orbit.wgsl"};
constexpr std::string_view PARTICLES_FILES[] = {"shaders/particles.wgsl"};
constexpr std::string_view FIRE_FILES[] = {"shaders/fire.wgsl"};

constexpr ModuleDef MODULES[] = {
    {ModuleId::Basis, "basis", Prelude::Full, false, BASIS_FILES},
    {ModuleId::Skinned, "skinned", Prelude::Full, false, SKINNED_FILES},
    {ModuleId::Sky, "sky", Prelude::Full, false, SKY_FILES},
    {ModuleId::Rain, "rain", Prelude::Full, false, NO_FILES},
    {ModuleId::Grass, "grass", Prelude::Full, false, GRASS_FILES},
    {ModuleId::Water, "water", Prelude::Full, false, WATER_FILES},
    {ModuleId::Particles, "particles", Prelude::Full, false, PARTICLES_FILES},
    {ModuleId::Fire, "fire", Prelude::Full, false, FIRE_FILES},
    {ModuleId::Godrays, "godrays", Prelude::Full, true, NO_FILES},
    {ModuleId::Ocean, "ocean", Prelude::Full, true, OCEAN_FILES},
    {ModuleId::Underwater, "underwater", Prelude::Full, true, NO_FILES},
    {ModuleId::Ssr, "ssr", Prelude::Full, true, NO_FILES},
    {ModuleId::TempleHaze, "temple-haze", Prelude::Full, true, NO_FILES},
    // The sky files come first; the rewrite covers both parts.
    {ModuleId::OrbitAtmos, "orbit-atmos", Prelude::Full, true, ORBIT_FILES},
    {ModuleId::Fern, "fern", Prelude::Full, false, NO_FILES},
    {ModuleId::Insect, "insect", Prelude::Full, false, NO_FILES},
    {ModuleId::Shadow, "shadow", Prelude::TreeSnow, false, SHADOW_FILES},
    {ModuleId::SeaIce, "sea-ice", Prelude::Full, false, SEA_ICE_FILES},
};
static_assert(std::size(MODULES) == MODULE_COUNT);

constexpr bool modules_in_id_order() {
    for (std::size_t i = 0; i < std::size(MODULES); ++i) {
        if (static_cast<std::size_t>(MODULES[i].id) != i) return false;
    }
    return true;
}
static_assert(modules_in_id_order());

void replace_all(std::string& text, std::string_view from, std::string_view to) {
    std::size_t at = 0;
    while ((at = text.find(from, at)) != std::string::npos) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
}

// Appends embedded files; a file that does not end in a line feed gets one
// before the next piece.
void append_files(std::string& text, std::span<const std::string_view> names) {
    for (std::string_view name : names) {
        const auto bytes = embedded::find(name);
        if (!bytes) mirt::panic("shader source " + std::string(name) + " is not embedded");
        if (!text.empty() && text.back() != '\n') text += '\n';
        text.append(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    }
}

std::string assemble(const ModuleDef& def, const std::string& prelude,
                     std::uint32_t sample_count) {
    std::string source = join_sources(def.sources);
    if (def.msaa_patch) source = msaa_patch_wgsl(sample_count, source);
    if (def.prelude == Prelude::TreeSnow) {
        std::string text(DIAGNOSTIC_LINE);
        append_files(text, tree_snow_sources());
        if (!source.empty() && text.back() != '\n') text += '\n';
        text += source;
        return text;
    }
    std::string text;
    text.reserve(prelude.size() + 1 + source.size());
    text += prelude;
    text += '\n';
    text += source;
    return text;
}

}  // namespace

std::span<const ModuleDef> module_defs() { return MODULES; }

const ModuleDef& module_def(ModuleId id) { return MODULES[static_cast<std::size_t>(id)]; }

// ============================================================================
// [SECTION] Text assembly
// ============================================================================

std::span<const std::string_view> tree_snow_sources() { return TREE_SNOW_FILES; }

std::span<const std::string_view> common_sources() { return COMMON_FILES; }

std::string join_sources(std::span<const std::string_view> names) {
    std::string text;
    append_files(text, names);
    return text;
}

std::string prelude_text() {
    std::string text(DIAGNOSTIC_LINE);
    append_files(text, tree_snow_sources());
    append_files(text, common_sources());
    return text;
}

std::string module_source(ModuleId id) { return join_sources(module_def(id).sources); }

std::string assemble_module(ModuleId id, std::uint32_t sample_count) {
    const ModuleDef& def = module_def(id);
    return assemble(def, def.prelude == Prelude::Full ? prelude_text() : std::string(),
                    sample_count);
}

std::string msaa_patch_wgsl(std::uint32_t sample_count, std::string_view source) {
    std::string text(source);
    if (sample_count > 1) return text;
    replace_all(text, "texture_depth_multisampled_2d", "texture_depth_2d");
    replace_all(text, "textureNumSamples(depth_tex)", "1u");
    replace_all(text, "textureNumSamples(depth)", "1u");
    return text;
}

// ============================================================================
// [SECTION] Module creation
// ============================================================================

gpu::ShaderModule create_module(WGPUDevice device, ModuleId id, std::uint32_t sample_count) {
    return gpu::create_wgsl_module(device, module_def(id).label,
                                   assemble_module(id, sample_count));
}

ShaderModules create_shader_modules(WGPUDevice device, std::uint32_t sample_count) {
    const std::string prelude = prelude_text();
    ShaderModules modules;
    for (const ModuleDef& def : MODULES) {
        if (def.id == ModuleId::SeaIce) continue;
        modules.modules[static_cast<std::size_t>(def.id)] =
            gpu::create_wgsl_module(device, def.label, assemble(def, prelude, sample_count));
    }
    return modules;
}

}  // namespace mirt::app::renderer
