// Junction geometry: arms, corner curves, corner joining along inner edges,
// and the junction builder with its boundary walk and island search.
//
// Sections: [SECTION] Arms, [SECTION] Corner curves, [SECTION] Corner table,
// [SECTION] Joining corners, [SECTION] Junction
#include "core/stadsgen/kruispunt.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <set>
#include <string>

#include "core/base/num.h"
#include "core/base/panic.h"

namespace mirt::core::stadsgen {

namespace {

constexpr double PI = std::numbers::pi;
constexpr double TWO_PI = 2.0 * std::numbers::pi;
// 8 degrees: the largest step between sampled arc points.
constexpr double ARC_STEP = 0.13962634015954636;
// Points nearer than this are the same point.
constexpr double SAME_POINT = 1e-6;
// A boundary walk that has not closed stops after this many corners.
constexpr std::size_t MAX_CORNERS = 65;

bool contains_node(std::span<const std::uint32_t> nodes, std::uint32_t n) {
    return std::find(nodes.begin(), nodes.end(), n) != nodes.end();
}

std::uint32_t far_end(const GraafEdge& e, std::uint32_t node) {
    return e.from == node ? e.to : e.from;
}

const GraafEdge& edge_of(const Graaf& graaf, std::uint32_t id) {
    if (id >= graaf.edges.size()) mirt::panic("stadsgen: junction arm on an unknown edge");
    return graaf.edges[id];
}

// Appends p unless it is the same point as the list's last one.
void push_distinct(std::vector<Vec2>& out, Vec2 p) {
    if (out.empty() || !(distance(out.back(), p) < SAME_POINT)) out.push_back(p);
}

}  // namespace

// [SECTION] Arms

Kruispunt::Arms Kruispunt::collect_arms(const Graaf& graaf, std::span<const std::uint32_t> nodes) {
    Arms out;
    for (const std::uint32_t n : nodes) {
        const Vec2 origin = graaf.pos(n);
        for (const std::uint32_t id : graaf.edges_at(n)) {
            const GraafEdge& e = graaf.edges[id];
            const std::uint32_t f = far_end(e, n);
            if (contains_node(nodes, f)) {
                if (std::find(out.inner_edges.begin(), out.inner_edges.end(), id) ==
                    out.inner_edges.end()) {
                    out.inner_edges.push_back(id);
                }
                continue;
            }
            KruispuntArm arm;
            arm.origin = origin;
            const Vec2 v = graaf.pos(f) - origin;
            arm.length = length(v);
            arm.dir = arm.length < 1e-12 ? Vec2{} : Vec2{v.x / arm.length, v.y / arm.length};
            arm.edge = e.id;
            arm.node = n;
            arm.road_class = e.road_class;

            // Widths measured on the planet are wider in the gnomonic plane.
            double stretch = 1.0;
            const double rho = length(origin);
            if (graaf.projected && !(rho < 1e-9)) {
                const double r = graaf.frame.radius;
                const double g = 1.0 + rho * rho / (r * r);
                const Vec2 ev = graaf.pos(e.to) - graaf.pos(e.from);
                const double el = length(ev);
                const Vec2 u = el < 1e-12 ? Vec2{} : Vec2{ev.x / el, ev.y / el};
                const double across = num::clamp((origin.y * u.x - origin.x * u.y) / rho, -1.0, 1.0);
                const double sg = std::sqrt(g);
                stretch = std::sqrt((1.0 - across * across) * (sg * sg) + (g * across) * (g * across));
            }
            arm.profile = e.profile.scaled(stretch);
            out.arms.push_back(arm);
        }
    }

    Vec2 centre;
    for (const std::uint32_t n : nodes) centre = centre + graaf.pos(n);
    if (!nodes.empty()) centre = (1.0 / static_cast<double>(nodes.size())) * centre;

    std::vector<std::pair<double, KruispuntArm>> keyed;
    keyed.reserve(out.arms.size());
    for (const KruispuntArm& a : out.arms) {
        keyed.emplace_back(angle_of(a.origin + 10000.0 * a.dir - centre), a);
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& x, const auto& y) {
        const auto c = num::total_cmp(x.first, y.first);
        if (c != 0) return c < 0;
        return x.second.edge < y.second.edge;
    });
    for (std::size_t i = 0; i < keyed.size(); ++i) out.arms[i] = keyed[i].second;
    std::sort(out.inner_edges.begin(), out.inner_edges.end());
    return out;
}

// [SECTION] Corner curves

std::vector<Vec2> sample_arc(Vec2 c, Vec2 p, Vec2 q, bool counter_clockwise) {
    const double theta = angle_of(p - c);
    double h = angle_of(q - c) - theta;
    if (counter_clockwise) {
        while (h <= 0.0) h += TWO_PI;
    } else {
        while (h >= 0.0) h -= TWO_PI;
    }
    const auto n = num::sat_cast<std::size_t>(std::ceil(std::fabs(h) / ARC_STEP));
    const double steps = static_cast<double>(std::max<std::size_t>(n, 1));
    const double r0 = distance(c, p);
    const double r1 = distance(c, q);
    std::vector<Vec2> out;
    for (std::size_t i = 1; i < n; ++i) {
        const double f = static_cast<double>(i);
        const double phi = theta + h * f / steps;
        const double r = r0 + (r1 - r0) * f / steps;
        out.push_back(c + r * Vec2{std::cos(phi), std::sin(phi)});
    }
    return out;
}

CornerCurve corner_curve(const KruispuntArm& a, const KruispuntArm& b, double off_a, double off_b,
                         double radius, double angle, bool curb) {
    CornerCurve k;
    // a's left edge line and b's right edge line.
    const Vec2 pa = a.origin + off_a * left(a.dir);
    const Vec2 pb = b.origin + off_b * right(b.dir);
    const double turn = cross(a.dir, b.dir);

    if (angle < PI - 0.001 && std::fabs(turn) >= 1e-12) {
        // Fillet: an arc tangent to both edge lines, bulging into the junction.
        const Vec2 x = pa + (cross(pb - pa, b.dir) / turn) * a.dir;
        const double i = dot(x - a.origin, a.dir);
        const double j = dot(x - b.origin, b.dir);
        const double l = radius / std::tan(angle / 2.0);
        const Vec2 ta = x + l * a.dir;
        const Vec2 tb = x + l * b.dir;
        k.points.push_back(ta);
        if (radius > 1e-6) {
            const Vec2 centre = ta + radius * left(a.dir);
            const std::vector<Vec2> arc = sample_arc(centre, ta, tb, false);
            k.points.insert(k.points.end(), arc.begin(), arc.end());
            k.start_angle = angle_of(ta - centre);
            k.sweep = angle_of(tb - centre) - k.start_angle;
            while (k.sweep >= 0.0) k.sweep -= TWO_PI;
            k.radius = distance(ta, centre);
            k.centre = centre;
            k.has_arc = true;
        }
        k.points.push_back(tb);
        k.cut_a = i + l;
        k.cut_b = j + l;
        return k;
    }

    const double width_step = std::fabs(off_a - off_b);
    if (curb && angle >= PI - 0.001 && angle < PI + 0.35 && width_step > 0.05) {
        // Taper between carriageways of different widths, along the wider arm.
        const double l = num::min(num::min(a.length, b.length) / 3.0, 3.0 * width_step);
        const double la = off_a > off_b ? l : 0.0;
        const double lb = off_a > off_b ? 0.0 : l;
        k.points = {pa + la * a.dir, pb + lb * b.dir};
        k.cut_a = la;
        k.cut_b = lb;
        return k;
    }

    // Reflex arc round the node, or a straight link.
    k.points.push_back(pa);
    if (angle > PI + 0.001) {
        const std::vector<Vec2> arc = sample_arc(a.origin, pa, pb, true);
        k.points.insert(k.points.end(), arc.begin(), arc.end());
        k.centre = a.origin;
        k.start_angle = angle_of(pa - a.origin);
        k.sweep = angle_of(pb - a.origin) - k.start_angle;
        while (k.sweep <= 0.0) k.sweep += TWO_PI;
        k.radius = distance(pa, a.origin);
        k.has_arc = k.radius > 1e-6;
    }
    if (distance(pa, pb) > 1e-9) k.points.push_back(pb);
    k.cut_a = 0.0;
    k.cut_b = 0.0;
    return k;
}

// [SECTION] Corner table

JunctionCornerTable JunctionCornerTable::build(const Graaf& graaf,
                                               std::span<const std::uint32_t> nodes,
                                               double radius_scale) {
    JunctionCornerTable table;
    for (const std::uint32_t n : nodes) {
        Entry entry;
        const std::uint32_t single[] = {n};
        entry.arms = Kruispunt::collect_arms(graaf, single).arms;
        const std::size_t k = entry.arms.size();
        for (std::size_t i = 0; i < k; ++i) {
            const KruispuntArm& a = entry.arms[i];
            const KruispuntArm& b = entry.arms[(i + 1) % k];
            double angle = TWO_PI;
            if (k != 1) {
                angle = angle_of(b.dir) - angle_of(a.dir);
                while (angle <= 1e-9) angle += TWO_PI;
            }
            const double radius =
                num::min(num::min(a.profile.corner_reach, b.profile.corner_reach) * radius_scale,
                         num::min(a.length, b.length) / 3.0);
            entry.curb.push_back(
                corner_curve(a, b, a.half_width(), b.half_width(), radius, angle, true));
            entry.sidewalk.push_back(corner_curve(a, b, a.half_width() + a.profile.side_allowance,
                                                  b.half_width() + b.profile.side_allowance, 0.0,
                                                  angle, false));
        }
        table.entries.insert_or_assign(n, std::move(entry));
    }
    return table;
}

const JunctionCornerTable::Entry& JunctionCornerTable::entry(std::uint32_t node) const {
    const auto it = entries.find(node);
    if (it == entries.end()) {
        mirt::panic("stadsgen: node " + std::to_string(node) + " is not in the junction");
    }
    return it->second;
}

const CornerCurve& JunctionCornerTable::corner(bool curb, std::uint32_t node,
                                               std::size_t arm) const {
    const Entry& e = entry(node);
    if (arm >= e.arms.size()) mirt::panic("stadsgen: corner index beyond the node's arms");
    return curb ? e.curb[arm] : e.sidewalk[arm];
}

// [SECTION] Joining corners

JoinedCorners join_corners(const JunctionCornerTable& table, std::span<const CornerStep> steps,
                           bool curb) {
    JoinedCorners out;
    if (steps.empty()) return out;
    const CornerCurve& first = table.corner(curb, steps[0].first, steps[0].second);
    out.points = first.points;
    out.cut_first = first.cut_a;
    out.cut_last = first.cut_b;
    // The current run: where it starts in the point list, and its arm.
    std::size_t s = 0;
    const KruispuntArm* run_arm = &table.entry(steps[0].first).arms[steps[0].second];

    for (std::size_t idx = 1; idx < steps.size(); ++idx) {
        const auto [q, c] = steps[idx];
        const auto [p, b] = steps[idx - 1];
        const CornerCurve& k = table.corner(curb, q, c);
        const auto& prev_arms = table.entry(p).arms;
        const double inner_length = prev_arms[(b + 1) % prev_arms.size()].length;

        if (!(out.cut_last + k.cut_a > inner_length - 1e-6)) {
            // No overlap along the inner edge: a new run.
            s = out.points.size();
            run_arm = &table.entry(q).arms[c];
            out.points.insert(out.points.end(), k.points.begin(), k.points.end());
            out.cut_last = k.cut_b;
            continue;
        }

        const auto& q_arms = table.entry(q).arms;
        const KruispuntArm& g_arm = q_arms[(c + 1) % q_arms.size()];
        const Vec2 g = g_arm.dir;
        const Vec2 u = run_arm->dir;
        if (k.points.empty() || s >= out.points.size()) {
            mirt::panic("stadsgen: corner without points in a junction walk");
        }
        const Vec2 n = k.points.back();
        const Vec2 h = out.points[s];
        const double x = cross(u, g);
        if (std::fabs(x) > 0.17) {
            // The meeting point of the run's start line and the corner's end line.
            const Vec2 meet = h + (cross(n - h, g) / x) * u;
            const double reach = 3.0 * distance(h, n) + 10.0;
            if (reach > num::min(distance(meet, h), distance(meet, n))) {
                out.points.resize(!(dot(meet - h, u) > 1e-6) ? s + 1 : s);
                out.points.push_back(meet);
                if (dot(n - meet, g) > 1e-6) out.points.push_back(n);
                if (s == 0) out.cut_first = num::max(out.cut_first, dot(meet - run_arm->origin, u));
                out.cut_last = num::max(k.cut_b, dot(meet - g_arm.origin, g));
            } else {
                out.points.insert(out.points.end(), k.points.begin(), k.points.end());
                out.cut_last = k.cut_b;
            }
        } else {
            // Nearly parallel: join the run's start straight to the corner's end.
            out.points.resize(s + 1);
            out.points.push_back(n);
            out.cut_last = k.cut_b;
        }
    }
    return out;
}

// [SECTION] Junction

bool Kruispunt::leads_out(const Graaf& graaf, const JunctionCornerTable& table, std::uint32_t node,
                          std::size_t i) {
    const auto& arms = table.entry(node).arms;
    if (arms.empty()) mirt::panic("stadsgen: junction node without arms");
    const GraafEdge& e = edge_of(graaf, arms[i % arms.size()].edge);
    return !table.entries.contains(far_end(e, node));
}

CornerStep Kruispunt::cross_over(const Graaf& graaf, const JunctionCornerTable& table,
                                 std::uint32_t node, std::size_t a) {
    const auto& arms = table.entry(node).arms;
    if (arms.empty()) mirt::panic("stadsgen: junction node without arms");
    const std::uint32_t e = arms[(a + 1) % arms.size()].edge;
    const std::uint32_t f = far_end(edge_of(graaf, e), node);
    const auto& far_arms = table.entry(f).arms;
    for (std::size_t i = 0; i < far_arms.size(); ++i) {
        if (far_arms[i].edge == e) return {f, i};
    }
    mirt::panic("arm aan de overkant");
}

JunctionKind Kruispunt::junction_kind(std::span<const RoadClass> classes, bool multi_node) {
    const std::size_t n = classes.size();
    if (n <= 1) return 1;
    if (n == 2) return 0;
    std::vector<RoadClass> town;
    bool any_path = false;
    for (const RoadClass c : classes) {
        if (c >= RoadClass::Local) town.push_back(c);
        if (c == RoadClass::Path) any_path = true;
    }
    const std::size_t m = town.size();
    if (m == 0) return 4;
    if (m <= 2) return any_path ? 3 : 2;
    std::stable_sort(town.begin(), town.end(), [](RoadClass x, RoadClass y) { return x > y; });
    const RoadClass highest = town[0];
    const RoadClass second = town[1];
    if (highest == RoadClass::Highway && second >= RoadClass::Avenue) return 8;
    if (m >= 5 && !multi_node) return 7;
    if (highest >= RoadClass::Avenue) return 6;
    if (highest == RoadClass::Street) return 5;
    return 4;
}

std::vector<Vec2> Kruispunt::corner_line(std::span<const KruispuntArm> arms, std::size_t i,
                                         std::size_t j, std::span<const Vec2> points, double off_a,
                                         double off_b, double cut_i, double cut_j) {
    const KruispuntArm& a = arms[i];
    const KruispuntArm& b = arms[j];
    std::vector<Vec2> out;
    out.push_back(a.origin + cut_i * a.dir + off_a * left(a.dir));
    for (const Vec2& p : points) push_distinct(out, p);
    push_distinct(out, b.origin + cut_j * b.dir + off_b * right(b.dir));
    return out;
}

namespace {

// One corner of the boundary walk: the steps round the group between arm a
// and arm b.
struct WalkCorner {
    std::vector<CornerStep> steps;
    KruispuntArm a;
    KruispuntArm b;
};

bool all_inside(std::span<const Vec2> points, std::span<const Vec2> ring) {
    for (const Vec2& p : points) {
        if (!point_in_ring(p, ring)) return false;
    }
    return true;
}

}  // namespace

Kruispunt Kruispunt::build(const Graaf& graaf, std::span<const std::uint32_t> nodes,
                           double radius_scale) {
    if (nodes.empty()) mirt::panic("stadsgen: junction without nodes");
    Kruispunt k;
    const JunctionCornerTable table = JunctionCornerTable::build(graaf, nodes, radius_scale);
    k.inner_edges = collect_arms(graaf, nodes).inner_edges;

    auto out_of = [&](std::uint32_t node, std::size_t i) {
        return leads_out(graaf, table, node, i);
    };
    auto over = [&](CornerStep st) { return cross_over(graaf, table, st.first, st.second); };

    // Boundary walk: corners between consecutive outward arms.
    std::set<CornerStep> visited;
    std::vector<WalkCorner> corners;
    std::optional<CornerStep> start;
    for (const std::uint32_t n : nodes) {
        const std::size_t count = table.entry(n).arms.size();
        for (std::size_t i = 0; i < count && !start; ++i) {
            if (out_of(n, i)) start = CornerStep{n, i};
        }
        if (start) break;
    }
    if (start) {
        CornerStep at = *start;
        while (true) {
            WalkCorner corner;
            corner.a = table.entry(at.first).arms[at.second];
            corner.steps.push_back(at);
            visited.insert(at);
            while (!out_of(at.first, at.second + 1)) {
                at = over(at);
                if (visited.contains(at)) break;
                visited.insert(at);
                corner.steps.push_back(at);
            }
            const auto& arms = table.entry(at.first).arms;
            corner.b = arms[(at.second + 1) % arms.size()];
            corners.push_back(std::move(corner));
            at.second = (at.second + 1) % arms.size();
            if (at == *start || corners.size() == MAX_CORNERS) break;
        }
    }
    const std::size_t count = corners.size();
    std::vector<std::size_t> next(count, 0);
    for (const WalkCorner& c : corners) k.arms.push_back(c.a);
    for (std::size_t i = 0; i < count; ++i) {
        for (std::size_t j = 0; j < count; ++j) {
            if (k.arms[j].edge == corners[i].b.edge && k.arms[j].node == corners[i].b.node) {
                next[i] = j;
                break;
            }
        }
    }

    // Setbacks from the joined corners.
    k.setbacks.assign(count, 0.0);
    k.sidewalk_setbacks.assign(count, SidewalkSetback{});
    std::vector<JoinedCorners> curb_lines(count);
    std::vector<JoinedCorners> side_lines(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t j = next[i];
        curb_lines[i] = join_corners(table, corners[i].steps, true);
        side_lines[i] = join_corners(table, corners[i].steps, false);
        k.setbacks[i] = num::max(k.setbacks[i], curb_lines[i].cut_first);
        k.setbacks[j] = num::max(k.setbacks[j], curb_lines[i].cut_last);
        k.sidewalk_setbacks[i].left = side_lines[i].cut_first;
        k.sidewalk_setbacks[j].right = side_lines[i].cut_last;
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (!(k.setbacks[i] > 0.0)) k.setbacks[i] = 0.0;
        k.sidewalk_setbacks[i].left = num::max(k.sidewalk_setbacks[i].left, k.setbacks[i]);
        k.sidewalk_setbacks[i].right = num::max(k.sidewalk_setbacks[i].right, k.setbacks[i]);
    }

    // Outline and corner sidewalks.
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t j = next[i];
        const KruispuntArm& a = k.arms[i];
        const KruispuntArm& b = k.arms[j];
        const std::vector<Vec2> curb_line =
            corner_line(k.arms, i, j, curb_lines[i].points, a.half_width(), b.half_width(),
                        k.setbacks[i], k.setbacks[j]);
        push_distinct(k.outline, a.origin + k.setbacks[i] * a.dir + a.half_width() * right(a.dir));
        for (std::size_t p = 0; p + 1 < curb_line.size(); ++p) push_distinct(k.outline, curb_line[p]);

        std::vector<Vec2> outer =
            corner_line(k.arms, i, j, side_lines[i].points,
                        a.half_width() + a.profile.side_allowance,
                        b.half_width() + b.profile.side_allowance,
                        k.sidewalk_setbacks[i].left, k.sidewalk_setbacks[j].right);
        Polygon sidewalk = curb_line;
        sidewalk.insert(sidewalk.end(), outer.rbegin(), outer.rend());
        if (std::fabs(signed_area(sidewalk)) > 0.001) {
            k.corner_sidewalks.push_back(std::move(sidewalk));
            k.corner_curb_counts.push_back(curb_line.size());
        } else {
            k.corner_sidewalks.emplace_back();
            k.corner_curb_counts.push_back(0);
        }
        k.corner_outer_lines.push_back(std::move(outer));
        k.corner_next_arm.push_back(j);
    }
    if (k.outline.size() >= 3 && distance(k.outline.front(), k.outline.back()) < SAME_POINT) {
        k.outline.pop_back();
    }
    if (std::fabs(signed_area(k.outline)) < 0.001) k.outline.clear();

    // Islands: rings of inner edges that no outward arm breaks.
    for (const std::uint32_t n : nodes) {
        const std::size_t arm_count = table.entry(n).arms.size();
        for (std::size_t a = 0; a < arm_count; ++a) {
            const CornerStep first{n, a};
            if (visited.contains(first) || out_of(n, a) || out_of(n, a + 1)) continue;
            std::vector<CornerStep> steps{first};
            visited.insert(first);
            CornerStep at = over(first);
            bool closed = false;
            while (true) {
                if (visited.contains(at)) {
                    closed = true;
                    break;
                }
                visited.insert(at);
                steps.push_back(at);
                if (out_of(at.first, at.second + 1)) break;
                at = over(at);
            }
            if (!closed) continue;
            const Polygon curb_ring = join_corners(table, steps, true).points;
            Polygon inner = join_corners(table, steps, false).points;
            Polygon positions;
            for (const CornerStep& st : steps) positions.push_back(graaf.pos(st.first));
            const double area_p = signed_area(positions);
            const double area_c = signed_area(curb_ring);
            const double area_s = signed_area(inner);
            // NaN never compares equal, so a NaN area drops the island.
            if (!(num::signum(area_p) == num::signum(area_c)) || !all_inside(curb_ring, positions) ||
                !(std::fabs(area_c) > 0.001)) {
                continue;
            }
            const bool inner_ok = std::fabs(area_s) > 0.001 &&
                                  num::signum(area_s) == num::signum(area_c) &&
                                  std::fabs(area_s) < std::fabs(area_c) &&
                                  all_inside(inner, curb_ring);
            if (!inner_ok) inner.clear();
            k.islands.push_back({curb_ring, std::move(inner)});
        }
    }

    // Kind and crossing flags.
    std::vector<RoadClass> classes;
    for (const KruispuntArm& a : k.arms) classes.push_back(a.road_class);
    k.kind = junction_kind(classes, nodes.size() >= 2);
    k.crossings.assign(count, 0);
    if (k.kind == 5 || k.kind == 6 || k.kind == 7) {
        for (std::size_t i = 0; i < count; ++i) {
            const RoadClass c = k.arms[i].road_class;
            k.crossings[i] = c >= RoadClass::Local && c <= RoadClass::Avenue;
        }
    } else if (k.kind == 3) {
        for (std::size_t i = 0; i < count; ++i) {
            if (k.arms[i].road_class >= RoadClass::Local) {
                k.crossings[i] = 1;
                break;
            }
        }
    }

    // Markers beside the crossings; the crossing band is 4 m long.
    for (std::size_t i = 0; i < count; ++i) {
        if (!k.crossings[i]) continue;
        const KruispuntArm& a = k.arms[i];
        const Vec2 o = a.origin;
        const Vec2 d = a.dir;
        const double w = a.profile.carriageway;
        const double h = w / 2.0;
        const double s = k.setbacks[i];
        auto marker = [&](Vec2 p, Vec2 facing, std::uint8_t type) {
            k.markers.push_back({p.x, p.y, facing.x, facing.y, a.edge, type});
        };
        const Vec2 back{-d.x, -d.y};
        marker(o + (s + 4.0 + 0.6) * d + (w / 4.0) * left(d), back, 2);
        if (k.kind == 6) {
            const std::uint8_t post = a.road_class >= RoadClass::Avenue ? 1 : 0;
            marker(o + (s + 4.0 + 1.0) * d + (h + 0.8) * left(d), back, post);
            marker(o + (s - 0.4) * d + (h + 0.6) * right(d), left(d), 3);
        }
    }

    // Distinct curb arcs of every group node.
    for (const std::uint32_t n : nodes) {
        for (const CornerCurve& c : table.entry(n).curb) {
            if (!c.has_arc) continue;
            const CornerArc arc{c.centre.x, c.centre.y, c.radius, c.start_angle, c.sweep};
            const bool seen = std::any_of(k.arcs.begin(), k.arcs.end(), [&](const CornerArc& x) {
                return x.centre_x == arc.centre_x && x.centre_y == arc.centre_y &&
                       x.radius == arc.radius && x.start_angle == arc.start_angle &&
                       x.sweep == arc.sweep;
            });
            if (!seen) k.arcs.push_back(arc);
        }
    }

    k.key_node = nodes[0];
    k.nodes.assign(nodes.begin(), nodes.end());
    return k;
}

}  // namespace mirt::core::stadsgen
