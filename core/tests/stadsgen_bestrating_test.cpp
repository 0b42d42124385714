// Paving: ring tests and splitting, geometry operations, area normalisation,
// chain linking and parts, the back band and its dump, the chain steps and
// the leg numbers, with the '#' of four roads end to end.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "core/stadsgen/bestrating/bestrating.h"
#include "core/stadsgen/bestrating/driehoek.h"
#include "core/stadsgen/bestrating/invoer.h"
#include "core/stadsgen/bestrating/keten.h"
#include "core/stadsgen/bestrating/naad.h"
#include "core/stadsgen/bestrating/poot.h"
#include "core/stadsgen/bestrating/rij.h"
#include "core/stadsgen/bestrating/ring.h"
#include "core/stadsgen/bestrating/stenen.h"
#include "core/stadsgen/graaf.h"
#include "core/stadsgen/wegvlak.h"
#include "core/tests/support/stadsgen_fixture.h"

namespace {

using namespace mirt::core::stadsgen;
using mirt::test::expect_point;

const double QNAN = std::numeric_limits<double>::quiet_NaN();
const double INF = std::numeric_limits<double>::infinity();
const double PI = std::numbers::pi;

const Classify OPEN = [](Vec2, Vec2) -> std::uint8_t { return 0; };
const Lift FLAT = [](Vec2 p) { return DVec3{p.x, p.y, 0.0}; };

// Sets an environment variable for one scope.
struct ScopedEnv {
    const char* name;
    ScopedEnv(const char* n, const char* value) : name(n) {
        if (value) {
            setenv(n, value, 1);
        } else {
            unsetenv(n);
        }
    }
    ~ScopedEnv() { unsetenv(name); }
};

bool finite(Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Within tol of the ring's boundary, or inside it.
bool inside_or_on(Vec2 p, const std::vector<Vec2>& ring, double tol) {
    if (point_in_ring(p, ring)) return true;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const Vec2 a = ring[i];
        const Vec2 e = ring[(i + 1) % ring.size()] - a;
        const double l2 = dot(e, e);
        const double f = l2 > 0.0 ? std::clamp(dot(p - a, e) / l2, 0.0, 1.0) : 0.0;
        if (distance(a + f * e, p) <= tol) return true;
    }
    return false;
}

std::vector<Vec2> outline_of(const Bestratingsvlak& a) {
    std::vector<Vec2> o = a.rand;
    o.insert(o.end(), a.buiten.begin(), a.buiten.end());
    return o;
}

// [SECTION] Rings

TEST(StadsgenBestratingRing, SimplicityTable) {
    const struct {
        const char* what;
        std::vector<Vec2> ring;
        bool simple;
    } cases[] = {
        {"square counter-clockwise", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true},
        {"square clockwise", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, false},
        {"triangle of 1e-6 m2", {{0, 0}, {0.002, 0}, {0, 0.001}}, false},
        {"triangle of 2e-6 m2", {{0, 0}, {0.002, 0}, {0, 0.002}}, true},
        {"two points", {{0, 0}, {1, 0}}, false},
        {"bow-tie", {{0, 0}, {2, 2}, {2, 0}, {0, 2}}, false},
        {"hourglass touching at a vertex",
         {{0, 0}, {4, 0}, {2, 2}, {4, 4}, {0, 4}, {2, 2}}, true},
        {"collinear overlap of a spike", {{0, 0}, {4, 0}, {4, 2}, {2, 2}, {2, 4}, {2, 2}, {0, 2}},
         true},
        {"not a number", {{0, 0}, {QNAN, 0}, {1, 1}}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_simple_ccw(c.ring), c.simple) << c.what;
}

TEST(StadsgenBestratingRing, SplittingSelfTouchingRings) {
    const struct {
        const char* what;
        std::vector<Vec2> ring;
        std::vector<double> piece_areas;  // kept pieces, in order
        std::size_t raw_pieces;           // split_ring's pieces
    } cases[] = {
        // The clockwise lobe of a bow-tie is dropped; the kept one starts at
        // the crossing point.
        {"bow-tie", {{0, 0}, {2, 2}, {2, 0}, {0, 2}}, {1.0}, 1},
        {"hourglass touching at a vertex", {{0, 0}, {4, 0}, {2, 2}, {4, 4}, {0, 4}, {2, 2}}, {8.0}, 1},
        {"clockwise square", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, {}, 0},
        // A square whose last edge folds back across its first at (1.6, 0):
        // a counter-clockwise body and a clockwise flap.
        {"folded square", {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {2, -1}}, {12.8}, 1},
        {"sliver", {{0, 0}, {1, 0}, {1, 0.00001}}, {}, 0},
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> tags;
        for (std::size_t i = 0; i < c.ring.size(); ++i) tags.push_back(static_cast<std::uint8_t>(10 + i));
        std::vector<TaggedRing> pieces;
        split_tagged_ring(c.ring, tags, 0, pieces);
        ASSERT_EQ(pieces.size(), c.piece_areas.size()) << c.what;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            EXPECT_NEAR(signed_area(pieces[i].points), c.piece_areas[i], 1e-9) << c.what;
            EXPECT_TRUE(is_simple_ccw(pieces[i].points)) << c.what;
            ASSERT_EQ(pieces[i].tags.size(), pieces[i].points.size()) << c.what;
        }
        EXPECT_EQ(split_ring(c.ring, 0).size(), c.raw_pieces) << c.what;
        EXPECT_EQ(split_simple_pieces(c.ring).size(), c.piece_areas.size()) << c.what;
    }
}

TEST(StadsgenBestratingRing, PentagramSplitsIntoSimplePieces) {
    std::vector<Vec2> star;
    for (int i = 0; i < 5; ++i) star.push_back(10.0 * polar(PI / 2 + i * 4 * PI / 5));
    std::vector<TaggedRing> pieces;
    split_tagged_ring(star, std::vector<std::uint8_t>(5, 0), 0, pieces);
    // Cut at its first crossing, then again: a triangle and a quadrilateral,
    // both simple, that together keep the star's winding (the centre, wound
    // twice, lies in both).
    ASSERT_EQ(pieces.size(), 2u);
    double total = 0.0;
    for (const TaggedRing& p : pieces) {
        EXPECT_TRUE(is_simple_ccw(p.points));
        total += signed_area(p.points);
    }
    EXPECT_EQ(pieces[0].points.size(), 3u);
    EXPECT_EQ(pieces[1].points.size(), 4u);
    EXPECT_NEAR(total, signed_area(star), 1e-9);
}

TEST(StadsgenBestratingRing, SplitPiecesCarryTheTagsOfTheirEdges) {
    std::vector<TaggedRing> pieces;
    split_tagged_ring({{0, 0}, {2, 2}, {2, 0}, {0, 2}}, {10, 11, 12, 13}, 0, pieces);
    ASSERT_EQ(pieces.size(), 1u);
    // X on edge 2, then the points of edges 3 and 0.
    ASSERT_EQ(pieces[0].points.size(), 3u);
    expect_point(pieces[0].points[0], {1, 1});
    expect_point(pieces[0].points[1], {0, 2});
    expect_point(pieces[0].points[2], {0, 0});
    EXPECT_EQ(pieces[0].tags, (std::vector<std::uint8_t>{12, 13, 10}));
}

// [SECTION] Operations

TEST(StadsgenBestratingOps, InterpTable) {
    const struct {
        std::vector<double> xs, ys;
        double x, want;
    } cases[] = {
        {{0, 10}, {0, 5}, 20, 10},  {{0, 10}, {0, 5}, -10, -5}, {{0, 10}, {0, 5}, 10, 5},
        {{4}, {1}, 6, 3},           {{0, 10, 20}, {0, 5, 0}, 15, 2.5},
        // Two knots 1e-13 apart: the gap counts as 1e-12.
        {{0, 1e-13}, {0, 1}, 5e-14, 0.05},
    };
    for (const auto& c : cases) EXPECT_NEAR(interp_table(c.xs, c.ys, c.x), c.want, 1e-12) << c.x;
}

TEST(StadsgenBestratingOps, ClipPolygonAxis) {
    const std::vector<Vec2> square{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    EXPECT_NEAR(signed_area(clip_polygon_axis(square, 0, 0.5, false)), 0.5, 1e-12);
    EXPECT_NEAR(signed_area(clip_polygon_axis(square, 1, 0.25, true)), 0.75, 1e-12);
    EXPECT_EQ(clip_polygon_axis(square, 0, 1.0, false).size(), 4u);
    EXPECT_TRUE(clip_polygon_axis(square, 0, 0.0, false).empty());
    EXPECT_TRUE(clip_polygon_axis({}, 0, 0.0, false).empty());
    for (const Vec2 p : clip_polygon_axis(square, 0, 0.5, false)) EXPECT_LE(p.x, 0.5);
}

TEST(StadsgenBestratingOps, RayFromVertex) {
    // An L: the reflex corner is vertex 3 at (1, 1).
    const std::vector<Vec2> l{{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
    const RayHit down = ray_from_vertex(l, 3, {0, -1});
    ASSERT_TRUE(down.found);
    EXPECT_EQ(down.edge, 0u);
    EXPECT_NEAR(down.distance, 1.0, 1e-12);
    const RayHit left_hit = ray_from_vertex(l, 3, {-2, 0});
    ASSERT_TRUE(left_hit.found);
    EXPECT_EQ(left_hit.edge, 5u);
    EXPECT_NEAR(left_hit.distance, 0.5, 1e-12);
    // Along its own edge toward (2, 1): that edge is skipped; the next edge
    // is met at its end.
    const RayHit along = ray_from_vertex(l, 3, {1, 0});
    ASSERT_TRUE(along.found);
    EXPECT_EQ(along.edge, 1u);
    EXPECT_NEAR(along.distance, 1.0, 1e-12);
    EXPECT_FALSE(ray_from_vertex(std::vector<Vec2>{{0, 0}, {1, 0}}, 0, {0, 1}).found);
}

TEST(StadsgenBestratingOps, RefineParams) {
    const ParamCurve line = [](double t) { return DVec3{t, 2 * t, 0}; };
    EXPECT_EQ(refine_params({0, 1}, 100.0, line).size(), 2u);
    const ParamCurve circle = [](double t) {
        return DVec3{10 * std::cos(t * 2 * PI), 10 * std::sin(t * 2 * PI), 0};
    };
    EXPECT_EQ(refine_params({0, 0.25, 0.5, 0.75, 1}, 0.0, circle).size(), 5u);
    const std::vector<double> r = refine_params({0, 0.25, 0.5, 0.75, 1}, 20 * PI, circle);
    // Four rounds double the gaps each time: 4 -> 64 gaps; the sag of a
    // 1/64 turn of radius 10 is 0.012 m, below the 0.02 m limit.
    EXPECT_EQ(r.size(), 65u);
    EXPECT_TRUE(std::is_sorted(r.begin(), r.end()));
}

// [SECTION] Normalisation

TEST(StadsgenBestratingNormalise, AreaTable) {
    const struct {
        const char* what;
        Bestratingsvlak in;
        std::vector<Bestratingsvlak> out;
    } cases[] = {
        {"fold-back at the curb end is trimmed",
         {{{0, 0}, {10, 0}}, {{10, 0}, {6, 0}, {6, 3}, {0, 3}}, 1, false},
         {{{{0, 0}, {6, 0}}, {{6, 0}, {6, 3}, {0, 3}}, 1, false}}},
        {"clockwise strip is turned",
         {{{0, 0}, {10, 0}}, {{10, -3}, {0, -3}}, 2, false},
         {{{{10, 0}, {0, 0}}, {{0, -3}, {10, -3}}, 2, false}}},
        {"right-angle joint is kept",
         {{{0, 0}, {10, 0}}, {{10, 0}, {10, 3}, {0, 3}}, 1, false},
         {{{{0, 0}, {10, 0}}, {{10, 0}, {10, 3}, {0, 3}}, 1, false}}},
        {"joint 0.2 mm apart is kept",
         {{{0, 0}, {10, 0}}, {{10.0002, 0}, {6, 0}, {6, 3}, {0, 3}}, 1, false},
         {{{{0, 0}, {10, 0}}, {{10.0002, 0}, {6, 0}, {6, 3}, {0, 3}}, 1, false}}},
        {"duplicate points merge",
         {{{0, 0}, {0, 0}, {10, 0}, {10, 0.00000001}}, {{10, 3}, {10, 3}, {0, 3}}, 1, false},
         {{{{0, 0}, {10, 0}}, {{10, 3}, {0, 3}}, 1, false}}},
        {"plaza loses its repeated point",
         {{{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}}, {}, 1, true},
         {{{{0, 0}, {4, 0}, {4, 4}, {0, 4}}, {}, 1, true}}},
        {"clockwise plaza is reversed, its hole of two points dropped",
         {{{0, 0}, {0, 4}, {4, 4}, {4, 0}}, {{1, 1}, {2, 2}}, 1, true},
         {{{{4, 0}, {4, 4}, {0, 4}, {0, 0}}, {}, 1, true}}},
        {"counter-clockwise hole is reversed",
         {{{0, 0}, {4, 0}, {4, 4}, {0, 4}}, {{1, 1}, {2, 1}, {2, 2}}, 1, true},
         {{{{0, 0}, {4, 0}, {4, 4}, {0, 4}}, {{2, 2}, {2, 1}, {1, 1}}, 1, true}}},
        {"collinear plaza", {{{0, 0}, {1, 0}, {2, 0}}, {}, 1, true}, {}},
        {"plaza of one point", {{{3, 3}, {3, 3}}, {}, 1, true}, {}},
        {"collinear strip stays unsplit",
         {{{0, 0}, {5, 0}}, {{10, 0}, {2, 0}}, 1, false},
         {{{{0, 0}, {5, 0}}, {{10, 0}, {2, 0}}, 1, false}}},
        {"not a number", {{{0, 0}, {QNAN, 0}}, {{10, 3}, {0, 3}}, 1, false}, {}},
        {"infinite hole", {{{0, 0}, {4, 0}, {4, 4}}, {{INF, 1}, {2, 1}, {2, 2}}, 1, true}, {}},
    };
    for (const auto& c : cases) {
        const std::vector<Bestratingsvlak> got = normalized_areas({&c.in, 1});
        ASSERT_EQ(got.size(), c.out.size()) << c.what;
        for (std::size_t i = 0; i < got.size(); ++i) {
            ASSERT_EQ(got[i].rand.size(), c.out[i].rand.size()) << c.what;
            for (std::size_t j = 0; j < got[i].rand.size(); ++j) {
                expect_point(got[i].rand[j], c.out[i].rand[j]);
            }
            ASSERT_EQ(got[i].buiten.size(), c.out[i].buiten.size()) << c.what;
            for (std::size_t j = 0; j < got[i].buiten.size(); ++j) {
                expect_point(got[i].buiten[j], c.out[i].buiten[j]);
            }
            EXPECT_EQ(got[i].kind, c.out[i].kind) << c.what;
            EXPECT_EQ(got[i].closed, c.out[i].closed) << c.what;
        }
    }
}

TEST(StadsgenBestratingNormalise, BackLineCrossingTheCurbSplits) {
    // The back line dips below the curb between x = 4 and 6: one crossing
    // pair cuts off a clockwise pocket, the rest stay as two areas.
    const Bestratingsvlak in{{{0, 0}, {10, 0}}, {{10, 3}, {6, 3}, {5, -1}, {4, 3}, {0, 3}}, 1, false};
    const std::vector<Bestratingsvlak> got = normalized_areas({&in, 1});
    ASSERT_EQ(got.size(), 2u);
    for (const Bestratingsvlak& a : got) {
        EXPECT_FALSE(a.closed);
        EXPECT_GE(a.rand.size(), 2u);
        EXPECT_GE(a.buiten.size(), 2u);
        EXPECT_TRUE(is_simple_ccw(outline_of(a)));
        for (const Vec2 p : a.rand) EXPECT_NEAR(p.y, 0.0, 1e-12) << "the curb stays on the curb line";
    }
}

// [SECTION] Linking and parts

Bestratingsvlak strip(Vec2 a, Vec2 b) {
    // Paving on the left of a -> b, 2 m deep.
    const Vec2 n = left((1.0 / distance(a, b)) * (b - a));
    return {{a, b}, {b + 2.0 * n, a + 2.0 * n}, 1, false};
}

TEST(StadsgenBestratingLink, ChainTable) {
    const struct {
        const char* what;
        std::vector<Bestratingsvlak> areas;
        std::vector<std::vector<std::size_t>> chains;
        std::vector<bool> closed;
    } cases[] = {
        {"ends in the same millimetre link",
         {strip({0, 0}, {1.0002, 0}), strip({1.0004, 0}, {3, 0})}, {{0, 1}}, {false}},
        {"ends across a half millimetre do not",
         {strip({0, 0}, {1.00049, 0}), strip({1.00051, 0}, {3, 0})}, {{0}, {1}}, {false, false}},
        {"four strips round a block",
         {strip({10, 0}, {10, 10}), strip({0, 0}, {10, 0}), strip({0, 10}, {0, 0}),
          strip({10, 10}, {0, 10})},
         {{0, 3, 2, 1}}, {true}},
        {"a Y takes the lower index",
         {strip({0, 0}, {5, 0}), strip({5, 0}, {10, 0}), strip({5, 0}, {5, 5})},
         {{0, 1}, {2}}, {false, false}},
        {"a plaza first, even where it touches",
         {strip({0, 0}, {5, 0}), {{{0, 0}, {5, 0}, {5, 5}}, {}, 1, true}}, {{1}, {0}},
         {true, false}},
    };
    for (const auto& c : cases) {
        const GekoppeldeKetens l = link_ketens(c.areas, {});
        ASSERT_EQ(l.ketens.size(), c.chains.size()) << c.what;
        for (std::size_t i = 0; i < l.ketens.size(); ++i) {
            EXPECT_EQ(l.ketens[i].areas, c.chains[i]) << c.what;
            EXPECT_EQ(l.ketens[i].closed, c.closed[i]) << c.what;
            EXPECT_EQ(l.ketens[i].source.size() + 1, l.ketens[i].points.size()) << c.what;
            if (l.ketens[i].closed) {
                EXPECT_TRUE(l.ketens[i].points.front() == l.ketens[i].points.back()) << c.what;
            }
        }
    }
}

TEST(StadsgenBestratingLink, ArcRunsAndSmallArcs) {
    // A curb polyline on an arc about the origin from angle 0 by `sweep`.
    auto arc_chain = [](double r, double sweep) {
        Bestratingsvlak a;
        for (int i = 0; i <= 4; ++i) {
            const double t = sweep * i / 4.0;
            a.rand.push_back({r * std::cos(t), r * std::sin(t)});
        }
        // A back line far on the paving side.
        const double back = sweep > 0 ? 0.2 * r : 3 * r;
        a.buiten = {{back * std::cos(sweep), back * std::sin(sweep)}, {back, 0}};
        return a;
    };
    const struct {
        const char* what;
        double r, sweep;
        bool arc;
    } cases[] = {
        {"left turn of radius 5", 5.0, 1.0, true},
        {"left turn of radius 0.5 is laid straight", 0.5, 1.0, false},
        {"right turn of radius 0.5 and sweep -0.5", 0.5, -0.5, true},
        {"shorter than 0.1 m is laid straight", 5.0, 0.015, false},
    };
    for (const auto& c : cases) {
        const Bestratingsvlak a = arc_chain(c.r, c.sweep);
        const Hoekboog h{0, 0, c.r, 0, c.sweep};
        const GekoppeldeKetens l = link_ketens({&a, 1}, {&h, 1});
        ASSERT_EQ(l.ketens.size(), 1u) << c.what;
        const std::vector<Ketendeel>& parts = l.ketens[0].parts;
        if (c.arc) {
            ASSERT_EQ(parts.size(), 1u) << c.what;
            EXPECT_TRUE(parts[0].is_arc());
            EXPECT_EQ(parts[0].i1, 4u);
            EXPECT_NEAR(parts[0].sweep, c.sweep, 1e-12) << c.what;
        } else {
            EXPECT_EQ(parts.size(), 4u) << c.what;
            for (const Ketendeel& p : parts) EXPECT_FALSE(p.is_arc()) << c.what;
        }
    }
}

// [SECTION] Band

TEST(StadsgenBestratingBand, SamplesAndJoints) {
    std::vector<Vec2> samples;
    const Classify record = [&](Vec2 p, Vec2) -> std::uint8_t {
        samples.push_back(p);
        return 0;
    };
    std::vector<Bestratingsdriehoek> tris;
    ASSERT_TRUE(lay_chain_band(std::vector<Vec2>{{0, 0}, {0.2, 0}, {1.2, 0}}, false, record, 7,
                               tris, std::nullopt, std::nullopt));
    ASSERT_EQ(samples.size(), 3u);
    expect_point(samples[0], {0.1, 0});
    expect_point(samples[1], {0.45, 0});
    expect_point(samples[2], {0.95, 0});
    // Two pieces, two triangles each; kind 4 runs on along the whole line.
    ASSERT_EQ(tris.size(), 4u);
    EXPECT_EQ(tris[0].kind, 4);
    EXPECT_EQ(tris[0].value, 7u);
    EXPECT_DOUBLE_EQ(tris[2].v[0][0], 0.2);
    EXPECT_DOUBLE_EQ(tris[2].v[1][0], 1.2);

    // Parallel pieces of the same class meet in one point, of different
    // classes in two (a step of 0.05 m).
    const Classify half = [](Vec2 p, Vec2) -> std::uint8_t { return p.x > 1.0 ? 1 : 0; };
    std::vector<Bestratingsdriehoek> t2;
    const auto same = lay_chain_band(std::vector<Vec2>{{0, 0}, {1, 0}, {2, 0}}, false, OPEN, 1, t2,
                                     std::nullopt, std::nullopt);
    ASSERT_TRUE(same);
    EXPECT_EQ(same->size(), 3u);
    const auto step = lay_chain_band(std::vector<Vec2>{{0, 0}, {1, 0}, {2, 0}}, false, half, 1, t2,
                                     std::nullopt, std::nullopt);
    ASSERT_TRUE(step);
    ASSERT_EQ(step->size(), 4u);
    expect_point((*step)[1], {1, 0.15});
    expect_point((*step)[2], {1, 0.1});
}

TEST(StadsgenBestratingBand, RepeatsCapsAndRefusals) {
    const Classify other = [](Vec2, Vec2) -> std::uint8_t { return 1; };
    std::vector<Bestratingsdriehoek> tris;
    ASSERT_TRUE(lay_chain_band(std::vector<Vec2>{{0, 0}, {2.4, 0}}, false, other, 1, tris,
                               std::nullopt, std::nullopt));
    ASSERT_EQ(tris.size(), 2u);
    EXPECT_EQ(tris[0].kind, 5);
    EXPECT_DOUBLE_EQ(tris[0].v[1][0], 2.0);  // N
    EXPECT_DOUBLE_EQ(tris[0].v[0][2], 1.2);  // R
    tris.clear();
    ASSERT_TRUE(lay_chain_band(std::vector<Vec2>{{0, 0}, {0.4, 0}}, false, other, 1, tris,
                               std::nullopt, std::nullopt));
    EXPECT_DOUBLE_EQ(tris[0].v[1][0], 1.0);
    EXPECT_DOUBLE_EQ(tris[0].v[0][2], 0.4);

    // A start line slanting back moves the first offset point onto it; one
    // parallel to the piece leaves it.
    const auto capped = lay_chain_band(std::vector<Vec2>{{0, 0}, {4, 0}}, false, OPEN, 1, tris,
                                       CapLine{{0, 0}, {1, 1}}, CapLine{{4, 0}, {1, 0}});
    ASSERT_TRUE(capped);
    expect_point(capped->front(), {0.15, 0.15});
    expect_point(capped->back(), {4, 0.15});

    // A closed square repeating its first point: the closing segment has no
    // length and yields no piece; the outline is a ring of four corners.
    const std::size_t before = tris.size();
    const auto ring = lay_chain_band(std::vector<Vec2>{{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}},
                                     true, OPEN, 1, tris, std::nullopt, std::nullopt);
    ASSERT_TRUE(ring);
    EXPECT_EQ(tris.size() - before, 8u);
    EXPECT_EQ(ring->size(), 4u);

    EXPECT_FALSE(lay_chain_band(std::vector<Vec2>{{1, 1}}, false, OPEN, 1, tris, std::nullopt,
                                std::nullopt));
    EXPECT_FALSE(lay_chain_band(std::vector<Vec2>{{1, 1}, {1, 1}}, false, OPEN, 1, tris,
                                std::nullopt, std::nullopt));
}

TEST(StadsgenBestratingBand, RayToBuiten) {
    const Bestratingsvlak a{{{0, 0}, {10, 0}}, {{10, 3}, {0, 3}}, 1, false};
    // Straight up: 3 m to the back line less the 0.15 m band.
    EXPECT_NEAR(ray_to_buiten({5, 0}, {0, 1}, a, OPEN), 2.85, 1e-12);
    const Classify other = [](Vec2, Vec2) -> std::uint8_t { return 1; };
    EXPECT_NEAR(ray_to_buiten({5, 0}, {0, 1}, a, other), 2.9, 1e-12);
    EXPECT_EQ(ray_to_buiten({5, 0}, {0, -1}, a, OPEN), INF);
    // From a point on the back line: 0 across it, ignored along it.
    EXPECT_EQ(ray_to_buiten({5, 3}, {0, -1}, a, OPEN), 0.0);
    EXPECT_EQ(ray_to_buiten({5, 3}, {1, 0}, a, OPEN), INF);
}

TEST(StadsgenBestratingBand, MissingFieldDump) {
    const Bestratingsvlak a{{{10, -5}, {15, -5}}, {{15, 0}, {10, 0}}, 1, false};
    const struct {
        const char* value;
        bool prints;
    } cases[] = {
        {nullptr, false},     {"alle", true},     {"Alle", false},  {"alle ", false},
        {"12.5,-3", true},    {"12.5, -3", false}, {"1,2,3", false}, {"11,x,-1", true},
        {"1,2", false},
    };
    for (const auto& c : cases) {
        const ScopedEnv env("BESTRATING_DEBUG", c.value);
        testing::internal::CaptureStderr();
        dump_missing_field(a, "rand");
        const std::string out = testing::internal::GetCapturedStderr();
        if (c.prints) {
            EXPECT_EQ(out,
                      "GEEN VELD (rand): rand [[10.0, -5.0], [15.0, -5.0]]\n"
                      " buiten [[15.0, 0.0], [10.0, 0.0]]\n")
                << (c.value ? c.value : "unset");
        } else {
            EXPECT_EQ(out, "") << (c.value ? c.value : "unset");
        }
    }
}

// [SECTION] Chain steps

Keten single_chain(const std::vector<Bestratingsvlak>& areas, std::span<const Hoekboog> arcs,
                   GekoppeldeKetens& keep) {
    keep = link_ketens(areas, arcs);
    EXPECT_EQ(keep.ketens.size(), 1u);
    return keep.ketens.at(0);
}

TEST(StadsgenBestratingChain, ArcSeamParameters) {
    const struct {
        const char* what;
        double r, sweep;
        std::vector<double> params;
        std::uint64_t steps;
    } cases[] = {
        {"radius 12 m or more", 12.0, -2.5, {0, 1}, 0},
        {"right turn of 0.5 m and 90 degrees", 0.5, -PI / 2, {0, 1}, 1},
        {"left turn round a centre inside the area", 3.0, PI / 2, {0.5}, 1},
    };
    for (const auto& c : cases) {
        Bestratingsvlak a;
        for (int i = 0; i <= 8; ++i) {
            const double t = c.sweep * i / 8.0;
            a.rand.push_back({c.r * std::cos(t), c.r * std::sin(t)});
        }
        // Left turns: the paving fills the corner round the centre; right
        // turns: the paving lies outside the arc.
        if (c.sweep > 0) {
            a.buiten = {{-1, c.r}, {-1, -1}, {c.r, -1}};
        } else {
            for (int i = 8; i >= 0; --i) {
                const double t = c.sweep * i / 8.0;
                a.buiten.push_back({(c.r + 4) * std::cos(t), (c.r + 4) * std::sin(t)});
            }
        }
        const Hoekboog h{0, 0, c.r, 0, c.sweep};
        GekoppeldeKetens keep;
        const Keten k = single_chain({a}, {&h, 1}, keep);
        ASSERT_EQ(k.parts.size(), 1u) << c.what;
        ASSERT_TRUE(k.parts[0].is_arc()) << c.what;
        const KetenStations st = keten_stations(k, keep.areas, OPEN, FLAT);
        EXPECT_EQ(st.seam_params[0], c.params) << c.what;
        EXPECT_EQ(st.arc_steps[0], c.steps) << c.what;
    }
}

TEST(StadsgenBestratingChain, StationsSeamsAndLegs) {
    // An open strip 1 m long: no seam, one leg over the whole chain.
    {
        GekoppeldeKetens keep;
        const Keten k = single_chain({strip({0, 0}, {1, 0})}, {}, keep);
        const KetenStations st = keten_stations(k, keep.areas, OPEN, FLAT);
        const std::vector<Naad> seams = keten_naden(k, keep.areas, st, OPEN);
        EXPECT_TRUE(seams.empty());
        const std::vector<Poot> legs = keten_poten(k, keep.areas, st, seams);
        ASSERT_EQ(legs.size(), 1u);
        EXPECT_EQ(legs[0].k0, 0.0);
        EXPECT_NEAR(legs[0].k1, 1.0, 1e-12);
        EXPECT_FALSE(legs[0].sector);
        expect_point(legs[0].kader.t, {1, 0});
        expect_point(legs[0].kader.o, {0, 0.6});
    }
    // A plaza without hole: one seam at the first station, pointing inward;
    // one closed leg round the whole chain.
    {
        GekoppeldeKetens keep;
        const Keten k = single_chain({{{{0, 0}, {8, 0}, {8, 8}, {0, 8}}, {}, 3, true}}, {}, keep);
        const KetenStations st = keten_stations(k, keep.areas, OPEN, FLAT);
        EXPECT_NEAR(st.k_tot, 32.0, 1e-9);
        const std::vector<Naad> seams = keten_naden(k, keep.areas, st, OPEN);
        ASSERT_EQ(seams.size(), 1u);
        EXPECT_EQ(seams[0].k, 0.0);
        expect_point(seams[0].point, {0.6, 0.6});
        const std::vector<Poot> legs = keten_poten(k, keep.areas, st, seams);
        ASSERT_EQ(legs.size(), 1u);
        EXPECT_NEAR(legs[0].k1 - legs[0].k0, 32.0, 1e-9);
        EXPECT_EQ(legs[0].kind, 3u);
    }
    // A large right-turning arc between two straight stretches: three legs,
    // the middle one a ring 0.6 m beyond the curb radius.
    {
        Bestratingsvlak a;
        const double r = 20.0;
        a.rand.push_back({0, -10});
        for (int i = 0; i <= 6; ++i) {
            const double t = PI - (PI / 2) * i / 6.0;
            a.rand.push_back({r + r * std::cos(t), r * std::sin(t)});
        }
        a.rand.push_back({30, r});
        a.buiten = {{30, r + 5}, {r, r + 5}, {-5, r}, {-5, -10}};
        const Hoekboog h{r, 0, r, PI, -PI / 2};
        GekoppeldeKetens keep;
        const Keten k = single_chain({a}, {&h, 1}, keep);
        ASSERT_EQ(k.parts.size(), 3u);
        const KetenStations st = keten_stations(k, keep.areas, OPEN, FLAT);
        const std::vector<Naad> seams = keten_naden(k, keep.areas, st, OPEN);
        const std::vector<Poot> legs = keten_poten(k, keep.areas, st, seams);
        ASSERT_EQ(legs.size(), 3u);
        EXPECT_FALSE(legs[0].kader.is_ring());
        ASSERT_TRUE(legs[1].kader.is_ring());
        EXPECT_NEAR(legs[1].kader.r0, r + 0.6, 1e-12);
        EXPECT_EQ(legs[1].kader.teken, -1.0);
        EXPECT_FALSE(legs[1].kader.hol);
        EXPECT_FALSE(legs[2].kader.is_ring());
    }
}

// [SECTION] Triangles

double tri_area(const Driehoek& t) { return 0.5 * cross(t[1] - t[0], t[2] - t[0]); }

double tri_area(const Bestratingsdriehoek& t) {
    const Vec2 a{t.v[0][4], t.v[0][5]};
    const Vec2 b{t.v[1][4], t.v[1][5]};
    const Vec2 c{t.v[2][4], t.v[2][5]};
    return std::fabs(0.5 * cross(b - a, c - a));
}

// The plane area of the triangles of one kind (all kinds when kind < 0).
double area_of_kind(const Bestrating& b, int kind) {
    double sum = 0.0;
    for (const Bestratingsdriehoek& t : b.triangles) {
        if (kind < 0 || t.kind == kind) sum += tri_area(t);
    }
    return sum;
}

std::vector<Vec2> square(double x0, double y0, double x1, double y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

TEST(StadsgenBestratingDriehoek, TrianglesCoverThePolygonMinusItsHoles) {
    std::vector<Vec2> cw_hole = square(2, 2, 4, 4);
    std::reverse(cw_hole.begin(), cw_hole.end());
    const struct {
        const char* what;
        std::vector<Vec2> polygon;
        std::vector<std::vector<Vec2>> holes;
        double area;
    } cases[] = {
        {"square", square(0, 0, 2, 2), {}, 4.0},
        {"square clockwise", {{0, 0}, {0, 2}, {2, 2}, {2, 0}}, {}, 4.0},
        {"L", {{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 4}, {0, 4}}, {}, 7.0},
        {"repeated and closing points", {{0, 0}, {0, 0}, {3, 0}, {3, 3}, {0, 3}, {0, 0}}, {}, 9.0},
        {"one hole", square(0, 0, 10, 10), {square(2, 2, 4, 4)}, 96.0},
        {"two holes, one clockwise", square(0, 0, 10, 10), {cw_hole, square(6, 5, 8, 9)}, 88.0},
        {"hole of two points", square(0, 0, 10, 10), {{{2, 2}, {4, 4}}}, 100.0},
        {"collinear", {{0, 0}, {1, 0}, {2, 0}}, {}, 0.0},
    };
    for (const auto& c : cases) {
        const std::vector<Driehoek> tris = triangulate_polygon(c.polygon, c.holes);
        double sum = 0.0;
        for (const Driehoek& t : tris) {
            EXPECT_GT(tri_area(t), 0.0) << c.what;
            sum += tri_area(t);
            const Vec2 m = (1.0 / 3.0) * (t[0] + t[1] + t[2]);
            EXPECT_TRUE(point_in_ring(m, c.polygon)) << c.what;
            for (const std::vector<Vec2>& h : c.holes) {
                if (h.size() >= 3) EXPECT_FALSE(point_in_ring(m, h)) << c.what;
            }
        }
        EXPECT_NEAR(sum, c.area, 1e-9) << c.what;
    }

    std::vector<Driehoek> halves;
    split_long_triangle({Vec2{0, 0}, Vec2{5, 0}, Vec2{0, 3}}, halves);
    double sum = 0.0;
    for (const Driehoek& t : halves) {
        for (std::size_t i = 0; i < 3; ++i) EXPECT_LE(distance(t[i], t[(i + 1) % 3]), 2.0);
        EXPECT_GT(tri_area(t), 0.0);
        sum += tri_area(t);
    }
    EXPECT_NEAR(sum, 7.5, 1e-12);
}

// [SECTION] Rows and joints

double polygons_area(const std::vector<std::vector<Vec2>>& polys) {
    double sum = 0.0;
    for (const std::vector<Vec2>& p : polys) sum += std::fabs(signed_area(p));
    return sum;
}

TEST(StadsgenBestratingRows, BackEdgeZoneAndRows) {
    const struct {
        const char* what;
        std::vector<Vec2> polygon;  // straightened
        bool profiel;
        std::optional<double> base;
        std::uint64_t zone_rows;
        double plafond;
        std::vector<double> row_areas;
    } cases[] = {
        {"back edge at 1.0: three fitted rows", square(0, 0, 10, 1.0), true, 0.0, 3, 0.8999,
         {10.0 / 3, 10.0 / 3, 10.0 / 3}},
        {"back edge at 1.15: four rows below it", square(0, 0, 10, 1.15), true, std::nullopt, 0,
         1.1999, {3, 3, 3, 2.5}},
        {"a step of 0.06 in the middle", {{0, 0}, {10, 0}, {10, 1.06}, {5, 1.06}, {5, 1.0}, {0, 1.0}},
         false, std::nullopt, 0, INF, {3, 3, 3, 1.3}},
    };
    for (const auto& c : cases) {
        const std::vector<std::vector<Vec2>> polys{c.polygon};
        const std::optional<Profiel> p = find_profiel(polys, 0.0, 10.0);
        ASSERT_EQ(p.has_value(), c.profiel) << c.what;
        const auto [zone, plafond] = fit_zone(p);
        ASSERT_EQ(zone.has_value(), c.base.has_value()) << c.what;
        if (zone) {
            EXPECT_EQ(zone->base, *c.base) << c.what;
            EXPECT_EQ(zone->rows, c.zone_rows) << c.what;
        }
        if (std::isinf(c.plafond)) {
            EXPECT_EQ(plafond, c.plafond) << c.what;
        } else {
            EXPECT_NEAR(plafond, c.plafond, 1e-12) << c.what;
        }
        const Rijgrenzen g = row_boundaries(zone, plafond, 1.15);
        const auto rows = clip_rows(polys, g.list, p ? &*p : nullptr);
        ASSERT_EQ(rows.size(), c.row_areas.size()) << c.what;
        for (std::size_t r = 0; r < rows.size(); ++r) {
            EXPECT_NEAR(polygons_area(rows[r]), c.row_areas[r], 1e-9) << c.what << " row " << r;
        }
    }
}

TEST(StadsgenBestratingJoints, PhaseAndKnots) {
    const struct {
        double length;
        double phase;
        std::size_t knots;
        double first, last;
    } cases[] = {{5.0, 0.25, 16, 0.25, 4.75}, {4.5, 0.0, 14, 0.3, 4.2}};
    for (const auto& c : cases) {
        const std::vector<std::vector<Vec2>> row{square(0, 0, c.length, 0.3)};
        const std::vector<std::vector<Rijvak>> sections{row_sections(row, 1.0)};
        ASSERT_EQ(sections[0].size(), 1u);
        EXPECT_NEAR(sections[0][0].a.back(), 0.3 * c.length, 1e-9);
        const double phase = choose_phase(sections, 0.3, 0.0);
        EXPECT_NEAR(phase, c.phase, 1e-12) << c.length;
        const Voegkaart k = place_knots(sections[0][0], phase, 0.3);
        ASSERT_EQ(k.size(), c.knots) << c.length;
        EXPECT_NEAR(k.front().pos, c.first, 1e-9);
        EXPECT_NEAR(k.back().pos, c.last, 1e-9);
        EXPECT_TRUE(knot_kinks(k, 1.0).empty());
    }

    // A start stone of a sixth of a brick: the only knot moves to the middle
    // of the area and keeps its pattern value; too little area drops it.
    const std::vector<std::vector<Vec2>> short_row{square(0, 0, 0.7, 0.3)};
    const Rijvak v = row_sections(short_row, 1.0).at(0);
    const Voegkaart k = place_knots(v, 0.1, 0.6);
    ASSERT_EQ(k.size(), 1u);
    EXPECT_NEAR(k[0].pos, 0.35, 1e-9);
    EXPECT_NEAR(k[0].pat, 0.1, 1e-12);
    EXPECT_NEAR(u_of(k, 0.35), 0.1, 1e-12);
    EXPECT_TRUE(knot_kinks(k, 1.0).empty()) << "slope 1 on both sides of a single knot";
    const Voegkaart two{{0.0, 0.0}, {0.5, 0.6}};
    EXPECT_TRUE(stretched_at(two, 0.2));
    EXPECT_FALSE(stretched_at(two, 0.8));
    const std::vector<std::vector<Vec2>> tiny_row{square(0, 0, 0.55, 0.3)};
    EXPECT_TRUE(place_knots(row_sections(tiny_row, 1.0).at(0), 0.1, 0.6).empty());
}

TEST(StadsgenBestratingChain, AStripIsPavedWithoutGapsOrOverlaps) {
    // A 10 m strip 3 m deep: curb stones and the second band 0.3 m each,
    // the back band 0.15 m, tiles in between; together the whole strip.
    const std::vector<Bestratingsvlak> areas{{{{0, 0}, {10, 0}}, {{10, 3}, {0, 3}}, 3, false}};
    const Bestrating b = build_bestrating(areas, {}, OPEN, FLAT);
    EXPECT_EQ(b.failed_areas, 0u);
    EXPECT_NEAR(area_of_kind(b, 2), 3.0, 1e-9);
    EXPECT_NEAR(area_of_kind(b, 3), 3.0, 1e-9);
    EXPECT_NEAR(area_of_kind(b, 4), 1.5, 1e-9);
    EXPECT_NEAR(area_of_kind(b, 0), 22.5, 1e-9);
    EXPECT_NEAR(area_of_kind(b, -1), 30.0, 1e-9);
    EXPECT_EQ(b.straight_stones, std::vector<double>(10, 1.0));
    EXPECT_EQ(b.leg_count, 1u);
    EXPECT_EQ(b.leg_numbers, std::vector<std::uint32_t>{0});
    for (const Bestratingsdriehoek& t : b.triangles) EXPECT_EQ(t.value, 3u);
    for (const Bandstuk& s : b.curb_segments) {
        expect_point(s.normal, {0, -1}, 1e-12);
        EXPECT_EQ(s.kind, 3u);
    }
}

TEST(StadsgenBestratingChain, CurbRunsAndStones) {
    auto bent = [](double degrees) {
        const double a = degrees * PI / 180.0;
        Keten k;
        k.points = {{0, 0}, {5, 0}, Vec2{5, 0} + 5.0 * polar(a)};
        k.source = {0, 0};
        k.areas = {0};
        Ketendeel p0;
        p0.i0 = 0;
        p0.i1 = 1;
        Ketendeel p1 = p0;
        p1.i0 = 1;
        p1.i1 = 2;
        k.parts = {p0, p1};
        return k;
    };
    EXPECT_EQ(curb_runs(bent(20)).size(), 2u);
    EXPECT_EQ(curb_runs(bent(10)).size(), 1u);

    const std::vector<Bestratingsvlak> areas{{{{0, 0}, {7.4, 0}}, {{7.4, 2}, {0, 2}}, 1, false}};
    const Bestrating b = build_bestrating(areas, {}, OPEN, FLAT);
    ASSERT_EQ(b.straight_stones.size(), 7u);
    EXPECT_NEAR(b.straight_stones[0], 7.4 / 7.0, 1e-12);
    EXPECT_TRUE(b.arc_stones.empty());
}

TEST(StadsgenBestratingChain, AFailedPlazaIsFilledPlain) {
    // A plaza 1 m wide has no room behind its 0.6 m line: its field fails and
    // it is covered by plain triangles of at most 2 m instead.
    const std::vector<Bestratingsvlak> areas{
        {square(0, 0, 10, 1), {}, 2, true},
        {square(20, 0, 30, 1), {{22, 0.5}, {23, 0.5}}, 2, true},
    };
    const ScopedEnv env("BESTRATING_DEBUG", "alle");
    testing::internal::CaptureStderr();
    const Bestrating b = build_bestrating(areas, {}, OPEN, FLAT);
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out.find("GEEN VELD (3): rand [[0.0, 0.0], [10.0, 0.0], [10.0, 1.0], [0.0, 1.0]]\n buiten []\n"), 0u);
    EXPECT_EQ(b.failed_areas, 2u);
    EXPECT_TRUE(b.leg_numbers.empty());
    EXPECT_NEAR(area_of_kind(b, 1), 20.0, 1e-9);
    EXPECT_EQ(area_of_kind(b, 2), 0.0) << "no curb stones on a failed area";
    for (const Bestratingsdriehoek& t : b.triangles) {
        ASSERT_EQ(t.kind, 1);
        const double zone = t.v[0][4] < 15.0 ? 0.0 : 1.0;  // the two fills in turn
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(t.v[i][3], zone);
            EXPECT_EQ(t.v[i][2], 1.0);
            EXPECT_GE(t.v[i][1], 0.0);
            const Vec2 p{t.v[i][4], t.v[i][5]};
            const Vec2 q{t.v[(i + 1) % 3][4], t.v[(i + 1) % 3][5]};
            EXPECT_LE(distance(p, q), 2.0 + 1e-12);
        }
    }
}

TEST(StadsgenBestratingChain, SeamCutsAndTheirAngles) {
    // A 4 m square field whose bottom edge lies on the 0.6 m line, cut by a
    // seam from its middle: square to the cross-sections, and turned 30 degrees.
    KetenStations st;
    st.stations = {{{2, -0.6}, {2, -0.3}, {2, 0}, 0, 0.5, 2.0}};
    st.k_tot = 4.0;
    const double a = 30.0 * PI / 180.0;
    const struct {
        Vec2 dir;
        Vec2 end;
        double angle;
    } cases[] = {{{0, 1}, {2, 4}, 90.0}, {{std::sin(a), std::cos(a)}, {4, 2 / std::tan(a)}, 60.0}};
    for (const auto& c : cases) {
        Vlakveld f;
        f.points = {{0, 0}, {2, 0}, {4, 0}, {4, 4}, {0, 4}};
        f.tags = {{1, 0.0}, {1, 2.0}, {1, 4.0}, {}, {}};
        std::vector<std::pair<std::size_t, Vlakveld>> fields{{0, f}};
        const std::vector<Naad> seams{{std::nullopt, 2.0, {2, 0}, c.dir}};
        Bestrating b;
        cut_fields_at_seams(fields, seams, st, false, b);
        ASSERT_EQ(fields.size(), 2u);
        ASSERT_EQ(b.seam_lines.size(), 1u);
        expect_point(b.seam_lines[0].start, {2, 0}, 1e-12);
        expect_point(b.seam_lines[0].end, c.end, 1e-9);
        EXPECT_NEAR(b.seam_lines[0].angle, c.angle, 1e-9);
        EXPECT_NEAR(signed_area(fields[0].second.points) + signed_area(fields[1].second.points), 16.0, 1e-9);
        EXPECT_EQ(fields[0].second.points.size(), fields[0].second.tags.size());
    }
}

TEST(StadsgenBestratingChain, PlazasAreCoveredRoundTheirHoles) {
    std::vector<Vec2> hole = square(8, 8, 12, 12);
    const struct {
        const char* what;
        Bestratingsvlak plaza;
        double area;
    } cases[] = {
        {"plain plaza", {square(0, 0, 20, 20), {}, 1, true}, 400.0},
        {"plaza with a hole", {square(0, 0, 20, 20), hole, 1, true}, 384.0},
    };
    for (const auto& c : cases) {
        const Bestrating b = build_bestrating(std::vector<Bestratingsvlak>{c.plaza}, {}, OPEN, FLAT);
        EXPECT_EQ(b.failed_areas, 0u) << c.what;
        EXPECT_NEAR(area_of_kind(b, -1), c.area, 1e-6) << c.what;
        EXPECT_GT(area_of_kind(b, 0), 0.0) << c.what;
        for (const Bestratingsdriehoek& t : b.triangles) {
            const Vec2 m{(t.v[0][4] + t.v[1][4] + t.v[2][4]) / 3.0, (t.v[0][5] + t.v[1][5] + t.v[2][5]) / 3.0};
            EXPECT_FALSE(c.plaza.buiten.size() >= 3 && point_in_ring(m, c.plaza.buiten)) << c.what;
        }
    }
}

TEST(StadsgenBestratingChain, SectorFramesAreCheckedAgainstTheCurb) {
    Keten k;
    k.points = {{0, 0}, {10, 0}};
    k.source = {0};
    k.areas = {0};
    Ketendeel p;
    p.i1 = 1;
    k.parts = {p};
    const std::vector<Bestratingsvlak> areas{{{{0, 0}, {10, 0}}, {{10, 3}, {0, 3}}, 1, false}};
    KetenStations st;
    st.stations = {{{5, 0}, {5, 0.3}, {5, 0.6}, 0, 0.5, 5.0}};
    st.k_tot = 10.0;
    for (const double degrees : {100.0, 80.0}) {
        Poot leg;
        const Vec2 t = polar(degrees * PI / 180.0);
        leg.kader = {Kader::Soort::Recht, {0, 0}, t, left(t), {}, 0, 1, false};
        leg.k1 = 10.0;
        leg.sector = true;
        const ScopedEnv env("BESTRATING_DRAAI", "");
        Bestrating b;
        std::uint64_t zone = 0;
        testing::internal::CaptureStderr();
        assemble_legs(k, areas, {}, {}, st, {leg}, FLAT, b, zone);
        const std::string out = testing::internal::GetCapturedStderr();
        EXPECT_NEAR(b.max_turn_deg, degrees, 1e-9);
        EXPECT_EQ(b.leg_count, 1u);
        if (degrees > 90.0) {
            EXPECT_EQ(out.find("DRAAI poot k 0.00..10.00 (k_tot 10.00, open true) station k 5.00 el "
                               "Recht { i0: 0 } vorm Recht { o: [0.0, 0.0], t: ["),
                      0u);
        } else {
            EXPECT_EQ(out, "");
        }
    }
}

// [SECTION] Legs

TEST(StadsgenBestratingPoot, NumbersCountsAndDump) {
    Bestrating b;
    std::uint64_t zone = 0;
    Poot straight;
    straight.kader = {Kader::Soort::Recht, {0, 0}, {1, 0}, {0, 1}, {}, 0, 1, false};
    Poot sector = straight;
    sector.sector = true;
    Poot ring;
    ring.kader.soort = Kader::Soort::Ring;
    ring.kader.r0 = 5;
    ring.kader.hol = true;
    build_poot(straight, FLAT, b, zone);  // no pieces: numbered all the same
    build_poot(sector, FLAT, b, zone);
    build_poot(ring, FLAT, b, zone);
    build_poot(straight, FLAT, b, zone);
    EXPECT_EQ(zone, 4u);
    EXPECT_EQ(b.leg_numbers, (std::vector<std::uint32_t>{0, 3}));

    const struct {
        const char* what;
        std::vector<Vec2> piece;
        bool narrow;
        bool counted;
    } cases[] = {
        {"1.1 m long", {{0, 0}, {1.1, 0}, {1.1, 2}, {0, 2}}, true, true},
        {"1.2 m long and 0.8 m deep", {{0, 0}, {1.2, 0}, {1.2, 0.8}, {0, 0.8}}, false, true},
        {"0.5 m deep", {{0, 0}, {3, 0}, {3, 0.5}, {0, 0.5}}, true, true},
        {"no depth", {{0, 0}, {3, 0}, {3, 1e-7}, {0, 1e-7}}, false, false},
    };
    for (const auto& c : cases) {
        Bestrating r;
        Poot leg = straight;
        leg.stukken = {c.piece};
        build_poot(leg, FLAT, r, zone);
        EXPECT_EQ(r.narrow_legs, c.narrow ? 1u : 0u) << c.what;
        EXPECT_EQ(r.leg_numbers.size(), 1u) << c.what;
    }

    Poot dumped = straight;
    dumped.k0 = 3;
    dumped.k1 = 4.5;
    dumped.stukken = {{{0, 0}, {1, 0}, {1, 1}}};
    for (const char* value : {"3", "3.0"}) {
        const ScopedEnv env("BESTRATING_POOT", value);
        Bestrating r;
        std::uint64_t z = 2;
        testing::internal::CaptureStderr();
        build_poot(dumped, FLAT, r, z);
        build_poot(dumped, FLAT, r, z);
        const std::string out = testing::internal::GetCapturedStderr();
        EXPECT_EQ(out.substr(0, out.find("  boven")),
                  "POOT 3: Recht { o: [0.0, 0.0], t: [1.0, 0.0], n: [0.0, 1.0] } k 3..4.5 "
                  "sector false\n stukken [[[0.0, 0.0], [1.0, 0.0], [1.0, 1.0]]]\n"
                  "ZONE 3: zone None plafond inf d_hi 1 s 0..1\n  profiel None\n")
            << value;
        EXPECT_NE(out.find("  boven [(0.0, Some(0.0)), (0.05, Some(0.05)), "), std::string::npos);
        EXPECT_NE(out.find("(1.0, Some(1.0))]\n"), std::string::npos);
    }
}

// A ring sector round the origin from radius 5 to 7, angles 0 to 0.8.
std::vector<Vec2> ring_sector() {
    std::vector<Vec2> out;
    for (int i = 0; i <= 16; ++i) out.push_back(5.0 * polar(0.05 * i));
    for (int i = 16; i >= 0; --i) out.push_back(7.0 * polar(0.05 * i));
    return out;
}

TEST(StadsgenBestratingPoot, TilesCoverTheLegExactly) {
    Kader recht{Kader::Soort::Recht, {0, 0}, {1, 0}, {0, 1}, {}, 0, 1, false};
    Kader ring;
    ring.soort = Kader::Soort::Ring;
    ring.r0 = 5;
    ring.teken = 1;
    const struct {
        const char* what;
        Kader kader;
        std::vector<Vec2> piece;
        std::uint64_t cut_lines;
        std::uint64_t panels;
        std::array<std::uint64_t, 4> skips;
        std::uint8_t kind;
        double tol;  // the straightened edges of a ring are arcs, the piece's chords
    } cases[] = {
        // The stretched end stones of 10 m leave a free span of 4 m only.
        {"10 m by 3 m", recht, square(0, 0, 10, 3), 4, 0, {0, 0, 1, 0}, 0, 1e-6},
        {"20 m by 0.6 m", recht, square(0, 0, 20, 0.6), 6, 1, {0, 0, 0, 0}, 0, 1e-6},
        {"7 m by 0.6 m", recht, square(0, 0, 7, 0.6), 3, 0, {0, 0, 1, 0}, 0, 1e-6},
        {"sloped back", recht, {{0, 0}, {9, 0}, {9, 2.2}, {0, 1.3}}, 4, 0, {0, 0, 1, 0}, 0, 1e-6},
        {"1.1 m long: square tiles", recht, square(0, 0, 1.1, 2), 2, 0, {0, 0, 1, 0}, 1, 1e-6},
        {"ring sector", ring, ring_sector(), 5, 0, {0, 0, 0, 1}, 0, 0.002},
    };
    for (const auto& c : cases) {
        Poot leg;
        leg.kader = c.kader;
        leg.kind = 3;
        leg.stukken = {c.piece};
        Bestrating b;
        std::uint64_t zone = 7;
        build_poot(leg, FLAT, b, zone);
        EXPECT_EQ(b.cut_lines, c.cut_lines) << c.what;
        EXPECT_EQ(b.centre_panels, c.panels) << c.what;
        EXPECT_EQ(b.panel_skips, c.skips) << c.what;
        EXPECT_EQ(b.ring_legs, c.kader.is_ring() ? 1u : 0u) << c.what;
        ASSERT_FALSE(b.triangles.empty()) << c.what;
        EXPECT_NEAR(area_of_kind(b, -1), std::fabs(signed_area(c.piece)), 10.0 * c.tol) << c.what;
        for (const Bestratingsdriehoek& t : b.triangles) {
            EXPECT_EQ(t.kind, c.kind) << c.what;
            EXPECT_EQ(t.value, 3u) << c.what;
            for (const auto& v : t.v) {
                EXPECT_TRUE(inside_or_on({v[4], v[5]}, c.piece, c.tol)) << c.what;
                EXPECT_GE(v[1], 0.0) << c.what;
                EXPECT_EQ(v[3], 7.0) << c.what;
            }
        }
    }
}

TEST(StadsgenBestratingPoot, Straightening) {
    Poot square;
    square.kader = {Kader::Soort::Recht, {0, 0}, {1, 0}, {0, 1}, {}, 0, 1, false};
    square.stukken = {{{0, 0}, {3, 0}, {3, 3}, {0, 3}}};
    const std::optional<Gestrekt> g = straighten_leg(square, FLAT);
    ASSERT_TRUE(g);
    ASSERT_EQ(g->polygons.size(), 1u);
    EXPECT_EQ(g->polygons[0].size(), 8u) << "each 3 m edge gains one point";
    EXPECT_NEAR(g->smin, 0.0, 1e-12);
    EXPECT_NEAR(g->smax, 3.0, 1e-12);
    EXPECT_NEAR(g->d_hi, 3.0, 1e-12);

    // On a slope rising 0.5 m per metre along x, lengths along grow by
    // sqrt(1.25) and the way back lands on the same plane point.
    const Lift slope = [](Vec2 p) { return DVec3{p.x, p.y, 0.5 * p.x}; };
    const std::optional<Gestrekt> h = straighten_leg(square, slope);
    ASSERT_TRUE(h);
    EXPECT_NEAR(h->smax, 3.0 * std::sqrt(1.25), 1e-9);
    for (const Vec2 q : std::vector<Vec2>{{1, 1}, {2.5, 0.3}, {0, 3}}) {
        const Vec2 st = warp_point(h->strekking, q);
        expect_point(to_plane(h->strekking, st.x, st.y), q, 1e-9);
    }

    Kader ring;
    ring.soort = Kader::Soort::Ring;
    ring.r0 = 5;
    ring.a0 = 1;
    ring.teken = -1;
    const Vec2 p = 6.0 * polar(1 - 0.2);
    expect_point(frame_coords(ring, p), {1.0, 1.0}, 1e-12);
    ring.hol = true;
    expect_point(frame_coords(ring, p), {1.0, -1.0}, 1e-12);

    Poot empty = square;
    empty.stukken = {{}};
    EXPECT_FALSE(straighten_leg(empty, FLAT));
}

// [SECTION] The '#'

BestratingInvoer hash_input() {
    const SurfaceFrame f = SurfaceFrame::make({0.3, 0.8, -0.5}, 2000.0);
    const Graaf g = Graaf::from_roads(f, mirt::test::hash_roads(f, 7.0));
    return paving_input(g, build_wegvlakken(g));
}

TEST(StadsgenBestratingHash, ChainsRoundTheBlockAndTheOutside) {
    const BestratingInvoer in = hash_input();
    // 24 sidewalks of 12 strips, 16 corners of the crossings, 8 dead ends.
    ASSERT_EQ(in.areas.size(), 48u);
    const GekoppeldeKetens l = link_ketens(in.areas, in.arcs);
    EXPECT_EQ(l.areas.size(), 48u);
    // One closed curb round the inner block and one round the outside.
    ASSERT_EQ(l.ketens.size(), 2u);
    const struct {
        std::size_t areas, parts, arcs, stations, seams, legs, sectors;
    } want[] = {{40, 40, 20, 946, 120, 120, 100}, {8, 8, 4, 148, 16, 16, 12}};
    for (std::size_t i = 0; i < 2; ++i) {
        const Keten& k = l.ketens[i];
        EXPECT_TRUE(k.closed);
        EXPECT_EQ(k.areas.size(), want[i].areas);
        EXPECT_EQ(k.parts.size(), want[i].parts);
        std::size_t arcs = 0;
        for (const Ketendeel& p : k.parts) arcs += p.is_arc() ? 1 : 0;
        EXPECT_EQ(arcs, want[i].arcs);
        const KetenStations st = keten_stations(k, l.areas, OPEN, FLAT);
        EXPECT_EQ(st.stations.size(), want[i].stations);
        const std::vector<Naad> seams = keten_naden(k, l.areas, st, OPEN);
        EXPECT_EQ(seams.size(), want[i].seams);
        const std::vector<Poot> legs = keten_poten(k, l.areas, st, seams);
        EXPECT_EQ(legs.size(), want[i].legs);
        std::size_t sectors = 0;
        for (const Poot& p : legs) sectors += p.sector ? 1 : 0;
        EXPECT_EQ(sectors, want[i].sectors);

        // Every station's inner points lie on the chain's paving (a mitre
        // at an area joint may fall in the neighbouring area).
        std::vector<std::vector<Vec2>> outlines;
        for (const std::size_t a : k.areas) outlines.push_back(outline_of(l.areas[a]));
        auto on_paving = [&](Vec2 p) {
            return std::any_of(outlines.begin(), outlines.end(),
                               [&](const std::vector<Vec2>& o) { return inside_or_on(p, o, 1e-6); });
        };
        for (const Station& s : st.stations) {
            EXPECT_TRUE(on_paving(s.inner06)) << s.inner06.x << " " << s.inner06.y;
            EXPECT_TRUE(on_paving(s.inner03)) << s.inner03.x << " " << s.inner03.y;
        }
    }

    const Bestrating b = build_bestrating(in.areas, in.arcs, OPEN, FLAT);
    EXPECT_EQ(b.area_count, 48u);
    EXPECT_GE(b.build_ms, 0.0);
    EXPECT_TRUE(std::isfinite(b.build_ms));
}

// Triangle counts per kind, 0 to 6.
std::array<std::size_t, 7> kind_counts(const Bestrating& b) {
    std::array<std::size_t, 7> n{};
    for (const Bestratingsdriehoek& t : b.triangles) ++n.at(t.kind);
    return n;
}

TEST(StadsgenBestratingHash, GoldenCounts) {
    const BestratingInvoer in = hash_input();
    const Bestrating b = build_bestrating(in.areas, in.arcs, OPEN, FLAT);
    const Bestrating again = build_bestrating(in.areas, in.arcs, OPEN, FLAT);
    EXPECT_EQ(b.triangles.size(), again.triangles.size());
    EXPECT_EQ(kind_counts(b), (std::array<std::size_t, 7>{12611, 0, 2092, 2092, 480, 0, 0}));
    EXPECT_EQ(b.curb_segments.size(), 1046u);
    EXPECT_EQ(b.seam_lines.size(), 120u);
    EXPECT_EQ(b.straight_stones.size(), 992u);
    EXPECT_EQ(b.arc_stones.size(), 288u);
    EXPECT_EQ(b.leg_numbers.size(), 24u);
    EXPECT_EQ(b.leg_count, 136u);
    EXPECT_EQ(b.ring_legs, 0u);
    EXPECT_EQ(b.narrow_legs, 0u);
    EXPECT_EQ(b.failed_areas, 0u);
    EXPECT_EQ(b.cut_lines, 623u);
    EXPECT_EQ(b.rows, 1072u);
    EXPECT_EQ(b.centre_panels, 24u);
    EXPECT_EQ(b.panel_skips, (std::array<std::uint64_t, 4>{0, 0, 112, 0}));
    EXPECT_NEAR(b.max_turn_deg, 11.2536, 1e-4);
}

TEST(StadsgenBestratingHash, EveryTileLiesInsideItsPavingArea) {
    const BestratingInvoer in = hash_input();
    const std::vector<Bestratingsvlak> areas = normalized_areas(in.areas);
    const Bestrating b = build_bestrating(in.areas, in.arcs, OPEN, FLAT);
    std::size_t checked = 0;
    for (const Bestratingsdriehoek& t : b.triangles) {
        Vec2 c;
        for (const auto& v : t.v) {
            const Vec2 p{v[4], v[5]};
            ASSERT_TRUE(finite(p));
            c = c + (1.0 / 3.0) * p;
        }
        // The tile's middle lies in one area, its corners on the paving.
        const bool in_one = std::any_of(areas.begin(), areas.end(), [&](const Bestratingsvlak& a) {
            return inside_or_on(c, outline_of(a), 1e-6);
        });
        EXPECT_TRUE(in_one) << "kind " << int(t.kind) << " at " << c.x << " " << c.y;
        for (const auto& v : t.v) {
            const bool on = std::any_of(areas.begin(), areas.end(), [&](const Bestratingsvlak& a) {
                return inside_or_on({v[4], v[5]}, outline_of(a), 1e-6);
            });
            EXPECT_TRUE(on) << "kind " << int(t.kind) << " corner " << v[4] << " " << v[5];
        }
        ++checked;
    }
    EXPECT_EQ(checked, b.triangles.size());
    EXPECT_GT(checked, 0u);
    double paving = 0.0;
    for (const Bestratingsvlak& a : areas) paving += signed_area(outline_of(a));
    // Bands, tiles and fills cover the paving: what the corners' mitres and
    // chords make overlap or leave open is a few hundredths of a per cent.
    EXPECT_NEAR(area_of_kind(b, -1), paving, 0.2);
}

TEST(StadsgenBestratingHash, BackBandTilesLieInsideTheirAreas) {
    const BestratingInvoer in = hash_input();
    const std::vector<Bestratingsvlak> areas = normalized_areas(in.areas);
    std::size_t checked = 0;
    for (const Bestratingsvlak& a : areas) {
        std::vector<Bestratingsdriehoek> tris;
        // The band is capped by the two side edges of the area.
        const CapLine start{a.buiten.front(), a.rand.back() - a.buiten.front()};
        const CapLine end{a.buiten.back(), a.rand.front() - a.buiten.back()};
        ASSERT_TRUE(lay_chain_band(a.buiten, false, OPEN, a.kind, tris, start, end));
        const std::vector<Vec2> outline = outline_of(a);
        for (const Bestratingsdriehoek& t : tris) {
            for (const auto& v : t.v) {
                EXPECT_TRUE(inside_or_on({v[4], v[5]}, outline, 1e-6)) << v[4] << " " << v[5];
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 0u);
}

TEST(StadsgenBestratingHash, DegenerateAreasNeverCrash) {
    std::vector<Bestratingsvlak> areas{
        {{{0, 0}, {1, 0}, {2, 0}}, {{3, 0}, {4, 0}}, 1, false},                  // zero area
        {{{0, 0}, {5, 0}}, {{5, 2}, {3, 2}, {3, 30}, {3, 2}, {0, 2}}, 1, false},  // spike
        {{{0, 0}, {0, 0}, {0, 0}}, {{0, 0}}, 1, false},                           // one point
        {{{1, 1}, {1, 1}, {1, 1}, {1, 1}}, {}, 1, true},                          // point plaza
        {{{0, 0}, {QNAN, 1}}, {{2, 2}, {0, 2}}, 1, false},                        // not a number
        {{{0, 0}, {INF, 0}}, {{2, 2}, {0, 2}}, 1, false},                         // infinite
        {{}, {}, 1, false},                                                       // empty
        {{{0, 0}, {10, 0}}, {{10, 0}, {0, 0}}, 1, false},                         // folded flat
    };
    const std::vector<Hoekboog> arcs{
        {0, 0, 5, 0, 1}, {0, 0, QNAN, 0, 1}, {0, 0, 1, 1e300, 1}, {0, 0, INF, 0, 1}, {0, 0, 10, 0, INF}};
    const GekoppeldeKetens l = link_ketens(areas, arcs);
    for (const Bestratingsvlak& a : l.areas) {
        for (const Vec2 p : a.rand) EXPECT_TRUE(finite(p));
        for (const Vec2 p : a.buiten) EXPECT_TRUE(finite(p));
    }
    for (const Keten& k : l.ketens) {
        const KetenStations st = keten_stations(k, l.areas, OPEN, FLAT);
        for (const Station& s : st.stations) {
            EXPECT_TRUE(finite(s.point));
            EXPECT_TRUE(finite(s.inner06));
        }
    }
    const Bestrating b = build_bestrating(areas, arcs, OPEN, FLAT);
    EXPECT_EQ(b.area_count, l.areas.size());
    for (const Bestratingsdriehoek& t : b.triangles) {
        for (const auto& v : t.v) {
            EXPECT_TRUE(std::all_of(v.begin(), v.end(), [](double x) { return std::isfinite(x); }));
        }
    }

    const Bestrating none = build_bestrating({}, {}, OPEN, FLAT);
    EXPECT_EQ(none.area_count, 0u);
    EXPECT_TRUE(none.triangles.empty());
}

}  // namespace
