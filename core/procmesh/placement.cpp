// Bounding spheres, cylinder sides and ground decal matrices.
#include "core/procmesh/placement.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <glm/geometric.hpp>

#include "core/planet/planet_ground.h"

namespace mirt::core::procmesh {

namespace {

constexpr float SPHERE_SLACK = 1.12f;
constexpr double POLE_Y = 0.99;
constexpr double STEEPEST_COS = 0.5;  // 60 degrees

glm::dvec3 normalise_or_one(const glm::dvec3& v) {
    const double len = glm::length(v);
    return v / (len > 0.0 ? len : 1.0);
}

}  // namespace

void PositionBox::add(const MeshData& mesh) {
    for (const MeshVertex& v : mesh.vertices) points.push_back(v.pos);
}

void PositionBox::add(const MeshData& mesh, const Mat4& m) {
    for (const MeshVertex& v : mesh.vertices) {
        std::array<float, 3> p{};
        for (int r = 0; r < 3; ++r) {
            p[r] = m.at(0, r) * v.pos[0] + m.at(1, r) * v.pos[1] + m.at(2, r) * v.pos[2] + m.at(3, r);
        }
        points.push_back(p);
    }
}

Sphere PositionBox::sphere() const {
    Sphere s;
    if (points.empty()) return s;
    std::array<float, 3> lo = points[0], hi = points[0];
    for (const auto& p : points) {
        for (int i = 0; i < 3; ++i) {
            lo[i] = std::min(lo[i], p[i]);
            hi[i] = std::max(hi[i], p[i]);
        }
    }
    for (int i = 0; i < 3; ++i) s.centre[i] = (lo[i] + hi[i]) * 0.5f;
    float far = 0.0f;
    for (const auto& p : points) {
        const float dx = p[0] - s.centre[0], dy = p[1] - s.centre[1], dz = p[2] - s.centre[2];
        far = std::max(far, std::sqrt(dx * dx + dy * dy + dz * dz));
    }
    s.radius = SPHERE_SLACK * far;
    return s;
}

MeshData cylinder_side_mesh(float r, float h, std::uint32_t n, Rgb color) {
    MeshData mesh;
    mesh.vertices.reserve(2 * static_cast<std::size_t>(n));
    mesh.indices.reserve(6 * static_cast<std::size_t>(n));
    for (std::uint32_t i = 0; i < n; ++i) {
        const float u = static_cast<float>(i) / static_cast<float>(n);
        const float theta = 2.0f * std::numbers::pi_v<float> * u;
        const float c = std::cos(theta), s = std::sin(theta);
        MeshVertex bottom;
        bottom.pos = {r * c, 0.0f, r * s};
        bottom.normal = {c, 0.0f, s};
        bottom.color = color;
        bottom.uv = {u, 0.0f};
        MeshVertex top = bottom;
        top.pos[1] = h;
        top.uv = {u, 1.0f};
        mesh.vertices.push_back(bottom);
        mesh.vertices.push_back(top);
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint32_t j = i + 1 == n ? 0 : i + 1;
        mesh.indices.insert(mesh.indices.end(), {2 * i, 2 * i + 1, 2 * j, 2 * i + 1, 2 * j + 1, 2 * j});
    }
    return mesh;
}

std::array<float, 16> ground_decal_matrix(const PlanetGround& ground, const glm::dvec3& d, double lift, double size) {
    const double b = size / std::max(ground.radius, 1.0);
    const glm::dvec3 ref = std::abs(d.y) < POLE_Y ? glm::dvec3(0, 1, 0) : glm::dvec3(1, 0, 0);
    const glm::dvec3 t = normalise_or_one(glm::cross(ref, d));
    const glm::dvec3 s = glm::cross(d, t);
    auto at = [&](const glm::dvec3& dir) {
        const glm::dvec3 u = normalise_or_one(dir);
        return u * ground.surface_height_at(u);
    };
    const glm::dvec3 samples[4] = {at(d + b * t), at(d - b * t), at(d + b * s), at(d - b * s)};
    const glm::dvec3 centre = d * ground.surface_height_at(d);
    const glm::dvec3 cross = glm::cross(samples[0] - samples[1], samples[2] - samples[3]);
    const double len = glm::length(cross);
    glm::dvec3 n = d;
    if (len > 0.0 && std::isfinite(len)) {
        n = cross / len;
        if (glm::dot(n, d) < 0.0) n = -n;
        if (glm::dot(n, d) < STEEPEST_COS) n = d;
    }
    double above = 0.0;
    for (const glm::dvec3& p : samples) above = std::max(above, glm::dot(p - centre, n));
    const double a = lift + above;
    const glm::dvec3 t2 = normalise_or_one(t - n * glm::dot(t, n));
    const glm::dvec3 x = normalise_or_one(glm::cross(n, t2));
    const glm::dvec3 pos = centre + a * n;
    auto f = [](double v) { return static_cast<float>(v); };
    return {f(size * x.x),  f(size * x.y),  f(size * x.z),  0.0f, f(size * n.x),  f(size * n.y),  f(size * n.z),  0.0f,
            f(size * t2.x), f(size * t2.y), f(size * t2.z), 0.0f, f(pos.x),       f(pos.y),       f(pos.z),       1.0f};
}

}  // namespace mirt::core::procmesh
