// Paving areas and curb arcs taken from a city's road areas.
#include "core/stadsgen/bestrating/invoer.h"

namespace mirt::core::stadsgen {

namespace {

// Priority of a road class for a junction's paving kind: avenue first, then
// any other class, local streets and paths last.
int kind_rank(RoadClass c) {
    switch (c) {
        case RoadClass::Avenue: return 0;
        case RoadClass::Local: return 2;
        case RoadClass::Path: return 3;
        default: return 1;
    }
}

}  // namespace

std::uint32_t paving_kind(RoadClass c) {
    switch (c) {
        case RoadClass::Avenue: return 0;
        case RoadClass::Local: return 3;
        case RoadClass::Path: return 4;
        default: return 1;
    }
}

BestratingInvoer paving_input(const Graaf& graaf, const Wegvlakken& vlakken) {
    BestratingInvoer out;
    for (const Kruispunt& k : vlakken.kruispunten) {
        std::uint32_t kind = 1;
        if (!k.arms.empty()) {
            RoadClass best = k.arms[0].road_class;
            for (const KruispuntArm& a : k.arms) {
                if (kind_rank(a.road_class) < kind_rank(best)) best = a.road_class;
            }
            kind = paving_kind(best);
        }
        for (std::size_t i = 0; i < k.corner_sidewalks.size(); ++i) {
            const Polygon& p = k.corner_sidewalks[i];
            const std::size_t split = i < k.corner_curb_counts.size() ? k.corner_curb_counts[i] : 0;
            if (p.size() <= 2 || split < 2 || split > p.size() - 1) continue;
            Bestratingsvlak v;
            v.rand.assign(p.begin(), p.begin() + static_cast<std::ptrdiff_t>(split));
            v.buiten.assign(p.begin() + static_cast<std::ptrdiff_t>(split), p.end());
            v.kind = kind;
            out.areas.push_back(std::move(v));
        }
        out.arcs.insert(out.arcs.end(), k.arcs.begin(), k.arcs.end());
    }
    for (const RoadStrip& s : vlakken.strips) {
        const std::uint32_t kind =
            s.edge < graaf.edges.size() ? paving_kind(graaf.edges[s.edge].road_class) : 1;
        for (const Polygon* side : {&s.left_sidewalk, &s.right_sidewalk}) {
            if (side->size() != 4) continue;
            out.areas.push_back({{(*side)[0], (*side)[1]}, {(*side)[2], (*side)[3]}, kind, false});
        }
    }
    return out;
}

}  // namespace mirt::core::stadsgen
