// The planet heightfield, its terrain file and the cube cell grids.
//
// Sections: [SECTION] Face frames, [SECTION] Planet, [SECTION] Sampling,
// [SECTION] Terrain file, [SECTION] Cube cells
#include "core/planet/planet.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <string>
#include <utility>

#include "core/base/num.h"
#include "core/base/panic.h"
#include "core/base/vec.h"

namespace mirt::core {

namespace {

// [SECTION] Face frames

struct FaceFrame {
    glm::dvec3 n;  // outward normal
    glm::dvec3 u;  // column axis
    glm::dvec3 v;  // row axis
};

constexpr std::array<FaceFrame, 6> FACES{{
    {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
    {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
    {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
    {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
    {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
    {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
}};

// Face of the planet grid: x wins ties over y, y over z; a zero (also -0.0)
// counts as positive.
std::uint8_t planet_face(const glm::dvec3& d) {
    const double ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
    if (ax >= ay && ax >= az) return d.x >= 0.0 ? 0 : 1;
    if (ay >= az) return d.y >= 0.0 ? 2 : 3;
    return d.z >= 0.0 ? 4 : 5;
}

// [SECTION] Planet

std::uint64_t vertex_count_or_panic(std::uint64_t resolution) {
    const auto v = planet_vertex_count(resolution);
    if (!v) mirt::panic("planet: vertex count of resolution " + std::to_string(resolution) + " overflows");
    return *v;
}

void check_len(const char* name, std::size_t got, std::uint64_t want) {
    if (got != want) {
        mirt::panic(std::string("planet: ") + name + " has " + std::to_string(got) +
                    " entries, expected " + std::to_string(want));
    }
}

// [SECTION] Sampling

// The four corner indices and weights of a bilinear sample; with N = 0 the
// face's one vertex with full weight.
struct Corners {
    std::uint64_t b = 0;
    std::uint64_t row = 0;  // N + 1
    double fu = 0.0;
    double fv = 0.0;
    bool single = false;
};

Corners corners_of(std::uint64_t n, const glm::dvec3& dir) {
    const PlanetGridPos p = planet_cube_cell(n, dir);
    Corners c;
    c.row = n + 1;
    c.b = p.face * c.row * c.row + p.j * c.row + p.i;
    c.fu = p.fu;
    c.fv = p.fv;
    c.single = n == 0;
    return c;
}

template <class Get>
double bilinear(const Corners& c, Get get) {
    if (c.single) return get(c.b);
    const double c00 = get(c.b);
    const double c10 = get(c.b + 1);
    const double c01 = get(c.b + c.row);
    const double c11 = get(c.b + c.row + 1);
    return (1.0 - c.fv) * (c00 * (1.0 - c.fu) + c10 * c.fu) +
           c.fv * (c01 * (1.0 - c.fu) + c11 * c.fu);
}

// [SECTION] Terrain file

// A forward-only reader over the file's bytes.
struct Cursor {
    std::span<const std::uint8_t> bytes;
    std::size_t pos = 0;

    std::size_t left() const { return bytes.size() - pos; }
    std::uint32_t u32() {
        std::uint32_t v = 0;
        for (int k = 0; k < 4; ++k) v |= static_cast<std::uint32_t>(bytes[pos + k]) << (8 * k);
        pos += 4;
        return v;
    }
    float f32() { return std::bit_cast<float>(u32()); }
};

// Whether `count` items of `size` bytes fit in what is left.
bool fits(const Cursor& c, std::uint64_t count, std::uint64_t size) {
    const auto need = num::checked_mul(count, size);
    return need && *need <= c.left();
}

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
}
void put_f32(std::vector<std::uint8_t>& out, float v) { put_u32(out, std::bit_cast<std::uint32_t>(v)); }

constexpr const char* NOT_TERRAIN = "not a MCT1/MCT2/MCT3 terrain file";
constexpr const char* TOO_SHORT = "terrain file too short";

}  // namespace

std::optional<std::uint64_t> planet_vertex_count(std::uint64_t resolution) {
    const auto side = num::checked_add<std::uint64_t>(resolution, 1);
    if (!side) return std::nullopt;
    const auto sq = num::checked_mul(*side, *side);
    if (!sq) return std::nullopt;
    return num::checked_mul<std::uint64_t>(*sq, 6);
}

Planet::Planet(std::uint64_t resolution, double radius, std::optional<double> sea_level,
               std::vector<float> heights, std::vector<PlanetBiome> biomes,
               std::vector<std::uint8_t> bare_rock)
    : resolution_(resolution),
      radius_(radius),
      sea_level_(sea_level),
      heights_(std::move(heights)),
      biomes_(std::move(biomes)),
      bare_rock_(std::move(bare_rock)) {
    const std::uint64_t v = vertex_count_or_panic(resolution);
    check_len("hoogtes", heights_.size(), v);
    check_len("biomen", biomes_.size(), v);
    if (!bare_rock_.empty()) check_len("kale rots", bare_rock_.size(), v);
}

void Planet::set_rock_layers(std::vector<std::uint8_t> rock_wall,
                             std::vector<std::uint8_t> refinement) {
    const std::uint64_t v = vertex_count_or_panic(resolution_);
    if (!rock_wall.empty()) check_len("rotswand", rock_wall.size(), v);
    if (!refinement.empty()) check_len("verfijning", refinement.size(), v);
    rock_wall_ = std::move(rock_wall);
    refinement_ = std::move(refinement);
}

std::span<const std::uint8_t> Planet::layer(PlanetLayer which) const {
    switch (which) {
        case PlanetLayer::BareRock: return bare_rock_;
        case PlanetLayer::RockWall: return rock_wall_;
        case PlanetLayer::Refinement: return refinement_;
    }
    return {};
}

PlanetGridPos planet_cube_cell(std::uint64_t resolution, const glm::dvec3& dir) {
    PlanetGridPos p;
    p.face = planet_face(dir);
    if (resolution == 0) return p;
    const FaceFrame& f = FACES[p.face];
    const double nd = vec::dot(f.n, dir);
    const double n = static_cast<double>(resolution);
    double u = ((vec::dot(f.u, dir) / nd + 1.0) * 0.5) * n;
    double v = ((vec::dot(f.v, dir) / nd + 1.0) * 0.5) * n;
    const double hi = n + (-1e-9);
    u = num::clamp(u, 0.0, hi);
    v = num::clamp(v, 0.0, hi);
    const double fu = std::floor(u), fv = std::floor(v);
    p.i = std::min(resolution - 1, num::sat_cast<std::uint64_t>(fu));
    p.j = std::min(resolution - 1, num::sat_cast<std::uint64_t>(fv));
    p.fu = u - fu;
    p.fv = v - fv;
    return p;
}

glm::dvec3 planet_vertex_dir(std::uint64_t resolution, std::uint8_t face, std::uint64_t i,
                             std::uint64_t j) {
    const FaceFrame& f = FACES[face % 6];
    const double n = static_cast<double>(resolution);
    const double a = resolution == 0 ? 0.0 : 2.0 * static_cast<double>(i) / n - 1.0;
    const double b = resolution == 0 ? 0.0 : 2.0 * static_cast<double>(j) / n - 1.0;
    const glm::dvec3 p = f.n + a * f.u + b * f.v;
    const double len = vec::length(p);
    return p * (1.0 / len);
}

double Planet::height_at(const glm::dvec3& dir) const {
    const Corners c = corners_of(resolution_, dir);
    return bilinear(c, [&](std::uint64_t k) { return static_cast<double>(heights_[k]); });
}

std::array<float, 4> Planet::biome_at(const glm::dvec3& dir) const {
    const Corners c = corners_of(resolution_, dir);
    std::array<float, 4> out{};
    for (std::size_t ch = 0; ch < 4; ++ch) {
        out[ch] = static_cast<float>(
            bilinear(c, [&](std::uint64_t k) { return static_cast<double>(biomes_[k][ch]) / 255.0; }));
    }
    return out;
}

float Planet::biome_channel_at(const glm::dvec3& dir, std::size_t channel) const {
    const Corners c = corners_of(resolution_, dir);
    const std::size_t ch = channel & 3;
    return static_cast<float>(
        bilinear(c, [&](std::uint64_t k) { return static_cast<double>(biomes_[k][ch]) / 255.0; }));
}

std::uint8_t Planet::refinement_at(const glm::dvec3& dir) const {
    if (refinement_.empty()) return 0;
    const Corners c = corners_of(resolution_, dir);
    if (c.single) return refinement_[c.b];
    return std::max({refinement_[c.b], refinement_[c.b + 1], refinement_[c.b + c.row],
                     refinement_[c.b + c.row + 1]});
}

double planet_layer_at(std::uint64_t resolution, std::span<const std::uint8_t> layer,
                       const glm::dvec3& dir) {
    if (layer.empty()) return 0.0;
    const auto v = planet_vertex_count(resolution);
    if (!v || layer.size() != *v) return 0.0;
    const Corners c = corners_of(resolution, dir);
    return bilinear(c, [&](std::uint64_t k) { return static_cast<double>(layer[k]) / 255.0; });
}

Result<Planet> Planet::from_terrain_bytes(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 4 || bytes[0] != 'M' || bytes[1] != 'C' || bytes[2] != 'T' ||
        bytes[3] < '1' || bytes[3] > '3') {
        return Err(NOT_TERRAIN);
    }
    const int version = bytes[3] - '0';
    if (bytes.size() < 20) return Err(TOO_SHORT);

    Cursor c{bytes, 4};
    Planet p;
    p.resolution_ = c.u32();
    p.radius_ = static_cast<double>(c.f32());
    const float sea = c.f32();
    if (!std::isnan(sea)) p.sea_level_ = static_cast<double>(sea);
    const std::uint32_t feature_count = c.u32();

    if (!fits(c, feature_count, 24)) return Err(TOO_SHORT);
    p.features.reserve(feature_count);
    for (std::uint32_t k = 0; k < feature_count; ++k) {
        PlanetFeature f;
        f.dir.x = static_cast<double>(c.f32());
        f.dir.y = static_cast<double>(c.f32());
        f.dir.z = static_cast<double>(c.f32());
        f.angular_radius = static_cast<double>(c.f32());
        f.depth = static_cast<double>(c.f32());
        f.water_level = static_cast<double>(c.f32());
        p.features.push_back(f);
    }

    // V and every section size are checked against the bytes left before
    // anything is reserved; a V beyond 64 bits cannot fit either.
    const auto vertices = planet_vertex_count(p.resolution_);
    if (!vertices || !fits(c, *vertices, 4)) return Err(TOO_SHORT);
    const std::uint64_t v = *vertices;
    p.heights_.resize(static_cast<std::size_t>(v));
    for (float& h : p.heights_) h = c.f32();

    if (!fits(c, v, 4)) return Err("terrain file too short (biomes)");
    p.biomes_.resize(static_cast<std::size_t>(v));
    std::memcpy(p.biomes_.data(), bytes.data() + c.pos, static_cast<std::size_t>(v) * 4);
    c.pos += static_cast<std::size_t>(v) * 4;

    struct LayerSlot {
        std::vector<std::uint8_t>* dst;
        int since;  // first version that carries the layer
        const char* name;
    };
    const LayerSlot layers[] = {{&p.bare_rock_, 2, "bare rock"},
                                {&p.rock_wall_, 3, "rock wall"},
                                {&p.refinement_, 3, "refinement"}};
    for (const LayerSlot& l : layers) {
        if (version < l.since) continue;
        if (!fits(c, v, 1)) return Err(std::string("terrain file too short (") + l.name + ")");
        const auto* at = bytes.data() + c.pos;
        l.dst->assign(at, at + v);
        c.pos += static_cast<std::size_t>(v);
    }
    return p;
}

std::vector<std::uint8_t> encode_terrain_file(const Planet& planet) {
    const bool v3 = !planet.rock_wall().empty() || !planet.refinement().empty();
    const bool v2 = !planet.bare_rock().empty();
    const char version = v3 ? '3' : v2 ? '2' : '1';
    const std::size_t v = planet.heights().size();
    if (planet.resolution() > std::numeric_limits<std::uint32_t>::max() ||
        planet.features.size() > std::numeric_limits<std::uint32_t>::max()) {
        mirt::panic("terrain file: the planet is too large for the format");
    }

    std::vector<std::uint8_t> out;
    out.reserve(20 + 24 * planet.features.size() + v * (v3 ? 11 : v2 ? 9 : 8));
    for (char ch : {'M', 'C', 'T', version}) out.push_back(static_cast<std::uint8_t>(ch));
    put_u32(out, static_cast<std::uint32_t>(planet.resolution()));
    put_f32(out, static_cast<float>(planet.radius()));
    put_f32(out, planet.sea_level() ? static_cast<float>(*planet.sea_level())
                                    : std::numeric_limits<float>::quiet_NaN());
    put_u32(out, static_cast<std::uint32_t>(planet.features.size()));
    for (const PlanetFeature& f : planet.features) {
        for (double x : {f.dir.x, f.dir.y, f.dir.z, f.angular_radius, f.depth, f.water_level}) {
            put_f32(out, static_cast<float>(x));
        }
    }
    for (float h : planet.heights()) put_f32(out, h);
    for (const PlanetBiome& b : planet.biomes()) out.insert(out.end(), b.begin(), b.end());
    auto put_layer = [&](std::span<const std::uint8_t> layer) {
        if (layer.empty()) {
            out.insert(out.end(), v, std::uint8_t{0});
        } else {
            out.insert(out.end(), layer.begin(), layer.end());
        }
    };
    if (v2 || v3) put_layer(planet.bare_rock());
    if (v3) {
        put_layer(planet.rock_wall());
        put_layer(planet.refinement());
    }
    return out;
}

// [SECTION] Cube cells

CubeCell cube_cell_of_dir(const glm::dvec3& dir, std::int64_t n) {
    const glm::dvec3 u = vec::normalise(dir);
    const double x = u.x, y = u.y, z = u.z;
    const double ax = std::fabs(x), ay = std::fabs(y), az = std::fabs(z);

    CubeCell c;
    double s = 0.0, t = 0.0;
    if (ax >= ay && ax >= az) {
        if (x > 0.0) {
            c.face = 0;
            s = -z / x;
            t = y / x;
        } else {
            c.face = 1;
            s = z / -x;
            t = y / -x;
        }
    } else if (ay >= az) {
        if (y > 0.0) {
            c.face = 2;
            s = x / y;
            t = -z / y;
        } else {
            c.face = 3;
            s = x / -y;
            t = z / -y;
        }
    } else if (z > 0.0) {
        c.face = 4;
        s = x / z;
        t = y / z;
    } else {
        c.face = 5;
        s = x / z;
        t = y / -z;
    }

    constexpr double QUARTER_PI = std::numbers::pi / 4.0;
    const double nd = static_cast<double>(n);
    auto index = [&](double a) {
        std::int64_t k = num::sat_cast<std::int64_t>(std::floor((0.5 * std::atan(a) / QUARTER_PI + 0.5) * nd));
        k = std::min(k, n - 1);
        return std::max<std::int64_t>(k, 0);
    };
    c.i = index(s);
    c.j = index(t);
    return c;
}

std::uint64_t cube_cell_index(const glm::dvec3& dir, std::uint64_t n) {
    if (n == 0) mirt::panic("cube_cell_index: n must be at least 1");
    const double ax = std::fabs(dir.x), ay = std::fabs(dir.y), az = std::fabs(dir.z);
    std::uint64_t face;
    double c0, c1;
    if (ax >= ay && ax >= az) {
        face = dir.x > 0.0 ? 0 : 1;
        c0 = dir.y / ax;
        c1 = dir.z / ax;
    } else if (ay >= az) {
        face = dir.y > 0.0 ? 2 : 3;
        c0 = dir.z / ay;
        c1 = dir.x / ay;
    } else {
        face = dir.z > 0.0 ? 4 : 5;
        c0 = dir.y / az;
        c1 = dir.x / az;
    }
    const double nd = static_cast<double>(n);
    auto bucket = [&](double c) {
        return std::min(num::sat_cast<std::uint64_t>(std::floor(nd * (0.5 * c + 0.5))), n - 1);
    };
    const std::uint64_t a = bucket(c0), b = bucket(c1);
    return num::wrapping_add(num::wrapping_mul(num::wrapping_add(num::wrapping_mul(face, n), a), n), b);
}

}  // namespace mirt::core
