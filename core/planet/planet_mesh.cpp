// The planet's ground mesh: ground vertices, refinement and the rock tint.
//
// Sections: [SECTION] Helpers, [SECTION] Ground vertices,
// [SECTION] Refinement level, [SECTION] Ground mesh
#include "core/planet/planet_mesh.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/planet/ground_color.h"
#include "core/base/num.h"
#include "core/base/vec.h"
#include "core/planet/planet.h"
#include "core/planet/planet_fields.h"
#include "core/sim/road_network/road_model.h"
#include "core/sim/road_network/road_network.h"
#include "core/sim/site_grade.h"

namespace mirt::core {

namespace {

// [SECTION] Helpers

// Vertices per range of a parallel loop over the mesh's vertices.
constexpr std::size_t VERTEX_GRAIN = 2048;

// Layers of other owners that the ground mesh reads once they exist. The
// road proximity, the graded-earth and park tints and the clearings are not
// part of the ground yet; the road and site-rim refinement is.
struct AbsentLayers {
    // Road proximity 0..1 (1 within 1.5 m of a road).
    static double road_proximity(const PlanetGround&, const glm::dvec3&) { return 0.0; }
    // Radius of the ground as drawn: lowered under road decks.
    static double drawn_radius(const PlanetGround&, const glm::dvec3&, double r) { return r; }
    // SiteGrading::influence_at: graded-earth weight 0..1.
    static double grading_influence(const PlanetGround&, const glm::dvec3&) { return 0.0; }
    // PlanetGround::park_weight_at: park grass weight 0..1.
    static double park_weight(const PlanetGround&, const glm::dvec3&) { return 0.0; }
    // PlanetGround::clearing_factor, where the clearing counts.
    static double clearing(const PlanetGround&, const glm::dvec3&) { return 0.0; }
};

// Within 2 m of a graded site's rim, or of a city road model's centre line
// where the road network lists segments.
bool near_road_or_site_rim(const PlanetGround& ground, const glm::dvec3& dir) {
    if (ground.grading && sim::near_edge(*ground.grading, dir, 2.0)) return true;
    const sim::RoadNetwork* net = ground.roads.get();
    if (!net || net->segments.empty() || !net->wegmodel || net->segments_in_cell(dir).empty()) return false;
    return sim::centerline_distance(*net->wegmodel, dir, 2.0) < 2.0;
}

// Unordered vertex pairs (smaller first) to the index of their midpoint:
// open addressing with linear probing, never shrinking.
class EdgeMap {
public:
    static constexpr std::uint32_t NONE = 0xFFFFFFFFu;

    bool empty() const { return size_ == 0; }

    void clear() {
        std::fill(keys_.begin(), keys_.end(), EMPTY);
        size_ = 0;
    }

    // The recorded midpoint of (a, b), or NONE.
    std::uint32_t find(std::uint32_t a, std::uint32_t b) const {
        if (size_ == 0) return NONE;
        const std::uint64_t key = key_of(a, b);
        for (std::size_t i = slot_of(key);; i = (i + 1) & mask_) {
            if (keys_[i] == key) return values_[i];
            if (keys_[i] == EMPTY) return NONE;
        }
    }

    // Records `value` under (a, b) unless the pair is there; true when added.
    bool insert(std::uint32_t a, std::uint32_t b, std::uint32_t value) {
        if (2 * (size_ + 1) > keys_.size()) grow();
        const std::uint64_t key = key_of(a, b);
        for (std::size_t i = slot_of(key);; i = (i + 1) & mask_) {
            if (keys_[i] == key) return false;
            if (keys_[i] == EMPTY) {
                keys_[i] = key;
                values_[i] = value;
                ++size_;
                return true;
            }
        }
    }

private:
    // No pair (a, a) is ever asked for, so (a, a) = all ones marks a free slot.
    static constexpr std::uint64_t EMPTY = ~std::uint64_t{0};

    static std::uint64_t key_of(std::uint32_t a, std::uint32_t b) {
        if (a > b) std::swap(a, b);
        return (static_cast<std::uint64_t>(a) << 32) | b;
    }
    std::size_t slot_of(std::uint64_t key) const {
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 29) & mask_;
    }

    void grow() {
        const std::size_t cap = keys_.empty() ? 1024 : 2 * keys_.size();
        std::vector<std::uint64_t> keys(cap, EMPTY);
        std::vector<std::uint32_t> values(cap, 0);
        keys.swap(keys_);
        values.swap(values_);
        mask_ = cap - 1;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (keys[i] == EMPTY) continue;
            std::size_t j = slot_of(keys[i]);
            while (keys_[j] != EMPTY) j = (j + 1) & mask_;
            keys_[j] = keys[i];
            values_[j] = values[i];
        }
    }

    std::vector<std::uint64_t> keys_;
    std::vector<std::uint32_t> values_;
    std::size_t mask_ = 0;
    std::size_t size_ = 0;
};

}  // namespace

// [SECTION] Ground vertices

MeshVertex ground_vertex_at(const PlanetGround& ground, const glm::dvec3& dir) {
    const double r = AbsentLayers::drawn_radius(ground, dir, ground.radius + ground.terrain_height_at(dir));
    const GroundColor base = terrain_ground_color(ground, dir, r);
    glm::dvec3 color{base.color[0], base.color[1], base.color[2]};

    const double p = AbsentLayers::road_proximity(ground, dir);
    const double g = AbsentLayers::grading_influence(ground, dir) * (1.0 - p);
    if (g > 0.0) {
        const double f = 0.62 * g;
        color = color * (1.0 - f) + glm::dvec3{0.5, 0.4, 0.28} * f;
    }
    const double k = AbsentLayers::park_weight(ground, dir);
    if (k > 0.0) {
        const double f = 0.4 * k;
        color = color * (1.0 - f) + glm::dvec3{0.26, 0.5, 0.3} * f;
    }

    const Planet* planet = ground.planet.get();
    double c = 0.0;
    if (ground.clearings && planet) {
        const double w = smoothstep01((static_cast<double>(planet->biome_channel_at(dir, 1)) - 0.3) / 0.4);
        if (desert_cover_at(dir, w)[0] > 0.3) c = AbsentLayers::clearing(ground, dir);
    }
    // fmax drops a NaN operand.
    const double m = std::fmax(base.sand, std::fmax(ground.sand_at(dir), c));
    const double wall = planet ? planet_layer_at(planet->resolution(), planet->rock_wall(), dir) : 0.0;
    double code = m;
    if (wall > m) {
        code = -wall;
    } else if (m < 0.01 && p > 0.01) {
        code = 2.0 + p;
    }
    double bare = 0.0;
    if (planet) {
        const double b = planet_layer_at(planet->resolution(), planet->bare_rock(), dir);
        if (b > 0.0) {
            bare = b * (1.0 - smoothstep01((static_cast<double>(planet->biome_channel_at(dir, 1)) - 0.3) / 0.4));
        }
    }

    MeshVertex v;
    v.pos = {static_cast<float>(dir.x * r), static_cast<float>(dir.y * r), static_cast<float>(dir.z * r)};
    v.normal = {static_cast<float>(dir.x), static_cast<float>(dir.y), static_cast<float>(dir.z)};
    v.color = {static_cast<float>(color.x), static_cast<float>(color.y), static_cast<float>(color.z)};
    v.uv = {static_cast<float>((1.0 - p) * bare), static_cast<float>(code)};
    return v;
}

void tint_steep_ground(MeshVertex& v) {
    const auto [r, g, b] = v.color;
    const float warm = 0.8f * num::clamp((r - b) * 2.5f, 0.0f, 1.0f);
    const Rgb rock{0.56f * warm + 0.48f * (1.0f - warm), 0.42f * warm + 0.45f * (1.0f - warm),
                   0.30f * warm + 0.42f * (1.0f - warm)};
    const Rgb up = normalize_or_zero(v.pos);
    const float steep =
        num::clamp(1.0f - (v.normal[0] * up[0] + v.normal[1] * up[1] + v.normal[2] * up[2]), 0.0f, 1.0f);
    const float slope_fade = num::clamp((steep - 0.212f) / 0.258f, 0.0f, 1.0f);
    const float w = v.uv[1];
    const float bank = std::fmin(12.0f * steep, 1.0f);
    const float k = w > 1.5f ? (1.0f - num::clamp(w - 2.0f, 0.0f, 1.0f)) * bank
                             : (1.0f - (1.0f - slope_fade) * num::clamp(w, 0.0f, 1.0f)) * bank;
    for (std::size_t i = 0; i < 3; ++i) v.color[i] = rock[i] * k + v.color[i] * (1.0f - k);
}

// [SECTION] Refinement level

std::uint8_t ground_refinement_level(const PlanetGround& ground, const glm::dvec3& dir) {
    std::uint8_t level = 0;
    if (ground.planet) level = ground.planet->refinement_at(dir);
    level = std::max(level, ground.formation_class_at(dir));
    if (level >= 2) return level;

    if (const CrashSite* cs = ground.crash_site.get()) {
        const double R = cs->radius;
        const double up = vec::dot(dir, cs->dir);
        if (up >= std::cos(70.4 / R)) {
            // Gnomonic projection onto the site's tangent plane, metres.
            const double x = std::fabs(R * vec::dot(cs->across, dir) / up);
            const double z = R * vec::dot(cs->along, dir) / up;
            if (x < 15.0 && z >= -47.0 && z < 15.0) return 2;
            if (x < 19.0 && z >= -51.0 && z < 19.0) level = std::max<std::uint8_t>(level, 1);
        }
    }
    if (near_road_or_site_rim(ground, dir)) return 2;
    return level;
}

// [SECTION] Ground mesh

MeshData planet_ground_mesh(const PlanetGround& ground, std::uint32_t level, const ParallelFor& loop) {
    UnitIcosphere ico = unit_icosphere(level);
    std::vector<glm::dvec3>& dirs = ico.directions;
    std::vector<std::uint32_t>& tris = ico.indices;

    // The level of a direction never changes, so the second pass only asks
    // for the midpoints the first one added.
    std::vector<std::uint8_t> levels;
    EdgeMap edges;
    std::vector<std::uint32_t> next;
    for (std::uint8_t pass = 0; pass < 2; ++pass) {
        const std::size_t known = levels.size();
        levels.resize(dirs.size());
        loop.run(dirs.size() - known, VERTEX_GRAIN, [&](std::size_t begin, std::size_t end) {
            for (std::size_t i = known + begin; i < known + end; ++i) {
                levels[i] = ground_refinement_level(ground, dirs[i]);
            }
        });

        edges.clear();
        auto split = [&](std::uint32_t a, std::uint32_t b) {
            if (!edges.insert(a, b, static_cast<std::uint32_t>(dirs.size()))) return;
            dirs.push_back(vec::normalise(dirs[a] + dirs[b]));
        };
        for (std::size_t t = 0; t + 2 < tris.size(); t += 3) {
            const std::uint32_t a = tris[t], b = tris[t + 1], c = tris[t + 2];
            if (levels[a] > pass || levels[b] > pass || levels[c] > pass) {
                split(a, b);
                split(b, c);
                split(c, a);
            }
        }
        if (edges.empty()) break;

        next.clear();
        next.reserve(tris.size() * 2);
        auto emit = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
            next.push_back(a);
            next.push_back(b);
            next.push_back(c);
        };
        constexpr std::uint32_t NO = EdgeMap::NONE;
        for (std::size_t t = 0; t + 2 < tris.size(); t += 3) {
            const std::uint32_t A = tris[t], B = tris[t + 1], C = tris[t + 2];
            const std::uint32_t m1 = edges.find(A, B), m2 = edges.find(B, C), m3 = edges.find(C, A);
            const int split_mask = (m1 != NO ? 1 : 0) | (m2 != NO ? 2 : 0) | (m3 != NO ? 4 : 0);
            // Every child keeps its parent's winding.
            switch (split_mask) {
                case 0:
                    emit(A, B, C);
                    break;
                case 1:  // A-B
                    emit(A, m1, C);
                    emit(m1, B, C);
                    break;
                case 2:  // B-C
                    emit(B, m2, A);
                    emit(m2, C, A);
                    break;
                case 4:  // C-A
                    emit(C, m3, B);
                    emit(m3, A, B);
                    break;
                case 3:  // A-B and B-C
                    emit(B, m2, m1);
                    emit(A, m1, C);
                    emit(m1, m2, C);
                    break;
                case 5:  // A-B and C-A
                    emit(A, m1, m3);
                    emit(C, m3, B);
                    emit(m3, m1, B);
                    break;
                case 6:  // B-C and C-A
                    emit(C, m3, m2);
                    emit(B, m2, A);
                    emit(m2, m3, A);
                    break;
                default:  // all three
                    emit(A, m1, m3);
                    emit(m1, B, m2);
                    emit(m3, m2, C);
                    emit(m1, m2, m3);
                    break;
            }
        }
        tris.swap(next);
    }
    return ground_mesh_from_directions(ground, std::move(dirs), std::move(tris), loop);
}

MeshData ground_mesh_from_directions(const PlanetGround& ground, std::vector<glm::dvec3> directions,
                                     std::vector<std::uint32_t> indices, const ParallelFor& loop) {
    MeshData mesh;
    mesh.vertices.resize(directions.size());
    loop.run(directions.size(), VERTEX_GRAIN, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) mesh.vertices[i] = ground_vertex_at(ground, directions[i]);
    });
    mesh.indices = std::move(indices);
    mesh.compute_normals();
    loop.run(mesh.vertices.size(), VERTEX_GRAIN, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) tint_steep_ground(mesh.vertices[i]);
    });
    return mesh;
}

}  // namespace mirt::core
