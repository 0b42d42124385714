// The shore grid, its tools, the sea-ice field, the waves and the water
// query over ice and waves.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "core/base/hash.h"
#include "core/base/vec.h"
#include "core/planet/fixed_sites.h"
#include "core/planet/ocean_shore.h"
#include "core/planet/ocean_waves.h"
#include "core/planet/planet.h"
#include "core/planet/planet_ground.h"
#include "core/planet/sea_ice.h"
#include "core/planet/water_surface.h"

namespace {

using namespace mirt::core;

// [SECTION] Grid tools

TEST(GridTools, ValueNoiseMeetsItsLatticeAndIsContinuous) {
    for (const auto& [i, j] : {std::pair{0, 0}, std::pair{3, -7}, std::pair{-12, 40}}) {
        const double lattice =
            static_cast<double>(hash::pcg_hash(hash::pcg_hash(static_cast<std::uint32_t>(j)) + static_cast<std::uint32_t>(i))) /
            4294967295.0;
        EXPECT_DOUBLE_EQ(value_noise_2d(i, j), lattice);
        EXPECT_NEAR(value_noise_2d(i + 1.0 - 1e-9, j + 0.3), value_noise_2d(i + 1.0, j + 0.3), 1e-7);
    }
    for (double x = -5.0; x < 5.0; x += 0.37) {
        const double v = value_noise_2d(x, 0.5 * x);
        EXPECT_GE(v, 0.0);
        EXPECT_LE(v, 1.0);
    }
}

TEST(GridTools, DistanceTransformAndBoxBlur) {
    const double f[] = {0.0, 1e20, 1e20};
    double d[3];
    std::size_t v[3];
    double z[4];
    distance_transform_1d(f, d, v, z);
    EXPECT_DOUBLE_EQ(d[0], 0.0);
    EXPECT_DOUBLE_EQ(d[1], 1.0);
    EXPECT_DOUBLE_EQ(d[2], 4.0);
    const double g[] = {1e20, 5.0, 1e20, 1e20, 0.0};
    double e[5];
    std::size_t w[5];
    double y[6];
    distance_transform_1d(g, e, w, y);
    const double want[] = {6.0, 5.0, 4.0, 1.0, 0.0};
    for (int i = 0; i < 5; ++i) EXPECT_DOUBLE_EQ(e[i], want[i]) << i;

    const std::vector<float> grid{1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f};
    EXPECT_EQ(box_blur_grid(grid, 3, 0), grid);
    const std::vector<float> flat(16, 2.5f);
    EXPECT_EQ(box_blur_grid(flat, 4, 3), flat);
    // Edge cells repeat: the corner of a radius-1 blur.
    const std::vector<float> b = box_blur_grid(grid, 3, 1);
    EXPECT_FLOAT_EQ(b[0], (1 + 1 + 2 + 1 + 1 + 2 + 4 + 4 + 5) / 9.0f);
    EXPECT_FLOAT_EQ(b[4], 5.0f);
}

TEST(GridTools, HalfFloatBits) {
    struct Case {
        float value;
        std::uint16_t bits;
    };
    const Case cases[] = {
        {1.0f, 0x3C00},     {-2.0f, 0xC000},    {0.5f, 0x3800},   {100000.0f, 0x7BFF}, {-1e30f, 0xFBFF},
        {65504.0f, 0x7BFF}, {-0.0f, 0x8000},    {0.0f, 0x0000},   {0x1p-24f, 0x0001},  {0x1p-26f, 0x0000},
        {0x1p-25f, 0x0001}, {0x1p-14f, 0x0400}, {1.0009765625f, 0x3C01},
        {1.00048828125f, 0x3C01},  // a tie rounds away from zero
    };
    for (const Case& c : cases) EXPECT_EQ(half_bits(c.value), c.bits) << c.value;
}

TEST(ShoreFrame, ProjectionRoundTripsAndCentres) {
    const ShoreFrame f = ShoreFrame::at_radius(500.0);
    EXPECT_NEAR(vec::dot(vec::cross(f.east, f.north), f.centre), 1.0, 1e-12);
    const glm::dvec2 o = f.to_local(f.centre);
    EXPECT_EQ(o, glm::dvec2(0.0, 0.0));
    for (const glm::dvec2 p : {glm::dvec2{10.0, -3.0}, glm::dvec2{-700.0, 420.0}, glm::dvec2{0.0, 1500.0}}) {
        const glm::dvec2 back = f.to_local(f.to_dir(p));
        EXPECT_NEAR(back.x, p.x, 1e-7);
        EXPECT_NEAR(back.y, p.y, 1e-7);
    }
    // Distances in the plane are great-circle distances.
    const glm::dvec3 d = std::cos(0.3) * f.centre + std::sin(0.3) * f.east;
    EXPECT_NEAR(f.to_local(d).x, 150.0, 1e-9);
}

// [SECTION] A sea planet

constexpr double R = 200.0;
constexpr double SEA = 3.0;
constexpr double COAST = 0.5;  // angle of the coastline from the sea centre

// Ground falls 40 m per radian toward the sea centre and meets sea level at
// COAST; the half east of the sea centre is snow.
std::shared_ptr<Planet> sea_planet(bool snow) {
    constexpr std::uint64_t N = 64;
    std::vector<float> heights;
    std::vector<PlanetBiome> biomes;
    for (std::uint8_t face = 0; face < 6; ++face) {
        for (std::uint64_t j = 0; j <= N; ++j) {
            for (std::uint64_t i = 0; i <= N; ++i) {
                const glm::dvec3 d = planet_vertex_dir(N, face, i, j);
                const double angle = vec::angle_between(d, sea_centre());
                heights.push_back(static_cast<float>(std::clamp(SEA + 40.0 * (angle - COAST), -20.0, 30.0)));
                PlanetBiome b{255, 0, 0, 0};
                if (snow && vec::dot(d, sea_east()) > 0.0) b = {0, 0, 255, 0};
                biomes.push_back(b);
            }
        }
    }
    return std::make_shared<Planet>(N, R, SEA, std::move(heights), std::move(biomes), std::vector<std::uint8_t>{});
}

PlanetGround sea_ground(bool snow = true) {
    PlanetGround g;
    g.radius = R;
    g.planet = sea_planet(snow);
    return g;
}

glm::dvec3 toward(const glm::dvec3& axis, double angle) { return std::cos(angle) * sea_centre() + std::sin(angle) * axis; }

constexpr std::size_t GRID = 256;

const OceanShore& shore_grid() {
    static const OceanShore grid = *OceanShore::build(sea_ground(), GRID);
    return grid;
}

TEST(OceanShore, NeedsAPlanetWithASea) {
    EXPECT_FALSE(OceanShore::build(PlanetGround{}, 64));
    PlanetGround dry;
    dry.radius = R;
    dry.planet = std::make_shared<Planet>(1, R, std::nullopt, std::vector<float>(24, 0.0f),
                                          std::vector<PlanetBiome>(24), std::vector<std::uint8_t>{});
    EXPECT_FALSE(OceanShore::build(dry, 64));
}

TEST(OceanShore, DepthDistanceAndTheWayToTheCoast) {
    const OceanShore& g = shore_grid();
    const PlanetGround ground = sea_ground();
    ASSERT_EQ(g.resolution, GRID);
    EXPECT_DOUBLE_EQ(g.half_extent, 1.35 * (R + SEA) + 4.0);
    struct Case {
        double angle;
        bool sea;
    };
    for (const glm::dvec3& axis : {sea_east(), -sea_east(), sea_north()}) {
        for (const Case c : {Case{0.1, true}, Case{0.35, true}, Case{0.65, false}, Case{0.9, false}}) {
            const glm::dvec3 d = toward(axis, c.angle);
            const glm::dvec2 p = g.frame.to_local(d);
            const ShoreSample s = ocean_shore_sample(g, p);
            EXPECT_NEAR(s.depth, R + SEA - ground.surface_height_at(d), 0.3) << c.angle;
            EXPECT_EQ(s.shore_distance > 0.0, c.sea) << c.angle;
            // The coast lies (COAST - angle) (R + SEA) metres away.
            EXPECT_NEAR(s.shore_distance, (COAST - c.angle) * (R + SEA), 4.0) << c.angle;
            // The way to the coast is outward from the sea centre.
            const glm::dvec2 out = p / std::hypot(p.x, p.y);
            if (std::fabs(s.shore_distance) < 70.0) {
                EXPECT_GT(s.shoreward.x * out.x + s.shoreward.y * out.y, 0.9) << c.angle;
            }
            EXPECT_LE(std::hypot(s.shoreward.x, s.shoreward.y), 1.0 + 1e-6);
        }
    }
    // Snow coast: the east coast is snowy, the west coast is not.
    EXPECT_DOUBLE_EQ(ocean_shore_sample(g, g.frame.to_local(toward(sea_east(), 0.4))).snow_coast, 1.0);
    EXPECT_LT(ocean_shore_sample(g, g.frame.to_local(toward(-sea_east(), 0.2))).snow_coast, 0.05);
    EXPECT_DOUBLE_EQ(ocean_shore_sample(g, g.frame.to_local(toward(-sea_east(), 0.9))).snow_coast, 0.0);
}

TEST(OceanShore, SamplingStopsAtTheOuterTexelCentres) {
    const OceanShore& g = shore_grid();
    const double a = g.half_extent;
    const double c = g.texel_size();
    const ShoreSample first = ocean_shore_sample(g, {-a + 0.5 * c, -a + 0.5 * c});
    EXPECT_DOUBLE_EQ(first.depth, g.depth[0]);
    EXPECT_DOUBLE_EQ(first.shore_distance, g.shore_distance[0]);
    for (const glm::dvec2 p : {glm::dvec2{a - 0.49 * c, 0.0}, glm::dvec2{0.0, -a + 0.49 * c},
                               glm::dvec2{std::nan(""), 0.0}, glm::dvec2{5.0 * a, 0.0}}) {
        const ShoreSample s = ocean_shore_sample(g, p);
        EXPECT_EQ(s.depth, -50.0);
        EXPECT_EQ(s.shore_distance, -100.0);
        EXPECT_EQ(s.snow_coast, 0.0);
        EXPECT_EQ(s.shoreward, glm::dvec2(0.0, 0.0));
    }
    const std::vector<std::uint16_t> rgba = g.pack_rgba16f();
    ASSERT_EQ(rgba.size(), 4 * GRID * GRID);
    EXPECT_EQ(rgba[1], half_bits(g.shore_distance[0]));
    EXPECT_EQ(g.pack_snow_coast_r16f().size(), GRID * GRID);
}

// [SECTION] Sea ice

std::shared_ptr<const SeaIce> ice_field() {
    static const std::shared_ptr<const SeaIce> ice =
        std::make_shared<const SeaIce>(SeaIce::build(std::make_shared<const OceanShore>(shore_grid())));
    return ice;
}

TEST(SeaIce, FloesFormOffTheSnowyCoastOnly) {
    const SeaIce& ice = *ice_field();
    ASSERT_GT(ice.floes.size(), 20u);
    std::size_t large = 0;
    for (std::size_t k = 0; k < ice.floes.size(); ++k) {
        const Floe& f = ice.floes[k];
        large += f.large;
        ASSERT_GE(f.outline.size(), 3u);
        // Convex and counter-clockwise.
        double twice_area = 0.0;
        for (std::size_t i = 0; i < f.outline.size(); ++i) {
            const glm::dvec2 a = f.outline[i];
            const glm::dvec2 b = f.outline[(i + 1) % f.outline.size()];
            const glm::dvec2 c = f.outline[(i + 2) % f.outline.size()];
            twice_area += a.x * b.y - a.y * b.x;
            EXPECT_GE((b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x), -1e-9);
        }
        EXPECT_GE(twice_area / 2.0, 1.5);
        EXPECT_NEAR(f.size * f.size, twice_area / 2.0, 1e-9);
        const double band_top = f.large ? 0.2 : 0.12;
        EXPECT_GE(f.top, 0.85 * band_top);
        EXPECT_LT(f.top, 1.15 * band_top);
        EXPECT_DOUBLE_EQ(f.keel_depth, 6.0 * f.top);
        // Every floe lies near snowy coast, in water.
        const ShoreSample at = ocean_shore_sample(*ice.shore, f.centroid);
        EXPECT_GE(at.snow_coast, 0.05);
        EXPECT_GT(at.depth, 0.5);
        EXPECT_GE(ice_effective_distance(f.centroid, at.snow_coast, at.shore_distance), f.large ? 19.0 : 34.0);
        // The index finds each floe from its centroid's cell.
        const auto& cell = ice.cells.at(ice_cell_of(f.centroid));
        EXPECT_NE(std::find(cell.begin(), cell.end(), k), cell.end());
    }
    EXPECT_GT(large, 0u);
    EXPECT_LT(large, ice.floes.size());

    const SeaIce again = SeaIce::build(ice.shore);
    ASSERT_EQ(again.floes.size(), ice.floes.size());
    for (std::size_t k = 0; k < ice.floes.size(); ++k) EXPECT_EQ(again.floes[k].outline, ice.floes[k].outline);
}

TEST(SeaIce, TopsOfTheLandfastSheetAndTheFloes) {
    const SeaIce& ice = *ice_field();
    const ShoreFrame& frame = ice.shore->frame;
    // The landfast sheet along the snowy coast, at least 0.25 m high.
    const IceTop fast = ice.ice_top_at(frame.to_local(toward(sea_east(), COAST - 0.01)));
    ASSERT_TRUE(fast.found);
    EXPECT_GE(fast.height, 0.25);
    EXPECT_LE(fast.height, 0.55 + 1.2);
    // Floes answer with their top at their centroid.
    std::size_t found = 0;
    for (const Floe& f : ice.floes) {
        const IceTop t = ice.ice_top_at(f.centroid);
        if (t.found && t.height == f.top) ++found;
    }
    EXPECT_GT(found, ice.floes.size() * 9 / 10);
    // No ice off the snowless coast or out at sea.
    EXPECT_FALSE(ice.ice_top_at(frame.to_local(toward(-sea_east(), COAST - 0.02))).found);
    EXPECT_FALSE(ice.ice_top_at(frame.to_local(toward(sea_east(), 0.05))).found);
    // A boundary point of a floe's edge counts as inside.
    const Floe& f = ice.floes.front();
    const glm::dvec2 mid = 0.5 * (f.outline[0] + f.outline[1]);
    const glm::dvec2 a = f.outline[0];
    const glm::dvec2 b = f.outline[1];
    EXPECT_GE((b.x - a.x) * (mid.y - a.y) - (b.y - a.y) * (mid.x - a.x), -1e-12);
}

TEST(SeaIce, NoSnowNoFloes) {
    const auto grid = OceanShore::build(sea_ground(false), 128);
    ASSERT_TRUE(grid);
    const SeaIce ice = SeaIce::build(std::make_shared<const OceanShore>(*grid));
    EXPECT_TRUE(ice.floes.empty());
    EXPECT_TRUE(ice.cells.empty());
}

TEST(SeaIce, RidgeOnlyBetweenItsDepths) {
    for (double x = 0.0; x < 400.0; x += 3.1) {
        const glm::dvec2 p{x, 0.5 * x};
        EXPECT_EQ(ice_ridge_height(p, 4.99).height, 0.0);
        EXPECT_EQ(ice_ridge_height(p, 16.0).height, 0.0);
        const IceRidge r = ice_ridge_height(p, 10.0);
        EXPECT_GE(r.height, 0.0);
        EXPECT_LE(r.height, 1.2);
        if (value_noise_2d(p / 25.0 + glm::dvec2{40.0, -12.0}) < 0.42) {
            EXPECT_EQ(r.height, 0.0);
        }
    }
}

TEST(WaterSurface, IceCoversTheSeaWhileActive) {
    const PlanetGround ground = sea_ground();
    const std::shared_ptr<const SeaIce> ice = ice_field();
    const Floe* floe = nullptr;
    for (const Floe& f : ice->floes) {
        if (ice->ice_top_at(f.centroid).height == f.top) {
            floe = &f;
            break;
        }
    }
    ASSERT_NE(floe, nullptr);
    const glm::dvec3 d = ice->shore->frame.to_dir(floe->centroid);
    ASSERT_EQ(water_surface_at(ground, d).kind, WaterKind::Sea) << "no active field: open sea";
    EXPECT_FALSE(SeaIce::surface_at(ground, d).on_ice);

    set_active_sea_ice(ice);
    const IceSurface on = SeaIce::surface_at(ground, d);
    EXPECT_TRUE(on.on_ice);
    EXPECT_NEAR(on.height, floe->top + R + SEA - ground.surface_height_at(d), 1e-9);
    EXPECT_EQ(water_surface_at(ground, d).kind, WaterKind::None);
    EXPECT_EQ(water_surface_at(ground, toward(sea_east(), 0.05)).kind, WaterKind::Sea) << "open water beyond";
    set_active_sea_ice(nullptr);
    EXPECT_EQ(active_sea_ice(), nullptr);
    EXPECT_EQ(water_surface_at(ground, d).kind, WaterKind::Sea);
}

// [SECTION] Waves

TEST(Waves, SwellMatchesItsTrains) {
    // Sums of A sin(k (cos t, sin t) . p - sqrt(9.81 k) time + phase).
    EXPECT_NEAR(swell_height({0.0, 0.0}, 0.0), 0.10686321062179749, 1e-12);
    EXPECT_NEAR(swell_height({10.0, -20.0}, 3.5), -0.1619251120832888, 1e-12);
    // Depth fade without a grid.
    EXPECT_EQ(ocean_wave_height(nullptr, {10.0, -20.0}, 0.0, 3.5), 0.0);
    EXPECT_NEAR(ocean_wave_height(nullptr, {10.0, -20.0}, 2.5, 3.5), 0.5 * -0.1619251120832888, 1e-12);
    EXPECT_NEAR(ocean_wave_height(nullptr, {10.0, -20.0}, 7.0, 3.5), -0.1619251120832888, 1e-12);
}

TEST(Waves, BoundedContinuousAndPeriodic) {
    const OceanShore& g = shore_grid();
    double lo = 0.0;
    double hi = 0.0;
    for (double t = 0.0; t < 60.0; t += 1.3) {
        for (double angle = 0.0; angle < 0.7; angle += 0.02) {
            const glm::dvec2 p = g.frame.to_local(toward(sea_north(), angle));
            const double depth = ocean_shore_sample(g, p).depth;
            const double h = ocean_wave_height(&g, p, depth, t);
            lo = std::min(lo, h);
            hi = std::max(hi, h);
            // Swell, surf and swash together stay under 0.46 + 2 x 0.672 x 0.63 + 0.3 m.
            EXPECT_LE(std::fabs(h), 1.65);
            EXPECT_NEAR(ocean_wave_height(&g, p, depth, t + 1e-4), h, 2e-3) << angle << " " << t;
        }
    }
    EXPECT_LT(lo, -0.1);
    EXPECT_GT(hi, 0.1);
    // The surf repeats every 451 s (82 breaker cycles of 5.5 s, 11 swells of 41 s).
    for (const double h : {-5.0, 2.0, 30.0}) {
        const BreakerWave a = shore_breaker_wave({13.0, -4.0}, h, 1.5, 7.0);
        const BreakerWave b = shore_breaker_wave({13.0, -4.0}, h, 1.5, 7.0 + 451.0);
        EXPECT_NEAR(a.offset, b.offset, 1e-9);
        EXPECT_NEAR(a.phase, b.phase, 1e-9);
        EXPECT_GE(a.phase, 0.0);
        EXPECT_LT(a.phase, 1.0);
        EXPECT_LE(a.height, 0.39 * 1.5 + 1e-12) << "a wave breaks at 0.78 x depth";
    }
}

TEST(Waves, OutsideTheGridOnlyTheDampedSwellAndSurfRemain) {
    const OceanShore& g = shore_grid();
    const glm::dvec2 p{4.0 * g.half_extent, 1.0};
    const double depth = 8.0;
    const double t = 12.0;
    const double open = shore_breaker_wave(p, -100.0, depth, t).offset + swell_height(p, t);
    const double damping = ocean_wave_height(&g, p, depth, t) / open;
    EXPECT_GT(damping, 0.045);
    EXPECT_LT(damping, 0.062);
}

TEST(Waves, TheWaterQueryAddsThemOnRequest) {
    const PlanetGround ground = sea_ground();
    const glm::dvec3 d = toward(sea_north(), 0.2);
    const double level = R + SEA;
    EXPECT_DOUBLE_EQ(water_surface_at(ground, d, false, 1.0).level, level);
    EXPECT_DOUBLE_EQ(water_surface_at(ground, d, false, 9.0).level, level);
    const double g = ground.surface_height_at(d);
    const double a = water_surface_at(ground, d, true, 1.0).level;
    const double b = water_surface_at(ground, d, true, 9.0).level;
    EXPECT_NE(a, b);
    // Without an active grid the sea's own plane at its level is used.
    const glm::dvec2 p = ShoreFrame::at_radius(level).to_local(d);
    EXPECT_NEAR(a - level, ocean_wave_height(nullptr, p, level - g, 1.0), 1e-9);
    // With one, the grid's surf and damping join.
    OceanShore::set_shared(std::make_shared<const OceanShore>(shore_grid()));
    EXPECT_DOUBLE_EQ(ocean_wave_offset(level, g, d, 1.0), ocean_wave_height(&shore_grid(), p, level - g, 1.0));
    OceanShore::set_shared(nullptr);
    EXPECT_EQ(OceanShore::shared(), nullptr);
}

}  // namespace
