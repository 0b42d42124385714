// Collision queries of a placed building: push-out, standing surface,
// ceiling and ball contact over the shape's columns and room.
#include "core/sim/obstacles/buildings.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/base/num.h"
#include "core/base/panic.h"
#include "core/base/vec.h"

namespace mirt::core::sim {

namespace {

double f64(float v) { return static_cast<double>(v); }

struct P2 {
    double x = 0.0;
    double z = 0.0;
};

// A rectangle in local metres.
struct Rect {
    double x0, z0, x1, z1;
};

P2 nearest_in(const Rect& r, P2 p) {
    if (r.x0 > r.x1 || r.z0 > r.z1) panic("building obstacle: rectangle with minimum above maximum");
    return {num::clamp(p.x, r.x0, r.x1), num::clamp(p.z, r.z0, r.z1)};
}

double dist2_to(const Rect& r, P2 p) {
    const P2 q = nearest_in(r, p);
    return (p.x - q.x) * (p.x - q.x) + (p.z - q.z) * (p.z - q.z);
}

Rect scaled(const ShapeBox& b, double sx, double sz) {
    return {f64(b.min_x) * sx, f64(b.min_z) * sz, f64(b.max_x) * sx, f64(b.max_z) * sz};
}

Rect scaled(const ShapeRect& b, double sx, double sz) {
    return {f64(b.min_x) * sx, f64(b.min_z) * sz, f64(b.max_x) * sx, f64(b.max_z) * sz};
}

bool strictly_inside(const Rect& r, P2 p) {
    return p.x > r.x0 && p.x < r.x1 && p.z > r.z0 && p.z < r.z1;
}

bool inside_inclusive(const Rect& r, P2 p) {
    return p.x >= r.x0 && p.x <= r.x1 && p.z >= r.z0 && p.z <= r.z1;
}

// The derived quantities of a world point against one placed building.
struct Frame {
    const BuildingObstacle& b;
    const BuildingShape& s;
    double sx, sy, sz;
    P2 p;       // local x, z (metres)
    double ly;  // above the model origin
    double h;   // above the shape's base
    bool room_active;

    Frame(const BuildingObstacle& ob, const glm::dvec3& world)
        : b(ob), s(*ob.shape), sx(ob.scale.x), sy(ob.scale.y), sz(ob.scale.z) {
        const glm::dvec3 d = world - b.origin;
        p = {vec::dot(d, b.axes[0]), vec::dot(d, b.axes[2])};
        ly = vec::dot(d, b.axes[1]);
        h = ly - static_cast<double>(s.base_y) * sy;
        room_active = s.interior && ly < static_cast<double>(s.interior->ceiling) * sy;
    }

    std::uint64_t index(std::uint64_t i, std::uint64_t j) const { return i + j * s.cols; }

    Rect column_rect(std::uint64_t i, std::uint64_t j) const {
        const double ox = f64(s.origin.x), oz = f64(s.origin.z), cx = f64(s.cell_size.x), cz = f64(s.cell_size.z);
        return {(ox + static_cast<double>(i) * cx) * sx, (oz + static_cast<double>(j) * cz) * sz,
                (ox + static_cast<double>(i + 1) * cx) * sx, (oz + static_cast<double>(j + 1) * cz) * sz};
    }

    P2 column_centre(std::uint64_t i, std::uint64_t j) const {
        return {(f64(s.origin.x) + (static_cast<double>(i) + 0.5) * f64(s.cell_size.x)) * sx,
                (f64(s.origin.z) + (static_cast<double>(j) + 0.5) * f64(s.cell_size.z)) * sz};
    }

    bool blocking(std::uint64_t c) const {
        const double step = h + STEP_HEIGHT;
        if (!(static_cast<double>(s.heights[c]) * sy > step)) return false;
        for (const ColumnSpan& sp : s.column_spans(c)) {
            if (static_cast<double>(sp.hi) * sy > step && static_cast<double>(sp.lo) * sy < h + BODY_HEIGHT) {
                return true;
            }
        }
        return false;
    }

    // A wall or door column of an active room never blocks.
    bool exempt(std::uint64_t i, std::uint64_t j) const {
        if (!room_active) return false;
        const P2 c = column_centre(i, j);
        if (strictly_inside(scaled(s.interior->bounds, sx, sz), c)) return true;
        return s.interior->opening && strictly_inside(scaled(*s.interior->opening, sx, sz), c);
    }

    std::optional<ColumnRange> near(double r) const { return s.cells_near(p.x, p.z, sx, sz, r); }

    glm::dvec3 world_offset(double dx, double dz) const { return dx * b.axes[0] + dz * b.axes[2]; }
};

struct Push {
    double depth = 0.0;
    P2 dir;
};

// The way out of a blocking column: the nearest grid border or free column.
Push escape(const Frame& f) {
    const BuildingShape& s = f.s;
    const double left = f64(s.origin.x) * f.sx;
    const double right = (f64(s.origin.x) + static_cast<double>(s.cols) * f64(s.cell_size.x)) * f.sx;
    const double near_z = f64(s.origin.z) * f.sz;
    const double far_z = (f64(s.origin.z) + static_cast<double>(s.rows) * f64(s.cell_size.z)) * f.sz;
    const std::array<std::pair<double, P2>, 4> borders{{
        {f.p.x - left, {-1.0, 0.0}},
        {right - f.p.x, {1.0, 0.0}},
        {f.p.z - near_z, {0.0, -1.0}},
        {far_z - f.p.z, {0.0, 1.0}},
    }};
    double best = borders[0].first;
    P2 dir = borders[0].second;
    for (const auto& [d, v] : borders) {
        if (d < best) {
            best = d;
            dir = v;
        }
    }
    for (std::uint64_t j = 0; j < s.rows; ++j) {
        for (std::uint64_t i = 0; i < s.cols; ++i) {
            if (f.blocking(f.index(i, j))) continue;
            const Rect rc = f.column_rect(i, j);
            const P2 q = nearest_in(rc, f.p);
            const double d = std::sqrt((q.x - f.p.x) * (q.x - f.p.x) + (q.z - f.p.z) * (q.z - f.p.z));
            if (!(d < best)) continue;
            best = d;
            P2 to = q;
            double len = d;
            if (d <= 1e-9) {
                to = f.column_centre(i, j);
                len = std::max(std::sqrt((to.x - f.p.x) * (to.x - f.p.x) + (to.z - f.p.z) * (to.z - f.p.z)), 1e-9);
            }
            dir = {(to.x - f.p.x) / len, (to.z - f.p.z) / len};
        }
    }
    return {best + 0.001, dir};
}

}  // namespace

// [SECTION] Shape

std::optional<ColumnRange> BuildingShape::cells_near(double x, double z, double scale_x, double scale_z,
                                                     double r) const {
    const double ox = origin.x, oz = origin.z, cx = cell_size.x, cz = cell_size.z;
    if (ox > (x + r) / scale_x || ox + static_cast<double>(cols) * cx < (x - r) / scale_x) return std::nullopt;
    if (oz > (z + r) / scale_z || oz + static_cast<double>(rows) * cz < (z - r) / scale_z) return std::nullopt;
    const auto cell = [](double v, double o, double c, std::uint64_t n) {
        const auto k = num::sat_cast<std::int64_t>(std::floor((v - o) / c));
        return static_cast<std::uint64_t>(std::clamp<std::int64_t>(k, 0, static_cast<std::int64_t>(n) - 1));
    };
    return ColumnRange{cell((x - r) / scale_x, ox, cx, cols), cell((x + r) / scale_x, ox, cx, cols),
                       cell((z - r) / scale_z, oz, cz, rows), cell((z + r) / scale_z, oz, cz, rows)};
}

BuildingShape BuildingShape::with_interior(BuildingShape shape, const ShapeBox& bounds, std::vector<ShapeBox> boxes,
                                           float floor, float ceiling) {
    const auto finite = [](const ShapeBox& b) {
        for (float v : {b.min_x, b.min_y, b.min_z, b.max_x, b.max_y, b.max_z}) {
            if (!std::isfinite(v)) return false;
        }
        return true;
    };
    if (!finite(bounds)) panic("building interior: bounds are not finite");
    for (const ShapeBox& b : boxes) {
        if (!finite(b)) panic("building interior: a box is not finite");
    }
    if (!(ceiling - floor > static_cast<float>(BODY_HEIGHT))) {
        panic("building interior: the ceiling is not more than 1.85 above the floor");
    }
    shape.interior = BuildingInterior{std::move(boxes), bounds, std::nullopt, floor, ceiling};
    return shape;
}

// [SECTION] Queries

std::optional<glm::dvec3> BuildingObstacle::test_point(const glm::dvec3& world, double r, bool slide) const {
    Frame f(*this, world);
    const P2 p0 = f.p;
    if (f.room_active) {
        for (int pass = 0; pass < 6; ++pass) {
            for (const ShapeBox& b : f.s.interior->boxes) {
                if (f64(b.min_y) * f.sy > f.ly + BODY_HEIGHT || f.ly + STEP_HEIGHT >= f64(b.max_y) * f.sy) continue;
                const Rect rc = scaled(b, f.sx, f.sz);
                const P2 q = nearest_in(rc, f.p);
                const double dist = std::hypot(f.p.x - q.x, f.p.z - q.z);
                if (dist >= r) continue;
                if (dist > 1e-8) {
                    f.p.x += (f.p.x - q.x) / dist * (r - dist);
                    f.p.z += (f.p.z - q.z) / dist * (r - dist);
                    continue;
                }
                const std::array<double, 4> sides{f.p.x - rc.x0, rc.x1 - f.p.x, f.p.z - rc.z0, rc.z1 - f.p.z};
                std::size_t k = 0;
                for (std::size_t i = 1; i < 4; ++i) {
                    if (sides[i] < sides[k]) k = i;
                }
                const double move = sides[k] + r;
                if (k == 0) f.p.x -= move;
                if (k == 1) f.p.x += move;
                if (k == 2) f.p.z -= move;
                if (k == 3) f.p.z += move;
            }
        }
    }
    for (int pass = 0; pass < 4; ++pass) {
        const auto range = f.near(r);
        if (!range || range->x0 > range->x1 || range->z0 > range->z1) break;
        std::optional<Push> best;
        for (std::uint64_t j = range->z0; j <= range->z1; ++j) {
            for (std::uint64_t i = range->x0; i <= range->x1; ++i) {
                if (!f.blocking(f.index(i, j)) || f.exempt(i, j)) continue;
                const P2 q = nearest_in(f.column_rect(i, j), f.p);
                const double dist = std::hypot(f.p.x - q.x, f.p.z - q.z);
                std::optional<Push> cand;
                if (dist > 1e-6) {
                    if (r > dist) cand = Push{r - dist, {(f.p.x - q.x) / dist, (f.p.z - q.z) / dist}};
                } else {
                    cand = escape(f);
                }
                if (cand && (!best || cand->depth > best->depth)) best = cand;
            }
        }
        if (!best) break;
        f.p.x += best->depth * best->dir.x;
        f.p.z += best->depth * best->dir.z;
        if (slide) {
            f.p.x += 1.2 * best->depth * -best->dir.z;
            f.p.z += 1.2 * best->depth * best->dir.x;
        }
    }
    if (f.p.x == p0.x && f.p.z == p0.z) return std::nullopt;
    return f.world_offset(f.p.x - p0.x, f.p.z - p0.z);
}

FoundHeight BuildingObstacle::support_height(const glm::dvec3& world, double r) const {
    const Frame f(*this, world);
    if (f.room_active && inside_inclusive(scaled(f.s.interior->bounds, f.sx, f.sz), f.p)) {
        double support = f64(f.s.interior->floor) * f.sy;
        for (const ShapeBox& b : f.s.interior->boxes) {
            const double top = f64(b.max_y) * f.sy;
            if (top <= f.ly + STEP_HEIGHT && inside_inclusive(scaled(b, f.sx, f.sz), f.p)) {
                support = std::max(support, top);
            }
        }
        return {f.ly + STEP_HEIGHT >= support, support - f.ly};
    }
    const double reach = 0.6 * r;
    const auto range = f.near(reach);
    if (!range) return {};
    bool found = false;
    double best = -std::numeric_limits<double>::infinity();
    const double feet = (f.h + STEP_HEIGHT) / f.sy;
    for (std::uint64_t j = range->z0; j <= range->z1; ++j) {
        for (std::uint64_t i = range->x0; i <= range->x1; ++i) {
            const std::uint64_t c = f.index(i, j);
            const std::uint32_t first = f.s.span_offsets[c];
            for (std::uint32_t k = f.s.span_offsets[c + 1]; k-- > first;) {
                const ColumnSpan& sp = f.s.spans[k];
                if (!(f64(sp.hi) <= feet)) continue;
                const SpanSurface& sf = f.s.surfaces[k];
                const double cx = f64(f.s.origin.x) + (static_cast<double>(i) + 0.5) * f64(f.s.cell_size.x);
                const double cz = f64(f.s.origin.z) + (static_cast<double>(j) + 0.5) * f64(f.s.cell_size.z);
                const double plane = f64(sf.height) + f64(sf.slope_x) * (f.p.x / f.sx - cx) + f64(sf.slope_z) * (f.p.z / f.sz - cz);
                const double s = num::clamp(plane, static_cast<double>(sp.lo), static_cast<double>(sp.hi)) * f.sy;
                if (s > 0.0 && dist2_to(f.column_rect(i, j), f.p) <= reach * reach) {
                    found = true;
                    best = std::max(best, s);
                }
                break;
            }
        }
    }
    if (!found) return {};
    return {true, best - f.h};
}

FoundHeight BuildingObstacle::ceiling_above(const glm::dvec3& world) const {
    const Frame f(*this, world);
    if (f.s.interior && strictly_inside(scaled(f.s.interior->bounds, f.sx, f.sz), f.p)) {
        const double ceiling = f64(f.s.interior->ceiling) * f.sy;
        if (ceiling > f.ly) return {true, ceiling - f.ly};
    }
    const auto range = f.near(0.2);
    if (!range) return {};
    const double step = f.h + STEP_HEIGHT;
    bool found = false;
    double best = std::numeric_limits<double>::infinity();
    for (std::uint64_t j = range->z0; j <= range->z1; ++j) {
        for (std::uint64_t i = range->x0; i <= range->x1; ++i) {
            const std::uint64_t c = f.index(i, j);
            if (!(f64(f.s.heights[c]) * f.sy > step)) continue;
            for (const ColumnSpan& sp : f.s.column_spans(c)) {
                if (f64(sp.lo) * f.sy > step) {
                    found = true;
                    best = std::min(best, f64(sp.lo) * f.sy);
                    break;
                }
            }
        }
    }
    if (!found) return {};
    return {true, best - f.h};
}

bool BuildingObstacle::overlaps_ball(const glm::dvec3& world, double r) const {
    const Frame f(*this, world);
    if (f.room_active) {
        for (const ShapeBox& b : f.s.interior->boxes) {
            if (dist2_to(scaled(b, f.sx, f.sz), f.p) < r * r && f.ly - 0.85 * r < f64(b.max_y) * f.sy &&
                f.ly + 0.85 * r > f64(b.min_y) * f.sy) {
                return true;
            }
        }
    }
    const auto range = f.near(r);
    if (!range) return false;
    const double lo_limit = (f.h + 0.85 * r) / f.sy;
    const double hi_limit = (f.h - 0.85 * r) / f.sy;
    for (std::uint64_t j = range->z0; j <= range->z1; ++j) {
        for (std::uint64_t i = range->x0; i <= range->x1; ++i) {
            const std::uint64_t c = f.index(i, j);
            if (!(f64(f.s.heights[c]) > hi_limit) || f.exempt(i, j)) continue;
            if (!(dist2_to(f.column_rect(i, j), f.p) < r * r)) continue;
            for (const ColumnSpan& sp : f.s.column_spans(c)) {
                if (f64(sp.lo) < lo_limit && f64(sp.hi) > hi_limit) return true;
            }
        }
    }
    return false;
}

FootprintCap building_footprint_cap(const BuildingObstacle& b) {
    const BuildingShape& s = *b.shape;
    const double wx = static_cast<double>(s.cols) * f64(s.cell_size.x);
    const double wz = static_cast<double>(s.rows) * f64(s.cell_size.z);
    const double x = f64(s.origin.x) + wx / 2.0;
    const double z = f64(s.origin.z) + wz / 2.0;
    const glm::dvec3 centre = b.origin + b.axes[0] * (x * b.scale.x) + b.axes[1] * (f64(s.base_y) * b.scale.y) +
                              b.axes[2] * (z * b.scale.z);
    const double hx = wx / 2.0 * b.scale.x;
    const double hz = wz / 2.0 * b.scale.z;
    return {vec::normalise(centre), std::sqrt(hx * hx + hz * hz)};
}

}  // namespace mirt::core::sim
