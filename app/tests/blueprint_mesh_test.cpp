// Part looks, design meshes and the preparation of a built vehicle: looks
// chosen by kit key, id and category, the legacy shell drawing, and the
// refusals, pose and charge of a spawned design.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "app/blueprint/blueprint_mesh.h"
#include "app/blueprint/part_mesh.h"
#include "app/vehicles/built_vehicle.h"
#include "core/planet/planet_ground.h"
#include "core/tests/support/rover_fixture.h"
#include "save/placed.h"

namespace {

namespace bpm = mirt::app::blueprint;
using namespace mirt::core::sim;
using mirt::app::vehicles::Vehicles;
using mirt::core::sim::testing::kit_rover;

const PartCatalog& catalog() {
    static const PartCatalog cat = PartCatalog::index_by_id(PartCatalog::build());
    return cat;
}

const PrintRates RATES{"energy", "material", 3.0, 0.0, 1.0};

PartPlacement part(std::string id) {
    PartPlacement p;
    p.part = std::move(id);
    return p;
}

struct Box3 {
    std::array<float, 3> lo{}, hi{};
};
Box3 bounds(const mirt::core::MeshData& m) {
    Box3 b{m.vertices.at(0).pos, m.vertices.at(0).pos};
    for (const auto& v : m.vertices) {
        for (int i = 0; i < 3; ++i) {
            b.lo[i] = std::fmin(b.lo[i], v.pos[i]);
            b.hi[i] = std::fmax(b.hi[i], v.pos[i]);
        }
    }
    return b;
}

TEST(PartMesh, ShapeChoice) {
    PartDef hood = *catalog().find("rover-hood");
    hood.id = "tank";
    EXPECT_EQ(std::get<bpm::KitShape>(bpm::part_shape(nullptr, hood)).name, "hood");

    PartDef odd;
    odd.id = "odd";
    odd.category = PartCategory::Motion;
    EXPECT_FLOAT_EQ(std::get<bpm::WheelShape>(bpm::part_shape(nullptr, odd)).scale, 0.5f / 0.79f);

    PartPlacement sized;
    sized.part = "odd";
    sized.size = BpVec3{1.0, 0.1, 2.0};
    EXPECT_EQ(std::get<bpm::BoxShape>(bpm::part_shape(&sized, odd)).size, (std::array<float, 3>{1.0f, 0.1f, 2.0f}));
    EXPECT_EQ(std::get<bpm::NamedShape>(bpm::part_shape(&sized, *catalog().find("tank"))).name, "tank");
    EXPECT_FLOAT_EQ(std::get<bpm::WheelShape>(bpm::part_shape(&sized, *catalog().find("wheel"))).scale, 0.5f / 0.79f);

    // A plate is steel grey in steel, light otherwise.
    PartPlacement plate;
    plate.part = "rover-plate";
    PartDef plate_def = *catalog().find("rover-plate");
    plate_def.kit_key = "plate-x";
    plate.material = "steel";
    EXPECT_NEAR(bpm::part_local_mesh(&plate, plate_def).vertices[0].color[0], 0.4259f, 1e-6f);
    plate.material = "wood";
    EXPECT_NEAR(bpm::part_local_mesh(&plate, plate_def).vertices[0].color[0], 0.8513f, 1e-6f);
}

TEST(PartMesh, EveryCatalogueLookIsBuilt) {
    for (const PartDef& d : PartCatalog::build()) {
        const mirt::core::MeshData m = bpm::part_local_mesh(nullptr, d);
        EXPECT_FALSE(m.vertices.empty()) << d.id;
        for (std::uint32_t i : m.indices) ASSERT_LT(i, m.vertices.size()) << d.id;
    }
    // The looks built here are centred on the origin.
    for (const char* id : {"tank", "solar", "antenna", "thermalcore", "track"}) {
        const Box3 b = bounds(bpm::part_local_mesh(nullptr, *catalog().find(id)));
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(b.lo[i] + b.hi[i], 0.0f, 1e-4f) << id << " axis " << i;
    }
}

TEST(BlueprintMesh, PosedAndLegacyDrawings) {
    const PartLookup lookup = catalog().lookup();
    const Box3 rover = bounds(bpm::build_blueprint_mesh(kit_rover(), lookup));
    EXPECT_NEAR(rover.lo[1], 0.03f, 0.02f);  // the tyres' bottom
    EXPECT_NEAR(rover.hi[0] - rover.lo[0], 2 * 1.56f + 0.58f, 0.1f);

    Blueprint empty;
    empty.cls = BlueprintClass::Vehicle;
    EXPECT_EQ(bpm::build_blueprint_mesh(empty, lookup).vertices.size(), 24u);  // the teal cube alone
    empty.cls = BlueprintClass::Building;
    const Box3 block = bounds(bpm::build_blueprint_mesh(empty, lookup));
    const float e = std::cbrt(16.0f);
    EXPECT_NEAR(block.hi[0], (1.5f * e + 0.5f) / 2.0f, 1e-4f);  // the foundation
    EXPECT_NEAR(block.hi[1], 0.25f + e + 0.55f, 1e-4f);         // the cube over the roof

    // A sketch of two points falls back to the block.
    empty.shell = ShellSketch{{{0, 0}, {4, 0}}, 3.0};
    EXPECT_NEAR(bounds(bpm::build_blueprint_mesh(empty, lookup)).hi[1], 0.25f + e + 0.55f, 1e-4f);
    empty.shell->profile.push_back({4.0, 2.0});
    // The foundation slab is centred under the outline's extent.
    EXPECT_NEAR(bounds(bpm::build_blueprint_mesh(empty, lookup)).lo[0], -(4.0f + 0.5f) / 2.0f, 1e-4f);

    // Wheels without positions land on the corners in turn.
    Blueprint cart;
    cart.cls = BlueprintClass::Vehicle;
    for (int i = 0; i < 4; ++i) cart.parts.push_back(part("wheel"));
    const Box3 corners = bounds(bpm::build_blueprint_mesh(cart, lookup));
    const float half = 1.5f * e / 2.0f - 0.5f;
    EXPECT_NEAR(corners.lo[0], -half - 0.15f, 1e-4f);
    EXPECT_NEAR(corners.lo[2], -half - 0.5f, 1e-3f);
}

mirt::core::PlanetGround even_ground() {
    mirt::core::PlanetGround g;
    g.radius = 1000.0;
    return g;
}

mirt::save::PlacedBlueprint placed(Blueprint bp) {
    mirt::save::PlacedBlueprint p;
    p.id = "pb1";
    p.bp = std::move(bp);
    p.dir = {0.0, 0.0, 1.0};
    return p;
}

TEST(BuiltVehicle, RefusedDesigns) {
    const PartLookup lookup = catalog().lookup();
    const auto ground = even_ground();
    EXPECT_TRUE(Vehicles::prepare_built(ground, placed(kit_rover()), lookup, RATES));

    Blueprint machine = kit_rover(false);  // nothing powered
    machine.cls = BlueprintClass::Machine;
    EXPECT_FALSE(Vehicles::prepare_built(ground, placed(machine), lookup, RATES));

    Blueprint wild = kit_rover();
    for (PartPlacement& p : wild.parts) {
        if (p.part != "rover-wheel") continue;
        p.physics = PartPhysics{};
        p.physics->grip = 9.0;
    }
    EXPECT_FALSE(Vehicles::prepare_built(ground, placed(wild), lookup, RATES));

    Blueprint sled = kit_rover();
    sled.parts.push_back(part("gravsled_core"));
    EXPECT_FALSE(Vehicles::prepare_built(ground, placed(sled), lookup, RATES));
    EXPECT_FALSE(Vehicles::prepare_built(ground, placed(Blueprint{}), lookup, RATES));
}

TEST(BuiltVehicle, PoseAndCharge) {
    const PartLookup lookup = catalog().lookup();
    const auto ground = even_ground();
    mirt::save::PlacedBlueprint p = placed(kit_rover());
    auto v = Vehicles::prepare_built(ground, p, lookup, RATES);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->charge, 600.0);
    EXPECT_TRUE(v->has_seat);
    EXPECT_EQ(v->name, "Kit Rover");
    EXPECT_NEAR(v->body.position[2], 1000.4, 1e-9);
    // Heading reference: the y axis crossed with up.
    EXPECT_NEAR(v->body.orientation[2][0], 1.0, 1e-12);
    EXPECT_FALSE(v->collision_circles.empty());

    p.charge = -5.0;
    p.yaw = 90.0;
    v = Vehicles::prepare_built(ground, p, lookup, RATES);
    EXPECT_EQ(v->charge, 0.0);
    EXPECT_NEAR(v->body.orientation[2][1], 1.0, 1e-12);

    // Near the y axis the heading is taken from x.
    p.dir = {0.0, 1.0, 0.0};
    p.yaw = 0.0;
    v = Vehicles::prepare_built(ground, p, lookup, RATES);
    EXPECT_NEAR(v->body.orientation[2][2], 1.0, 1e-12);

    // A stored pose wins over the placement point.
    p.physicsPose = mirt::save::VehiclePose{{3.0, 4.0, 5.0}, {0.0, 0.0, 0.0, 2.0}};
    v = Vehicles::prepare_built(ground, p, lookup, RATES);
    EXPECT_EQ(v->body.position, (DVec3{3.0, 4.0, 5.0}));
    EXPECT_EQ(v->body.orientation[1], (DVec3{0.0, 1.0, 0.0}));
}

TEST(BuiltVehicle, CollisionCircles) {
    const auto v = Vehicles::prepare_built(even_ground(), placed(kit_rover()), catalog().lookup(), RATES);
    ASSERT_TRUE(v);
    // Wheels of radius 0.79 at x ±1.56 and z ±1.8 make a box 4.7 m wide and
    // 5.18 m long: two circles of r 2.35 along z, 0.24 m either side.
    const auto& c = v->collision_circles;
    ASSERT_EQ(c.size(), 2u);
    EXPECT_NEAR(c[0][3], 2.35, 1e-9);
    EXPECT_NEAR(c[1][2] - c[0][2], 2.0 * (2.59 - 2.35), 1e-9);
}

}  // namespace
