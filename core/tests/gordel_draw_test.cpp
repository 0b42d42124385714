// The belt draw list over a synthetic belt: range and cone cuts, the budget
// keeping the largest-looking rocks and the highlighted one; the vein mesh;
// points fixed on rocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "core/gordel/draw_list.h"

namespace mirt::core::gordel {
namespace {

using glm::dvec3;

struct Belt {
    Gordel g = Gordel::empty(0);
    dvec3 centre = veld(0).frame.p;  // inside the field's volume

    std::uint32_t add(const dvec3& offset, double r, std::uint8_t kind = STONE) {
        Rots rock;
        rock.pos = centre + offset;
        rock.straal = r;
        rock.kind = kind;
        rock.uid = veld(0).uid_base + static_cast<std::uint32_t>(g.rocks.size());
        const auto slot = static_cast<std::uint32_t>(g.rocks.size());
        g.rocks.push_back(rock);
        g.grid.insert(slot, rock.pos);
        g.max_radius = std::fmax(g.max_radius, r);
        return rock.uid;
    }
};

// The uid of each kept rock, found by its world position.
std::set<std::uint32_t> kept_uids(const Belt& belt, const BeltDrawList& list) {
    std::set<std::uint32_t> out;
    for (const BeltRockDraw& d : list.rocks) {
        const dvec3 p(d.transform.at(3, 0), d.transform.at(3, 1), d.transform.at(3, 2));
        for (const Rots& r : belt.g.rocks) {
            if (glm::length(r.pos - p) < 1e-2) out.insert(r.uid);
        }
    }
    return out;
}

TEST(BeltDrawList, BudgetKeepsTheLargestLookingRocksAndTheHighlightedOne) {
    Belt belt;
    std::uint64_t rng = 99;
    std::vector<std::pair<double, std::uint32_t>> sizes;  // screen size, uid
    for (int i = 0; i < 300; ++i) {
        const dvec3 off = random_unit_vector(rng) * (50.0 + 350.0 * uniform(rng));
        const double r = 1.0 + 9.0 * uniform(rng);
        const std::uint32_t uid = belt.add(off, r);
        sizes.emplace_back(r / glm::length(off), uid);
    }
    std::stable_sort(sizes.begin(), sizes.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    const std::uint32_t smallest = sizes.back().second;

    const BeltFieldEntry fields[] = {{&belt.g, dvec3(0.0), glm::dmat3(1.0)}};
    const BeltCamera camera{belt.centre, {0.0, 0.0, -1.0}, std::acos(-1.0)};
    BeltDrawParams params;
    params.budget = 50;
    params.highlighted = smallest;
    const BeltDrawList list = belt_draw_list(fields, camera, params);
    EXPECT_EQ(list.fields, 1u);
    EXPECT_EQ(list.candidates, 300u);
    EXPECT_EQ(list.kept, 50u);
    ASSERT_EQ(list.rocks.size(), 50u);

    std::set<std::uint32_t> expected{smallest};
    for (std::size_t i = 0; expected.size() < 50; ++i) expected.insert(sizes[i].second);
    EXPECT_EQ(kept_uids(belt, list), expected);
    EXPECT_EQ(std::count_if(list.rocks.begin(), list.rocks.end(), [](const BeltRockDraw& d) { return d.glow == 0.9f; }), 1);

    // Under the budget every candidate stays.
    params.budget = 4000;
    EXPECT_EQ(belt_draw_list(fields, camera, params).kept, 300u);
}

TEST(BeltDrawList, RangeConeHiddenAndVeins) {
    Belt belt;
    const double near_limit = 19.9 * 175.0 + 2500.0 + 19.9;
    const std::uint32_t in_range = belt.add({0.0, 0.0, -(near_limit - 1.0)}, 19.9);
    belt.add({0.0, 0.0, -(near_limit + 1.0)}, 19.9);  // beyond its view range
    const std::uint32_t big = belt.add({0.0, 0.0, -(20.0 * 250.0 + 6000.0 + 19.0)}, 20.0);
    const std::uint32_t behind_close = belt.add({0.0, 0.0, 40.0}, 1.0);  // within 1.5 r + 40
    belt.add({0.0, 0.0, 45.0}, 1.0);                                     // behind, beyond it
    const std::uint32_t hidden = belt.add({0.0, 0.0, -30.0}, 1.0);
    const std::uint32_t ore = belt.add({0.0, 5.0, -100.0}, 1.0, ORE);   // within 500 r: a vein glow
    const std::uint32_t far_ore = belt.add({0.0, 0.0, -600.0}, 1.0, ORE);

    const BeltFieldEntry fields[] = {{&belt.g, dvec3(0.0), glm::dmat3(1.0)}};
    const BeltCamera camera{belt.centre, {0.0, 0.0, -1.0}, 0.5};
    const std::set<std::uint32_t> hide{hidden};
    BeltDrawParams params;
    params.hidden = &hide;
    const BeltDrawList list = belt_draw_list(fields, camera, params);
    EXPECT_EQ(kept_uids(belt, list), (std::set<std::uint32_t>{in_range, big, behind_close, ore, far_ore}));
    EXPECT_EQ(list.glow_count, 1u);
    ASSERT_EQ(list.glow.size(), 1u);
    EXPECT_NEAR(list.glow[0].m3[1], belt.centre.y + 5.0, 1e-2);

    // A field whose volume lies beyond its view range is not considered.
    const BeltCamera far{belt.centre + dvec3(1e7, 0.0, 0.0), {0.0, 0.0, -1.0}, 0.5};
    const BeltDrawList none = belt_draw_list(fields, far, params);
    EXPECT_EQ(none.fields, 0u);
    EXPECT_TRUE(none.rocks.empty());
}

TEST(BeltDrawList, VeinMeshIsSixGreyCrystals) {
    const MeshData m = belt_vein_mesh();
    ASSERT_EQ(m.vertices.size(), 6u * 54);
    for (const MeshVertex& v : m.vertices) {
        EXPECT_EQ(v.color[0], v.color[1]);
        EXPECT_GE(v.color[0], 0.25f);
        EXPECT_LE(v.color[0], 1.0f);
    }
}

TEST(BeltDrawList, FixedPointsSkipRemovedRocks) {
    Belt belt;
    const std::uint32_t gone = belt.add({1.0, 0.0, 0.0}, 2.0);
    const std::uint32_t kept = belt.add({2.0, 0.0, 0.0}, 2.0);
    belt.g.rocks[0].removed = true;
    const std::vector<Gordel> belts{belt.g};
    const RockFixedPoint points[] = {{dvec3(0.0), gone, 1.6f, 2.0f, 0}, {dvec3(0.0), kept, 3.2f, 5.0f, 0}, {dvec3(0.0), kept, 0.0f, 0.0f, 4}};
    const stelsel::Stelsel system = stelsel::Stelsel::default_system();
    const std::vector<RockFixedPosition> out = rock_fixed_points(points, belts, 0.0, system, 0.0);
    ASSERT_EQ(out.size(), 1u);
    const stelsel::StelselPose pose = belt.g.anchor_pose(system, 0.0);
    const dvec3 w = pose.position + pose.orientation * belt.g.rocks[1].pos;
    EXPECT_NEAR(out[0].pos[0], w.x, std::fabs(w.x) * 1e-6 + 1e-3);
    EXPECT_FLOAT_EQ(out[0].a, 2.0f);
    EXPECT_FLOAT_EQ(out[0].b, 5.0f);
}

}  // namespace
}  // namespace mirt::core::gordel
