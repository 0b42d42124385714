#pragma once
// Rows (rij) of a leg's tile pattern in the straightened plane (s along the
// leg, t away from its base line): the back-edge profile and the fitted top
// rows, row boundaries and row clipping, and the joint layout of each row.
//
// Sections: [SECTION] Rows, [SECTION] Joints

#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "core/stadsgen/geo.h"

namespace mirt::core::stadsgen {

// [SECTION] Rows

// Rows are this deep in t, metres.
constexpr double ROW_DEPTH = 0.3;

// The back edge of a leg: (s, t) samples ascending in s, at least 2.
using Profiel = std::vector<Vec2>;

// The top rows fitted to the back edge: `rows` rows above `base`.
struct Zone {
    double base = 0.0;
    std::uint64_t rows = 0;
};

// A row boundary (rijgrens): the line t = value, or the curve
// t(s) = value + fraction * (profiel(s) - value).
struct Rijgrens {
    enum class Soort : std::uint8_t { Level, Fraction };
    Soort soort = Soort::Level;
    double value = 0.0;
    double fraction = 0.0;

    bool clips() const { return soort == Soort::Fraction || std::isfinite(value); }
};

// The profile's t at s: the end values outside, linear between samples.
double profiel_at(const Profiel& profiel, double s);

// The boundary's t at s.
double boundary_at(const Rijgrens& g, const Profiel* profiel, double s);

// The greatest t at which a polygon edge meets the line s = const.
std::optional<double> top_at(std::span<const std::vector<Vec2>> polygons, double s);

// The longest run of samples along the leg's back edge that stays level
// within 0.05 m between neighbours, when it covers half the leg.
std::optional<Profiel> find_profiel(std::span<const std::vector<Vec2>> polygons, double smin,
                                    double smax);

// The fitted zone (if any) and the plafond, the V above which the pattern
// stops (+infinity without a fit).
std::pair<std::optional<Zone>, double> fit_zone(const std::optional<Profiel>& profiel);

// The boundaries from -infinity to +infinity and their nominal levels.
struct Rijgrenzen {
    std::vector<Rijgrens> list;
    std::vector<double> nominal;
};
Rijgrenzen row_boundaries(const std::optional<Zone>& zone, double plafond, double d_hi);

// The parts of the polygon above (or below) the boundary; each at least 3
// points.
std::vector<std::vector<Vec2>> clip_row_boundary(std::span<const Vec2> polygon,
                                                 const Rijgrens& g, const Profiel* profiel,
                                                 bool above);

// Per row its polygons: each straightened polygon clipped between the row's
// two boundaries.
std::vector<std::vector<std::vector<Vec2>>> clip_rows(
    std::span<const std::vector<Vec2>> polygons, std::span<const Rijgrens> boundaries,
    const Profiel* profiel);

// The t in the middle of row r at the middle of the leg.
double row_mid_level(double smin, double smax, const Profiel* profiel,
                     std::span<const Rijgrens> boundaries, double d_hi, std::size_t r);

// The polygon with extra vertices where its edges on the line s = a meet a
// boundary.
std::vector<Vec2> insert_boundary_vertices(std::span<const Vec2> polygon,
                                           std::span<const Rijgrens> inner,
                                           const Profiel* profiel, double a);

// [SECTION] Joints

// A row section (rijvak): positions P (scaled, ascending), widths and
// cumulative areas per position; the width is linear between positions.
struct Rijvak {
    std::vector<double> p;
    std::vector<double> wd;
    std::vector<double> a;
    double s0 = 0.0;
    double s1 = 0.0;
    double g = 1.0;
    double m = 0.0;  // greatest width
};

// A knot map (voegkaart): (pos, pat) ascending in pos; the pattern
// coordinate is linear between knots and slope 1 beyond the ends.
struct Knoop {
    double pos = 0.0;
    double pat = 0.0;
};
using Voegkaart = std::vector<Knoop>;

// The area of the section from its first position to x (clamped).
double area_at(const Rijvak& v, double x);
// The position where area_at reaches a.
double position_at_area(const Rijvak& v, double a);

std::vector<Rijvak> row_sections(std::span<const std::vector<Vec2>> polygons, double g);

// One phase (0 <= phase < L) for the whole leg: the largest smallest end
// stone over the sections at least 2 L long, then the fewest small ones.
double choose_phase(std::span<const std::vector<Rijvak>> rows, double l, double stagger);

Voegkaart place_knots(const Rijvak& v, double offset, double l);

double u_of(const Voegkaart& k, double x);
bool stretched_at(const Voegkaart& k, double x);

// The knot positions, divided by g, where the map's slope changes.
std::vector<double> knot_kinks(const Voegkaart& k, double g);

}  // namespace mirt::core::stadsgen
