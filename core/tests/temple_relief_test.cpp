// Temple relief: the patch grid and the cells chosen near the viewer.
#include <gtest/gtest.h>

#include "core/temple/relief.h"

namespace {

using namespace mirt::core::temple;

TEST(TempleRelief, Grid) {
    const mirt::core::MeshData m = relief_grid_mesh();
    ASSERT_EQ(m.vertices.size(), 441u);
    ASSERT_EQ(m.indices.size(), 800u * 3u);
    EXPECT_EQ(m.vertices[440].pos, (std::array<float, 3>{1, 1, 0}));
    EXPECT_EQ(m.vertices[440].uv, (std::array<float, 2>{1, 1}));
    EXPECT_EQ(m.vertices[20].pos, (std::array<float, 3>{1, 0, 0}));
    EXPECT_EQ(std::vector<std::uint32_t>(m.indices.begin(), m.indices.begin() + 3), (std::vector<std::uint32_t>{0, 1, 22}));
    EXPECT_EQ(std::vector<std::uint32_t>(m.indices.end() - 3, m.indices.end()),
              (std::vector<std::uint32_t>{418, 440, 439}));
}

MasonryCell cell(float marker, glm::vec3 centre, float radius) {
    MasonryCell c;
    c.v[0] = marker;
    c.v[20] = 0.5f;  // the edge code
    c.v[21] = centre.x;
    c.v[22] = centre.y;
    c.v[23] = centre.z;
    c.v[24] = radius;
    return c;
}

TEST(TempleRelief, NearCells) {
    const std::vector<MasonryCell> cells = {cell(1, {8.5f, 0, 0}, 1.0f), cell(2, {8.5f, 0, 0}, 0.4f),
                                            cell(3, {0, 3, 0}, 1.0f)};
    std::vector<mirt::core::InstanceData> out(5);
    near_relief(cells, glm::vec3(0.0f), out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].m0[0], 1.0f);
    EXPECT_EQ(out[0].extra, 0.5f);
    EXPECT_EQ(out[1].m0[0], 3.0f);
    near_relief(cells, glm::vec3(100.0f), out);
    EXPECT_TRUE(out.empty());
}

}  // namespace
