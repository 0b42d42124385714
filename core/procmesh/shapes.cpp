// Shape primitives: cone, crystal double cone, chamfered box, grass tuft,
// cap disc, closed post and the reservoir's water disc.
#include "core/procmesh/shapes.h"

#include <cmath>

#include "core/base/hash.h"
#include "core/procmesh/mesh_math.h"

namespace mirt::core::procmesh {

MeshData cone_mesh(float radius, float height, std::uint32_t segments, Rgb color) {
    MeshData m;
    m.vertices.reserve(static_cast<std::size_t>(segments) + 1);
    m.vertices.push_back(vertex({0.0f, height, 0.0f}, {0.0f, 1.0f, 0.0f}, color));
    const float len = std::sqrt(height * height + radius * radius);
    for (std::uint32_t k = 0; k < segments; ++k) {
        const float a = ring_angle(k, segments);
        const float c = std::cos(a), s = std::sin(a);
        m.vertices.push_back(vertex({radius * c, 0.0f, radius * s}, {height * c / len, radius / len, height * s / len}, color));
    }
    for (std::uint32_t k = 0; k < segments; ++k) push_tri(m, 0, k + 1 == segments ? 1 : k + 2, k + 1);
    return m;
}

MeshData crystal_bicone_mesh(float radius, float height) {
    const MeshData cone = cone_mesh(radius, height, 6, {1.0f, 1.0f, 1.0f});
    MeshData m;
    Mesh::append_transformed(m, cone, Mat4{});
    // Half a turn about x: (x, y, z) -> (x, -y, -z), exactly.
    Mat4 flip;
    flip.at(1, 1) = -1.0f;
    flip.at(2, 2) = -1.0f;
    Mesh::append_transformed(m, cone, flip);
    return m;
}

void push_facing_triangle(MeshData& mesh, V3 a, V3 b, V3 c, Rgb color) {
    V3 n = normalize_or_zero(cross(sub(b, a), sub(c, a)));
    const V3 centroid = mul(add(add(a, b), c), 1.0f / 3.0f);
    const std::uint32_t base = vcount(mesh);
    bool flip = false;
    if (dot(centroid, n) < 0.0f) {
        n = mul(n, -1.0f);
        flip = true;
    }
    mesh.vertices.push_back(vertex(a, n, color));
    mesh.vertices.push_back(vertex(b, n, color));
    mesh.vertices.push_back(vertex(c, n, color));
    if (flip) {
        push_tri(mesh, base, base + 2, base + 1);
    } else {
        push_tri(mesh, base, base + 1, base + 2);
    }
}

MeshData rounded_box_mesh(std::array<float, 3> he, float q, std::uint32_t p) {
    const float X = he[0], Y = he[1], Z = he[2];
    const float r = std::fmin(q, 0.48f * std::fmin(X, std::fmin(Y, Z)));
    // Red unmasked: callers pass 24-bit values.
    const Rgb color{std::pow(static_cast<float>(p >> 16) / 255.0f, 2.2f),
                    std::pow(static_cast<float>((p >> 8) & 255u) / 255.0f, 2.2f),
                    std::pow(static_cast<float>(p & 255u) / 255.0f, 2.2f)};
    using Ring = std::array<V3, 8>;
    const auto octagon = [](float a, float b, float k, float y) {
        return Ring{V3{-(a - k), y, -b}, V3{a - k, y, -b}, V3{a, y, -(b - k)}, V3{a, y, b - k},
                    V3{a - k, y, b},     V3{-(a - k), y, b}, V3{-a, y, b - k}, V3{-a, y, -(b - k)}};
    };
    const float ia = X - r / 2.0f, ib = Z - r / 2.0f;
    const float ik = std::fmin(0.48f * std::fmin(ia, ib), r);
    const float fk = std::fmin(0.48f * std::fmin(X, Z), r);
    const std::array<Ring, 4> rings{octagon(ia, ib, ik, -Y), octagon(X, Z, fk, -(Y - r)),
                                    octagon(X, Z, fk, Y - r), octagon(ia, ib, ik, Y)};
    MeshData m;
    m.vertices.reserve(192);
    m.indices.reserve(192);
    for (std::size_t j = 0; j < 3; ++j) {
        for (std::size_t i = 0; i < 8; ++i) {
            const std::size_t n = (i + 1) % 8;
            push_facing_triangle(m, rings[j][i], rings[j + 1][i], rings[j + 1][n], color);
            push_facing_triangle(m, rings[j][i], rings[j + 1][n], rings[j][n], color);
        }
    }
    for (std::size_t i = 0; i < 8; ++i) {
        const std::size_t n = (i + 1) % 8;
        push_facing_triangle(m, {0.0f, -Y, 0.0f}, rings[0][i], rings[0][n], color);
        push_facing_triangle(m, {0.0f, Y, 0.0f}, rings[3][i], rings[3][n], color);
    }
    return m;
}

MeshData grass_tuft_mesh(std::uint32_t root_packed, std::uint32_t tip_packed, TuftParams params) {
    constexpr double TAU = 6.283185307179586;
    const std::uint32_t blades = params.blades == 0 ? 1 : params.blades;
    const std::uint32_t m = params.segments == 0 ? 1 : params.segments;
    const float big_r = std::fmax(params.radius, 0.005f);
    const Rgb root = packed_rgb(root_packed);
    const Rgb tip = packed_rgb(tip_packed);
    hash::Mulberry32 rng{1337};

    MeshData out;
    out.vertices.reserve(static_cast<std::size_t>(blades) * 2 * (m + 1));
    out.indices.reserve(static_cast<std::size_t>(blades) * 6 * m);
    for (std::uint32_t b = 0; b < blades; ++b) {
        const auto a = static_cast<float>(rng.next_f64() * TAU);
        const auto h = static_cast<float>(0.28 + 0.17 * rng.next_f64());
        const auto w = static_cast<float>(0.04 + 0.03 * rng.next_f64()) / 2.0f;
        const auto lean = static_cast<float>(0.05 + 0.15 * rng.next_f64());
        const auto lb = static_cast<float>(static_cast<double>(a) + (rng.next_f64() - 0.5) * 0.7);
        const auto d = static_cast<float>(std::sqrt(rng.next_f64()) * static_cast<double>(big_r));

        const float x0 = d * std::cos(a), z0 = d * std::sin(a);
        const float lx = std::cos(lb), lz = std::sin(lb);
        const float wx = std::cos(a + 1.5707964f), wz = std::sin(a + 1.5707964f);
        const std::uint32_t first = vcount(out);
        for (std::uint32_t k = 0; k <= m; ++k) {
            const float f = static_cast<float>(k) / static_cast<float>(m);
            const float t = std::pow(1.0f - f, 0.7f);
            const float g = std::sqrt(f);
            const Rgb color{std::fmin((root[0] + (tip[0] - root[0]) * g) * (1.0f + 0.1f * f), 1.0f),
                            std::fmin(root[1] + (tip[1] - root[1]) * g, 1.0f),
                            std::fmin((root[2] + (tip[2] - root[2]) * g) * (1.0f - 0.22f * f), 1.0f)};
            for (float s : {-1.0f, 1.0f}) {
                const float x = x0 + f * f * lean * lx + s * t * w * wx;
                const float z = z0 + f * f * lean * lz + s * t * w * wz;
                const float rho = std::fmax(std::sqrt(x * x + z * z), 1e-6f);
                const V3 n = normalize_or_zero({0.35f * x / rho, 1.0f, 0.35f * z / rho});
                out.vertices.push_back(vertex({x, f * h, z}, n, color, {f, 0.0f}));
            }
        }
        for (std::uint32_t k = 0; k < m; ++k) {
            const std::uint32_t q = first + 2 * k;
            push_tri(out, q, q + 1, q + 2);
            push_tri(out, q + 1, q + 3, q + 2);
        }
    }
    return out;
}

MeshData cap_disc_mesh(float radius, float height, std::uint32_t segments, Rgb color, bool facing_up) {
    const V3 n{0.0f, facing_up ? 1.0f : -1.0f, 0.0f};
    MeshData m;
    m.vertices.reserve(static_cast<std::size_t>(segments) + 1);
    m.vertices.push_back(vertex({0.0f, height, 0.0f}, n, color, {0.5f, 0.5f}));
    for (std::uint32_t k = 0; k < segments; ++k) {
        const float a = ring_angle(k, segments);
        m.vertices.push_back(vertex({radius * std::cos(a), height, radius * std::sin(a)}, n, color));
    }
    for (std::uint32_t k = 0; k < segments; ++k) {
        const std::uint32_t next = k + 1 == segments ? 1 : k + 2;
        if (facing_up) {
            push_tri(m, 0, next, k + 1);
        } else {
            push_tri(m, 0, k + 1, next);
        }
    }
    return m;
}

MeshData closed_post_mesh(Rgb side_color, Rgb end_color) {
    MeshData m = tube_mesh(0.06f, 0.85f, 7, side_color);
    Mesh::append_transformed(m, cap_disc_mesh(0.06f, 0.85f, 7, end_color, true), Mat4{});
    Mesh::append_transformed(m, cap_disc_mesh(0.06f, 0.0f, 7, end_color, false), Mat4{});
    return m;
}

MeshData reservoir_water_disc_mesh() {
    constexpr Rgb WATER{0.024222942f, 0.24279638f, 0.5174014f};
    const V3 up{0.0f, 1.0f, 0.0f};
    MeshData m;
    m.vertices.reserve(33);
    m.vertices.push_back(vertex({0.0f, 0.0f, 0.0f}, up, WATER));
    for (std::uint32_t k = 0; k < 32; ++k) {
        const float a = static_cast<float>(k) * 0.03125f * 6.2831855f;
        m.vertices.push_back(vertex({1.875f * std::cos(a), 0.0f, 1.875f * std::sin(a)}, up, WATER));
    }
    for (std::uint32_t k = 0; k < 32; ++k) push_tri(m, 0, (k + 1) % 32 + 1, k + 1);
    return m;
}

}  // namespace mirt::core::procmesh
