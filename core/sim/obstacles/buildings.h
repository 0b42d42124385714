#pragma once
// Building obstacles: the column shape of a building model (built from its
// triangle mesh) and the collision queries of one placed copy.
//
// A shape cuts the model's footprint into a grid of columns; each column
// holds the solid vertical intervals above it with the walkable surface on
// their tops. Bodies are judged against two levels above their feet: 0.55 m
// (stepped onto) and 1.85 m (passes overhead).

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

namespace mirt::core::sim {

inline constexpr double STEP_HEIGHT = 0.55;  // metres above the feet
inline constexpr double BODY_HEIGHT = 1.85;  // metres above the feet

// Heights relative to the shape's base_y, model units. lo is >= 0 or exactly
// GROUNDED_LO (the span reaches into the ground).
struct ColumnSpan {
    float lo = 0.0f;
    float hi = 0.0f;
};

inline constexpr float GROUNDED_LO = -10000.0f;

// The fitted top of a span: height at the column centre (relative to
// base_y) and its change per model unit along x and z.
struct SpanSurface {
    float height = 0.0f;
    float slope_x = 0.0f;
    float slope_z = 0.0f;
};

// An axis-aligned box in model units.
struct ShapeBox {
    float min_x = 0.0f, min_y = 0.0f, min_z = 0.0f;
    float max_x = 0.0f, max_y = 0.0f, max_z = 0.0f;
};

// A rectangle of the model's ground plane.
struct ShapeRect {
    float min_x = 0.0f, min_z = 0.0f;
    float max_x = 0.0f, max_z = 0.0f;
};

struct ShapeXZ {
    float x = 0.0f;
    float z = 0.0f;
};

// An enterable room; heights relative to the model origin, not base_y.
struct BuildingInterior {
    std::vector<ShapeBox> boxes;  // blocking objects inside the room
    ShapeBox bounds;              // only its x-z extents are read
    std::optional<ShapeRect> opening;  // the door
    float floor = 0.0f;
    float ceiling = 0.0f;  // always more than BODY_HEIGHT above floor
};

// Inclusive column range.
struct ColumnRange {
    std::uint64_t x0 = 0, x1 = 0, z0 = 0, z1 = 0;
};

// Immutable once built; shared by every placed copy of the model.
struct BuildingShape {
    std::vector<float> heights;             // top of the highest span per column, 0 without spans
    std::vector<std::uint32_t> span_offsets;  // cols x rows + 1 running offsets into spans
    std::vector<ColumnSpan> spans;
    std::vector<SpanSurface> surfaces;  // one per span
    std::optional<BuildingInterior> interior;
    std::uint64_t cols = 0;  // along local x, 1..128
    std::uint64_t rows = 0;  // along local z, 1..128
    ShapeXZ origin;          // grid's low corner, model units
    ShapeXZ cell_size;
    float base_y = 0.0f;  // lowest height of the model

    // The columns under the square of half-size r metres round the local
    // point (x, z) metres, or none when it misses the grid.
    std::optional<ColumnRange> cells_near(double x, double z, double scale_x, double scale_z, double r) const;

    std::span<const ColumnSpan> column_spans(std::uint64_t c) const {
        return {spans.data() + span_offsets[c], spans.data() + span_offsets[c + 1]};
    }

    // The shape with an enterable room and no door. Non-finite values or a
    // ceiling not above floor + BODY_HEIGHT stop the program.
    static BuildingShape with_interior(BuildingShape shape, const ShapeBox& bounds, std::vector<ShapeBox> boxes,
                                       float floor, float ceiling);
};

struct BuildingObstacles {
    // The column shape of a triangle mesh (model units, y up), or none when
    // the mesh is degenerate. A clip cuts the footprint and makes the model
    // not grounded.
    static std::optional<BuildingShape> build(std::span<const glm::vec3> positions,
                                              std::span<const std::uint32_t> indices,
                                              const std::optional<ShapeRect>& clip);
};

// A query answer that may be absent: the value is meaningful only when found.
struct FoundHeight {
    bool found = false;
    double value = 0.0;  // metres above the feet
};

// One placed building.
struct BuildingObstacle {
    std::shared_ptr<const BuildingShape> shape;
    glm::dvec3 origin{};                  // world position of the model origin, metres
    std::array<glm::dvec3, 3> axes{};     // local x, y (up), z in the world frame
    glm::dvec3 scale{1.0, 1.0, 1.0};      // model units to metres per local axis
    double radius = 0.0;                  // distance from the planet centre it stands at

    // The world displacement that pushes a body circle of radius r (feet at
    // p) out of the building; none when it does not overlap. With slide a
    // sideways step is added to each push.
    std::optional<glm::dvec3> test_point(const glm::dvec3& p, double r, bool slide) const;
    // The highest walkable surface within 0.6 r under the feet, as its
    // height above them.
    FoundHeight support_height(const glm::dvec3& p, double r) const;
    // The lowest solid above the step height, as its height above the feet.
    FoundHeight ceiling_above(const glm::dvec3& p) const;
    bool overlaps_ball(const glm::dvec3& p, double r) const;
};

struct FootprintCap {
    glm::dvec3 centre{};  // unit direction
    double radius = 0.0;  // metres
};

// The footprint centre carried into the world and the half diagonal of the
// scaled footprint.
FootprintCap building_footprint_cap(const BuildingObstacle& b);

}  // namespace mirt::core::sim
