// Urban analysis: decay score, footfall, centres and land value.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/sim/urban/achterbuurt.h"
#include "core/sim/urban/graph.h"
#include "core/sim/urban/land_value.h"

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

// [SECTION] Land value

TEST(LandValue, OffTheNetworkAndTheNeighbourhood) {
    // No streets: off the network. Three decayed lots within 36 m, one at
    // 36.01 m, an industrial building on the lot itself.
    const UrbanGraph g = line_graph({}, {});
    LandValueInputs in;
    in.decayed_lots = {east(10.0), east(20.0), east(36.0), east(36.01)};
    in.industry = {east(0.2), east(30.0)};
    in.resource_spots = {{east(50.0), 50.0}};
    const std::vector<LandValueLot> lots{{"a", east(0.0), 0.5, true, 0}, {"a", east(0.0), 0.5, true, 2}};
    const auto values = land_values(g, lots, in);
    ASSERT_EQ(values.size(), 1u);
    const LandValue& v = values.at("a");
    EXPECT_EQ(v.zone, 2);  // the later lot
    EXPECT_EQ(v.features[0], INF);
    EXPECT_EQ(v.features[1], 0.0);
    EXPECT_EQ(v.features[3], 0.0);
    EXPECT_NEAR(v.features[4], 0.5, 1e-9);  // from 30 m; the one at 0.2 m is its own
    EXPECT_EQ(v.features[7], 1.0);
    EXPECT_NEAR(v.features[9], 0.0, 1e-9);  // at exactly the radius
    EXPECT_EQ(v.features[10], 1.0);
    for (const ScoreFactor& factor : v.scores[0].factors) EXPECT_NE(factor.label.substr(0, 6), "center");
    EXPECT_EQ(v.functie, Functie::Werkplaats);
}

TEST(LandValue, ScoresFunctionsAndLevels) {
    UrbanFeatures f{};
    f[0] = 100.0;
    f[1] = 1.0;
    const LandScore s = land_score(0, f);
    ASSERT_GE(s.factors.size(), 2u);
    EXPECT_EQ(s.factors[0].label, "base");
    EXPECT_EQ(s.factors[1].label, "center (100 m by street)");
    EXPECT_NEAR(s.score, 0.16 + 0.4 * std::exp(-100.0 / 220.0), 1e-12);
    f[1] = 0.0;
    f[8] = -0.01;  // a factor too small to list still counts
    f[7] = 0.0;
    const LandScore small = land_score(2, f);
    EXPECT_EQ(small.factors.size(), 1u);
    EXPECT_NEAR(small.score, 0.32 - 0.001, 1e-12);

    // A street of two nodes; a centre at its start; lots beside it.
    UrbanGraph g = line_graph({0.0, 200.0}, {{0, 1}});
    urban_analyse(g);
    ASSERT_EQ(g.centres.size(), 1u);
    g.footfall.traffic[0] = 0.55;
    const std::vector<LandValueLot> lots{{"res", east(50.0), 1.0, false, 0}, {"shop", east(50.0), 1.0, false, 1},
                                         {"works", east(50.0), 1.0, false, 2}};
    const auto v = land_values(g, lots, {});
    EXPECT_NEAR(v.at("res").features[0], 50.0, 1e-6);
    EXPECT_EQ(v.at("res").features[2], 0.55);
    // Traffic 0.55 and the commercial score above the residential one.
    EXPECT_GE(v.at("res").scores[1].score, v.at("res").scores[0].score);
    EXPECT_EQ(v.at("res").functie, Functie::Gemengd);
    EXPECT_EQ(v.at("shop").functie, Functie::Winkel);
    EXPECT_LE(v.at("works").level, 3);
    for (const auto& [id, value] : v) {
        EXPECT_GE(value.value, 0.0) << id;
        EXPECT_LE(value.value, 1.0) << id;
        EXPECT_GE(value.level, 1) << id;
        EXPECT_LE(value.level, 5) << id;
    }
}

}  // namespace
