// The arcline's track path: sampling and measuring, car poses and banking,
// trains running between stations, line upkeep, footprints, and the pillar
// and access searches beside the track.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include <glm/vec3.hpp>

#include "core/arcline/pad.h"
#include "core/base/panic.h"
#include "core/base/vec.h"
#include "core/tests/support/arcline_fixture.h"

namespace {

using namespace mirt::core::arcline;
using glm::dvec3;
namespace vec = mirt::core::vec;

constexpr double R = 6000.0;
const Ground FLAT = [](const dvec3&) { return R; };

dvec3 dir_at(double x, double z) { return mirt::test::walked_dir(x, z, R); }

// A pad of the given ground length running along +x through the top of
// the planet, `height` above the ground, following the planet's curve.
ArclinePad straight_pad(double length, double height = 10.0) {
    std::vector<dvec3> pts;
    const int n = static_cast<int>(std::ceil(length / 10.0));
    for (int i = 0; i <= n; ++i) pts.push_back(dir_at(-length / 2 + length * i / n, 0) * (R + height));
    return ArclinePad::build(pts, 0.5);
}

// A circle of the given radius round the top of the planet, `n` control
// points, counter-clockwise seen from above.
ArclinePad circle_pad(double radius, int n) {
    std::vector<dvec3> pts;
    for (int i = 0; i <= n; ++i) {
        const double a = 2.0 * std::numbers::pi * i / n;
        pts.push_back(dir_at(radius * std::cos(a), radius * std::sin(a)) * (R + 10.0));
    }
    return ArclinePad::build(pts, 0.5);
}

double angle_between(const dvec3& a, const dvec3& b) { return vec::angle_between(vec::normalise(a), vec::normalise(b)); }

// [SECTION] Track path

TEST(ArclinePad, EmptyAndSinglePointPads) {
    const ArclinePad none = ArclinePad::build({}, 0.5);
    ASSERT_EQ(none.points.size(), 1u);
    EXPECT_EQ(none.points[0], dvec3(0.0));
    EXPECT_TRUE(none.nodes.empty());
    EXPECT_EQ(none.total, 0.0);

    const std::vector<dvec3> one{{1.0, 2.0, 3.0}};
    const ArclinePad single = ArclinePad::build(one, 0.5);
    EXPECT_EQ(single.point_at(5.0), one[0]);
    EXPECT_EQ(single.nodes, std::vector<std::size_t>{0});
}

TEST(ArclinePad, PassesThroughEveryControlPointWithoutGaps) {
    std::vector<dvec3> pts;
    for (int i = 0; i < 6; ++i) pts.push_back(dir_at(40.0 * i, 15.0 * (i % 2)) * (R + 8.0 + 3.0 * i));
    const ArclinePad pad = ArclinePad::build(pts, 0.5);
    ASSERT_EQ(pad.nodes.size(), pts.size());
    for (std::size_t i = 0; i < pts.size(); ++i) EXPECT_LT(vec::length(pad.points[pad.nodes[i]] - pts[i]), 1e-9);
    // Each span of chord c gets 2 ceil(c / 0.5) samples.
    const double chord = vec::length(pts[1] - pts[0]);
    EXPECT_EQ(pad.nodes[1] - pad.nodes[0], 2 * static_cast<std::size_t>(std::ceil(chord / 0.5)));
    for (std::size_t i = 1; i < pad.points.size(); ++i) {
        EXPECT_LT(vec::length(pad.points[i] - pad.points[i - 1]), 0.5);
        EXPECT_NEAR(pad.lengths[i] - pad.lengths[i - 1], vec::length(pad.points[i] - pad.points[i - 1]), 1e-12);
    }
    EXPECT_EQ(pad.total, pad.lengths.back());
}

TEST(ArclinePad, PointAtClampsToTheEnds) {
    const ArclinePad pad = straight_pad(100.0);
    EXPECT_EQ(pad.point_at(-5.0), pad.points.front());
    EXPECT_EQ(pad.point_at(pad.total + 5.0), pad.points.back());
    const dvec3 mid = pad.point_at(pad.total / 2);
    EXPECT_NEAR(angle_between(mid, dvec3(0, 1, 0)) * R, 0.0, 1e-6);
}

TEST(ArclinePad, StraightPadHasNoCurvatureAndNoBank) {
    const ArclinePad pad = straight_pad(200.0);
    // The sampled chord of the great circle bends by about 1 / R.
    EXPECT_LT(vec::length(pad.curvature_at(100.0)), 2.0 / R);
    const TrackFrame f = pad.frame_at(100.0);
    const TrackFrame car = pad.car_pose(21.0, 100.0);
    EXPECT_LT(angle_between(car.up, f.up), 1e-3);
    EXPECT_NEAR(vec::dot(f.tangent, f.up), 0.0, 1e-12);
    EXPECT_NEAR(vec::length(f.side), 1.0, 1e-12);
}

TEST(ArclinePad, TightCurveAtSpeedBanksToTheLimit) {
    const ArclinePad pad = circle_pad(30.0, 24);
    const double s = pad.total / 3;
    const TrackFrame f = pad.frame_at(s);
    const TrackFrame car = pad.car_pose(21.0, s);
    EXPECT_NEAR(angle_between(car.up, f.up), CAR_BANK_LIMIT, 1e-3);
    // It leans into the curve, towards the circle's centre.
    const dvec3 inward = vec::normalise(dvec3(-f.position.x, 0.0, -f.position.z));
    EXPECT_GT(vec::dot(car.up, inward), 0.1);
    // At walking pace it hardly banks.
    EXPECT_LT(angle_between(pad.car_pose(1.0, s).up, f.up), 0.01);
}

TEST(ArclinePad, BankFrameClampsTheRawAngle) {
    TrackFrame f{{0, R, 0}, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}};
    // A curve of radius 100 m towards the side at 21 m/s: atan(441 / 981).
    const dvec3 k = f.side * (1.0 / 100.0);
    const TrackFrame free = ArclinePad::bank_frame(f, k, 21.0, 1.0);
    EXPECT_NEAR(angle_between(free.up, f.up), std::atan(441.0 / 981.0), 1e-12);
    const TrackFrame held = ArclinePad::bank_frame(f, k, 21.0, 0.3);
    EXPECT_NEAR(angle_between(held.up, f.up), 0.3, 1e-12);
    EXPECT_GT(vec::dot(held.up, f.side), 0.0);
    EXPECT_EQ(held.position, f.position);
    EXPECT_EQ(held.tangent, f.tangent);
    const TrackFrame flat = ArclinePad::bank_frame(f, dvec3(0.0), 21.0, 0.3);
    EXPECT_EQ(flat.up, f.up);
    EXPECT_THROW(ArclinePad::bank_frame(f, k, 21.0, -0.1), mirt::PanicUnwind);
    EXPECT_THROW(ArclinePad::bank_frame(f, k, 21.0, std::numeric_limits<double>::quiet_NaN()), mirt::PanicUnwind);
}

TEST(ArclinePad, SidePointLiesToTheRightOfTravel) {
    const ArclinePad pad = straight_pad(100.0, 0.0);
    // Travel runs along +x on top of the planet (up +y): the side
    // tangent x up is +z.
    const dvec3 p = pad.side_point(50.0, 5.0);
    EXPECT_NEAR(p.z * R, 5.0, 1e-3);
    // At s = 0 the tangent comes from the points at 0 and 1 m.
    EXPECT_NEAR(lateral_point(pad, 0.0, -3.0).z * R, -3.0, 1e-3);
}

TEST(ArclinePad, ArcDistanceToSegmentOrItsEnds) {
    const dvec3 a = dir_at(0, 0);
    const dvec3 b = dir_at(100, 0);
    const struct {
        dvec3 p;
        double want;
    } cases[] = {
        {dir_at(50, 10), 10.0},
        {dir_at(50, -4), 4.0},
        {dir_at(130, 40), 50.0},  // beyond B: to B itself
        {dir_at(-30, 0), 30.0},
    };
    for (const auto& c : cases) EXPECT_NEAR(arc_distance(c.p, a, b, R), c.want, 0.01);
    // A and B the same: the distance to A.
    EXPECT_NEAR(arc_distance(dir_at(0, 20), a, a, R), 20.0, 0.01);
}

// [SECTION] Trains and lines

TEST(ArclineTrein, ShuttlesBetweenTwoStations) {
    const ArclinePad pad = straight_pad(200.0);
    const std::vector<double> offsets{20.0, 180.0};
    Trein t{4, 20.0, 0.0, 1, 0, 7.0};
    std::vector<std::pair<TreinEvent, std::size_t>> events;
    double stood = 0.0;
    for (int i = 0; i < 60 * 120; ++i) {
        if (t.halte) stood += 1.0 / 60;
        const auto ev = t.advance(1.0 / 60, pad, offsets);
        if (ev.first != TreinEvent::Running) events.push_back(ev);
        EXPECT_LE(t.v, 21.0);
        EXPECT_GE(t.s, 20.0 - 1e-9);
        EXPECT_LE(t.s, 180.0 + 1e-9);
    }
    ASSERT_GE(events.size(), 5u);
    const std::vector<std::pair<TreinEvent, std::size_t>> want{
        {TreinEvent::Departed, 0}, {TreinEvent::Arrived, 1}, {TreinEvent::Departed, 1}, {TreinEvent::Arrived, 0},
        {TreinEvent::Departed, 0}};
    EXPECT_EQ(std::vector(events.begin(), events.begin() + 5), want);
    EXPECT_GT(stood, 7.0 + 14.0 + 14.0 - 0.1);
}

TEST(ArclineTrein, CreepsTheLastMetreAndStopsOnTheStation) {
    const ArclinePad pad = straight_pad(200.0);
    const std::vector<double> offsets{20.0, 100.0};
    Trein t{2, 99.0, 0.0, 1, 1, std::nullopt};
    auto ev = t.advance(0.1, pad, offsets);
    EXPECT_EQ(ev.first, TreinEvent::Running);
    EXPECT_NEAR(t.s, 99.06, 1e-9);  // 0.6 m/s at least
    for (int i = 0; i < 50 && ev.first == TreinEvent::Running; ++i) ev = t.advance(0.1, pad, offsets);
    EXPECT_EQ(ev, (std::pair{TreinEvent::Arrived, std::size_t{1}}));
    EXPECT_EQ(t.s, 100.0);
    EXPECT_EQ(t.v, 0.0);
    EXPECT_EQ(t.halte, 14.0);
    // No time or fewer than two stations: nothing moves.
    const Trein before = t;
    EXPECT_EQ(t.advance(0.0, pad, offsets).first, TreinEvent::Running);
    EXPECT_EQ(t.advance(1.0, pad, std::vector<double>{5.0}).first, TreinEvent::Running);
    EXPECT_EQ(t, before);
}

TEST(ArclineLijn, BuildPadStationOffsetsAndSettling) {
    Lijn l;
    for (int i = 0; i < 3; ++i) l.ankers.push_back({{dir_at(50.0 * i, 0).x, dir_at(50.0 * i, 0).y, dir_at(50.0 * i, 0).z}, 9.0});
    l.stations = {{"A", StationSoort::Bridge, 0, {}, {}}, {"B", StationSoort::Bridge, 2, {}, {}},
                  {"C", StationSoort::Bridge, 7, {}, {}}};
    const ArclinePad pad = l.build_pad(FLAT);
    EXPECT_NEAR(vec::length(pad.point_at(0.0)), R + 9.0, 1e-6);
    const std::vector<double> off = l.station_offsets(pad);
    ASSERT_EQ(off.size(), 3u);
    EXPECT_EQ(off[0], 0.0);
    EXPECT_NEAR(off[1], 100.0 * (R + 9.0) / R, 0.01);
    EXPECT_EQ(off[2], 0.0);  // an anchor beyond the list

    l.treinen = {{4, 60.0, 3.0, 5, 9, 2.0}, {4, -50.0, 3.0, -3, 1, std::nullopt}, {3, 0.0, 0.0, 0, 0, {}}};
    l.settle_trains(pad);
    EXPECT_EQ(l.treinen[0].doel, 2u);
    EXPECT_NEAR(l.treinen[0].s, train_half_length(4), 1e-9);  // at station C (0), pushed onto the pad
    EXPECT_EQ(l.treinen[0].richting, 1);
    EXPECT_NEAR(l.treinen[1].s, train_half_length(4), 1e-9);
    EXPECT_EQ(l.treinen[1].richting, -1);
    EXPECT_EQ(l.treinen[2].richting, 1);

    // Three cars on a 10 m pad sit in its middle.
    Lijn shortline;
    shortline.ankers = {{{dir_at(0, 0).x, dir_at(0, 0).y, dir_at(0, 0).z}, 5.0},
                        {{dir_at(10, 0).x, dir_at(10, 0).y, dir_at(10, 0).z}, 5.0}};
    shortline.treinen = {{3, 9.0, 0.0, 1, 0, {}}};
    const ArclinePad short_pad = shortline.build_pad(FLAT);
    shortline.settle_trains(short_pad);
    EXPECT_NEAR(shortline.treinen[0].s, short_pad.total / 2, 1e-9);
}

TEST(ArclineLijn, SeatStationTurnsItsPlatformOntoTheNewTower) {
    Lijn l;
    for (int i = 0; i < 5; ++i) {
        const dvec3 d = dir_at(16.0 * i, 0);
        l.ankers.push_back({{d.x, d.y, d.z}, 20.0});
    }
    l.ankers.push_back({{0, 0, 1}, 3.0});
    l.stations = {{"S", StationSoort::Spire, 2, Bereik{0, 4}, std::string("old")}};
    const dvec3 target = dir_at(32.0, 60.0);
    l.seat_station(0, target, 27.5, std::string("new"));
    EXPECT_NEAR(angle_between(dvec3(l.ankers[2].dir[0], l.ankers[2].dir[1], l.ankers[2].dir[2]), target), 0.0, 1e-12);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(l.ankers[i].hoogte, 27.5);
        EXPECT_NEAR(vec::length(dvec3(l.ankers[i].dir[0], l.ankers[i].dir[1], l.ankers[i].dir[2])), 1.0, 1e-12);
    }
    // The platform keeps its shape: neighbours stay 16 m apart.
    const auto d = [&](int i) { return dvec3(l.ankers[i].dir[0], l.ankers[i].dir[1], l.ankers[i].dir[2]); };
    EXPECT_NEAR(angle_between(d(0), d(1)) * R, 16.0, 1e-6);
    EXPECT_EQ(l.ankers[5].hoogte, 3.0);
    EXPECT_EQ(l.stations[0].toren, "new");
    const Lijn before = l;
    l.seat_station(1, target, 1.0, std::nullopt);
    EXPECT_EQ(l, before);
    l.stations[0].anker = 6;
    EXPECT_THROW(l.seat_station(0, target, 1.0, std::nullopt), mirt::PanicUnwind);
}

// [SECTION] Obstacles and searches

BuildingFootprint footprint(double x, double z, double half, double height) {
    BuildingFootprint b;
    b.centre = dir_at(x, z);
    const auto [u, v] = vec::dvec3_tangent_basis(b.centre);
    b.u = u;
    b.v = v;
    b.u_min = b.v_min = -half;
    b.u_max = b.v_max = half;
    b.height = height;
    return b;
}

TEST(ArclineObstacles, SignedDistanceToAFootprint) {
    const BuildingFootprint b = footprint(0, 0, 5.0, 10.0);
    EXPECT_NEAR(b.signed_distance(dir_at(0, 0), R), -5.0, 1e-6);
    EXPECT_NEAR(b.signed_distance(dir_at(8, 0), R), 3.0, 1e-3);
    EXPECT_NEAR(b.signed_distance(dir_at(8, 9), R), 5.0, 1e-3);
    EXPECT_NEAR(b.signed_distance(dir_at(3, 0), R), -2.0, 1e-3);
    EXPECT_EQ(b.signed_distance(dvec3(0, -1, 0), R), std::numeric_limits<double>::max());

    ArclineObstacles obs{{}, {footprint(0, 0, 5, 10), footprint(0, 0, 5, 30), footprint(0, 0, 5, 30)}, R};
    EXPECT_EQ(obs.building_near(dir_at(6, 0), 2.0), &obs.buildings[0]);
    EXPECT_EQ(obs.tallest_within(dir_at(6, 0), 2.0), &obs.buildings[2]);
    EXPECT_EQ(obs.building_near(dir_at(9, 0), 2.0), nullptr);
}

TEST(ArclineSearch, SupportFootSkipsBlockedOffsetsAndResumes) {
    const ArclinePad pad = straight_pad(100.0, 10.0);
    // A low building on the positive side (+z), 2.5 to 4.5 m from the rail.
    const ArclineObstacles obs{{}, {footprint(0, 3.5, 1.0, 2.0)}, R};
    const std::vector<double> offsets{2.6, -2.6, 8.0};
    SupportFootSearch search{&pad, 50.0, &obs, &FLAT, 0};
    const auto first = next_support_foot(search, offsets);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->offset, -2.6);
    EXPECT_NEAR(first->rail_height, 10.0, 1e-3);
    const auto second = next_support_foot(search, offsets);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->offset, 8.0);
    EXPECT_FALSE(next_support_foot(search, offsets));

    // A rail 2 m up has no room for a pillar.
    const ArclinePad low = straight_pad(100.0, 2.0);
    EXPECT_FALSE(pillar_site(low, 50.0, offsets, ArclineObstacles{{}, {}, R}, FLAT));
    // A clear strip under both sides keeps the feet 1.7 m beyond its edge.
    const ArclineObstacles road{{{dir_at(-100, 0), dir_at(100, 0), 4.0}}, {}, R};
    const auto site = pillar_site(pad, 50.0, offsets, road, FLAT);
    ASSERT_TRUE(site);
    EXPECT_EQ(site->offset, 8.0);
}

TEST(ArclineSearch, PillarsAlongAlternateSidesEvery36Metres) {
    const ArclineObstacles none{{}, {}, R};
    EXPECT_TRUE(pillars_along(straight_pad(3.5), none, FLAT, {}).empty());

    const ArclinePad pad = straight_pad(40.0);
    // The first nearest 18 m; the second 20 m on, at the last candidate.
    const std::vector<PillarSite> two = pillars_along(pad, none, FLAT, {});
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].s, 18.0);
    EXPECT_EQ(two[0].offset, 2.6);
    EXPECT_EQ(two[1].s, 38.0);
    EXPECT_EQ(two[1].offset, -2.6);

    const ArclinePad longer = straight_pad(200.0);
    const std::vector<PillarSite> row = pillars_along(longer, none, FLAT, {});
    ASSERT_GE(row.size(), 5u);
    for (std::size_t i = 1; i < row.size(); ++i) {
        EXPECT_NEAR(row[i].s - row[i - 1].s, 36.0, 1e-9);
        EXPECT_EQ(row[i].offset, -row[i - 1].offset);
    }
    // The ideal spot excluded: the nearest candidates outside the stretch;
    // a candidate on the stretch's end is allowed.
    const std::pair<double, double> stretch[] = {{14.0, 18.0}};
    EXPECT_EQ(pillars_along(pad, none, FLAT, stretch)[0].s, 18.0);
    const std::pair<double, double> wider[] = {{14.0, 22.0}};
    EXPECT_EQ(pillars_along(pad, none, FLAT, wider)[0].s, 14.0);
}

TEST(ArclineSearch, PillarNearSearchesOutwards) {
    const ArclinePad pad = straight_pad(100.0);
    // Buildings on both sides round s = 50 block the feet there.
    const ArclineObstacles obs{{}, {footprint(0, 6, 6.0, 30.0), footprint(0, -6, 6.0, 30.0)}, R};
    const auto site = pillar_near(pad, 50.0, 30.0, obs, FLAT);
    ASSERT_TRUE(site);
    // The feet must stand 1.7 m beyond the buildings' ends at x = -6.
    EXPECT_EQ(site->s, 42.0);
    EXPECT_FALSE(pillar_near(pad, 50.0, 3.0, obs, FLAT));
}

TEST(ArclineSearch, AccessSpotBesideThePlatform) {
    const ArclinePad pad = straight_pad(100.0);
    const ArclineObstacles none{{}, {}, R};
    const auto free = access_spot(pad, 40.0, 60.0, 50.0, none);
    ASSERT_TRUE(free);
    EXPECT_EQ(free->s, 50.0);
    EXPECT_EQ(free->offset, 5.6);
    EXPECT_FALSE(access_spot(pad, 60.0, 40.0, 50.0, none));
    // The right side blocked: the left side at the same spot.
    const ArclineObstacles right{{}, {footprint(0, 9, 6.0, 10.0)}, R};
    const auto left = access_spot(pad, 40.0, 60.0, 50.0, right);
    ASSERT_TRUE(left);
    EXPECT_EQ(left->s, 50.0);
    EXPECT_EQ(left->offset, -5.6);
    // A preferred spot outside the stretch is never tried itself.
    const auto outside = access_spot(pad, 40.0, 60.0, 35.0, none);
    ASSERT_TRUE(outside);
    EXPECT_EQ(outside->s, 41.0);
}

TEST(ArclineSearch, CarDoorZones) {
    const auto zones = car_door_zones(Trein{4, 100.0, 0.0, 1, 0, {}});
    const double centres[] = {114.55, 104.85, 95.15, 85.45};
    ASSERT_EQ(zones.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(zones[i].first, centres[i] - 1.98, 1e-9);
        EXPECT_NEAR(zones[i].second, centres[i] + 1.98, 1e-9);
    }
    const auto back = car_door_zones(Trein{0, 10.0, 0.0, -1, 0, {}});
    ASSERT_EQ(back.size(), 1u);
    EXPECT_NEAR(back[0].first, 10.0 - 1.98, 1e-9);
}

}  // namespace
