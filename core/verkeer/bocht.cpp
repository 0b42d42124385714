// Junction-lane curves, the drivable-area test and the conflict table.
#include "core/verkeer/bocht.h"

#include <cmath>
#include <limits>

#include "core/base/num.h"

namespace mirt::core::verkeer {

using stadsgen::cross;
using stadsgen::distance;
using stadsgen::dot;
using stadsgen::length;

namespace {

// Handle factors of the U-turn curve, tried in order.
constexpr double U_TURN_FACTORS[] = {1.0, 0.85, 0.7, 0.55, 0.45, 0.35, 0.25};
// Lane boxes further apart than this are not compared segment by segment.
constexpr double BOX_SHORTCUT = 9.2;

double point_segment_distance(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 ab = b - a;
    const double l2 = dot(ab, ab);
    if (l2 < 1e-18) return distance(p, a);
    const double t = num::clamp(dot(p - a, ab) / l2, 0.0, 1.0);
    return distance(p, a + t * ab);
}

struct Box {
    double min_x = std::numeric_limits<double>::infinity();
    double min_y = std::numeric_limits<double>::infinity();
    double max_x = -std::numeric_limits<double>::infinity();
    double max_y = -std::numeric_limits<double>::infinity();
};

Box box_of(std::span<const Vec2> points) {
    Box b;
    for (const Vec2& p : points) {
        b.min_x = num::min(b.min_x, p.x);
        b.min_y = num::min(b.min_y, p.y);
        b.max_x = num::max(b.max_x, p.x);
        b.max_y = num::max(b.max_y, p.y);
    }
    return b;
}

double polyline_distance(std::span<const Vec2> a, std::span<const Vec2> b) {
    if (a.size() < 2 || b.size() < 2) return std::numeric_limits<double>::infinity();
    double best = std::numeric_limits<double>::infinity();
    for (std::size_t i = 1; i < a.size(); ++i) {
        for (std::size_t j = 1; j < b.size(); ++j) {
            best = num::min(best, segment_distance(a[i - 1], a[i], b[j - 1], b[j]));
        }
    }
    return best;
}

}  // namespace

// [SECTION] Curves

std::vector<Vec2> bezier_path(Vec2 p0, Vec2 d0, Vec2 p3, Vec2 d3, double h) {
    const Vec2 p1 = p0 + h * d0;
    const Vec2 p2 = p3 - h * d3;
    std::vector<Vec2> out;
    out.reserve(BEZIER_POINTS);
    for (std::size_t i = 0; i < BEZIER_POINTS; ++i) {
        if (i == 0) {
            out.push_back(p0);
            continue;
        }
        if (i + 1 == BEZIER_POINTS) {
            out.push_back(p3);
            continue;
        }
        const double t = static_cast<double>(i) / 10.0;
        const double u = 1.0 - t;
        out.push_back(u * u * u * p0 + 3.0 * u * u * t * p1 + 3.0 * u * t * t * p2 +
                      t * t * t * p3);
    }
    return out;
}

UTurn u_turn_curve(Vec2 p0, Vec2 d0, Vec2 p3, Vec2 d3, const std::function<bool(Vec2)>& test) {
    const double c = 0.67 * distance(p0, p3) + 3.0;
    UTurn out;
    for (const double f : U_TURN_FACTORS) {
        out.points = bezier_path(p0, d0, p3, d3, f * c);
        bool pass = true;
        for (std::size_t i = 1; i + 1 < out.points.size() && pass; ++i) pass = test(out.points[i]);
        if (pass) return out;
    }
    out.failed = true;
    return out;
}

Vec2 unit_or_zero(Vec2 v) {
    const double l = length(v);
    return l < 1e-12 ? Vec2{} : Vec2{v.x / l, v.y / l};
}

// [SECTION] Drivable area

bool Rijvlak::contains(Vec2 p) const {
    if (stadsgen::point_in_ring(p, main)) {
        bool in_hole = false;
        for (const Polygon& h : holes) in_hole = in_hole || stadsgen::point_in_ring(p, h);
        if (!in_hole) return true;
    }
    for (const Polygon& e : extra) {
        if (stadsgen::point_in_ring(p, e)) return true;
    }
    return false;
}

std::size_t Rijvlak::outside_count(std::span<const Vec2> path) const {
    std::size_t n = 0;
    for (std::size_t i = 1; i + 1 < path.size(); ++i) n += contains(path[i]) ? 0 : 1;
    return n;
}

// [SECTION] Conflicts

double segment_distance(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
    const Vec2 r = b - a;
    const Vec2 s = d - c;
    const double rs = cross(r, s);
    if (std::fabs(rs) > 1e-12 * num::max(length(r), 1.0) * num::max(length(s), 1.0)) {
        const Vec2 ac = c - a;
        const double t = cross(ac, s) / rs;
        const double u = cross(ac, r) / rs;
        constexpr double LO = -1e-9;
        constexpr double HI = 1.000000001;
        if (t >= LO && t <= HI && u >= LO && u <= HI) return 0.0;
    }
    return num::min(num::min(point_segment_distance(a, c, d), point_segment_distance(b, c, d)),
                    num::min(point_segment_distance(c, a, b), point_segment_distance(d, a, b)));
}

std::vector<std::vector<std::uint16_t>> conflict_table(std::span<const ConflictItem> items,
                                                       double clearance) {
    std::vector<std::vector<std::uint16_t>> out(items.size());
    std::vector<Box> boxes;
    boxes.reserve(items.size());
    for (const ConflictItem& it : items) boxes.push_back(box_of(it.points));
    for (std::size_t i = 0; i < items.size(); ++i) {
        for (std::size_t j = i + 1; j < items.size(); ++j) {
            bool conflict = false;
            if (items[i].predecessor == items[j].predecessor) {
                conflict = false;
            } else if (items[i].successor == items[j].successor) {
                conflict = true;
            } else {
                const Box& bi = boxes[i];
                const Box& bj = boxes[j];
                const double gap = num::max(num::max(bj.min_x - bi.max_x, bi.min_x - bj.max_x),
                                            num::max(bj.min_y - bi.max_y, bi.min_y - bj.max_y));
                const double dist =
                    gap > BOX_SHORTCUT ? gap : polyline_distance(items[i].points, items[j].points);
                conflict = clearance > dist;
            }
            if (conflict) {
                out[i].push_back(static_cast<std::uint16_t>(j));
                out[j].push_back(static_cast<std::uint16_t>(i));
            }
        }
    }
    return out;
}

}  // namespace mirt::core::verkeer
