// Tree species, skeleton growth, bark-wood tubes and leaf cards.
#include "core/procmesh/tree_gen.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/base/hash.h"
#include "core/base/panic.h"
#include "core/procmesh/mesh_math.h"

namespace mirt::core::procmesh::tree_gen {

// [SECTION] Species

namespace {

using enum CrownShape;
using enum FoliageKind;

constexpr std::array<TreeSpecies, 7> SPECIES{{
    {12.5f, 0.42f, 0.3f, 5.2f, Round, false, 4, 4, 62.0f, 38.0f, 0.03f, 0.32f, 7, 55.0f, 0.0f, 660, 1.6f, 0.45f, 0.9f, 1.4f,
     {0.9f, 0.9f, 0.88f}, {1.0f, 1.0f, 1.0f}, 12.5f, Lobed},
    {11.0f, 0.17f, 0.35f, 2.6f, Ellipse, true, 16, 4, 55.0f, 30.0f, 0.06f, 0.12f, 5, 40.0f, 0.35f, 720, 1.3f, 0.25f, 0.6f, 1.2f,
     {0.55f, 0.52f, 0.5f}, {1.0f, 1.0f, 1.0f}, 1.8f, Serrated},
    {11.5f, 0.34f, 0.28f, 4.4f, Round, false, 3, 6, 40.0f, 25.0f, 0.05f, 0.12f, 8, 50.0f, 0.05f, 700, 1.5f, 0.35f, 1.1f, 1.8f,
     {0.85f, 0.87f, 0.85f}, {1.0f, 1.0f, 1.0f}, 11.5f, Oval},
    {9.5f, 0.26f, 0.62f, 3.1f, TallEllipse, true, 9, 4, 70.0f, 45.0f, 0.09f, 0.2f, 6, 45.0f, 0.0f, 620, 1.6f, 0.25f, 0.8f, 1.4f,
     {0.95f, 0.92f, 0.9f}, {1.55f, 0.95f, 0.6f}, 9.5f, NeedleTufts},
    {9.5f, 0.22f, 0.07f, 2.9f, Cone, true, 26, 4, 100.0f, 55.0f, 0.05f, 0.06f, 4, 50.0f, 0.15f, 760, 1.5f, 0.2f, 0.6f, 0.9f,
     {0.9f, 0.88f, 0.86f}, {1.0f, 1.0f, 1.0f}, 9.5f, FlatSprig},
    {19.5f, 0.95f, 0.32f, 8.5f, Round, false, 5, 4, 68.0f, 40.0f, 0.02f, 0.38f, 6, 58.0f, 0.0f, 800, 2.3f, 0.8f, 1.3f, 2.0f,
     {0.8f, 0.8f, 0.78f}, {1.0f, 1.0f, 1.0f}, 19.5f, Lobed},
    {18.0f, 0.85f, 0.45f, 4.2f, Cone, true, 24, 4, 95.0f, 60.0f, 0.08f, 0.1f, 4, 45.0f, 0.1f, 720, 1.8f, 0.9f, 1.2f, 2.4f,
     {0.9f, 0.9f, 0.9f}, {1.0f, 1.0f, 1.0f}, 18.0f, DenseSprig},
}};

constexpr float TAU = 6.2831855f;
constexpr float DEG = 0.017453292f;
constexpr float GOLDEN_ANGLE = 2.3999629f;

// Relative crown height of a height y.
float crown_t(const TreeSpecies& sp, float y) {
    const float base = sp.height * sp.crown_base;
    return (y - base) / std::fmax(sp.height - base, 0.1f);
}

// Horizontal distance over the envelope radius at that height.
float crown_ratio(const TreeSpecies& sp, V3 p, float t) {
    return std::sqrt(p[0] * p[0] + p[2] * p[2]) / std::fmax(crown_width(sp.crown_shape, t) * sp.crown_radius, 0.05f);
}

// The direction at polar angle theta and azimuth phi (radians) about the
// unit axis d.
V3 direction_about(V3 d, float theta, float phi) {
    const V3 h = std::fabs(d[1]) > 0.9f ? V3{1.0f, 0.0f, 0.0f} : V3{0.0f, 1.0f, 0.0f};
    const V3 p = normalize_or_zero(cross(d, h));
    const V3 q = cross(d, p);
    return add(mul(d, std::cos(theta)), mul(add(mul(p, std::cos(phi)), mul(q, std::sin(phi))), std::sin(theta)));
}

// A random unit vector by rejection from the cube.
V3 random_unit(TreeRng& rng) {
    for (;;) {
        const float x = 2.0f * rng.next() - 1.0f;
        const float y = 2.0f * rng.next() - 1.0f;
        const float z = 2.0f * rng.next() - 1.0f;
        const float l2 = x * x + y * y + z * z;
        if (l2 > 0.001f && l2 <= 1.0f) {
            const float l = std::sqrt(l2);
            return {x / l, y / l, z / l};
        }
    }
}

float path_length(const BranchPath& p) {
    float sum = 0.0f;
    for (std::size_t i = 1; i < p.points.size(); ++i) sum += length(sub(p.points[i], p.points[i - 1]));
    return sum;
}

// Shrinks `len` by 0.88 while the tip leaves the envelope and it is above `floor`.
float fit_length(const TreeSpecies& sp, V3 from, V3 heading, float len, float floor) {
    while (!inside_crown(sp, add(from, mul(heading, len))) && len > floor) len *= 0.88f;
    return len;
}

}  // namespace

const std::array<TreeSpecies, 7>& tree_species() { return SPECIES; }

const TreeSpecies& species_row(std::uint32_t index) {
    if (index >= SPECIES.size()) mirt::panic("tree species " + std::to_string(index) + " is not 0..6");
    return SPECIES[index];
}

float crown_width(CrownShape shape, float t) {
    switch (shape) {
        case Round: {
            const float k = 2.0f * t - 1.0f;
            return std::pow(std::fmax(1.0f - k * k, 0.0f), 0.45f);
        }
        case Ellipse: {
            const float k = 2.0f * t - 1.0f;
            return std::sqrt(std::fmax(1.0f - k * k, 0.0f));
        }
        case Cone:
            return std::pow(std::fmax(1.0f - t, 0.0f), 0.9f);
        case TallEllipse: {
            const float k = (t - 0.55f) / 0.55f;
            return std::sqrt(std::fmax(1.0f - k * k, 0.0f));
        }
    }
    return 0.0f;
}

bool inside_crown(const TreeSpecies& sp, V3 p) {
    const float t = crown_t(sp, p[1]);
    return t >= -0.05f && t <= 1.03f && crown_ratio(sp, p, t) <= 1.0f;
}

// [SECTION] Growth

float TreeRng::next() {
    state = hash::xorshift32_step(state);
    return static_cast<float>(state >> 8) / 16777216.0f;
}

PathSample BranchPath::sample(float s) const {
    const std::size_t n = points.size();
    if (n < 2 || radii.size() < n) mirt::panic("BranchPath::sample: a path of fewer than two points");
    const float sc = std::clamp(s, 0.0f, 1.0f);
    const float sp = std::fmin(sc * static_cast<float>(n - 1), static_cast<float>(n - 1) - 0.0001f);
    const auto i = static_cast<std::size_t>(std::floor(sp));
    const float f = sp - static_cast<float>(i);
    PathSample out;
    out.position = lerp(points[i], points[i + 1], f);
    out.radius = radii[i] + (radii[i + 1] - radii[i]) * f;
    out.direction = normalize_or_zero(sub(points[i + 1], points[i]));
    return out;
}

BranchPath grow_branch(const TreeSpecies& sp, TreeRng& rng, V3& start, V3 direction, float len, float r0, float r1,
                       std::uint32_t count, std::uint8_t level, float lift) {
    const float step = len / static_cast<float>(count);
    V3 dir = normalize_or_zero(direction);
    BranchPath path;
    path.level = level;
    path.points.reserve(count + 1);
    path.radii.reserve(count + 1);
    path.points.push_back(start);
    path.radii.push_back(r0);
    V3 pos = start;
    for (std::uint32_t i = 1; i <= count; ++i) {
        const V3 v = random_unit(rng);
        dir = normalize_or_zero(add(add(dir, mul(v, sp.wobble * 0.6f)), {0.0f, lift, 0.0f}));
        if (level != 0 && !inside_crown(sp, add(pos, mul(dir, step)))) {
            const float rho = std::sqrt(pos[0] * pos[0] + pos[2] * pos[2]);
            V3 back{0.0f, 0.2f, 0.0f};
            if (rho > 0.0f) back = {-pos[0] / rho * 0.5f, 0.2f, -pos[2] / rho * 0.5f};
            dir = normalize_or_zero(add(dir, back));
        }
        pos = add(pos, mul(dir, step));
        path.points.push_back(pos);
        path.radii.push_back(r0 + (r1 - r0) * std::pow(static_cast<float>(i) / static_cast<float>(count), 0.8f));
    }
    start = pos;
    return path;
}

TreeSkeleton grow_tree(std::uint32_t species, std::uint32_t seed) {
    const TreeSpecies& sp = species_row(species);
    TreeRng rng{seed == 0 ? 1u : seed};
    const float H = sp.height, R = sp.crown_radius, cb = H * sp.crown_base;
    const float bc = static_cast<float>(sp.branch_count);
    TreeSkeleton tree;

    // Trunk: the foot stays on the axis, the lean grows toward the top.
    const float u1 = rng.next(), u2 = rng.next();
    const V3 trunk_dir{0.04f * (2.0f * u1 - 1.0f), 1.0f, 0.04f * (2.0f * u2 - 1.0f)};
    const float L = sp.excurrent ? 0.97f * H + 0.35f : 0.08f * H + cb + 0.35f;
    const std::uint32_t trunk_count = sp.excurrent ? 14 : 8;
    V3 start{0.0f, -0.35f, 0.0f};
    tree.trunk = grow_branch(sp, rng, start, trunk_dir, L, sp.trunk_radius, sp.excurrent ? 0.03f : 0.72f * sp.trunk_radius,
                             trunk_count, 0, 0.12f);
    for (std::size_t i = 0; i < tree.trunk.points.size(); ++i) {
        const float k = 0.5f * std::fmin(static_cast<float>(i) / static_cast<float>(trunk_count), 1.0f);
        tree.trunk.points[i][0] *= k;
        tree.trunk.points[i][2] *= k;
    }

    const float phi0 = TAU * rng.next();
    if (sp.excurrent) {
        for (std::uint32_t b = 0; b < sp.branch_count; ++b) {
            const float t = (rng.next() * 0.6f + 0.2f + static_cast<float>(b)) / bc;
            const PathSample at = tree.trunk.sample((t * (0.95f * H - cb) + cb + 0.35f) / L);
            const float theta = ((sp.angle_high - sp.angle_low) * t + sp.angle_low + 16.0f * rng.next() - 8.0f) * DEG;
            const float phi = static_cast<float>(b) * GOLDEN_ANGLE + phi0;
            const V3 heading = direction_about(at.direction, theta, phi);
            const float len = fit_length(sp, at.position, heading, 1.25f * R, 0.3125f * R);
            const float r0 = ((1.0f - t) * 0.4f + 0.6f) * std::fmin(0.55f * at.radius, 0.35f * sp.trunk_radius);
            V3 from = at.position;
            tree.branches.push_back(grow_branch(sp, rng, from, heading, len, r0, 0.25f * r0, 6, 1, sp.branch_lift));
        }
    } else {
        const PathSample top = tree.trunk.sample(1.0f);
        const V3 limb_start = sub(top.position, mul(top.direction, top.radius));
        const float reach = H - top.position[1];
        for (std::uint32_t k = 0; k < sp.branch_count; ++k) {
            const float phik = TAU * static_cast<float>(k) / bc + phi0 + 0.6f * rng.next() - 0.3f;
            const float theta = (rng.next() * (sp.angle_low - sp.angle_high) + sp.angle_high) * 0.7f * DEG;
            const V3 heading = direction_about(top.direction, theta, phik);
            const float len = fit_length(sp, top.position, heading, reach, 0.25f * reach);
            const float r0 = (0.55f + 0.17f * rng.next()) * top.radius;
            V3 from = limb_start;
            BranchPath limb = grow_branch(sp, rng, from, heading, len, r0, 0.3f * r0, 7, 1, sp.branch_lift);
            const float lb = static_cast<float>(sp.limb_branches);
            for (std::uint32_t j = 0; j < sp.limb_branches; ++j) {
                const float s = std::fmin((rng.next() + static_cast<float>(j)) * 0.7f / lb + 0.25f, 1.0f);
                const PathSample at = limb.sample(s);
                const float th = (rng.next() * (sp.angle_low - sp.angle_high) + sp.angle_high) * DEG;
                const float phi = static_cast<float>(j) * GOLDEN_ANGLE + phik;
                const V3 side = direction_about(at.direction, th, phi);
                const float side_len = fit_length(sp, at.position, side, 0.8f * R, 0.2f * R);
                V3 p = at.position;
                tree.branches.push_back(grow_branch(sp, rng, p, side, side_len, 0.6f * at.radius, 0.12f * at.radius, 5, 1,
                                                    sp.branch_lift));
            }
            tree.branches.push_back(std::move(limb));
        }
    }

    const float tc = static_cast<float>(sp.twig_count);
    for (const BranchPath& branch : tree.branches) {
        const float lb = 0.35f * path_length(branch);
        for (std::uint32_t k = 0; k < sp.twig_count; ++k) {
            const float tk = (rng.next() + static_cast<float>(k)) * 0.8f / tc + 0.2f;
            const PathSample at = branch.sample(std::fmin(tk, 1.0f));
            const float theta = (sp.twig_angle + 30.0f * rng.next() - 15.0f) * DEG;
            const float phi = TAU * rng.next();
            V3 heading = normalize_or_zero(direction_about(at.direction, theta, phi));
            heading[1] -= sp.twig_droop;
            heading = normalize_or_zero(heading);
            const float len = std::clamp((1.1f - 0.5f * tk) * lb, 0.4f, 2.6f);
            V3 from = at.position;
            tree.twigs.push_back(grow_branch(sp, rng, from, heading, len, std::fmax(0.5f * at.radius, 0.012f), 0.008f, 2, 2,
                                             0.5f * sp.branch_lift - 0.25f * sp.twig_droop));
        }
    }

    const float c = std::fmax(static_cast<float>(sp.leaf_count) / std::fmax(static_cast<float>(tree.twigs.size()), 1.0f), 1.0f);
    const float whole = std::floor(c);
    for (const BranchPath& twig : tree.twigs) {
        const auto m = static_cast<std::uint32_t>(whole) + (c - whole > rng.next() ? 1u : 0u);
        for (std::uint32_t j = 0; j < m; ++j) {
            const float s = std::fmin((rng.next() + static_cast<float>(j)) * 0.6f / static_cast<float>(m) + 0.4f, 1.0f);
            const PathSample at = twig.sample(s);
            tree.anchors.push_back({at.position, at.direction});
        }
    }
    for (const BranchPath& branch : tree.branches) {
        const PathSample at = branch.sample(1.0f);
        tree.anchors.push_back({at.position, at.direction});
    }
    return tree;
}

// [SECTION] Meshes

namespace {

void add_tube(MeshData& m, const TreeSpecies& sp, const BranchPath& path) {
    const std::size_t n = path.points.size();
    if (n < 2) return;
    const std::uint32_t S = path.level == 0 ? 12 : path.level == 1 ? 7 : 3;
    const float U = std::fmax(std::round(TAU * path.radii[0] / sp.bark_width), 1.0f);
    const std::uint32_t first = vcount(m);
    const V3 d0 = normalize_or_zero(sub(path.points[1], path.points[0]));
    V3 N = std::fabs(d0[1]) > 0.9f ? V3{1.0f, 0.0f, 0.0f} : V3{0.0f, 1.0f, 0.0f};
    float v = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
        const V3 p = path.points[i];
        V3 T;
        if (i + 1 == n) {
            T = normalize_or_zero(sub(p, path.points[i - 1]));
        } else if (i == 0) {
            T = normalize_or_zero(sub(path.points[1], p));
        } else {
            T = normalize_or_zero(add(normalize_or_zero(sub(path.points[i + 1], p)), normalize_or_zero(sub(p, path.points[i - 1]))));
        }
        N = normalize_or_zero(sub(N, mul(T, dot(N, T))));
        if (N[0] == 0.0f && N[1] == 0.0f && N[2] == 0.0f) {
            N = std::fabs(T[0]) > std::fabs(T[1]) ? normalize_or_zero({-T[2], 0.0f, T[0]}) : normalize_or_zero({0.0f, T[2], -T[1]});
        }
        const V3 B = cross(T, N);
        if (i > 0) v += length(sub(p, path.points[i - 1])) / sp.bark_length;

        const float h = std::pow(std::clamp(p[1] / sp.tint_height, 0.0f, 1.0f), 1.5f);
        float shade = 1.0f;
        if (path.level != 0) {
            const float t = crown_t(sp, p[1]);
            if (t >= -0.05f && t <= 1.03f) shade = 0.7f + 0.3f * std::fmin(crown_ratio(sp, p, t), 1.0f);
        }
        const Rgb color = mul(lerp(sp.bark_tint_low, sp.bark_tint_high, h), shade);
        const float flare = path.level == 0 && p[1] < 1.4f ? std::clamp((1.4f - p[1]) / 1.75f, 0.0f, 1.0f) : 0.0f;
        for (std::uint32_t l = 0; l <= S; ++l) {
            const float a = TAU * static_cast<float>(l) / static_cast<float>(S);
            const V3 radial = add(mul(N, std::cos(a)), mul(B, std::sin(a)));
            float r = path.radii[i];
            if (flare > 0.0f) r *= 1.0f + (std::fabs(std::sin(5.0f * a)) * 0.35f * 1.6f + 0.65f) * flare * flare * sp.root_flare;
            m.vertices.push_back(vertex(add(p, mul(radial, r)), radial, color,
                                        {U * static_cast<float>(l) / static_cast<float>(S), v}));
        }
    }
    for (std::uint32_t j = 0; j + 1 < n; ++j) {
        for (std::uint32_t l = 0; l < S; ++l) {
            const std::uint32_t k = first + j * (S + 1) + l;
            push_tri(m, k, k + 1, k + S + 1);
            push_tri(m, k + 1, k + S + 2, k + S + 1);
        }
    }
}

}  // namespace

MeshData wood_mesh(const TreeSpecies& sp, const TreeSkeleton& tree) {
    MeshData m;
    add_tube(m, sp, tree.trunk);
    for (const BranchPath& p : tree.branches) add_tube(m, sp, p);
    for (const BranchPath& p : tree.twigs) add_tube(m, sp, p);
    return m;
}

MeshData leaf_card_mesh(const TreeSpecies& sp, const TreeSkeleton& tree, std::uint32_t seed) {
    MeshData m;
    if (tree.anchors.empty()) return m;
    const std::uint32_t start = seed * 747796405u;
    TreeRng rng{start == 0 ? 1u : start};
    V3 C{0.0f, 0.0f, 0.0f};
    for (const LeafAnchor& a : tree.anchors) C = add(C, a.position);
    C = mul(C, 1.0f / static_cast<float>(tree.anchors.size()));
    V3 E{0.5f, 0.5f, 0.5f};
    for (const LeafAnchor& a : tree.anchors) {
        for (std::size_t k = 0; k < 3; ++k) E[k] = std::fmax(E[k], std::fabs(a.position[k] - C[k]));
    }
    m.vertices.reserve(4 * tree.anchors.size());
    m.indices.reserve(6 * tree.anchors.size());
    const auto fallback = [](V3 n) {
        return std::fabs(n[0]) > std::fabs(n[1]) ? normalize_or_zero({-n[2], 0.0f, n[0]}) : normalize_or_zero({0.0f, n[2], -n[1]});
    };
    const auto is_zero = [](V3 v) { return v[0] == 0.0f && v[1] == 0.0f && v[2] == 0.0f; };
    for (const LeafAnchor& a : tree.anchors) {
        const V3 P = a.position;
        const float size = (0.75f + 0.45f * rng.next()) * sp.leaf_size;
        const V3 r1 = random_unit(rng);
        const V3 rel = sub(P, C);
        const V3 o = normalize_or_zero({rel[0] / (E[0] * E[0]), rel[1] / (E[1] * E[1]), rel[2] / (E[2] * E[2])});
        V3 n = normalize_or_zero(add(add(a.direction, mul(o, 0.4f)), mul(r1, 0.35f)));
        if (is_zero(n)) n = {0.0f, 1.0f, 0.0f};
        const V3 r2 = random_unit(rng);
        V3 R = normalize_or_zero(cross(n, r2));
        if (is_zero(R)) R = fallback(n);
        V3 F = cross(n, R);
        if (dot(F, o) < 0.0f) F = mul(F, -1.0f);
        const V3 normal = normalize_or_zero(add(add(mul(o, 0.75f), mul(F, 0.25f)), {0.0f, 0.15f, 0.0f}));

        const V3 scaled{rel[0] / E[0], rel[1] / E[1], rel[2] / E[2]};
        float b = (0.8f + 0.2f * (0.5f * std::clamp(rel[1] / E[1], -1.0f, 1.0f) + 0.5f)) *
                  (0.45f + 0.55f * std::pow(std::fmin(length(scaled), 1.0f), 1.4f));
        b *= 0.9f + 0.18f * rng.next();
        const float blue = b * (0.94f + 0.1f * rng.next());

        const V3 base = sub(P, mul(n, 0.08f * size));
        const std::uint32_t k = vcount(m);
        for (const std::array<float, 2>& uv : {std::array{0.0f, 1.0f}, std::array{1.0f, 1.0f}, std::array{1.0f, 0.0f}, std::array{0.0f, 0.0f}}) {
            const V3 pos = add(base, mul(add(mul(R, uv[0] - 0.5f), mul(n, 1.0f - uv[1])), size));
            m.vertices.push_back(vertex(pos, normal, {b, b, blue}, uv));
        }
        push_tri(m, k, k + 1, k + 2);
        push_tri(m, k, k + 2, k + 3);
    }
    return m;
}

GeneratedTree generate_tree_meshes(std::uint32_t species, std::uint32_t seed) {
    const TreeSpecies& sp = species_row(species);
    const TreeSkeleton tree = grow_tree(species, seed);
    GeneratedTree out;
    out.wood = wood_mesh(sp, tree);
    out.leaves = leaf_card_mesh(sp, tree, seed);
    out.bark_index = static_cast<std::uint8_t>(sp.foliage_kind);
    out.foliage = paint_foliage(static_cast<std::uint8_t>(sp.foliage_kind));
    return out;
}

}  // namespace mirt::core::procmesh::tree_gen
