// Temple stone from boxes: faces, edge tests, occlusion, relief cells and the
// style table.
#include "core/temple/masonry.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

namespace mirt::core::temple {

namespace {

constexpr float MIN_FACE = 0.0001f;
constexpr float HIDE_PROBE = 0.02f;
constexpr float GRID_STEP = 1.5f;
constexpr int GRID_MAX = 64;
constexpr float EDGE_PROBE = 0.06f;
constexpr float RELIEF_STEP = 2.0f;

// Texture scale and tint by surface (rows) and style (columns).
constexpr StyleTint TINTS[SURFACE_COUNT][5] = {
    {{6.4f, {1.04f, 1.0f, 0.94f}}, {3.2f, {0.95f, 1.0f, 1.08f}}, {3.4f, {0.78f, 0.9f, 0.92f}},
     {2.0f, {0.95f, 0.96f, 0.98f}}, {7.0f, {1.0f, 1.0f, 1.0f}}},
    {{5.0f, {1.05f, 1.0f, 0.94f}}, {5.0f, {0.95f, 1.0f, 1.06f}}, {5.0f, {0.85f, 0.95f, 1.0f}},
     {2.0f, {1.0f, 1.0f, 1.0f}}, {2.8f, {1.0f, 1.0f, 1.0f}}},
    {{2.2f, {0.95f, 0.9f, 0.86f}}, {2.2f, {0.92f, 0.98f, 1.06f}}, {2.6f, {0.85f, 0.95f, 1.0f}},
     {2.0f, {0.95f, 0.96f, 0.98f}}, {2.8f, {1.0f, 1.0f, 1.0f}}},
    {{1.0f, {1.1f, 1.05f, 1.0f}}, {1.0f, {1.05f, 1.08f, 1.12f}}, {1.2f, {0.95f, 1.05f, 1.0f}},
     {2.0f, {0.95f, 0.96f, 0.98f}}, {2.8f, {1.0f, 1.0f, 1.0f}}},
    {{4.0f, {1.0f, 1.0f, 1.0f}}, {4.0f, {1.0f, 1.0f, 1.0f}}, {4.0f, {0.95f, 1.0f, 1.0f}},
     {2.0f, {0.95f, 0.96f, 0.98f}}, {2.8f, {1.0f, 1.0f, 1.0f}}},
    {{1.8f, {1.35f, 1.2f, 1.05f}}, {1.8f, {1.05f, 1.15f, 1.3f}}, {1.8f, {1.1f, 1.2f, 1.25f}},
     {2.0f, {0.95f, 0.96f, 0.98f}}, {2.8f, {1.0f, 1.0f, 1.0f}}},
    {{2.0f, {1.0f, 1.0f, 1.0f}}, {2.0f, {1.0f, 1.0f, 1.05f}}, {2.2f, {1.0f, 1.0f, 1.05f}},
     {1.0f, {1.0f, 1.0f, 1.0f}}, {2.8f, {1.0f, 1.0f, 1.0f}}},
    {{3.0f, {1.0f, 0.95f, 0.88f}}, {3.0f, {0.95f, 1.0f, 1.08f}}, {3.0f, {0.8f, 0.92f, 0.95f}},
     {2.0f, {0.95f, 0.96f, 0.98f}}, {2.8f, {1.0f, 1.0f, 1.0f}}},
    {{1.0f, {0.3f, 1.5f, 2.4f}}, {1.0f, {0.3f, 1.5f, 2.4f}}, {1.0f, {0.25f, 1.5f, 1.9f}},
     {1.0f, {0.3f, 1.5f, 2.4f}}, {2.8f, {1.0f, 1.0f, 1.0f}}},
    {{3.0f, {1.25f, 1.45f, 1.7f}}, {3.0f, {1.25f, 1.45f, 1.7f}}, {3.0f, {1.25f, 1.45f, 1.7f}},
     {2.0f, {0.95f, 0.96f, 0.98f}}, {2.8f, {1.0f, 1.0f, 1.0f}}},
    {{4.0f, {1.3f, 1.35f, 1.45f}}, {4.0f, {1.3f, 1.35f, 1.45f}}, {4.0f, {1.3f, 1.35f, 1.45f}},
     {2.0f, {0.95f, 0.96f, 0.98f}}, {2.8f, {1.0f, 1.0f, 1.0f}}},
};

constexpr const char* SURFACE_NAMES[SURFACE_COUNT] = {"Wall",     "Floor", "Pillar",   "Trim", "Sand", "Platform",
                                                      "Dark",     "Relief", "Glow",    "Ice",  "Snow"};

struct FaceFrame {
    glm::vec3 o, u, v, n;
};

int grid_cells(float length) { return std::clamp(static_cast<int>(std::ceil(length / GRID_STEP)), 1, GRID_MAX); }

std::array<float, 3> arr(const glm::vec3& p) { return {p.x, p.y, p.z}; }

}  // namespace

const char* surface_name(TempleSurface surface) {
    const auto i = static_cast<std::size_t>(surface);
    return i < SURFACE_COUNT ? SURFACE_NAMES[i] : SURFACE_NAMES[0];
}

void append_masonry(MasonryMesh& into, const MasonryMesh& part) {
    const auto base = static_cast<std::uint32_t>(into.mesh.vertices.size());
    into.mesh.vertices.insert(into.mesh.vertices.end(), part.mesh.vertices.begin(), part.mesh.vertices.end());
    for (const std::uint32_t i : part.mesh.indices) into.mesh.indices.push_back(base + i);
    into.edges.insert(into.edges.end(), part.edges.begin(), part.edges.end());
}

StyleTint temple_style_tint(std::uint8_t style, TempleSurface surface) {
    const std::size_t column = style <= STYLE_CORE ? style : STYLE_SAND;
    const auto row = std::min<std::size_t>(static_cast<std::size_t>(surface), SURFACE_COUNT - 1);
    return TINTS[row][column];
}

float masonry_occlusion_at(const glm::vec3& p, const glm::vec3& n, const glm::vec3& du, const glm::vec3& dv,
                           const SolidProbe& occluder) {
    const glm::vec3 b1 = p + 0.3f * n;
    const glm::vec3 b2 = p + 0.12f * n;
    const glm::vec3 probes[9] = {b1 + 0.55f * du, b1 - 0.55f * du, b1 + 0.55f * dv, b1 - 0.55f * dv, p + 0.75f * n,
                                 b2 + 0.2f * du,  b2 - 0.2f * du,  b2 + 0.2f * dv,  b2 - 0.2f * dv};
    int solid = 0;
    for (const glm::vec3& q : probes) {
        if (occluder(q)) ++solid;
    }
    return std::max(1.0f - 0.085f * static_cast<float>(solid), 0.42f);
}

void temple_masonry_cells(const MasonryFace& face, const std::function<float(const glm::vec3&)>& occlusion,
                          std::vector<MasonryCell>& relief) {
    const float lu = glm::length(face.u);
    const float lv = glm::length(face.v);
    if (!(lu > 0.0f) || !(lv > 0.0f)) return;
    const int cu = std::max(static_cast<int>(std::ceil(lu / RELIEF_STEP)), 1);
    const int cv = std::max(static_cast<int>(std::ceil(lv / RELIEF_STEP)), 1);
    const glm::vec3 du = face.u / lu;
    const glm::vec3 dv = face.v / lv;
    const glm::vec3 step_u = face.u / static_cast<float>(cu);
    const glm::vec3 step_v = face.v / static_cast<float>(cv);
    int mask = 0;
    for (int k = 0; k < 8; ++k) {
        if (face.edges[static_cast<std::size_t>(k)] != 0) mask |= 1 << k;
    }
    float code = static_cast<float>(mask + 1);
    if (glm::dot(glm::cross(face.u, face.v), face.normal) < 0.0f) code = -code;
    const float s = face.scale;
    for (int i = 0; i < cv; ++i) {
        for (int j = 0; j < cu; ++j) {
            const float tu = static_cast<float>(j) / static_cast<float>(cu);
            const float tv = static_cast<float>(i) / static_cast<float>(cv);
            const glm::vec3 p = face.origin + tu * face.u + tv * face.v;
            const glm::vec3 corner = p + face.offset;
            const glm::vec3 centre = p + 0.5f * step_u + 0.5f * step_v + face.offset;
            MasonryCell c;
            c.v = {corner.x,
                   corner.y,
                   corner.z,
                   s,
                   step_u.x,
                   step_u.y,
                   step_u.z,
                   glm::dot(p, du) / s,
                   step_v.x,
                   step_v.y,
                   step_v.z,
                   -glm::dot(p, dv) / s,
                   lu * tu,
                   lu * (1.0f - tu),
                   lv * (1.0f - tv),
                   lv * tv,
                   occlusion(p),
                   occlusion(p + step_u),
                   occlusion(p + step_v),
                   occlusion(p + step_u + step_v),
                   code,
                   centre.x,
                   centre.y,
                   centre.z,
                   0.5f * glm::length(step_u + step_v)};
            relief.push_back(c);
        }
    }
}

MasonryMesh temple_masonry_box(const Box& box, std::uint8_t style, TempleSurface surface, const glm::vec3& offset,
                               const SolidProbe& hider, const SolidProbe& occluder, std::vector<MasonryCell>* relief) {
    const glm::vec3 lo{static_cast<float>(box.min.x), static_cast<float>(box.min.y), static_cast<float>(box.min.z)};
    const glm::vec3 hi{static_cast<float>(box.max.x), static_cast<float>(box.max.y), static_cast<float>(box.max.z)};
    const glm::vec3 d = hi - lo;
    const FaceFrame faces[6] = {
        {{lo.x, hi.y, lo.z}, {d.x, 0, 0}, {0, 0, d.z}, {0, 1, 0}},
        {lo, {d.x, 0, 0}, {0, 0, d.z}, {0, -1, 0}},
        {lo, {d.x, 0, 0}, {0, d.y, 0}, {0, 0, -1}},
        {{lo.x, lo.y, hi.z}, {d.x, 0, 0}, {0, d.y, 0}, {0, 0, 1}},
        {lo, {0, 0, d.z}, {0, d.y, 0}, {-1, 0, 0}},
        {{hi.x, lo.y, lo.z}, {0, 0, d.z}, {0, d.y, 0}, {1, 0, 0}},
    };
    const StyleTint look = temple_style_tint(style, surface);
    const float s = look.scale;
    MasonryMesh out;
    for (const FaceFrame& f : faces) {
        const float lu = glm::length(f.u);
        const float lv = glm::length(f.v);
        if (lu < MIN_FACE || lv < MIN_FACE) continue;
        const glm::vec3 centre = f.o + 0.5f * f.u + 0.5f * f.v;
        if (hider(centre + HIDE_PROBE * f.n)) continue;
        const glm::vec3 du = f.u / lu;
        const glm::vec3 dv = f.v / lv;
        const int nu = grid_cells(lu);
        const int nv = grid_cells(lv);

        // u-min, u-max, v-min, v-max.
        const glm::vec3 mids[4] = {f.o + 0.5f * f.v - EDGE_PROBE * du, f.o + f.u + 0.5f * f.v + EDGE_PROBE * du,
                                   f.o + 0.5f * f.u - EDGE_PROBE * dv, f.o + 0.5f * f.u + f.v + EDGE_PROBE * dv};
        bool exposed[4];
        bool raised[4];
        for (int k = 0; k < 4; ++k) {
            const glm::vec3 below = mids[k] - EDGE_PROBE * f.n;
            const glm::vec3 above = mids[k] + EDGE_PROBE * f.n;
            exposed[k] = !(hider(below) || occluder(below) || hider(above) || occluder(above));
            raised[k] = hider(above) || occluder(above);
        }
        const SolidProbe& occ = occluder;
        auto occlusion = [&](const glm::vec3& p) { return masonry_occlusion_at(p, f.n, du, dv, occ); };
        if (relief) {
            MasonryFace face;
            face.edges = {exposed[0], exposed[1], exposed[3], exposed[2], raised[0], raised[1], raised[3], raised[2]};
            face.origin = f.o;
            face.u = f.u;
            face.v = f.v;
            face.normal = f.n;
            face.scale = s;
            face.offset = offset;
            temple_masonry_cells(face, occlusion, *relief);
        }

        const auto base = static_cast<std::uint32_t>(out.mesh.vertices.size());
        for (int i = 0; i <= nv; ++i) {
            for (int j = 0; j <= nu; ++j) {
                const float tu = static_cast<float>(j) / static_cast<float>(nu);
                const float tv = static_cast<float>(i) / static_cast<float>(nv);
                const glm::vec3 p = f.o + tu * f.u + tv * f.v;
                const float a = occlusion(p);
                MeshVertex vert;
                vert.pos = arr(p + offset);
                vert.normal = arr(f.n);
                vert.color = {a * look.tint[0], a * look.tint[1], a * look.tint[2]};
                vert.uv = {glm::dot(p, du) / s, -glm::dot(p, dv) / s};
                out.mesh.vertices.push_back(vert);
                out.edges.push_back({exposed[0] ? lu * tu : NOT_EXPOSED, exposed[1] ? lu * (1.0f - tu) : NOT_EXPOSED,
                                     exposed[3] ? lv * (1.0f - tv) : NOT_EXPOSED, exposed[2] ? lv * tv : NOT_EXPOSED});
            }
        }
        const bool along = glm::dot(glm::cross(f.u, f.v), f.n) >= 0.0f;
        const auto row = static_cast<std::uint32_t>(nu + 1);
        for (int i = 0; i < nv; ++i) {
            for (int j = 0; j < nu; ++j) {
                const std::uint32_t a = base + static_cast<std::uint32_t>(i) * row + static_cast<std::uint32_t>(j);
                const std::uint32_t c = a + row;
                if (along) {
                    out.mesh.indices.insert(out.mesh.indices.end(), {a, a + 1, c + 1, a, c + 1, c});
                } else {
                    out.mesh.indices.insert(out.mesh.indices.end(), {a, c + 1, a + 1, a, c, c + 1});
                }
            }
        }
    }
    return out;
}

}  // namespace mirt::core::temple
