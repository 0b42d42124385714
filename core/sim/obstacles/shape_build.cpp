// Building shapes from triangle meshes: the column grid of solid spans and
// walkable surfaces, with the model's winding found out and the air a body
// cannot reach from outside filled.
//
// Sections: [SECTION] Extent, [SECTION] Winding, [SECTION] Rasterisation,
// [SECTION] Stacking, [SECTION] Enclosed air, [SECTION] Finishing.
#include "core/sim/obstacles/buildings.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "core/base/num.h"
#include "core/base/vec.h"

namespace mirt::core::sim {

namespace {

constexpr float COLUMN_SIZE = 0.35f;
constexpr std::uint64_t MAX_COLUMNS = 128;
constexpr float SLAB = 0.1f;
constexpr float MERGE_GAP = 0.6f;
constexpr float MIN_SPAN_TOP = 0.12f;
constexpr double BODY_GAP = 1.8;
constexpr std::array<std::array<double, 2>, 5> SUB_SAMPLES{{
    {0.5, 0.5}, {0.25, 0.25}, {0.75, 0.25}, {0.25, 0.75}, {0.75, 0.75},
}};

// Key of the IEEE total order of f32.
std::int32_t total_key(float v) {
    const auto b = std::bit_cast<std::int32_t>(v);
    return b < 0 ? static_cast<std::int32_t>(b ^ 0x7fffffff) : b;
}

struct Corner {
    std::int32_t x, y, z;
    friend bool operator==(const Corner&, const Corner&) = default;
    friend auto operator<=>(const Corner&, const Corner&) = default;
};

struct Edge {
    Corner a, b;
    friend bool operator==(const Edge&, const Edge&) = default;
};

struct EdgeHash {
    std::size_t operator()(const Edge& e) const {
        std::uint64_t h = 1469598103934665603ull;
        for (std::int32_t v : {e.a.x, e.a.y, e.a.z, e.b.x, e.b.y, e.b.z}) {
            h = (h ^ static_cast<std::uint32_t>(v)) * 1099511628211ull;
        }
        return static_cast<std::size_t>(h);
    }
};

Corner round_corner(const glm::vec3& v) {
    const auto r = [](float c) { return num::sat_cast<std::int32_t>(std::round(static_cast<double>(c) * 1000.0)); };
    return {r(v.x), r(v.y), r(v.z)};
}

struct WallSample {
    std::uint64_t column;
    float lo, hi;
};

struct SurfaceSample {
    std::uint64_t sample;  // column x 5 + sub-sample
    float height;
    bool up;
};

struct TopSample {
    std::uint64_t sub;
    float height;
};

struct Gap {
    double floor, ceiling;
    bool reached;
};

// Stable bucketing of samples by a key below n: two passes, count then place.
template <class T, class Key>
std::pair<std::vector<T>, std::vector<std::size_t>> bucket(const std::vector<T>& items, std::size_t n, Key key) {
    std::vector<std::size_t> start(n + 1, 0);
    for (const T& t : items) ++start[key(t) + 1];
    for (std::size_t i = 0; i < n; ++i) start[i + 1] += start[i];
    std::vector<T> out(items.size());
    std::vector<std::size_t> at(start.begin(), start.end() - 1);
    for (const T& t : items) out[at[key(t)]++] = t;
    return {std::move(out), std::move(start)};
}

struct Grid {
    double ox, oz, cx, cz;
    double max_x, max_z;
    std::uint64_t cols, rows;

    bool contains(double x, double z) const { return x >= ox && x <= max_x && z >= oz && z <= max_z; }
    std::uint64_t col_of(double x) const { return clamp_cell(std::floor((x - ox) / cx), cols); }
    std::uint64_t row_of(double z) const { return clamp_cell(std::floor((z - oz) / cz), rows); }
    std::uint64_t column(double x, double z) const { return col_of(x) + row_of(z) * cols; }

    static std::uint64_t clamp_cell(double k, std::uint64_t n) {
        const auto i = num::sat_cast<std::int64_t>(k);
        return static_cast<std::uint64_t>(std::clamp<std::int64_t>(i, 0, static_cast<std::int64_t>(n) - 1));
    }
};

}  // namespace

std::optional<BuildingShape> BuildingObstacles::build(std::span<const glm::vec3> positions,
                                                      std::span<const std::uint32_t> indices,
                                                      const std::optional<ShapeRect>& clip) {
    // [SECTION] Extent
    if (positions.empty() || indices.size() < 3) return std::nullopt;
    const std::size_t nv = positions.size();
    constexpr float INF = std::numeric_limits<float>::infinity();
    float min_x = INF, min_y = INF, min_z = INF, max_x = -INF, max_y = -INF, max_z = -INF;
    for (std::uint32_t i : indices) {
        if (i >= nv) continue;
        const glm::vec3& v = positions[i];
        // std::min/max with the running value first keep it against NaN.
        if (!std::isnan(v.x)) min_x = std::min(min_x, v.x), max_x = std::max(max_x, v.x);
        if (!std::isnan(v.y)) min_y = std::min(min_y, v.y), max_y = std::max(max_y, v.y);
        if (!std::isnan(v.z)) min_z = std::min(min_z, v.z), max_z = std::max(max_z, v.z);
    }
    if (clip) {
        min_x = std::max(min_x, clip->min_x);
        min_z = std::max(min_z, clip->min_z);
        max_x = std::min(max_x, clip->max_x);
        max_z = std::min(max_z, clip->max_z);
    }
    if (!(max_z - min_z > 0.05f && max_x - min_x > 0.05f && max_y - min_y > 0.12f)) return std::nullopt;
    const bool grounded = !clip;

    const auto count = [](float extent) {
        const auto n = num::sat_cast<std::uint64_t>(std::ceil(extent / COLUMN_SIZE));
        return std::clamp<std::uint64_t>(n, 1, MAX_COLUMNS);
    };
    const std::uint64_t cols = count(max_x - min_x);
    const std::uint64_t rows = count(max_z - min_z);
    const float cx = (max_x - min_x) / static_cast<float>(cols);
    const float cz = (max_z - min_z) / static_cast<float>(rows);
    const float base = min_y;
    const Grid grid{double(min_x), double(min_z), double(cx), double(cz), double(max_x), double(max_z), cols, rows};
    const std::uint64_t ncol = cols * rows;

    // [SECTION] Winding
    const std::size_t ntri = indices.size() / 3;
    const auto valid = [&](std::size_t t) {
        return indices[3 * t] < nv && indices[3 * t + 1] < nv && indices[3 * t + 2] < nv;
    };
    std::unordered_map<Edge, std::int32_t, EdgeHash> edges;
    glm::dvec3 lo_c{INF, INF, INF}, hi_c{-INF, -INF, -INF};
    for (std::size_t t = 0; t < ntri; ++t) {
        if (!valid(t)) continue;
        std::array<Corner, 3> c{};
        for (int k = 0; k < 3; ++k) {
            const glm::vec3& v = positions[indices[3 * t + k]];
            c[k] = round_corner(v);
            lo_c = glm::dvec3{std::min(lo_c.x, double(v.x)), std::min(lo_c.y, double(v.y)), std::min(lo_c.z, double(v.z))};
            hi_c = glm::dvec3{std::max(hi_c.x, double(v.x)), std::max(hi_c.y, double(v.y)), std::max(hi_c.z, double(v.z))};
        }
        if (c[0] == c[1] || c[1] == c[2] || c[0] == c[2]) continue;
        ++edges[{c[0], c[1]}];
        ++edges[{c[1], c[2]}];
        ++edges[{c[2], c[0]}];
    }
    std::int64_t matched = 0, mismatched = 0;
    for (const auto& [e, n] : edges) {
        if (!(e.a < e.b)) continue;
        const auto rev = edges.find({e.b, e.a});
        const std::int64_t m = rev == edges.end() ? 0 : rev->second;
        matched += std::min<std::int64_t>(n, m);
        if (!(n <= 1 && m <= 1)) mismatched += std::abs(n - m);
    }
    const bool known = matched > 0 && static_cast<double>(matched + mismatched) * 0.02 >= static_cast<double>(mismatched);
    bool inverted = false;
    if (known) {
        const glm::dvec3 mid = (lo_c + hi_c) * 0.5;
        double volume = 0.0;
        for (std::size_t t = 0; t < ntri; ++t) {
            if (!valid(t)) continue;
            const glm::dvec3 a = glm::dvec3(positions[indices[3 * t]]) - mid;
            const glm::dvec3 b = glm::dvec3(positions[indices[3 * t + 1]]) - mid;
            const glm::dvec3 c = glm::dvec3(positions[indices[3 * t + 2]]) - mid;
            volume += vec::dot(a, vec::cross(b, c));
        }
        inverted = volume < 0.0;
    }

    // [SECTION] Rasterisation
    std::vector<WallSample> walls;
    std::vector<SurfaceSample> surfaces;
    for (std::size_t t = 0; t < ntri; ++t) {
        if (!valid(t)) continue;
        const std::array<glm::vec3, 3> vf{positions[indices[3 * t]], positions[indices[3 * t + 1]],
                                          positions[indices[3 * t + 2]]};
        for (const glm::vec3& p : vf) {
            if (grid.contains(p.x, p.z)) walls.push_back({grid.column(p.x, p.z), p.y, p.y});
        }
        const std::array<glm::dvec3, 3> v{glm::dvec3(vf[0]), glm::dvec3(vf[1]), glm::dvec3(vf[2])};
        const double bx0 = std::min({v[0].x, v[1].x, v[2].x}), bx1 = std::max({v[0].x, v[1].x, v[2].x});
        const double bz0 = std::min({v[0].z, v[1].z, v[2].z}), bz1 = std::max({v[0].z, v[1].z, v[2].z});
        if (bx1 < grid.ox || bx0 > grid.max_x || bz1 < grid.oz || bz0 > grid.max_z) continue;
        const double ux = v[1].x - v[0].x, uz = v[1].z - v[0].z, wx = v[2].x - v[0].x, wz = v[2].z - v[0].z;
        const double cross = ux * wz - uz * wx;
        if (grid.cx * 0.001 * grid.cz > std::fabs(cross)) {
            const double d1 = std::fabs(ux) + std::fabs(uz);
            const double d2 = std::fabs(wx) + std::fabs(wz);
            const glm::dvec3& f = d1 > d2 ? v[1] : v[2];
            const double dx = f.x - v[0].x, dz = f.z - v[0].z;
            const double l2 = dx * dx + dz * dz;
            std::array<double, 3> tp{0.0, 0.0, 0.0};
            if (l2 > 1e-12) {
                for (int k = 0; k < 3; ++k) tp[k] = ((v[k].x - v[0].x) * dx + (v[k].z - v[0].z) * dz) / l2;
            }
            const double t_min = std::min({tp[0], tp[1], tp[2]});
            const double t_max = std::max({tp[0], tp[1], tp[2]});
            const double span = t_max - t_min;
            const double step = std::min(grid.cx, grid.cz) * 0.5;
            const std::uint64_t n =
                std::clamp<std::uint64_t>(num::sat_cast<std::uint64_t>(std::ceil(std::sqrt(l2) * span / step)), 1, 4096);
            for (std::uint64_t k = 0; k <= n; ++k) {
                const double tt = t_min + static_cast<double>(k) * span / static_cast<double>(n);
                double lo = std::numeric_limits<double>::infinity(), hi = -lo;
                bool any = false;
                for (int e = 0; e < 3; ++e) {
                    const int a = e, b = (e + 1) % 3;
                    const double ta = tp[a], tb = tp[b];
                    if (!(tt >= std::min(ta, tb) - 1e-5 && tt <= std::max(ta, tb) + 1e-5)) continue;
                    const double ya = v[a].y, yb = v[b].y;
                    any = true;
                    if (std::fabs(tb - ta) < 1e-6) {
                        lo = std::min({lo, ya, yb});
                        hi = std::max({hi, ya, yb});
                    } else {
                        const double y = ya + (tt - ta) / (tb - ta) * (yb - ya);
                        lo = std::min(lo, y);
                        hi = std::max(hi, y);
                    }
                }
                const double px = v[0].x + tt * dx;
                const double pz = v[0].z + tt * dz;
                if (any && grid.contains(px, pz)) {
                    walls.push_back({grid.column(px, pz), static_cast<float>(lo), static_cast<float>(hi)});
                }
            }
        } else {
            bool up = false;
            if (known) {
                up = cross < 0.0;  // (B - A) x (C - A) has y = uz wx - ux wz = -cross
                if (inverted) up = !up;
            }
            const std::uint64_t i0 = grid.col_of(bx0), i1 = grid.col_of(bx1);
            const std::uint64_t j0 = grid.row_of(bz0), j1 = grid.row_of(bz1);
            const double det = cross;
            for (std::uint64_t j = j0; j <= j1; ++j) {
                for (std::uint64_t i = i0; i <= i1; ++i) {
                    for (std::uint64_t s = 0; s < 5; ++s) {
                        const double px = grid.ox + (static_cast<double>(i) + SUB_SAMPLES[s][0]) * grid.cx;
                        const double pz = grid.oz + (static_cast<double>(j) + SUB_SAMPLES[s][1]) * grid.cz;
                        const double qx = px - v[0].x, qz = pz - v[0].z;
                        const double w1 = (qx * wz - qz * wx) / det;
                        const double w2 = (ux * qz - uz * qx) / det;
                        const double w0 = 1.0 - w1 - w2;
                        if (w0 < -0.0001 || w1 < -0.0001 || w2 < -0.0001) continue;
                        const double y = w0 * v[0].y + w1 * v[1].y + w2 * v[2].y;
                        surfaces.push_back({(i + j * cols) * 5 + s, static_cast<float>(y), up});
                    }
                }
            }
        }
    }

    // [SECTION] Stacking
    const auto [wall_by, wall_start] = bucket(walls, ncol, [](const WallSample& w) { return w.column; });
    const auto [surf_by, surf_start] = bucket(surfaces, ncol * 5, [](const SurfaceSample& s) { return s.sample; });
    std::vector<std::vector<ColumnSpan>> columns(ncol);
    std::vector<std::vector<TopSample>> tops(ncol);
    std::vector<ColumnSpan> list;
    std::vector<SurfaceSample> sorted, kept;
    for (std::uint64_t c = 0; c < ncol; ++c) {
        list.clear();
        for (std::size_t k = wall_start[c]; k < wall_start[c + 1]; ++k) {
            list.push_back({wall_by[k].lo - base, wall_by[k].hi - base});
        }
        for (std::uint64_t s = 0; s < 5; ++s) {
            const std::uint64_t si = c * 5 + s;
            sorted.assign(surf_by.begin() + static_cast<std::ptrdiff_t>(surf_start[si]),
                          surf_by.begin() + static_cast<std::ptrdiff_t>(surf_start[si + 1]));
            for (SurfaceSample& x : sorted) x.height -= base;
            std::stable_sort(sorted.begin(), sorted.end(), [](const SurfaceSample& a, const SurfaceSample& b) {
                return total_key(a.height) > total_key(b.height);
            });
            const auto add = [&](float lo, float hi) {
                list.push_back({lo, hi});
                tops[c].push_back({s, hi});
            };
            const auto open_end = [&](float top) {
                if (grounded) {
                    add(0.0f, top);
                } else {
                    add(top - SLAB, top);
                }
            };
            kept.clear();
            if (known) {
                for (const SurfaceSample& x : sorted) {
                    if (!kept.empty() && kept.back().up == x.up && std::fabs(kept.back().height - x.height) < 0.002f) {
                        continue;
                    }
                    kept.push_back(x);
                }
                int depth = 0;
                bool open = false;
                float open_top = 0.0f;
                for (const SurfaceSample& x : kept) {
                    if (x.up) {
                        if (depth == 0) {
                            open_top = x.height;
                            open = true;
                        }
                        ++depth;
                    } else if (depth == 0) {
                        add(x.height, x.height + SLAB);
                    } else if (--depth == 0) {
                        add(x.height, open_top);
                        open = false;
                    }
                }
                if (open) open_end(open_top);
            } else {
                for (const SurfaceSample& x : sorted) {
                    if (!kept.empty() && std::fabs(kept.back().height - x.height) < 0.01f) continue;
                    kept.push_back(x);
                }
                std::size_t k = 0;
                for (; k + 1 < kept.size(); k += 2) add(kept[k + 1].height, kept[k].height);
                if (k < kept.size()) open_end(kept[k].height);
            }
        }
        std::stable_sort(list.begin(), list.end(),
                         [](const ColumnSpan& a, const ColumnSpan& b) { return total_key(a.lo) < total_key(b.lo); });
        std::vector<ColumnSpan>& merged = columns[c];
        for (const ColumnSpan& sp : list) {
            if (!merged.empty() && sp.lo <= merged.back().hi + MERGE_GAP) {
                merged.back().hi = std::max(merged.back().hi, sp.hi);
            } else {
                merged.push_back(sp);
            }
        }
    }

    // [SECTION] Enclosed air
    constexpr double AIR_TOP = std::numeric_limits<double>::infinity();
    std::vector<std::vector<Gap>> gaps(ncol);
    for (std::uint64_t c = 0; c < ncol; ++c) {
        const std::vector<ColumnSpan>& sp = columns[c];
        const std::uint64_t i = c % cols, j = c / cols;
        const bool border = i == 0 || j == 0 || i + 1 == cols || j + 1 == rows;
        std::vector<Gap>& g = gaps[c];
        if (sp.empty()) {
            g.push_back({0.0, AIR_TOP, false});
        } else {
            g.push_back({0.0, sp[0].lo, false});
            for (std::size_t k = 0; k + 1 < sp.size(); ++k) g.push_back({sp[k].hi, sp[k + 1].lo, false});
            g.push_back({sp.back().hi, AIR_TOP, false});
        }
        for (Gap& x : g) x.reached = border;
        g.back().reached = true;
        if (!grounded) g.front().reached = true;
    }
    std::vector<std::pair<std::uint64_t, std::size_t>> stack;
    for (std::uint64_t c = 0; c < ncol; ++c) {
        for (std::size_t k = 0; k < gaps[c].size(); ++k) {
            if (gaps[c][k].reached) stack.emplace_back(c, k);
        }
    }
    while (!stack.empty()) {
        const auto [c, k] = stack.back();
        stack.pop_back();
        const double f = gaps[c][k].floor, top = gaps[c][k].ceiling;
        const std::uint64_t i = c % cols, j = c / cols;
        std::array<std::pair<bool, std::uint64_t>, 4> next{{
            {i + 1 < cols, c + 1},
            {i > 0, c - 1},
            {j + 1 < rows, c + cols},
            {j > 0, c - cols},
        }};
        for (const auto& [exists, nc] : next) {
            if (!exists) continue;
            std::vector<Gap>& g = gaps[nc];
            auto it = std::partition_point(g.begin(), g.end(), [&](const Gap& x) { return x.ceiling < f + BODY_GAP; });
            for (; it != g.end() && it->floor <= top - BODY_GAP; ++it) {
                if (it->reached) continue;
                if (std::min(top, it->ceiling) - std::max(f, it->floor) >= BODY_GAP) {
                    it->reached = true;
                    stack.emplace_back(nc, static_cast<std::size_t>(it - g.begin()));
                }
            }
        }
    }
    for (std::uint64_t c = 0; c < ncol; ++c) {
        const std::vector<Gap>& g = gaps[c];
        if (std::all_of(g.begin(), g.end(), [](const Gap& x) { return x.reached; })) continue;
        std::vector<ColumnSpan> filled;
        const std::vector<ColumnSpan>& sp = columns[c];
        for (std::size_t k = 0; k < sp.size(); ++k) {
            if (g[k].reached) {
                filled.push_back(sp[k]);
            } else if (!filled.empty()) {
                filled.back().hi = sp[k].hi;
            } else {
                filled.push_back({std::min(sp[k].lo, 0.0f), sp[k].hi});
            }
        }
        columns[c] = std::move(filled);
    }

    // [SECTION] Finishing
    BuildingShape shape;
    shape.cols = cols;
    shape.rows = rows;
    shape.origin = {min_x, min_z};
    shape.cell_size = {cx, cz};
    shape.base_y = base;
    shape.heights.assign(ncol, 0.0f);
    shape.span_offsets.reserve(ncol + 1);
    shape.span_offsets.push_back(0);
    constexpr std::array<std::array<double, 2>, 5> OFFSETS{{
        {0.0, 0.0}, {-0.25, -0.25}, {0.25, -0.25}, {-0.25, 0.25}, {0.25, 0.25},
    }};
    for (std::uint64_t c = 0; c < ncol; ++c) {
        const std::size_t first = shape.spans.size();
        for (const ColumnSpan& sp : columns[c]) {
            if (!(sp.hi >= MIN_SPAN_TOP)) continue;
            const float lo = grounded && sp.lo <= MIN_SPAN_TOP ? GROUNDED_LO : std::max(sp.lo, 0.0f);
            shape.spans.push_back({lo, sp.hi});
        }
        const std::size_t last = shape.spans.size();
        if (last > first) shape.heights[c] = shape.spans.back().hi;
        shape.span_offsets.push_back(static_cast<std::uint32_t>(last));

        std::vector<std::array<double, 5>> values(last - first);
        for (auto& v : values) v.fill(-std::numeric_limits<double>::infinity());
        for (const TopSample& ts : tops[c]) {
            for (std::size_t k = last; k-- > first;) {
                const ColumnSpan& sp = shape.spans[k];
                if (!(sp.lo - 0.01f <= ts.height)) continue;
                if (ts.height <= sp.hi + 0.01f) {
                    double& v = values[k - first][ts.sub];
                    v = std::max(v, static_cast<double>(ts.height));
                }
                break;
            }
        }
        for (std::size_t k = first; k < last; ++k) {
            const float hi = shape.spans[k].hi;
            SpanSurface out{hi, 0.0f, 0.0f};
            // Least squares over (1, x, z): the normal equations' sums.
            double n = 0, sx = 0, sz = 0, sxx = 0, sxz = 0, szz = 0, st = 0, sxt = 0, szt = 0;
            std::array<std::array<double, 3>, 5> pts{};
            std::size_t np = 0;
            for (std::size_t s = 0; s < 5; ++s) {
                const double t = values[k - first][s];
                if (!std::isfinite(t)) continue;
                const double x = OFFSETS[s][0] * grid.cx, z = OFFSETS[s][1] * grid.cz;
                pts[np++] = {x, z, t};
                n += 1;
                sx += x, sz += z, sxx += x * x, sxz += x * z, szz += z * z;
                st += t, sxt += x * t, szt += z * t;
            }
            if (np >= 3) {
                const double det = n * (sxx * szz - sxz * sxz) - sx * (sx * szz - sxz * sz) + sz * (sx * sxz - sxx * sz);
                if (std::fabs(det) >= 1e-12) {
                    // Cramer's rule.
                    const double a = (st * (sxx * szz - sxz * sxz) - sx * (sxt * szz - sxz * szt) +
                                      sz * (sxt * sxz - sxx * szt)) /
                                     det;
                    const double b =
                        (n * (sxt * szz - sxz * szt) - st * (sx * szz - sxz * sz) + sz * (sx * szt - sxt * sz)) / det;
                    const double cc =
                        (n * (sxx * szt - sxt * sxz) - sx * (sx * szt - sxt * sz) + st * (sx * sxz - sxx * sz)) / det;
                    bool fits = true;
                    for (std::size_t p = 0; p < np; ++p) {
                        if (std::fabs(a + b * pts[p][0] + cc * pts[p][1] - pts[p][2]) > 0.04) fits = false;
                    }
                    if (fits) out = {static_cast<float>(a), static_cast<float>(b), static_cast<float>(cc)};
                }
            }
            shape.surfaces.push_back(out);
        }
    }
    return shape;
}

}  // namespace mirt::core::sim
