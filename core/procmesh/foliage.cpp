// The leaf-card image of each foliage kind: leaves, needles and stems laid
// out in image space, then painted with four samples per texel.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "core/base/hash.h"
#include "core/procmesh/tree_gen.h"

namespace mirt::core::procmesh::tree_gen {

namespace {

constexpr int SIZE = 256;

// x to the right, y downward, both 0..1 over the image.
struct Leaf {
    float x, y;    // base
    float dx, dy;  // unit direction (sin a, -cos a)
    float length, width, shade;
};

struct Stem {
    float x0, y0, x1, y1, width;
};

struct FoliageRng {
    std::uint32_t state;
    float next() {
        state = hash::xorshift32_step(state);
        return static_cast<float>(state & 0xFFFFu) / 65535.0f;
    }
};

Leaf make_leaf(float x, float y, float angle, float length, float width, float shade) {
    return {x, y, std::sin(angle), -std::cos(angle), length, width, shade};
}

float stem_angle(const Stem& s) { return std::atan2(s.x1 - s.x0, s.y0 - s.y1); }

// Half width at relative length t, in units of the leaf's length.
float profile(std::uint8_t kind, float t, float m) {
    switch (kind) {
        case 0:
            return (std::fmin(t, 0.85f) * 0.65f / 0.85f + 0.35f) * std::pow(std::sin(3.1415927f * t), 0.8f) * m *
                   (0.62f + 0.38f * std::sqrt(std::fabs(std::cos(3.5f * 3.1415927f * t))));
        case 1:
            return m * (t < 0.3f ? std::sqrt(t / 0.3f) : 1.0f - (t - 0.3f) / 0.7f) * (0.9f + 0.1f * std::sin(40.0f * t));
        case 2:
            return m * std::pow(std::sin(3.1415927f * t), 0.7f);
        default:
            return m * (1.0f - t * t * t * t);
    }
}

void layout(std::uint8_t kind, std::vector<Leaf>& leaves, std::vector<Stem>& stems) {
    FoliageRng rng{(static_cast<std::uint32_t>(kind) * 7919u) ^ 0x9E3779B9u};
    if (kind <= 2) {
        struct Params {
            float length, width, spread;
            int per_stem;
            float lift;
        };
        constexpr std::array<Params, 3> P{{{0.2f, 0.075f, 1.0f, 5, 0.0f}, {0.12f, 0.055f, 1.2f, 7, 0.12f}, {0.16f, 0.06f, 1.1f, 6, 0.0f}}};
        const Params& p = P[kind];
        stems = {{0.5f, 1.0f, 0.5f, 0.14f, 0.01f}, {0.5f, 0.78f, 0.2f, 0.3f + p.lift, 0.01f}, {0.5f, 0.7f, 0.8f, 0.26f + p.lift, 0.01f}};
        for (const Stem& s : stems) {
            const float alpha = stem_angle(s);
            for (int i = 0; i < p.per_stem; ++i) {
                const float t = 0.15f + 0.85f * static_cast<float>(i) / static_cast<float>(p.per_stem - 1);
                const float side = i % 2 == 0 ? p.spread : -p.spread;
                const float u1 = rng.next(), u2 = rng.next(), u3 = rng.next(), u4 = rng.next();
                leaves.push_back(make_leaf(s.x0 + (s.x1 - s.x0) * t, s.y0 + (s.y1 - s.y0) * t,
                                           alpha + side * (0.45f + 0.35f * u1) * (1.0f - 0.45f * t), p.length * (0.8f + 0.35f * u2),
                                           p.width * (0.85f + 0.3f * u3), 0.8f + 0.25f * u4));
            }
            leaves.push_back(make_leaf(s.x1, s.y1, alpha, p.length, p.width, 1.0f));
        }
    } else if (kind == 3) {
        constexpr std::array<std::array<float, 2>, 5> CENTRES{{{0.5f, 0.35f}, {0.3f, 0.5f}, {0.7f, 0.5f}, {0.42f, 0.62f}, {0.6f, 0.66f}}};
        for (const auto& c : CENTRES) {
            stems.push_back({0.5f, 1.0f, c[0], c[1], 0.014f});
            for (int i = 0; i < 22; ++i) {
                const float u1 = rng.next(), u2 = rng.next(), u3 = rng.next();
                leaves.push_back(make_leaf(c[0], c[1], (u1 - 0.5f) * 2.6f, 0.2f + 0.12f * u2, 0.009f, 0.75f + 0.3f * u3));
            }
        }
    } else {
        const float width = kind == 4 ? 0.012f : 0.016f;
        const float spacing = kind == 4 ? 0.018f : 0.014f;
        const float needle = kind == 4 ? 0.07f : 0.045f;
        stems = {{0.5f, 1.0f, 0.5f, 0.08f, 0.012f},
                 {0.5f, 0.7f, 0.22f, 0.35f, 0.012f},
                 {0.5f, 0.6f, 0.8f, 0.3f, 0.012f},
                 {0.5f, 0.42f, 0.3f, 0.18f, 0.012f},
                 {0.5f, 0.36f, 0.72f, 0.14f, 0.012f}};
        for (const Stem& s : stems) {
            const float alpha = stem_angle(s);
            const int n = static_cast<int>(std::hypot(s.x1 - s.x0, s.y1 - s.y0) / spacing);
            for (int i = 0; i < n; ++i) {
                const float t = static_cast<float>(i) / static_cast<float>(n);
                const float fade = 1.0f - 0.4f * t;
                for (float side : {-1.0f, 1.0f}) {
                    const float u1 = rng.next(), u2 = rng.next(), u3 = rng.next();
                    leaves.push_back(make_leaf(s.x0 + (s.x1 - s.x0) * t, s.y0 + (s.y1 - s.y0) * t, alpha + side * (0.7f + 0.3f * u1),
                                               (0.8f + 0.4f * u2) * needle * fade, width, 0.75f + 0.3f * u3));
                }
            }
        }
    }
}

std::uint8_t to_byte(float v) {
    return static_cast<std::uint8_t>(std::fmin(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f, 255.0f));
}

}  // namespace

FoliageImage paint_foliage(std::uint8_t kind) {
    std::vector<Leaf> leaves;
    std::vector<Stem> stems;
    layout(kind, leaves, stems);

    FoliageImage img;
    img.width = SIZE;
    img.height = SIZE;
    img.pixels.resize(static_cast<std::size_t>(SIZE) * SIZE * 4);
    // Per row and run of TILE columns, the leaves that can reach it, last
    // made first; the exact test below still runs on each of them, so the
    // picture is the same as testing every leaf.
    constexpr int TILE = 16;
    constexpr float MARGIN = 1.0f / SIZE;
    std::array<std::vector<std::size_t>, SIZE / TILE> tile_leaves;
    for (int py = 0; py < SIZE; ++py) {
        const float row_y = (static_cast<float>(py) + 0.5f) / SIZE;
        for (auto& list : tile_leaves) list.clear();
        for (std::size_t i = leaves.size(); i-- > 0;) {
            const Leaf& l = leaves[i];
            if (std::fabs(row_y - l.y) > l.length + MARGIN) continue;
            const int lo = std::max(static_cast<int>(std::floor((l.x - l.length - MARGIN) * SIZE)) / TILE, 0);
            const int hi = std::min(static_cast<int>(std::floor((l.x + l.length + MARGIN) * SIZE)) / TILE, SIZE / TILE - 1);
            for (int t = lo; t <= hi; ++t) tile_leaves[static_cast<std::size_t>(t)].push_back(i);
        }
        for (int px = 0; px < SIZE; ++px) {
            const std::vector<std::size_t>& row_leaves = tile_leaves[static_cast<std::size_t>(px / TILE)];
            float cr = 0.0f, cg = 0.0f, cb = 0.0f, A = 0.0f;
            for (int k = 0; k < 4; ++k) {
                const float sx = (static_cast<float>(px) + 0.25f + 0.5f * static_cast<float>(k & 1)) / SIZE;
                const float sy = (static_cast<float>(py) + 0.25f + 0.5f * static_cast<float>(k >> 1)) / SIZE;
                bool done = false;
                for (std::size_t r = 0; r < row_leaves.size() && !done; ++r) {
                    const Leaf& l = leaves[row_leaves[r]];
                    const float ddx = sx - l.x, ddy = sy - l.y;
                    if (ddx * ddx + ddy * ddy > l.length * l.length) continue;
                    const float t = (ddx * l.dx + ddy * l.dy) / l.length;
                    if (t < 0.0f || t > 1.0f) continue;
                    const float s = (ddy * l.dx - ddx * l.dy) / l.length;
                    const float p = profile(kind, t, l.width / l.length);
                    if (std::fabs(s) > p) continue;
                    const float pp = std::fmax(p, 0.0001f);
                    float v;
                    if (kind >= 3) {
                        v = l.shade * (0.85f + 0.3f * (1.0f - std::fabs(s) / pp));
                    } else {
                        const float e = std::fmin(std::fabs(s) / 0.012f, 1.0f);
                        const float midrib = 1.0f - (3.0f - 2.0f * e) * e * e;
                        float vein = 0.0f;
                        if (kind == 2) {
                            float phi = std::fmod(-6.0f * std::fabs(s) + 9.0f * t, 1.0f);
                            if (phi < 0.0f) phi += 1.0f;
                            const float q = std::fmin(std::fabs(phi - 0.5f) / 0.12f, 1.0f);
                            vein = 0.08f * (1.0f - (3.0f - 2.0f * q) * q * q);
                        }
                        const float E = std::clamp((std::fabs(s) / pp - 0.6f) / 0.4f, 0.0f, 1.0f);
                        v = l.shade * (1.0f + 0.25f * midrib + vein - 0.12f * (3.0f - 2.0f * E) * E * E) *
                            (0.9f + 0.2f * (0.5f + 0.5f * s / pp));
                    }
                    cr += 0.25f * v * 0.78f;
                    cg += 0.25f * v * 0.88f;
                    cb += 0.25f * v * 0.7f;
                    A += 0.25f;
                    done = true;
                }
                for (std::size_t i = 0; i < stems.size() && !done; ++i) {
                    const Stem& st = stems[i];
                    const float ex = st.x1 - st.x0, ey = st.y1 - st.y0;
                    const float len2 = std::fmax(ex * ex + ey * ey, 1e-8f);
                    const float u = std::clamp(((sx - st.x0) * ex + (sy - st.y0) * ey) / len2, 0.0f, 1.0f);
                    const float qx = st.x0 + ex * u - sx, qy = st.y0 + ey * u - sy;
                    if (std::sqrt(qx * qx + qy * qy) < st.width) {
                        cr += 0.0875f;
                        cg += 0.075f;
                        cb += 0.0625f;
                        A += 0.25f;
                        done = true;
                    }
                }
            }
            std::uint8_t* out = img.pixels.data() + (static_cast<std::size_t>(py) * SIZE + static_cast<std::size_t>(px)) * 4;
            if (A > 0.0f) {
                out[0] = to_byte(cr / A);
                out[1] = to_byte(cg / A);
                out[2] = to_byte(cb / A);
            } else {
                out[0] = to_byte(0.663f);
                out[1] = to_byte(0.748f);
                out[2] = to_byte(0.595f);
            }
            out[3] = to_byte(A);
        }
    }
    return img;
}

}  // namespace mirt::core::procmesh::tree_gen
