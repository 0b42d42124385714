#pragma once
// Procedural station module meshes: for each module kind a lit hull and its
// self-lit light strips in the module's own frame (metres, y up, foot near
// y = 0, +z outward once placed), the Haven core tower with its decks, doors
// and port marks (the deck and door tables are the Haven's, haven/romp.h).

#include <array>
#include <cstdint>

#include "core/haven/romp.h"
#include "core/mesh_data.h"
#include "core/station/modules.h"

namespace mirt::core::station {

// Module palette, linear.
inline constexpr Rgb MODULE_WHITE{0.7445f, 0.7818f, 0.8277f};
inline constexpr Rgb MODULE_GREY{0.2590f, 0.3066f, 0.3736f};
inline constexpr Rgb MODULE_DARK{0.0385f, 0.0546f, 0.0824f};
inline constexpr Rgb MODULE_BLUE{0.0242f, 0.1604f, 0.4878f};
inline constexpr Rgb MODULE_LIGHT{1.0f, 1.0f, 1.0f};

struct ModuleShape {
    MeshData hull;    // drawn lit
    MeshData strips;  // drawn as glow
    float height = 0.5f;
};

// The hull and strips of a module kind (0..9); any other kind gives empty
// meshes and height 0.5. The landing pad is 0.8 high; the others as high as
// their highest hull vertex, at least 0.5.
ModuleShape build_module_mesh(std::uint8_t kind);
inline ModuleShape build_module_mesh(ModuleKind kind) { return build_module_mesh(static_cast<std::uint8_t>(kind)); }

// The Haven's port marks alone, appended to a shape: a light ring under the
// keel port, an arm, collar and light ring at each rim port, a grey and a
// light ring at each deck port.
void append_port_marks(ModuleShape& shape);

// A cylinder of radius r from y = 0 to y = h with both ends closed.
MeshData capped_cylinder_mesh(float r, float h, std::uint32_t n, Rgb color);
// The side of a cone frustum between bearings a0 and a1 (degrees, from +z
// towards +x), one segment per 5 degrees.
MeshData arc_frustum_mesh(float r_top, float r_bottom, float h, float a0, float a1, Rgb color);

}  // namespace mirt::core::station
