// Sand-temple cut stone: tiles, slabs, arches and paving.
#include "core/temple/cut_stone.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include <glm/geometric.hpp>

#include "core/base/panic.h"
#include "core/temple/hash.h"
#include "core/temple/walls.h"

namespace mirt::core::temple {

namespace {

constexpr float CELL = 0.25f;
constexpr float CELL_INSET = 0.04f;
constexpr float CELL_SPAN = 0.17f;
constexpr float GRID_X = 1.85f;
constexpr float GRID_Z = 1.55f;
constexpr std::uint32_t FINALISER = 0x85ebca77u;

float mix(std::uint32_t v) {
    const std::uint32_t y = v ^ (v >> 16);
    std::uint32_t g = y * FINALISER;
    g ^= g >> 13;
    return static_cast<float>(g & 0xffffu) / 65535.0f;
}

std::uint32_t fold16(std::uint32_t u) {
    std::uint32_t g = u * FINALISER;
    return (g ^ (g >> 13)) & 0xffffu;
}

float q(std::uint32_t u) { return static_cast<float>(fold16(u)) / 65535.0f; }

std::uint32_t corner_hash(std::int64_t a, std::int64_t b) {
    const std::uint32_t v = (static_cast<std::uint32_t>(a) * LATTICE_X) ^ (static_cast<std::uint32_t>(b) * LATTICE_Y);
    return v ^ (v >> 16);
}

glm::vec2 corner(std::int64_t a, std::int64_t b) {
    const std::uint32_t h = corner_hash(a, b);
    return {GRID_X * static_cast<float>(a) + 0.5f * (q(h ^ 0xdu) - 0.5f),
            GRID_Z * static_cast<float>(b) + 0.4f * (q(h ^ 0x1du) - 0.5f)};
}

// Sutherland-Hodgman against the half-plane where `distance` is not negative.
template <class Distance>
std::vector<glm::vec2> clip(const std::vector<glm::vec2>& poly, Distance distance) {
    std::vector<glm::vec2> out;
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const glm::vec2 a = poly[i], b = poly[(i + 1) % poly.size()];
        const float da = distance(a), db = distance(b);
        if (da >= 0.0f) out.push_back(a);
        if ((da < 0.0f) != (db < 0.0f)) out.push_back(a + (b - a) * (da / (da - db)));
    }
    return out;
}

float area(const std::vector<glm::vec2>& p) {
    float sum = 0.0f;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const glm::vec2 a = p[i], b = p[(i + 1) % p.size()];
        sum += a.x * b.y - b.x * a.y;
    }
    return 0.5f * std::abs(sum);
}

}  // namespace

void planar_tile(MeshData& mesh, std::span<const glm::vec3> points, const glm::vec3& reference, std::uint32_t atlas,
                 const Rgb& colour) {
    if (points.size() < 3) {
        for (const glm::vec3& p : points) {
            mesh.vertices.push_back(MeshVertex{{p.x, p.y + TEMPLE_ORIGIN.y, p.z + TEMPLE_ORIGIN.z}, {0, 0, 0}, colour, {0, 0}});
        }
        return;
    }
    const glm::vec3 e1 = points[1] - points[0];
    const glm::vec3 e2 = points[2] - points[0];
    const glm::vec3 c = glm::cross(e1, e2);
    const float inv = 1.0f / glm::length(c);
    if (!(std::isfinite(inv) && inv > 0.0f && std::isnormal(inv))) return;
    const glm::vec3 n = c * inv;
    const float d = glm::dot(reference, n);
    const glm::vec3 nn = d < 0.0f ? -n : n;
    const glm::vec3 t1 = glm::normalize(e1);
    const glm::vec3 t2 = glm::cross(nn, t1);
    glm::vec2 lo(1e30f), hi(-1e30f);
    for (const glm::vec3& p : points) {
        const glm::vec2 pr(glm::dot(p, t1), glm::dot(p, t2));
        lo = glm::min(lo, pr);
        hi = glm::max(hi, pr);
    }
    const glm::vec2 span = glm::max(hi - lo, glm::vec2(0.001f));
    const std::uint32_t column = atlas & 3u, row = (atlas >> 2) & 3u;
    const auto b = static_cast<std::uint32_t>(mesh.vertices.size());
    for (const glm::vec3& p : points) {
        const glm::vec2 st = (glm::vec2(glm::dot(p, t1), glm::dot(p, t2)) - lo) / span;
        glm::vec2 turned = st;
        switch (column) {
            case 1: turned = {1.0f - st.y, st.x}; break;
            case 2: turned = {1.0f - st.x, 1.0f - st.y}; break;
            case 3: turned = {st.y, 1.0f - st.x}; break;
            default: break;
        }
        mesh.vertices.push_back(MeshVertex{{p.x + TEMPLE_ORIGIN.x, p.y + TEMPLE_ORIGIN.y, p.z + TEMPLE_ORIGIN.z},
                                           {nn.x, nn.y, nn.z},
                                           colour,
                                           {CELL * static_cast<float>(column) + CELL_INSET + CELL_SPAN * turned.x,
                                            CELL * static_cast<float>(row) + CELL_INSET + CELL_SPAN * turned.y}});
    }
    for (std::uint32_t k = 0; k + 2 < points.size(); ++k) {
        if (d >= 0.0f) {
            mesh.indices.insert(mesh.indices.end(), {b, b + 1 + k, b + 2 + k});
        } else {
            mesh.indices.insert(mesh.indices.end(), {b, b + 2 + k, b + 1 + k});
        }
    }
}

void bevelled_slab(MeshData& mesh, const std::array<glm::vec2, 4>& outline, float back, float front,
                   const SlabFrame& f, std::uint32_t atlas, const Rgb& colour) {
    glm::vec2 g(0.0f), lo(1e30f), hi(-1e30f);
    for (const glm::vec2& p : outline) {
        g += 0.25f * p;
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    const glm::vec2 E = hi - lo;
    const float bevel = std::min(0.15f * std::min(E.x, E.y), std::min(0.2f * (front - back), 0.028f));
    std::array<glm::vec2, 4> inset = outline;
    for (glm::vec2& p : inset) {
        const glm::vec2 to = g - p;
        const float len = glm::length(to);
        if (len > 0.0f) p += bevel * to / len;
    }
    const auto at = [&](const glm::vec2& p, float w) { return f.o + p.x * f.a + p.y * f.b + w * f.n; };
    const Rgb side{0.9f * colour[0], 0.9f * colour[1], 0.9f * colour[2]};
    const auto cap = [&](float w, const glm::vec3& ref) {
        const std::array<glm::vec3, 4> pts = {at(inset[0], w), at(inset[1], w), at(inset[2], w), at(inset[3], w)};
        planar_tile(mesh, pts, ref, atlas, colour);
    };
    cap(back, -f.n);
    cap(front, f.n);
    for (std::size_t i = 0; i < 4; ++i) {
        const std::size_t j = (i + 1) % 4;
        const glm::vec2 mid = 0.5f * (outline[i] + outline[j]) - g;
        const glm::vec3 out = mid.x * f.a + mid.y * f.b;
        const std::array<glm::vec3, 4> band = {at(outline[i], back + bevel), at(outline[j], back + bevel),
                                               at(outline[j], front - bevel), at(outline[i], front - bevel)};
        planar_tile(mesh, band, out, atlas, side);
        const std::array<glm::vec3, 4> rear = {at(outline[i], back + bevel), at(outline[j], back + bevel),
                                               at(inset[j], back), at(inset[i], back)};
        planar_tile(mesh, rear, out - f.n, atlas, colour);
        const std::array<glm::vec3, 4> fore = {at(outline[i], front - bevel), at(outline[j], front - bevel),
                                               at(inset[j], front), at(inset[i], front)};
        planar_tile(mesh, fore, out + f.n, atlas, colour);
    }
}

void arch_stones(const TempleLevel& level, MeshData& stones) {
    for (std::size_t j = 0; j < level.arches.size(); ++j) {
        const WallArch& arch = level.arches[j];
        const std::uint8_t axis = arch.axis;
        if (axis > 2) panic("index out of bounds");
        const Box& box = arch.opening;
        const Vec3 h = 0.5 * (box.max - box.min);
        const double W = h[axis];
        const double D = h[2 - axis];
        const double R = 0.36 * (box.max.y - box.min.y);
        const double S = box.max.y - R;
        const auto s = static_cast<std::uint32_t>(31u * j);
        const auto x_of = [&](std::uint32_t i) { return (i * LATTICE_X) ^ s; };
        SlabFrame frame;
        if (axis == 2) {
            frame.a = glm::vec3(-4.371139e-8f, 0.0f, 1.0f);
            frame.n = glm::vec3(-1.0f, 0.0f, -4.371139e-8f);
        }
        frame.o = glm::vec3(static_cast<float>(0.5 * (box.min.x + box.max.x)), 0.0f,
                            static_cast<float>(0.5 * (box.min.z + box.max.z)));
        const auto w = static_cast<float>(W), r = static_cast<float>(R), sp = static_cast<float>(S);
        const auto d = static_cast<float>(D);
        const auto top = static_cast<float>(box.max.y);
        for (std::uint32_t k = 0; k < 32; ++k) {
            const double xa = 2.0 * W * k / 32.0 - W, xb = 2.0 * W * (k + 1) / 32.0 - W;
            const double ya = R * std::sqrt(std::max(1.0 - (xa / W) * (xa / W), 0.0)) + S;
            const double yb = R * std::sqrt(std::max(1.0 - (xb / W) * (xb / W), 0.0)) + S;
            if (std::min(ya, yb) >= box.max.y - 0.001) continue;
            bevelled_slab(stones,
                          {glm::vec2(xa, ya), glm::vec2(xb, yb), glm::vec2(xb, top + 0.015f), glm::vec2(xa, top + 0.015f)},
                          -d, d, frame, s + k, {0.84f, 0.79f, 0.7f});
        }
        const float pi = std::numbers::pi_v<float>;
        for (std::uint32_t m = 0; m < 13; ++m) {
            const float a0 = static_cast<float>(m) * pi / 13.0f + 0.006f;
            const float a1 = static_cast<float>(m + 1) * pi / 13.0f - 0.006f;
            const float t = m == 6 ? 0.58f : 0.43f + 0.06f * mix(x_of(m) ^ 0xb65c0d23u);
            const float c = 0.91f + 0.14f * mix(x_of(m) ^ 0x0f08a32du);
            bevelled_slab(stones,
                          {glm::vec2(w * std::cos(a0), r * std::sin(a0) + sp),
                           glm::vec2((w + t) * std::cos(a0), (r + t) * std::sin(a0) + sp),
                           glm::vec2((w + t) * std::cos(a1), (r + t) * std::sin(a1) + sp),
                           glm::vec2(w * std::cos(a1), r * std::sin(a1) + sp)},
                          -0.28f - d, d + 0.28f, frame, s + m, {c, 0.97f * c, 0.88f * c});
        }
        const double Hj = S - box.min.y;
        const double courses = std::ceil(Hj / 0.72);
        const std::uint32_t n = courses > 0.0 ? static_cast<std::uint32_t>(courses) : 0u;
        const Rgb jamb{0.96f, 0.92f, 0.83f};
        const Rgb impost{1.03f, 0.99f, 0.9f};
        const auto jambs = [&](float side) {
            for (std::uint32_t k = 0; k < n; ++k) {
                const float width = 0.54f + 0.07f * mix(x_of(k) ^ 0x0502e10fu);
                const auto y0 = static_cast<float>(k * Hj / n + box.min.y + 0.012);
                const auto y1 = static_cast<float>((k + 1) * Hj / n + box.min.y - 0.012);
                const float inner = side * w, outer = side * (w + width);
                const float x0 = std::min(inner, outer), x1 = std::max(inner, outer);
                bevelled_slab(stones, {glm::vec2(x0, y0), glm::vec2(x1, y0), glm::vec2(x1, y1), glm::vec2(x0, y1)},
                              -0.22f - d, d + 0.22f, frame, s + k, jamb);
            }
        };
        const auto impost_at = [&](float x0, float x1) {
            bevelled_slab(stones,
                          {glm::vec2(x0, sp - 0.14f), glm::vec2(x1, sp - 0.14f), glm::vec2(x1, sp + 0.09f),
                           glm::vec2(x0, sp + 0.09f)},
                          -0.34f - d, d + 0.34f, frame, s, impost);
        };
        jambs(-1.0f);
        impost_at(-w - 0.7f, -w + 0.04f);
        jambs(1.0f);
        impost_at(w - 0.04f, w + 0.7f);
    }
}

void floor_paving(const TempleLevel& level, MeshData& stones, MeshData& beds) {
    const glm::vec3 up(0.0f, 1.0f, 0.0f);
    for (const SolidBox& sb : level.zudadi) {
        if (sb.solid != 1 || sb.kind != MATERIAL_FLOOR) continue;
        const Box& b = sb.box;
        const auto T = static_cast<float>(b.max.y);
        const glm::vec2 lo(static_cast<float>(b.min.x), static_cast<float>(b.min.z));
        const glm::vec2 hi(static_cast<float>(b.max.x), static_cast<float>(b.max.z));
        const std::array<glm::vec3, 4> bed = {glm::vec3(lo.x, T - 0.065f, lo.y), glm::vec3(hi.x, T - 0.065f, lo.y),
                                              glm::vec3(hi.x, T - 0.065f, hi.y), glm::vec3(lo.x, T - 0.065f, hi.y)};
        planar_tile(beds, bed, up, 0, {0.66f, 0.61f, 0.52f});
        const auto rows0 = static_cast<std::int64_t>(std::floor(b.min.z / GRID_Z)) - 1;
        const auto rows1 = static_cast<std::int64_t>(std::ceil(b.max.z / GRID_Z));
        const auto cols0 = static_cast<std::int64_t>(std::floor(b.min.x / GRID_X)) - 1;
        const auto cols1 = static_cast<std::int64_t>(std::ceil(b.max.x / GRID_X));
        for (std::int64_t i = rows0; i <= rows1; ++i) {
            for (std::int64_t j = cols0; j <= cols1; ++j) {
                const glm::vec2 c[4] = {corner(j, i), corner(j + 1, i), corner(j + 1, i + 1), corner(j, i + 1)};
                const glm::vec2 centre = 0.25f * (c[0] + c[1] + c[2] + c[3]);
                const std::uint32_t hc = corner_hash(j, i);
                std::vector<glm::vec2> poly;
                for (std::uint32_t k = 0; k < 4; ++k) {
                    const float r = 0.025f + 0.07f * q((k + 41u) ^ hc);
                    const glm::vec2 prev = c[(k + 3) % 4], next = c[(k + 1) % 4];
                    poly.push_back(c[k] * (1.0f - r) + prev * r);
                    poly.push_back(c[k] * (1.0f - r) + next * r);
                }
                for (glm::vec2& p : poly) {
                    const glm::vec2 to = centre - p;
                    const float len = glm::length(to);
                    if (len > 0.0f) p += 0.018f * to / len;
                }
                poly = clip(poly, [&](const glm::vec2& p) { return p.x - lo.x; });
                poly = clip(poly, [&](const glm::vec2& p) { return hi.x - p.x; });
                poly = clip(poly, [&](const glm::vec2& p) { return p.y - lo.y; });
                poly = clip(poly, [&](const glm::vec2& p) { return hi.y - p.y; });
                if (poly.size() < 3 || area(poly) < 0.008f) continue;
                const float u = q(hc ^ 0x53u);
                const float L = 0.87f + 0.23f * u;
                const Rgb colour{L, 0.98f * L, 0.93f * L};
                const float Y = T - 0.006f - 0.016f * u;
                const std::uint32_t flags = fold16(hc ^ 0x61u);
                glm::vec2 mean(0.0f);
                for (const glm::vec2& p : poly) mean += p / static_cast<float>(poly.size());
                std::vector<glm::vec3> tops;
                for (const glm::vec2& p : poly) {
                    const float dist = glm::distance(p, mean);
                    const glm::vec2 moved = dist > 0.0f ? p + (mean - p) / dist * std::min(0.15f * dist, 0.025f) : p;
                    tops.emplace_back(moved.x, Y, moved.y);
                }
                planar_tile(stones, tops, up, flags, colour);
                const Rgb side{0.9f * colour[0], 0.9f * colour[1], 0.9f * colour[2]};
                for (std::size_t e = 0; e < poly.size(); ++e) {
                    const std::size_t e1 = (e + 1) % poly.size();
                    const std::array<glm::vec3, 4> band = {glm::vec3(poly[e].x, T - 0.06f, poly[e].y),
                                                           glm::vec3(poly[e1].x, T - 0.06f, poly[e1].y), tops[e1],
                                                           tops[e]};
                    planar_tile(stones, band, up, flags, side);
                }
            }
        }
    }
}

}  // namespace mirt::core::temple
