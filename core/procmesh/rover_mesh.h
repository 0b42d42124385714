#pragma once
// Hard-surface part meshes: the part palette, capped frustums, polygons and
// path tubes, the placed-part builder with its add operations, and the
// rover part catalogue.
//
// Sections: [SECTION] Palette, [SECTION] Primitives, [SECTION] Part builder,
// [SECTION] Rover parts

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/mesh_data.h"

namespace mirt::core::procmesh {

// [SECTION] Palette

// The fixed colours of the rover, flight and sailing part meshes, linear RGB
// ((sRGB byte / 255)^2.2 of the colours noted beside them).
struct PartPalette {
    Rgb body{0.85125166f, 0.8993845f, 0.8993845f};         // #EDF3F3 off-white panels
    Rgb trim{0.016988052f, 0.20471011f, 0.6054843f};       // #287CCB blue trim and accents
    Rgb metal{0.42590532f, 0.47617728f, 0.48195225f};      // #ADB6B7 bare metal
    Rgb dark{0.01266372f, 0.044552624f, 0.08241421f};      // #233E52 dark slate housings
    Rgb tyre{0.005028203f, 0.0071550366f, 0.0077510267f};  // #171B1C tyre rubber
    Rgb tread{0.015175238f, 0.020951131f, 0.023103556f};   // #262C2E tread blocks
    Rgb slate{0.028991185f, 0.06772459f, 0.11657578f};     // #334B60 cushions, the hull's deck
    Rgb lens{0.68002033f, 0.91575015f, 1.0f};              // #D6F5FF lenses, screens
    Rgb glass{0.04614884f, 0.2801244f, 0.37361506f};       // #3F8FA3 windscreen
};

// [SECTION] Primitives

// A frustum round the y axis from y = -height/2 (bottom radius) to
// +height/2 (top radius); a top radius below 1e-5 makes a cone. Flat caps
// when asked (none over a radius at or below 1e-5).
MeshData capped_frustum_mesh(float top_radius, float bottom_radius, float height, std::uint32_t segments,
                             bool caps, Rgb color);

// Appends one convex polygon (own vertices, one normal per corner, a fan
// from the first corner) wound to face the way the summed normals point.
void mesh_add_polygon(MeshData& mesh, std::span<const std::array<float, 3>> corners,
                      std::span<const std::array<float, 3>> normals, Rgb color);

// mesh_add_polygon with one normal for every corner.
void mesh_add_flat_polygon(MeshData& mesh, std::span<const std::array<float, 3>> corners,
                           std::array<float, 3> normal, Rgb color);

// An open tube of constant radius along a polyline of at least two points;
// quads of own vertices, rings carried without twist.
MeshData path_tube_mesh(std::span<const std::array<float, 3>> path, float radius, std::uint32_t sides, Rgb color);

// The placement of a part with zero rotation at `offset`.
Mat4 part_translation_matrix(std::array<float, 3> offset);

// The same triangles seen from the other side: normals negated, the second
// and third index of every triangle swapped.
MeshData mesh_flipped_copy(const MeshData& mesh);

// [SECTION] Part builder

// A mesh under construction; every part is placed by base · T(offset) ·
// Rx · Ry · Rz of its rotation (radians).
struct PartMeshBuilder {
    MeshData mesh;
    Mat4 base;
};

// size: full edge lengths.
void mesh_add_box_part(PartMeshBuilder& b, std::array<float, 3> size, std::array<float, 3> offset,
                       std::array<float, 3> rotation, Rgb color);
void mesh_add_mesh_part(PartMeshBuilder& b, const MeshData& mesh, const Mat4& m);
// A closed cylinder along the part's y axis.
void mesh_add_cylinder_part(PartMeshBuilder& b, float radius, float length, std::array<float, 3> offset,
                            std::array<float, 3> rotation, Rgb color);
// A box with bevelled edges and corners (a plain box when the bevel would
// be below 6 mm).
void mesh_add_rounded_box_part(PartMeshBuilder& b, std::array<float, 3> size, std::array<float, 3> offset,
                               std::array<float, 3> rotation, Rgb color);
// A torus standing in the part's x-y plane.
void mesh_add_torus_part(PartMeshBuilder& b, float ring_radius, float tube_radius, std::array<float, 3> offset,
                         std::array<float, 3> rotation, Rgb color);
// A closed cylinder from a to b; nothing when they (nearly) coincide.
void mesh_add_strut(PartMeshBuilder& b, std::array<float, 3> a, std::array<float, 3> end, float radius, Rgb color);
// A capped frustum whose top radius lies at the part's +y end.
void mesh_add_frustum_part(PartMeshBuilder& b, float top_radius, float bottom_radius, float height,
                           std::uint32_t segments, std::array<float, 3> offset, std::array<float, 3> rotation,
                           Rgb color);

// [SECTION] Rover parts

// The bonnet slab: a six-sided outline with bevelled top and bottom edges.
MeshData bevelled_slab_mesh(Rgb color);

// The coil spring's centre line: 97 points, eight turns of radius 0.085 up
// the damper's length.
std::vector<std::array<float, 3>> coil_spring_path();

// The mesh of a rover part by its kind id ("bed", "wheel", ...), in metres
// with +z to the vehicle's front; nothing for an unknown id.
std::optional<MeshData> rover_part_mesh(std::string_view kind);

}  // namespace mirt::core::procmesh
