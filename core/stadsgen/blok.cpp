// Face tracing of the street graph and the block outlines built from it.
#include "core/stadsgen/blok.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "core/base/num.h"
#include "core/base/panic.h"

namespace mirt::core::stadsgen {

namespace {

constexpr double SAME_POINT = 1e-6;
constexpr double MIN_FACE_AREA = 1e-6;
constexpr double MIN_BLOCK_AREA = 1.0;

struct Turn {
    double angle = 0.0;
    std::uint32_t edge = 0;
    std::uint8_t forward = 0;
};

std::uint64_t half_key(std::uint32_t edge, std::uint8_t forward) {
    return (static_cast<std::uint64_t>(edge) << 1) | forward;
}

std::uint64_t pair_key(std::uint32_t a, std::uint32_t b) {
    return (static_cast<std::uint64_t>(a) << 32) | b;
}

}  // namespace

std::vector<GraafFace> trace_faces(const Graaf& graaf) {
    // Rotation list per node: the half-edges leaving it by angle.
    std::vector<std::vector<Turn>> rotation(graaf.nodes.size());
    for (const GraafEdge& e : graaf.edges) {
        if (e.alive != 1) continue;
        const Vec2 a = graaf.pos(e.from);
        const Vec2 b = graaf.pos(e.to);
        rotation[e.from].push_back({std::atan2(b.y - a.y, b.x - a.x), e.id, 1});
        rotation[e.to].push_back({std::atan2(a.y - b.y, a.x - b.x), e.id, 0});
    }
    for (std::vector<Turn>& list : rotation) {
        std::stable_sort(list.begin(), list.end(), [](const Turn& p, const Turn& q) {
            const auto o = num::total_cmp(p.angle, q.angle);
            if (o != 0) return o < 0;
            return p.edge < q.edge;
        });
    }

    const std::size_t cap = 4 * graaf.edges.size() + 5;
    std::vector<std::uint8_t> visited(2 * graaf.edges.size(), 0);
    std::vector<GraafFace> faces;
    for (const GraafEdge& start_edge : graaf.edges) {
        if (start_edge.alive != 1) continue;
        for (std::uint8_t start_fwd = 0; start_fwd < 2; ++start_fwd) {
            if (visited[half_key(start_edge.id, start_fwd)]) continue;
            GraafFace face;
            std::uint32_t edge = start_edge.id;
            std::uint8_t fwd = start_fwd;
            while (true) {
                visited[half_key(edge, fwd)] = 1;
                face.half_edges.emplace_back(edge, fwd);
                if (face.half_edges.size() >= cap) break;
                const GraafEdge& e = graaf.edges[edge];
                const std::uint32_t v = fwd == 1 ? e.to : e.from;
                const std::vector<Turn>& list = rotation[v];
                std::size_t back = list.size();
                for (std::size_t k = 0; k < list.size(); ++k) {
                    if (list[k].edge == edge && list[k].forward != fwd) {
                        back = k;
                        break;
                    }
                }
                if (back == list.size()) mirt::panic("terugweg ontbreekt");
                const Turn& next = list[back == 0 ? list.size() - 1 : back - 1];
                if (next.edge == start_edge.id && next.forward == start_fwd) break;
                edge = next.edge;
                fwd = next.forward;
            }
            for (const auto& [he, f] : face.half_edges) {
                const GraafEdge& e = graaf.edges[he];
                const std::uint32_t u = f == 1 ? e.from : e.to;
                face.nodes.push_back(u);
                face.points.push_back(graaf.pos(u));
            }
            double sum = 0.0;
            const std::size_t n = face.points.size();
            for (std::size_t i = 0; i < n; ++i) {
                const Vec2 a = face.points[i];
                const Vec2 b = face.points[(i + 1) % n];
                sum += a.x * b.y - b.x * a.y;
            }
            face.area = 0.5 * sum;
            faces.push_back(std::move(face));
        }
    }
    return faces;
}

std::vector<GraafFace> bounded_faces(const Graaf& graaf) {
    std::vector<GraafFace> out;
    for (GraafFace& f : trace_faces(graaf)) {
        if (f.area > MIN_FACE_AREA) out.push_back(std::move(f));
    }
    return out;
}

namespace {

// Whether both ends of the side lie on the arm's corridor line: the right
// one (sign 1) or the left one (sign -1).
bool on_corridor_line(const KruispuntArm& arm, Vec2 a, Vec2 b, double sign) {
    const double w = arm.profile.corridor_half_width();
    const auto on = [&](Vec2 x) { return std::fabs(sign * cross(x - arm.origin, arm.dir) - w) < SAME_POINT; };
    return on(a) && on(b);
}

}  // namespace

std::vector<Blok> build_blocks(const Graaf& graaf, std::span<const Kruispunt> kruispunten, bool outer) {
    std::unordered_map<std::uint32_t, std::size_t> junction_of;
    std::unordered_map<std::uint64_t, std::pair<std::size_t, std::size_t>> arm_of;
    for (std::size_t j = 0; j < kruispunten.size(); ++j) {
        for (const std::uint32_t n : kruispunten[j].nodes) junction_of[n] = j;
        for (std::size_t a = 0; a < kruispunten[j].arms.size(); ++a) {
            const KruispuntArm& arm = kruispunten[j].arms[a];
            arm_of[pair_key(arm.node, arm.edge)] = {j, a};
        }
    }
    const auto same_junction = [&](std::uint32_t u, std::uint32_t v) {
        const auto iu = junction_of.find(u);
        const auto iv = junction_of.find(v);
        return iu != junction_of.end() && iv != junction_of.end() && iu->second == iv->second;
    };

    std::vector<Blok> blocks;
    for (const GraafFace& face : trace_faces(graaf)) {
        const bool keep = outer ? (face.area < -MIN_FACE_AREA || std::fabs(face.area) <= MIN_FACE_AREA)
                                : face.area > MIN_FACE_AREA;
        if (!keep) continue;
        Blok b;
        std::optional<std::uint32_t> first_edge;
        for (const auto& [edge, fwd] : face.half_edges) {
            const GraafEdge& e = graaf.edges[edge];
            const std::uint32_t u = fwd == 1 ? e.from : e.to;
            const std::uint32_t v = fwd == 1 ? e.to : e.from;
            if (same_junction(u, v)) continue;
            if (!first_edge) first_edge = edge;
            const auto arm_it = arm_of.find(pair_key(v, edge));
            if (arm_it == arm_of.end()) continue;
            const auto [ji, bi] = arm_it->second;
            const Kruispunt& k = kruispunten[ji];
            std::size_t m = k.corner_next_arm.size();
            for (std::size_t c = 0; c < k.corner_next_arm.size(); ++c) {
                if (k.corner_next_arm[c] == bi) {
                    m = c;
                    break;
                }
            }
            if (m == k.corner_next_arm.size() || m >= k.corner_outer_lines.size() || m >= k.arms.size() ||
                bi >= k.arms.size()) {
                continue;
            }

            const std::size_t l = b.outline.size();
            const std::vector<Vec2>& line = k.corner_outer_lines[m];
            for (auto it = line.rbegin(); it != line.rend(); ++it) {
                if (!b.outline.empty() && distance(b.outline.back(), *it) < SAME_POINT) continue;
                b.outline.push_back(*it);
                b.side_edges.push_back(std::nullopt);
            }
            const KruispuntArm& arm_b = k.arms[bi];
            const KruispuntArm& arm_m = k.arms[m];
            for (std::size_t i = std::max<std::size_t>(l, 1); i < b.outline.size(); ++i) {
                const Vec2 p = b.outline[i - 1];
                const Vec2 q = b.outline[i];
                if (on_corridor_line(arm_b, p, q, 1.0)) {
                    b.side_edges[i - 1] = arm_b.edge;
                } else if (on_corridor_line(arm_m, p, q, -1.0)) {
                    b.side_edges[i - 1] = arm_m.edge;
                }
            }
            if (l > 0) b.side_edges[l - 1] = edge;
        }
        if (b.outline.size() < 3) continue;
        if (distance(b.outline.back(), b.outline.front()) < SAME_POINT) {
            b.outline.pop_back();
            b.side_edges.pop_back();
        }
        if (first_edge && !b.side_edges.back()) b.side_edges.back() = *first_edge;
        b.area = signed_area(b.outline);
        if (!outer && !(b.area > MIN_BLOCK_AREA && polygon_is_simple(b.outline))) continue;
        blocks.push_back(std::move(b));
    }
    if (outer) return blocks;

    for (const Kruispunt& k : kruispunten) {
        for (const JunctionIsland& island : k.islands) {
            Polygon ring = island.inner_ring;
            if (ring.size() < 3) continue;
            if (signed_area(ring) < 0.0) std::reverse(ring.begin(), ring.end());
            const double area = signed_area(ring);
            if (!(area > MIN_BLOCK_AREA) || !polygon_is_simple(ring)) continue;
            Blok b;
            b.side_edges.assign(ring.size(), std::nullopt);
            b.outline = std::move(ring);
            b.area = area;
            b.island = true;
            blocks.push_back(std::move(b));
        }
    }
    return blocks;
}

bool polygon_is_simple(std::span<const Vec2> p) {
    const std::size_t n = p.size();
    if (n < 4) return true;
    for (std::size_t i = 0; i + 2 < n; ++i) {
        const Vec2 a0 = p[i];
        const Vec2 a = p[i + 1] - a0;
        for (std::size_t j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1) continue;
            const Vec2 b0 = p[j];
            const Vec2 b = p[(j + 1) % n] - b0;
            const double den = cross(a, b);
            if (std::fabs(den) < std::max(length(a), 1.0) * std::max(length(b), 1.0) * 1e-12) continue;
            const Vec2 d = b0 - a0;
            double t = cross(d, b) / den;
            double s = cross(d, a) / den;
            const auto in = [](double x) { return x >= -1e-9 && x <= 1.000000001; };
            if (!in(t) || !in(s)) continue;
            t = std::clamp(t, 0.0, 1.0);
            s = std::clamp(s, 0.0, 1.0);
            if (t > 1e-7 && t < 0.9999999 && s > 1e-7 && s < 0.9999999) return false;
        }
    }
    return true;
}

}  // namespace mirt::core::stadsgen
