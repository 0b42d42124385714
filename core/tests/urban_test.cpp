// Urban analysis: decay score, footfall, centres and land value.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/sim/urban/achterbuurt.h"
#include "core/sim/urban/graph.h"

namespace {

using namespace mirt::core::sim;

constexpr double R = 100000.0;  // planet radius of the fixtures, metres
const double INF = std::numeric_limits<double>::infinity();

// A direction `metres` east of the reference point along the equator.
glm::dvec3 east(double metres) { return {std::cos(metres / R), std::sin(metres / R), 0.0}; }

// Nodes at the given positions (metres east); edges by node pairs, lengths
// from the positions.
UrbanGraph line_graph(const std::vector<double>& xs, const std::vector<std::pair<std::size_t, std::size_t>>& links) {
    UrbanGraph g;
    g.radius = R;
    for (const double x : xs) g.nodes.push_back(east(x));
    g.adjacency.resize(xs.size());
    for (const auto& [a, b] : links) g.add_edge(a, b, std::abs(xs[b] - xs[a]));
    return g;
}

// [SECTION] Decay score

TEST(DecayScore, SoundWorstAndDamage) {
    DecayInputs sound;
    sound.occupancy = 1.0;
    sound.land_value = 0.45;
    sound.amenities = 1.0;
    sound.access = 1.0;
    const DecayScore s = decay_score(sound, 0.0);
    EXPECT_EQ(s.value, 0.0);
    EXPECT_TRUE(s.reasons.empty());

    DecayInputs small = sound;
    small.homelessness = 0.004;  // 0.0008: counts, not listed
    EXPECT_NEAR(decay_score(small, 0.0).value, 0.0008, 1e-12);
    EXPECT_TRUE(decay_score(small, 0.0).reasons.empty());

    DecayInputs worst;
    worst.occupancy = 0.0;
    worst.land_value = 0.0;
    worst.nuisance = worst.unemployment = worst.homelessness = 1.0;
    worst.mine_tremors = worst.derelict_neighbours = 1.0;
    worst.powered = false;
    const DecayScore w = decay_score(worst, 4000.0);
    EXPECT_EQ(w.value, 1.0);
    EXPECT_EQ(w.reasons.size(), 11u);
    EXPECT_EQ(decay_base_value(worst, 0.0), 1.0);

    Verval damaged;
    damaged.brandschade = 1.0;
    damaged.stormschade = 1.0;
    EXPECT_NEAR(decay_score_with_damage(sound, damaged).value, 0.75, 1e-12);
    damaged = Verval{};
    damaged.brandschade = 0.02;  // 0.009: neither listed nor added
    EXPECT_EQ(decay_score_with_damage(sound, damaged).value, 0.0);
}

// [SECTION] Footfall and centres

TEST(Footfall, SingleEdge) {
    const UrbanGraph g = line_graph({0.0, 100.0}, {{0, 1}});
    const FootfallResult f = footfall(g, 800.0);
    EXPECT_DOUBLE_EQ(f.betweenness[0], 1.0);
    EXPECT_DOUBLE_EQ(f.reach[0], 100.0);
    EXPECT_DOUBLE_EQ(f.reach[1], 100.0);
    EXPECT_NEAR(f.traffic[0], 0.3 + 0.7 * 100.0 / 6000.0, 1e-12);
}

TEST(Footfall, TwoEqualRoutesShareTheWalks) {
    // A square 0-1-3 and 0-2-3 with equal sides: walks 0->3 split in half.
    UrbanGraph g;
    g.radius = R;
    for (int k = 0; k < 4; ++k) g.nodes.push_back(east(10.0 * k));
    g.adjacency.resize(4);
    g.add_edge(0, 1, 50.0);
    g.add_edge(1, 3, 50.0);
    g.add_edge(0, 2, 50.0);
    g.add_edge(2, 3, 50.0);
    const FootfallResult f = footfall(g, 800.0);
    // Each edge: its own pair (1) plus half of the walk between the far corners
    // and half of the walk between the two middle nodes.
    for (const double b : f.betweenness) EXPECT_DOUBLE_EQ(b, 2.0);
}

TEST(Footfall, LongEdgeIsolatedNodeAndCentres) {
    // Nodes 0-1-2 a short street, 3-4 an edge longer than the radius, 5 alone.
    const UrbanGraph g = line_graph({0.0, 100.0, 200.0, 5000.0, 6000.0, 9000.0}, {{0, 1}, {1, 2}, {3, 4}});
    const FootfallResult f = footfall(g, 800.0);
    EXPECT_EQ(f.betweenness[2], 0.0);
    EXPECT_EQ(f.traffic[2], 0.0);
    EXPECT_EQ(f.reach[3], 0.0);
    EXPECT_EQ(f.closeness[5], 0.0);
    EXPECT_EQ(f.reach[5], 0.0);
    const std::vector<std::size_t> c = pick_centres(g, f, 4, 300.0);
    ASSERT_FALSE(c.empty());
    EXPECT_EQ(c[0], 1u);  // the middle of the short street
    for (const std::size_t v : c) EXPECT_NE(v, 5u);
    EXPECT_TRUE(pick_centres(g, f, 0, 300.0).empty());
}

TEST(UrbanGraph, DistancesAndNearestEdge) {
    const UrbanGraph g = line_graph({0.0, 100.0, 250.0}, {{0, 1}, {1, 2}});
    const std::pair<std::size_t, double> src{0, 0.0};
    EXPECT_EQ(g.distances_from(std::span(&src, 1), INF), (std::vector<double>{0.0, 100.0, 250.0}));
    EXPECT_EQ(g.distances_from(std::span(&src, 1), 200.0), (std::vector<double>{0.0, 100.0, INF}));
    const auto n = g.nearest_edge(east(175.0));
    ASSERT_TRUE(n.has_value());
    EXPECT_EQ(n->edge, 1u);
    EXPECT_NEAR(n->t, 0.5, 1e-6);
    EXPECT_NEAR(n->distance, 0.0, 1e-6);
    EXPECT_FALSE(UrbanGraph{}.nearest_edge(east(0.0)).has_value());
}

}  // namespace
