// The belt's draw list with its range, cone and budget cuts, the vein
// cluster mesh and rock-fixed points.
#include "core/gordel/draw_list.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/base/num.h"
#include "core/base/vec.h"
#include "core/procmesh/mesh_math.h"
#include "core/procmesh/ore_crystal.h"
#include "core/procmesh/shape_hash.h"

namespace mirt::core::gordel {

namespace {

using glm::dvec3;

using procmesh::GOLDEN;
using procmesh::hash16;
// Size value of each field for its view range.
constexpr std::array<double, FIELD_COUNT> FIELD_SIZE{40.0, 60.0, 45.0, 9.0, 120.0, 90.0};
constexpr std::array<Rgb, 3> KIND_TINT{{{1.0f, 0.95f, 0.88f}, {0.52f, 0.58f, 0.72f}, {0.82f, 1.28f, 1.38f}}};
constexpr std::array<float, 4> VEIN_GLOW_TINT{0.25f, 0.95f, 1.75f, 0.0f};

double field_range(std::uint8_t field) {
    const double s = field < FIELD_COUNT ? FIELD_SIZE[field] : 0.0;
    return field == 3 ? s * 175.0 + 2500.0 : s * 250.0 + 6000.0;
}

double rock_range(double r) { return r < 20.0 ? r * 175.0 + 2500.0 : r * 250.0 + 6000.0; }

// The rotation matrix's quaternion (x, y, z, w).
Quat quat_of(const glm::dmat3& m) {
    const double trace = m[0][0] + m[1][1] + m[2][2];
    Quat q{};
    if (trace > 0.0) {
        const double s = std::sqrt(trace + 1.0) * 2.0;
        q = {(m[1][2] - m[2][1]) / s, (m[2][0] - m[0][2]) / s, (m[0][1] - m[1][0]) / s, 0.25 * s};
    } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
        const double s = std::sqrt(1.0 + m[0][0] - m[1][1] - m[2][2]) * 2.0;
        q = {0.25 * s, (m[1][0] + m[0][1]) / s, (m[2][0] + m[0][2]) / s, (m[1][2] - m[2][1]) / s};
    } else if (m[1][1] > m[2][2]) {
        const double s = std::sqrt(1.0 + m[1][1] - m[0][0] - m[2][2]) * 2.0;
        q = {(m[1][0] + m[0][1]) / s, 0.25 * s, (m[2][1] + m[1][2]) / s, (m[2][0] - m[0][2]) / s};
    } else {
        const double s = std::sqrt(1.0 + m[2][2] - m[0][0] - m[1][1]) * 2.0;
        q = {(m[2][0] + m[0][2]) / s, (m[2][1] + m[1][2]) / s, 0.25 * s, (m[0][1] - m[1][0]) / s};
    }
    return q;
}

// The unit quaternion's matrix (columns are the turned axes).
glm::dmat3 matrix_of(Quat q) {
    const double len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    if (len > 0.0) {
        for (double& c : q) c /= len;
    }
    const double x = q[0], y = q[1], z = q[2], w = q[3];
    glm::dmat3 m;
    m[0] = dvec3(1.0 - 2.0 * (y * y + z * z), 2.0 * (x * y + w * z), 2.0 * (x * z - w * y));
    m[1] = dvec3(2.0 * (x * y - w * z), 1.0 - 2.0 * (x * x + z * z), 2.0 * (y * z + w * x));
    m[2] = dvec3(2.0 * (x * z + w * y), 2.0 * (y * z - w * x), 1.0 - 2.0 * (x * x + y * y));
    return m;
}

dvec3 turn(const Quat& q, const dvec3& v) { return matrix_of(q) * v; }

struct Candidate {
    BeltRockDraw draw;
    double screen = 0.0;
    bool vein = false;
};

InstanceData instance_of(const Mat4& m, const std::array<float, 4>& tint) {
    InstanceData d;
    for (int c = 0; c < 4; ++c) {
        std::array<float, 4>& col = c == 0 ? d.m0 : c == 1 ? d.m1 : c == 2 ? d.m2 : d.m3;
        for (int r = 0; r < 4; ++r) col[static_cast<std::size_t>(r)] = m.at(c, r);
    }
    d.tint = tint;
    return d;
}

}  // namespace

BeltDrawList belt_draw_list(std::span<const BeltFieldEntry> fields, const BeltCamera& camera,
                            const BeltDrawParams& params) {
    BeltDrawList out;
    std::vector<Candidate> found;
    for (const BeltFieldEntry& entry : fields) {
        if (entry.belt == nullptr) continue;
        const Gordel& belt = *entry.belt;
        const dvec3 cam = glm::transpose(entry.rotation) * (camera.position - entry.position);
        const double range = field_range(belt.field);
        if (belt.veld().distance_outside(cam) > range) continue;
        ++out.fields;
        const Quat field_q = quat_of(entry.rotation);
        for (const std::uint32_t slot : belt.rocks_within(cam, range)) {
            const Rots& rock = belt.rocks[slot];
            if (params.hidden != nullptr && params.hidden->contains(rock.uid)) continue;
            const double r = rock.straal;
            const double e = vec::length(rock.pos - cam);
            if (e - r > rock_range(r)) continue;
            const dvec3 world = entry.position + entry.rotation * rock.pos;
            if (e > 1.5 * r + 40.0) {
                const double c = vec::dot(world - camera.position, camera.view) / e;
                if (c < std::cos(camera.half_angle) &&
                    std::acos(num::clamp(c, -1.0, 1.0)) > std::asin(std::fmin(r / e, 1.0)) + camera.half_angle) {
                    continue;
                }
            }
            const glm::dmat3 m = matrix_of(quat_mul(field_q, rock_rotation(rock, params.clock)));
            Candidate cand;
            BeltRockDraw& d = cand.draw;
            d.kind = rock.kind;
            d.shape = rock.vorm;
            for (int c = 0; c < 3; ++c) {
                for (int k = 0; k < 3; ++k) d.transform.at(c, k) = static_cast<float>(m[c][k] * r);
                d.transform.at(c, 3) = 0.0f;
            }
            d.transform.at(3, 0) = static_cast<float>(world.x);
            d.transform.at(3, 1) = static_cast<float>(world.y);
            d.transform.at(3, 2) = static_cast<float>(world.z);
            d.transform.at(3, 3) = 1.0f;
            const float jitter = 0.92f + 0.16f * hash16(rock.uid * GOLDEN);
            const Rgb& tint = KIND_TINT[rock.kind < 3 ? rock.kind : 0];
            d.tint = {tint[0] * jitter, tint[1] * jitter, tint[2] * jitter};
            d.lod = e > 90.0 * r && rock.vorm < params.lod_table.size() ? params.lod_table[rock.vorm] : 0;
            if (params.highlighted == rock.uid) {
                d.glow = 0.9f;
                cand.screen = std::numeric_limits<double>::infinity();
            } else {
                d.glow = rock.scanned ? 0.35f : 0.0f;
                cand.screen = r / std::fmax(e, 1.0);
            }
            cand.vein = rock.kind == ORE && e < 500.0 * r;
            found.push_back(cand);
        }
    }
    out.candidates = found.size();
    if (found.size() > params.budget) {
        std::nth_element(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(params.budget), found.end(),
                         [](const Candidate& a, const Candidate& b) { return a.screen > b.screen; });
        found.resize(params.budget);
    }
    out.rocks.reserve(found.size());
    for (const Candidate& c : found) {
        out.rocks.push_back(c.draw);
        if (c.draw.lod % 2 == 1) ++out.kept_odd_lod;
        if (c.vein) out.glow.push_back(instance_of(c.draw.transform, VEIN_GLOW_TINT));
    }
    out.kept = out.rocks.size();
    out.glow_count = out.glow.size();
    return out;
}

MeshData belt_vein_mesh() {
    MeshData out;
    for (std::uint32_t i = 0; i < 6; ++i) {
        const float h = 0.45f + 0.3f * hash16(i * GOLDEN + 0xB8AB04E8u);
        const float g = hash16(i * GOLDEN + 0x9F80CB0Au);
        const MeshData crystal = procmesh::ore_rock_mesh(h, 0.14f * h, 0.85f, 0.3f, 0.0f, 0.0f, g);
        const std::uint32_t k = i * 0xDAA66D2Bu;
        procmesh::V3 d{2.0f * hash16(k + 0x9E3779B9u) - 1.0f, 2.0f * hash16(k + 0x3C6EF372u) - 1.0f,
                       2.0f * hash16(k + 0xDAA66D2Bu) - 1.0f};
        d = normalize_or_zero(d);
        if (d == procmesh::V3{0.0f, 0.0f, 0.0f}) d = {0.0f, 1.0f, 0.0f};
        const procmesh::V3 helper = std::fabs(d[1]) < 0.9f ? procmesh::V3{0.0f, 1.0f, 0.0f} : procmesh::V3{1.0f, 0.0f, 0.0f};
        const procmesh::V3 first = normalize_or_zero(procmesh::cross(helper, d));
        const procmesh::V3 third = procmesh::cross(d, first);
        Mat4 m;
        for (int r = 0; r < 3; ++r) {
            m.at(0, r) = first[static_cast<std::size_t>(r)];
            m.at(1, r) = d[static_cast<std::size_t>(r)];
            m.at(2, r) = third[static_cast<std::size_t>(r)];
            m.at(3, r) = 0.6f * d[static_cast<std::size_t>(r)];
        }
        const std::size_t from = out.vertices.size();
        Mesh::append_transformed(out, crystal, m);
        for (std::size_t v = from; v < out.vertices.size(); ++v) {
            const float c = out.vertices[v].color[0];
            const float grey = 0.75f * c * c + 0.25f;
            out.vertices[v].color = {grey, grey, grey};
        }
    }
    return out;
}

std::vector<RockFixedPosition> rock_fixed_points(std::span<const RockFixedPoint> points, std::span<const Gordel> belts,
                                                 double clock, const stelsel::Stelsel& stelsel, double t) {
    std::vector<RockFixedPosition> out;
    for (const RockFixedPoint& p : points) {
        const auto belt = std::find_if(belts.begin(), belts.end(), [&](const Gordel& g) { return g.field == p.field; });
        if (belt == belts.end()) continue;
        const std::optional<std::uint32_t> slot = belt->find_rock(p.uid);
        if (!slot || belt->rocks[*slot].removed) continue;
        const Rots& rock = belt->rocks[*slot];
        const stelsel::StelselPose pose = belt->anchor_pose(stelsel, t);
        const dvec3 w = pose.position + pose.orientation * (rock.pos + turn(rock_rotation(rock, clock), p.offset));
        out.push_back({{static_cast<float>(w.x), static_cast<float>(w.y), static_cast<float>(w.z)}, p.a / 1.6f, p.b});
    }
    return out;
}

}  // namespace mirt::core::gordel
