// Temple masonry boxes: visible faces against neighbours, grids, occlusion,
// edge distances, texture coordinates, relief cells and the style table.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <tuple>

#include <glm/geometric.hpp>

#include "core/temple/masonry.h"

namespace {

using namespace mirt::core::temple;

// Solid inside any of the boxes (faces touching count).
SolidProbe boxes(std::vector<Box> list) {
    return [list = std::move(list)](const glm::vec3& p) {
        const Vec3 q{p.x, p.y, p.z};
        return std::any_of(list.begin(), list.end(), [&](const Box& b) { return b.holds(q); });
    };
}

const SolidProbe NOTHING = [](const glm::vec3&) { return false; };
const SolidProbe EVERYTHING = [](const glm::vec3&) { return true; };

std::set<std::tuple<float, float, float>> normals_of(const MasonryMesh& m) {
    std::set<std::tuple<float, float, float>> out;
    for (const auto& v : m.mesh.vertices) out.insert({v.normal[0], v.normal[1], v.normal[2]});
    return out;
}

const Box BLOCK{Vec3{0, 0, 0}, Vec3{2, 3, 4}};

TEST(TempleMasonry, OnlyVisibleFaces) {
    struct Case {
        const char* name;
        std::vector<Box> neighbours;
        std::size_t faces;
        std::size_t vertices;
    };
    // Face grids of the 2 x 3 x 4 block: top and bottom 3 x 4 vertices, front
    // and back 3 x 3, left and right 4 x 3.
    const Case cases[] = {
        {"free standing", {}, 6, 12 + 12 + 9 + 9 + 12 + 12},
        {"on a floor", {Box{Vec3{-5, -1, -5}, Vec3{5, 0, 5}}}, 5, 12 + 9 + 9 + 12 + 12},
        {"against a wall on +x", {Box{Vec3{2, 0, 0}, Vec3{3, 3, 4}}}, 5, 12 + 12 + 9 + 9 + 12},
        {"floor and ceiling", {Box{Vec3{-5, -1, -5}, Vec3{5, 0, 5}}, Box{Vec3{-5, 3, -5}, Vec3{5, 4, 5}}}, 4,
         9 + 9 + 12 + 12},
        {"in a corridor along z", {Box{Vec3{-1, 0, -9}, Vec3{0, 3, 9}}, Box{Vec3{2, 0, -9}, Vec3{3, 3, 9}}}, 4,
         12 + 12 + 9 + 9},
        {"a neighbour beside the face centre only", {Box{Vec3{2, 0, 0}, Vec3{3, 1, 1}}}, 6, 66},
        {"walled in", {Box{Vec3{-1, -1, -1}, Vec3{3, 4, 5}}}, 0, 0},
    };
    for (const Case& c : cases) {
        const SolidProbe hider = boxes(c.neighbours);
        const MasonryMesh m = temple_masonry_box(BLOCK, STYLE_SAND, TempleSurface::Wall, glm::vec3{0}, hider, NOTHING);
        EXPECT_EQ(normals_of(m).size(), c.faces) << c.name;
        EXPECT_EQ(m.mesh.vertices.size(), c.vertices) << c.name;
        EXPECT_EQ(m.edges.size(), m.mesh.vertices.size()) << c.name;
    }
}

TEST(TempleMasonry, FreeBlockGridTintAndEdges) {
    std::vector<MasonryCell> cells;
    const glm::vec3 offset{10, 20, 30};
    const MasonryMesh m = temple_masonry_box(BLOCK, STYLE_ICE, TempleSurface::Pillar, offset, NOTHING, NOTHING, &cells);
    const StyleTint look = temple_style_tint(STYLE_ICE, TempleSurface::Pillar);
    // Top face first: 2 x 3 cells, 12 vertices, 12 triangles.
    ASSERT_GE(m.mesh.vertices.size(), 12u);
    for (std::size_t i = 0; i < m.mesh.vertices.size(); ++i) {
        EXPECT_EQ(m.mesh.vertices[i].color, look.tint);
        for (const float e : m.edges[i]) EXPECT_LT(e, NOT_EXPOSED);
    }
    const auto& first = m.mesh.vertices[0];
    EXPECT_EQ(first.pos, (std::array<float, 3>{10, 23, 30}));
    EXPECT_EQ(m.edges[0], (EdgeDistances{0, 2, 4, 0}));
    EXPECT_EQ(m.edges[11], (EdgeDistances{2, 0, 0, 4}));
    EXPECT_EQ(m.mesh.indices.size(), 6u * (6 + 6 + 4 + 4 + 6 + 6));
    // Every triangle winds along its face's normal.
    for (std::size_t t = 0; t < m.mesh.indices.size(); t += 3) {
        const auto& a = m.mesh.vertices[m.mesh.indices[t]];
        const auto& b = m.mesh.vertices[m.mesh.indices[t + 1]];
        const auto& c = m.mesh.vertices[m.mesh.indices[t + 2]];
        const glm::vec3 pa{a.pos[0], a.pos[1], a.pos[2]};
        const glm::vec3 pb{b.pos[0], b.pos[1], b.pos[2]};
        const glm::vec3 pc{c.pos[0], c.pos[1], c.pos[2]};
        const glm::vec3 n = glm::cross(pb - pa, pc - pa);
        EXPECT_GT(glm::dot(n, glm::vec3{a.normal[0], a.normal[1], a.normal[2]}), 0.0f) << t;
    }
    // Relief: 2 m cells; top 1 x 2, bottom 1 x 2, front 1 x 2, back 1 x 2, sides 2 x 2.
    EXPECT_EQ(cells.size(), 2u + 2 + 2 + 2 + 4 + 4);
    EXPECT_EQ(cells[0].v[20], -16.0f);  // all four edges exposed, none raised; u x v runs against the top's normal
}

TEST(TempleMasonry, FlatBoxAndLongFace) {
    const MasonryMesh flat = temple_masonry_box(Box{Vec3{0, 1, 0}, Vec3{2, 1, 2}}, STYLE_SAND, TempleSurface::Floor,
                                                glm::vec3{0}, NOTHING, NOTHING);
    EXPECT_EQ(normals_of(flat).size(), 2u);
    const MasonryMesh longer = temple_masonry_box(Box{Vec3{0, 0, 0}, Vec3{100, 1, 1}}, STYLE_SAND,
                                                  TempleSurface::Wall, glm::vec3{0}, NOTHING, NOTHING);
    EXPECT_EQ(longer.mesh.vertices.size() >= 65u * 2u, true);
    // The top face: 64 cells of 1.5625 m along x, one across.
    EXPECT_FLOAT_EQ(longer.mesh.vertices[1].pos[0], 1.5625f);
    EXPECT_FLOAT_EQ(longer.mesh.vertices[64].pos[0], 100.0f);
    EXPECT_EQ(longer.mesh.vertices[65].pos[2], 1.0f);
}

TEST(TempleMasonry, OcclusionAndHiddenEdges) {
    const glm::vec3 n{0, 1, 0}, du{1, 0, 0}, dv{0, 0, 1};
    EXPECT_FLOAT_EQ(masonry_occlusion_at(glm::vec3{0}, n, du, dv, EVERYTHING), 0.42f);
    EXPECT_FLOAT_EQ(masonry_occlusion_at(glm::vec3{0}, n, du, dv, NOTHING), 1.0f);
    // One probe (0.75 m straight out) solid.
    const SolidProbe above = boxes({Box{Vec3{-0.05, 0.7, -0.05}, Vec3{0.05, 0.8, 0.05}}});
    EXPECT_FLOAT_EQ(masonry_occlusion_at(glm::vec3{0}, n, du, dv, above), 0.915f);

    // A floor tile with a wall rising on its +x side: that edge is not free,
    // and the vertices beside the wall darken.
    const SolidProbe wall = boxes({Box{Vec3{2, 0, -5}, Vec3{3, 5, 5}}});
    const MasonryMesh tile = temple_masonry_box(Box{Vec3{0, -0.5, 0}, Vec3{2, 0, 2}}, STYLE_SAND,
                                                TempleSurface::Floor, glm::vec3{0}, NOTHING, wall);
    EXPECT_EQ(tile.edges[0][1], NOT_EXPOSED);  // u-max beside the wall
    EXPECT_EQ(tile.edges[0][0], 0.0f);
    EXPECT_LT(tile.mesh.vertices[2].color[0], tile.mesh.vertices[0].color[0]);
}

TEST(TempleMasonry, TextureRunsAgainstTheFaceV) {
    const MasonryMesh m = temple_masonry_box(BLOCK, STYLE_SAND, TempleSurface::Wall, glm::vec3{0},
                                             boxes({Box{Vec3{-5, 3, -5}, Vec3{5, 9, 5}}, Box{Vec3{-5, -9, -5}, Vec3{5, 0, 5}}}),
                                             NOTHING);
    // Front face first now: its bottom row at v 0, its top row at -3 / 6.4.
    EXPECT_EQ(m.mesh.vertices[0].normal, (std::array<float, 3>{0, 0, -1}));
    EXPECT_FLOAT_EQ(m.mesh.vertices[0].uv[1], 0.0f);
    EXPECT_FLOAT_EQ(m.mesh.vertices[8].uv[1], -3.0f / 6.4f);
    EXPECT_FLOAT_EQ(m.mesh.vertices[2].uv[0], 2.0f / 6.4f);
}

TEST(TempleMasonry, ReliefCellsOfAFace) {
    MasonryFace face;
    face.edges = {1, 0, 1, 0, 0, 1, 0, 0};
    face.u = glm::vec3{3, 0, 0};
    face.v = glm::vec3{0, 3, 0};
    face.normal = glm::vec3{0, 0, -1};  // u x v points to +z: flipped
    face.scale = 2.0f;
    std::vector<MasonryCell> cells;
    temple_masonry_cells(face, [](const glm::vec3&) { return 0.5f; }, cells);
    ASSERT_EQ(cells.size(), 4u);
    EXPECT_EQ(cells[1].v[0], 1.5f);
    EXPECT_EQ(cells[1].v[4], 1.5f);
    EXPECT_EQ(cells[0].v[20], -(1.0f + 4.0f + 32.0f + 1.0f));
    EXPECT_EQ(cells[3].v[16], 0.5f);
    EXPECT_FLOAT_EQ(cells[0].v[24], 0.5f * std::sqrt(4.5f));
}

TEST(TempleMasonry, StyleTable) {
    EXPECT_EQ(temple_style_tint(7, TempleSurface::Wall), temple_style_tint(STYLE_SAND, TempleSurface::Wall));
    EXPECT_EQ(temple_style_tint(STYLE_TIDE, TempleSurface::Glow), (StyleTint{1.0f, {0.25f, 1.5f, 1.9f}}));
    EXPECT_EQ(temple_style_tint(STYLE_CORE, TempleSurface::Wall), (StyleTint{7.0f, {1, 1, 1}}));
    EXPECT_STREQ(surface_name(TempleSurface::Snow), "Snow");
}

}  // namespace
