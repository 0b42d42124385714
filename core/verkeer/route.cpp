// A* lane route search with lane changes, industrial discount and an avoided lane.
#include "core/verkeer/route.h"

#include <algorithm>
#include <limits>
#include <queue>

#include "core/base/num.h"
#include "core/verkeer/net.h"

namespace mirt::core::verkeer {

namespace {

struct Entry {
    double estimate;
    std::uint32_t lane;
};

// Orders the heap so that the least estimate, then the lower lane, pops first.
struct Later {
    bool operator()(const Entry& a, const Entry& b) const {
        const auto c = num::total_cmp(a.estimate, b.estimate);
        if (c != 0) return c > 0;
        return a.lane > b.lane;
    }
};

constexpr std::uint32_t NO_LANE = std::numeric_limits<std::uint32_t>::max();

}  // namespace

std::optional<std::vector<std::uint32_t>> lane_route(std::span<const Rijstrook> lanes,
                                                     std::uint32_t start, std::uint32_t goal,
                                                     std::optional<std::uint32_t> avoid,
                                                     double factor) {
    at_index(lanes, start, "lane");
    const Rijstrook& goal_lane = at_index(lanes, goal, "lane");
    if (start == goal) return std::vector<std::uint32_t>{start};

    const Vec2 target = at_index(goal_lane.points, goal_lane.points.size() / 2, "goal point");
    const double w = num::min(factor, 1.0);
    auto h = [&](std::uint32_t n) {
        return stadsgen::distance(at_index(lanes, n, "lane").points.back(), target) * w;
    };

    // Best known cost and previous lane per lane; +infinity when not reached.
    std::vector<double> g(lanes.size(), std::numeric_limits<double>::infinity());
    std::vector<std::uint32_t> previous(lanes.size(), NO_LANE);
    std::priority_queue<Entry, std::vector<Entry>, Later> heap;
    g[start] = 0.0;
    heap.push({h(start), start});
    std::uint32_t expansions = 0;

    while (!heap.empty()) {
        const std::uint32_t c = heap.top().lane;
        heap.pop();
        if (c == goal) {
            std::vector<std::uint32_t> route{goal};
            for (std::uint32_t p = previous[goal]; p != NO_LANE; p = previous[p])
                route.push_back(p);
            std::reverse(route.begin(), route.end());
            return route;
        }
        if (++expansions > MAX_ROUTE_EXPANSIONS) return std::nullopt;
        const double x = g[c];
        const Rijstrook& cur = at_index(lanes, c, "lane");
        auto relax = [&](std::uint32_t n, double m) {
            if (avoid && n == *avoid) return;
            at_index(lanes, n, "lane");
            if (x + m >= g[n] - 1e-9) return;
            g[n] = x + m;
            previous[n] = c;
            heap.push({x + m + h(n), n});
        };
        for (const std::uint32_t s : cur.successors) {
            const Rijstrook& next = at_index(lanes, s, "lane");
            relax(s, next.industrial ? next.length * factor : next.length);
        }
        if (cur.length >= LANE_CHANGE_MIN_LENGTH) {
            if (cur.inner) relax(*cur.inner, LANE_CHANGE_COST);
            if (cur.outer) relax(*cur.outer, LANE_CHANGE_COST);
        }
    }
    return std::nullopt;
}

}  // namespace mirt::core::verkeer
