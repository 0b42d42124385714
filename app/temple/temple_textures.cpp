// Temple stone textures and the registration of stone meshes.
#include "app/temple/temple_textures.h"

#include <algorithm>
#include <vector>

#include "app/asset.h"
#include "app/renderer/renderer.h"
#include "app/renderer/renderer_state.h"
#include "core/mesh_data.h"

namespace mirt::app::temple {

using core::temple::TempleSurface;

namespace {

constexpr std::uint32_t PANEL_SIDE = 128;
constexpr std::uint32_t SEAM_WIDTH = 2;

// Relief depths by surface: sand style, core style, every other style.
constexpr float DEPTHS[core::temple::SURFACE_COUNT][3] = {
    {0.06f, 0.42f, 0.14f},  {0.08f, 0.065f, 0.08f}, {0.05f, 0.065f, 0.05f}, {0.035f, 0.065f, 0.035f},
    {0.08f, 0.065f, 0.08f}, {0.06f, 0.065f, 0.06f}, {0.12f, 0.065f, 0.12f}, {0.06f, 0.065f, 0.06f},
    {0.0f, 0.0f, 0.0f},     {0.0f, 0.0f, 0.0f},     {0.1f, 0.065f, 0.1f},
};

constexpr float DRIFT_SAND[core::temple::SURFACE_COUNT] = {0.8f, 1.0f, 0.6f, 0.45f, 0.0f, 0.6f,
                                                           0.8f, 0.45f, 0.0f, 0.0f, 0.0f};

}  // namespace

RgbaImage panel_surface_image(TempleSurface surface) {
    std::uint8_t seam = 196;
    std::uint8_t panel = 236;
    if (surface == TempleSurface::Glow) {
        seam = 255;
        panel = 255;
    } else if (surface == TempleSurface::Dark) {
        seam = 90;
        panel = 70;
    }
    RgbaImage image;
    image.width = PANEL_SIDE;
    image.height = PANEL_SIDE;
    image.pixels.reserve(std::size_t{PANEL_SIDE} * PANEL_SIDE * 4);
    for (std::uint32_t y = 0; y < PANEL_SIDE; ++y) {
        for (std::uint32_t x = 0; x < PANEL_SIDE; ++x) {
            const std::uint8_t t = (y < SEAM_WIDTH || x < SEAM_WIDTH) ? seam : panel;
            const auto blue = static_cast<std::uint8_t>(std::min(t + 4, 255));
            image.pixels.insert(image.pixels.end(), {t, t, blue, 255});
        }
    }
    return image;
}

RgbaImage temple_surface_texture(std::uint8_t, TempleSurface surface) { return panel_surface_image(surface); }

std::optional<float> temple_relief_depth(std::uint8_t style, TempleSurface surface) {
    if (surface == TempleSurface::Glow) return std::nullopt;
    const auto row = static_cast<std::size_t>(surface);
    if (row >= core::temple::SURFACE_COUNT) return std::nullopt;
    const std::size_t column = style == core::temple::STYLE_SAND ? 0 : style == core::temple::STYLE_CORE ? 1 : 2;
    return DEPTHS[row][column];
}

float temple_drift_sand(std::uint8_t style, TempleSurface surface) {
    const auto row = static_cast<std::size_t>(surface);
    if (style != core::temple::STYLE_SAND || row >= core::temple::SURFACE_COUNT) return 0.0f;
    return DRIFT_SAND[row];
}

renderer::MeshHandle register_temple_mesh_with_edges(renderer::Renderer& renderer, const core::MeshData& mesh,
                                                     std::span<const core::temple::EdgeDistances> edges,
                                                     std::uint8_t style, TempleSurface surface,
                                                     std::string_view label, bool edge_relief) {
    const core::InstanceData one = renderer::placeholder_instance();
    const RgbaImage image = temple_surface_texture(style, surface);
    const renderer::MeshHandle slot =
        renderer.add_textured_instanced_mesh(mesh, std::span(&one, 1), image, 0.0f, label);
    renderer::RendererState& rs = renderer::state_of(renderer);
    if (surface == TempleSurface::Ice) {
        renderer::slot_at(rs.slots, slot).ice = true;
        return slot;
    }
    const std::optional<float> depth = temple_relief_depth(style, surface);
    if (depth && *depth > 0.0f && edge_relief && edges.size() == mesh.vertices.size()) {
        std::vector<renderer::GpuVec4> stream(edges.begin(), edges.end());
        renderer.set_temple_edges(slot, stream, *depth);
    }
    renderer::MeshSlot& s = renderer::slot_at(rs.slots, slot);
    s.fx[1] = temple_drift_sand(style, surface);
    if (style == core::temple::STYLE_CORE) s.fx[2] = surface == TempleSurface::Wall ? -2.0f : -1.0f;
    return slot;
}

renderer::MeshHandle register_temple_mesh(renderer::Renderer& renderer, const core::MeshData& mesh, std::uint8_t style,
                                          TempleSurface surface, std::string_view label, bool edge_relief) {
    const std::vector<core::temple::EdgeDistances> far(
        mesh.vertices.size(),
        core::temple::EdgeDistances{core::temple::NOT_EXPOSED, core::temple::NOT_EXPOSED, core::temple::NOT_EXPOSED,
                                    core::temple::NOT_EXPOSED});
    return register_temple_mesh_with_edges(renderer, mesh, far, style, surface, label, edge_relief);
}

}  // namespace mirt::app::temple
