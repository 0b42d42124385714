// Building obstacles: column shapes from meshes and the push-out, surface,
// ceiling and ball queries of a placed building.
#include "core/sim/obstacles/buildings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/base/panic.h"
#include "core/base/vec.h"

namespace {

namespace sim = mirt::core::sim;
using glm::dvec3;
using glm::vec3;

// [SECTION] Fixtures

// A shape of cols x rows columns of 1 model unit from (0, 0), base 0, every
// column empty; `set` gives one column its spans.
struct ShapeMaker {
    std::uint64_t cols, rows;
    std::vector<std::vector<sim::ColumnSpan>> columns;
    std::vector<std::vector<sim::SpanSurface>> surfaces;

    ShapeMaker(std::uint64_t c, std::uint64_t r) : cols(c), rows(r), columns(c * r), surfaces(c * r) {}

    void set(std::uint64_t i, std::uint64_t j, std::vector<sim::ColumnSpan> spans) {
        auto& s = surfaces[i + j * cols];
        s.clear();
        for (const auto& sp : spans) s.push_back({sp.hi, 0.0f, 0.0f});
        columns[i + j * cols] = std::move(spans);
    }

    sim::BuildingShape make() const {
        sim::BuildingShape s;
        s.cols = cols;
        s.rows = rows;
        s.origin = {0.0f, 0.0f};
        s.cell_size = {1.0f, 1.0f};
        s.span_offsets.push_back(0);
        for (std::size_t c = 0; c < columns.size(); ++c) {
            s.spans.insert(s.spans.end(), columns[c].begin(), columns[c].end());
            s.surfaces.insert(s.surfaces.end(), surfaces[c].begin(), surfaces[c].end());
            s.heights.push_back(columns[c].empty() ? 0.0f : columns[c].back().hi);
            s.span_offsets.push_back(static_cast<std::uint32_t>(s.spans.size()));
        }
        return s;
    }
};

// Placed with the model frame equal to the world frame.
sim::BuildingObstacle place(sim::BuildingShape shape) {
    sim::BuildingObstacle b;
    b.shape = std::make_shared<const sim::BuildingShape>(std::move(shape));
    b.axes = {dvec3{1, 0, 0}, dvec3{0, 1, 0}, dvec3{0, 0, 1}};
    return b;
}

// A 3 x 3 grid whose middle column is a solid block 3 m high.
sim::BuildingObstacle block_in_middle() {
    ShapeMaker m(3, 3);
    m.set(1, 1, {{sim::GROUNDED_LO, 3.0f}});
    return place(m.make());
}

struct Mesh {
    std::vector<vec3> positions;
    std::vector<std::uint32_t> indices;

    // A quad whose corners run counter-clockwise seen from the side its
    // face points to.
    void quad(vec3 a, vec3 b, vec3 c, vec3 d) {
        const auto at = static_cast<std::uint32_t>(positions.size());
        positions.insert(positions.end(), {a, b, c, d});
        indices.insert(indices.end(), {at, at + 1, at + 2, at, at + 2, at + 3});
    }

    // A closed box with outward faces.
    void box(vec3 lo, vec3 hi, bool bottom = true) {
        const float x0 = lo.x, y0 = lo.y, z0 = lo.z, x1 = hi.x, y1 = hi.y, z1 = hi.z;
        quad({x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0});  // top, +y
        if (bottom) quad({x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1});
        quad({x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1});  // +z
        quad({x1, y0, z0}, {x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0});  // -z
        quad({x1, y0, z1}, {x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1});  // +x
        quad({x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0});  // -x
    }

    void flip() {
        for (std::size_t t = 0; t + 2 < indices.size(); t += 3) std::swap(indices[t + 1], indices[t + 2]);
    }

    std::optional<sim::BuildingShape> build(std::optional<sim::ShapeRect> clip = std::nullopt) const {
        return sim::BuildingObstacles::build(positions, indices, clip);
    }
};

// A 6 x 6 m house: floor slab 0..0.2, walls 0.4 thick up to 3, roof 3..3.2,
// and, when door > 0, a doorway 1.2 m wide and `door` m high in the z = 0
// wall.
Mesh house(float door) {
    Mesh m;
    m.box({0, 0, 0}, {6, 0.2f, 6});
    m.box({0, 3, 0}, {6, 3.2f, 6});
    m.box({0, 0, 5.6f}, {6, 3, 6});
    m.box({0, 0, 0.4f}, {0.4f, 3, 5.6f});
    m.box({5.6f, 0, 0.4f}, {6, 3, 5.6f});
    if (door > 0.0f) {
        m.box({0, 0, 0}, {2.4f, 3, 0.4f});
        m.box({3.6f, 0, 0}, {6, 3, 0.4f});
        m.box({2.4f, 0.2f + door, 0}, {3.6f, 3, 0.4f});
    } else {
        m.box({0, 0, 0}, {6, 3, 0.4f});
    }
    return m;
}

std::uint64_t column_at(const sim::BuildingShape& s, float x, float z) {
    const auto i = static_cast<std::uint64_t>((x - s.origin.x) / s.cell_size.x);
    const auto j = static_cast<std::uint64_t>((z - s.origin.z) / s.cell_size.z);
    return i + j * s.cols;
}

// [SECTION] Queries

TEST(BuildingObstacle, ColumnsBlockBetweenStepAndBodyHeight) {
    struct Case {
        sim::ColumnSpan span;
        bool blocks;
    };
    const Case cases[] = {
        {{sim::GROUNDED_LO, 0.5f}, false},  // stepped onto
        {{1.9f, 4.0f}, false},              // passes overhead
        {{0.5f, 3.0f}, true},
        {{0.0f, 0.56f}, true},
    };
    for (const Case& c : cases) {
        ShapeMaker m(3, 3);
        m.set(1, 1, {c.span});
        const sim::BuildingObstacle b = place(m.make());
        EXPECT_EQ(b.test_point({1.5, 0.0, 1.5}, 0.05, false).has_value(), c.blocks) << c.span.lo << ".." << c.span.hi;
    }
}

TEST(BuildingObstacle, PushesOutOfFaceAndEscapesFromInside) {
    const sim::BuildingObstacle b = block_in_middle();
    // 0.02 m outside the -x face with r = 0.05: out by 0.03 along -x.
    const auto near = b.test_point({0.98, 0.0, 1.5}, 0.05, false);
    ASSERT_TRUE(near);
    EXPECT_NEAR(near->x, -0.03, 1e-12);
    EXPECT_EQ(near->z, 0.0);
    // On the face: inside; escapes 0.001 beyond the free neighbour's edge
    // (a body thinner than that stays there).
    const auto on = b.test_point({1.0, 0.0, 1.5}, 0.0005, false);
    ASSERT_TRUE(on);
    EXPECT_NEAR(on->x, -0.001, 1e-12);
    // The next pass pushes a wider body on to its radius.
    EXPECT_NEAR(b.test_point({1.0, 0.0, 1.5}, 0.05, false)->x, -0.05, 1e-12);
    // Centred at 1.3: the -x free column is 0.3 away.
    const auto inside = b.test_point({1.3, 0.0, 1.5}, 0.0005, false);
    ASSERT_TRUE(inside);
    EXPECT_NEAR(inside->x, -0.301, 1e-12);
    EXPECT_NEAR(inside->z, 0.0, 1e-12);
    // Wholly outside the grid.
    EXPECT_FALSE(b.test_point({-2.0, 0.0, 1.5}, 0.5, false));
    EXPECT_FALSE(b.overlaps_ball({-2.0, 0.0, 1.5}, 0.5));
    EXPECT_TRUE(b.overlaps_ball({1.5, 1.0, 1.5}, 0.5));
    EXPECT_FALSE(b.overlaps_ball({0.4, 1.0, 1.5}, 0.5));  // 0.6 from the face
}

TEST(BuildingObstacle, StandingSurfaceAndCeiling) {
    ShapeMaker m(3, 3);
    m.set(1, 1, {{sim::GROUNDED_LO, 0.4f}, {2.5f, 3.0f}});
    const sim::BuildingObstacle b = place(m.make());
    const auto floor = b.support_height({1.5, 0.0, 1.5}, 0.4);
    ASSERT_TRUE(floor.found);
    EXPECT_NEAR(floor.value, 0.4, 1e-6);
    const auto head = b.ceiling_above({1.5, 0.4, 1.5});
    ASSERT_TRUE(head.found);
    EXPECT_NEAR(head.value, 2.1, 1e-6);
    // On the roof: the roof is the surface, nothing above.
    const auto roof = b.support_height({1.5, 2.9, 1.5}, 0.4);
    ASSERT_TRUE(roof.found);
    EXPECT_NEAR(roof.value, 0.1, 1e-6);
    EXPECT_FALSE(b.ceiling_above({1.5, 3.0, 1.5}).found);
    // Beyond 0.6 r of the column: nothing.
    EXPECT_FALSE(b.support_height({0.5, 0.0, 1.5}, 0.4).found);
}

TEST(BuildingObstacle, RampSurfaceIsClampedToItsSpan) {
    ShapeMaker m(1, 1);
    m.set(0, 0, {{sim::GROUNDED_LO, 1.0f}});
    m.surfaces[0][0] = {0.5f, 1.0f, 0.0f};  // rises 1 per unit of x
    const sim::BuildingObstacle b = place(m.make());
    struct Case {
        double x;
        double height;  // of the ramp at x
    };
    // Feet at 0.5: the whole span top lies within the step height.
    for (const Case c : {Case{0.5, 0.5}, Case{0.75, 0.75}, Case{0.95, 0.95}}) {
        const auto s = b.support_height({c.x, 0.5, 0.5}, 0.1);
        ASSERT_TRUE(s.found);
        EXPECT_NEAR(s.value, c.height - 0.5, 1e-6) << c.x;
    }
    // The plane beyond the column at x = 1.2 would give 1.2; clamped to 1.
    EXPECT_NEAR(b.support_height({1.2, 0.5, 0.5}, 1.0).value, 0.5, 1e-6);
    // Feet far below the span top: it is not stood on.
    EXPECT_FALSE(b.support_height({0.5, 0.0, 0.5}, 0.1).found);
}

TEST(BuildingObstacle, EnterableRoomLetsBodiesIn) {
    // A 5 x 5 ring of wall columns round a 3 x 3 room, door in the -z wall.
    ShapeMaker m(5, 5);
    for (std::uint64_t j = 0; j < 5; ++j) {
        for (std::uint64_t i = 0; i < 5; ++i) {
            m.set(i, j, {{sim::GROUNDED_LO, 5.0f}});
        }
    }
    sim::BuildingShape shape = sim::BuildingShape::with_interior(
        m.make(), {0.5f, 0.0f, 0.5f, 4.5f, 3.0f, 4.5f}, {{2.0f, 0.0f, 2.0f, 3.0f, 1.0f, 3.0f}, {3.5f, 0, 3.5f, 4, 0.3f, 4}},
        0.0f, 2.5f);
    shape.interior->opening = sim::ShapeRect{2.0f, -0.5f, 3.0f, 1.0f};
    const sim::BuildingObstacle b = place(std::move(shape));
    // Beside the blocking box in the room: pushed off its +x side only.
    const auto beside = b.test_point({3.1, 0.0, 2.5}, 0.2, false);
    ASSERT_TRUE(beside);
    EXPECT_NEAR(beside->x, 0.1, 1e-9);
    EXPECT_NEAR(beside->z, 0.0, 1e-9);
    // The low box (top 0.3 m) is stepped over; the room columns do not block.
    EXPECT_FALSE(b.test_point({3.75, 0.0, 3.75}, 0.2, false));
    EXPECT_FALSE(b.test_point({2.5, 0.0, 0.3}, 0.2, false));  // in the door
    // Standing on the box top in the room.
    const auto on_box = b.support_height({2.5, 0.9, 2.5}, 0.2);
    EXPECT_TRUE(on_box.found);
    EXPECT_NEAR(on_box.value, 0.1, 1e-6);
    EXPECT_NEAR(b.ceiling_above({1.0, 0.0, 1.0}).value, 2.5, 1e-6);
    // Above the ceiling the room is ignored and the columns decide.
    EXPECT_TRUE(b.test_point({1.3, 2.6, 1.3}, 0.2, false));
    EXPECT_THROW(sim::BuildingShape::with_interior(m.make(), {}, {}, 1.0f, 2.85f), mirt::PanicUnwind);
}

TEST(BuildingObstacle, FootprintCap) {
    ShapeMaker m(6, 8);
    sim::BuildingObstacle b = place(m.make());
    b.origin = {0.0, 100.0, 0.0};
    b.scale = {1.0, 1.0, 0.5};
    const sim::FootprintCap cap = sim::building_footprint_cap(b);
    EXPECT_NEAR(cap.radius, std::sqrt(13.0), 1e-12);  // half diagonal of 6 x 4 m
    EXPECT_NEAR(mirt::core::vec::length(cap.centre - mirt::core::vec::normalise(dvec3{3.0, 100.0, 2.0})), 0.0, 1e-12);
}

// [SECTION] Shapes from meshes

TEST(BuildingShapeBuild, ClosedBoxInEitherWindingOrOpenBottom) {
    Mesh out;
    out.box({0, 0, 0}, {2, 3, 2});
    Mesh in = out;
    in.flip();
    Mesh open;
    open.box({0, 0, 0}, {2, 3, 2}, false);
    for (const Mesh* m : {&out, &in, &open}) {
        const auto s = m->build();
        ASSERT_TRUE(s);
        EXPECT_EQ(s->cols, 6u);
        EXPECT_EQ(s->rows, 6u);
        for (std::uint64_t c = 0; c < 36; ++c) {
            ASSERT_EQ(s->column_spans(c).size(), 1u);
            EXPECT_EQ(s->column_spans(c)[0].lo, sim::GROUNDED_LO);
            EXPECT_FLOAT_EQ(s->column_spans(c)[0].hi, 3.0f);
            const sim::SpanSurface& f = s->surfaces[s->span_offsets[c]];
            EXPECT_FLOAT_EQ(f.height, 3.0f);
            EXPECT_FLOAT_EQ(f.slope_x, 0.0f);
        }
    }
}

TEST(BuildingShapeBuild, LoneSurfaces) {
    struct Case {
        bool up;
        bool clip;
        float lo, hi;
    };
    const Case cases[] = {
        {true, false, sim::GROUNDED_LO, 3.0f},
        {true, true, 2.9f, 3.0f},
        {false, false, 3.0f, 3.1f},
    };
    for (const Case& c : cases) {
        Mesh m;
        m.quad({0, 3, 0}, {0, 3, 1}, {1, 3, 1}, {1, 3, 0});  // up-facing
        if (!c.up) m.flip();
        // A trailing index belongs to no triangle but puts the base at 0.
        m.positions.push_back({0.5f, 0, 0.5f});
        m.indices.push_back(4);
        const auto s = m.build(c.clip ? std::optional<sim::ShapeRect>({0, 0, 1, 1}) : std::nullopt);
        ASSERT_TRUE(s);
        const auto spans = s->column_spans(column_at(*s, 0.5f, 0.5f));
        ASSERT_EQ(spans.size(), 1u);
        EXPECT_FLOAT_EQ(spans[0].lo, c.lo);
        EXPECT_NEAR(spans[0].hi, c.hi, 1e-5);
    }
}

TEST(BuildingShapeBuild, UnknownWindingPairsSurfacesFromTheTop) {
    // Lone triangles: no edge is shared, so the winding is unknown.
    Mesh m;
    const auto tri = [&](float y) {
        const auto at = static_cast<std::uint32_t>(m.positions.size());
        m.positions.insert(m.positions.end(), {vec3{-1, y, -1}, vec3{3, y, -1}, vec3{-1, y, 3}});
        m.indices.insert(m.indices.end(), {at, at + 1, at + 2});
    };
    const auto build = [&](std::optional<sim::ShapeRect> clip) {
        Mesh based = m;
        based.positions.push_back({0, 0, 0});
        based.indices.push_back(static_cast<std::uint32_t>(based.positions.size() - 1));
        return based.build(clip);
    };
    tri(3.0f);
    tri(1.0f);
    const auto s = build(sim::ShapeRect{0, 0, 1, 1});
    ASSERT_TRUE(s);
    const auto two = s->column_spans(column_at(*s, 0.5f, 0.5f));
    ASSERT_EQ(two.size(), 1u);
    EXPECT_FLOAT_EQ(two[0].lo, 1.0f);
    EXPECT_FLOAT_EQ(two[0].hi, 3.0f);

    // Grounded with an odd third surface below: it stands on the ground. A
    // border column, so the air between the spans counts as reached.
    m = Mesh{};
    tri(3.0f);
    tri(1.5f);
    tri(0.5f);
    const auto grounded = build(std::nullopt);
    ASSERT_TRUE(grounded);
    const auto three = grounded->column_spans(column_at(*grounded, -0.9f, -0.9f));
    ASSERT_EQ(three.size(), 2u);
    EXPECT_EQ(three[0].lo, sim::GROUNDED_LO);
    EXPECT_FLOAT_EQ(three[0].hi, 0.5f);
    EXPECT_FLOAT_EQ(three[1].lo, 1.5f);
    EXPECT_FLOAT_EQ(three[1].hi, 3.0f);
}

TEST(BuildingShapeBuild, EnclosedAirIsFilledUnlessADoorLetsABodyIn) {
    struct Case {
        float door;
        std::size_t inner_spans;
    };
    for (const Case c : {Case{0.0f, 1}, Case{2.0f, 2}, Case{1.7f, 1}}) {
        const auto s = house(c.door).build();
        ASSERT_TRUE(s);
        const auto spans = s->column_spans(column_at(*s, 3.0f, 3.0f));
        EXPECT_EQ(spans.size(), c.inner_spans) << "door " << c.door;
        EXPECT_FLOAT_EQ(spans.back().hi, 3.2f);
    }
}

TEST(BuildingShapeBuild, RampCarriesItsSlope) {
    Mesh m;
    // A wedge 2 m long rising 1 m along x.
    m.quad({0, 0, 0}, {0, 0, 1}, {2, 1, 1}, {2, 1, 0});
    m.quad({0, 0, 0}, {2, 0, 0}, {2, 0, 1}, {0, 0, 1});
    const auto s = m.build();
    ASSERT_TRUE(s);
    const std::uint64_t c = column_at(*s, 1.0f, 0.5f);
    const sim::SpanSurface& f = s->surfaces[s->span_offsets[c]];
    EXPECT_NEAR(f.slope_x, 0.5, 1e-4);
    EXPECT_NEAR(f.slope_z, 0.0, 1e-4);
}

TEST(BuildingShapeBuild, GridSizeAndDegenerateMeshes) {
    Mesh wide;
    wide.box({0, 0, 0}, {60, 3, 1});
    const auto s = wide.build();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->cols, 128u);
    EXPECT_NEAR(s->cell_size.x, 60.0 / 128.0, 1e-5);

    Mesh flat;
    flat.box({0, 0, 0}, {2, 0.12f, 2});
    EXPECT_FALSE(flat.build());
    Mesh thin;
    thin.box({0, 0, 0}, {0.05f, 3, 2});
    EXPECT_FALSE(thin.build());
    EXPECT_FALSE(sim::BuildingObstacles::build({}, {}, std::nullopt));
    // Only index values in range count for the extent.
    const std::vector<vec3> p{{0, 0, 0}, {1, 1, 1}, {50, 0, 50}};
    const std::vector<std::uint32_t> bad{0, 1, 7};
    const auto small = sim::BuildingObstacles::build(p, bad, std::nullopt);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->cols, 3u);
}

}  // namespace
