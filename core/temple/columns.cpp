// Temple columns: finding them among the boxes, their profile and their mesh.
#include "core/temple/columns.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <glm/geometric.hpp>

#include "core/base/num.h"
#include "core/temple/hash.h"
#include "core/temple/masonry.h"
#include "core/temple/walls.h"

namespace mirt::core::temple {

namespace {

constexpr double SQUARE_TOLERANCE = 0.02;
constexpr double MAX_HALF_WIDTH = 1.1;
constexpr double MIN_BOX_HEIGHT = 2.0;
constexpr double ON_AXIS = 0.05;
constexpr double MEMBER_OVERHANG = 0.3;
constexpr double MEMBER_REACH = 0.1;
constexpr double PLINTH_REACH = 0.05;
constexpr float MIN_TURNED = 2.2f;
constexpr float BASE_TOP = 0.5f;
constexpr float CAPITAL = 1.0f;  // m of capital below the turned top
constexpr float JOINT_GAP = 0.025f;
constexpr float MIN_SAMPLE_GAP = 0.004f;
constexpr float JOINT_MATCH = 0.001f;
constexpr std::uint32_t RING_STEPS = 48;
constexpr float TWO_PI = 2.0f * std::numbers::pi_v<float>;

struct ProfilePoint {
    float h, e;
};

constexpr ProfilePoint BASE_PROFILE[] = {{0.0f, 1.24f}, {0.07f, 1.27f}, {0.15f, 1.22f}, {0.2f, 1.10f}, {0.25f, 1.08f},
                                         {0.3f, 1.14f}, {0.36f, 1.12f}, {0.42f, 1.02f}, {0.5f, 1.0f}};
// Capital points as offsets below the top H.
constexpr ProfilePoint CAPITAL_PROFILE[] = {{1.0f, 0.935f},  {0.96f, 0.975f}, {0.91f, 0.975f},
                                            {0.87f, 0.935f}, {0.75f, 0.97f},  {0.58f, 1.06f},
                                            {0.45f, 1.17f},  {0.38f, 1.24f},  {0.32f, 1.26f}};

// The smoothstep blend along a profile whose point heights are
// `top + dir * h`, in the first segment whose end is not below h.
template <std::size_t N>
float profile_at(const ProfilePoint (&points)[N], float h, float top, float dir) {
    for (std::size_t i = 0; i + 1 < N; ++i) {
        const float h0 = top + dir * points[i].h;
        const float h1 = top + dir * points[i + 1].h;
        if (h1 < h) continue;
        const float t = num::clamp((h - h0) / std::max(h1 - h0, 0.0001f), 0.0f, 1.0f);
        return points[i].e + (points[i + 1].e - points[i].e) * (3.0f - 2.0f * t) * t * t;
    }
    return points[N - 1].e;
}

// Value noise around the column (wrapping at `period` cells) and up it.
float weathering(float t, float h, std::uint32_t period, float per_metre, std::uint32_t seed) {
    const float x = t * static_cast<float>(period);
    const float y = h * per_metre;
    const float fi = std::floor(x), fk = std::floor(y);
    const auto i = static_cast<std::int64_t>(fi);
    const auto k = static_cast<std::int64_t>(fk);
    const auto p = static_cast<std::int64_t>(period);
    const auto i0 = static_cast<std::uint32_t>(((i % p) + p) % p);
    const auto i1 = static_cast<std::uint32_t>((((i + 1) % p) + p) % p);
    const auto k0 = static_cast<std::uint32_t>(k);
    const auto k1 = static_cast<std::uint32_t>(k + 1);
    const float sx = num::smoothstep01(x - fi);
    const float sy = num::smoothstep01(y - fk);
    const float a = temple_lattice(i0, k0, seed) + (temple_lattice(i1, k0, seed) - temple_lattice(i0, k0, seed)) * sx;
    const float b = temple_lattice(i0, k1, seed) + (temple_lattice(i1, k1, seed) - temple_lattice(i0, k1, seed)) * sx;
    return a + (b - a) * sy;
}

// The chamfered-square cross-section's radius factor at angle a.
float cross_section(float a) {
    const float c = std::abs(std::cos(a));
    const float s = std::abs(std::sin(a));
    return 1.0f / std::max({c, s, (c + s) / 1.76f});
}

MeshVertex vertex(const glm::vec3& p, const glm::vec3& n, const Rgb& c, float u, float v) {
    return MeshVertex{{p.x, p.y, p.z}, {n.x, n.y, n.z}, c, {u, v}};
}

}  // namespace

std::vector<TempleColumn> find_temple_columns(const TempleLevel& level) {
    std::vector<TempleColumn> out;
    const auto& boxes = level.zudadi;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const SolidBox& q = boxes[i];
        if (q.solid != 1 || q.kind != static_cast<std::uint8_t>(TempleSurface::Pillar)) continue;
        const double hx = 0.5 * (q.box.max.x - q.box.min.x);
        const double hz = 0.5 * (q.box.max.z - q.box.min.z);
        if (std::abs(hx - hz) > SQUARE_TOLERANCE || hx > MAX_HALF_WIDTH || q.box.max.y - q.box.min.y < MIN_BOX_HEIGHT) {
            continue;
        }
        const double cx = 0.5 * (q.box.min.x + q.box.max.x);
        const double cz = 0.5 * (q.box.min.z + q.box.max.z);
        std::vector<std::uint64_t> members;
        for (std::size_t j = 0; j < boxes.size(); ++j) {
            const SolidBox& r = boxes[j];
            if (r.solid != 0) continue;
            const Vec3 c = r.box.centre();
            if (std::abs(c.x - cx) < ON_AXIS && std::abs(c.z - cz) < ON_AXIS &&
                0.5 * (r.box.max.x - r.box.min.x) <= hx + MEMBER_OVERHANG &&
                r.box.min.y >= q.box.min.y - MEMBER_REACH && r.box.max.y <= q.box.max.y + MEMBER_REACH) {
                members.push_back(j);
            }
        }
        const auto is = [&](std::uint64_t j, TempleSurface s) { return boxes[j].kind == static_cast<std::uint8_t>(s); };
        if (std::none_of(members.begin(), members.end(), [&](std::uint64_t j) { return is(j, TempleSurface::Glow); })) {
            continue;
        }
        double base = q.box.min.y;
        for (const std::uint64_t j : members) {
            const Box& r = boxes[j].box;
            if (is(j, TempleSurface::Dark) && std::abs(r.min.y - q.box.min.y) <= PLINTH_REACH && r.max.y > base) {
                base = r.max.y;
            }
        }
        TempleColumn column;
        for (const std::uint64_t j : members) {
            if (is(j, TempleSurface::Glow) || is(j, TempleSurface::Trim)) column.members.push_back(j);
        }
        column.column = i;
        column.cx = static_cast<float>(cx);
        column.cz = static_cast<float>(cz);
        column.half_width = static_cast<float>(hx);
        column.shaft_base = static_cast<float>(base);
        column.top = static_cast<float>(q.box.max.y);
        out.push_back(std::move(column));
    }
    return out;
}

ProfileRadius column_profile_radius(const ColumnProfile& profile, std::uint32_t j, float h, bool joint) {
    const float H = profile.height;
    float e = 1.0f, c = 0.0f, d = 1.0f;
    if (h <= BASE_TOP) {
        e = profile_at(BASE_PROFILE, h, 0.0f, 1.0f);
    } else if (h <= H - CAPITAL) {
        const float u = (h - BASE_TOP) / std::max(H - 1.5f, 0.1f);
        e = 1.0f - 0.065f * std::pow(u, 1.6f) + 0.012f * std::sin(std::numbers::pi_v<float> * u);
        c = std::min(num::clamp((h - BASE_TOP) / 0.18f, 0.0f, 1.0f), num::clamp((H - CAPITAL - h) / 0.18f, 0.0f, 1.0f));
        d = 0.35f;
    } else {
        e = profile_at(CAPITAL_PROFILE, h, H, -1.0f);
    }
    const float t = static_cast<float>(j) / static_cast<float>(COLUMN_SEGMENTS);
    const float x = 16.0f * t;
    const float g = std::pow(std::sin(std::numbers::pi_v<float> * (x - std::trunc(x))), 0.8f);
    const float flute = e * (1.0f - 0.018f * c * g);
    const float coarse = weathering(t, h, 12, 1.5f, (profile.seed ^ 5u) * 2654435769u);
    const float fine = weathering(t, h, 48, 7.0f, profile.seed * 2654435769u);
    const float f = flute + (coarse - 0.5f) * 0.02f + d * (fine - 0.5f) * 0.03f - (joint ? 0.018f : 0.0f);
    const float half_width = profile.column ? profile.column->half_width : 1.0f;
    return ProfileRadius{cross_section(TWO_PI * t) * half_width * f, c * g};
}

std::vector<ColumnRing> column_rings(float H) {
    std::vector<float> samples;
    for (int j = 0; j <= 12; ++j) samples.push_back(static_cast<float>(j) / 24.0f);
    const float S = H - 1.5f;
    const int w = std::max(static_cast<int>(std::ceil(S / 0.45f)), 2);
    for (int r = 1; r <= w; ++r) samples.push_back(BASE_TOP + static_cast<float>(r) * S / static_cast<float>(w));
    const int n = std::max(static_cast<int>(std::round(S / 1.7f)), 1);
    std::vector<float> joints;
    for (int m = 1; m < n; ++m) {
        const float J = BASE_TOP + static_cast<float>(m) * S / static_cast<float>(n);
        joints.push_back(J);
        samples.insert(samples.end(), {J - JOINT_GAP, J, J + JOINT_GAP});
    }
    for (int m = 1; m <= 17; ++m) samples.push_back((H - CAPITAL) + static_cast<float>(m) * 0.68f / 17.0f);
    std::stable_sort(samples.begin(), samples.end());
    std::vector<ColumnRing> out;
    for (const float h : samples) {
        if (!out.empty() && h - out.back().h < MIN_SAMPLE_GAP) continue;
        const bool joint =
            std::any_of(joints.begin(), joints.end(), [&](float J) { return std::abs(h - J) <= JOINT_MATCH; });
        out.push_back(ColumnRing{h, joint});
    }
    return out;
}

ColumnMeshes temple_column_mesh(const std::vector<TempleColumn>& columns, Rgb color) {
    ColumnMeshes out;
    const glm::vec3 origin = TEMPLE_ORIGIN;
    for (std::size_t k = 0; k < columns.size(); ++k) {
        const TempleColumn& col = columns[k];
        const float H = col.top - COLUMN_SLAB - col.shaft_base;
        if (H < MIN_TURNED) continue;
        const ColumnProfile profile{H, 7919u * static_cast<std::uint32_t>(k) + 13u, &col};
        const std::vector<ColumnRing> rings = column_rings(H);
        const auto point = [&](std::uint32_t seg, float h, bool joint) {
            const float r = column_profile_radius(profile, seg % COLUMN_SEGMENTS, h, joint).radius;
            const float a = TWO_PI * static_cast<float>(seg % COLUMN_SEGMENTS) / static_cast<float>(COLUMN_SEGMENTS);
            return glm::vec3(col.cx + r * std::cos(a), col.shaft_base + h, col.cz + r * std::sin(a)) + origin;
        };
        const auto first = static_cast<std::uint32_t>(out.columns.vertices.size());
        for (std::size_t s = 0; s < rings.size(); ++s) {
            const ColumnRing ring = rings[s];
            const ColumnRing below = rings[s == 0 ? 0 : s - 1];
            const ColumnRing above = rings[std::min(s + 1, rings.size() - 1)];
            const float shade = (0.7f + 0.3f * std::min(ring.h / 1.2f, 1.0f)) * (ring.joint ? 0.7f : 1.0f);
            for (std::uint32_t v = 0; v <= COLUMN_SEGMENTS; ++v) {
                const std::uint32_t seg = v % COLUMN_SEGMENTS;
                const ProfileRadius pr = column_profile_radius(profile, seg, ring.h, ring.joint);
                const glm::vec3 p = point(seg, ring.h, ring.joint);
                const glm::vec3 around =
                    point(seg + 1, ring.h, ring.joint) - point(seg + COLUMN_SEGMENTS - 1, ring.h, ring.joint);
                const glm::vec3 up = above.h > below.h ? point(seg, above.h, false) - point(seg, below.h, false)
                                                       : glm::vec3(0.0f, 1.0f, 0.0f);
                glm::vec3 n = glm::cross(up, around);
                const float len = glm::length(n);
                n = (len > 0.0f && std::isfinite(len)) ? n / len : glm::vec3(0.0f, 1.0f, 0.0f);
                const float f = (1.0f - 0.2f * pr.groove) * shade;
                out.columns.vertices.push_back(vertex(p, n, {f * color[0], f * color[1], f * color[2]},
                                                      static_cast<float>(v) / 6.0f,
                                                      -(col.shaft_base + ring.h) / 2.2f));
            }
        }
        for (std::uint32_t s = 0; s + 1 < rings.size(); ++s) {
            for (std::uint32_t v = 0; v < COLUMN_SEGMENTS; ++v) {
                const std::uint32_t a = first + (COLUMN_SEGMENTS + 1) * s + v;
                out.columns.indices.insert(out.columns.indices.end(), {a, a + 98, a + 1, a, a + 97, a + 98});
            }
        }
        const float Y = col.shaft_base + H - CAPITAL + 0.065f;
        const auto ring_first = static_cast<std::uint32_t>(out.rings.vertices.size());
        for (std::uint32_t m = 0; m <= RING_STEPS; ++m) {
            const float a = TWO_PI * static_cast<float>(m) / static_cast<float>(RING_STEPS);
            const float r = 0.985f * col.half_width * cross_section(a);
            const glm::vec3 n(std::cos(a), 0.0f, std::sin(a));
            for (const float dy : {-0.02f, 0.02f}) {
                const glm::vec3 p = glm::vec3(col.cx + r * n.x, Y + dy, col.cz + r * n.z) + origin;
                out.rings.vertices.push_back(vertex(p, n, RUNE_GLOW, 0.0f, 0.0f));
            }
        }
        for (std::uint32_t m = 0; m < RING_STEPS; ++m) {
            const std::uint32_t a = ring_first + 2 * m;
            out.rings.indices.insert(out.rings.indices.end(), {a, a + 1, a + 3, a, a + 3, a + 2});
        }
    }
    return out;
}

}  // namespace mirt::core::temple
