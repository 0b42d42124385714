// The ship's glow split and its procedural model.
#include "core/cinematics/rocket_model.h"

#include <cmath>

namespace mirt::core::cinematics {

namespace {

constexpr float ENGINE_REACH = 0.35f;  // m beyond the nozzle radius
constexpr float ENGINE_DEPTH = 0.9f;   // m in front of the nozzle
constexpr float ALLOY_U = -2061.0f;    // the main shader's brushed alloy code
constexpr float ALLOY_V = 0.36f;

constexpr Rgb HULL{0.42f, 0.44f, 0.47f};
constexpr Rgb HULL_DARK{0.16f, 0.17f, 0.19f};
constexpr Rgb PANEL{0.62f, 0.6f, 0.55f};
constexpr Rgb STRIP{1.6f, 2.4f, 3.2f};
constexpr Rgb THROAT{3.0f, 2.2f, 1.2f};

// Column-major: translation (x, y, z), scale (sx, sy, sz), and the Y axis
// of the primitive turned to +Z when `along_z`.
Mat4 place(float x, float y, float z, float sx, float sy, float sz, bool along_z = false) {
    Mat4 m;
    if (along_z) {
        // x → x, y → z, z → −y
        m.m = {sx, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, sy, 0.0f, 0.0f, -sz, 0.0f, 0.0f, x, y, z, 1.0f};
    } else {
        m.m = {sx, 0.0f, 0.0f, 0.0f, 0.0f, sy, 0.0f, 0.0f, 0.0f, 0.0f, sz, 0.0f, x, y, z, 1.0f};
    }
    return m;
}

void copy_triangle(MeshData& to, const MeshData& from, std::size_t t) {
    const auto n = static_cast<std::uint32_t>(to.vertices.size());
    for (std::size_t k = 0; k < 3; ++k) to.vertices.push_back(from.vertices[from.indices[t * 3 + k]]);
    to.indices.insert(to.indices.end(), {n, n + 1, n + 2});
}

}  // namespace

RocketGlowSplit split_rocket_glow(const MeshData& glow, const std::vector<RaketMotor>& engines) {
    RocketGlowSplit out;
    for (std::size_t t = 0; t * 3 + 2 < glow.indices.size(); ++t) {
        std::array<float, 3> c{};
        for (std::size_t k = 0; k < 3; ++k) {
            const auto& p = glow.vertices[glow.indices[t * 3 + k]].pos;
            for (std::size_t a = 0; a < 3; ++a) c[a] += p[a] / 3.0f;
        }
        bool engine = false;
        for (const RaketMotor& m : engines) {
            const float dx = c[0] - m.pos.x;
            const float dy = c[1] - m.pos.y;
            if (std::sqrt(dx * dx + dy * dy) < m.straal + ENGINE_REACH && c[2] < m.pos.z + ENGINE_DEPTH) {
                engine = true;
                break;
            }
        }
        copy_triangle(engine ? out.engine_glow : out.strips, glow, t);
    }
    out.cold_engines = out.engine_glow;
    for (MeshVertex& v : out.cold_engines.vertices) {
        for (float& c : v.color) c = 0.1f * c + 0.02f;
        v.uv = {ALLOY_U, ALLOY_V};
    }
    return out;
}

RocketModels procedural_rocket(const RaketInfo& info) {
    RocketModels r;
    const float tail = -4.3f;
    const float nose = info.neus.z;
    // Fuselage: a long tube, a tapered nose and a flat keel.
    Mesh::append_transformed(r.body, tube_mesh(0.95f, nose - 1.2f - tail, 20, HULL),
                             place(0.0f, 0.75f, tail, 1.0f, 1.0f, 1.0f, true));
    Mesh::append_transformed(r.body, cone_frustum_mesh(0.18f, 0.95f, 1.3f, 20, PANEL),
                             place(0.0f, 0.75f, nose - 1.2f, 1.0f, 1.0f, 1.0f, true));
    Mesh::append_transformed(r.body, box_mesh(0.7f, 0.12f, 3.8f, HULL_DARK), place(0.0f, -0.1f, -0.3f, 1, 1, 1));
    // Swept wings carrying the two outer engine pods.
    Mesh::append_transformed(r.body, box_mesh(1.9f, 0.08f, 1.1f, PANEL), place(0.0f, 0.9f, -2.9f, 1, 1, 1));
    Mesh::append_transformed(r.body, box_mesh(0.07f, 0.9f, 0.9f, HULL), place(0.0f, 1.9f, -3.3f, 1, 1, 1));
    // Engine bells: one per engine, opening towards its exhaust.
    for (const RaketMotor& m : info.motoren) {
        const float len = 1.6f + 2.0f * m.straal;
        Mesh::append_transformed(r.body, tube_mesh(m.straal + 0.08f, len, 16, HULL_DARK),
                                 place(m.pos.x, m.pos.y, m.pos.z, 1, 1, 1, true));
        Mesh::append_transformed(r.body, cone_frustum_mesh(m.straal * 0.6f, m.straal + 0.1f, 0.4f, 16, HULL_DARK),
                                 place(m.pos.x, m.pos.y, m.pos.z + len, 1, 1, 1, true));
        // The glowing throat just inside the nozzle.
        Mesh::append_transformed(r.glow, tube_mesh(m.straal * 0.9f, 0.3f, 16, THROAT),
                                 place(m.pos.x, m.pos.y, m.pos.z + 0.05f, 1, 1, 1, true));
    }
    // Light strips along both flanks and over the spine.
    for (const float side : {-1.0f, 1.0f}) {
        Mesh::append_transformed(r.glow, box_mesh(0.03f, 0.05f, 3.2f, STRIP),
                                 place(side * 0.97f, 0.75f, 0.0f, 1, 1, 1));
    }
    Mesh::append_transformed(r.glow, box_mesh(0.05f, 0.03f, 2.4f, STRIP), place(0.0f, 1.72f, 0.4f, 1, 1, 1));
    return r;
}

}  // namespace mirt::core::cinematics
