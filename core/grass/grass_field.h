#pragma once
// The grass chunk field: the cube-face chunk grid of the planet, which chunks
// must exist round the viewer, and the sampling of one chunk's tufts.
//
// Sections: [SECTION] Chunks, [SECTION] Field, [SECTION] Generator

#include <array>
#include <cstdint>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

namespace mirt::core::grass {

// [SECTION] Chunks

// Chunks per cube-face edge for a planet of radius r: about 14 m wide, at
// least 8.
std::uint64_t chunks_per_edge(double radius);

// Unit centre direction of chunk k on a plain cube projection with n chunks
// per face edge. Faces 0..5 are +x, -x, +y, -y, +z, -z.
glm::dvec3 grass_chunk_centre(std::uint64_t k, std::uint64_t n);

struct ConeChunk {
    std::uint64_t index = 0;
    glm::dvec3 centre{};
};

// Every chunk whose centre has a dot product of at least `limit` with view,
// in ascending index order. Only the face rows and columns the cone can
// reach are examined. n = 0 stops the program.
std::vector<ConeChunk> grass_chunks_in_cone(const glm::dvec3& view, double limit, std::uint64_t n);

// Nearest first: A before B when centre(A) . view > centre(B) . view.
bool grass_chunk_order(std::uint64_t n, const glm::dvec3& view, std::uint64_t a, std::uint64_t b);

// [SECTION] Field

struct GrassChunkPlan {
    std::vector<std::uint64_t> build;         // nearest first
    std::vector<std::uint64_t> drop;          // ascending
    std::vector<std::uint64_t> detail_build;  // ascending
    std::vector<std::uint64_t> detail_drop;   // ascending
};

// Radii by quality level 0..3 (levels above 3 use row 3).
struct GrassLevelRadii {
    double near = 0.0;    // metres
    double detail = 0.0;  // metres
};
GrassLevelRadii grass_level_radii(std::uint8_t level);

struct GrassField {
    bool has_last = false;
    glm::dvec3 last_dir{};
    double radius = 0.0;
    double near_base = 0.0;    // near radius / R
    double detail_base = 0.0;  // detail radius / R
    double margin = 0.0;       // half a chunk diagonal plus 2 m, radians
    double near_cos = 1.0;
    double keep_cos = 1.0;
    double detail_cos = 2.0;  // 2 = no detail grass
    double near_radius = 0.0;
    double detail_radius = 0.0;
    std::set<std::uint64_t> loaded;
    std::set<std::uint64_t> detail;
    glm::dvec3 velocity{};  // direction units per second

    static GrassField create(double radius, std::uint8_t level);

    // Shrinks the radii with the viewer's height h (m) and motion q (0..1);
    // v is the height scale in metres.
    void set_view(double h, double q, double v);

    // Replaces `loaded` and `detail` with the chunks round view and returns
    // what changed.
    GrassChunkPlan plan_chunks(const glm::dvec3& view, std::uint64_t n);

    // The planning direction: the viewer's direction pushed ahead along its
    // smoothed motion by 2.5 s of it, at most 0.4 of the field's reach, so
    // chunks ahead are built first; the viewer itself below 1 m of lead.
    glm::dvec3 look_ahead(const glm::dvec3& dir, double dt);
};

// [SECTION] Generator

// One tuft: direction, walkable radius, yaw, scale, tilt, linear colour.
struct GrassInstance {
    glm::dvec3 dir{};
    double level = 0.0;
    double yaw = 0.0;
    double scale = 1.0;
    double tilt = 0.0;
    glm::dvec3 colour{};
};

struct GrassParams {
    double radius = 0.0;
    double density = 18.0;        // base tufts per square metre
    double density_factor = 1.0;  // multiplier of the base density
    double carpet_share = 0.7;    // share of the tufts in the carpet list, 0.05..1
    double slope_start = 0.18;    // rise over run where grass starts to thin
    double slope_end = 0.45;      // no grass from here on
    std::uint8_t quality = 0;     // 0 sparse (x 0.6), otherwise dense (x 1.25)
};

// Tufts per square metre: max(density, 0) x factor x 0.6 or 1.25 by quality.
double grass_density(const GrassParams& params);

// What the generator asks of the scene.
struct GrassCallbacks {
    std::function<double(const glm::dvec3&)> surface;  // walkable radius
    // The planet's biome weights: flowering meadow, dryness, snow.
    std::function<std::array<double, 3>(const glm::dvec3&)> biome;
    std::function<bool(const glm::dvec3&)> blocked;
    std::function<double(const glm::dvec3&)> accept;  // survival chance 0..1
    std::function<double(const glm::dvec3&)> wear;    // 0 fresh .. 1 trodden bare
    std::function<std::array<double, 4>(const glm::dvec3&)> cover;  // sand, frost, snow, mildness
};

// A wild flower of the meadow: direction, yaw, size, walkable radius.
struct GrassFlower {
    glm::dvec3 dir{};
    double yaw = 0.0;
    double size = 0.0;
    double level = 0.0;
};

struct GrassChunkTufts {
    std::vector<GrassInstance> carpet;
    std::vector<GrassInstance> detail;
    std::vector<GrassFlower> flowers;
};

// Colour factors of grass on sand x and frost y: dry grass turns yellow and
// loses blue, frosted grass pales and reddens.
glm::dvec3 grass_tint(double sand, double frost);

// Samples chunk k (n chunks per edge): candidates spread over the chunk's face
// square from one random stream, thinned by slope, the blocked test, the
// desert's vegetation cover and snow patches, acceptance and wear; some
// become meadow flowers. Levels and slopes come from a lattice of about 1 m,
// the ground cover from a 5 x 5 lattice. Colours are factors of the tuft
// mesh's colours. Deterministic in (k, seed) and the callbacks' answers.
GrassChunkTufts grass_generate_chunk(std::uint64_t k, std::uint64_t n, std::uint32_t seed,
                                     const GrassParams& params, const GrassCallbacks& cb);

}  // namespace mirt::core::grass
