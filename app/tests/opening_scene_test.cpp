// The ship's description file: every key required, the engines read in
// order, anything else refused so the built-in description stays.
#include "app/opening_scene/opening_scene.h"

#include <gtest/gtest.h>

namespace {

namespace os = mirt::app::opening_scene;

}  // namespace

TEST(RaketInfo, TheDescriptionReadsOnlyWhenComplete) {
    const auto info = os::read_raket_info(
        R"({"lengte": 8, "neus": [0, 1, 4], "hitteschild": [0, 0.5, 3.5],
            "motoren": [{"pos": [0, 0.5, -4], "richting": [0, 0, -1], "straal": 0.2},
                        {"pos": [1, 1, -4.5], "richting": [0, -0.1, -1], "straal": 0.4}]})");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->lengte, 8.0f);
    EXPECT_EQ(info->neus, glm::vec3(0.0f, 1.0f, 4.0f));
    ASSERT_EQ(info->motoren.size(), 2u);
    EXPECT_EQ(info->motoren[1].straal, 0.4f);
    EXPECT_TRUE(os::read_raket_info(R"({"lengte":8,"neus":[0,1,4],"hitteschild":[0,0,3],"motoren":[]})"))
        << "a ship without engines";

    const char* refused[] = {
        R"({"neus": [0, 1, 4], "hitteschild": [0, 0.5, 3.5], "motoren": []})",
        R"({"lengte": 8, "neus": [0, 1], "hitteschild": [0, 0.5, 3.5], "motoren": []})",
        R"({"lengte": 8, "neus": [0, 1, 4], "hitteschild": [0, 0.5, 3.5], "motoren": [{"pos": [0, 0, 0]}]})",
        R"({"lengte": "8", "neus": [0, 1, 4], "hitteschild": [0, 0.5, 3.5], "motoren": []})",
        "[1, 2]",
        "{",
    };
    for (const char* text : refused) EXPECT_FALSE(os::read_raket_info(text)) << text;
}
