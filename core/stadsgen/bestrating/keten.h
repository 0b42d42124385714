#pragma once
// Chain builder (keten) of the paving: the back band along a line, the band
// clearance ray, the missing-field dump, the records of a curb chain's
// paving, and its stations, seams, legs and the whole chain's paving.
//
// Sections: [SECTION] Records, [SECTION] Band, [SECTION] Chain geometry,
// [SECTION] Chain steps

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "core/stadsgen/bestrating/bestrating.h"
#include "core/stadsgen/geo.h"

namespace mirt::core::stadsgen {

// [SECTION] Records

// One cross-section of the paving along a chain.
struct Station {
    Vec2 point;    // on the curb line
    Vec2 inner03;  // 0.3 m inward
    Vec2 inner06;  // 0.6 m inward
    std::size_t part = 0;
    double t = 0.0;  // parameter on the part, 0..1
    double k = 0.0;  // chainage from the first station
};

// A line across the paving where the pattern changes direction.
struct Naad {
    std::optional<std::size_t> arc_part;  // opens a whole-arc leg
    double k = 0.0;
    Vec2 point;  // the inner06 of a station
    Vec2 dir;    // unit, across the paving
};

// The frame a leg's pattern is laid in: straight (along t from o, across n)
// or a ring round c at radius r0.
struct Kader {
    enum class Soort : std::uint8_t { Recht, Ring };
    Soort soort = Soort::Recht;
    Vec2 o;
    Vec2 t;
    Vec2 n;
    Vec2 c;
    double r0 = 0.0;
    double a0 = 0.0;
    double teken = 1.0;
    bool hol = false;

    bool is_ring() const { return soort == Soort::Ring; }
};

// One leg (poot): the paving between two seams.
struct Poot {
    std::vector<std::vector<Vec2>> stukken;  // field pieces to pave
    Kader kader;
    double k0 = 0.0;
    double k1 = 0.0;
    std::uint32_t kind = 1;
    bool sector = false;
};

// A vertex tag of a field: whether the vertex lies on the chain's 0.6 m line,
// and its chainage there.
struct VeldTag {
    std::uint64_t on_line = 0;
    double k = 0.0;
};

// The field (vlakveld) of one area: the counter-clockwise outline that the
// leg paving covers, one tag per vertex.
struct Vlakveld {
    std::vector<Vec2> points;
    std::vector<VeldTag> tags;
};

// A fallback field piece (noodveld) of an area whose field failed.
struct Noodveld {
    std::vector<Vec2> polygon;
    std::size_t area = 0;
    bool split = false;  // the area's repair gave more than one piece
};

// The stations of a chain with the per-part seam parameters.
struct KetenStations {
    std::vector<Station> stations;
    double k_tot = 0.0;
    std::vector<std::vector<double>> seam_params;  // per part
    std::vector<std::uint64_t> arc_steps;          // per part; arcs only
};

// [SECTION] Band

// One piece of a band: a stretch of one segment with one class.
struct BandPiece {
    Vec2 a;
    Vec2 b;
    std::uint8_t cls = 0;
};

// The band width of a class: 0.15 m for class 0, else 0.1 m.
double band_width(std::uint8_t cls);

// The inner band line's corner at the start of piece j (1 or 2 points).
std::vector<Vec2> band_joint(std::span<const BandPiece> pieces, std::size_t j);

// An end line of an open band: a point and a direction.
struct CapLine {
    Vec2 point;
    Vec2 dir;
};

// Lays a band to the left of the polyline (two triangles per piece of equal
// class) and returns its inner outline; none with fewer than 2 points or no
// segment of 1e-7 m.
std::optional<std::vector<Vec2>> lay_chain_band(std::span<const Vec2> points, bool closed,
                                                const Classify& classify, std::uint32_t value,
                                                std::vector<Bestratingsdriehoek>& triangles,
                                                std::optional<CapLine> start_line,
                                                std::optional<CapLine> end_line);

// How far from p along d before the inner edge of the back band of the
// area's `buiten`; +infinity when nothing is met.
double ray_to_buiten(Vec2 p, Vec2 d, const Bestratingsvlak& area, const Classify& classify);

// Prints the area to standard error when BESTRATING_DEBUG asks for it
// ("alle", or "x,y" of a point inside the area's outline).
void dump_missing_field(const Bestratingsvlak& area, std::string_view tag);

// [SECTION] Chain geometry

// The end tangent of part i and the start tangent of the next part; none
// after the last part of an open chain.
std::optional<std::pair<Vec2, Vec2>> joint_tangents(const Keten& keten, std::size_t i);

// The point at depth x inward from a station, mitred at part ends that meet
// at an angle.
Vec2 inset_point(double x, double t, Vec2 p, Vec2 tangent, Vec2 normal, const Ketendeel& part,
                 std::size_t first, std::size_t last, std::span<const Vec2> points,
                 std::optional<Vec2> d_in, std::optional<Vec2> d_out);

// The index of the area of segment v (the last segment's beyond the end).
std::size_t segment_area_index(const Keten& keten, std::size_t v);
const Bestratingsvlak& segment_area(const Keten& keten, std::span<const Bestratingsvlak> areas,
                                    std::size_t v);

// The segment a station lies on.
std::size_t station_segment(const Keten& keten, const Station& s);

// The unit tangent of a part at parameter t.
Vec2 part_tangent(const Keten& keten, const Ketendeel& part, double t);

// The leg whose chainage interval holds k (on a closed chain k below the
// interval counts one lap further), else the leg whose middle is nearest.
// Requires at least one leg.
std::size_t leg_at_chainage(std::span<const Poot> legs, double k, bool closed, double k_tot);

// [SECTION] Chain steps

KetenStations keten_stations(const Keten& keten, std::span<const Bestratingsvlak> areas,
                             const Classify& classify, const Lift& lift);

std::vector<Naad> keten_naden(const Keten& keten, std::span<const Bestratingsvlak> areas,
                              const KetenStations& st, const Classify& classify);

std::vector<Poot> keten_poten(const Keten& keten, std::span<const Bestratingsvlak> areas,
                              const KetenStations& st, std::span<const Naad> naden);

// Paves one chain into the result; the zone counter numbers the city's legs.
void pave_keten(const Keten& keten, std::span<const Bestratingsvlak> areas,
                const Classify& classify, const Lift& lift, Bestrating& bestrating,
                std::uint64_t& zone);

}  // namespace mirt::core::stadsgen
