// Lots cut from closed blocks and laid along the outside of the network.
#include "core/stadsgen/kavel.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace mirt::core::stadsgen {

namespace {

constexpr double TWO_DEGREES = 0.03490658503988659;
constexpr double SHORT_SIDE = 0.5;
constexpr double SAME = 1e-9;
constexpr double MIN_LOT_AREA = 0.001;
constexpr double CUT_END_GAP = 0.5;

using SideEdges = std::vector<std::optional<std::uint32_t>>;

double turn_at(Vec2 a, Vec2 b, Vec2 c) {
    const Vec2 p = b - a;
    const Vec2 q = c - b;
    return std::atan2(cross(p, q), dot(p, q));
}

Vec2 unit(Vec2 v) {
    const double l = length(v);
    return l > 0.0 ? (1.0 / l) * v : Vec2{};
}

std::optional<RoadClass> side_class(const Graaf& g, const std::optional<std::uint32_t>& edge) {
    if (!edge || *edge >= g.edges.size()) return std::nullopt;
    return g.edges[*edge].road_class;
}

double side_allowance(const Graaf& g, const std::optional<std::uint32_t>& edge) {
    if (!edge || *edge >= g.edges.size()) return 0.0;
    return g.edges[*edge].profile.side_allowance;
}

// Cosine between the side direction u and the radial direction at m.
double along_cos(Vec2 m, Vec2 u) {
    const double l = length(m);
    return l < 1e-9 ? 0.0 : dot(m, u) / l;
}

// Cosine between the radial direction at m and the side's perpendicular.
double across_cos(Vec2 m, Vec2 u) {
    const double l = length(m);
    return l < 1e-9 ? 0.0 : (m.y * u.x - m.x * u.y) / l;
}

void push_merged(std::vector<Vec2>& pts, Vec2 p) {
    if (!pts.empty() && distance(pts.back(), p) < SAME) return;
    pts.push_back(p);
}

// Lots on one run: at least 1 (a negative or not-a-number count counts as
// 0), at most a million so that absurd widths cannot exhaust memory.
constexpr double MAX_LOTS_PER_RUN = 1e6;

// Round half away from zero (or down when `floor`).
std::size_t lot_count(double x, bool floor) {
    const double r = floor ? std::floor(x) : std::round(x);
    if (!(r >= 1.0)) return 1;
    if (r > MAX_LOTS_PER_RUN) return static_cast<std::size_t>(MAX_LOTS_PER_RUN);
    return static_cast<std::size_t>(r);
}

// The gevel: the longest frontage segment on an edge with a positive side
// allowance, else the longest of all, the later one on a tie.
void set_gevel(const Graaf& g, Kavel& lot) {
    const FrontSegment* best = nullptr;
    double best_len = -1.0;
    for (const FrontSegment& f : lot.frontage) {
        if (!(side_allowance(g, f.edge) > 0.0)) continue;
        const double l = distance(f.start, f.end);
        if (l >= best_len) {
            best = &f;
            best_len = l;
        }
    }
    if (!best) {
        for (const FrontSegment& f : lot.frontage) {
            const double l = distance(f.start, f.end);
            if (l >= best_len) {
                best = &f;
                best_len = l;
            }
        }
    }
    const Vec2 d = best->end - best->start;
    const double l = length(d);
    lot.gevel_anchor = 0.5 * (best->start + best->end);
    lot.gevel_normal = l < 1e-12 ? Vec2{0.0, -0.0} : Vec2{d.y / l, -d.x / l};
}

// The block's outline and side edges, simplified.
std::pair<Polygon, SideEdges> simplified(const Blok& blok) {
    Polygon p = blok.outline;
    SideEdges e = blok.side_edges;
    e.resize(p.size());
    simplify_outline(p, e);
    return {std::move(p), std::move(e)};
}

struct LotPiece {
    std::vector<Vec2> front;
    std::vector<Vec2> back;
    std::vector<FrontSegment> frontage;
    bool corner = false;
};

struct Corner {
    bool is = false;
    std::size_t owner = 0;
};

struct Cut {
    double c = 0.0;
    double pos = 0.0;
    Vec2 point;
};

// The nearest hit of the ray from o along d on the polyline, as a position
// (segment index + parameter) and a point.
std::optional<Cut> cut_polyline(Vec2 o, Vec2 d, std::span<const Vec2> line) {
    std::optional<Cut> best;
    double best_t = std::numeric_limits<double>::infinity();
    for (std::size_t s = 0; s + 1 < line.size(); ++s) {
        const Vec2 a = line[s];
        const Vec2 seg = line[s + 1] - a;
        const double den = cross(d, seg);
        if (std::fabs(den) < 1e-12) continue;
        const Vec2 w = a - o;
        const double t = cross(w, seg) / den;
        const double u = cross(w, d) / den;
        if (!(t > 1e-9) || u < -1e-9 || u > 1.0 + 1e-9) continue;
        if (t < best_t) {
            best_t = t;
            best = Cut{0.0, static_cast<double>(s) + std::clamp(u, 0.0, 1.0), o + t * d};
        }
    }
    return best;
}

}  // namespace

void simplify_outline(Polygon& p, SideEdges& e) {
    while (p.size() > 3) {
        const std::size_t n = p.size();
        std::size_t remove = n;
        for (std::size_t b = 0; b < n; ++b) {
            const std::size_t a = (b + n - 1) % n;
            const std::size_t c = (b + 1) % n;
            if (std::fabs(turn_at(p[a], p[b], p[c])) < TWO_DEGREES || distance(p[a], p[b]) < SHORT_SIDE) {
                remove = b;
                break;
            }
        }
        if (remove == n) break;
        const std::size_t a = (remove + n - 1) % n;
        const std::size_t c = (remove + 1) % n;
        const double la = distance(p[a], p[remove]);
        const double lb = distance(p[remove], p[c]);
        std::optional<std::uint32_t> merged = e[a];
        if (!e[a] || (e[remove] && lb > la)) merged = e[remove];
        e[a] = merged;
        p.erase(p.begin() + static_cast<std::ptrdiff_t>(remove));
        e.erase(e.begin() + static_cast<std::ptrdiff_t>(remove));
    }
}

bool side_has_frontage(const Graaf& graaf, std::span<const Vec2> outline, std::span<const std::optional<std::uint32_t>> side_edges,
                       std::size_t i, double min_frontage, double scale) {
    const auto cls = side_class(graaf, side_edges[i]);
    if (!cls || *cls == RoadClass::Alley) return false;
    const Vec2 a = outline[i];
    const Vec2 b = outline[(i + 1) % outline.size()];
    return distance(a, b) >= min_frontage * scale;
}

double distortion_factor(const Graaf& graaf, double scale, Vec2 m, double c) {
    if (!graaf.projected) return scale;
    const double len = length(m);
    if (len < 1e-9) return 1.0;
    const double r = graaf.frame.radius;
    const double q = 1.0 + len * len / (r * r);
    c = std::clamp(c, -1.0, 1.0);
    return std::sqrt((1.0 - c * c) * q + q * q * c * c);
}

Polygon inset_outline(std::span<const Vec2> p, std::span<const double> dist, double factor) {
    const std::size_t n = p.size();
    Polygon out(n);
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t j = (k + n - 1) % n;
        const Vec2 uj = unit(p[k] - p[j]);
        const Vec2 uk = unit(p[(k + 1) % n] - p[k]);
        const Vec2 aj = p[j] + dist[j] * factor * left(uj);
        const Vec2 ak = p[k] + dist[k] * factor * left(uk);
        const double den = cross(uj, uk);
        if (std::fabs(den) < 1e-12) {
            out[k] = p[k] + dist[j] * factor * left(uj);
        } else {
            out[k] = aj + (cross(ak - aj, uk) / den) * uj;
        }
    }
    return out;
}

bool inset_is_valid(std::span<const Vec2> p, std::span<const Vec2> q) {
    if (q.empty()) return false;
    if (!(signed_area(q) > 1e-6) || !polygon_is_simple(q)) return false;
    const std::size_t n = p.size();
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t j = (i + 1) % n;
        if (dot(q[j] - q[i], p[j] - p[i]) < -1e-9) return false;
    }
    return true;
}

double lot_width_weight(std::uint64_t seed, std::int64_t block, std::size_t side, std::size_t k, double jitter) {
    const std::uint64_t h =
        seed ^ ((static_cast<std::uint64_t>(block) * 1000u + static_cast<std::uint64_t>(side)) * 0x9E3779B97F4A7C15ull);
    std::uint64_t x = h ^ (static_cast<std::uint64_t>(k) * 0xBF58476D1CE4E5B9ull);
    x = (x ^ (x >> 31)) * 0x94D049BB133111EBull;
    const std::uint64_t r = (x >> 11) ^ (x >> 40);
    const double v = static_cast<double>(r) * 0x1.0p-53;
    return std::max((2.0 * v - 1.0) * jitter + 1.0, 0.3);
}

BlockLots lay_block_lots(const Graaf& graaf, std::span<const Blok> blocks, const KavelParams& prm,
                         const WideLotZone& wide_lot_zone) {
    BlockLots out;
    for (std::size_t bi = 0; bi < blocks.size(); ++bi) {
        const Blok& blok = blocks[bi];
        const auto b = static_cast<std::int64_t>(bi);
        if (blok.island) continue;
        const double k = blok.scale;
        auto [P, E] = simplified(blok);
        const std::size_t n = P.size();
        if (n < 3) continue;
        std::vector<double> L(n);
        std::vector<Vec2> U(n);
        std::vector<std::uint8_t> front(n);
        for (std::size_t i = 0; i < n; ++i) {
            L[i] = distance(P[i], P[(i + 1) % n]);
            U[i] = unit(P[(i + 1) % n] - P[i]);
            front[i] = side_has_frontage(graaf, P, E, i, prm.min_frontage, k) ? 1 : 0;
        }
        const auto mid = [&](std::size_t i) { return 0.5 * (P[i] + P[(i + 1) % n]); };

        // Depths and the inner polygon.
        std::vector<double> depth(n, 0.0);
        for (std::size_t i = 0; i < n; ++i) {
            const auto cls = side_class(graaf, E[i]);
            if (cls && *cls == RoadClass::Alley) continue;
            const double nominal =
                prm.class_depths_on && cls ? prm.class_depths[static_cast<std::size_t>(*cls) % 6] : prm.depth;
            depth[i] = distortion_factor(graaf, k, mid(i), across_cos(mid(i), U[i])) * nominal;
        }
        double t = 1.0;
        if (!inset_is_valid(P, inset_outline(P, depth, 1.0))) {
            double lo = 0.0;
            double hi = 1.0;
            for (int round = 0; round < 24; ++round) {
                const double m = 0.5 * (lo + hi);
                if (inset_is_valid(P, inset_outline(P, depth, m))) {
                    lo = m;
                } else {
                    hi = m;
                }
            }
            t = lo;
        }
        const double max_depth = *std::max_element(depth.begin(), depth.end());
        if (max_depth * t < 1.0) continue;
        const Polygon Q = inset_outline(P, depth, t);

        // Corners and their owners.
        std::vector<Corner> corner(n);
        for (std::size_t j = 0; j < n; ++j) {
            const std::size_t p = (j + n - 1) % n;
            if (!front[p] || !front[j]) continue;
            const double turn_deg = turn_at(P[p], P[j], P[(j + 1) % n]) * 180.0 / 3.14159265358979323846;
            if (!(180.0 - turn_deg < 179.0)) continue;
            const auto cp = static_cast<int>(*side_class(graaf, E[p]));
            const auto cj = static_cast<int>(*side_class(graaf, E[j]));
            std::size_t owner;
            if (cp != cj) {
                owner = cp > cj ? p : j;
            } else {
                owner = L[j] >= L[p] ? p : j;
            }
            corner[j] = {true, owner};
        }
        const auto owned = [&](std::size_t vertex, std::size_t side) {
            return corner[vertex % n].is && corner[vertex % n].owner == side % n;
        };
        for (std::size_t i = 0; i < n; ++i) {
            double taken = 0.0;
            if (owned(i, i + n - 1)) taken += std::max(0.0, dot(Q[i] - P[i], U[i]));
            if (owned(i + 1, i + 1)) taken += L[i] - std::min(dot(Q[(i + 1) % n] - P[i], U[i]), L[i]);
            if (taken > L[i] - 1.0) {
                corner[i].is = false;
                corner[(i + 1) % n].is = false;
            }
        }

        // Pieces along every side.
        std::vector<std::vector<LotPiece>> pieces(n);
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t ip = (i + n - 1) % n;
            const std::size_t in = (i + 1) % n;
            const Vec2 s = P[i];
            if (!front[i]) {
                pieces[i].push_back({{P[i], P[in]}, {Q[i], Q[in]}, {}, false});
                continue;
            }
            const bool sm = owned(i, i);
            const bool sp = owned(i, ip);
            const bool em = owned(in, i);
            const bool en = owned(in, in);
            const double a = sp ? std::clamp(dot(Q[i] - s, U[i]), 0.0, L[i]) : 0.0;
            const double z = en ? std::clamp(dot(Q[in] - s, U[i]), 0.0, L[i]) : L[i];
            const Vec2 fs = P[ip] + dot(Q[i] - P[ip], U[ip]) * U[ip];
            const Vec2 fe = P[in] + dot(Q[in] - P[in], U[in]) * U[in];
            std::vector<Vec2> back;
            if (sm) back.push_back(fs);
            back.push_back(Q[i]);
            back.push_back(Q[in]);
            if (em) back.push_back(fe);

            const double g = distortion_factor(graaf, k, mid(i), along_cos(mid(i), U[i]));
            const RoadClass cls = *side_class(graaf, E[i]);
            const double w0 = prm.class_widths_on ? prm.class_widths[static_cast<std::size_t>(cls) % 6] : prm.width;
            std::size_t count;
            double jitter = prm.width_jitter;
            const Vec2 probe = 0.5 * ((s + (0.5 * (a + z)) * U[i]) + 0.5 * (Q[i] + Q[in]));
            if (prm.wide_zone_on && wide_lot_zone && wide_lot_zone(probe)) {
                count = lot_count((z - a) / (g * prm.wide_width), true);
                jitter = 0.0;
            } else {
                count = lot_count((z - a) / (g * w0), false);
            }
            std::vector<double> widths(count);
            double sum = 0.0;
            for (std::size_t q = 0; q < count; ++q) {
                widths[q] = lot_width_weight(prm.seed, b, i, q, jitter);
                sum += widths[q];
            }
            for (double& w : widths) w *= (z - a) / sum;

            std::vector<Cut> cuts;
            double c = a;
            for (std::size_t q = 0; q + 1 < count; ++q) {
                c += widths[q];
                if (!(a + CUT_END_GAP < c && c < z - CUT_END_GAP)) continue;
                auto hit = cut_polyline(s + c * U[i], left(U[i]), back);
                if (!hit) continue;
                if (!cuts.empty() && !(hit->pos > cuts.back().pos + SAME)) continue;
                hit->c = c;
                cuts.push_back(*hit);
            }

            const double end_pos = static_cast<double>(back.size() - 1);
            const std::size_t count_pieces = cuts.size() + 1;
            for (std::size_t m = 0; m < count_pieces; ++m) {
                const bool first = m == 0;
                const bool last = m + 1 == count_pieces;
                LotPiece piece;
                if (first) {
                    if (sm) {
                        push_merged(piece.front, fs);
                        push_merged(piece.front, P[i]);
                    } else {
                        push_merged(piece.front, s + a * U[i]);
                    }
                } else {
                    push_merged(piece.front, s + cuts[m - 1].c * U[i]);
                }
                const Vec2 side_start = first && sm ? P[i] : piece.front.front();
                if (last) {
                    if (em) {
                        push_merged(piece.front, P[in]);
                        push_merged(piece.front, fe);
                    } else {
                        push_merged(piece.front, s + z * U[i]);
                    }
                } else {
                    push_merged(piece.front, s + cuts[m].c * U[i]);
                }
                const Vec2 side_end = last && em ? P[in] : piece.front.back();

                const double p0 = first ? 0.0 : cuts[m - 1].pos;
                const double p1 = last ? end_pos : cuts[m].pos;
                piece.back.push_back(first ? back.front() : cuts[m - 1].point);
                for (std::size_t v = 0; v < back.size(); ++v) {
                    const auto dv = static_cast<double>(v);
                    if (dv > p0 + SAME && dv < p1 - SAME) piece.back.push_back(back[v]);
                }
                piece.back.push_back(last ? back.back() : cuts[m].point);

                if (first && sm) piece.frontage.push_back({E[ip], fs, P[i]});
                piece.frontage.push_back({E[i], side_start, side_end});
                if (last && em) piece.frontage.push_back({E[in], P[in], fe});
                piece.corner = (first && sm) || (last && em);
                pieces[i].push_back(std::move(piece));
            }
        }

        // Walk round the outline from the first side with frontage.
        std::size_t start = n;
        for (std::size_t i = 0; i < n; ++i) {
            if (front[i]) {
                start = i;
                break;
            }
        }
        if (start == n) continue;
        std::vector<LotPiece> lots;
        for (std::size_t step = 0; step < n; ++step) {
            const std::size_t i = (start + step) % n;
            for (LotPiece& piece : pieces[i]) {
                if (front[i]) {
                    lots.push_back(std::move(piece));
                    continue;
                }
                LotPiece& lot = lots.back();
                lot.front.insert(lot.front.end(), piece.front.begin() + 1, piece.front.end());
                lot.back.insert(lot.back.end(), piece.back.begin() + 1, piece.back.end());
                lot.frontage.insert(lot.frontage.end(), piece.frontage.begin(), piece.frontage.end());
            }
        }
        for (LotPiece& piece : lots) {
            Kavel lot;
            for (const Vec2 p : piece.front) push_merged(lot.outline, p);
            for (auto it = piece.back.rbegin(); it != piece.back.rend(); ++it) push_merged(lot.outline, *it);
            if (lot.outline.size() > 1 && distance(lot.outline.back(), lot.outline.front()) < SAME) {
                lot.outline.pop_back();
            }
            lot.area = signed_area(lot.outline);
            if (!(lot.area > MIN_LOT_AREA) || piece.frontage.empty()) continue;
            lot.frontage = std::move(piece.frontage);
            lot.block = b;
            set_gevel(graaf, lot);
            lot.corner = piece.corner && lot.frontage.size() != 1;
            out.lots.push_back(std::move(lot));
        }
        if (signed_area(Q) > 1.0) out.courtyards.push_back({b, Q});
    }
    return out;
}

std::vector<Kavel> lay_outer_lots(const Graaf& graaf, std::span<const Blok> blocks, const KavelParams& prm,
                                  const WideLotZone& wide_lot_zone) {
    std::vector<Kavel> out;
    for (std::size_t f = 0; f < blocks.size(); ++f) {
        const Blok& blok = blocks[f];
        const double k = blok.scale;
        const auto [P, E] = simplified(blok);
        const std::size_t n = P.size();
        for (std::size_t i = 0; i < n; ++i) {
            if (!side_has_frontage(graaf, P, E, i, prm.min_frontage, k)) continue;
            const Vec2 a0 = P[i];
            const Vec2 e0 = P[(i + 1) % n];
            const double len = distance(a0, e0);
            const Vec2 u = unit(e0 - a0);
            const Vec2 m = 0.5 * (a0 + e0);
            const Vec2 nrm = left(u);
            const RoadClass cls = *side_class(graaf, E[i]);
            const auto ci = static_cast<std::size_t>(cls) % 6;
            const double d =
                distortion_factor(graaf, k, m, across_cos(m, u)) * (prm.class_depths_on ? prm.class_depths[ci] : prm.depth);
            double width = prm.class_widths_on ? prm.class_widths[ci] : prm.width;
            if (prm.wide_zone_on && wide_lot_zone && wide_lot_zone(m + (0.5 * d) * nrm)) width = prm.wide_width;
            const double g = distortion_factor(graaf, k, m, along_cos(m, u));
            const std::size_t count = lot_count(len / (g * width), true);
            const double w = len / static_cast<double>(count);
            for (std::size_t q = 0; q < count; ++q) {
                const Vec2 a = a0 + (static_cast<double>(q) * w) * u;
                const Vec2 e = a0 + (static_cast<double>(q + 1) * w) * u;
                Kavel lot;
                lot.outline = {a, e, e + d * nrm, a + d * nrm};
                lot.area = signed_area(lot.outline);
                if (!(lot.area > MIN_LOT_AREA)) continue;
                lot.frontage.push_back({E[i], a, e});
                lot.block = -1 - static_cast<std::int64_t>(f);
                lot.gevel_anchor = 0.5 * (a + e);
                lot.gevel_normal = {u.y, -u.x};
                out.push_back(std::move(lot));
            }
        }
    }
    return out;
}

}  // namespace mirt::core::stadsgen
