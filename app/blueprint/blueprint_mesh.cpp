// Design meshes: posed parts, or the legacy shell with placeholder modules.
#include "app/blueprint/blueprint_mesh.h"

#include <cmath>
#include <map>
#include <numbers>

#include "app/blueprint/part_mesh.h"
#include "core/sim/blueprint/blueprint.h"

namespace mirt::app::blueprint {

namespace {

using core::MeshData;
using core::Rgb;
using core::sim::BlueprintClass;
using core::sim::PartCategory;
using V3 = std::array<float, 3>;

// The shell palette.
constexpr Rgb PANEL{0.5860f, 0.6388f, 0.6941f};
constexpr Rgb DARK{0.0189f, 0.0242f, 0.0329f};
constexpr Rgb ACCENT{0.2801f, 0.6388f, 1.0f};
constexpr Rgb TEAL{0.2158f, 0.7519f, 0.6388f};
constexpr Rgb GREY{0.4098f, 0.4535f, 0.4995f};
constexpr Rgb TYRE{0.0050f, 0.0072f, 0.0078f};

// T(at) * Ry(yaw).
core::Mat4 placed_at(V3 at, float yaw = 0.0f) {
    core::Mat4 m;
    const float c = std::cos(yaw), s = std::sin(yaw);
    m.at(0, 0) = c;
    m.at(0, 2) = -s;
    m.at(2, 0) = s;
    m.at(2, 2) = c;
    for (int i = 0; i < 3; ++i) m.at(3, i) = at[i];
    return m;
}

core::Mat4 times(const core::Mat4& a, const core::Mat4& b) {
    core::Mat4 out;
    for (int col = 0; col < 4; ++col) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += a.at(k, row) * b.at(col, k);
            out.at(col, row) = sum;
        }
    }
    return out;
}

void put(MeshData& mesh, const MeshData& part, const core::Mat4& m) { core::Mesh::append_transformed(mesh, part, m); }

void vertex(MeshData& mesh, V3 pos, V3 normal) { mesh.vertices.push_back(core::MeshVertex{pos, normal, PANEL, {}}); }

// The outline (x, z) raised from 0 to `height`: walls, bottom and top caps.
MeshData sketch_prism(const std::vector<std::array<double, 2>>& profile, float height) {
    MeshData mesh;
    const std::size_t n = profile.size();
    auto point = [&](std::size_t i) {
        return std::array<float, 2>{static_cast<float>(profile[i % n][0]), static_cast<float>(profile[i % n][1])};
    };
    for (std::size_t i = 0; i < n; ++i) {
        const auto a = point(i), b = point(i + 1);
        const float dx = b[0] - a[0], dz = b[1] - a[1];
        const float len = std::sqrt(dx * dx + dz * dz);
        const V3 normal = len > 0.0f ? V3{dz / len, 0.0f, -dx / len} : V3{0.0f, 0.0f, 0.0f};
        const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
        vertex(mesh, {a[0], 0.0f, a[1]}, normal);
        vertex(mesh, {b[0], 0.0f, b[1]}, normal);
        vertex(mesh, {b[0], height, b[1]}, normal);
        vertex(mesh, {a[0], height, a[1]}, normal);
        for (std::uint32_t k : {0u, 2u, 1u, 0u, 3u, 2u}) mesh.indices.push_back(base + k);
    }
    for (int cap = 0; cap < 2; ++cap) {
        const float y = cap == 0 ? 0.0f : height;
        const V3 normal{0.0f, cap == 0 ? -1.0f : 1.0f, 0.0f};
        const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
        for (std::size_t i = 0; i < n; ++i) vertex(mesh, {point(i)[0], y, point(i)[1]}, normal);
        for (std::uint32_t i = 1; i + 1 < n; ++i) {
            if (cap == 0) {
                for (std::uint32_t k : {0u, i + 1, i}) mesh.indices.push_back(base + k);
            } else {
                for (std::uint32_t k : {0u, i, i + 1}) mesh.indices.push_back(base + k);
            }
        }
    }
    return mesh;
}

bool posed(const core::sim::Blueprint& bp) {
    if (bp.assembly) return true;
    if (bp.parts.empty()) return false;
    for (const core::sim::PartPlacement& p : bp.parts) {
        if (!p.at) return false;
    }
    return true;
}

V3 to_f(const core::sim::BpVec3& v) {
    return {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
}

}  // namespace

void legacy_module_mesh(MeshData& mesh, PartCategory category, V3 at, float yaw) {
    const core::Mat4 m = placed_at(at, yaw);
    switch (category) {
        case PartCategory::Energy: put(mesh, core::cone_frustum_mesh(0.5f, 0.6f, 1.4f, 12, TEAL), m); break;
        case PartCategory::Storage: put(mesh, core::tube_mesh(0.55f, 1.6f, 10, PANEL), m); break;
        case PartCategory::Processing: put(mesh, core::cone_frustum_mesh(0.3f, 0.4f, 2.2f, 12, DARK), m); break;
        case PartCategory::Sensors:
            put(mesh, core::cone_frustum_mesh(0.08f, 0.12f, 2.6f, 10, DARK), m);
            put(mesh, core::uv_sphere_mesh(0.22f, 10, 8, TEAL), times(m, placed_at({0.0f, 2.6f, 0.0f})));
            break;
        case PartCategory::Motion: {
            // On its side: the tube's axis along x, centred on the position.
            core::Mat4 side;
            side.at(0, 0) = 0.0f;
            side.at(0, 1) = 1.0f;
            side.at(1, 0) = -1.0f;
            side.at(1, 1) = 0.0f;
            side.at(3, 0) = 0.15f;
            put(mesh, core::tube_mesh(0.5f, 0.3f, 16, TYRE), times(m, side));
            break;
        }
        case PartCategory::Controls:
            put(mesh, core::box_mesh(0.35f, 0.11f, 0.35f, DARK), m);
            put(mesh, core::box_mesh(0.35f, 0.3f, 0.08f, ACCENT), times(m, placed_at({0.0f, 0.35f, -0.28f})));
            break;
        case PartCategory::Structure:
            put(mesh, core::box_mesh(0.5f, 0.5f, 0.5f, PANEL), m);
            for (float x : {-0.25f, 0.25f}) {
                for (float z : {-0.25f, 0.25f}) {
                    put(mesh, core::tube_mesh(0.16f, 0.16f, 10, ACCENT), placed_at({at[0] + x, at[1] + 0.5f, at[2] + z}));
                }
            }
            break;
    }
}

void legacy_shell_block(MeshData& mesh, float w, float h, float d, float y0) {
    put(mesh, core::box_mesh((w + 0.5f) / 2.0f, y0 / 2.0f, (d + 0.5f) / 2.0f, GREY), placed_at({0.0f, y0 / 2.0f, 0.0f}));
    put(mesh, core::box_mesh(w / 2.0f, h / 2.0f, d / 2.0f, PANEL), placed_at({0.0f, y0 + h / 2.0f, 0.0f}));
    put(mesh, core::box_mesh(0.45f * w, 0.125f, 0.45f * d, DARK), placed_at({0.0f, y0 + h + 0.12f, 0.0f}));
}

MeshData build_blueprint_mesh(const core::sim::Blueprint& bp, const core::sim::PartLookup& lookup) {
    MeshData mesh;
    if (posed(bp)) {
        for (const core::sim::PartPlacement& p : bp.parts) {
            if (const auto def = lookup(p.part)) put(mesh, posed_part_mesh(p, *def), core::Mat4{});
        }
        return mesh;
    }

    const bool building = bp.cls == BlueprintClass::Building;
    const float y0 = building ? 0.25f : 0.0f;
    float w = 0.0f, h = 0.0f, d = 0.0f;
    if (bp.shell && bp.shell->profile.size() >= 3) {
        float xmin = 0.0f, xmax = 0.0f, zmin = 0.0f, zmax = 0.0f;
        for (std::size_t i = 0; i < bp.shell->profile.size(); ++i) {
            const auto x = static_cast<float>(bp.shell->profile[i][0]);
            const auto z = static_cast<float>(bp.shell->profile[i][1]);
            xmin = i == 0 ? x : std::fmin(xmin, x);
            xmax = i == 0 ? x : std::fmax(xmax, x);
            zmin = i == 0 ? z : std::fmin(zmin, z);
            zmax = i == 0 ? z : std::fmax(zmax, z);
        }
        w = xmax - xmin;
        d = zmax - zmin;
        const auto height = static_cast<float>(bp.shell->height);
        put(mesh, sketch_prism(bp.shell->profile, std::fmax(height, 0.0f)), placed_at({0.0f, y0, 0.0f}));
        if (building) {
            put(mesh, core::box_mesh((w + 0.5f) / 2.0f, 0.125f, (d + 0.5f) / 2.0f, GREY),
                placed_at({0.0f, 0.125f, 0.0f}));
        }
        h = std::fmax(height, 1.0f);
    } else {
        const double volume = bp.shellVolume ? std::fmax(*bp.shellVolume, 8.0) : 16.0;
        const auto e = static_cast<float>(std::cbrt(volume));
        w = d = 1.5f * e;
        h = e;
        if (building) legacy_shell_block(mesh, w, h, d, y0);
    }

    std::map<PartCategory, int> placed_count;
    for (const core::sim::PartPlacement& p : bp.parts) {
        const auto def = lookup(p.part);
        if (!def) continue;
        if (p.at) {
            legacy_module_mesh(mesh, def->category, to_f(*p.at), p.rot ? static_cast<float>((*p.rot)[1]) : 0.0f);
            continue;
        }
        const int u = placed_count[def->category]++;
        const auto m = static_cast<float>(std::min(u, 2));
        V3 at{};
        switch (def->category) {
            case PartCategory::Energy: at = {(m - 1.0f) * 1.5f, y0 + h + 0.25f, 0.0f}; break;
            case PartCategory::Storage: at = {w / 2.0f + 0.7f, 1.2f * m + 0.5f, 0.0f}; break;
            case PartCategory::Processing: at = {0.6f - w / 2.0f, 0.4f * h + 0.4f, 0.6f - d / 2.0f}; break;
            case PartCategory::Sensors: at = {w / 2.0f - 0.6f, y0 + h + 0.25f, d / 2.0f - 0.6f}; break;
            case PartCategory::Motion:
                at = {(u % 2 == 0 ? -1.0f : 1.0f) * (w / 2.0f - 0.5f), 0.3f, (u < 2 ? -1.0f : 1.0f) * (d / 2.0f - 0.5f)};
                break;
            case PartCategory::Structure:
            case PartCategory::Controls: continue;
        }
        legacy_module_mesh(mesh, def->category, at, 0.0f);
    }
    put(mesh, core::box_mesh(0.15f, 0.15f, 0.15f, TEAL), placed_at({0.0f, y0 + h + 0.4f, d / 2.0f - 0.4f}));
    return mesh;
}

}  // namespace mirt::app::blueprint
