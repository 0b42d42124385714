// Tests of the planet heightfield, its terrain file, the cube cells, the
// ground record's walkable height and level pads.
#include "core/planet/planet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "core/base/panic.h"
#include "core/planet/planet_fields.h"
#include "core/planet/planet_ground.h"
#include "core/planet/planet_pads.h"

namespace {

using mirt::core::CubeCell;
using mirt::core::GradedSite;
using mirt::core::Planet;
using mirt::core::PlanetBiome;
using mirt::core::PlanetGround;
using glm::dvec3;

dvec3 unit(dvec3 v) { return v / std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// A smooth relief that depends only on the direction, so the copies of a
// cube-edge vertex on its two faces agree.
double relief(const dvec3& d) { return 20.0 * d.x * d.y + 15.0 * std::sin(3.0 * d.z) + 5.0 * d.x; }

// The grid's vertex directions, written out here from the face table so that
// a wrong axis in the library shows up as a seam.
dvec3 vertex_dir(std::uint64_t n, int f, std::uint64_t i, std::uint64_t j) {
    static const dvec3 frames[6][3] = {
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},   {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
    };
    const double a = 2.0 * static_cast<double>(i) / static_cast<double>(n) - 1.0;
    const double b = 2.0 * static_cast<double>(j) / static_cast<double>(n) - 1.0;
    return unit(frames[f][0] + a * frames[f][1] + b * frames[f][2]);
}

struct PlanetFixture {
    std::uint64_t n = 8;
    double radius = 1000.0;
    std::optional<double> sea{};
    std::uint8_t desert = 0;   // biome channel 1 everywhere
    bool bare_rock = false;
    double (*height)(const dvec3&) = relief;
};

Planet make_planet(const PlanetFixture& s) {
    const std::uint64_t side = s.n + 1;
    std::vector<float> heights;
    std::vector<PlanetBiome> biomes;
    std::vector<std::uint8_t> rock;
    for (std::uint8_t f = 0; f < 6; ++f) {
        for (std::uint64_t j = 0; j < side; ++j) {
            for (std::uint64_t i = 0; i < side; ++i) {
                const dvec3 d = vertex_dir(s.n, f, i, j);
                heights.push_back(static_cast<float>(s.height(d)));
                biomes.push_back({static_cast<std::uint8_t>(i * 7 + j), s.desert, static_cast<std::uint8_t>(f * 40),
                                  static_cast<std::uint8_t>(255 - j)});
                if (s.bare_rock) rock.push_back(static_cast<std::uint8_t>((i * 31 + j * 17 + f) % 256));
            }
        }
    }
    return Planet(s.n, s.radius, s.sea, std::move(heights), std::move(biomes), std::move(rock));
}

PlanetGround ground_of(Planet p) {
    PlanetGround g;
    g.radius = p.radius();
    g.planet = std::make_shared<const Planet>(std::move(p));
    return g;
}

std::vector<std::uint8_t> with_layers(Planet p, bool rock_wall) {
    // Build a version-3 file by hand, byte by byte, as the writer's reference.
    std::vector<std::uint8_t> bytes = mirt::core::encode_terrain_file(p);
    if (!rock_wall) return bytes;
    bytes[3] = '3';
    const std::size_t v = p.heights().size();
    if (p.bare_rock().empty()) bytes.insert(bytes.end(), v, 0);
    for (std::size_t k = 0; k < v; ++k) bytes.push_back(static_cast<std::uint8_t>(k % 200));
    for (std::size_t k = 0; k < v; ++k) bytes.push_back(static_cast<std::uint8_t>(k % 5));
    return bytes;
}

// ---------------------------------------------------------------------------
// Terrain file

TEST(TerrainFile, ReadsBackWhatWasWritten) {
    struct Case {
        const char* name;
        std::optional<double> sea{};
        bool bare_rock;
        char version;
    };
    const Case cases[] = {
        {"no sea, no layers", std::nullopt, false, '1'},
        {"sea and bare rock", -2.5, true, '2'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Planet p = make_planet({.n = 5, .radius = 320.0, .sea = c.sea, .desert = 90, .bare_rock = c.bare_rock});
        p.features.push_back({unit({0.2, 0.9, 0.1}), 0.05, 3.5, -1.25});
        const std::vector<std::uint8_t> bytes = mirt::core::encode_terrain_file(p);
        ASSERT_EQ(bytes[3], c.version);

        const auto r = Planet::from_terrain_bytes(bytes);
        ASSERT_TRUE(r.ok()) << r.error();
        const Planet& q = *r;
        EXPECT_EQ(q.resolution(), 5u);
        EXPECT_EQ(q.radius(), 320.0);
        EXPECT_EQ(q.sea_level(), c.sea);
        ASSERT_EQ(q.features.size(), 1u);
        EXPECT_EQ(q.features[0].depth, 3.5);
        EXPECT_EQ(q.features[0].water_level, -1.25);
        EXPECT_EQ(q.features[0].dir.x, static_cast<double>(static_cast<float>(p.features[0].dir.x)));
        EXPECT_TRUE(std::equal(q.heights().begin(), q.heights().end(), p.heights().begin(), p.heights().end()));
        EXPECT_TRUE(std::equal(q.biomes().begin(), q.biomes().end(), p.biomes().begin(), p.biomes().end()));
        EXPECT_TRUE(std::equal(q.bare_rock().begin(), q.bare_rock().end(), p.bare_rock().begin(),
                               p.bare_rock().end()));
        EXPECT_TRUE(q.rock_wall().empty());
        EXPECT_TRUE(q.refinement().empty());
        EXPECT_EQ(mirt::core::encode_terrain_file(q), bytes);
    }
}

TEST(TerrainFile, Version3CarriesAllLayersAndRewritesTheSameBytes) {
    const std::vector<std::uint8_t> bytes = with_layers(make_planet({.n = 3, .bare_rock = true}), true);
    const auto r = Planet::from_terrain_bytes(bytes);
    ASSERT_TRUE(r.ok()) << r.error();
    const std::size_t v = 6 * 4 * 4;
    ASSERT_EQ(r->rock_wall().size(), v);
    ASSERT_EQ(r->refinement().size(), v);
    EXPECT_EQ(r->rock_wall()[77], 77);
    EXPECT_EQ(mirt::core::encode_terrain_file(*r), bytes);
}

// A planet given its rock layers in memory writes the same version-3 file as
// one read from that file; a layer of the wrong length stops the program.
TEST(TerrainFile, RockLayersSetInMemoryWriteVersion3) {
    const std::vector<std::uint8_t> bytes = with_layers(make_planet({.n = 3, .bare_rock = true}), true);
    const auto read = Planet::from_terrain_bytes(bytes);
    ASSERT_TRUE(read.ok()) << read.error();
    Planet p = make_planet({.n = 3, .bare_rock = true});
    p.set_rock_layers({read->rock_wall().begin(), read->rock_wall().end()},
                      {read->refinement().begin(), read->refinement().end()});
    EXPECT_EQ(mirt::core::encode_terrain_file(p), bytes);

    try {
        p.set_rock_layers(std::vector<std::uint8_t>(5), {});
        ADD_FAILURE() << "short rock-wall layer accepted";
    } catch (const mirt::PanicUnwind& e) {
        EXPECT_NE(e.message.find("rotswand"), std::string::npos) << e.message;
    }
}

TEST(TerrainFile, Version1HasNoLayers) {
    const auto r = Planet::from_terrain_bytes(mirt::core::encode_terrain_file(make_planet({.n = 4})));
    ASSERT_TRUE(r.ok());
    const dvec3 d = unit({0.3, -0.2, 0.9});
    EXPECT_EQ(mirt::core::planet_layer_at(4, r->bare_rock(), d), 0.0);
    EXPECT_EQ(mirt::core::planet_layer_at(4, r->rock_wall(), d), 0.0);
    EXPECT_EQ(r->refinement_at(d), 0);
}

TEST(TerrainFile, TrailingBytesAreIgnored) {
    std::vector<std::uint8_t> bytes = mirt::core::encode_terrain_file(make_planet({.n = 2, .bare_rock = true}));
    bytes.insert(bytes.end(), {1, 2, 3, 4, 5});
    EXPECT_TRUE(Planet::from_terrain_bytes(bytes).ok());
}

std::vector<std::uint8_t> header(const char* magic, std::uint32_t n, std::uint32_t features) {
    std::vector<std::uint8_t> b(magic, magic + 4);
    auto u32 = [&](std::uint32_t v) {
        for (int k = 0; k < 4; ++k) b.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
    };
    u32(n);
    u32(0x43A00000);  // 320.0f
    u32(0x7FC00000);  // NaN: no sea
    u32(features);
    return b;
}

TEST(TerrainFile, RefusesBadFilesWithTheirMessages) {
    const std::vector<std::uint8_t> v3 = with_layers(make_planet({.n = 2, .bare_rock = true}), true);
    const std::size_t v = 6 * 3 * 3;
    const std::size_t heights_end = 20 + 4 * v, biomes_end = heights_end + 4 * v;
    auto cut = [&](std::size_t len) { return std::vector<std::uint8_t>(v3.begin(), v3.begin() + len); };
    auto junk = [](std::vector<std::uint8_t> b, std::size_t extra) {
        b.insert(b.end(), extra, 0x41);
        return b;
    };

    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* message;
    };
    const Case cases[] = {
        {"empty", {}, "not a MCT1/MCT2/MCT3 terrain file"},
        {"three bytes", {'M', 'C', 'T'}, "not a MCT1/MCT2/MCT3 terrain file"},
        {"version 4", header("MCT4", 1, 0), "not a MCT1/MCT2/MCT3 terrain file"},
        {"version 0", header("MCT0", 1, 0), "not a MCT1/MCT2/MCT3 terrain file"},
        {"other magic", junk(header("PNG1", 1, 0), 500), "not a MCT1/MCT2/MCT3 terrain file"},
        {"header cut", cut(19), "terrain file too short"},
        {"N = 0 still needs six heights", header("MCT1", 0, 0), "terrain file too short"},
        {"feature count beyond the file", junk(header("MCT1", 0, 0xFFFFFFFF), 200), "terrain file too short"},
        {"cut inside a feature", junk(header("MCT1", 0, 2), 30), "terrain file too short"},
        {"resolution beyond the file", junk(header("MCT2", 0xFFFFFFFF, 0), 64), "terrain file too short"},
        {"cut inside the heights", cut(heights_end - 1), "terrain file too short"},
        {"cut inside the biomes", cut(biomes_end - 3), "terrain file too short (biomes)"},
        {"no biomes at all", cut(heights_end), "terrain file too short (biomes)"},
        {"cut inside bare rock", cut(biomes_end + v - 1), "terrain file too short (bare rock)"},
        {"cut inside rock wall", cut(biomes_end + 2 * v - 1), "terrain file too short (rock wall)"},
        {"cut inside refinement", cut(biomes_end + 2 * v + 1), "terrain file too short (refinement)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = Planet::from_terrain_bytes(c.bytes);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error(), c.message);
    }

    // A version-2 file that ends right after its bare-rock layer is whole.
    std::vector<std::uint8_t> v2 = cut(biomes_end + v);
    v2[3] = '2';
    EXPECT_TRUE(Planet::from_terrain_bytes(v2).ok());
}

TEST(TerrainFile, EveryTruncationAndDamagedCountFailsCleanly) {
    // Runs under the sanitizers in CI: no read past the bytes, no huge
    // reservation from a lying count.
    const std::vector<std::uint8_t> full = with_layers(make_planet({.n = 1, .bare_rock = true}), true);
    for (std::size_t len = 0; len < full.size(); ++len) {
        const auto r = Planet::from_terrain_bytes(std::span(full.data(), len));
        ASSERT_FALSE(r.ok()) << len;
        EXPECT_TRUE(r.error().starts_with(len < 4 ? "not a MCT1" : "terrain file too short")) << r.error();
    }
    for (std::size_t at = 4; at < 20; ++at) {
        for (const std::uint8_t b : {std::uint8_t{0x00}, std::uint8_t{0x7F}, std::uint8_t{0xFF}}) {
            std::vector<std::uint8_t> bytes = full;
            bytes[at] = b;
            (void)Planet::from_terrain_bytes(bytes);
        }
    }
}

TEST(TerrainFile, ResolutionZeroReadsTheFacesOneVertex) {
    std::vector<std::uint8_t> b = header("MCT1", 0, 0);
    for (int f = 0; f < 6; ++f) {
        const float h = static_cast<float>(f) * 10.0f;
        std::uint32_t bits;
        std::memcpy(&bits, &h, 4);
        for (int k = 0; k < 4; ++k) b.push_back(static_cast<std::uint8_t>(bits >> (8 * k)));
    }
    b.insert(b.end(), 24, 255);
    const auto r = Planet::from_terrain_bytes(b);
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r->height_at({0, 0, -1}), 50.0);
    EXPECT_EQ(r->height_at({0, 1, 0}), 20.0);
    EXPECT_EQ(r->biome_at({1, 0, 0})[2], 1.0f);
}

TEST(PlanetGrid, WrongListLengthsStopNamingTheList) {
    struct Case {
        std::size_t heights, biomes, rock;
        const char* name;
    };
    const Case cases[] = {{53, 54, 0, "hoogtes"}, {54, 55, 0, "biomen"}, {54, 54, 3, "kale rots"}};
    for (const Case& c : cases) {
        try {
            Planet(2, 100.0, std::nullopt, std::vector<float>(c.heights), std::vector<PlanetBiome>(c.biomes),
                   std::vector<std::uint8_t>(c.rock));
            ADD_FAILURE() << c.name << " accepted";
        } catch (const mirt::PanicUnwind& p) {
            EXPECT_NE(p.message.find(c.name), std::string::npos) << p.message;
        }
    }
}

// ---------------------------------------------------------------------------
// Sampling and cells

TEST(PlanetGrid, VertexSamplesReturnTheStoredValues) {
    // Interior vertices: a vertex on a cube edge or corner is sampled on
    // whichever face claims the direction, and this fixture's bytes differ
    // per face.
    const Planet p = make_planet({.n = 6, .bare_rock = true});
    for (std::uint8_t f = 0; f < 6; ++f) {
        for (std::uint64_t j = 1; j < 6; j += 2) {
            for (std::uint64_t i = 1; i < 6; ++i) {
                const dvec3 d = vertex_dir(6, f, i, j);
                const std::size_t k = f * 49 + j * 7 + i;
                EXPECT_NEAR(p.height_at(d), p.heights()[k], 1e-9) << int(f) << " " << i << " " << j;
                EXPECT_NEAR(p.biome_at(d)[0], p.biomes()[k][0] / 255.0f, 1e-6f);
                EXPECT_NEAR(mirt::core::planet_layer_at(6, p.bare_rock(), d), p.bare_rock()[k] / 255.0, 1e-9);
            }
        }
    }
}

TEST(CubeCells, AxisDirectionsGiveFacesInOrder) {
    const dvec3 axes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int f = 0; f < 6; ++f) {
        SCOPED_TRACE(f);
        EXPECT_EQ(mirt::core::planet_cube_cell(8, axes[f]).face, f);
        const CubeCell c = mirt::core::cube_cell_of_dir(axes[f] * 3.0, 8);
        EXPECT_EQ(c, (CubeCell{f, 4, 4}));
        EXPECT_EQ(mirt::core::cube_cell_index(axes[f], 8) / 64, static_cast<std::uint64_t>(f));
    }
}

TEST(CubeCells, TiesAndEdges) {
    struct Case {
        dvec3 dir;
        int planet_face;
        CubeCell cell;  // n = 4
    };
    const double s = std::sqrt(0.5);
    const Case cases[] = {
        {{s, s, 0}, 0, {0, 2, 3}},     // x wins over y; on the face's far row edge: clamped
        {{0, s, s}, 2, {2, 2, 0}},     // y wins over z
        {{-s, -s, 0}, 1, {1, 2, 0}},
        {{-s, s, 0}, 1, {1, 2, 3}},
        {{0, 0, 0}, 0, {1, 0, 0}},     // the zero vector
        {{0.5, 0.2, -1}, 5, {5, 0, 2}},  // face 5 keeps the planet grid's orientation
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dir.x << "," << c.dir.y << "," << c.dir.z);
        EXPECT_EQ(mirt::core::planet_cube_cell(4, c.dir).face, c.planet_face);
        EXPECT_EQ(mirt::core::cube_cell_of_dir(c.dir, 4), c.cell);
    }
    // The planet grid's far edge: cell N-1 with the offset just below 1.
    const auto far = mirt::core::planet_cube_cell(4, unit({1, 0, -1}));
    EXPECT_EQ(far.i, 3u);
    EXPECT_GT(far.fu, 0.999);
    EXPECT_LT(far.fu, 1.0);
}

TEST(CubeCells, BucketIndexUsesTheSameAxesOnOppositeFaces) {
    const std::uint64_t a = mirt::core::cube_cell_index({1, 0.5, 0.5}, 4);
    const std::uint64_t b = mirt::core::cube_cell_index({-1, 0.5, 0.5}, 4);
    EXPECT_EQ(b - a, 16u);
    EXPECT_EQ(a, (0 * 4 + 3) * 4 + 3u);
    EXPECT_THROW((void)mirt::core::cube_cell_index({1, 0, 0}, 0), mirt::PanicUnwind);
}

// ---------------------------------------------------------------------------
// Walkable ground height

TEST(PlanetGround, SurfaceIsRadiusPlusHeightOnVertices) {
    const PlanetGround g = ground_of(make_planet({.n = 8, .radius = 640.0}));
    for (std::uint8_t f = 0; f < 6; ++f) {
        for (std::uint64_t j = 0; j <= 8; ++j) {
            for (std::uint64_t i = 0; i <= 8; i += 4) {
                const dvec3 d = vertex_dir(8, f, i, j);
                EXPECT_LT(glm::distance(mirt::core::planet_vertex_dir(8, f, i, j), d), 1e-15);
                EXPECT_EQ(g.surface_height_at(d), 640.0 + g.planet->height_at(d));
                EXPECT_NEAR(g.surface_height_at(d), 640.0 + relief(d), 1e-4);
            }
        }
    }
}

TEST(PlanetGround, ContinuousAcrossTheTwelveCubeEdges) {
    // A plain planet, and one that is desert everywhere, so the sand and the
    // strata relief are continuous across the edges too.
    for (const std::uint8_t desert : {std::uint8_t{0}, std::uint8_t{255}}) {
        SCOPED_TRACE(int(desert));
        const PlanetGround g = ground_of(make_planet({.n = 16, .radius = 800.0, .desert = desert}));
        const dvec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
        int edges = 0;
        for (int a = 0; a < 6; ++a) {
            for (int b = a + 1; b < 6; ++b) {
                if (a / 2 == b / 2) continue;  // opposite faces share no edge
                ++edges;
                const dvec3 na = normals[a], nb = normals[b];
                const dvec3 along = glm::cross(na, nb);
                for (const double t : {-0.93, -0.4, 0.0, 0.37, 0.81}) {
                    const dvec3 on_edge = unit(na + nb + t * along);
                    const dvec3 step = (na - nb) * 1e-9;
                    const dvec3 pa = unit(on_edge + step), pb = unit(on_edge - step);
                    ASSERT_EQ(mirt::core::planet_cube_cell(16, pa).face, a);
                    ASSERT_EQ(mirt::core::planet_cube_cell(16, pb).face, b);
                    EXPECT_NEAR(g.surface_height_at(pa), g.surface_height_at(pb), 1e-5)
                        << "faces " << a << "/" << b << " t " << t;
                }
            }
        }
        EXPECT_EQ(edges, 12);
    }
}

TEST(PlanetGround, WithoutAPlanetTheNoiseReliefAlone) {
    PlanetGround g;
    g.radius = 500.0;
    const dvec3 d = unit({0.2, -0.7, 0.4});
    EXPECT_EQ(g.surface_height_at(d), 500.0);
    EXPECT_EQ(g.sand_at(d), 0.0);
    EXPECT_EQ(g.formation_height(d), 0.0);
    EXPECT_EQ(g.formation_class_at(d), 0);
    EXPECT_EQ(g.desert_cover_base_at(d), (std::array<double, 4>{0, 0, 0, 1}));
    g.amplitude = 12.0;
    g.seed = 7;
    const double h = g.height_at(d);
    EXPECT_NE(h, 0.0);
    EXPECT_LE(std::fabs(h), 12.0);
    EXPECT_EQ(g.surface_height_at(d), 500.0 + h);
}

TEST(PlanetGround, DesertSandStopsAtLakesAndTheSea) {
    const dvec3 c = mirt::core::DESERT_CENTRE;
    PlanetGround g = ground_of(make_planet({.n = 8, .radius = 1000.0, .desert = 255, .height = [](const dvec3&) {
                                                return 20.0;
                                            }}));
    EXPECT_EQ(g.sand_at(c), 1.0);

    Planet lake = make_planet({.n = 8, .radius = 1000.0, .desert = 255, .height = [](const dvec3&) { return 20.0; }});
    lake.features.push_back({c, 0.01, 2.0, 18.0});
    g.planet = std::make_shared<const Planet>(std::move(lake));
    EXPECT_EQ(g.sand_at(c), 0.0);
    EXPECT_EQ(g.formation_height(c), 0.0);
    EXPECT_EQ(g.surface_height_at(c), 1020.0);

    // The sea: sand begins 2 m above it.
    g.planet = std::make_shared<const Planet>(
        make_planet({.n = 8, .radius = 1000.0, .sea = 19.0, .desert = 255, .height = [](const dvec3&) { return 20.0; }}));
    EXPECT_EQ(g.sand_at(c), 0.0);
}

TEST(PlanetGround, SettledRoundPadsLevelTheGround) {
    PlanetGround g = ground_of(make_planet({.n = 8, .radius = 1000.0}));
    const dvec3 c = unit({0.3, 0.2, 0.9});
    const double bare = g.surface_height_at(c);

    auto grading_with = [&](std::vector<GradedSite> sites) {
        auto s = std::make_shared<mirt::core::SiteGrading>();
        s->n = 1;
        s->radius = 1000.0;
        for (std::uint32_t k = 0; k < sites.size(); ++k) s->buckets[mirt::core::cube_cell_index(c, 1)].push_back(k);
        s->sites = std::move(sites);
        return s;
    };
    GradedSite pad;
    pad.centre = c;
    pad.radius = 5.0;
    pad.falloff = 4.0;
    pad.level = 1003.5;

    struct Case {
        const char* name;
        double elapsed, settle, second_level;
        double expected;
    };
    const Case cases[] = {
        {"settled pad", 0.0, 0.0, -1.0, 1003.5},
        {"fully elapsed", 3.0, 2.0, -1.0, 1003.5},
        {"not started", 0.0, 2.0, -1.0, bare},
        {"two equal pads: the higher wins", 0.0, 0.0, 1004.0, 1004.0},
        {"two equal pads: the lower loses", 0.0, 0.0, 1001.0, 1003.5},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        GradedSite a = pad;
        a.elapsed = k.elapsed;
        a.settle_time = k.settle;
        std::vector<GradedSite> sites{a};
        if (k.second_level > 0) {
            GradedSite b = a;
            b.level = k.second_level;
            sites.push_back(b);
        }
        g.grading = grading_with(sites);
        EXPECT_DOUBLE_EQ(g.surface_height_at(c), k.expected);
    }

    // At radius + falloff the pad has no influence; inside the band it pulls.
    g.grading = grading_with({pad});
    const dvec3 east = unit(glm::cross(dvec3{0, 1, 0}, c));
    auto at = [&](double metres) { return unit(c * std::cos(metres / 1000.0) + east * std::sin(metres / 1000.0)); };
    PlanetGround bare_ground = g;
    bare_ground.grading = nullptr;
    EXPECT_EQ(g.surface_height_at(at(9.0)), bare_ground.surface_height_at(at(9.0)));
    const double band = g.surface_height_at(at(7.0)), natural = bare_ground.surface_height_at(at(7.0));
    EXPECT_GT(std::fabs(band - natural), 0.0);
    EXPECT_LT(std::fabs(band - 1003.5), std::fabs(natural - 1003.5));

    // A bucket naming a site that does not exist is a broken invariant.
    auto broken = grading_with({pad});
    broken->buckets.begin()->second.push_back(9);
    g.grading = broken;
    EXPECT_THROW((void)g.surface_height_at(c), mirt::PanicUnwind);
}

TEST(PlanetGround, CrashFurrowDigsTheGroundNearTheSiteOnly) {
    PlanetGround g = ground_of(make_planet({.n = 8, .radius = 1000.0, .height = [](const dvec3&) { return 5.0; }}));
    auto site = std::make_shared<mirt::core::CrashSite>();
    site->dir = {0, 1, 0};
    site->across = {1, 0, 0};
    site->along = {0, 0, 1};
    site->radius = 1000.0;
    site->furrow_front = std::numeric_limits<double>::infinity();
    g.crash_site = site;
    auto local = [](double x, double z) { return unit({x / 1000.0, 1.0, z / 1000.0}); };

    // The wreck point lies in the crater: about 0.93 m down.
    EXPECT_NEAR(g.surface_height_at(local(0.2, 1.5)), 1005.0 - 0.932, 1e-6);
    EXPECT_TRUE(site->on_scar(local(0.2, 1.5)));
    EXPECT_TRUE(site->near_furrow(local(0.0, -20.0), 0.0));
    // Beyond 70.4 m nothing applies.
    EXPECT_EQ(g.surface_height_at(local(0.0, -71.0)), 1005.0);
    EXPECT_FALSE(site->on_scar(local(0.0, -71.0)));
    EXPECT_FALSE(site->near_furrow(local(0.0, -71.0), 5.0));

    // With no furrow dug yet there is no relief.
    site->furrow_front = -std::numeric_limits<double>::infinity();
    EXPECT_EQ(g.surface_height_at(local(0.2, 1.5)), 1005.0);
}

TEST(PlanetFields, FixedPointsOfTheRegions) {
    // The desert centre is full sand; a point 0.3 rad from the sea centre,
    // away from the cut-out cap, is all shore.
    EXPECT_EQ(mirt::core::desert_cover_at(mirt::core::DESERT_CENTRE, 0.0)[0], 1.0);
    const dvec3 s = mirt::core::SEA_CENTRE;
    const dvec3 cap = unit({-0.5017087194241238, 0.06020504633089485, -0.8629389974094929});
    const dvec3 away = unit(s * glm::dot(s, cap) - cap);
    const dvec3 p = unit(s * std::cos(0.3) + away * std::sin(0.3));
    const auto k = mirt::core::ground_kind_weights(p);
    EXPECT_EQ(k.weights, (std::array<double, 4>{0, 0, 0, 1}));
    EXPECT_EQ(k.dominant, mirt::core::GroundKind::Oever);
    // Fractal noise: no octaves gives 0.
    EXPECT_EQ(mirt::core::value_noise3_fbm(0.3, 0.4, 0.5, 0, 0.5, 2.0), 0.0);
}

// ---------------------------------------------------------------------------
// Level pads

TEST(LevelPads, FlatGround) {
    const PlanetGround g = ground_of(make_planet({.n = 8, .radius = 1000.0, .height = [](const dvec3&) { return 4.0; }}));
    struct Case {
        double radius;
        bool animated;
        double falloff, settle;
    };
    const Case cases[] = {
        {3.0, true, 4.0, 1.6 + 0.08 * 3.0},
        {1.0, true, 4.0, 1.8},
        {4.44, false, 4.0, 0.0},
        {6.0, true, 5.4, 1.6 + 0.08 * 6.0},
        {8.89, true, 8.0, 1.6 + 0.08 * 8.89},
        {50.0, true, 8.0, 5.0},
        {std::numeric_limits<double>::quiet_NaN(), true, 4.0, 1.8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radius);
        const GradedSite s = mirt::core::site_grade_pad(g, "demo", {0, 2, 0}, c.radius, c.animated);
        EXPECT_NEAR(s.level, 1004.0, 1e-9);
        EXPECT_NEAR(s.falloff, c.falloff, 1e-12);
        EXPECT_NEAR(s.settle_time, c.settle, 1e-9);
        EXPECT_EQ(s.centre, dvec3(0, 1, 0));
        EXPECT_EQ(s.elapsed, 0.0);
        EXPECT_EQ(s.id, "demo");
    }
}

TEST(LevelPads, KeptAboveTheSeaOnlyOnLand) {
    // Ground sloping across the pad: the centre sits `offset` metres above a
    // sea at 0, half the disc below it.
    const dvec3 c{0, 1, 0};
    struct Case {
        double offset;
        bool lifted;
    };
    for (const Case k : {Case{0.1, true}, Case{-0.1, false}}) {
        SCOPED_TRACE(k.offset);
        static double offset;
        offset = k.offset;
        const PlanetGround g = ground_of(make_planet(
            {.n = 16, .radius = 320.0, .sea = 0.0, .height = [](const dvec3& d) { return offset + 400.0 * d.x; }}));
        const GradedSite s = mirt::core::site_grade_pad(g, "dienst", c, 6.0, true);
        if (k.lifted) {
            EXPECT_EQ(s.level, 320.35);
        } else {
            EXPECT_LT(s.level, 320.0);
        }
        EXPECT_GE(s.settle_time, 1.8);
        EXPECT_LE(s.settle_time, 5.0);
    }
}

TEST(LevelPads, LabelledDirectionText) {
    EXPECT_EQ(mirt::core::format_labeled_vec3("dienst", {0.6, 0, 0.8}), "dienst:0.60000,0.00000,0.80000");
    EXPECT_EQ(mirt::core::format_labeled_vec3("kazerne", {-0.1234561, 0.5, 1}),
              mirt::core::format_labeled_vec3("kazerne", {-0.1234559, 0.5, 1}));
}

}  // namespace
