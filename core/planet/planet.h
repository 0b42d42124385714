#pragma once
// The planet heightfield: a cube-sphere vertex grid of heights, biome weights
// and byte layers, its terrain file, and the two cell grids over the cube.
//
// Sections: [SECTION] Planet, [SECTION] Terrain file, [SECTION] Cube cells
//
// Points on the planet are direction vectors from its centre. Faces are
// numbered 0..5 in the order +x, -x, +y, -y, +z, -z throughout.

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <glm/vec3.hpp>

#include "core/base/result.h"

namespace mirt::core {

// [SECTION] Planet

// A lake of a planet.
struct PlanetFeature {
    glm::dvec3 dir{};             // unit direction to the lake's centre
    double angular_radius = 0.0;  // radians
    double depth = 0.0;           // water level - bottom, metres
    double water_level = 0.0;     // metres above the base radius
};

// The three optional byte layers (each byte 0..255 stands for 0..1, except
// the refinement layer, which holds a mesh refinement level).
enum class PlanetLayer : std::uint8_t { BareRock, RockWall, Refinement };

// A point of the planet grid: face 0..5, cell column i and row j (0..N-1)
// and the offsets 0 <= f < 1 inside that cell.
struct PlanetGridPos {
    std::uint8_t face = 0;
    std::uint64_t i = 0;
    std::uint64_t j = 0;
    double fu = 0.0;
    double fv = 0.0;
};

// Four biome channel weights of a vertex, 0..255 each: 0 open ground,
// 1 desert, 2 snow, 3 shore.
using PlanetBiome = std::array<std::uint8_t, 4>;

// The heightfield of a planet. Built once (from the terrain file or by the
// world generator) and shared read-only afterwards.
//
// Each face holds (N + 1) x (N + 1) vertices on a gnomonic grid, so V =
// 6 (N + 1)^2; the vertex of face f, column i, row j is f (N+1)^2 + j (N+1)
// + i. A vertex on a cube edge exists once per face that meets there.
class Planet {
public:
    // Takes the lists over. heights and biomes must hold V entries and
    // bare_rock none or V; anything else is a broken invariant of the
    // generator and stops the program, naming the list ("hoogtes", "biomen",
    // "kale rots").
    Planet(std::uint64_t resolution, double radius, std::optional<double> sea_level,
           std::vector<float> heights, std::vector<PlanetBiome> biomes,
           std::vector<std::uint8_t> bare_rock);

    // Gives the planet its rock-wall and refinement layers (each empty or V
    // bytes; any other length stops the program, naming the layer).
    void set_rock_layers(std::vector<std::uint8_t> rock_wall, std::vector<std::uint8_t> refinement);

    // Reads a terrain file ("MCT1", "MCT2" or "MCT3"). The bytes come from
    // outside: any length and content give a planet or one of the reader's
    // messages, never more memory than the bytes can describe.
    static Result<Planet> from_terrain_bytes(std::span<const std::uint8_t> bytes);

    // N, cells per cube-face edge (a terrain file may say 0; every query then
    // reads the face's one vertex).
    std::uint64_t resolution() const { return resolution_; }
    // Base radius of the sphere, metres.
    double radius() const { return radius_; }
    // Metres above the base radius; absent when the planet has no sea.
    std::optional<double> sea_level() const { return sea_level_; }

    std::span<const float> heights() const { return heights_; }
    std::span<const PlanetBiome> biomes() const { return biomes_; }
    // Each layer is empty or holds V bytes.
    std::span<const std::uint8_t> layer(PlanetLayer which) const;
    std::span<const std::uint8_t> bare_rock() const { return bare_rock_; }
    std::span<const std::uint8_t> rock_wall() const { return rock_wall_; }
    std::span<const std::uint8_t> refinement() const { return refinement_; }

    // Height in metres above the base radius, bilinear over the cell of dir.
    double height_at(const glm::dvec3& dir) const;
    // The four biome channel weights, each 0..1.
    std::array<float, 4> biome_at(const glm::dvec3& dir) const;
    // One channel of biome_at (the same value), for queries that read one.
    float biome_channel_at(const glm::dvec3& dir, std::size_t channel) const;
    // The largest refinement level of the cell's four corners; 0 when the
    // layer is empty.
    std::uint8_t refinement_at(const glm::dvec3& dir) const;

    // The lakes (the world generator fills them; the file brings its own).
    std::vector<PlanetFeature> features;

private:
    Planet() = default;

    std::uint64_t resolution_ = 0;
    double radius_ = 0.0;
    std::optional<double> sea_level_;
    std::vector<float> heights_;
    std::vector<PlanetBiome> biomes_;
    std::vector<std::uint8_t> bare_rock_;
    std::vector<std::uint8_t> rock_wall_;
    std::vector<std::uint8_t> refinement_;
};

// V = 6 (N + 1)^2, or nothing when that does not fit in 64 bits.
std::optional<std::uint64_t> planet_vertex_count(std::uint64_t resolution);

// The cell of the planet grid (gnomonic, per-face axes) that holds dir.
// With N = 0 there is no cell: the result is (face, 0, 0, 0, 0).
PlanetGridPos planet_cube_cell(std::uint64_t resolution, const glm::dvec3& dir);

// A byte layer sampled bilinearly as byte/255, 0..1; 0 for an empty layer
// (or one whose length does not match the resolution).
double planet_layer_at(std::uint64_t resolution, std::span<const std::uint8_t> layer,
                       const glm::dvec3& dir);

// The unit direction of a vertex of the planet grid (face, column i, row j).
glm::dvec3 planet_vertex_dir(std::uint64_t resolution, std::uint8_t face, std::uint64_t i,
                             std::uint64_t j);

// [SECTION] Terrain file

// The terrain file "planet-terrain.bin" of a planet, little-endian: the
// smallest version that holds its layers ("MCT1" without byte layers, "MCT2"
// with bare rock only, "MCT3" otherwise; a layer the version carries but the
// planet lacks is written as zeros). Radius, sea level (NaN for none),
// features and heights are narrowed to f32.
std::vector<std::uint8_t> encode_terrain_file(const Planet& planet);

// [SECTION] Cube cells

// A cell of the equal-angle cube grid with n cells per face edge (n is the
// caller's and not stored). The column runs along the planet grid's u axis of
// the face, the row along its v axis.
struct CubeCell {
    std::int64_t face = 0;
    std::int64_t i = 0;
    std::int64_t j = 0;
    friend auto operator<=>(const CubeCell&, const CubeCell&) = default;
};

// The cell of dir (need not be unit). Total: the zero vector gives face 1,
// cell (0, 0); n <= 0 gives cell (0, 0) of dir's face.
CubeCell cube_cell_of_dir(const glm::dvec3& dir, std::int64_t n);

// A flat bucket index in 0..6n^2-1 on a plain gnomonic cube map with axes of
// its own (the same axes on a face and its opposite). n = 0 stops the
// program.
std::uint64_t cube_cell_index(const glm::dvec3& dir, std::uint64_t n);

}  // namespace mirt::core
