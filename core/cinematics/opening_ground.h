#pragma once
// The opening's ground: a height grid sampled once from the planet around
// the crash site, in the crash frame's flat coordinates (x across, z along
// the furrow, heights along the frame's up axis), with the furrow as it
// will be after the crash; and the local frames the opening is laid out in.

#include <cstddef>
#include <vector>

#include <glm/vec3.hpp>

#include "core/cinematics/cinematic_player.h"

namespace mirt::core {
struct PlanetGround;
}

namespace mirt::core::cinematics {

inline constexpr double OPENING_GRID_X0 = -30.0;  // crash-frame x of the first column, m
inline constexpr double OPENING_GRID_Z0 = -110.0; // crash-frame z of the first row, m
inline constexpr double OPENING_GRID_CELL = 0.5;  // m
inline constexpr std::size_t OPENING_GRID_COLS = 121;
inline constexpr std::size_t OPENING_GRID_ROWS = 281;

struct OpeningGround {
    std::vector<float> heights;  // row-major, rows × cols
    double x0 = 0.0;
    double z0 = 0.0;
    double cell = 1.0;
    std::size_t cols = 0;
    std::size_t rows = 0;
    double radius = 0.0;  // the planet's base radius, for the fall-off outside

    // Height (crash-frame y) at crash-frame (x, z): bilinear inside the
    // grid, the drop of a sphere of `radius` outside it, 0 on an empty grid.
    double height_at(double x, double z) const;

    // The grid around the crash frame: the walkable ground with the crash
    // furrow's present relief replaced by the finished furrow.
    static OpeningGround build(const PlanetGround& ground, const AnchorFrame& crash);
};

// The reference tangent at unit direction d: normalize(A × d), A = +Y
// unless |d.y| ≥ 0.99, then +X.
glm::dvec3 reference_tangent(const glm::dvec3& d);

// A frame on the planet: origin = d × surface radius, Y = d, Z = the
// heading projected onto the tangent plane and normalised, X = Y × Z
// normalised (a zero vector stays zero).
AnchorFrame surface_frame(const glm::dvec3& d, const glm::dvec3& heading, double surface_radius);

// v turned by `angle` radians about the unit axis (right-handed).
glm::dvec3 rotate_about(const glm::dvec3& v, const glm::dvec3& axis, double angle);

// A frame's point for local (x, y, z).
glm::dvec3 frame_point(const AnchorFrame& f, const glm::dvec3& local);

}  // namespace mirt::core::cinematics
