// The saved walls "murenV1": their form and order, reading back, and the
// byte-identical round trip through the save document.
#include "save/muren.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/demo/riderovir.h"
#include "core/demo/site.h"
#include "core/sim/cube_vertices.h"
#include "save/save_doc.h"
#include "save/tests/support/record_helpers.h"

namespace mirt::save {
namespace {

using core::sim::CubeVertex;
using core::sim::Muren;
using core::sim::WallEdge;
using core::sim::WallMap;

WallEdge edge(CubeVertex p, CubeVertex q) { return WallEdge::between(p, q); }

// Riderovir's city wall and three pens.
Muren laid_walls() {
    constexpr double R = 5000.0;
    const std::int64_t n = core::demo::demo_cells_per_edge(R, 10.0);
    return core::demo::riderovir_walls(core::demo::demo_roda_frame(R, n), n);
}

TEST(MurenSave, WritesPiecesInMapOrder) {
    Muren walls;
    walls.set(edge({2, 5, 9}, {2, 5, 8}), true);
    walls.set(edge({2, 5, 3}, {2, 5, 4}), false);
    walls.set(edge({0, 41, 37}, {0, -1, 2}), false);
    EXPECT_EQ(json::to_string(muren_to_json(walls)),
              R"([{"a":"0:-1:2","b":"0:41:37","poort":false},)"
              R"({"a":"2:5:3","b":"2:5:4","poort":false},)"
              R"({"a":"2:5:8","b":"2:5:9","poort":true}])");
    EXPECT_EQ(json::to_string(muren_to_json(Muren{})), "[]");
}

TEST(MurenSave, ReadsWallLinks) {
    const json::Value v = mirt::test::parsed(R"([
        {"a": "2:5:9", "b": "2:5:3", "poort": true},
        {"a": " 2 : 14 : -3 ", "b": "2:14:-2"},
        {"a": "2:1:1", "b": "2:1:2", "poort": "true"},
        {"a": "2:7:7", "b": "2:7:7", "poort": true},
        {"a": "6:1:1", "b": "2:1:2"},
        {"a": "2:1", "b": "2:1:2"},
        {"a": 2, "b": "2:1:2"},
        {"b": "2:1:2"},
        "2:3:3",
        {"a": "2:8:8", "b": "2:8:9", "poort": true},
        {"a": "2:8:9", "b": "2:8:8", "poort": false}
    ])");
    const WallMap want{
        {edge({2, 1, 1}, {2, 1, 2}), false},
        {edge({2, 5, 3}, {2, 5, 9}), true},
        {edge({2, 8, 8}, {2, 8, 9}), false},
        {edge({2, 14, -3}, {2, 14, -2}), false},
    };
    EXPECT_EQ(read_wall_links(v), want);
    EXPECT_EQ(read_wall_links(v).begin()->first, (WallEdge{{2, 1, 1}, {2, 1, 2}}));
    EXPECT_TRUE(read_wall_links(mirt::test::parsed(R"({"a": "2:1:1", "b": "2:1:2"})")).empty());
    EXPECT_TRUE(read_wall_links(json::Value{}).empty());
}

TEST(MurenSave, RoundTripsByteIdentically) {
    const Muren walls = laid_walls();
    ASSERT_GT(walls.edges.size(), 100u);
    const std::string text = json::to_string(muren_to_json(walls));
    const json::Result<json::Value> parsed = json::read(text);
    ASSERT_TRUE(parsed.ok());
    Muren back;
    back.edges = read_wall_links(*parsed);
    EXPECT_EQ(back.edges, walls.edges);
    EXPECT_EQ(json::to_string(muren_to_json(back)), text);
}

TEST(MurenSave, ColonyWallsComeBackFromTheSaveDocument) {
    Save doc;
    EXPECT_TRUE(colony_walls(doc.cfg).edges.empty());
    const Muren walls = laid_walls();
    store_walls(doc.cfg, walls);
    const std::string text = doc.write_json();
    EXPECT_NE(text.find(R"("murenV1":[{"a":")"), std::string::npos);
    const core::Result<Save> read = Save::read(text);
    ASSERT_TRUE(read.ok()) << mirt::test::error_of(read);
    const Muren back = colony_walls(read->cfg);
    EXPECT_EQ(back.edges, walls.edges);
    EXPECT_EQ(back.changes, 0u);
    EXPECT_EQ(read->write_json(), text);
}

}  // namespace
}  // namespace mirt::save
