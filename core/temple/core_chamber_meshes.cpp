// Core Cathedral chamber meshes.
#include "core/temple/core_chamber_meshes.h"

#include <cmath>
#include <numbers>

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include "core/procmesh/mesh_math.h"
#include "core/temple/particles.h"
#include "core/temple/walls.h"

namespace mirt::core::temple {

namespace {

using procmesh::mat_mul;
using procmesh::translation;

constexpr float TWO_PI = 2.0f * std::numbers::pi_v<float>;
constexpr Rgb WHITE{1.0f, 1.0f, 1.0f};
constexpr Rgb SOCKET{0.2f, 1.6f, 2.0f};
constexpr Rgb MARKER{2.3f, 1.1f, 0.12f};
constexpr Rgb LAMP{0.12f, 1.15f, 2.8f};
constexpr float LAMP_POSTS[12][3] = {{-16.5f, 0, -46},  {16.5f, 0, -46},  {-32.5f, 8, -30}, {-13.5f, 8, -30},
                                     {-50.5f, 24, 16},  {-30.5f, 24, 16}, {30.5f, 50, 48},  {53.5f, 50, 48},
                                     {-26.5f, 50, 81},  {26.5f, 50, 81},  {-20.5f, 50, 116}, {20.5f, 50, 116}};

void put(MeshData& into, const MeshData& part, const Mat4& m) { Mesh::append_transformed(into, part, m); }

glm::vec3 render(float x, float y, float z) { return glm::vec3(x, y, z) + TEMPLE_ORIGIN; }

Mat4 at(const glm::vec3& p) { return translation({p.x, p.y, p.z}); }

}  // namespace

MeshData drive_ring_mesh(float R) {
    MeshData m;
    put(m, torus_mesh(R, 0.9f, 128, 8, WHITE), Mat4{});
    const MeshData tooth = box_mesh(0.8f, 1.5f, 2.3f, WHITE);
    for (int k = 0; k < 48; ++k) {
        const float a = TWO_PI * static_cast<float>(k) / 48.0f;
        put(m, tooth, mat_mul(translation({R * std::sin(a), 0.0f, R * std::cos(a)}), procmesh::rot_y(-a)));
    }
    const MeshData spoke = box_mesh(0.55f, 0.6f, (R - 7.0f) / 2.0f, WHITE);
    const float mid = (R + 7.0f) / 2.0f;
    for (int k = 0; k < 8; ++k) {
        const float a = TWO_PI * static_cast<float>(k) / 8.0f;
        put(m, spoke, mat_mul(translation({mid * std::sin(a), 0.0f, mid * std::cos(a)}), procmesh::rot_y(a)));
    }
    return m;
}

MeshData magnetic_socket_mesh() { return torus_mesh(3.3f, 0.16f, 48, 6, SOCKET); }
MeshData moving_marker_mesh() { return box_mesh(1.8f, 0.3f, 1.8f, MARKER); }
MeshData fixed_marker_mesh() { return box_mesh(0.3f, 3.0f, 2.1f, MARKER); }

MeshData lava_mesh() {
    MeshData m;
    for (std::uint32_t r = 0; r <= 100; ++r) {
        for (std::uint32_t c = 0; c <= 78; ++c) {
            m.vertices.push_back(MeshVertex{{2.0f * static_cast<float>(c) - 78.0f, 576.0f, 2.0f * static_cast<float>(r) - 158.0f},
                                            {0.0f, 1.0f, 0.0f},
                                            WHITE,
                                            {5.0f, 0.0f}});
        }
    }
    for (std::uint32_t r = 0; r < 100; ++r) {
        for (std::uint32_t c = 0; c < 78; ++c) {
            const std::uint32_t a = 79 * r + c;
            m.indices.insert(m.indices.end(), {a, a + 80, a + 1, a, a + 79, a + 80});
        }
    }
    return m;
}

std::vector<InstanceData> lava_steam() {
    std::vector<InstanceData> out;
    for (int i = 0; i < 24; ++i) {
        const int m = i % 6, q = i / 6;
        const auto h = static_cast<float>(21 + 5 * (i % 4));
        const glm::mat3 cols(glm::vec3(0.0f, -0.45472157f, 12.9920454f), h * glm::vec3(0.0994434f, 0.994434f, 0.0348052f),
                             glm::vec3(-12.9355621f, 1.29197359f, 0.0452190712f));
        const glm::vec3 p(-62.0f + 24.0f * static_cast<float>(m) + 0.0497217f * h, 576.4f + 0.497217f * h,
                          48.0f * static_cast<float>(q) - 135.0f + 0.0174026f * h);
        out.push_back(temple_instance(cols, p, {2.3f, 2.39f * static_cast<float>(i), 0.8f, 0.68f}));
    }
    return out;
}

MeshData core_frame_mesh() {
    MeshData m;
    const MeshData block = box_mesh(1.2f, 1.0f, 1.6f, WHITE);
    for (int k = 0; k < 32; ++k) {
        const float a = TWO_PI * static_cast<float>(k) / 32.0f;
        // Turned about z so that local +y points along (sin a, cos a, 0).
        put(m, block, mat_mul(translation({14.4f * std::sin(a), 660.0f + 12.4f * std::cos(a), 7.4f}), procmesh::rot_z(-a)));
    }
    for (const auto& p : LAMP_POSTS) {
        const glm::vec3 P = render(p[0], p[1], p[2]);
        put(m, box_mesh(0.28f, 0.95f, 0.28f, WHITE), at(P + glm::vec3(0.0f, 0.95f, 0.0f)));
        put(m, box_mesh(0.4f, 0.09f, 0.4f, WHITE), at(P + glm::vec3(0.0f, 1.99f, 0.0f)));
    }
    for (int k = 0; k < 12; ++k) {
        const float a = TWO_PI * static_cast<float>(k) / 12.0f;
        put(m, tube_mesh(0.35f, 140.0f, 8, WHITE), translation({59.0f * std::sin(a), 580.0f, 59.0f * std::cos(a) - 66.0f}));
    }
    return m;
}

MeshData service_lamp_mesh() {
    MeshData m;
    const MeshData pane = box_mesh(0.15f, 0.65f, 0.025f, LAMP);
    for (const auto& p : LAMP_POSTS) {
        const glm::vec3 P = render(p[0], p[1], p[2]);
        put(m, pane, at(P + glm::vec3(0.0f, 1.1f, -0.29f)));
        put(m, pane, at(P + glm::vec3(0.0f, 1.1f, 0.29f)));
    }
    return m;
}

MeshData basalt_mesh() {
    MeshData m;
    const MeshData base = uv_sphere_mesh(1.0f, 9, 5, WHITE);
    for (const float side : {-1.0f, 1.0f}) {
        for (int j = 0; j < 7; ++j) {
            for (int k = 0; k < 10; ++k) {
                const int n = (13 * j + 7 * k) % 11;
                const float f = static_cast<float>(n);
                const Mat4 place = translation({76.0f * side, 21.0f * static_cast<float>(j) - 14.0f + 600.0f,
                                                18.0f * static_cast<float>(k) - 69.0f - 78.0f});
                put(m, base,
                    mat_mul(place, mat_mul(procmesh::rot_x(0.19f * f),
                                           procmesh::scaling({3.3f + 0.12f * f, 12.0f + 0.3f * f, 8.0f}))));
            }
        }
    }
    return m;
}

MeshData core_textured(const MeshData& mesh, TempleSurface surface) {
    const float repeat = surface == TempleSurface::Wall ? 7.0f : 2.8f;
    MeshData out;
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const MeshVertex* v[3] = {&mesh.vertices.at(mesh.indices[t]), &mesh.vertices.at(mesh.indices[t + 1]),
                                  &mesh.vertices.at(mesh.indices[t + 2])};
        const glm::vec3 a(v[0]->pos[0], v[0]->pos[1], v[0]->pos[2]);
        const glm::vec3 b(v[1]->pos[0], v[1]->pos[1], v[1]->pos[2]);
        const glm::vec3 c(v[2]->pos[0], v[2]->pos[1], v[2]->pos[2]);
        const glm::vec3 n = glm::abs(glm::cross(b - a, c - a));
        for (const MeshVertex* src : v) {
            const auto& p = src->pos;
            std::array<float, 2> uv{};
            if (n.y > n.x && n.y > n.z) {
                uv = {p[0] / repeat, p[2] / repeat};
            } else if (n.x <= n.z) {
                uv = {p[0] / repeat, p[1] / repeat};
            } else {
                uv = {p[2] / repeat, p[1] / repeat};
            }
            out.indices.push_back(static_cast<std::uint32_t>(out.vertices.size()));
            out.vertices.push_back(MeshVertex{p, src->normal, WHITE, uv});
        }
    }
    return out;
}

}  // namespace mirt::core::temple
