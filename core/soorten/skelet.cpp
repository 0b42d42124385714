// Species figures: skeletons from bone tables, bone lookups and the species
// dispatch.
#include "core/soorten/skelet.h"

#include <cmath>
#include <string>

#include "core/base/panic.h"
#include "core/procmesh/mesh_math.h"

namespace mirt::core::soorten {

Skeleton skeleton_from_specs(std::span<const BoneSpec> specs) {
    Skeleton out;
    out.bones.reserve(specs.size());
    for (std::size_t i = 0; i < specs.size(); ++i) {
        const BoneSpec& spec = specs[i];
        Bone bone;
        bone.name = std::string(spec.name);
        bone.translation = spec.position;
        if (spec.parent) {
            std::optional<std::uint32_t> parent;
            for (std::size_t k = 0; k < i; ++k) {
                if (specs[k].name == *spec.parent) {
                    parent = static_cast<std::uint32_t>(k);
                    break;
                }
            }
            if (!parent) {
                panic("ouder '" + std::string(*spec.parent) + "' van '" + std::string(spec.name) + "' onbekend");
            }
            bone.parent = parent;
            bone.translation = procmesh::sub(spec.position, specs[*parent].position);
        }
        out.bones.push_back(std::move(bone));
        out.joints.push_back(static_cast<std::uint32_t>(i));
    }
    for (const Mat4& m : global_matrices(out, rest_pose(out))) out.inverse_bind.push_back(inverse(m));
    return out;
}

std::uint32_t bone_index(const Skeleton& skeleton, std::string_view name) {
    const auto index = find_bone(skeleton, name);
    if (!index) panic("skelet mist bot '" + std::string(name) + "'");
    return *index;
}

std::uint32_t joint_index(const Skeleton& skeleton, std::string_view name) {
    const std::uint32_t bone = bone_index(skeleton, name);
    for (std::size_t j = 0; j < skeleton.joints.size(); ++j) {
        if (skeleton.joints[j] == bone) return static_cast<std::uint32_t>(j);
    }
    panic("'" + std::string(name) + "' is geen joint");
}

std::array<float, 3> bone_position(const Skeleton& skeleton, std::string_view name) {
    const std::uint32_t bone = bone_index(skeleton, name);
    const std::vector<Mat4> rest = global_matrices(skeleton, rest_pose(skeleton));
    if (bone >= rest.size()) panic("rustmatrix van '" + std::string(name) + "' ontbreekt");
    return {rest[bone].at(3, 0), rest[bone].at(3, 1), rest[bone].at(3, 2)};
}

void body_limb(BodyBuilder& body, const V3& a, const V3& b, float radius, ColorFn color, SkinFn skin) {
    const V3 axis = procmesh::sub(b, a);
    const float len = procmesh::length(axis);
    const V3 dir = len > 0.0f ? procmesh::mul(axis, 1.0f / len) : V3{0.0f, 1.0f, 0.0f};
    // Shortest arc from +y to dir; a limb pointing straight down turns about x.
    Quat q{dir[2], 0.0f, -dir[0], 1.0f + dir[1]};
    if (q[3] < 1e-6f) q = {1.0f, 0.0f, 0.0f, 0.0f};
    const float n = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    for (float& c : q) c /= n;
    EllipsoidContext ctx{procmesh::lerp(a, b, 0.5f), {radius, std::max(len * 0.5f, radius), radius}, q,
                         identity_shape(), std::move(color), std::move(skin)};
    body_ellipsoid(body, ctx, 8, 8);
}

void finish_figure(SpeciesFigure& fig, BodyBuilder&& body, std::vector<SpeciesClip> clips, std::uint64_t budget,
                   float scale, SpeciesKind kind) {
    fig.vertices = std::move(body.vertices);
    fig.indices = std::move(body.indices);
    fig.channels = std::move(body.channels);
    fig.clips = std::move(clips);
    fig.triangle_budget = budget;
    fig.scale = scale;
    fig.kind = kind;
}

std::optional<SpeciesFigure> build_species_figure(SpeciesKind kind, const ReferenceRig* reference) {
    switch (kind) {
        case SpeciesKind::Ysra:
            return build_ysra_figure();
        case SpeciesKind::Zeek:
            return build_zeek_figure();
        case SpeciesKind::Kuvaar:
            return build_kuvaar_figure();
        case SpeciesKind::Vorrak:
            if (!reference || !reference->skeleton) return std::nullopt;
            return build_vorrak_figure(*reference);
        case SpeciesKind::Talqin:
            if (!reference || !reference->skeleton) return std::nullopt;
            return build_talqin_figure(*reference);
        case SpeciesKind::Grax:
            if (!reference || !reference->skeleton) return std::nullopt;
            return build_grax_figure(*reference);
        case SpeciesKind::Clone:
        case SpeciesKind::Veyl:
            return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace mirt::core::soorten
