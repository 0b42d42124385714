// Tests of the design model: catalogue, rover kit, assembly graph, part
// masses, the design check, the capability checklist and the vehicle
// specification.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "core/sim/blueprint/assembly.h"
#include "core/sim/blueprint/blueprint.h"
#include "core/sim/blueprint/capability.h"
#include "core/sim/blueprint/materials.h"
#include "core/sim/blueprint/part_catalog.h"
#include "core/sim/blueprint/rover_kit.h"
#include "core/sim/blueprint/vehicle_spec.h"
#include "core/tests/support/rover_fixture.h"

namespace {

using namespace mirt::core::sim;
using mirt::core::sim::testing::kit_rover;

const PartCatalog& catalog() {
    static const PartCatalog cat = PartCatalog::index_by_id(PartCatalog::build());
    return cat;
}
PartLookup lookup() { return catalog().lookup(); }

const PrintRates EDITOR_RATES{"energy", "material", 3.0, 0.0, 1.0};

PartPlacement placed(std::string part, std::optional<std::string> id = std::nullopt,
                     std::optional<BpVec3> at = std::nullopt) {
    PartPlacement p;
    p.part = std::move(part);
    p.id = std::move(id);
    p.at = at;
    return p;
}

Blueprint design(BlueprintClass cls, std::vector<PartPlacement> parts) {
    Blueprint bp;
    bp.id = "t";
    bp.name = "T";
    bp.cls = cls;
    bp.parts = std::move(parts);
    return bp;
}

std::vector<std::string> ids(const std::vector<PartDef>& defs) {
    std::vector<std::string> out;
    for (const PartDef& d : defs) out.push_back(d.id);
    return out;
}

void expect_near3(const BpVec3& a, const BpVec3& b) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], 1e-9) << i;
}

TEST(PartCatalog, ListMapAndLookups) {
    const std::vector<PartDef> list = PartCatalog::build();
    ASSERT_EQ(list.size(), 38u);
    EXPECT_EQ(list.front().id, "rover-chassis");
    EXPECT_EQ(list.back().id, "gravsled_deck");
    EXPECT_EQ(catalog().by_id.size(), 38u);
    EXPECT_FALSE(catalog().find("Wheel"));
    EXPECT_FALSE(catalog().find(""));
    EXPECT_NE(catalog().find("wheel")->mass, catalog().find("rover-wheel")->mass);

    EXPECT_EQ(ids(parts_in_category(list, PartCategory::Controls)), (std::vector<std::string>{"rover-seat", "seat"}));
    EXPECT_EQ(ids(parts_in_category(list, PartCategory::Storage)),
              (std::vector<std::string>{"rover-bed", "tank", "silo"}));

    const PartDef* lightest = &list[0];
    const PartDef* heaviest = &list[0];
    for (const PartDef& d : list) {
        EXPECT_GT(d.mass, 0.0) << d.id;
        EXPECT_TRUE(d.energy) << d.id;
        if (d.mass < lightest->mass) lightest = &d;
        if (d.mass > heaviest->mass) heaviest = &d;
    }
    EXPECT_EQ(lightest->id, "rover-lamp");
    EXPECT_EQ(heaviest->id, "rover-chassis");
    EXPECT_EQ(catalog().find("refiner")->energy_rate, -3.0);
    EXPECT_EQ(catalog().find("track")->unlock, requires_find("vondst.rupsband"));

    std::vector<PartDef> twice = PartCatalog::build();
    PartDef later = twice[0];
    later.mass = 1.0;
    twice.push_back(later);
    EXPECT_EQ(PartCatalog::index_by_id(std::move(twice)).find("rover-chassis")->mass, 1.0);
}

TEST(RoverKit, KitParts) {
    const std::vector<PartDef> kit = rover_kit_parts();
    ASSERT_EQ(kit.size(), 15u);
    for (const PartDef& d : kit) {
        EXPECT_EQ(d.mount_space, 0.0) << d.id;
        EXPECT_EQ(d.id, "rover-" + *d.kit_key);
        EXPECT_FALSE(d.unlock) << d.id;
        EXPECT_EQ(d.drive.has_value(), d.id == "rover-wheel") << d.id;
        EXPECT_EQ(d.needs_motor.has_value(), d.id == "rover-wheel") << d.id;
        EXPECT_EQ(d.is_motor.has_value(), d.id == "rover-motor") << d.id;
    }
    EXPECT_EQ(kit[5].category, PartCategory::Controls);    // driver seat
    EXPECT_EQ(kit[6].category, PartCategory::Structure);  // passenger seat
    EXPECT_EQ(kit[9].storage, storage_of("material", 80.0));
}

TEST(PartMass, SizedAndFixedParts) {
    auto with = [](std::string part, std::optional<BpVec3> size, std::optional<std::string> material) {
        PartPlacement p = placed(std::move(part));
        p.size = size;
        p.material = std::move(material);
        return p;
    };
    const PartLookup none = [](std::string_view) { return std::optional<PartDef>(); };
    PartDef bare_plate = *catalog().find("rover-plate");
    bare_plate.size.reset();
    const PartLookup bare = [&](std::string_view) { return std::optional<PartDef>(bare_plate); };
    struct Case {
        PartPlacement p;
        const PartLookup* lk;
        double mass;
    };
    const PartLookup cat = lookup();
    const Case cases[] = {
        {with("rover-plate", BpVec3{1, 0.5, 0.01}, std::nullopt), &cat, 13.5},
        {with("rover-plate", BpVec3{1, 0.5, 0.01}, "steel"), &cat, 39.25},
        {with("rover-plate", BpVec3{1, 0.5, 0.01}, "unobtainium"), &cat, 39.25},
        {with("rover-plate", std::nullopt, std::nullopt), &bare, 216.0},
        {with("gravsled_deck", BpVec3{2.4, 0.18, 4.8}, std::nullopt), &cat, 38.0},
        {with("gravsled_deck", BpVec3{2.4, 0.18, 9.6}, std::nullopt), &cat, 76.0},
        {with("gravsled_deck", std::nullopt, std::nullopt), &cat, 38.0},
        {with("gravsled_deck", BpVec3{2.4, 0.18, 9.6}, std::nullopt), &none, 76.0},
        {with("gravsled_deck", std::nullopt, std::nullopt), &none, 38.0},
        {with("nothing", BpVec3{1, 1, 1}, "steel"), &cat, 0.0},
        {with("rover-wheel", BpVec3{5, 5, 5}, "lead"), &cat, 44.0},
    };
    for (const Case& c : cases) EXPECT_NEAR(part_mass(c.p, *c.lk), c.mass, 1e-9) << c.p.part;
    EXPECT_EQ(material_table().size(), 21u);
    EXPECT_EQ(material_density(std::nullopt), 7850.0);
    EXPECT_EQ(material_density("wood"), 700.0);
}

TEST(Assembly, ComponentsAndMask) {
    Blueprint bp = design(BlueprintClass::Vehicle, {placed("frame", "a"), placed("frame", "b"), placed("frame"),
                                                    placed("frame", "c"), placed("frame", "a")});
    EXPECT_EQ(connected_mask(bp), (std::vector<bool>{true, true, true, true, true}));

    AssemblySpec a;
    a.root = "a";
    bp.assembly = a;
    EXPECT_EQ(connected_mask(bp), (std::vector<bool>{true, false, false, false, true}));

    auto joint = [](std::string x, std::string y) {
        AssemblyJoint j;
        j.a = std::move(x);
        j.b = std::move(y);
        return j;
    };
    bp.assembly->joints = {joint("a", "b"), joint("b", "c"), joint("c", "a"), joint("b", "ghost"), joint("c", "c")};
    const auto comps = assembly_components(bp);
    ASSERT_EQ(comps.size(), 2u);
    EXPECT_EQ(comps[0], (std::vector<std::string>{"a", "c", "b"}));
    EXPECT_EQ(comps[1], (std::vector<std::string>{"legacy-2"}));
    EXPECT_EQ(connected_mask(bp), (std::vector<bool>{true, true, false, true, true}));
    EXPECT_EQ(connected_parts(bp).size(), 4u);

    bp.assembly->root = "nobody";
    EXPECT_EQ(connected_mask(bp), (std::vector<bool>(5, false)));

    const auto kept = rederive_joints(bp.parts, bp.assembly->joints);
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[0].id, "a:b");

    Blueprint empty = design(BlueprintClass::Vehicle, {});
    EXPECT_EQ(assembly_components(empty).size(), 1u);
    empty.assembly = AssemblySpec{};
    EXPECT_TRUE(assembly_components(empty).empty());
    EXPECT_TRUE(connected_mask(empty).empty());
}

TEST(Assembly, JointBetweenPoses) {
    PartPlacement a = placed("frame", "chassis", BpVec3{0, 0, 0});
    PartPlacement b = placed("wheel", "wheel-1", BpVec3{2, 0, 0});
    AssemblyJoint j = joint_between(a, b, JointKind::Axle);
    EXPECT_EQ(j.id, "chassis:wheel-1");
    expect_near3(j.anchorA, {1, 0, 0});
    expect_near3(j.anchorB, {-1, 0, 0});
    EXPECT_EQ(j.axis, (BpVec3{1, 0, 0}));
    b.rot = BpVec3{0, 0, std::numbers::pi / 2};
    j = joint_between(a, b, JointKind::Fixed);
    expect_near3(j.anchorB, {0, 1, 0});
    EXPECT_FALSE(j.axis);
    a.at.reset();
    expect_near3(joint_between(a, b, JointKind::Fixed).anchorA, {1, 0, 0});
}

TEST(BlueprintCheck, KitRoverTotals) {
    const BlueprintCheck c = kit_rover().check(lookup(), EDITOR_RATES);
    EXPECT_DOUBLE_EQ(c.mass, 814.0);
    EXPECT_EQ(c.costs, (std::map<std::string, double>{{"energy", 2442.0}, {"material", 0.0}}));
    EXPECT_EQ(c.mount_used, 0.0);
    EXPECT_EQ(c.mount_capacity, 32.0);
    EXPECT_EQ(c.energy_capacity, 600.0);
    EXPECT_EQ(c.energy_flow, 3.0);
    EXPECT_EQ(c.idle_draw, 1.25);
    EXPECT_EQ(c.drive_draw, 12.0);
    EXPECT_EQ(c.energy_users, 2u);
    EXPECT_EQ(c.seats, 1u);
    ASSERT_EQ(c.powered.size(), 4u);
    EXPECT_EQ(c.powered[0], *catalog().find("rover-wheel")->drive);
    EXPECT_TRUE(c.functions.empty());
    EXPECT_TRUE(c.storage.empty());

    // Without the drive unit the terrain wheels only roll.
    EXPECT_TRUE(kit_rover(false).check(lookup(), EDITOR_RATES).powered.empty());
}

TEST(BlueprintCheck, EdgeCases) {
    Blueprint empty = design(BlueprintClass::Building, {});
    BlueprintCheck c = empty.check(lookup(), EDITOR_RATES);
    EXPECT_EQ(c.mass, 0.0);
    EXPECT_EQ(c.costs, (std::map<std::string, double>{{"energy", 0.0}, {"material", 0.0}}));
    empty.shellVolume = 16.0;
    EXPECT_EQ(empty.check(lookup(), EDITOR_RATES).mount_capacity, 16.0);
    empty.shell = ShellSketch{{{0, 0}, {2, 0}, {2, 2}, {0, 2}}, 1.5};
    EXPECT_EQ(empty.check(lookup(), EDITOR_RATES).mount_capacity, 6.0);
    empty.shell->profile.resize(2);
    EXPECT_EQ(empty.check(lookup(), EDITOR_RATES).mount_capacity, 0.0);

    // A motor placed at twice the catalogue power draws twice as much.
    PartPlacement motor = placed("rover-motor", "m");
    motor.physics = PartPhysics{};
    motor.physics->motorPower = 140000.0;
    EXPECT_EQ(design(BlueprintClass::Vehicle, {motor}).check(lookup(), EDITOR_RATES).drive_draw, 24.0);

    // A motor at zero power does not drive a track.
    motor.physics->motorPower = 0.0;
    EXPECT_TRUE(design(BlueprintClass::Vehicle, {motor, placed("track")}).check(lookup(), EDITOR_RATES).powered.empty());

    c = design(BlueprintClass::Machine, {placed("refiner"), placed("refiner")}).check(lookup(), EDITOR_RATES);
    EXPECT_EQ(c.functions, (std::vector<FunctionEntry>{{std::nullopt, 2.0, "i"}}));

    // Wheels: an axle powers, a fixed joint does not; a loose part adds only
    // mass and mounting space.
    Blueprint cart = design(BlueprintClass::Vehicle, {placed("frame", "f"), placed("wheel", "w"), placed("antenna", "x")});
    cart.assembly = AssemblySpec{1, "f", {joint_between(cart.parts[0], cart.parts[1], JointKind::Fixed)}};
    c = cart.check(lookup(), EDITOR_RATES);
    EXPECT_TRUE(c.powered.empty());
    EXPECT_EQ(c.mass, 14.0);
    EXPECT_EQ(c.mount_used, 4.0);
    EXPECT_EQ(c.range, 0.0);
    cart.assembly->joints[0].kind = JointKind::Axle;
    EXPECT_EQ(cart.check(lookup(), EDITOR_RATES).powered.size(), 1u);
    cart.parts[1].physics = PartPhysics{};
    cart.parts[1].physics->driven = false;
    EXPECT_TRUE(cart.check(lookup(), EDITOR_RATES).powered.empty());
}

std::vector<std::string> texts(const std::vector<ChecklistLine>& lines) {
    std::vector<std::string> out;
    for (const ChecklistLine& l : lines) out.push_back(l.label + ": " + l.text + (l.ok ? " +" : " -"));
    return out;
}

TEST(CapabilityChecklist, Lines) {
    const PartLookup lk = lookup();
    auto lines = [&](const Blueprint& bp) { return texts(bp.capability_checklist(lk, bp.check(lk, EDITOR_RATES))); };

    Blueprint cart = design(BlueprintClass::Vehicle, {placed("frame", "f"), placed("wheel"), placed("wheel"),
                                                      placed("wheel"), placed("wheel")});
    EXPECT_EQ(lines(cart), (std::vector<std::string>{
                               "Structure: Everything is attached to something +", "Movement: drives +",
                               "Drive: 4 wheels driven +", "Battery: Add a battery or energy cell -",
                               "Pilot Seat: You can't steer without a seat -"}));
    cart.assembly = AssemblySpec{1, "f", {}};
    EXPECT_EQ(lines(cart)[2], "Drive: Nothing drives the wheels -");

    const Blueprint boat =
        design(BlueprintClass::Vehicle, {placed("hull"), placed("propeller"), placed("rover-lamp")});
    EXPECT_EQ(lines(boat), (std::vector<std::string>{
                               "Structure: Everything is attached to something +", "Movement: sails +",
                               "Buoyancy: Floats, 3400% reserve +", "Thrust: 1.8 kN thrust +",
                               "Battery: Add a battery or energy cell -",
                               "Pilot Seat: You can't steer without a seat -"}));

    EXPECT_EQ(lines(design(BlueprintClass::Machine, {placed("refiner")})),
              (std::vector<std::string>{"Structure: Place a frame or chassis -",
                                        "Function: Does something for the colony +",
                                        "Energy: Uses 3/s. Give it a source -"}));
    EXPECT_EQ(lines(kit_rover()).back(), "Pilot Seat: Get in with E +");
}

TEST(ForceElements, NamesAndAxes) {
    PartPlacement fin = placed("fin");
    const auto f = force_elements({placed("frame"), placed("frame"), placed("frame"), fin}, lookup());
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].name, "kracht-3");
    EXPECT_EQ(f[0].normal, (BpVec3{1, 0, 0}));
    EXPECT_EQ(f[0].size, (BpVec3{0.1, 1.1, 1}));
}

TEST(VehicleSpec, KitRoverLoadsSumToWeight) {
    const auto spec = VehicleSpec::from_blueprint(kit_rover(), lookup(), 20.0);
    ASSERT_TRUE(spec.ok()) << spec.error();
    EXPECT_DOUBLE_EQ(spec->mass, 814.0);
    ASSERT_EQ(spec->wheels.size(), 4u);
    double sum = 0.0;
    for (const SpecWheel& w : spec->wheels) {
        sum += w.static_load;
        EXPECT_TRUE(w.connected && w.driven) << w.name;
        EXPECT_GT(w.static_load, 0.0) << w.name;
        EXPECT_NEAR(w.roll[2], 1.0, 1e-12) << w.name;  // rolls forward on both sides
    }
    EXPECT_NEAR(sum, 814.0 * 20.0, 1e-6);
    EXPECT_EQ(spec->motor_power, 70000.0);
    EXPECT_EQ(spec->drive_torque, 4500.0);
    EXPECT_EQ(spec->forward, (BpVec3{0, 0, 1}));
    EXPECT_EQ(spec->hull_points.size(), 9u);
    // The front pair steers.
    EXPECT_EQ(spec->wheels[0].steer, 0.0);
    EXPECT_EQ(spec->wheels[1].steer, 0.5);
    EXPECT_EQ(spec->warnings.front(), "wheel-LA: no spring suspension; tire flex only.");
    for (const std::string& w : spec->warnings) EXPECT_NE(w, "No drive motor connected.");

    const auto idle = VehicleSpec::from_blueprint(kit_rover(false), lookup(), 20.0);
    ASSERT_TRUE(idle.ok());
    EXPECT_EQ(idle->warnings.back(), "No drive motor connected.");
    EXPECT_FALSE(idle->wheels[0].driven);
}

TEST(VehicleSpec, SymmetricWheelsAndEmptyDesign) {
    const Blueprint cart = design(BlueprintClass::Vehicle,
                                  {placed("frame", "f", BpVec3{0, 0, 0}), placed("wheel", "a", BpVec3{-1, 0, -1}),
                                   placed("wheel", "b", BpVec3{1, 0, -1}), placed("wheel", "c", BpVec3{-1, 0, 1}),
                                   placed("wheel", "d", BpVec3{1, 0, 1})});
    const auto spec = VehicleSpec::from_blueprint(cart, lookup(), 20.0);
    ASSERT_TRUE(spec.ok());
    for (const SpecWheel& w : spec->wheels) EXPECT_NEAR(w.static_load, 100.0, 1e-6);
    EXPECT_EQ(spec->motor_power, 24000.0);
    EXPECT_EQ(spec->drive_torque, 1200.0);

    const auto empty = VehicleSpec::from_blueprint(design(BlueprintClass::Vehicle, {}), lookup(), 20.0);
    ASSERT_TRUE(empty.ok());
    EXPECT_EQ(empty->mass, 0.01);
    EXPECT_EQ(empty->inertia, (std::array<double, 9>{0.001, 0, 0, 0, 0.001, 0, 0, 0, 0.001}));
    EXPECT_TRUE(empty->hull_points.empty());
    EXPECT_DOUBLE_EQ(empty->drag, 0.65 / 5.5);
    EXPECT_EQ(empty->warnings,
              (std::vector<std::string>{"No wheels, wings, floats or thrusters: this design won't move."}));
}

TEST(VehicleSpec, PhysicsOutOfRange) {
    PartPlacement a = placed("rover-motor");
    a.label = "Front";
    a.physics = PartPhysics{};
    a.physics->motorPower = -1.0;
    PartPlacement b = placed("rover-wheel", "w");
    b.physics = PartPhysics{};
    b.physics->steer = -1.5;
    b.physics->center = BpVec3{0, NAN, 0};
    const auto r = VehicleSpec::from_blueprint(design(BlueprintClass::Vehicle, {a, b}), lookup(), 20.0);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "Front: motorPower out of range \u00b7 w: steer out of range \u00b7 "
                         "Invalid physical center of mass.");
}

}  // namespace
