// Wall masonry: face tests, neighbours, the per-box parts and the grouping by surface.
#include "core/temple/walls.h"

#include <algorithm>
#include <cmath>

namespace mirt::core::temple {

namespace {

constexpr double NEIGHBOUR_REACH = 1.0;
constexpr double POT_SPOT = 0.01;
constexpr double POT_HALF_WIDTH = 0.6;
constexpr double SLAB_REACH = 1.3;  // times the column's half-width

bool inside(const Box& b, double x, double y, double z) {
    return b.min.x <= x && x <= b.max.x && b.min.y <= y && y <= b.max.y && b.min.z <= z && z <= b.max.z;
}

// The stick pot stands on this narrow box.
bool under_stick_pot(const TempleLevel& level, const Box& b) {
    if (!level.stick_pot) return false;
    const Vec3& p = *level.stick_pot;
    const double dx = std::max({b.min.x - p.x, p.x - b.max.x, 0.0});
    const double dz = std::max({b.min.z - p.z, p.z - b.max.z, 0.0});
    return std::sqrt(dx * dx + dz * dz) < POT_SPOT && std::abs(b.min.y - p.y) < POT_SPOT &&
           0.5 * (b.max.x - b.min.x) < POT_HALF_WIDTH;
}

void join(std::vector<WallGroup>& groups, TempleSurface surface, MasonryMesh&& made, std::vector<MasonryCell>&& cells) {
    auto it = std::find_if(groups.begin(), groups.end(), [&](const WallGroup& g) { return g.surface == surface; });
    if (it == groups.end()) {
        groups.push_back(WallGroup{surface, std::move(made.mesh), std::move(made.edges), std::move(cells)});
        return;
    }
    MasonryMesh group{std::move(it->mesh), std::move(it->edges)};
    append_masonry(group, made);
    it->mesh = std::move(group.mesh);
    it->edges = std::move(group.edges);
    it->cells.insert(it->cells.end(), cells.begin(), cells.end());
}

}  // namespace

std::vector<SolidBox> column_slabs(std::span<const TempleColumn> columns) {
    std::vector<SolidBox> out;
    for (const TempleColumn& c : columns) {
        const double r = SLAB_REACH * static_cast<double>(c.half_width);
        const double top = c.top;
        out.push_back(SolidBox{Box{Vec3{c.cx - r, top - COLUMN_SLAB, c.cz - r}, Vec3{c.cx + r, top, c.cz + r}},
                               static_cast<std::uint8_t>(TempleSurface::Trim), 0});
    }
    return out;
}

SolidProbe masonry_face_test(std::uint8_t style, const SolidBox& box, std::span<const Box> solids, FaceBand band) {
    const bool paved = style == STYLE_SAND && box.kind == static_cast<std::uint8_t>(TempleSurface::Floor) &&
                       box.solid == 1;
    return [paved, own = box.box, solids, band](const glm::vec3& q) {
        const double x = q.x, y = q.y, z = q.z;
        if (paved && y > own.max.y) return true;
        for (const Box& b : solids) {
            if (b == own) continue;
            if (inside(b, x, y, z)) return true;
        }
        switch (band) {
            case FaceBand::Plain: return false;
            case FaceBand::Keep: return y > own.max.y || y < own.min.y;
            case FaceBand::Drop: return !(y > own.max.y) && y >= own.min.y;
        }
        return false;
    };
}

SolidProbe masonry_occluder(std::span<const Box> neighbours) {
    return [neighbours](const glm::vec3& q) {
        return std::any_of(neighbours.begin(), neighbours.end(),
                           [&](const Box& b) { return inside(b, q.x, q.y, q.z); });
    };
}

std::vector<Box> masonry_neighbours(const Box& box, std::span<const Box> candidates) {
    std::vector<Box> out;
    for (const Box& c : candidates) {
        if (c == box) continue;
        bool near = true;
        for (int a = 0; a < 3; ++a) {
            near = near && c.min[a] < box.max[a] + NEIGHBOUR_REACH && c.max[a] + NEIGHBOUR_REACH > box.min[a];
        }
        if (near) out.push_back(c);
    }
    return out;
}

WallMasonry build_wall_masonry(const TempleLevel& level, std::span<const TempleColumn> columns) {
    const std::uint8_t style = level.kind;
    std::vector<Box> solids;
    std::vector<Box> candidates;
    for (const SolidBox& s : level.zudadi) {
        if (s.solid == 1) solids.push_back(s.box);
        if (s.kind != static_cast<std::uint8_t>(TempleSurface::Glow)) candidates.push_back(s.box);
    }
    std::vector<std::uint64_t> skipped;
    for (const TempleColumn& c : columns) {
        skipped.push_back(c.column);
        skipped.insert(skipped.end(), c.members.begin(), c.members.end());
    }
    for (const WallArch& arch : level.arches) {
        for (std::uint64_t i = arch.first; i < arch.end; ++i) skipped.push_back(i);
    }
    std::sort(skipped.begin(), skipped.end());

    std::vector<SolidBox> boxes;
    for (std::size_t i = 0; i < level.zudadi.size(); ++i) {
        if (!std::binary_search(skipped.begin(), skipped.end(), i)) boxes.push_back(level.zudadi[i]);
    }
    const std::vector<SolidBox> slabs = column_slabs(columns);
    boxes.insert(boxes.end(), slabs.begin(), slabs.end());

    WallMasonry out;
    for (const SolidBox& s : boxes) {
        const Box& b = s.box;
        if (under_stick_pot(level, b)) continue;
        const auto surface = static_cast<TempleSurface>(std::min<std::uint8_t>(s.kind, SURFACE_COUNT - 1));
        if (surface == TempleSurface::Glow) {
            const Vec3 half = 0.5 * (b.max - b.min);
            const Vec3 c = b.centre();
            Mat4 at;
            at.at(3, 0) = static_cast<float>(c.x) + TEMPLE_ORIGIN.x;
            at.at(3, 1) = static_cast<float>(c.y) + TEMPLE_ORIGIN.y;
            at.at(3, 2) = static_cast<float>(c.z) + TEMPLE_ORIGIN.z;
            Mesh::append_transformed(out.runes,
                                     box_mesh(static_cast<float>(half.x), static_cast<float>(half.y),
                                              static_cast<float>(half.z), RUNE_GLOW),
                                     at);
            continue;
        }
        const std::vector<Box> neighbours = masonry_neighbours(b, candidates);
        const SolidProbe occluder = masonry_occluder(neighbours);
        struct Part {
            TempleSurface surface;
            FaceBand band;
        };
        std::vector<Part> parts;
        if (style == STYLE_SAND && (surface == TempleSurface::Trim || surface == TempleSurface::Relief)) {
            parts = {{surface, FaceBand::Keep}, {TempleSurface::Dark, FaceBand::Drop}};
        } else {
            parts = {{surface, FaceBand::Plain}};
        }
        for (const Part& part : parts) {
            std::vector<MasonryCell> cells;
            MasonryMesh made = temple_masonry_box(b, style, part.surface, TEMPLE_ORIGIN,
                                                  masonry_face_test(style, s, solids, part.band), occluder, &cells);
            join(out.groups, part.surface, std::move(made), std::move(cells));
        }
    }
    return out;
}

}  // namespace mirt::core::temple
