#pragma once
// The demo city site: the cube grid's cells per face edge for a planet, the
// surface frame at the site where the demo cities stand, and local-plane
// points (metres along the frame's right and forward axes) bent onto the
// planet, as directions and as saved two-point roads.
//
// A direction's local-plane position is the frame's `dir_to_plane`.

#include <cstdint>
#include <string_view>

#include "core/sim/road_network/road_types.h"
#include "core/stadsgen/geo.h"

namespace mirt::core::demo {

// round(pi R / 2 / max(cell, 0.001 m)), saturated, and at least 4 (a result
// below 5 becomes 4).
std::int64_t demo_cells_per_edge(double radius, double cell_size);

// The frame at the corner (n/2, 3n/8) of face 2 (+y), its forward axis
// towards the corner (n/2, 3n/8 + 1), scale R.
stadsgen::SurfaceFrame demo_roda_frame(double radius, std::int64_t n);

// The unit direction of local point (x, y).
stadsgen::DVec3 local_to_dir(const stadsgen::SurfaceFrame& frame, double x, double y);

// A road of the two local points, in order, of the given road type and with
// the type's own width.
sim::PlanetRodaRoad make_planet_road(const stadsgen::SurfaceFrame& frame, double x1, double y1, double x2,
                                     double y2, std::string_view kind);

}  // namespace mirt::core::demo
