#pragma once
// Temple stone from boxes: the visible faces of a box as a vertex grid with
// baked ambient occlusion, texture coordinates in texture repeats and the
// distances to the faces' free edges, the close-range relief cells, and the
// texture scale and tint of every style and surface.

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include <glm/vec3.hpp>

#include "core/mesh_data.h"
#include "core/temple/levels/level.h"

namespace mirt::core::temple {

// The look of a temple, the level's style byte.
constexpr std::uint8_t STYLE_SAND = 0;
constexpr std::uint8_t STYLE_ICE = 1;
constexpr std::uint8_t STYLE_TIDE = 2;
constexpr std::uint8_t STYLE_PANEL = 3;
constexpr std::uint8_t STYLE_CORE = 4;

enum class TempleSurface : std::uint8_t {
    Wall = 0,
    Floor = 1,
    Pillar = 2,
    Trim = 3,
    Sand = 4,
    Platform = 5,
    Dark = 6,
    Relief = 7,
    Glow = 8,
    Ice = 9,
    Snow = 10,
};
constexpr std::size_t SURFACE_COUNT = 11;

// The surface's text form, as mesh labels carry it.
const char* surface_name(TempleSurface surface);

// Whether there is solid at a point.
using SolidProbe = std::function<bool(const glm::vec3&)>;

// Distances in metres from a vertex to its face's u-min, u-max, v-max and
// v-min edge; NOT_EXPOSED where that edge is not free.
using EdgeDistances = std::array<float, 4>;
constexpr float NOT_EXPOSED = 1000.0f;

// One 2 m cell of a face for the close-range relief, laid out as an
// instance record followed by its bounds.
struct MasonryCell {
    std::array<float, 25> v{};
};

struct MasonryMesh {
    MeshData mesh;
    std::vector<EdgeDistances> edges;  // one per vertex
};

// The face a set of relief cells is cut from.
struct MasonryFace {
    std::array<std::uint8_t, 8> edges{};  // exposed u-min, u-max, v-max, v-min; then raised, same order
    glm::vec3 origin{0.0f};
    glm::vec3 u{0.0f};
    glm::vec3 v{0.0f};
    glm::vec3 normal{0.0f};
    float scale = 1.0f;
    glm::vec3 offset{0.0f};
};

struct StyleTint {
    float scale = 1.0f;  // metres per texture repeat
    Rgb tint{1.0f, 1.0f, 1.0f};
    bool operator==(const StyleTint&) const = default;
};

// Appends `part`'s vertices and edge distances as they are, its indices
// shifted past `into`'s vertices.
void append_masonry(MasonryMesh& into, const MasonryMesh& part);

// Texture scale and tint; a style beyond the five answers as sand.
StyleTint temple_style_tint(std::uint8_t style, TempleSurface surface);

// The occlusion factor at `point` on a face: nine probes of the occluder,
// 0.085 less per solid one, never below 0.42.
float masonry_occlusion_at(const glm::vec3& point, const glm::vec3& normal, const glm::vec3& du, const glm::vec3& dv,
                           const SolidProbe& occluder);

// Appends the relief cells of one face.
void temple_masonry_cells(const MasonryFace& face, const std::function<float(const glm::vec3&)>& occlusion,
                          std::vector<MasonryCell>& relief);

// The visible faces of `box`: a face whose outside the hider finds solid is
// left out. Positions are moved by `offset`; everything else is measured in
// the box's own coordinates.
MasonryMesh temple_masonry_box(const Box& box, std::uint8_t style, TempleSurface surface, const glm::vec3& offset,
                               const SolidProbe& hider, const SolidProbe& occluder,
                               std::vector<MasonryCell>* relief = nullptr);

}  // namespace mirt::core::temple
