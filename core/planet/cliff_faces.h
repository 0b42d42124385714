#pragma once
// Rock cliffs of the home planet: the cliff-face file ("cliff-faces.bin",
// MCF1) with its reader and writer, and the collision field that tells how
// high the cliffs reach above a point.
//
// Sections: [SECTION] Cliff-face file, [SECTION] Collision field

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <vector>

#include <glm/vec3.hpp>

#include "core/base/result.h"

namespace mirt::core {

// [SECTION] Cliff-face file
//
// Layout (little-endian, no padding): "MCF1", V variant count (u32),
// M meshes per variant (u32), V × M mesh blocks (vertex count n, then n
// vertices of eight f32: position, normal, uv), F face count (u32), F face
// records of 96 bytes (variant u32, transform 16 × f32, a 3 × f32,
// b 4 × f32). Bytes after the last face record are ignored.

// A non-indexed mesh: every three consecutive vertices form a triangle.
// The three lists have the same length.
struct CliffFaceMesh {
    std::vector<std::array<float, 3>> positions;  // in the variant's own frame
    std::vector<std::array<float, 3>> normals;
    std::vector<std::array<float, 2>> uvs;

    bool operator==(const CliffFaceMesh&) const = default;
};

// One placed cliff: a variant put onto the planet by a 4 × 4 transform.
struct CliffFace {
    // Column-major affine matrix as stored; elements 12, 13, 14 translate.
    std::array<float, 16> transform{};
    std::uint64_t variant = 0;  // below the set's variant count
    std::array<float, 3> a{};   // carried, not read by the collision field
    // b[0..2]: the face's centre (a point), b[3]: its radius in metres; used
    // when a cleared area picks the faces it covers.
    std::array<double, 4> b{};

    bool operator==(const CliffFace&) const = default;
};

struct CliffFaceSet {
    // One list per variant; every variant has the same number of meshes.
    std::vector<std::vector<CliffFaceMesh>> variants;
    std::vector<CliffFace> faces;  // in file order

    // Reads a whole cliff-face file. Errors: "not a MCF1 cliff file",
    // "cliff-faces.bin too short", "cliff face with unknown variant {}".
    static Result<CliffFaceSet> from_bytes(std::span<const std::uint8_t> bytes);

    // The file form of this set (b narrowed to f32). A set whose variants
    // differ in mesh count, whose mesh lists differ in length, or whose face
    // names a missing variant stops the program.
    std::vector<std::uint8_t> to_bytes() const;

    bool operator==(const CliffFaceSet&) const = default;
};

// Little-endian value at `cursor`, advancing it by 4; "cliff-faces.bin too
// short" (cursor unchanged) when fewer than 4 bytes remain.
Result<std::uint32_t> cliff_read_u32(std::span<const std::uint8_t> bytes, std::size_t& cursor);
Result<float> cliff_read_f32(std::span<const std::uint8_t> bytes, std::size_t& cursor);

// [SECTION] Collision field

using CliffPoint = glm::dvec3;
using CliffTriangle = std::array<CliffPoint, 3>;

struct BvhNode {
    std::uint8_t kind = 0;  // 0 leaf, 1 inner
    // Leaf: first and one-past-last triangle. Inner: left and right child.
    std::uint32_t first = 0;
    std::uint32_t second = 0;
    CliffPoint box_min{};
    CliffPoint box_max{};
};

struct CliffCollisionMesh {
    std::vector<CliffTriangle> triangles;  // in hierarchy order
    std::vector<BvhNode> nodes;            // node 0 is the root; empty without triangles
};

struct CliffSphere {
    CliffPoint centre{};
    double radius = 0.0;
};

struct CliffCellKey {
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::int64_t z = 0;
    auto operator<=>(const CliffCellKey&) const = default;
};

struct CliffWideFace {
    std::uint32_t face = 0;
    CliffCellKey lo;  // inclusive cell box
    CliffCellKey hi;
};

// Built once per play world, then shared read-only.
struct CliffGeometry {
    std::vector<CliffCollisionMesh> meshes;       // one per variant
    std::vector<std::array<double, 16>> to_world;  // per face, column-major
    std::vector<std::array<double, 16>> to_local;  // inverse of to_world
    std::vector<CliffSphere> bounds;               // world bounding sphere per face
    // Cell of (R / 320) · 24 metres → indices of the faces whose bound
    // reaches it, in face order.
    std::map<CliffCellKey, std::vector<std::uint32_t>> cells;
    // Faces whose bound reaches more than WIDE_CELLS cells (a damaged file
    // can place a face with an enormous or non-finite bound) are kept here
    // with their inclusive cell box instead of being listed cell by cell; a
    // query treats them as listed in every cell of the box.
    std::vector<CliffWideFace> wide;
    double radius = 0.0;     // planet radius R, metres
    double cell_size = 0.0;  // (R / 320) · 24

    static constexpr double WIDE_CELLS = 512.0;
};

struct CliffFaces {
    std::vector<std::uint8_t> hidden;  // per face: 0 takes part, else hidden
    std::shared_ptr<const CliffGeometry> geometry;
    std::shared_ptr<const std::vector<CliffFace>> faces;

    // Builds the field for a set on a planet of radius R (metres). A face
    // naming a missing variant stops the program.
    static CliffFaces build(const CliffFaceSet& set, double R);

    // The larger of H and the highest cliff top straight above the unit
    // direction p, as a distance from the planet's centre (metres).
    double top_radius_at(const CliffPoint& p, double H) const;
};

// Builds the hierarchy node for triangles[lo, hi), reordering that range and
// appending nodes (a parent before its children); returns the node's index.
std::uint32_t build_triangle_bvh(std::vector<CliffTriangle>& triangles, std::size_t lo,
                                 std::size_t hi, std::vector<BvhNode>& nodes);

}  // namespace mirt::core
