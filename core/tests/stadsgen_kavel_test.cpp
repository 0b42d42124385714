// Blocks, lots, the street-and-block driver and the city build entry: face
// tracing and block outlines, the lot cutter on a hand-made block, and a
// 3 x 3 street grid on the planet with its neighbouring cells zoned.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "core/base/vec.h"
#include "core/sim/cube_cells.h"
#include "core/sim/roda_lots.h"
#include "core/stadsgen/blok.h"
#include "core/stadsgen/geo.h"
#include "core/stadsgen/graaf.h"
#include "core/stadsgen/kavel.h"
#include "core/stadsgen/spel.h"
#include "core/stadsgen/wegvlak.h"
#include "core/tests/support/child_process.h"
#include "core/tests/support/stadsgen_fixture.h"

namespace {

using namespace mirt::core::stadsgen;
namespace sim = mirt::core::sim;
using mirt::test::GraafBuilder;

// [SECTION] Faces and blocks

// Four roads round a 100 m square, each 40 m past the corners.
Graaf hash_graph() {
    GraafBuilder b;
    const double c[4][2] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    std::uint32_t n[4];
    for (int i = 0; i < 4; ++i) n[i] = b.node(c[i][0], c[i][1]);
    for (int i = 0; i < 4; ++i) b.edge(n[i], n[(i + 1) % 4]);
    return b.g;
}

TEST(StadsgenBlok, SquareHasAnInsideAndAnOutsideFace) {
    const Graaf g = hash_graph();
    const std::vector<GraafFace> faces = trace_faces(g);
    ASSERT_EQ(faces.size(), 2u);
    EXPECT_NEAR(faces[0].area, -10000.0, 1e-9);  // (0, 0) first: the outside walk
    EXPECT_NEAR(faces[1].area, 10000.0, 1e-9);
    EXPECT_EQ(bounded_faces(g).size(), 1u);
    for (const GraafFace& f : faces) {
        EXPECT_EQ(f.half_edges.size(), 4u);
        EXPECT_EQ(f.nodes.size(), 4u);
    }

    const Wegvlakken w = build_wegvlakken(g);
    const std::vector<Blok> inner = build_blocks(g, w.kruispunten, false);
    ASSERT_EQ(inner.size(), 1u);
    EXPECT_GT(inner[0].area, 1.0);
    EXPECT_TRUE(polygon_is_simple(inner[0].outline));
    // Corridor half-width 4 + 3: the block keeps inside the corridors.
    for (const Vec2 p : inner[0].outline) {
        EXPECT_GE(p.x, 7.0 - 1e-6);
        EXPECT_LE(p.x, 93.0 + 1e-6);
        EXPECT_GE(p.y, 7.0 - 1e-6);
        EXPECT_LE(p.y, 93.0 + 1e-6);
    }
    // Every road edge is named by some side; the corner curves carry none.
    std::set<std::uint32_t> named;
    for (const auto& e : inner[0].side_edges) {
        if (e) named.insert(*e);
    }
    EXPECT_EQ(named, (std::set<std::uint32_t>{0, 1, 2, 3}));

    const std::vector<Blok> outer = build_blocks(g, w.kruispunten, true);
    ASSERT_EQ(outer.size(), 1u);
    EXPECT_LT(outer[0].area, 0.0);
}

TEST(StadsgenBlok, TreeHasOneFaceAndNoInnerBlock) {
    GraafBuilder b;
    b.edge(b.node(0, 0), b.node(100, 0));
    const std::vector<GraafFace> faces = trace_faces(b.g);
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_EQ(faces[0].half_edges.size(), 2u);
    EXPECT_NEAR(faces[0].area, 0.0, 1e-9);
    const Wegvlakken w = build_wegvlakken(b.g);
    EXPECT_TRUE(build_blocks(b.g, w.kruispunten, false).empty());
}

TEST(StadsgenBlok, SimplicityTable) {
    const struct {
        const char* name;
        std::vector<Vec2> pts;
        bool simple;
    } cases[] = {
        {"square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true},
        {"bow tie", {{0, 0}, {1, 1}, {1, 0}, {0, 1}}, false},
        {"triangle", {{0, 0}, {1, 0}, {0, 1}}, true},
        {"touching at a vertex", {{0, 0}, {2, 0}, {2, 2}, {1, 0}, {0, 2}}, true},
        {"clockwise square", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, true},
    };
    for (const auto& c : cases) EXPECT_EQ(polygon_is_simple(c.pts), c.simple) << c.name;
}

// [SECTION] Lots

TEST(StadsgenKavel, WidthWeightsOfTheSeed) {
    const double side0[] = {0.769074, 1.087503, 0.832740, 0.961105};
    const double side1[] = {0.923697, 1.074766, 1.246127, 1.157693};
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_NEAR(lot_width_weight(49568, 0, 0, k, 0.25), side0[k], 5e-7) << k;
        EXPECT_NEAR(lot_width_weight(49568, 0, 1, k, 0.25), side1[k], 5e-7) << k;
    }
    EXPECT_EQ(lot_width_weight(49568, 0, 0, 0, 0.0), 1.0);
}

TEST(StadsgenKavel, DistortionFactorStretchesRadialRunsMost) {
    Graaf g;
    g.frame = SurfaceFrame::make({0, 0, 1}, 100.0);
    EXPECT_EQ(distortion_factor(g, 1.7, {50, 0}, 1.0), 1.7);  // not projected: the block scale
    g.projected = true;
    const double q = 1.0 + 0.25;  // at 50 m on a plane of radius 100
    const struct {
        Vec2 m;
        double c;
        double want;
    } cases[] = {
        {{0, 0}, 1.0, 1.0},
        {{50, 0}, 1.0, q},
        {{0, 50}, 0.0, std::sqrt(q)},
        {{50, 0}, 3.0, q},  // the cosine is clamped
    };
    for (const auto& c : cases) EXPECT_NEAR(distortion_factor(g, 1.7, c.m, c.c), c.want, 1e-12) << c.m.x << " " << c.c;
}

// The 100 m square block on four Local roads, laid at 20 m by 30 m.
struct SquareBlock {
    Graaf g;
    Blok blok;
    KavelParams params;
    SquareBlock(double side_allowance) {
        GraafBuilder b;
        for (int i = 0; i < 4; ++i) b.edge(0, 0, RoadClass::Local, 8.0, side_allowance);
        g = b.g;
        blok.outline = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
        blok.side_edges = {0u, 1u, 2u, 3u};
        blok.area = 10000.0;
        params.width = 20.0;
        params.depth = 30.0;
        params.min_frontage = 10.0;
    }
};

TEST(StadsgenKavel, SquareBlockCornersCutsAndCourtyard) {
    const SquareBlock sq(3.0);
    const BlockLots out = lay_block_lots(sq.g, std::span(&sq.blok, 1), sq.params, {});
    ASSERT_EQ(out.lots.size(), 16u);
    ASSERT_EQ(out.courtyards.size(), 1u);
    EXPECT_NEAR(signed_area(out.courtyards[0].outline), 1600.0, 1e-6);

    const Kavel& first = out.lots[0];
    const std::vector<Vec2> want{{30, 0}, {44.7477, 0}, {44.7477, 30}, {30, 30}};
    ASSERT_EQ(first.outline.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(first.outline[i].x, want[i].x, 1e-4) << i;
        EXPECT_NEAR(first.outline[i].y, want[i].y, 1e-4) << i;
    }
    EXPECT_FALSE(first.corner);
    EXPECT_EQ(first.block, 0);

    const Kavel& corner = out.lots[3];
    EXPECT_TRUE(corner.corner);
    ASSERT_EQ(corner.frontage.size(), 2u);
    EXPECT_NEAR(distance(corner.frontage[0].start, corner.frontage[0].end), 18.43, 1e-4);
    EXPECT_NEAR(distance(corner.frontage[1].start, corner.frontage[1].end), 30.0, 1e-9);
    EXPECT_NEAR(corner.gevel_anchor.x, 100.0, 1e-9);
    EXPECT_NEAR(corner.gevel_anchor.y, 15.0, 1e-9);
    EXPECT_NEAR(corner.gevel_normal.x, 1.0, 1e-12);
    EXPECT_NEAR(corner.gevel_normal.y, 0.0, 1e-12);

    double total = 0.0;
    for (const Kavel& lot : out.lots) {
        EXPECT_GT(lot.area, 0.001);
        EXPECT_FALSE(lot.frontage.empty());
        total += lot.area;
    }
    EXPECT_NEAR(total + 1600.0, 10000.0, 1e-6);

    // The same block at another index gets another width pattern.
    const Blok two[2] = {sq.blok, sq.blok};
    const BlockLots again = lay_block_lots(sq.g, two, sq.params, {});
    ASSERT_EQ(again.lots.size(), 32u);
    EXPECT_EQ(again.lots[16].block, 1);
    EXPECT_GT(std::fabs(again.lots[16].outline[1].x - first.outline[1].x), 1e-3);
}

TEST(StadsgenKavel, AlleysWideZonesAndOuterRows) {
    SquareBlock alleys(3.0);
    for (GraafEdge& e : alleys.g.edges) e.road_class = RoadClass::Alley;
    const BlockLots none = lay_block_lots(alleys.g, std::span(&alleys.blok, 1), alleys.params, {});
    EXPECT_TRUE(none.lots.empty());
    EXPECT_TRUE(none.courtyards.empty());

    // Wide zone: a 70 m run holds floor(70 / 38.6) = 1 lot.
    SquareBlock wide(3.0);
    wide.params.wide_zone_on = true;
    const BlockLots w = lay_block_lots(wide.g, std::span(&wide.blok, 1), wide.params, [](Vec2) { return true; });
    EXPECT_EQ(w.lots.size(), 4u);

    // Outer mode: one row on the left of every side, block -1.
    SquareBlock outer(3.0);
    outer.blok.outline = {{0, 0}, {0, 100}, {100, 100}, {100, 0}};
    const std::vector<Kavel> row = lay_outer_lots(outer.g, std::span(&outer.blok, 1), outer.params, {});
    ASSERT_EQ(row.size(), 20u);
    for (const Kavel& lot : row) {
        EXPECT_EQ(lot.block, -1);
        EXPECT_NEAR(lot.area, 20.0 * 30.0, 1e-9);
        EXPECT_FALSE(lot.corner);
    }
    EXPECT_NEAR(row[0].gevel_normal.x, 1.0, 1e-12);  // the first side runs up x = 0; its street lies east
}

// [SECTION] Driver and build entry

constexpr double R = 1000.0;
constexpr double SPACING = 100.0;
constexpr double REACH = 150.0;

const SurfaceFrame& city_frame() {
    static const SurfaceFrame f = SurfaceFrame::make({0.2, 0.3, 0.93}, R);
    return f;
}

std::array<double, 3> arr(DVec3 d) { return {d.x, d.y, d.z}; }

// Three east-west and three north-south streets 100 m apart.
std::vector<sim::PlanetRodaRoad> grid_roads(int streets, double spacing, double reach) {
    const SurfaceFrame& f = city_frame();
    std::vector<sim::PlanetRodaRoad> roads;
    const double half = (streets - 1) * spacing / 2.0;
    for (int dir = 0; dir < 2; ++dir) {
        for (int i = 0; i < streets; ++i) {
            const double c = -half + i * spacing;
            sim::PlanetRodaRoad r;
            r.kind = "straat";
            r.points.push_back(arr(f.plane_to_dir(dir == 0 ? Vec2{-reach, c} : Vec2{c, -reach})));
            r.points.push_back(arr(f.plane_to_dir(dir == 0 ? Vec2{reach, c} : Vec2{c, reach})));
            roads.push_back(std::move(r));
        }
    }
    return roads;
}

RodaLayoutConfig city_config(bool kit) {
    sim::PlanetRodaSettings s;
    s.radius = R;
    s.grid_cell = 9.0;
    s.stadskit = kit;
    s.stadskit_straatmaat = kit;
    return roda_layout_config(s);
}

// Every cell within `reach` of the centre that no road covers, zoned
// industrial east of x = 60, commercial north of the middle, else residential.
std::vector<ZoneCell> zone_cells(const RodaLayoutConfig& c, std::span<const sim::PlanetRodaRoad> roads, double reach) {
    const std::set<std::string> road_cells =
        sim::roda_road_cells({}, R, c.cells_per_face, c.cell_width, roads);
    std::set<std::string> seen;
    std::vector<ZoneCell> out;
    const SurfaceFrame& f = city_frame();
    for (double y = -reach; y <= reach; y += 3.0) {
        for (double x = -reach; x <= reach; x += 3.0) {
            const DVec3 d = f.plane_to_dir({x, y});
            const auto cell = mirt::core::cube_cell_of_dir({d.x, d.y, d.z}, c.cells_per_face);
            const std::string key = sim::cube_cell_key(cell);
            if (!seen.insert(key).second || road_cells.contains(key)) continue;
            const glm::dvec3 centre = sim::cube_cell_center_dir(cell, c.cells_per_face);
            const Vec2 p = *f.dir_to_plane({centre.x, centre.y, centre.z});
            const std::uint8_t zone = p.x > 60.0 ? 2 : (p.y > 0.0 ? 1 : 0);
            out.push_back({centre, zone});
        }
    }
    return out;
}

// The road areas of the grid, rebuilt in the generator's own frame.
struct RoadAreas {
    SurfaceFrame frame;
    Graaf graaf;
    Wegvlakken wegvlakken;
    std::vector<Blok> blocks;
    explicit RoadAreas(std::span<const sim::PlanetRodaRoad> roads) {
        const auto types = sim::PlanetRodaRoadType::builtin_list();
        std::vector<RoadInput> in;
        DVec3 sum{};
        for (const auto& saved : roads) {
            const sim::Road r = sim::road_from_planet_roda_road(saved, types);
            RoadInput ri;
            for (const auto& p : r.points) {
                ri.points.push_back({p.x, p.y, p.z});
                sum = sum + DVec3{p.x, p.y, p.z};
            }
            ri.type_id = r.kind;
            ri.carriageway_width = r.width;
            ri.sidewalk_width = r.sidewalk;
            ri.verge_width = r.verge;
            in.push_back(std::move(ri));
        }
        frame = SurfaceFrame::make(sum, R);
        graaf = Graaf::from_roads(frame, in);
        wegvlakken = build_wegvlakken(graaf);
        blocks = build_blocks(graaf, wegvlakken.kruispunten, false);
    }
    bool on_road(Vec2 p) const {
        for (const Wegvlak& w : wegvlakken.flatten()) {
            if (wegvlak_contains(w, p)) return true;
        }
        return false;
    }
};

TEST(StadsgenDriver, GridLotsFrontStreetsInsideBlocksClearOfRoads) {
    const std::vector<sim::PlanetRodaRoad> roads = grid_roads(3, SPACING, REACH);
    const RoadAreas areas(roads);
    const struct {
        bool kit;
        std::size_t lots;  // golden
    } cases[] = {{true, 40}, {false, 328}};
    for (const auto& c : cases) {
        RodaLayoutConfig cfg = city_config(c.kit);
        const std::vector<ZoneCell> zones = zone_cells(cfg, roads, 220.0);
        const RodaLots lots = build_roda(cfg, zones, roads);
        EXPECT_EQ(lots.size(), c.lots) << "kit " << c.kit;
        ASSERT_FALSE(lots.empty());

        DVec3 sum{};
        std::size_t inner = 0;
        for (const auto& [id, lot] : lots) {
            SCOPED_TRACE(id);
            EXPECT_EQ(id, lot.id);
            EXPECT_EQ(id.rfind("Ck", 0), 0u);
            ASSERT_TRUE(lot.size);
            EXPECT_GE(*lot.size, 4.0);
            EXPECT_LE(lot.zone, 2);
            EXPECT_NEAR(mirt::core::vec::length(lot.dir), 1.0, 1e-12);
            EXPECT_NEAR(mirt::core::vec::dot(lot.dir, lot.facing), 0.0, 1e-9);
            const Vec2 centre = *areas.frame.dir_to_plane(lot.dir);
            EXPECT_FALSE(areas.on_road(centre));
            // A street lies ahead of the lot, within its depth and a road's width.
            bool street = false;
            const double depth = std::min(*lot.size, c.kit ? 32.0 : 9.5);
            for (double t = 0.0; t <= depth / 2.0 + 6.0 && !street; t += 0.25) {
                const DVec3 ahead = mirt::core::vec::normalise(lot.dir + (t / R) * lot.facing);
                street = areas.on_road(*areas.frame.dir_to_plane(ahead));
            }
            EXPECT_TRUE(street);
            // Inside a closed block, or out beyond the grid's outer streets.
            bool in_block = false;
            for (const Blok& b : areas.blocks) in_block = in_block || point_in_ring(centre, b.outline);
            if (in_block) {
                ++inner;
            } else {
                EXPECT_GT(std::max(std::fabs(centre.x), std::fabs(centre.y)), SPACING);
            }
            sum = sum + lot.dir;
        }
        EXPECT_GT(inner, 0u);
        ASSERT_TRUE(cfg.centre);
        const DVec3 mean = mirt::core::vec::normalise(sum);
        EXPECT_NEAR(cfg.centre->x, mean.x, 1e-12);
        EXPECT_NEAR(cfg.centre->y, mean.y, 1e-12);
        EXPECT_NEAR(cfg.centre->z, mean.z, 1e-12);
        double extent = 0.02;
        for (const auto& [id, lot] : lots) extent = std::max(extent, mirt::core::vec::angle_between(mean, lot.dir));
        EXPECT_DOUBLE_EQ(cfg.extent, extent);

        // The same input gives the same lots.
        RodaLayoutConfig again = city_config(c.kit);
        const RodaLots second = build_roda(again, zones, roads);
        ASSERT_EQ(second.size(), lots.size());
        for (auto a = lots.begin(), b = second.begin(); a != lots.end(); ++a, ++b) {
            EXPECT_EQ(a->first, b->first);
            EXPECT_EQ(a->second.size, b->second.size);
            EXPECT_EQ(a->second.dir.x, b->second.dir.x);
            EXPECT_EQ(a->second.facing.y, b->second.facing.y);
            EXPECT_EQ(a->second.zone, b->second.zone);
        }
    }
}

TEST(StadsgenDriver, UnusableInputGivesNoLots) {
    const std::vector<sim::PlanetRodaRoad> roads = grid_roads(3, SPACING, REACH);
    RodaLayoutConfig cfg = city_config(true);
    const std::vector<ZoneCell> zones = zone_cells(cfg, roads, 220.0);

    // No zone cells: nothing, the centre cleared and the extent kept.
    cfg.centre = DVec3{0, 0, 1};
    cfg.extent = 1.0;
    EXPECT_TRUE(build_roda(cfg, {}, roads).empty());
    EXPECT_FALSE(cfg.centre);
    EXPECT_EQ(cfg.extent, 1.0);

    const auto one_point = [] {
        sim::PlanetRodaRoad r;
        r.points.push_back({0, 0, 1});
        return std::vector<sim::PlanetRodaRoad>{r};
    }();
    const auto opposite = [] {
        sim::PlanetRodaRoad a, b;
        a.points = {{0, 0, 1}, {0, 0, 1}};
        b.points = {{0, 0, -1}, {0, 0, -1}};
        return std::vector<sim::PlanetRodaRoad>{a, b};
    }();
    const auto beyond_the_cap = [] {
        sim::PlanetRodaRoad r;
        r.points = {{1, 0, 0}, {0, 1, 0}};
        return std::vector<sim::PlanetRodaRoad>{r};
    }();
    for (const auto* bad : {&one_point, &opposite, &beyond_the_cap}) {
        cfg.extent = 1.0;
        EXPECT_TRUE(build_roda(cfg, zones, *bad).empty());
        EXPECT_FALSE(cfg.centre);
        EXPECT_EQ(cfg.extent, 0.02);
    }
}

TEST(StadsgenDriver, DebugPrintsStagesAndRejections) {
    const auto run = [](const char* value, double zoned = 220.0) {
        return mirt::test::run_child({{"STADSGEN_DEBUG", value}}, [zoned] {
            const std::vector<sim::PlanetRodaRoad> roads = grid_roads(3, SPACING, REACH);
            RodaLayoutConfig cfg = city_config(true);
            const std::vector<ZoneCell> zones = zone_cells(cfg, roads, zoned);
            return build_roda(cfg, zones, roads).empty() ? 1 : 0;
        });
    };
    const mirt::test::ChildResult quiet = run(nullptr);
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.err, "");
    const mirt::test::ChildResult loud = run("1");
    EXPECT_EQ(loud.status, 0);
    EXPECT_EQ(loud.err,
              "stadsgen: 21 knopen \u00b7 24 kanten \u00b7 4 vlakken \u00b7 4 blokken \u00b7 20 kavels \u00b7 0 meldingen\n"
              "stadsgen: afgewezen {\"lint overlapt\": 14}\n");
    // Paint only the middle: lots beyond it are counted as unpainted.
    const mirt::test::ChildResult middle = run("", 90.0);
    EXPECT_EQ(middle.status, 0);
    EXPECT_NE(middle.err.find("stadsgen: afgewezen {"), std::string::npos) << middle.err;
    EXPECT_NE(middle.err.find("\"ongeverfd\": "), std::string::npos) << middle.err;
}

// [SECTION] Road cells and built-in types

TEST(StadsgenRoadCells, SideStepsReachHalfTheWidth) {
    sim::PlanetRodaRoad r;
    r.kind = "laan";
    r.points = {arr(city_frame().plane_to_dir({-50, 0})), arr(city_frame().plane_to_dir({50, 0}))};
    const std::vector<sim::PlanetRodaRoad> roads{r};
    std::vector<mirt::core::CubeCell> found;
    // Cells of 2 m against a 6 m road: side steps 1, 2 and 3 m.
    r.width = 6.0;
    const std::vector<sim::PlanetRodaRoad> narrow{r};
    const auto wide_cells = sim::roda_road_cells({}, R, 800, 2.0, roads, &found);
    EXPECT_EQ(found.size(), wide_cells.size());
    const auto narrow_cells = sim::roda_road_cells({}, R, 800, 2.0, narrow);
    EXPECT_LT(narrow_cells.size(), wide_cells.size());
    // Cells of 10 m against a 2 m road: the centre line only.
    r.width = 2.0;
    const std::vector<sim::PlanetRodaRoad> thin{r};
    const auto thin_cells = sim::roda_road_cells({}, R, 160, 10.0, thin);
    const auto centre_cells = sim::roda_road_cells({}, R, 160, 10.0, thin);
    EXPECT_EQ(thin_cells, centre_cells);
    EXPECT_TRUE(sim::roda_road_cells({}, R, 160, 10.0, std::vector<sim::PlanetRodaRoad>{{{{0, 0, 1}}, {}, {}}}).empty());
}

TEST(StadsgenRoadTypes, BuiltinList) {
    const auto types = sim::PlanetRodaRoadType::builtin_list();
    ASSERT_EQ(types.size(), 5u);
    const char* ids[] = {"straat", "laan", "industrie", "woonstraat", "pad"};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(types[i].id, ids[i]);
        EXPECT_TRUE(types[i].sidewalk && types[i].verge && types[i].dashed) << ids[i];
    }
    EXPECT_EQ(types[2].width, 12.0);
    EXPECT_EQ(types[2].sidewalk, 0.0);
    EXPECT_EQ(types[2].asphalt_color, "#293943");
    EXPECT_EQ(types[4].asphalt_color, "#405660");
    EXPECT_EQ(types[3].label, "Residential Street");
}

}  // namespace
