// Stations: module geometry, placement rules and hints, rock deliveries,
// the station step and the registry.
#include "core/station/station.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "core/base/vec.h"

namespace {

using glm::dvec3;
using namespace mirt::core;
using namespace mirt::core::station;
using K = ModuleKind;
using R = PlacementRefusal::Kind;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

void expect_near(const dvec3& a, const dvec3& b, double eps = 1e-12) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

Station fresh() { return Station::create(1, dvec3(0.0), {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}, 0.0); }

// Every module finished.
void finish_printing(Station& s) {
    for (Module& m : s.modules) m.printRest = 0.0;
}

std::vector<std::uint8_t> ports(std::uint8_t from, std::uint8_t to) {
    std::vector<std::uint8_t> out;
    for (std::uint8_t p = from; p <= to; ++p) out.push_back(p);
    return out;
}

// [SECTION] Geometry

TEST(StationModules, SlotOffsetsAndYaw) {
    const struct {
        K kind;
        std::uint8_t port;
        dvec3 offset;
    } cases[] = {
        {K::DockRing, 0, {0.0, -16.0, 0.0}},
        {K::LandingPad, 9, {13.5, 0.3, 23.382685902179844}},
        {K::LandingPad, 10, {27.0, 0.3, 0.0}},
        {K::Core, 5, {0.0, 0.0, 0.0}},
        {K::Smelter, 15, {0.0, 0.0, 0.0}},
        {K::Smelter, 0, {0.0, -17.9, 0.0}},  // the class is the rules' business
        {K::OrbitalYard, 1, {51.1 * 0.3826834323650898, -1.0, 51.1 * 0.9238795325112867}},
        {K::SentryTurret, 14, {27.0 * std::sin(330.0 * std::numbers::pi / 180.0), 2.0,
                               27.0 * std::cos(330.0 * std::numbers::pi / 180.0)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(module_def(c.kind).id);
        SCOPED_TRACE(int(c.port));
        expect_near(station_slot_offset(c.kind, c.port), c.offset, 1e-12);
    }
    const Port p1 = *station_port(1);
    expect_near(p1.position, {15.307337294603592, -1.0, 36.95518130045147});
    EXPECT_EQ(p1.slot_class, SlotClass::Rim);

    const double deg = std::numbers::pi / 180.0;
    EXPECT_NEAR(station_slot_yaw(K::LandingPad, 12), -150.0 * deg, 1e-12);
    EXPECT_NEAR(station_slot_yaw(K::Smelter, 1), 22.5 * deg, 1e-12);
    EXPECT_NEAR(station_slot_yaw(K::LandingPad, 10), 90.0 * deg, 1e-12);
    EXPECT_EQ(station_slot_yaw(K::DockRing, 0), 0.0);
    EXPECT_EQ(station_slot_yaw(K::Core, 3), 0.0);
    EXPECT_EQ(station_slot_yaw(K::Smelter, 15), 0.0);
}

TEST(StationModules, WorldPositionsFollowThePose) {
    // Up along +x, forward along +y: right = up x fwd = +z.
    const Station s = Station::create(1, {100.0, 0.0, 0.0}, {1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, 0.0);
    expect_near(s.dock_ring_position(), {84.0, 0.0, 0.0});
    expect_near(s.slot_position(K::LandingPad, 10), {100.3, 0.0, 27.0}, 1e-9);
    const auto pose = s.port_pose(10);
    ASSERT_TRUE(pose);
    expect_near(pose->first, {100.0, 0.0, 27.0}, 1e-9);
    expect_near(pose->second, {0.0, 0.0, 1.0}, 1e-12);
    EXPECT_FALSE(s.port_pose(15));
    // Without a yard: where one on port 1 would stand.
    expect_near(s.yard_position(), s.slot_position(K::OrbitalYard, 1));
}

// [SECTION] Placement

TEST(StationModules, FreshStation) {
    Station s = fresh();
    ASSERT_EQ(s.modules.size(), 1u);
    EXPECT_EQ(s.modules[0].kind, K::Core);
    EXPECT_EQ(s.modules[0].printRest, 14.0);
    EXPECT_EQ(s.free_slots(K::DockRing), std::vector<std::uint8_t>{0});
    EXPECT_EQ(s.free_slots(K::Smelter), ports(1, 8));
    EXPECT_EQ(s.free_slots(K::LandingPad), ports(9, 14));
    EXPECT_TRUE(s.free_slots(K::Core).empty());
    // The core is not working until it is printed; afterwards it always is.
    EXPECT_FALSE(s.module_working(K::Core));
    for (int i = 0; i < 28; ++i) s.step(0.5, unstaffed());
    EXPECT_TRUE(s.module_working(K::Core));
    s.schade.kreupel = true;
    EXPECT_TRUE(s.module_working(K::Core));
}

TEST(StationModules, PlacementChecksInOrder) {
    Station ring = fresh();
    ASSERT_TRUE(ring.add_module(K::DockRing, 0, 1.0));  // still printing counts
    Station solar = ring;
    ASSERT_TRUE(solar.add_module(K::SolarArray, 1, 2.0));
    solar.modules.back().printRest = 0.0;
    ASSERT_TRUE(solar.add_module(K::SolarArray, 2, 3.0));  // one printing
    Station taken = ring;
    ASSERT_TRUE(taken.add_module(K::Watchpost, 4, 2.0));
    const Station blank = fresh();

    const struct {
        const char* what;
        const Station& station;
        K kind;
        std::uint8_t port;
        double funds;
        std::optional<PlacementRefusal> expected;
    } cases[] = {
        {"core", ring, K::Core, 0, 1e9, PlacementRefusal{R::CoreNotModule}},
        {"second dock ring on a rim port: the limit first", ring, K::DockRing, 5, 1e9, PlacementRefusal{R::NoFreePort}},
        {"third solar array", solar, K::SolarArray, 5, 1e9, PlacementRefusal{R::NoFreePort}},
        {"smelter on a deck port", ring, K::Smelter, 9, 1e9, PlacementRefusal{R::WrongPort}},
        {"smelter beyond the ports", ring, K::Smelter, 15, 1e9, PlacementRefusal{R::WrongPort}},
        {"dock ring on a rim port", blank, K::DockRing, 3, 1e9, PlacementRefusal{R::WrongPort}},
        {"port taken", taken, K::Smelter, 4, 1e9, PlacementRefusal{R::PortTaken}},
        {"smelter without a dock ring", blank, K::Smelter, 1, 1e9, PlacementRefusal{R::NeedsDockRing}},
        {"landing pad needs no dock ring", blank, K::LandingPad, 9, 40.0, std::nullopt},
        {"funds short", ring, K::Smelter, 1, 89.99, PlacementRefusal{R::NotEnough, 90.0, 89.99}},
        {"just enough", ring, K::Smelter, 1, 90.0, std::nullopt},
        {"dock ring on port 0", blank, K::DockRing, 0, 60.0, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.station.check_placement(c.kind, c.port, c.funds), c.expected);
    }
    EXPECT_TRUE(solar.free_slots(K::SolarArray).empty());
    EXPECT_EQ(solar.check_placement_anywhere(K::SolarArray, 1e9), PlacementRefusal{R::NoFreePort});
    EXPECT_EQ(fresh().check_placement_anywhere(K::Core, 1e9), PlacementRefusal{R::CoreNotModule});
    EXPECT_EQ(fresh().check_placement_anywhere(K::Smelter, 1e9), PlacementRefusal{R::NeedsDockRing});
}

TEST(StationModules, EveryRefusalHint) {
    const struct {
        PlacementRefusal refusal;
        K kind;
        const char* text;
    } cases[] = {
        {{R::NotEnough, 90.0, 89.99}, K::Smelter, "Not enough energy for the Smelter: 90 needed, you have 89."},
        {{R::NotEnough, 400.0, 12.7}, K::Core, "Not enough energy for the Haven: 400 needed, you have 12."},
        {{R::TooFar}, K::Bioreactor, "Fly within 140 m of a Haven to print the Bioreactor."},
        {{R::NoFreePort}, K::SolarArray, "This Haven already has 2 Solar Arrays, the most it can hold."},
        {{R::NoFreePort}, K::SentryTurret, "This Haven already has 4 Sentry Turrets, the most it can hold."},
        {{R::NoFreePort}, K::LandingPad, "This Haven already has 2 Landing Pads, the most it can hold."},
        {{R::NoFreePort}, K::CargoSilo, "This Haven already has a Cargo Silo."},
        {{R::NeedsDockRing}, K::OrbitalYard, "Print the Dock Ring first, then the Orbital Yard clicks on."},
        {{R::TooClose}, K::Core, "Too close to another Haven. Fly 180 m away first."},
        {{R::CoreNotModule}, K::Core, "A Haven stands on its own."},
        {{R::PortTaken}, K::Watchpost, "That port is taken."},
        {{R::WrongPort}, K::DockRing, "The Dock Ring only fits the keel port."},
        {{R::WrongPort}, K::SentryTurret, "The Sentry Turret only fits a deck port."},
        {{R::WrongPort}, K::LandingPad, "The Landing Pad only fits a deck port."},
        {{R::WrongPort}, K::Smelter, "The Smelter only fits a rim port."},
        {{R::Locked}, K::Smelter, "Research the Dominion black box to unlock."},
    };
    for (const auto& c : cases) EXPECT_EQ(c.refusal.hint(c.kind), c.text);
}

TEST(StationModules, PlanAStationPortByPort) {
    // A player with 700 energy builds a Haven out, paying each price, until
    // the checks refuse; each module goes on the next free port of its class.
    Station s = fresh();
    double funds = 700.0;
    const auto buy = [&](K kind) -> std::optional<PlacementRefusal> {
        if (auto refusal = s.check_placement_anywhere(kind, funds)) return refusal;
        const std::optional<std::uint8_t> port = s.add_module_first_free(kind, 0.0);
        EXPECT_TRUE(port);
        funds -= module_def(kind).price;
        return std::nullopt;
    };
    EXPECT_EQ(buy(K::Smelter), PlacementRefusal{R::NeedsDockRing});
    EXPECT_EQ(buy(K::LandingPad), std::nullopt);   // 660 left, port 9
    EXPECT_EQ(buy(K::DockRing), std::nullopt);     // 600 left, port 0
    EXPECT_EQ(buy(K::Smelter), std::nullopt);      // 510 left, port 1
    EXPECT_EQ(buy(K::SolarArray), std::nullopt);   // 360 left, port 2
    EXPECT_EQ(buy(K::SolarArray), std::nullopt);   // 210 left, port 3
    EXPECT_EQ(buy(K::SolarArray), PlacementRefusal{R::NoFreePort});
    EXPECT_EQ(buy(K::OrbitalYard), (PlacementRefusal{R::NotEnough, 260.0, 210.0}));
    EXPECT_EQ(buy(K::SentryTurret), std::nullopt);  // 100 left, port 10
    EXPECT_EQ(buy(K::Bioreactor), std::nullopt);    // 10 left, port 4
    EXPECT_EQ(buy(K::Watchpost), (PlacementRefusal{R::NotEnough, 50.0, 10.0}));
    EXPECT_DOUBLE_EQ(funds, 10.0);

    std::vector<std::pair<K, std::uint8_t>> placed;
    for (const Module& m : s.modules) placed.emplace_back(m.kind, m.slot);
    const std::vector<std::pair<K, std::uint8_t>> expected = {
        {K::Core, 0},       {K::LandingPad, 9},  {K::DockRing, 0},     {K::Smelter, 1},
        {K::SolarArray, 2}, {K::SolarArray, 3},  {K::SentryTurret, 10}, {K::Bioreactor, 4},
    };
    EXPECT_EQ(placed, expected);
    // The add rule itself refuses what the checks refuse, and changes nothing.
    EXPECT_FALSE(s.add_module(K::Watchpost, 4, 0.0));
    EXPECT_FALSE(s.add_module(K::Watchpost, 11, 0.0));
    EXPECT_FALSE(s.add_module(K::Core, 5, 0.0));
    EXPECT_FALSE(s.add_module(K::Watchpost, 15, 0.0));
    EXPECT_EQ(s.modules.size(), expected.size());
}

TEST(StationModules, PrintingAndWorking) {
    Station s = fresh();
    s.add_module(K::DockRing, 0, 0.0);
    s.add_module(K::Smelter, 1, 0.0);
    s.step(4.0, unstaffed());
    EXPECT_TRUE(s.dock_ring_working());
    EXPECT_FALSE(s.module_working(K::Smelter));  // 4.5 s
    s.step(0.5, unstaffed());
    EXPECT_TRUE(s.module_working(K::Smelter));
    s.schade.offline.push_back({K::Smelter, 40.0});
    EXPECT_FALSE(s.module_working(K::Smelter));
    EXPECT_TRUE(s.dock_ring_working());
    s.schade.kreupel = true;
    EXPECT_FALSE(s.dock_ring_working());
}

// [SECTION] Deliveries

// A station with a finished dock ring, smelter and bioreactor.
Station processing_station() {
    Station s = fresh();
    s.add_module(K::DockRing, 0, 0.0);
    s.add_module(K::Smelter, 1, 0.0);
    s.add_module(K::Bioreactor, 2, 0.0);
    finish_printing(s);
    return s;
}

TEST(StationDeliveries, JobSizeFollowsTheRockMass) {
    const struct {
        std::uint8_t soort;
        double massa;
        Yield job;
        double seconds;
    } cases[] = {
        {1, REFERENCE_ROCK_MASS, {14.0, 30.0, 0.0}, 4.5},
        {1, 100.0, {3.5, 7.5, 0.0}, 3.375},
        {1, 1e6, {56.0, 120.0, 0.0}, 9.0},
        {0, REFERENCE_ROCK_MASS, {20.0, 8.0, 0.0}, 4.5},
        {2, REFERENCE_ROCK_MASS * std::pow(2.0, 1.5), {24.0, 0.0, 60.0}, 6.0},  // h = 2
        {0, -5.0, {5.0, 2.0, 0.0}, 3.375},                                     // taken as 0
        {0, std::numeric_limits<double>::infinity(), {20.0, 8.0, 0.0}, 4.5},  // h = 1
        {0, NaN, {20.0, 8.0, 0.0}, 4.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.massa);
        Station s = processing_station();
        const Yield y = s.deliver_rock(c.soort, c.massa);
        EXPECT_NEAR(y.energie, c.job.energie, 1e-9);
        EXPECT_NEAR(y.materiaal, c.job.materiaal, 1e-9);
        EXPECT_NEAR(y.water, c.job.water, 1e-9);
        ASSERT_EQ(s.verwerking.size(), 1u);
        EXPECT_NEAR(s.verwerking[0].tRest, c.seconds, 1e-9);
        EXPECT_EQ(s.verwerking[0].module, c.soort == 2 ? K::Bioreactor : K::Smelter);
    }
}

TEST(StationDeliveries, BufferedUntilAProcessorIsReady) {
    Station s = processing_station();
    s.modules[3].printRest = 2.0;  // the bioreactor still printing
    EXPECT_EQ(s.deliver_rock(2, 500.0), Yield{});
    ASSERT_EQ(s.buffer.size(), 1u);
    s.step(1.0, unstaffed());
    EXPECT_EQ(s.buffer.size(), 1u);
    s.step(1.0, unstaffed());  // finished: the step starts the job from the buffer
    EXPECT_TRUE(s.buffer.empty());
    ASSERT_EQ(s.verwerking.size(), 1u);
    EXPECT_EQ(s.verwerking[0].module, K::Bioreactor);

    // A fifth stone waits while the smelter has four jobs; it starts once one ends.
    for (int i = 0; i < 4; ++i) EXPECT_NE(s.deliver_rock(0, 100.0 * (i + 1)), Yield{});
    EXPECT_EQ(s.deliver_rock(0, REFERENCE_ROCK_MASS), Yield{});
    EXPECT_EQ(s.buffer.size(), 1u);
    s.step(3.375, unstaffed());  // the 100 kg job ends, then the buffer is delivered on the next step
    s.step(0.0, unstaffed());
    EXPECT_TRUE(s.buffer.empty());
    EXPECT_EQ(s.verwerking.back().rest, (Yield{20.0, 8.0, 0.0}));
    // An infinite mass is buffered as it is.
    Station crippled = processing_station();
    crippled.schade.kreupel = true;
    crippled.deliver_rock(1, std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isinf(crippled.buffer[0].massa));
}

TEST(StationDeliveries, BufferCapacity) {
    Station s = processing_station();
    s.add_module(K::CargoSilo, 5, 0.0);
    s.add_module(K::SolarArray, 6, 0.0);  // not a silo
    finish_printing(s);
    for (int i = 0; i < 4; ++i) s.deliver_rock(0, 10.0);  // the smelter is busy now
    const auto with_buffered = [&](std::size_t n) {
        Station t = s;
        t.buffer.assign(n, Brok{0, 10.0});
        return t;
    };
    EXPECT_TRUE(with_buffered(19).can_take_rock(0));
    EXPECT_FALSE(with_buffered(20).can_take_rock(0));  // 4 + 16
    EXPECT_TRUE(with_buffered(20).can_take_rock(2));   // the bioreactor is free
    Station two = s;
    two.modules.push_back({K::CargoSilo, 0.0, 0.0, 7});  // a second silo, as a save could hold
    two.buffer.assign(35, Brok{0, 10.0});
    EXPECT_TRUE(two.can_take_rock(0));
    two.buffer.push_back({0, 10.0});
    EXPECT_FALSE(two.can_take_rock(0));
    Station off = with_buffered(4);
    off.schade.offline.push_back({K::CargoSilo, 10.0});
    EXPECT_FALSE(off.can_take_rock(0));
    EXPECT_TRUE(with_buffered(3).can_take_rock(0));
    // Crippled: no jobs and a buffer of 4.
    Station crippled = processing_station();
    crippled.schade.kreupel = true;
    EXPECT_EQ(crippled.deliver_rock(2, 100.0), Yield{});
    EXPECT_TRUE(crippled.verwerking.empty());
    crippled.buffer.assign(3, Brok{2, 10.0});
    EXPECT_TRUE(crippled.can_take_rock(2));
    crippled.buffer.push_back({2, 10.0});
    EXPECT_FALSE(crippled.can_take_rock(2));
}

// [SECTION] Step

TEST(StationStep, SolarEnergy) {
    Station s = processing_station();
    s.add_module(K::SolarArray, 5, 0.0);
    s.add_module(K::SolarArray, 6, 0.0);
    finish_printing(s);
    EXPECT_DOUBLE_EQ(s.step(0.25, unstaffed()).energie, 1.0);
    s.schade.offline.push_back({K::SolarArray, 5.0});
    EXPECT_EQ(s.step(0.25, unstaffed()), Yield{});
    s.schade.offline.clear();
    s.schade.kreupel = true;
    EXPECT_EQ(s.step(0.25, unstaffed()), Yield{});
}

TEST(StationStep, JobsPayOutOverTheirTime) {
    Station s = processing_station();
    s.verwerking.push_back({K::Smelter, {10.0, 0.0, 0.0}, 2.0});
    Station whole = s;
    const Yield y = s.step(0.5, unstaffed());
    EXPECT_DOUBLE_EQ(y.energie, 2.5);
    ASSERT_EQ(s.verwerking.size(), 1u);
    EXPECT_DOUBLE_EQ(s.verwerking[0].rest.energie, 7.5);
    EXPECT_DOUBLE_EQ(s.verwerking[0].tRest, 1.5);
    EXPECT_DOUBLE_EQ(whole.step(3.0, unstaffed()).energie, 10.0);
    EXPECT_TRUE(whole.verwerking.empty());
    // Staffed, the job pays out faster.
    Staffing m = unstaffed();
    m[static_cast<std::size_t>(K::Smelter)] = 2.8;
    EXPECT_DOUBLE_EQ(s.step(0.5, m).energie, 7.5 / 3.0 * 2.8);
}

TEST(StationStep, BadTimeAdvancesNothingButStillDelivers) {
    for (double dt : {NaN, -1.0, std::numeric_limits<double>::infinity()}) {
        Station s = processing_station();
        s.modules[3].printRest = 0.0;
        s.verwerking.push_back({K::Smelter, {10.0, 0.0, 0.0}, 2.0});
        s.buffer.push_back({2, 100.0});
        s.add_module(K::Watchpost, 7, 0.0);
        EXPECT_EQ(s.step(dt, unstaffed()), Yield{}) << dt;
        EXPECT_EQ(s.modules.back().printRest, 3.5);
        EXPECT_EQ(s.verwerking[0].tRest, 2.0);
        EXPECT_TRUE(s.buffer.empty());  // the ice started a job
        EXPECT_EQ(s.verwerking.size(), 2u);
    }
}

haven::Bewoner worker(K kind, double honger, double moe) {
    haven::Bewoner b;
    b.bezig = haven::BewonerBezig::Werken;
    b.aan = true;
    b.werk = haven::Werkplek{kind, 1, 0};
    b.kolonist.maag.honger = honger;
    b.moe = moe;
    return b;
}

TEST(StationStep, Staffing) {
    const auto smelter_multiplier = [](std::vector<haven::Bewoner> crew) {
        Station s = processing_station();
        s.crew.leden = std::move(crew);
        return s.staffing()[static_cast<std::size_t>(K::Smelter)];
    };
    const struct {
        const char* what;
        std::vector<haven::Bewoner> crew;
        double m;
    } cases[] = {
        {"nobody", {}, 1.0},
        {"two fed and rested on two posts", {worker(K::Smelter, 0.4, 0.5), worker(K::Smelter, 0.0, 0.0)}, 2.8},
        {"one of two posts", {worker(K::Smelter, 0.4, 0.5)}, 1.9},
        {"hungry 0.5", {worker(K::Smelter, 0.5, 0.0), worker(K::Smelter, 0.5, 0.0)}, 1.0 + 1.8 * 0.9},
        {"hungry 0.8 and tired 1.0", {worker(K::Smelter, 0.8, 1.0), worker(K::Smelter, 0.0, 1.2)},
         1.0 + 1.8 * (0.7 * 0.8 + 0.6) / 2.0},
        {"starving", {worker(K::Smelter, 1.0, 0.0)}, 1.0 + 1.8 * 0.4 / 2.0},
        {"three on two posts", {worker(K::Smelter, 0, 0), worker(K::Smelter, 0, 0), worker(K::Smelter, 0, 0)}, 2.8},
        {"at the bioreactor", {worker(K::Bioreactor, 0, 0)}, 1.0},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(smelter_multiplier(c.crew), c.m) << c.what;

    // Only those at work and arrived count; turrets, pads and empty kinds stay at 1.
    haven::Bewoner walking = worker(K::Smelter, 0, 0);
    walking.aan = false;
    haven::Bewoner eating = worker(K::Smelter, 0, 0);
    eating.bezig = haven::BewonerBezig::Eten;
    EXPECT_DOUBLE_EQ(smelter_multiplier({walking, eating}), 1.0);
    Station s = processing_station();
    s.crew.leden = {worker(K::SentryTurret, 0, 0), worker(K::Watchpost, 0, 0)};
    const Staffing m = s.staffing();
    EXPECT_EQ(m[static_cast<std::size_t>(K::SentryTurret)], 1.0);
    EXPECT_EQ(m[static_cast<std::size_t>(K::Watchpost)], 1.0);  // no watchpost built
}

// [SECTION] Registry

TEST(Orbitaal, StationIds) {
    Orbitaal o;
    o.stations = {fresh(), fresh()};
    o.stations[0].id = 3;
    o.stations[1].id = 7;
    o.volgendId = 2;
    EXPECT_EQ(o.add_station({}, 0.0), 2u);
    EXPECT_EQ(o.stations[2].id, 8u);
    EXPECT_EQ(o.volgendId, 9u);
    o.volgendId = 12;
    o.add_station({}, 0.0);
    EXPECT_EQ(o.stations[3].id, 12u);
    Orbitaal empty;
    empty.add_station({}, 5.0);
    EXPECT_EQ(empty.stations[0].id, 0u);
    EXPECT_EQ(empty.stations[0].modules[0].gebouwdOp, 5.0);
}

TEST(Orbitaal, NearestAndDocking) {
    Orbitaal o;
    EXPECT_FALSE(o.nearest_station(dvec3(0.0)));
    o.add_station({{0.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}}, 0.0);
    o.add_station({{400.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}}, 0.0);
    const auto n = o.nearest_station({200.0, 0.0, 0.0});
    ASSERT_TRUE(n);
    EXPECT_EQ(n->first, 0u);  // equal distances: the earliest
    EXPECT_EQ(o.nearest_station({390.0, 0.0, 0.0})->first, 1u);

    // A new station docks nothing: no dock ring, and its core still printing.
    EXPECT_FALSE(o.dock_ring_near({0.0, -16.0, 0.0}));
    for (Station& s : o.stations) s.add_module(K::DockRing, 0, 0.0);
    o.step(0.1);
    EXPECT_FALSE(o.dock_ring_near({0.0, -16.0, 0.0}));  // printing
    for (int i = 0; i < 40; ++i) o.step(0.1);
    EXPECT_EQ(o.dock_ring_near({0.0, -16.0, 25.0}), std::optional<std::size_t>(0));
    EXPECT_FALSE(o.dock_ring_near({0.0, -16.0, 25.001}));
    EXPECT_EQ(o.dock_ring_near({390.0, -16.0, 0.0}), std::optional<std::size_t>(1));
    o.stations[1].schade.kreupel = true;
    EXPECT_FALSE(o.dock_ring_near({400.0, -16.0, 0.0}));
}

TEST(Orbitaal, ModulePlacement) {
    Orbitaal o;
    EXPECT_EQ(o.module_placement(K::Core, dvec3(0.0), 1e9), ModulePlacement{PlacementRefusal{R::CoreNotModule}});
    EXPECT_EQ(o.module_placement(K::DockRing, dvec3(0.0), 1e9), ModulePlacement{PlacementRefusal{R::TooFar}});
    o.add_station({}, 0.0);
    EXPECT_EQ(o.module_placement(K::DockRing, {140.0, 0.0, 0.0}, 1e9), ModulePlacement{std::size_t{0}});
    EXPECT_EQ(o.module_placement(K::DockRing, {140.001, 0.0, 0.0}, 1e9), ModulePlacement{PlacementRefusal{R::TooFar}});
    EXPECT_EQ(o.module_placement(K::Smelter, dvec3(0.0), 1e9), ModulePlacement{PlacementRefusal{R::NeedsDockRing}});
    EXPECT_EQ(o.module_placement(K::DockRing, dvec3(0.0), 10.0),
              ModulePlacement{(PlacementRefusal{R::NotEnough, 60.0, 10.0})});
    o.stations[0].add_module(K::DockRing, 0, 0.0);
    EXPECT_EQ(o.module_placement(K::DockRing, dvec3(0.0), 1e9), ModulePlacement{PlacementRefusal{R::NoFreePort}});
}

TEST(Orbitaal, NewStations) {
    // From 10 m off the origin with a planet of 320: pushed out to 470.
    const StationPose p = station_placement_pose({10.0, 0.0, 0.0}, {0.0, 0.0, 1.0}, 320.0);
    EXPECT_NEAR(vec::length(p.pos), 470.0, 1e-9);
    expect_near(p.up, vec::normalise(p.pos));
    EXPECT_NEAR(vec::dot(p.up, p.fwd), 0.0, 1e-12);
    EXPECT_NEAR(vec::length(p.fwd), 1.0, 1e-12);
    EXPECT_LT(vec::dot(p.fwd, dvec3(0.0, 0.0, 1.0)), 0.0);  // facing back at the player
    // Far out: 76 m ahead, as it is.
    const StationPose far = station_placement_pose({0.0, 1000.0, 0.0}, {0.0, 0.0, 2.0}, 320.0);
    expect_near(far.pos, {0.0, 1000.0, 76.0});
    // No direction: straight ahead is +z; at the origin itself: straight up.
    expect_near(station_placement_pose({0.0, 0.0, -76.0}, dvec3(0.0), 10.0).pos, {0.0, 160.0, 0.0});

    Orbitaal o;
    o.add_station({{0.0, 1000.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}}, 0.0);
    const auto at = [&](double z, double funds) {
        return o.check_new_station({0.0, 1000.0, z - 76.0}, {0.0, 0.0, 1.0}, 320.0, funds);
    };
    EXPECT_EQ(at(179.9, 1e9), NewStation{PlacementRefusal{R::TooClose}});
    EXPECT_TRUE(std::holds_alternative<StationPose>(at(180.0, 400.0)));
    EXPECT_EQ(at(500.0, 399.99), NewStation{(PlacementRefusal{R::NotEnough, 400.0, 399.99})});
}

TEST(Orbitaal, OrthonormalPair) {
    const auto [a, b] = orthonormal_pair({0.0, 3.0, 0.0}, {1.0, 1.0, 0.0});
    expect_near(a, {0.0, 1.0, 0.0});
    expect_near(b, {1.0, 0.0, 0.0});
    expect_near(orthonormal_pair(dvec3(0.0), {0.0, 0.0, 1.0}).first, {0.0, 1.0, 0.0});
    // b along a: a fallback perpendicular.
    const auto up = orthonormal_pair({0.0, 1.0, 0.0}, {0.0, 2.0, 0.0});
    EXPECT_NEAR(vec::dot(up.first, up.second), 0.0, 1e-12);
    EXPECT_NEAR(vec::length(up.second), 1.0, 1e-12);
    const auto side = orthonormal_pair({1.0, 0.0, 0.0}, {3.0, 0.0, 0.0});
    EXPECT_NEAR(vec::dot(side.first, side.second), 0.0, 1e-12);
    EXPECT_NEAR(vec::length(side.second), 1.0, 1e-12);
}

TEST(Orbitaal, GoodsOverTime) {
    // A station with a smelter, a bioreactor and a solar array, fed a stone
    // and an ice rock, stepped by the frame: the colony gets each job's
    // whole yield plus the solar trickle.
    Orbitaal o;
    o.add_station({}, 0.0);
    Station& s = o.stations[0];
    s.add_module(K::DockRing, 0, 0.0);
    s.add_module(K::Smelter, 1, 0.0);
    s.add_module(K::Bioreactor, 2, 0.0);
    s.add_module(K::SolarArray, 3, 0.0);
    for (int i = 0; i < 15 * 4; ++i) o.step(0.25);  // all printed
    EXPECT_TRUE(s.can_take_rock(0));
    const Yield stone = s.deliver_rock(0, REFERENCE_ROCK_MASS);
    const Yield ice = s.deliver_rock(2, REFERENCE_ROCK_MASS);
    Yield total;
    for (int i = 0; i < 600; ++i) total += o.step(1.0 / 60.0);  // 10 s
    EXPECT_NEAR(total.energie, stone.energie + ice.energie + 2.0 * 10.0, 1e-9);
    EXPECT_NEAR(total.materiaal, stone.materiaal, 1e-9);
    EXPECT_NEAR(total.water, ice.water, 1e-9);
    EXPECT_TRUE(s.verwerking.empty());
}

TEST(Orbitaal, FindDeliveryStation) {
    struct Spec {
        std::uint32_t id;
        std::vector<double> dock_rings;  // print time left of each dock ring
        bool kreupel = false;
        bool dock_offline = false;
    };
    auto build = [](const Spec& spec) {
        Station s = fresh();
        s.id = spec.id;
        for (double left : spec.dock_rings) s.modules.push_back({K::DockRing, 0.0, left, 0});
        s.schade.kreupel = spec.kreupel;
        if (spec.dock_offline) s.schade.offline = {{K::Smelter, 3.0}, {K::DockRing, 5.0}};
        return s;
    };
    const struct {
        const char* name;
        std::vector<Spec> stations;
        std::uint32_t id;
        std::optional<std::size_t> want;
    } cases[] = {
        {"no stations", {}, 4, std::nullopt},
        {"finished dock ring", {{4, {0.0}}}, 4, 0},
        {"other id", {{5, {0.0}}}, 4, std::nullopt},
        {"no dock ring", {{4, {}}}, 4, std::nullopt},
        {"dock ring printing", {{4, {0.5}}}, 4, std::nullopt},
        {"second dock ring finished", {{4, {0.5, -1.0}}}, 4, 0},
        {"crippled", {{4, {0.0}, true}}, 4, std::nullopt},
        {"dock ring offline", {{4, {0.0}, false, true}}, 4, std::nullopt},
        {"first of two that qualifies", {{4, {0.5}}, {4, {0.0}}, {4, {0.0}}}, 4, 1},
    };
    for (const auto& c : cases) {
        std::vector<Station> stations;
        for (const Spec& spec : c.stations) stations.push_back(build(spec));
        EXPECT_EQ(find_delivery_station(stations, c.id), c.want) << c.name;
    }
}

}  // namespace
