// Spot searches on the sphere: water near a habitat site, bush spacing and
// the widened lake caps.
#include "core/planet/spot_searches.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/base/vec.h"

namespace {

using glm::dvec3;
using namespace mirt::core;

constexpr double R = 1000.0;

// A site at (0, 0, 1), whose tangents are t1 = +x and t2 = +y. Probes are
// named by the tangent they lie along; the named ones stand at `wet_ground`
// over water at 0, the others at 1 m.
class Probes : public SiteWater {
public:
    Probes(std::string wet, double wet_ground) : wet_(std::move(wet)), wet_ground_(wet_ground) {}

    double ground_height(const dvec3& dir) const override {
        const char name = probe_name(dir);
        seen += name;
        return wet_.find(name) != std::string::npos ? wet_ground_ : 1.0;
    }
    double water_level(const dvec3&) const override { return 0.0; }

    mutable std::string seen;  // probes in the order asked: a = t1, b = t2, c = -t1, d = -t2

private:
    static char probe_name(const dvec3& d) {
        if (std::fabs(d.x) > std::fabs(d.y)) return d.x > 0.0 ? 'a' : 'c';
        return d.y > 0.0 ? 'b' : 'd';
    }
    std::string wet_;
    double wet_ground_;
};

TEST(SpotSearches, HabitatSiteNearWater) {
    const double ABOVE = std::nextafter(0.4, 1.0);
    const struct {
        const char* wet;
        double wet_ground;
        bool want;
        const char* seen;
    } cases[] = {
        {"", 0.0, false, "abcd"},
        {"a", 0.0, true, "a"},
        {"b", 0.0, true, "ab"},
        {"bd", 0.0, true, "ab"},
        {"d", 0.0, true, "abcd"},
        {"c", 0.4, true, "abc"},         // exactly 0.4 m above the water counts
        {"abcd", ABOVE, false, "abcd"},  // just above it does not
    };
    for (const auto& c : cases) {
        Probes ground(c.wet, c.wet_ground);
        EXPECT_EQ(habitat_site_near_water(ground, R, {0.0, 0.0, 1.0}), c.want) << c.wet;
        EXPECT_EQ(ground.seen, c.seen) << c.wet;
    }
}

TEST(SpotSearches, HabitatProbeLiesFortyMetresOut) {
    struct Recorder : SiteWater {
        double ground_height(const dvec3& dir) const override {
            if (first.x == 0.0) first = dir;
            return 1.0;
        }
        double water_level(const dvec3&) const override { return 0.0; }
        mutable dvec3 first{0.0};
    } ground;
    habitat_site_near_water(ground, R, {0.0, 0.0, 1.0});
    // (0, 0, 1) + 0.04 t1, made unit.
    const double len = std::sqrt(1.0 + 0.04 * 0.04);
    EXPECT_DOUBLE_EQ(ground.first.x, 0.04 / len);
    EXPECT_DOUBLE_EQ(ground.first.z, 1.0 / len);
}

// A direction `metres` along the surface from (0, 0, 1) towards +x.
dvec3 along_x(double metres) {
    const double a = metres / R;
    return {std::sin(a), 0.0, std::cos(a)};
}

TEST(SpotSearches, BushSpotCrowded) {
    const dvec3 spot{0.0, 0.0, 1.0};
    const struct {
        const char* name;
        std::vector<dvec3> bushes;
        bool want;
    } cases[] = {
        {"no bushes", {}, false},
        {"on the spot", {spot}, true},
        {"dot rounded past 1", {{0.0, 0.0, std::nextafter(1.0, 2.0)}}, true},
        {"3.99 m", {along_x(3.99)}, true},
        {"4.01 m", {along_x(4.01)}, false},
        {"far then near", {along_x(50.0), along_x(1.0)}, true},
        {"opposite side", {{0.0, 0.0, -1.0}}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(bush_spot_crowded(c.bushes, R, spot), c.want) << c.name;
}

PlanetFeature lake(const dvec3& dir, double angular_radius) {
    PlanetFeature f;
    f.dir = dir;
    f.angular_radius = angular_radius;
    f.depth = 5.0;
    f.water_level = -200.0;  // never read
    return f;
}

dvec3 at_angle(double a) { return {std::sin(a), 0.0, std::cos(a)}; }

TEST(SpotSearches, InsideLakeCap) {
    const dvec3 north{0.0, 0.0, 1.0};
    const double r = 0.1;
    const struct {
        const char* name;
        std::vector<PlanetFeature> lakes;
        dvec3 dir;
        bool want;
    } cases[] = {
        {"no lakes", {}, north, false},
        {"centre", {lake(north, r)}, north, true},
        {"on the rim", {lake(north, r)}, at_angle(r), true},
        {"in the widened band", {lake(north, r)}, at_angle(1.09 * r), true},
        {"exactly 1.1 times out", {lake(north, r)}, at_angle(1.1 * r), false},
        {"beyond", {lake(north, r)}, at_angle(1.2 * r), false},
        {"second lake holds it", {lake({1.0, 0.0, 0.0}, r), lake(north, r)}, north, true},
        {"radius 0 at its centre", {lake(north, 0.0)}, north, false},
        {"radius 0, dot rounded past 1", {lake(north, 0.0)}, {0.0, 0.0, std::nextafter(1.0, 2.0)}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(inside_lake_cap(c.lakes, c.dir), c.want) << c.name;
}

}  // namespace
