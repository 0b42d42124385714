// Temple wall masonry: face tests, neighbours, surface groups, runes and the stick pot's spot.
#include <gtest/gtest.h>

#include <set>

#include "core/temple/walls.h"

namespace {

using namespace mirt::core::temple;
using mirt::core::MeshData;

SolidBox block(Box b, TempleSurface s, std::uint8_t solid = 1) {
    return SolidBox{b, static_cast<std::uint8_t>(s), solid};
}

std::size_t faces(const MeshData& m) {
    std::set<std::array<float, 3>> normals;
    for (const auto& v : m.vertices) normals.insert(v.normal);
    return normals.size();
}

const Box UNIT{Vec3{0, 0, 0}, Vec3{2, 2, 2}};

TEST(TempleWalls, FaceTests) {
    const std::vector<Box> solids = {UNIT, UNIT, Box{Vec3{2, 0, 0}, Vec3{3, 2, 2}}};
    const SolidProbe plain = masonry_face_test(STYLE_TIDE, block(UNIT, TempleSurface::Wall), solids, FaceBand::Plain);
    EXPECT_FALSE(plain(glm::vec3{1, 1, 1}));  // its own box and its duplicate are left out
    EXPECT_TRUE(plain(glm::vec3{2, 1, 1}));   // on the neighbour's boundary: buried
    EXPECT_FALSE(plain(glm::vec3{1, 3, 1}));
    const SolidProbe keep = masonry_face_test(STYLE_SAND, block(UNIT, TempleSurface::Trim), solids, FaceBand::Keep);
    EXPECT_TRUE(keep(glm::vec3{1, 2.02f, 1}));
    EXPECT_TRUE(keep(glm::vec3{1, -0.02f, 1}));
    EXPECT_FALSE(keep(glm::vec3{-0.02f, 1, 1}));
    const SolidProbe drop = masonry_face_test(STYLE_SAND, block(UNIT, TempleSurface::Trim), solids, FaceBand::Drop);
    EXPECT_FALSE(drop(glm::vec3{1, 2.02f, 1}));
    EXPECT_FALSE(drop(glm::vec3{1, -0.02f, 1}));
    EXPECT_TRUE(drop(glm::vec3{-0.02f, 1, 1}));
    // A solid sand-temple floor hides everything above its top.
    const SolidProbe paved = masonry_face_test(STYLE_SAND, block(UNIT, TempleSurface::Floor), {}, FaceBand::Plain);
    EXPECT_TRUE(paved(glm::vec3{50, 2.01f, 50}));
    const SolidProbe loose =
        masonry_face_test(STYLE_SAND, block(UNIT, TempleSurface::Floor, 0), {}, FaceBand::Plain);
    EXPECT_FALSE(loose(glm::vec3{50, 2.01f, 50}));
}

TEST(TempleWalls, Neighbours) {
    const std::vector<Box> candidates = {
        UNIT,                                      // itself
        Box{Vec3{2.9, 2.9, 2.9}, Vec3{4, 4, 4}},   // its corner within 1 m
        Box{Vec3{3, 0, 0}, Vec3{4, 2, 2}},         // exactly 1 m away
        Box{Vec3{-5, 0, 0}, Vec3{-0.5, 2, 2}},     // 0.5 m away
    };
    EXPECT_EQ(masonry_neighbours(UNIT, candidates), (std::vector<Box>{candidates[1], candidates[3]}));
    EXPECT_TRUE(masonry_occluder(candidates)(glm::vec3{4, 4, 4}));
    EXPECT_FALSE(masonry_occluder(candidates)(glm::vec3{4.5f, 4, 4}));
}

TEST(TempleWalls, GroupsRunesAndParts) {
    TempleLevel l;
    l.kind = LEVEL_SAND;
    l.zudadi = {
        block(Box{Vec3{0, 0, 0}, Vec3{4, 1, 4}}, TempleSurface::Trim, 0),
        block(Box{Vec3{10, 0, 0}, Vec3{11, 1, 1}}, TempleSurface::Glow),
        block(Box{Vec3{20, 0, 0}, Vec3{22, 2, 2}}, TempleSurface::Wall),
        block(Box{Vec3{20, 0, 0}, Vec3{22, 2, 2}}, TempleSurface::Wall),  // its twin hides nothing
    };
    const WallMasonry m = build_wall_masonry(l);
    ASSERT_EQ(m.groups.size(), 3u);
    EXPECT_EQ(m.groups[0].surface, TempleSurface::Trim);
    EXPECT_EQ(m.groups[1].surface, TempleSurface::Dark);
    EXPECT_EQ(m.groups[2].surface, TempleSurface::Wall);
    EXPECT_EQ(faces(m.groups[0].mesh), 4u);  // the trim's sides
    EXPECT_EQ(faces(m.groups[1].mesh), 2u);  // its top and bottom
    EXPECT_EQ(m.groups[2].mesh.vertices.size(), 2 * 6 * 9u);
    EXPECT_EQ(m.groups[2].edges.size(), m.groups[2].mesh.vertices.size());
    EXPECT_EQ(m.groups[2].mesh.indices.back() < m.groups[2].mesh.vertices.size(), true);
    // The glowing block is a box in the runes, in render space.
    ASSERT_EQ(m.runes.vertices.size(), 24u);
    float min_y = 1e9f;
    for (const auto& v : m.runes.vertices) min_y = std::min(min_y, v.pos[1]);
    EXPECT_FLOAT_EQ(min_y, 600.0f);
    EXPECT_EQ(m.runes.vertices[0].color, RUNE_GLOW);

    // In another style the trim stays whole.
    l.kind = LEVEL_CONSTRUCT;
    const WallMasonry panel = build_wall_masonry(l);
    ASSERT_EQ(panel.groups.size(), 2u);
    EXPECT_EQ(faces(panel.groups[0].mesh), 6u);
}

TEST(TempleWalls, StickPotSpotAndSkips) {
    TempleLevel l;
    l.kind = LEVEL_TIDE;
    l.stick_pot = Vec3{5, 1, 5};
    l.zudadi = {block(Box{Vec3{4.5, 1, 4.5}, Vec3{5.5, 2, 5.5}}, TempleSurface::Pillar),
                block(Box{Vec3{4, 1, 4}, Vec3{5.2, 2, 5.2}}, TempleSurface::Trim),
                block(Box{Vec3{30, 0, 0}, Vec3{31, 1, 1}}, TempleSurface::Floor)};
    const WallMasonry m = build_wall_masonry(l);
    ASSERT_EQ(m.groups.size(), 2u);  // the narrow box under the pot is gone, the 1.2 m one stays
    EXPECT_EQ(m.groups[0].surface, TempleSurface::Trim);
    // A column's own boxes are skipped; its slab is masonry of its own.
    TempleColumn column;
    column.column = 1;
    column.cx = 20.0f;
    column.cz = 20.0f;
    column.half_width = 0.5f;
    column.top = 4.0f;
    const std::vector<TempleColumn> columns = {column};
    const WallMasonry skipped = build_wall_masonry(l, columns);
    ASSERT_EQ(skipped.groups.size(), 2u);
    EXPECT_EQ(skipped.groups[0].surface, TempleSurface::Floor);
    EXPECT_EQ(skipped.groups[1].surface, TempleSurface::Trim);  // the slab, whole outside the sand style
    const std::vector<SolidBox> slabs = column_slabs(columns);
    ASSERT_EQ(slabs.size(), 1u);
    EXPECT_NEAR(slabs[0].box.min.x, 19.35, 1e-9);
    EXPECT_NEAR(slabs[0].box.min.y, 3.66, 1e-6);
    EXPECT_NEAR(slabs[0].box.max.z, 20.65, 1e-9);
    EXPECT_EQ(slabs[0].box.max.y, 4.0);
    EXPECT_EQ(slabs[0].solid, 0);
}

}  // namespace
