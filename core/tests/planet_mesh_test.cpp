// The planet ground mesh, ground vertices, the steep-ground tint and the
// terrain ground colour.
#include "core/planet/planet_mesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "core/planet/ground_color.h"
#include "core/planet/planet.h"
#include "core/planet/planet_fields.h"

namespace {

using namespace mirt::core;
using glm::dvec3;
using V3 = std::array<float, 3>;

dvec3 unit(const dvec3& v) { return v / std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
double dot(const dvec3& a, const dvec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
dvec3 to_d(const V3& v) { return {v[0], v[1], v[2]}; }

// [SECTION] Fixture planets

constexpr double RADIUS = 4000.0;

// What a test planet holds at a grid vertex of direction d.
struct Cell {
    float height = 0.0f;
    PlanetBiome biome{255, 0, 0, 0};
    std::uint8_t bare_rock = 0;
    std::uint8_t rock_wall = 0;
    std::uint8_t refinement = 0;
};

// A template-like planet of n cells per face edge, built the way a world is
// loaded: through the terrain file (version 3, with all byte layers). The
// layers are functions of the direction, so the vertices that cube edges
// repeat on two faces hold the same values.
template <class Fill>
std::shared_ptr<const Planet> make_planet(std::uint64_t n, std::optional<double> sea, Fill fill) {
    std::vector<float> heights;
    std::vector<PlanetBiome> biomes;
    std::vector<std::uint8_t> rock, wall, refine;
    for (std::uint8_t f = 0; f < 6; ++f) {
        for (std::uint64_t j = 0; j <= n; ++j) {
            for (std::uint64_t i = 0; i <= n; ++i) {
                const Cell c = fill(planet_vertex_dir(n, f, i, j));
                heights.push_back(c.height);
                biomes.push_back(c.biome);
                rock.push_back(c.bare_rock);
                wall.push_back(c.rock_wall);
                refine.push_back(c.refinement);
            }
        }
    }
    const Planet base(n, RADIUS, sea, std::move(heights), std::move(biomes), std::move(rock));
    std::vector<std::uint8_t> bytes = encode_terrain_file(base);  // "MCT2"
    bytes[3] = '3';
    bytes.insert(bytes.end(), wall.begin(), wall.end());
    bytes.insert(bytes.end(), refine.begin(), refine.end());
    Result<Planet> planet = Planet::from_terrain_bytes(bytes);
    if (!planet) ADD_FAILURE() << planet.error();
    return std::make_shared<const Planet>(std::move(*planet));
}

PlanetGround ground_of(std::shared_ptr<const Planet> planet) {
    PlanetGround g;
    g.radius = RADIUS;
    g.planet = std::move(planet);
    return g;
}

// A varied world: rolling relief of tens of metres, a desert around the
// desert centre, a shore channel near the sea, a sea level, bare rock and a
// rock wall patch, and a refinement cap on the cube corner (1, 1, 1) (level
// 2 inside, 1 in a ring) so that refined ground crosses three cube faces.
std::shared_ptr<const Planet> varied_planet(std::uint64_t n) {
    const dvec3 corner = unit({1, 1, 1});
    return make_planet(n, 2.0, [&](const dvec3& d) {
        Cell c;
        c.height = static_cast<float>(25.0 * std::sin(6.0 * d.x) * std::cos(5.0 * d.z) + 10.0 * d.y);
        const double desert = dot(d, DESERT_CENTRE);
        const auto sand = static_cast<std::uint8_t>(std::clamp((desert - 0.6) * 800.0, 0.0, 255.0));
        const auto shore = static_cast<std::uint8_t>(std::clamp((dot(d, SEA_CENTRE) - 0.8) * 900.0, 0.0, 255.0));
        c.biome = {static_cast<std::uint8_t>(255 - sand), sand, 0, shore};
        c.bare_rock = d.x > 0.5 ? 200 : 0;
        c.rock_wall = d.z < -0.7 ? 180 : 0;
        const double a = dot(d, corner);
        c.refinement = a > 0.995 ? 2 : a > 0.98 ? 1 : 0;
        return c;
    });
}

// [SECTION] Mesh checks

// Watertight and consistently wound: every directed edge once and its
// reverse once, so every edge is shared by exactly two triangles and no
// vertex sits on another triangle's edge (a T-junction leaves a lone edge).
void expect_watertight(const MeshData& m) {
    std::vector<std::uint64_t> edges;
    edges.reserve(m.indices.size());
    for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const std::uint32_t v[3] = {m.indices[t], m.indices[t + 1], m.indices[t + 2]};
        for (int k = 0; k < 3; ++k) {
            ASSERT_LT(v[k], m.vertices.size());
            ASSERT_NE(v[k], v[(k + 1) % 3]) << "triangle " << t / 3;
            edges.push_back((std::uint64_t{v[k]} << 32) | v[(k + 1) % 3]);
        }
    }
    std::sort(edges.begin(), edges.end());
    ASSERT_EQ(std::adjacent_find(edges.begin(), edges.end()), edges.end()) << "a directed edge repeats";
    for (std::uint64_t e : edges) {
        const std::uint64_t reverse = (e << 32) | (e >> 32);
        ASSERT_TRUE(std::binary_search(edges.begin(), edges.end(), reverse))
            << "edge " << (e >> 32) << "-" << (e & 0xFFFFFFFFu) << " has one triangle";
    }
}

// Every triangle faces away from the planet's centre, and no two vertices
// share a position.
void expect_outward_and_distinct(const MeshData& m) {
    for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const dvec3 a = to_d(m.vertices[m.indices[t]].pos);
        const dvec3 b = to_d(m.vertices[m.indices[t + 1]].pos);
        const dvec3 c = to_d(m.vertices[m.indices[t + 2]].pos);
        const dvec3 e1 = b - a, e2 = c - a;
        const dvec3 f{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
        ASSERT_GT(dot(f, a + b + c), 0.0) << "triangle " << t / 3;
    }
    std::vector<V3> pos;
    for (const MeshVertex& v : m.vertices) pos.push_back(v.pos);
    std::sort(pos.begin(), pos.end());
    EXPECT_EQ(std::adjacent_find(pos.begin(), pos.end()), pos.end()) << "two vertices at one point";
}

std::size_t icosphere_vertices(std::uint32_t level) { return 10 * (std::size_t{1} << (2 * level)) + 2; }

// [SECTION] Ground mesh

TEST(PlanetMesh, BareGroundIsTheUnrefinedIcosphere) {
    PlanetGround g;
    g.radius = 5000.0;
    g.amplitude = 30.0;
    const MeshData m = planet_ground_mesh(g, 7);
    EXPECT_EQ(m.vertices.size(), 163842u);
    EXPECT_EQ(m.indices.size(), 983040u);
    const UnitIcosphere ico = unit_icosphere(7);
    EXPECT_EQ(m.indices, ico.indices);
    for (std::size_t i : {std::size_t{0}, std::size_t{77777}, std::size_t{163841}}) {
        const dvec3 d = ico.directions[i];
        const double r = g.radius + g.terrain_height_at(d);
        EXPECT_EQ(m.vertices[i].pos, (V3{static_cast<float>(d.x * r), static_cast<float>(d.y * r),
                                         static_cast<float>(d.z * r)}));
    }
}

TEST(PlanetMesh, RefinedLevelSevenHasNoTJunctionsOrSeams) {
    const PlanetGround g = ground_of(varied_planet(16));
    const MeshData m = planet_ground_mesh(g, 7);
    EXPECT_GT(m.vertices.size(), 163842u);  // the corner cap and the desert were refined
    expect_watertight(m);
    expect_outward_and_distinct(m);
    for (const MeshVertex& v : m.vertices) {
        const double n = std::sqrt(dot(to_d(v.normal), to_d(v.normal)));
        ASSERT_NEAR(n, 1.0, 1e-5);
        ASSERT_GT(dot(to_d(v.normal), unit(to_d(v.pos))), 0.5);  // ground, not cliffs
    }
}

TEST(PlanetMesh, GroundMatchesAcrossCubeEdges) {
    // A direction on a cube edge or corner sampled from each face that meets
    // there gives the same vertex: the ground mesh has no step at the edges.
    const PlanetGround g = ground_of(varied_planet(16));
    const double e = 1e-12;
    struct Case {
        dvec3 on_x_face;
        dvec3 on_other_face;
    };
    const Case cases[] = {
        {{1, 1 - e, 0.3}, {1 - e, 1, 0.3}},      // +x / +y
        {{1, -0.6, 1 - e}, {1 - e, -0.6, 1}},    // +x / +z
        {{-1, 0.2, -1 + e}, {-1 + e, 0.2, -1}},  // -x / -z
        {{1, 1 - e, 1 - e}, {1 - e, 1, 1 - e}},  // the corner (1, 1, 1)
        {{-1, -1 + e, 0.5}, {-1 + e, -1, 0.5}},  // -x / -y
    };
    for (const Case& c : cases) {
        const MeshVertex a = ground_vertex_at(g, unit(c.on_x_face));
        const MeshVertex b = ground_vertex_at(g, unit(c.on_other_face));
        for (std::size_t k = 0; k < 3; ++k) {
            EXPECT_NEAR(a.pos[k], b.pos[k], 1e-3f);
            EXPECT_NEAR(a.color[k], b.color[k], 1e-5f);
        }
        EXPECT_NEAR(a.uv[0], b.uv[0], 1e-5f);
        EXPECT_NEAR(a.uv[1], b.uv[1], 1e-5f);
    }
}

TEST(PlanetMesh, RefinementPassesFollowTheLayer) {
    // Without desert or crash site only the refinement layer speaks. Level 1
    // everywhere splits every edge once (the icosphere one level finer, with
    // the same directions); level 2 everywhere splits twice; a pass that
    // marks nothing leaves the mesh as it is.
    struct Case {
        std::uint8_t layer;
        std::uint32_t finer;
    };
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{2, 2}}) {
        SCOPED_TRACE(static_cast<int>(c.layer));
        const PlanetGround g = ground_of(make_planet(4, std::nullopt, [&](const dvec3&) {
            Cell cell;
            cell.refinement = c.layer;
            return cell;
        }));
        const MeshData m = planet_ground_mesh(g, 3);
        EXPECT_EQ(m.vertices.size(), icosphere_vertices(3 + c.finer));
        EXPECT_EQ(m.indices.size(), 60u << (2 * (3 + c.finer)));
        expect_watertight(m);
        if (c.finer == 1) {
            const UnitIcosphere fine = unit_icosphere(4);
            for (std::size_t i = 0; i < fine.directions.size(); ++i) {
                ASSERT_EQ(m.vertices[i].pos, ground_vertex_at(g, fine.directions[i]).pos) << i;
            }
        }
    }
}

TEST(PlanetMesh, PartialRefinementKeepsTheMeshClosed) {
    // One refined spot: the one- and two-edge splits around it keep the mesh
    // closed and every child wound like its parent.
    const dvec3 spot = unit({0.3, -0.2, 0.9});
    const PlanetGround g = ground_of(make_planet(8, std::nullopt, [&](const dvec3& d) {
        Cell c;
        c.refinement = dot(d, spot) > 0.97 ? 2 : 0;
        return c;
    }));
    const MeshData m = planet_ground_mesh(g, 3);
    EXPECT_GT(m.vertices.size(), icosphere_vertices(3));
    EXPECT_LT(m.vertices.size(), icosphere_vertices(4));
    expect_watertight(m);
    expect_outward_and_distinct(m);
}

TEST(PlanetMesh, CrashSiteLevels) {
    PlanetGround g;
    g.radius = 3000.0;
    auto site = std::make_shared<CrashSite>();
    site->dir = unit({0.2, 0.9, -0.3});
    site->across = unit(dvec3{1, 0, 0} - site->dir * site->dir.x);
    site->along = {site->dir.y * site->across.z - site->dir.z * site->across.y,
                   site->dir.z * site->across.x - site->dir.x * site->across.z,
                   site->dir.x * site->across.y - site->dir.y * site->across.x};
    site->radius = g.radius;
    site->furrow_front = INFINITY;
    g.crash_site = site;
    auto at = [&](double x, double z) {
        return unit(site->dir + site->across * (x / site->radius) + site->along * (z / site->radius));
    };
    struct Case {
        double x, z;
        int level;
    };
    const Case cases[] = {
        {0, 0, 2},         {14.999, 0, 2},  {-15.001, 0, 1}, {16, 0, 1},       {18.999, 0, 1}, {19.001, 0, 0},
        {0, -46.999, 2},   {0, -47.001, 1}, {0, -48, 1},     {0, -51.001, 0},  {0, 14.999, 2}, {0, 15.001, 1},
        {0, 18.999, 1},    {0, 19.001, 0},  {0, -120, 0},    {300, 300, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ground_refinement_level(g, at(c.x, c.z)), c.level) << c.x << ", " << c.z;
    }
    // The opposite side of the planet projects into the box but lies far
    // beyond 70.4 m.
    EXPECT_EQ(ground_refinement_level(g, -site->dir), 0);
}

// [SECTION] Ground vertices and tint

TEST(PlanetMesh, GroundVertexWithoutPlanet) {
    PlanetGround g;
    g.radius = 2000.0;
    g.amplitude = 40.0;
    g.seed = 9;
    const dvec3 d = unit({0.3, 0.5, -0.8});
    const MeshVertex v = ground_vertex_at(g, d);
    const double r = g.radius + g.terrain_height_at(d);
    EXPECT_EQ(v.pos, (V3{static_cast<float>(d.x * r), static_cast<float>(d.y * r), static_cast<float>(d.z * r)}));
    EXPECT_EQ(v.normal, (V3{static_cast<float>(d.x), static_cast<float>(d.y), static_cast<float>(d.z)}));
    EXPECT_EQ(v.color, terrain_ground_color(g, d, r).color);
    EXPECT_EQ(v.uv, (std::array<float, 2>{0.0f, 0.0f}));
}

TEST(PlanetMesh, GroundVertexTerrainValues) {
    // Bare rock 0.8 with desert channel 0.5 (weight 1 - smoothstep(0.5) =
    // 0.5), a rock wall stronger than the sand cover, and a sandy spot.
    const auto planet = make_planet(4, std::nullopt, [](const dvec3& d) {
        Cell c;
        c.bare_rock = 204;
        c.biome = {128, 128, 0, 0};
        if (d.x > 0.9) c.rock_wall = 153;
        if (d.z > 0.9) c.biome = {0, 255, 0, 0};
        return c;
    });
    const PlanetGround g = ground_of(planet);
    const dvec3 north = unit({0.05, 0.99, 0.1});
    const MeshVertex v = ground_vertex_at(g, north);
    const double b = 128.0 / 255.0;
    const double weight = 1.0 - smoothstep01((b - 0.3) / 0.4);
    EXPECT_NEAR(v.uv[0], 0.8 * weight, 1e-6);
    const double m = std::fmax(terrain_ground_color(g, north, RADIUS + g.terrain_height_at(north)).sand,
                               g.sand_at(north));
    EXPECT_FLOAT_EQ(v.uv[1], static_cast<float>(m));

    EXPECT_FLOAT_EQ(ground_vertex_at(g, {1, 0, 0}).uv[1], -0.6f);  // the wall beats the cover
    const MeshVertex sandy = ground_vertex_at(g, {0, 0, 1});
    EXPECT_GT(sandy.uv[1], 0.5f);
    EXPECT_LE(sandy.uv[1], 1.0f);
}

TEST(PlanetMesh, SteepGroundTint) {
    auto make = [](V3 normal, float w) {
        MeshVertex v;
        v.pos = {0, 100, 0};
        v.normal = normal;
        v.color = {0.6f, 0.5f, 0.3f};
        v.uv = {0, w};
        return v;
    };
    // warm = 0.8 * clamp((0.6 - 0.3) * 2.5) = 0.6.
    const V3 rock{0.56f * 0.6f + 0.48f * 0.4f, 0.42f * 0.6f + 0.45f * 0.4f, 0.30f * 0.6f + 0.42f * 0.4f};
    const V3 old{0.6f, 0.5f, 0.3f};
    // Tilted by 0.5 rad: steep = 1 - cos(0.5) ~ 0.122, above 1/12 but below
    // the slope fade's start.
    const float s05 = std::sin(0.5f), c05 = std::cos(0.5f);
    const float steep = 1.0f - c05;
    struct Case {
        std::string name;
        V3 normal;
        float w;
        float k;  // expected rock weight
    };
    const Case cases[] = {
        {"level ground", {0, 1, 0}, 0.0f, 0.0f},
        {"vertical, bare", {1, 0, 0}, 0.0f, 1.0f},
        {"vertical, rock wall", {1, 0, 0}, -0.7f, 1.0f},
        {"vertical, sandy", {1, 0, 0}, 1.0f, 1.0f},  // slope fade is full on a wall
        {"vertical road bank", {1, 0, 0}, 2.5f, 0.5f},
        {"vertical, nearest the road", {1, 0, 0}, 3.0f, 0.0f},
        {"0.5 rad, bare", {s05, c05, 0}, 0.0f, 1.0f},
        {"0.5 rad, sandy", {s05, c05, 0}, 1.0f, 0.0f},
        {"0.5 rad, half sand", {s05, c05, 0}, 0.5f, 0.5f},
        {"gentle, bare", {std::sin(0.2f), std::cos(0.2f), 0}, 0.0f, 12.0f * (1.0f - std::cos(0.2f))},
    };
    ASSERT_GT(12.0f * steep, 1.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeshVertex v = make(c.normal, c.w);
        tint_steep_ground(v);
        for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(v.color[i], rock[i] * c.k + old[i] * (1 - c.k), 1e-5f);
        EXPECT_EQ(v.uv, (std::array<float, 2>{0, c.w}));
    }
}

// [SECTION] Ground colour

void expect_rgb(const Rgb& got, const dvec3& want, double tol = 1e-6) {
    EXPECT_NEAR(got[0], want.x, tol);
    EXPECT_NEAR(got[1], want.y, tol);
    EXPECT_NEAR(got[2], want.z, tol);
}

TEST(GroundColor, WithoutPlanetDataByRelativeHeight) {
    PlanetGround g;
    g.radius = 1000.0;
    g.amplitude = 20.0;
    const dvec3 d{0, 1, 0};
    struct Case {
        double amplitude;
        double x;
        dvec3 color;
    };
    const Case cases[] = {
        {20.0, 1000.0, {0.49, 0.64, 0.35}},        {20.0, 1020.0, {0.62, 0.66, 0.36}},
        {20.0, 980.0, {0.36, 0.62, 0.34}},         {20.0, 1010.0, {0.555, 0.65, 0.355}},
        {20.0, 5000.0, {0.62, 0.66, 0.36}},        {0.0, 1000.0, {0.49, 0.64, 0.35}},
        {0.0, 1000.000001, {0.62, 0.66, 0.36}},    {0.0, 999.0, {0.36, 0.62, 0.34}},
    };
    for (const Case& c : cases) {
        g.amplitude = c.amplitude;
        const GroundColor out = terrain_ground_color(g, d, c.x);
        expect_rgb(out.color, c.color);
        EXPECT_EQ(out.sand, 0.0);
    }
}

TEST(GroundColor, DrynessStopsForestFloorAndShore) {
    // North of y = 0.82 there is no desert region and no cold band, so the
    // planet's desert channel alone sets the dryness.
    const dvec3 north = unit({0.1, 0.95, 0.25});
    struct Case {
        std::string name;
        PlanetBiome biome;
        dvec3 color;
        double sand;
    };
    const Case cases[] = {
        {"green, no desert", {255, 0, 0, 0}, {0.36, 0.62, 0.34}, 0.0},
        {"full desert", {0, 255, 0, 0}, {0.75, 0.52, 0.31}, 1.0},
        {"forest floor", {0, 0, 0, 255}, {0.30, 0.42, 0.36}, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PlanetGround g = ground_of(make_planet(2, std::nullopt, [&](const dvec3&) {
            Cell cell;
            cell.biome = c.biome;
            return cell;
        }));
        const GroundColor out = terrain_ground_color(g, north, RADIUS);
        expect_rgb(out.color, c.color);
        EXPECT_DOUBLE_EQ(out.sand, c.sand);
    }

    // In the wet band of the home sea the ground is wet sand, whatever lies
    // under it, and fully sand-covered.
    const double sea = 3.0;
    const PlanetGround g = ground_of(make_planet(2, sea, [](const dvec3&) { return Cell{}; }));
    const GroundColor wet = terrain_ground_color(g, SEA_CENTRE, RADIUS + sea - 1.5);
    expect_rgb(wet.color, {0.44, 0.38, 0.29});
    EXPECT_DOUBLE_EQ(wet.sand, 1.0);
    // Far above the sea the shore does not apply.
    EXPECT_EQ(terrain_ground_color(g, SEA_CENTRE, RADIUS + sea + 9.0).sand, 0.0);
}

TEST(GroundColor, DryGroundBlend) {
    const dvec3 in{0.2, 0.7, 0.1};
    struct Case {
        double a, b;
        dvec3 color;
    };
    const Case cases[] = {
        {0.0, 0.0, in}, {0.0, 1.0, in}, {-1.0, 0.5, in},
        {1.0, 0.0, {0.44, 0.48, 0.39}},  // lush: the second tone covers the first
        {1.0, 1.0, {0.52, 0.51, 0.49}},  // dry: only the third
        {0.12, 0.0, in},                 // below every ramp
    };
    for (const Case& c : cases) {
        const dvec3 out = blend_dry_ground(in, c.a, c.b);
        EXPECT_NEAR(out.x, c.color.x, 1e-12) << c.a << " " << c.b;
        EXPECT_NEAR(out.y, c.color.y, 1e-12);
        EXPECT_NEAR(out.z, c.color.z, 1e-12);
    }
}

TEST(GroundColor, HollowProbe) {
    PlanetGround g;  // flat: no planet, no relief
    g.radius = 1500.0;
    const dvec3 d = unit({0.6, 0.3, 0.5});
    struct Case {
        double x;
        double hollow;
    };
    for (const Case c : {Case{1500.0, 0.0}, Case{1499.0, 1.0}, Case{1510.0, -2.5}, Case{1400.0, 2.5}}) {
        const HollowRise h = ground_hollow_probe(g, d, c.x);
        EXPECT_NEAR(h.hollow, c.hollow, 1e-9) << c.x;
        EXPECT_NEAR(h.rise, 0.0, 1e-12);  // flat ring: no gradient
    }
    // Ground that climbs toward the +Y pole rises; at the pole there is no
    // such direction.
    const auto slope = make_planet(32, std::nullopt, [](const dvec3& p) {
        Cell c;
        c.height = static_cast<float>(50.0 * p.y);  // climbs 50 m from the equator to the pole
        return c;
    });
    PlanetGround sloped = ground_of(slope);
    const dvec3 eq = unit({1, 0.05, 0});
    const HollowRise up = ground_hollow_probe(sloped, eq, RADIUS + sloped.terrain_height_at(eq));
    EXPECT_GT(up.rise, 0.0);
    const dvec3 pole{0, 1, 0};
    EXPECT_EQ(ground_hollow_probe(sloped, pole, RADIUS + sloped.terrain_height_at(pole)).rise, 0.0);
}

TEST(GroundColor, SlopeProbe) {
    const double R = 2000.0;
    const dvec3 centre = unit({0.3, 0.4, 0.8});
    auto flat = [](const dvec3&) { return 7.0; };
    EXPECT_EQ(ground_slope_probe(flat, centre, R), 0.0);
    // A bowl whose rim is 3 m higher at 10 m and 8.4 m higher at 28 m.
    auto bowl = [&](const dvec3& p) {
        const double m = std::acos(std::clamp(dot(p, centre), -1.0, 1.0)) * R;
        return m > 20.0 ? 8.4 : m > 5.0 ? 3.0 : 0.0;
    };
    EXPECT_DOUBLE_EQ(ground_slope_probe(bowl, centre, R), 1.0);
    auto knoll = [&](const dvec3& p) { return -bowl(p); };
    EXPECT_DOUBLE_EQ(ground_slope_probe(knoll, centre, R), -1.0);
}

TEST(GroundColor, ShoreAndPalePatchFields) {
    EXPECT_EQ(shore_weight_at(SEA_CENTRE, 9.0).beach, 0.0);
    EXPECT_EQ(shore_weight_at(SEA_CENTRE, -1.6).beach, 0.0);
    EXPECT_EQ(shore_weight_at(SEA_CENTRE, NAN).beach, 0.0);
    const ShoreWeights low = shore_weight_at(SEA_CENTRE, -1.5);
    EXPECT_EQ(low.beach, 1.0);
    EXPECT_EQ(low.wet, 1.0);
    EXPECT_EQ(shore_weight_at(-SEA_CENTRE, 0.0).beach, 0.0);  // outside the sea's region

    EXPECT_EQ(pale_patch_cover_at(SEA_CENTRE, 0.0, 0.3).cover, 0.0);
    EXPECT_EQ(pale_patch_cover_at(SEA_CENTRE, 1.0, -0.3).cover, 1.0);
    for (double a : {0.2, 0.5, 0.8}) {
        const double c = pale_patch_cover_at(DESERT_CENTRE, a, 0.0).cover;
        EXPECT_GE(c, 0.0);
        EXPECT_LE(c, 1.0);
    }
}

}  // namespace
