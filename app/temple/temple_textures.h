#pragma once
// Temple stone on the renderer: the surface textures (colour with the height
// in alpha) and the registration of stone meshes with their relief depth,
// drift sand, material tag, ice flag and worn-edge distances.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "app/renderer/renderer_types.h"
#include "core/temple/masonry.h"

namespace mirt::core {
struct MeshData;
}

namespace mirt::app {
struct RgbaImage;
}

namespace mirt::app::renderer {
struct Renderer;
}

namespace mirt::app::temple {

// The 128 x 128 panel image of the Construct's style: seams on the first two
// rows and columns of every tile.
RgbaImage panel_surface_image(core::temple::TempleSurface surface);

// The texture of a style and surface. The panel style has its own image; the
// baked stone images of the other styles are not carried, and they take the
// panel image too.
RgbaImage temple_surface_texture(std::uint8_t style, core::temple::TempleSurface surface);

// Relief depth (m) of a surface; none for glowing stone.
std::optional<float> temple_relief_depth(std::uint8_t style, core::temple::TempleSurface surface);

// The drift-sand amount of the sand style; 0 elsewhere.
float temple_drift_sand(std::uint8_t style, core::temple::TempleSurface surface);

// A stone slot: one identity instance, the surface's texture and, when the
// edge relief is on and `edges` has one record per vertex, the worn edges
// and the relief depth.
renderer::MeshHandle register_temple_mesh_with_edges(renderer::Renderer& renderer, const core::MeshData& mesh,
                                                     std::span<const core::temple::EdgeDistances> edges,
                                                     std::uint8_t style, core::temple::TempleSurface surface,
                                                     std::string_view label, bool edge_relief);

// The same without worn edges: every edge distance is far.
renderer::MeshHandle register_temple_mesh(renderer::Renderer& renderer, const core::MeshData& mesh, std::uint8_t style,
                                          core::temple::TempleSurface surface, std::string_view label,
                                          bool edge_relief);

}  // namespace mirt::app::temple
