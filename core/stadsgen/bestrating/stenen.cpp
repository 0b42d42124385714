// Curb stones and edge bands along a curb chain.
#include "core/stadsgen/bestrating/stenen.h"

#include <algorithm>
#include <cmath>

#include "core/base/num.h"
#include "core/stadsgen/bestrating/ring.h"

namespace mirt::core::stadsgen {

namespace {

constexpr double RUN_TURN = 0.2617993877991494;  // 15 degrees
constexpr double STONE_ARC = 0.785;
constexpr double STONE_STRAIGHT = 1.0;
constexpr double TILE = 0.3;
constexpr double BAND = 0.3;

double part_curb_length(const Keten& k, const Ketendeel& p) {
    if (p.is_arc()) return num::max(p.r, 0.0) * std::fabs(p.sweep);
    return distance(k.points[p.i0], k.points[p.i0 + 1]);
}

double part_inner_length(const Keten& k, const Ketendeel& p) {
    if (!p.is_arc()) return distance(k.points[p.i0], k.points[p.i0 + 1]);
    const double rr = std::signbit(p.sweep) ? p.r + 0.6 : p.r - 0.6;
    return std::fabs(p.sweep) * num::max(rr, 0.0);
}

double count_of(double x) { return num::max(num::round(x), 1.0); }

}  // namespace

std::vector<std::vector<std::size_t>> curb_runs(const Keten& keten) {
    std::vector<std::vector<std::size_t>> runs;
    for (std::size_t i = 0; i < keten.parts.size(); ++i) {
        bool fresh = i == 0 || keten.parts[i].is_arc() || keten.parts[i - 1].is_arc();
        if (!fresh) {
            const auto jt = joint_tangents(keten, i - 1);
            fresh = !jt || !(std::fabs(std::atan2(cross(jt->first, jt->second),
                                                  dot(jt->first, jt->second))) < RUN_TURN);
        }
        if (fresh) runs.emplace_back();
        runs.back().push_back(i);
    }
    return runs;
}

void lay_curb(const Keten& keten, const KetenStations& st, std::span<const Poot> legs,
              const std::vector<bool>& failed, Bestrating& bestrating) {
    if (legs.empty()) return;
    const std::vector<Station>& ss = st.stations;
    for (const std::vector<std::size_t>& run : curb_runs(keten)) {
        double lc = 0.0;
        double li = 0.0;
        for (const std::size_t j : run) {
            lc += part_curb_length(keten, keten.parts[j]);
            li += part_inner_length(keten, keten.parts[j]);
        }
        const bool arc_run = keten.parts[run.front()].is_arc();
        const double n = count_of(lc / (arc_run ? STONE_ARC : STONE_STRAIGHT));
        const double m = count_of(li / TILE);
        const double stone = lc / n;
        const double tile = li / m;
        std::vector<double>& stones = arc_run ? bestrating.arc_stones : bestrating.straight_stones;
        // Bounded: a curb run has far fewer stones than this.
        const double shown = num::min(n, 1e6);
        for (double i = 0.0; i < shown; i += 1.0) stones.push_back(stone);

        double cc = 0.0;
        double ci = 0.0;
        std::size_t si = 0;
        for (const std::size_t j : run) {
            const Ketendeel& part = keten.parts[j];
            const double g = part_curb_length(keten, part);
            const double h = part_inner_length(keten, part);
            while (si < ss.size() && ss[si].part < j) ++si;
            for (std::size_t a = si; a + 1 < ss.size() && ss[a + 1].part == j; ++a) {
                const Station& s0 = ss[a];
                const Station& s1 = ss[a + 1];
                const Poot& leg = legs[leg_at_chainage(legs, (s0.k + s1.k) / 2.0, keten.closed, st.k_tot)];
                std::size_t seg = part.i0;
                if (part.is_arc()) {
                    const double span = static_cast<double>(part.i1 - part.i0);
                    seg = std::min(part.i0 + num::sat_cast<std::size_t>(std::floor((s0.t + s1.t) / 2.0 * span)),
                                   part.i1 - 1);
                }
                const std::size_t area = segment_area_index(keten, seg);
                const double u0 = (s0.t * g + cc) / num::max(lc, 1e-9) * n;
                const double u1 = (s1.t * g + cc) / num::max(lc, 1e-9) * n;
                const double w0 = (s0.t * h + ci) / num::max(li, 1e-9) * m;
                const double w1 = (s1.t * h + ci) / num::max(li, 1e-9) * m;
                const Vec2 normal = unit_or_zero(0.5 * (s0.point + s1.point) - 0.5 * (s0.inner03 + s1.inner03));
                bestrating.curb_segments.push_back({s0.point, s1.point, normal, u0, u1, stone, leg.kind});
                if (failed[area]) continue;
                auto vert = [](double u, double v, double r, Vec2 p) {
                    return std::array<double, 6>{u, v, r, 0.0, p.x, p.y};
                };
                auto& tris = bestrating.triangles;
                tris.push_back({{vert(u0, 0, stone, s0.point), vert(u1, 0, stone, s1.point),
                                 vert(u1, BAND, stone, s1.inner03)}, leg.kind, 2});
                tris.push_back({{vert(u0, 0, stone, s0.point), vert(u1, BAND, stone, s1.inner03),
                                 vert(u0, BAND, stone, s0.inner03)}, leg.kind, 2});
                tris.push_back({{vert(w0, 0, tile, s0.inner03), vert(w1, 0, tile, s1.inner03),
                                 vert(w1, BAND, tile, s1.inner06)}, leg.kind, 3});
                tris.push_back({{vert(w0, 0, tile, s0.inner03), vert(w1, BAND, tile, s1.inner06),
                                 vert(w0, BAND, tile, s0.inner06)}, leg.kind, 3});
            }
            cc += g;
            ci += h;
        }
    }
}

}  // namespace mirt::core::stadsgen
