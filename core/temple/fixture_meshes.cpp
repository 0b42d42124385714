// Temple fixture meshes: fire places, webs, pots, hearts, sticks, the sword,
// light shafts and the portal.
#include "core/temple/fixture_meshes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "core/procmesh/mesh_math.h"
#include "core/procmesh/placement.h"
#include "core/procmesh/shapes.h"

namespace mirt::core::temple {

namespace {

using procmesh::translation;

constexpr float ALIGNED = 0.99999976f;
constexpr float TWO_PI = 2.0f * std::numbers::pi_v<float>;
constexpr Rgb WHITE{1.0f, 1.0f, 1.0f};
constexpr Rgb BOWL_STONE{0.147998f, 0.0938759f, 0.0494335f};
constexpr Rgb BRONZE{0.399293f, 0.197516f, 0.0384727f};
constexpr Rgb EMBER{0.0189130f, 0.00658496f, 0.00226295f};
constexpr Rgb BRACKET_WOOD{0.259027f, 0.127530f, 0.0265487f};
constexpr Rgb SILK{0.819964f, 0.781751f, 0.680020f};
constexpr Rgb CLAY{0.378676f, 0.0962661f, 0.0384727f};
constexpr Rgb OCHRE{0.680020f, 0.358654f, 0.0494335f};
constexpr Rgb HEART_RED{2.2f, 0.18f, 0.22f};
constexpr Rgb BARK{0.197516f, 0.0824142f, 0.0253713f};
constexpr Rgb KNOT{0.0657539f, 0.0242229f, 0.00775103f};
constexpr Rgb POT_BAND{0.592438f, 0.280124f, 0.0445526f};
constexpr Rgb POT_FOOT{0.157281f, 0.0356144f, 0.0118813f};
constexpr Rgb POT_BODY{0.329729f, 0.0824142f, 0.0302565f};
constexpr Rgb POT_MOUTH{0.00902149f, 0.00293232f, 0.000992374f};
constexpr Rgb GOLD{0.86f, 0.64f, 0.26f};
constexpr Rgb BLADE{1.7f, 2.6f, 2.8f};

void put(MeshData& into, const MeshData& part, float x, float y, float z) {
    Mesh::append_transformed(into, part, translation({x, y, z}));
}

void put_at_y(MeshData& into, const MeshData& part, float y) { put(into, part, 0.0f, y, 0.0f); }

// A thread of the web: a square tube from p to q.
void thread(MeshData& into, const glm::vec3& p, const glm::vec3& q, float r) {
    const glm::vec3 d = q - p;
    const float length = glm::length(d);
    glm::mat3 m(1.0f);
    if (length >= 0.00001f) m = shortest_turn(glm::vec3(0.0f, 1.0f, 0.0f), d / length, glm::vec3(1.0f, 0.0f, 0.0f));
    m[1] *= length;
    Mesh::append_transformed(into, tube_mesh(r, 1.0f, 4, SILK), mesh_transform(m, p));
}

// The blade's taper at height h.
float blade_profile(float h) {
    if (h < 1.02f) return (1.0f - 0.14f * std::min(h / 1.02f, 1.0f)) * (0.82f + 0.18f * std::min(h / 0.06f, 1.0f));
    const float s = (h - 1.02f) / 0.28f;
    return 0.86f * std::sqrt(std::max(1.0f - s * s, 0.0f)) * (1.0f - 0.25f * s);
}

constexpr int BLADE_RINGS = 26;

// Flattened diamonds along +y: four vertices per ring, u 0 and 1 at the
// edges and 0.5 on the flat sides.
template <class Colour>
MeshData diamond_rings(float half_width, float half_thickness, Colour colour) {
    MeshData m;
    for (int i = 0; i <= BLADE_RINGS; ++i) {
        const float h = 1.3f * static_cast<float>(i) / BLADE_RINGS;
        const float p = blade_profile(h);
        const Rgb c = colour(h);
        const float w = half_width * p, t = half_thickness * p;
        const float ring[4][3] = {{w, h, 0.0f}, {0.0f, h, t}, {-w, h, 0.0f}, {0.0f, h, -t}};
        const float u[4] = {0.0f, 0.5f, 1.0f, 0.5f};
        for (int k = 0; k < 4; ++k) {
            m.vertices.push_back(MeshVertex{{ring[k][0], ring[k][1], ring[k][2]}, {0, 0, 0}, c, {u[k], 0.5f}});
        }
    }
    for (std::uint32_t i = 0; i < BLADE_RINGS; ++i) {
        for (std::uint32_t k = 0; k < 4; ++k) {
            const std::uint32_t a = 4 * i + k, b = 4 * i + (k + 1) % 4;
            m.indices.insert(m.indices.end(), {a, b + 4, b, a, a + 4, b + 4});
        }
    }
    m.compute_normals();
    return m;
}

}  // namespace

glm::mat3 shortest_turn(const glm::vec3& from, const glm::vec3& to, const glm::vec3& half_turn_axis) {
    const float c = glm::dot(from, to);
    if (c > ALIGNED) return glm::mat3(1.0f);
    if (c < -ALIGNED) return glm::mat3_cast(glm::quat(0.0f, half_turn_axis.x, half_turn_axis.y, half_turn_axis.z));
    const glm::vec3 axis = glm::cross(from, to);
    return glm::mat3_cast(glm::normalize(glm::quat(1.0f + c, axis.x, axis.y, axis.z)));
}

Mat4 mesh_transform(const glm::mat3& turn, const glm::vec3& at) {
    Mat4 m = translation({at.x, at.y, at.z});
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r) m.at(c, r) = turn[c][r];
    }
    return m;
}

MeshData fire_bowl_mesh() {
    MeshData m;
    put_at_y(m, cone_frustum_mesh(0.24f, 0.36f, 0.7f, 20, BOWL_STONE), 0.0f);
    put_at_y(m, cone_frustum_mesh(0.46f, 0.26f, 0.3f, 20, BRONZE), 0.7f);
    put_at_y(m, tube_mesh(0.26f, 0.02f, 20, EMBER), 0.9f);
    put_at_y(m, torus_mesh(0.45f, 0.04f, 28, 8, BRONZE), 0.99f);
    return m;
}

MeshData standing_torch_mesh() {
    MeshData m;
    put_at_y(m, box_mesh(0.3f, 0.09f, 0.3f, BOWL_STONE), 0.09f);
    put_at_y(m, tube_mesh(0.09f, 1.45f, 20, BOWL_STONE), 0.18f);
    put_at_y(m, cone_frustum_mesh(0.22f, 0.12f, 0.2f, 20, BRONZE), 1.6f);
    put_at_y(m, torus_mesh(0.21f, 0.025f, 28, 8, BRONZE), 1.77f);
    return m;
}

MeshData wall_torch_mesh() {
    MeshData m;
    put(m, box_mesh(0.08f, 0.16f, 0.05f, BRACKET_WOOD), 0.0f, 2.35f, 0.05f);
    put(m, box_mesh(0.04f, 0.04f, 0.22f, BRACKET_WOOD), 0.0f, 2.4f, 0.25f);
    put(m, cone_frustum_mesh(0.15f, 0.08f, 0.16f, 20, BRACKET_WOOD), 0.0f, 2.45f, 0.45f);
    return m;
}

MeshData web_mesh(float hx, float hz) {
    const float R = 1.05f * std::min(hx, hz);
    MeshData m;
    for (int k = 0; k < 12; ++k) {
        const float a = TWO_PI * static_cast<float>(k) / 12.0f;
        const float length = R / std::max({std::abs(std::sin(a)), std::abs(std::cos(a)), 0.72f});
        thread(m, glm::vec3(0.0f), glm::vec3(length * std::cos(a), 0.0f, length * std::sin(a)), 0.018f);
    }
    for (int j = 1; j <= 5; ++j) {
        const float r = static_cast<float>(j) * R / 5.5f;
        const float sag = -0.05f * static_cast<float>(5 - j) / 5.0f;
        for (int k = 0; k < 12; ++k) {
            const float a0 = TWO_PI * static_cast<float>(k) / 12.0f;
            const float a1 = TWO_PI * static_cast<float>(k + 1) / 12.0f;
            thread(m, glm::vec3(r * std::cos(a0), sag, r * std::sin(a0)),
                   glm::vec3(r * std::cos(a1), sag, r * std::sin(a1)), 0.012f);
        }
    }
    return m;
}

MeshData pot_mesh() {
    MeshData m;
    Mesh::append_transformed(m, uv_sphere_mesh(0.36f, 24, 16, CLAY),
                             procmesh::mat_mul(translation({0.0f, 0.36f, 0.0f}), procmesh::scaling({1.0f, 0.95f, 1.0f})));
    put_at_y(m, cone_frustum_mesh(0.16f, 0.22f, 0.22f, 24, CLAY), 0.62f);
    put_at_y(m, torus_mesh(0.17f, 0.03f, 28, 8, CLAY), 0.84f);
    put_at_y(m, torus_mesh(0.355f, 0.018f, 32, 8, OCHRE), 0.42f);
    return m;
}

MeshData heart_mesh() {
    MeshData m;
    const MeshData lobe = uv_sphere_mesh(0.12f, 20, 14, HEART_RED);
    put(m, lobe, -0.085f, 0.07f, 0.0f);
    put(m, lobe, 0.085f, 0.07f, 0.0f);
    Mat4 flip = translation({0.0f, -0.02f, 0.0f});
    flip.at(1, 1) = -1.0f;
    flip.at(2, 2) = -1.0f;
    Mesh::append_transformed(m, procmesh::cone_mesh(0.19f, 0.24f, 10, HEART_RED), flip);
    return m;
}

MeshData temple_stick_mesh() {
    MeshData m;
    put_at_y(m, cone_frustum_mesh(0.028f, 0.038f, 1.25f, 7, BARK), -0.23f);
    const MeshData knot = uv_sphere_mesh(0.034f, 6, 4, KNOT);
    const float knots[3][2] = {{0.0f, 0.25f}, {2.1f, 0.62f}, {4.0f, 0.88f}};
    for (const auto& k : knots) put(m, knot, 0.022f * std::cos(k[0]), k[1], 0.022f * std::sin(k[0]));
    put_at_y(m, uv_sphere_mesh(0.036f, 6, 4, KNOT), 1.02f);
    return m;
}

MeshData stick_pot_mesh() {
    constexpr float PROFILE[10][2] = {{0.0f, 0.44f},  {0.1f, 0.5f},   {0.3f, 0.6f},   {0.5f, 0.64f},  {0.7f, 0.6f},
                                      {0.86f, 0.48f}, {0.98f, 0.34f}, {1.08f, 0.31f}, {1.14f, 0.38f}, {1.2f, 0.37f}};
    MeshData m;
    for (int i = 0; i < 10; ++i) {
        const float y = PROFILE[i][0], r = PROFILE[i][1];
        const bool band = (y >= 0.46f && y < 0.56f) || (y >= 1.12f && y < 1.16f);
        const Rgb c = band ? POT_BAND : (y < 0.12f ? POT_FOOT : POT_BODY);
        const int lo = std::max(i - 1, 0), hi = std::min(i + 1, 9);
        const float slope = -(PROFILE[hi][1] - PROFILE[lo][1]) / std::max(PROFILE[hi][0] - PROFILE[lo][0], 0.001f);
        for (int j = 0; j <= 32; ++j) {
            const float a = TWO_PI * static_cast<float>(j % 32) / 32.0f;
            const std::array<float, 3> n = normalize_or_zero({std::cos(a), slope, std::sin(a)});
            m.vertices.push_back(MeshVertex{{r * std::cos(a), y, r * std::sin(a)}, n, c, {0.0f, 0.0f}});
        }
    }
    for (std::uint32_t i = 0; i < 9; ++i) {
        for (std::uint32_t j = 0; j < 32; ++j) {
            const std::uint32_t a = 33 * i + j;
            m.indices.insert(m.indices.end(), {a, a + 34, a + 1, a, a + 33, a + 34});
        }
    }
    put_at_y(m, tube_mesh(0.33f, 0.02f, 24, POT_MOUTH), 1.1f);
    const MeshData stick = temple_stick_mesh();
    for (int i = 0; i < 7; ++i) {
        const float phi = 2.399f * static_cast<float>(i);
        const int k = ((-i) % 4 + 4) % 4;
        const float lean = 0.12f + static_cast<float>(k) * 0.1f / 3.0f;
        const float foot_y = 0.72f + 0.06f * static_cast<float>(i % 2);
        const float foot_r = 0.05f + 0.065f * static_cast<float>(i % 3);
        const glm::quat spin = glm::angleAxis(1.7f * phi, glm::vec3(0.0f, 1.0f, 0.0f));
        const glm::quat tilt = glm::angleAxis(lean, glm::vec3(-std::sin(phi), 0.0f, std::cos(phi)));
        Mesh::append_transformed(m, stick,
                                 mesh_transform(glm::mat3_cast(tilt * spin),
                                                glm::vec3(foot_r * std::cos(phi), foot_y, foot_r * std::sin(phi))));
    }
    return m;
}

MeshData saber_hilt_mesh() {
    MeshData m;
    put_at_y(m, tube_mesh(0.028f, 0.25f, 10, {0.09f, 0.12f, 0.24f}), -0.17f);
    const MeshData wrap = torus_mesh(0.03f, 0.007f, 10, 4, {0.34f, 0.22f, 0.12f});
    for (const float y : {-0.135f, -0.1f, -0.065f, -0.03f, 0.005f, 0.04f}) put_at_y(m, wrap, y);
    put_at_y(m, cone_frustum_mesh(0.026f, 0.018f, 0.03f, 10, GOLD), -0.2f);
    put_at_y(m, uv_sphere_mesh(0.036f, 12, 8, GOLD), -0.205f);
    put_at_y(m, box_mesh(0.046f, 0.024f, 0.028f, GOLD), 0.09f);
    const float q = std::numbers::pi_v<float> / 4.0f;
    const glm::mat3 stud_turn(glm::vec3(std::cos(q), 0.0f, -std::sin(q)), glm::vec3(0.0f, 1.0f, 0.0f),
                              glm::vec3(std::sin(q), 0.0f, std::cos(q)));
    Mesh::append_transformed(m, cone_frustum_mesh(0.02f, 0.03f, 0.03f, 4, GOLD),
                             mesh_transform(stud_turn, glm::vec3(0.0f, 0.052f, 0.0f)));
    for (const float s : {1.0f, -1.0f}) {
        const glm::vec3 d(0.9286646f * s, 0.37092048f, 0.0f);
        glm::mat3 turn = shortest_turn(glm::vec3(0.0f, 1.0f, 0.0f), d, glm::vec3(1.0f, 0.0f, 0.0f));
        turn[2] *= 0.7f;
        Mesh::append_transformed(m, cone_frustum_mesh(0.011f, 0.022f, 0.12f, 8, GOLD),
                                 mesh_transform(turn, glm::vec3(0.036f * s, 0.09f, 0.0f)));
        put(m, uv_sphere_mesh(0.017f, 10, 6, GOLD), 0.147440f * s, 0.134510f, 0.0f);
    }
    put_at_y(m, cone_frustum_mesh(0.024f, 0.034f, 0.018f, 10, {0.62f, 0.70f, 0.76f}), 0.104f);
    return m;
}

MeshData saber_blade_mesh() {
    return diamond_rings(0.024f, 0.009f, [](float) { return BLADE; });
}

MeshData saber_aura_mesh() {
    return diamond_rings(0.066f, 0.024f, [](float h) {
        const float e = 0.75f + 0.35f * h / 1.3f;
        return Rgb{0.1f * e, 0.7f * e, 1.6f * e};
    });
}

MeshData shaft_beam_mesh(const glm::vec3& half) {
    MeshData m = box_mesh(0.92f * half.x, half.y, 0.92f * half.z, {1.0f, 0.86f, 0.62f});
    for (MeshVertex& v : m.vertices) {
        const float f = (v.pos[1] / half.y * 0.5f + 0.5f) * 0.65f + 0.35f;
        for (float& c : v.color) c *= f;
    }
    return m;
}

MeshData shaft_spot_mesh(const glm::vec3& half) {
    return box_mesh(1.15f * half.x, 0.01f, 1.15f * half.z, {1.0f, 0.85f, 0.6f});
}

MeshData portal_ring_mesh() { return torus_mesh(1.1f, 0.08f, 40, 6, {0.2f, 1.4f, 2.2f}); }

MeshData portal_light_mesh() { return procmesh::cylinder_side_mesh(1.0f, 5.0f, 32, {0.3f, 1.2f, 2.0f}); }

}  // namespace mirt::core::temple
