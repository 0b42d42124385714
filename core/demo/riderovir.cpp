// Riderovir's wall layout.
#include "core/demo/riderovir.h"

namespace mirt::core::demo {

namespace {

constexpr int PENS = 3;
constexpr double PEN_WEST = 785.0, PEN_EAST = 965.0;  // metres
constexpr double PEN_SOUTH = 70.0, PEN_NORTH = 160.0, PEN_STEP = 115.0;

}  // namespace

std::array<stadsgen::Vec2, 4> riderovir_pen_corners(int pen) {
    const double y0 = PEN_SOUTH + PEN_STEP * pen, y1 = PEN_NORTH + PEN_STEP * pen;
    return {{{PEN_WEST, y0}, {PEN_EAST, y0}, {PEN_EAST, y1}, {PEN_WEST, y1}}};
}

sim::Muren riderovir_walls(const stadsgen::SurfaceFrame& frame, std::int64_t n) {
    sim::Muren walls;
    walls.add_loop(frame, n, RIDEROVIR_CITY_WALL);
    for (int p = 0; p < PENS; ++p) walls.add_loop(frame, n, riderovir_pen_corners(p));
    return walls;
}

}  // namespace mirt::core::demo
