// "placements.json" of the template world: the crash site's wreck near the
// spawn, trees by biome (broadleaf in the lowlands, conifers on the heights,
// snow conifers in the snow, primeval trees in one old forest), shrubs, and a
// denser wood around the landing ground.

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numbers>
#include <optional>
#include <string_view>

#include <glm/geometric.hpp>

#include "core/base/hash.h"
#include "save/json.h"
#include "tools/worldgen/noise.h"
#include "tools/worldgen/worldgen.h"

namespace mirt::tools::worldgen {

namespace {

// Prototype names in file order; placements refer to them by position.
enum Proto : std::uint8_t {
    Boom,
    Boom2,
    Boom3,
    Den,
    DenSneeuw,
    Oerwoud,
    Oerwoud2,
    Struik,
    Struik2,
    Wrak,
    PROTO_COUNT,
};
constexpr std::array<std::string_view, PROTO_COUNT> PROTO_NAMES{
    "proto.boom",   "proto.boom2",  "proto.boom3",    "proto.den",     "proto.densneeuw",
    "proto.oerwoud", "proto.oerwoud2", "proto.struik", "proto.struik2", "proto.wrak",
};
constexpr std::size_t TREE_PROTO_COUNT = Struik;  // the first seven are trees

// The old forest of primeval trees lies about this far from the spawn
// (radians), on the first lowland found around it.
constexpr double OLD_FOREST_RING = 0.6;
constexpr double OLD_FOREST_RADIUS = 0.28;

// The wreck: 28 m from the spawn, nose turned 35 degrees.
constexpr double WRECK_DISTANCE = 28.0;
constexpr double WRECK_BEARING = 0.6;  // radians in the spawn's tangent frame
constexpr double WRECK_YAW_DEG = 35.0;

// Clear ground kept around the wreck and the spawn (the crash forest cuts
// the furrow and its clearings into the wood at run time).
constexpr double WRECK_CLEARING = 24.0;
constexpr double SPAWN_CLEARING = 9.0;
// Least distance between two trees, and between a shrub and anything.
constexpr double TREE_SPACING = 4.5;
constexpr double SHRUB_SPACING = 2.0;

struct Rng {
    std::uint64_t state;
    double next() { return static_cast<double>(core::hash::splitmix64_next(state) >> 11) * 0x1p-53; }
};

double angle_between(const glm::dvec3& a, const glm::dvec3& b) {
    return std::acos(std::clamp(glm::dot(a, b), -1.0, 1.0));
}

// The point `dist` metres from p in the direction at angle phi of p's
// tangent frame.
glm::dvec3 walk(const glm::dvec3& p, double dist, double phi) {
    const glm::dvec3 h = std::fabs(p.y) < 0.99 ? glm::dvec3(0, 1, 0) : glm::dvec3(1, 0, 0);
    const glm::dvec3 e1 = glm::normalize(glm::cross(h, p));
    const glm::dvec3 e2 = glm::cross(p, e1);
    const double a = dist / RADIUS;
    return glm::normalize(p * std::cos(a) + (std::cos(phi) * e1 + std::sin(phi) * e2) * std::sin(a));
}

// A uniform direction on the sphere.
glm::dvec3 uniform_dir(Rng& rng) {
    const double z = 2.0 * rng.next() - 1.0;
    const double phi = 2.0 * std::numbers::pi * rng.next();
    const double r = std::sqrt(std::max(0.0, 1.0 - z * z));
    return {r * std::cos(phi), z, r * std::sin(phi)};
}

// A uniform direction within `max_dist` metres of p.
glm::dvec3 dir_near(const glm::dvec3& p, double max_dist, Rng& rng) {
    const double dist = max_dist * std::sqrt(rng.next());
    return walk(p, dist, 2.0 * std::numbers::pi * rng.next());
}

struct Item {
    Proto proto;
    glm::dvec3 dir;
    double yaw_deg;
};

// Placed items, bucketed on a coarse cube grid for the spacing test.
class Layout {
public:
    bool free(const glm::dvec3& d, double spacing) const {
        const double c = std::cos(spacing / RADIUS);
        for (const glm::dvec3& probe : probes(d)) {
            const auto it = buckets_.find(core::cube_cell_of_dir(probe, GRID));
            if (it == buckets_.end()) continue;
            for (std::size_t k : it->second) {
                if (glm::dot(items_[k].dir, d) > c) return false;
            }
        }
        return true;
    }
    void add(Item item) {
        buckets_[core::cube_cell_of_dir(item.dir, GRID)].push_back(items_.size());
        items_.push_back(item);
    }
    const std::vector<Item>& items() const { return items_; }

private:
    // Cells of about 12 m: probing the point and four points 6 m around it
    // finds every item closer than the spacing.
    static constexpr std::int64_t GRID = 128;
    static std::array<glm::dvec3, 5> probes(const glm::dvec3& d) {
        return {d, walk(d, 6.0, 0.0), walk(d, 6.0, std::numbers::pi / 2.0),
                walk(d, 6.0, std::numbers::pi), walk(d, 6.0, 1.5 * std::numbers::pi)};
    }
    std::map<core::CubeCell, std::vector<std::size_t>> buckets_;
    std::vector<Item> items_;
};

struct Ground {
    double height;
    std::array<float, 4> biome;  // open, desert, snow, shore
    double rock;
};

Ground ground_at(const core::Planet& planet, const glm::dvec3& d) {
    return {planet.height_at(d), planet.biome_at(d),
            core::planet_layer_at(planet.resolution(), planet.bare_rock(), d)};
}

bool lowland(const Ground& g) { return g.height > 2.0 && g.height < 40.0 && g.biome[0] > 0.7f; }

// The centre of the old forest: the first bearing on the ring around the
// spawn whose whole neighbourhood is lowland, else the one with the most.
glm::dvec3 old_forest_centre(const core::Planet& planet) {
    glm::dvec3 best = walk(SPAWN_DIR, OLD_FOREST_RING * RADIUS, 0.0);
    int best_count = -1;
    for (int b = 0; b < 32; ++b) {
        const glm::dvec3 c = walk(SPAWN_DIR, OLD_FOREST_RING * RADIUS, b * std::numbers::pi / 16.0);
        int count = lowland(ground_at(planet, c)) ? 1 : 0;
        for (int k = 0; k < 8; ++k) {
            count += lowland(ground_at(planet, walk(c, 0.7 * OLD_FOREST_RADIUS * RADIUS,
                                                     k * std::numbers::pi / 4.0)));
        }
        if (count == 9) return c;
        if (count > best_count) {
            best_count = count;
            best = c;
        }
    }
    return best;
}

// The tree that grows at d, or none.
std::optional<Proto> tree_for(const Ground& g, const glm::dvec3& d, const glm::dvec3& old_forest,
                              Rng& rng) {
    const double pick = rng.next();
    if (g.biome[2] > 0.3f) return DenSneeuw;
    if (g.height > 80.0) return pick < 0.8 ? Den : DenSneeuw;
    if (angle_between(d, old_forest) < OLD_FOREST_RADIUS) {
        return pick < 0.4 ? Oerwoud : (pick < 0.8 ? Oerwoud2 : Boom3);
    }
    if (g.height > 45.0) return pick < 0.7 ? Den : Boom3;
    if (pick < 0.35) return Boom;
    if (pick < 0.55) return Boom2;
    if (pick < 0.8) return Boom3;
    return Den;
}

// Whether the ground at d takes a plant at all.
bool plantable(const Ground& g, double max_desert) {
    return g.height > 1.2 && g.biome[3] < 0.2f && static_cast<double>(g.biome[1]) <= max_desert && g.rock < 0.45;
}

std::string number(double x, double scale) {
    std::string s;
    save::json::write_f64(s, std::round(x * scale) / scale + 0.0);
    return s;
}

}  // namespace

std::string placements_json(const core::Planet& planet, std::uint64_t seed) {
    Rng rng{core::hash::splitmix64_mix(seed ^ 0x7ace)};
    Layout layout;

    const glm::dvec3 wreck = walk(SPAWN_DIR, WRECK_DISTANCE, WRECK_BEARING);
    const glm::dvec3 old_forest = old_forest_centre(planet);
    layout.add({Wrak, wreck, WRECK_YAW_DEG});

    auto cleared = [&](const glm::dvec3& d) {
        return angle_between(d, wreck) * RADIUS < WRECK_CLEARING ||
               angle_between(d, SPAWN_DIR) * RADIUS < SPAWN_CLEARING;
    };
    auto forest = [&](const glm::dvec3& d) {
        const double patches = smooth01((fbm(d * 9.0, 3, seed ^ 0xf0) + 0.05) / 0.3);
        return std::max(patches, smooth01((OLD_FOREST_RADIUS - angle_between(d, old_forest)) / 0.1));
    };

    // Around the landing ground the wood and the shrubs thin out from 150 m
    // to 400 m; beyond, the planet-wide passes take over.
    auto near_weight = [&](const glm::dvec3& d) {
        return 1.0 - smooth01((angle_between(d, SPAWN_DIR) * RADIUS - 150.0) / 250.0);
    };

    // Trees: the wood around the landing ground, then the rest of the world.
    struct Pass {
        bool near;
        int candidates;
        double keep;  // share of the forest weight kept
    };
    const Pass tree_passes[] = {{true, 9000, 0.8}, {false, 60000, 0.35}};
    for (const Pass& pass : tree_passes) {
        for (int k = 0; k < pass.candidates; ++k) {
            const glm::dvec3 d = pass.near ? dir_near(SPAWN_DIR, 400.0, rng) : uniform_dir(rng);
            const double accept = rng.next();
            const double yaw = std::floor(rng.next() * 3600.0) / 10.0;
            const Ground g = ground_at(planet, d);
            if (!plantable(g, 0.2) || cleared(d)) continue;
            double w = forest(d) * (0.35 + 0.65 * static_cast<double>(g.biome[0] + g.biome[2]));
            if (pass.near) w *= near_weight(d);
            if (accept >= w * pass.keep) continue;
            const auto proto = tree_for(g, d, old_forest, rng);
            if (!proto || !layout.free(d, TREE_SPACING)) continue;
            layout.add({*proto, d, yaw});
        }
    }

    // Shrubs in the open, the dry kind toward the desert.
    const Pass shrub_passes[] = {{true, 5000, 0.3}, {false, 24000, 0.12}};
    for (const Pass& pass : shrub_passes) {
        for (int k = 0; k < pass.candidates; ++k) {
            const glm::dvec3 d = pass.near ? dir_near(SPAWN_DIR, 400.0, rng) : uniform_dir(rng);
            const double accept = rng.next();
            const double yaw = std::floor(rng.next() * 3600.0) / 10.0;
            const double kind = rng.next();
            const Ground g = ground_at(planet, d);
            if (!plantable(g, 0.6) || cleared(d) || g.biome[2] > 0.3f) continue;
            double w = 0.3 + static_cast<double>(g.biome[0]);
            if (pass.near) w *= near_weight(d);
            if (accept >= w * pass.keep || !layout.free(d, SHRUB_SPACING)) continue;
            layout.add({g.biome[1] > 0.1f || kind < 0.3 ? Struik2 : Struik, d, yaw});
        }
    }

    std::string out = "{\n  \"radius\": ";
    save::json::write_f64(out, RADIUS);
    auto names = [&](std::size_t from, std::size_t to) {
        std::string s = "[";
        for (std::size_t i = from; i < to; ++i) {
            if (i > from) s += ", ";
            save::json::write_string(s, PROTO_NAMES[i]);
        }
        return s + "]";
    };
    out += ",\n  \"treeProtos\": " + names(0, TREE_PROTO_COUNT);
    out += ",\n  \"instancedProtos\": " + names(Struik, Wrak);
    out += ",\n  \"protos\": " + names(0, PROTO_COUNT);
    out += ",\n  \"items\": [";
    bool first = true;
    for (const Item& it : layout.items()) {
        out += first ? "\n    [" : ",\n    [";
        first = false;
        out += std::to_string(static_cast<int>(it.proto));
        for (double c : {it.dir.x, it.dir.y, it.dir.z}) out += ", " + number(c, 1e7);
        out += ", " + number(it.yaw_deg, 10.0);
        out += "]";
    }
    out += "\n  ]\n}\n";
    return out;
}

}  // namespace mirt::tools::worldgen
