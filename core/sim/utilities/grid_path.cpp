// Grid line routes: axis legs on one face, greedy steps across faces.
#include "core/sim/utilities/grid_path.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>

#include "core/base/vec.h"
#include "core/sim/cube_vertices.h"

namespace mirt::core::sim {

namespace {

// One axis leg of at most `limit` steps, appended without its start.
void walk_leg(std::vector<CubeVertex>& out, std::int64_t d, bool along_i, std::int64_t n, std::int64_t limit) {
    const std::int64_t steps = std::min(std::abs(d), limit);
    const std::int64_t s = d < 0 ? -1 : 1;
    for (std::int64_t k = 0; k < steps; ++k) {
        out.push_back(cube_vertex_step(out.back(), n, along_i ? s : 0, along_i ? 0 : s));
    }
}

}  // namespace

std::vector<CubeVertex> zone_cell_path(const CubeVertex& from, const CubeVertex& to, std::int64_t n,
                                       std::int64_t limit) {
    limit = std::max<std::int64_t>(limit, 0);
    std::vector<CubeVertex> out{from};
    if (from.face == to.face) {
        const std::int64_t di = to.i - from.i, dj = to.j - from.j;
        const bool i_first = std::abs(di) >= std::abs(dj);
        walk_leg(out, i_first ? di : dj, i_first, n, limit);
        walk_leg(out, i_first ? dj : di, !i_first, n, limit);
        if (out.size() > static_cast<std::size_t>(limit) + 1) out.resize(static_cast<std::size_t>(limit) + 1);
        return out;
    }
    constexpr std::array<std::pair<std::int64_t, std::int64_t>, 4> STEPS{{{1, 0}, {-1, 0}, {0, 1}, {0, -1}}};
    const glm::dvec3 target = cube_face_direction(to, n);
    CubeVertex at = from;
    double at_angle = vec::angle_between(cube_face_direction(at, n), target);
    for (std::int64_t step = 0; step < limit && at != to; ++step) {
        CubeVertex best{};
        double best_angle = 0.0;
        for (std::size_t k = 0; k < STEPS.size(); ++k) {
            const CubeVertex v = cube_vertex_step(at, n, STEPS[k].first, STEPS[k].second);
            const double a = vec::angle_between(cube_face_direction(v, n), target);
            if (k == 0 || a < best_angle) {
                best = v;
                best_angle = a;
            }
        }
        if (!(best_angle < at_angle - 1e-12)) break;
        at = best;
        at_angle = best_angle;
        out.push_back(at);
    }
    return out;
}

}  // namespace mirt::core::sim
