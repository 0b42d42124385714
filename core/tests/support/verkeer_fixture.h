#pragma once
// Inputs of the traffic tests and benchmarks: a generated street grid of
// avenues and streets handed over as planet roads, and the frame it lies in.

#include <string>
#include <vector>

#include "core/stadsgen/geo.h"
#include "core/stadsgen/graaf.h"

namespace mirt::test {

constexpr double GRID_PLANET_RADIUS = 6000.0;

inline core::stadsgen::SurfaceFrame grid_frame() {
    return core::stadsgen::SurfaceFrame::make({0.2, 0.9, 0.4}, GRID_PLANET_RADIUS);
}

// `count` east-west and `count` north-south roads `spacing` metres apart,
// centred on the frame and overhanging the outer crossings by `overhang`.
// Roads cycle through a two-lane avenue (14 m), a street (8 m) and a
// three-lane avenue (20 m), so crossings mix signalised and plain ones.
inline std::vector<core::stadsgen::RoadInput> grid_roads(int count, double spacing = 80.0,
                                                         double overhang = 40.0) {
    struct Kind {
        const char* type;
        double width;
        double sidewalk;
    };
    static constexpr Kind KINDS[] = {
        {"laan", 14.0, 3.0}, {"straat", 8.0, 2.0}, {"laan", 20.0, 3.0}};
    const core::stadsgen::SurfaceFrame f = grid_frame();
    const double half = (count - 1) * spacing / 2.0;
    std::vector<core::stadsgen::RoadInput> roads;
    for (int dir = 0; dir < 2; ++dir) {
        for (int i = 0; i < count; ++i) {
            const Kind& k = KINDS[i % 3];
            const double c = -half + i * spacing;
            const double lo = -half - overhang;
            const double hi = half + overhang;
            core::stadsgen::RoadInput r;
            r.type_id = k.type;
            r.carriageway_width = k.width;
            r.sidewalk_width = k.sidewalk;
            r.verge_width = 1.0;
            for (const double t : {lo, hi}) {
                r.points.push_back(f.plane_to_dir(dir == 0 ? core::stadsgen::Vec2{t, c}
                                                           : core::stadsgen::Vec2{c, t}));
            }
            roads.push_back(std::move(r));
        }
    }
    return roads;
}

}  // namespace mirt::test
