// Procedural station module meshes, the Haven core's port marks and the
// landing-pad queries over the slot table.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/station/module_mesh.h"
#include "core/station/slots.h"
#include "core/station/station.h"

namespace mirt::core::station {
namespace {

// Every index in range, whole triangles, finite positions and unit (or
// zero) normals, and the normals face out at the mesh's side and top
// extremes (open funnel rims stand nearly edge-on there, hence the small
// allowance; the open bottoms of funnels are left out).
void expect_sound(const MeshData& m, const char* what) {
    SCOPED_TRACE(what);
    ASSERT_FALSE(m.vertices.empty());
    ASSERT_EQ(m.indices.size() % 3, 0u);
    for (const std::uint32_t i : m.indices) ASSERT_LT(i, m.vertices.size());
    for (const MeshVertex& v : m.vertices) {
        for (int k = 0; k < 3; ++k) ASSERT_TRUE(std::isfinite(v.pos[k]) && std::isfinite(v.normal[k]));
        const float len = std::hypot(v.normal[0], v.normal[1], v.normal[2]);
        ASSERT_TRUE(len == 0.0f || std::fabs(len - 1.0f) < 1e-3f) << len;
    }
    constexpr struct {
        int axis;
        float sign;
    } SIDES[] = {{0, 1.0f}, {0, -1.0f}, {2, 1.0f}, {2, -1.0f}, {1, 1.0f}};
    std::array<float, 5> best{};
    best.fill(-std::numeric_limits<float>::infinity());
    std::array<float, 5> facing{};
    for (const MeshVertex& v : m.vertices) {
        for (std::size_t k = 0; k < 5; ++k) {
            const float sign = SIDES[k].sign;
            const int axis = SIDES[k].axis;
            const float p = sign * v.pos[axis], n = sign * v.normal[axis];
            if (p > best[k] + 1e-4f) {
                best[k] = p;
                facing[k] = n;
            } else if (p > best[k] - 1e-4f) {
                facing[k] = std::fmax(facing[k], n);
            }
        }
    }
    for (std::size_t k = 0; k < 5; ++k) EXPECT_GE(facing[k], -0.05f) << "side " << k;
}

TEST(ModuleMesh, EveryKindIsSoundWithItsHeight) {
    const struct {
        ModuleKind kind;
        float height;
    } cases[] = {
        {ModuleKind::Core, 50.0f},        {ModuleKind::DockRing, 2.0f},     {ModuleKind::Smelter, 7.8f},
        {ModuleKind::Bioreactor, 8.15f},  {ModuleKind::Watchpost, 10.9f},   {ModuleKind::SolarArray, 4.0f},
        {ModuleKind::OrbitalYard, 10.0f}, {ModuleKind::SentryTurret, 4.0f}, {ModuleKind::CargoSilo, 12.0f},
        {ModuleKind::LandingPad, 0.8f},
    };
    for (const auto& c : cases) {
        const ModuleShape s = build_module_mesh(c.kind);
        const std::string name(module_def(c.kind).id);
        expect_sound(s.hull, (name + " hull").c_str());
        expect_sound(s.strips, (name + " strips").c_str());
        EXPECT_NEAR(s.height, c.height, 1e-4f) << name;
    }
    const ModuleShape none = build_module_mesh(std::uint8_t{10});
    EXPECT_TRUE(none.hull.vertices.empty() && none.strips.vertices.empty());
    EXPECT_EQ(none.height, 0.5f);
}

TEST(ModuleMesh, SolarBoomAlongXWithTheArmTowardsTheStation) {
    const ModuleShape s = build_module_mesh(ModuleKind::SolarArray);
    float min_x = 0.0f, max_x = 0.0f, min_z = 0.0f;
    for (const MeshVertex& v : s.hull.vertices) {
        min_x = std::fmin(min_x, v.pos[0]);
        max_x = std::fmax(max_x, v.pos[0]);
        min_z = std::fmin(min_z, v.pos[2]);
    }
    EXPECT_NEAR(max_x, 12.0f, 1e-3f);
    EXPECT_NEAR(min_x, -12.0f, 1e-3f);
    EXPECT_NEAR(min_z, -3.1f, 1e-3f);  // the arm's end
}

TEST(ModuleMesh, HavenCoreSpansKeelToMastAndCarriesItsPortMarks) {
    const ModuleShape core = build_module_mesh(ModuleKind::Core);
    float lo = 0.0f;
    for (const MeshVertex& v : core.hull.vertices) lo = std::fmin(lo, v.pos[1]);
    EXPECT_NEAR(lo, -14.0f, 1e-4f);

    // One keel mark (a 32 x 4 light ring), eight rim marks (arm and collar
    // boxes, a 20 x 4 ring) and six deck marks (a 32-segment tube, a 40 x 4 ring).
    ModuleShape marks;
    append_port_marks(marks);
    EXPECT_EQ(marks.strips.vertices.size(), 1u * 32 * 4 + 8u * 20 * 4 + 6u * 40 * 4);
    EXPECT_EQ(marks.hull.vertices.size(), 8u * (24 + 24) + 6u * 2 * 32);
    // The keel ring hangs 0.2 m over the keel port; each deck ring 0.1 m over its port.
    float y = 0.0f;
    for (std::size_t i = 0; i < 128; ++i) y += marks.strips.vertices[i].pos[1];
    EXPECT_NEAR(y / 128.0f, -13.8f, 1e-4f);
    // The whole core holds the marks as its last pieces.
    const auto tail = [](const MeshData& m, std::size_t n) {
        return std::vector<MeshVertex>(m.vertices.end() - static_cast<std::ptrdiff_t>(n), m.vertices.end());
    };
    const std::vector<MeshVertex> a = tail(core.strips, marks.strips.vertices.size());
    for (std::size_t i = 0; i < a.size(); ++i) ASSERT_EQ(a[i].pos, marks.strips.vertices[i].pos);
}

TEST(ModuleMesh, ArcFrustumSegments) {
    EXPECT_EQ(arc_frustum_mesh(10.02f, 11.8f, 1.2f, 13.0f, 167.0f, MODULE_WHITE).vertices.size(), 64u);
    const MeshData flat = arc_frustum_mesh(1.0f, 2.0f, 0.0f, 30.0f, 30.0f, MODULE_WHITE);
    EXPECT_EQ(flat.vertices.size(), 4u);
    EXPECT_EQ(flat.indices.size(), 6u);
    EXPECT_GT(flat.vertices[0].normal[1], 0.999f);  // the slope of a zero height
}

TEST(StationSlots, TableAndLandingPads) {
    EXPECT_NEAR(station_slots()[1].pos.x, 15.3073, 1e-4);
    EXPECT_NEAR(station_slots()[1].pos.z, 36.9552, 1e-4);
    EXPECT_EQ(station_slots()[9].ring, 2);
    EXPECT_EQ(station_slots()[0].out, glm::dvec3(0.0, -1.0, 0.0));

    const auto pad = [](std::uint8_t slot, double rest) { return Module{ModuleKind::LandingPad, 0.0, rest, slot}; };
    EXPECT_TRUE(landing_pad_spots({}).empty());
    const std::vector<Module> modules{pad(10, 0.0), pad(11, 0.5), pad(0, -1.0), pad(15, 0.0),
                                      Module{ModuleKind::Smelter, 0.0, 0.0, 2}};
    const std::vector<PadSpot> spots = landing_pad_spots(modules);
    ASSERT_EQ(spots.size(), 2u);
    EXPECT_EQ(spots[0].slot, 10);
    EXPECT_NEAR(spots[0].pos.x, 27.0, 1e-9);
    EXPECT_NEAR(spots[0].pos.y, 0.35, 1e-9);
    EXPECT_NEAR(spots[1].pos.y, -13.65, 1e-9);

}

// Which pads the crew shuttle holds, by its phase, its chosen pad and the
// hold-back value.
TEST(StationSlots, ShuttlePadClaim) {
    const auto pad = [](std::uint8_t slot, double rest) { return Module{ModuleKind::LandingPad, 0.0, rest, slot}; };
    Station st = Station::create(4, glm::dvec3(0.0), {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}, 0.0);
    st.modules = {pad(12, 0.0), pad(9, 0.0), pad(11, 3.0)};
    haven::Shuttle& shuttle = st.crew.shuttle;
    using F = haven::ShuttleFase;
    const struct {
        F fase;
        std::optional<std::uint32_t> chosen;
        bool held_back;
        std::optional<std::uint8_t> claim;
    } cases[] = {
        {F::OpPad, 12, false, 12},
        {F::OpPad, 11, false, 9},  // chosen pad still printing: the first finished one
        {F::OpPad, std::nullopt, true, 9},
        {F::Heen, 12, false, 12},
        {F::Heen, 12, true, std::nullopt},  // circling, held back
        {F::Heen, 11, false, std::nullopt},
        {F::Heen, std::nullopt, false, std::nullopt},
        {F::Planeet, 12, false, std::nullopt},
        {F::Terug, 12, false, std::nullopt},
    };
    for (const auto& c : cases) {
        shuttle.fase = c.fase;
        shuttle.pad = c.chosen;
        st.crew.houd = c.held_back ? std::optional<double>(30.0) : std::nullopt;
        EXPECT_EQ(shuttle_pad_ready(st), c.claim) << static_cast<int>(c.fase) << " " << c.chosen.value_or(99);
    }
    st.modules = {pad(11, 3.0)};
    shuttle.fase = F::OpPad;
    EXPECT_EQ(shuttle_pad_ready(st), std::nullopt);  // no finished pad at all
}

TEST(StationSlots, FreePadsLeaveOutParkedShipsAndTheShuttle) {
    const auto pad = [](std::uint8_t slot, double rest) { return Module{ModuleKind::LandingPad, 0.0, rest, slot}; };
    Station st = Station::create(7, glm::dvec3(0.0), {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}, 0.0);
    st.modules.clear();
    EXPECT_TRUE(free_landing_pads(st, {}).empty());

    st.modules = {pad(2, 0.0), pad(9, 0.0)};
    st.crew.shuttle.fase = haven::ShuttleFase::OpPad;
    st.crew.shuttle.pad = 9;
    const PadRef here[] = {{7, 2}};
    const PadRef elsewhere[] = {{8, 2}};
    EXPECT_TRUE(free_landing_pads(st, here).empty());
    EXPECT_EQ(free_landing_pads(st, elsewhere), std::vector<std::uint8_t>{2});
    // A shuttle that holds no pad leaves its chosen slot free.
    st.crew.shuttle.fase = haven::ShuttleFase::Terug;
    EXPECT_EQ(free_landing_pads(st, here), std::vector<std::uint8_t>{9});
    EXPECT_EQ(free_landing_pads(st, {}), (std::vector<std::uint8_t>{2, 9}));
}

}  // namespace
}  // namespace mirt::core::station
