#pragma once
// Flight and sailing part meshes: ring lofts and caps, airfoil wings, the
// jet, the ducted propeller, the hull and the float, fitted into a part's
// size box.
//
// Sections: [SECTION] Ring loft, [SECTION] Wings, [SECTION] Parts

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/mesh_data.h"
#include "core/procmesh/rover_mesh.h"

namespace mirt::core::procmesh {

// [SECTION] Ring loft

// One point of a closed cross-section ring.
struct RingPoint {
    std::array<float, 3> pos{};
    Rgb color{};
};
static_assert(sizeof(RingPoint) == 24);

using Ring = std::vector<RingPoint>;

// Skins rings of equal length into one surface facing away from the line
// through the ring centres, with smooth normals. At least one ring.
MeshData loft_rings(const std::vector<Ring>& rings);

// Appends a flat fan over `ring` whose normal points away from `reference`;
// nothing for a degenerate ring.
void mesh_add_ring_cap(MeshData& mesh, const Ring& ring, std::array<float, 3> reference, Rgb color);

// [SECTION] Wings

enum class WingZone : std::uint8_t { Plain = 0, Hinged = 1, Tip = 2 };

// One spanwise section; the wing frame has span along x, thickness along y
// and the leading edge toward +z.
struct WingSection {
    float span = 0.0f;          // x of the whole section
    float leading_edge = 0.0f;  // z of the leading edge
    float chord = 0.0f;         // length along -z
    float thickness = 0.0f;
    WingZone zone = WingZone::Plain;
};
static_assert(sizeof(WingSection) == 20);

// The 17 sections of a wing of size (span, root thickness, root chord),
// left tip first; the hinged stretch starts at `hinge_from` of the half-span.
std::vector<WingSection> wing_sections(std::array<float, 3> size, float hinge_from);

// The nine sections of an upright fin, root first, laid along the span axis.
std::vector<WingSection> fin_sections(std::array<float, 3> size);

// A closed symmetric airfoil through at least two sections, with a control
// surface behind the chord fraction `hinge`.
MeshData airfoil_mesh(const std::vector<WingSection>& sections, float hinge, const PartPalette& palette);

// [SECTION] Parts

// Exhausts, propeller rings and the stern light: #7FE0D0.
extern const Rgb GLOW;
// The hull below the chine: #8E9AA6.
extern const Rgb HULL_BOTTOM;

MeshData jet_mesh(const PartPalette& palette);
MeshData propeller_mesh(const PartPalette& palette);
MeshData hull_mesh(const PartPalette& palette);
MeshData float_mesh(const PartPalette& palette);

// The mesh of "wing", "tailwing", "fin", "jet", "propeller", "hull" or
// "float" fitted exactly into `size`, centred on the origin; nothing for
// any other id.
std::optional<MeshData> force_part_mesh(std::string_view id, std::array<float, 3> size);

}  // namespace mirt::core::procmesh
