#pragma once
// The sea's shore grid: depth, signed shore distance, the way to the coast
// and the nearness of snowy coast per texel of a flat plane around the sea
// centre; the grid tools it is built with (value noise, distance transform,
// box blur), its half-float packing and the process-wide active grid.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <span>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "core/base/parallel.h"

namespace mirt::core {

struct PlanetGround;

// [SECTION] Grid tools

// Smooth value noise in 0..1 on the integer lattice (PCG-hashed corners,
// smoothstep weights).
double value_noise_2d(double x, double y);
inline double value_noise_2d(const glm::dvec2& p) { return value_noise_2d(p.x, p.y); }

// The squared Euclidean distance transform of one row: d[q] = min over p of
// f[p] + (q - p)^2. Work arrays: v of n indices, z of n + 1 values; n >= 1.
void distance_transform_1d(std::span<const double> f, std::span<double> d, std::span<std::size_t> v,
                           std::span<double> z);

// A square box blur of an n x n row-major grid with radius r cells (edge
// cells repeat): rows first, then columns.
std::vector<float> box_blur_grid(std::span<const float> values, std::size_t n, std::size_t r);

// IEEE binary16 bits of a float: clamped to +-65504, rounded to nearest with
// ties away from zero; never an infinity.
std::uint16_t half_bits(float value);

// A process-wide slot for a shared, immutable field behind a reader-writer
// lock: readers get their own handle, so replacing the field never frees one
// in use; the old field is released outside the lock.
template <class T>
class SharedSlot {
public:
    void set(std::shared_ptr<const T> value) {
        std::shared_ptr<const T> old;
        {
            const std::unique_lock guard(lock_);
            old = std::exchange(value_, std::move(value));
        }
    }
    std::shared_ptr<const T> get() const {
        const std::shared_lock guard(lock_);
        return value_;
    }

private:
    mutable std::shared_mutex lock_;
    std::shared_ptr<const T> value_;
};

// [SECTION] Shore frame

// Azimuthal equidistant plane about the sea centre: x along east, z along
// north, distances measured on a sphere of `radius`.
struct ShoreFrame {
    glm::dvec3 centre{};
    glm::dvec3 east{};
    glm::dvec3 north{};
    double radius = 0.0;

    // The home sea's centre and axes at the given sea-surface radius.
    static ShoreFrame at_radius(double radius);

    glm::dvec2 to_local(const glm::dvec3& dir) const;
    glm::dvec3 to_dir(const glm::dvec2& p) const;
};

// Angular reach of the sea from its centre, radians.
inline constexpr double SEA_CAP_ANGLE = 1.35;

// [SECTION] Shore grid

struct ShoreSample {
    glm::dvec2 shoreward{0.0, 0.0};
    double depth = -50.0;
    double shore_distance = -100.0;
    double snow_coast = 0.0;
};

// Texel (i, j) has index i + n j; its centre lies at
// (-a + (i + 0.5) c, -a + (j + 0.5) c) with c = 2a / n.
struct OceanShore {
    std::vector<float> depth;             // sea radius - walkable radius; -50 off the disc
    std::vector<float> shore_distance;    // metres, positive over the connected ocean
    std::vector<glm::vec2> shoreward;     // toward the coast, length <= 1
    std::vector<float> snow_coast;        // 1 near snowy coast, 0 from 110 m
    ShoreFrame frame;
    std::size_t resolution = 0;           // n
    double half_extent = 0.0;             // a

    // None without a planet or a sea level.
    static std::optional<OceanShore> build(const PlanetGround& ground, std::size_t n,
                                           const ParallelFor& loop = serial_for());

    double texel_size() const { return 2.0 * half_extent / static_cast<double>(resolution); }

    // Per texel: depth, shore distance, shoreward x and z as half floats.
    std::vector<std::uint16_t> pack_rgba16f() const;
    std::vector<std::uint16_t> pack_snow_coast_r16f() const;

    // The process-wide active grid; none clears it. Readers get their own
    // handle.
    static void set_shared(std::shared_ptr<const OceanShore> grid);
    static std::shared_ptr<const OceanShore> shared();
};

// The box of the texel centres near snowy coast (snow coast above 0.05) whose
// shore distance lies strictly between `lo` and `hi`; none when no texel
// qualifies.
struct ShoreBox {
    glm::dvec2 min{};
    glm::dvec2 max{};
};
std::optional<ShoreBox> snowy_band_box(const OceanShore& grid, double lo, double hi);

// Bilinear lookup between texel centres; the outside sample beyond them.
ShoreSample ocean_shore_sample(const OceanShore& grid, const glm::dvec2& p);

}  // namespace mirt::core
