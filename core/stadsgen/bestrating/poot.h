#pragma once
// Leg (poot) paving: numbers each leg of a curb chain from the city's zone
// counter, straightens its pieces in the leg's frame, lays them out in rows
// of joints and cuts them into textured tile triangles.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/stadsgen/bestrating/bestrating.h"
#include "core/stadsgen/bestrating/keten.h"

namespace mirt::core::stadsgen {

// The along and across coordinates of a plane point under a frame (across
// is 0 on the frame's base line and grows into the paving).
Vec2 frame_coords(const Kader& kader, Vec2 q);

// Lengths along and across a leg measured on the lifted ground: per along
// sample a, the lifted length S from along 0 and the across stretch W.
struct Strekking {
    std::vector<double> a;
    std::vector<double> s;
    std::vector<double> w;
    Kader kader;  // a straight frame's across direction corrected for the slope
};

// The Strekking of a frame over the along range least..greatest.
Strekking build_strekking(Kader kader, double least, double greatest, const Lift& lift);

// The straightened (s, t) of a plane point.
Vec2 warp_point(const Strekking& st, Vec2 q);

// The plane point of a straightened (s, t).
Vec2 to_plane(const Strekking& st, double s, double t);

// A leg's polygons densified to edges of at most 2 m and straightened, with
// their bounds.
struct Gestrekt {
    std::vector<std::vector<Vec2>> polygons;  // (s, t)
    Strekking strekking;
    double smin = 0.0;
    double smax = 0.0;
    double d_hi = 0.0;
};

// Nothing when the leg has no finite along value.
std::optional<Gestrekt> straighten_leg(const Poot& leg, const Lift& lift);

// The debug form of a point: [x, y].
std::string point_debug(Vec2 p);

// The debug form of a frame: Recht { o: [x, y], .. } or Ring { c: .., .. }.
std::string kader_debug(const Kader& k);

// The "POOT" debug line of a leg with number k.
std::string poot_dump_line(const Poot& leg, std::uint64_t k);

// The lifted position of the straightened point (first + u (last - first), t).
DVec3 lift_at_param(const Lift& lift, const Strekking& strekking, double first, double last,
                    double t, double u);

// The s values at which every row is cut into separate pieces: a grid every
// 4 m (1 m on a ring), with extra lines where the lifted ground curves.
std::vector<double> place_cut_lines(double smin, double smax, double d_hi, const Kader& kader,
                                    const Strekking& strekking, const Lift& lift);

// Paves one leg into the result, drawing its number from the zone counter.
void build_poot(const Poot& leg, const Lift& lift, Bestrating& result, std::uint64_t& zone);

}  // namespace mirt::core::stadsgen
