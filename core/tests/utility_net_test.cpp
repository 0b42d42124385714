// Utility line sets: paths, removal, new links, length and components.
#include "core/sim/utilities/net.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace mirt::core::sim;
using mirt::core::CubeCell;

CubeCell cell(std::int64_t i, std::int64_t j = 0) { return CubeCell{0, i, j}; }

TEST(Nutsnet, PathsAddLinksOnce) {
    const CubeCell A = cell(0), B = cell(1), C = cell(2);
    LinkSet set;
    const std::vector<CubeCell> back_and_forth{A, B, C, B, A};
    EXPECT_EQ(Nutsnet::new_links_along(set, back_and_forth),
              (std::vector<UtilityLink>{{A, B}, {B, C}, {A, B}}));
    EXPECT_EQ(Nutsnet::add_path(set, back_and_forth), 2u);
    EXPECT_EQ(Nutsnet::add_path(set, back_and_forth), 0u);
    const std::vector<CubeCell> still{A, A};
    EXPECT_EQ(Nutsnet::add_path(set, still), 0u);
    const std::vector<CubeCell> wobble{C, cell(3), C, cell(3)};
    EXPECT_EQ(Nutsnet::new_links_along(set, wobble), (std::vector<UtilityLink>{{C, cell(3)}}));
    EXPECT_FALSE(Nutsnet::remove_link(set, {B, A}));  // wrong order is not found
    EXPECT_TRUE(Nutsnet::remove_link(set, {A, B}));
}

TEST(Nutsnet, RemovingOneLinkSplitsTheNetwork) {
    LinkSet set;
    const std::vector<CubeCell> line{cell(5), cell(6), cell(7), cell(8)};
    const std::vector<CubeCell> other{cell(0, 3), cell(0, 4)};
    Nutsnet::add_path(set, line);
    Nutsnet::add_path(set, other);
    auto comp = Nutsnet::components(set);
    EXPECT_EQ(comp.at(cell(0, 3)), 0u);  // the smaller cell's line is 0
    EXPECT_EQ(comp.at(cell(5)), 1u);
    EXPECT_EQ(comp.at(cell(8)), 1u);

    ASSERT_TRUE(Nutsnet::remove_link(set, {cell(6), cell(7)}));
    comp = Nutsnet::components(set);
    EXPECT_EQ(comp.at(cell(5)), comp.at(cell(6)));
    EXPECT_EQ(comp.at(cell(7)), comp.at(cell(8)));
    EXPECT_NE(comp.at(cell(6)), comp.at(cell(7)));
    EXPECT_EQ(comp.at(cell(7)), 2u);
}

TEST(Nutsnet, AdjacencyAndLength) {
    LinkSet set;
    EXPECT_TRUE(Nutsnet::adjacency(set).empty());
    EXPECT_TRUE(Nutsnet::components(set).empty());
    EXPECT_EQ(Nutsnet::total_length_m(set, 64, 1000.0), 0.0);
    const CubeCell hub = cell(4, 4);
    for (const CubeCell& c : {cell(3, 4), cell(5, 4), cell(4, 5)}) {
        const std::vector<CubeCell> p{hub, c};
        Nutsnet::add_path(set, p);
    }
    EXPECT_EQ(Nutsnet::adjacency(set).at(hub), (std::vector<CubeCell>{cell(3, 4), cell(4, 5), cell(5, 4)}));
    // Near the face centre a grid step spans about a quarter turn / n radians.
    const double len = Nutsnet::total_length_m(set, 8, 1000.0);
    EXPECT_GT(len, 3.0 * 0.15 * 1000.0);
    EXPECT_LT(len, 3.0 * 0.25 * 1000.0);
}

}  // namespace
