// Humanoid species: the refitted reference rig and the shared limb, hand and
// torso tubes.
#include "core/soorten/mensvorm.h"

#include <cmath>
#include <string>

#include "core/procmesh/mesh_math.h"
#include "core/soorten/skelet.h"

namespace mirt::core::soorten {

using procmesh::add;
using procmesh::cross;
using procmesh::dot;
using procmesh::length;
using procmesh::lerp;
using procmesh::mul;
using procmesh::sub;

namespace {

constexpr std::array<std::string_view, 2> SIDES{"L", "R"};
constexpr std::array<std::string_view, 4> FINGER_ROOTS{"thumb", "f1", "f2", "f3"};

std::string sided(std::string_view base, std::string_view side) { return std::string(base) + std::string(side); }

void scale_translation(Skeleton& sk, std::string_view name, const V3& factors) {
    Bone& bone = sk.bones[bone_index(sk, name)];
    for (int i = 0; i < 3; ++i) bone.translation[i] *= factors[i];
}

void refresh_inverse_bind(Skeleton& sk) {
    const std::vector<Mat4> rest = global_matrices(sk, rest_pose(sk));
    sk.inverse_bind.clear();
    for (std::uint32_t bone : sk.joints) sk.inverse_bind.push_back(inverse(rest[bone]));
}

}  // namespace

HumanoidRig derive_humanoid_rig(const Skeleton& reference, const HumanoidProportions& p) {
    HumanoidRig out;
    Skeleton& sk = out.skeleton;
    sk = reference;
    sk.mesh_bone.reset();
    const float old_hips = bone_position(sk, "hips")[1];
    for (const std::string_view side : SIDES) {
        scale_translation(sk, sided("upperLeg", side), {p[4], 1.0f, 1.0f});
        scale_translation(sk, sided("lowerLeg", side), {p[2], p[2], p[2]});
        scale_translation(sk, sided("foot", side), {p[3], p[3], p[3]});
        scale_translation(sk, sided("shoulder", side), {p[0], p[1], 1.0f});
        scale_translation(sk, sided("forearm", side), {p[10], p[10], p[10]});
        scale_translation(sk, sided("hand", side), {p[11], p[11], p[11]});
        for (const std::string_view finger : FINGER_ROOTS)
            scale_translation(sk, sided(finger, side), {p[12], p[12], p[12]});
    }
    scale_translation(sk, "spine", {p[5], p[5], p[5]});
    scale_translation(sk, "neck", {p[6], p[6], p[6]});
    sk.bones[bone_index(sk, "head")].translation = {p[7], p[8], p[9]};
    const float ankle = bone_position(sk, "footL")[1];
    sk.bones[bone_index(sk, "hips")].translation[1] += p[13] - ankle;
    out.height_ratio = bone_position(sk, "hips")[1] / old_hips;
    refresh_inverse_bind(sk);
    return out;
}

std::vector<AnimClip> retarget_reference_clips(std::span<const AnimClip> clips, std::uint32_t hips, float factor) {
    std::vector<AnimClip> out(clips.begin(), clips.end());
    for (AnimClip& clip : out) {
        for (AnimChannel& channel : clip.channels) {
            if (channel.target != hips || channel.path != ChannelPath::Translation) continue;
            for (auto& key : channel.keys) {
                for (int i = 0; i < 3; ++i) key[i] *= factor;
            }
        }
    }
    return out;
}

std::uint32_t add_joint_bone(Skeleton& skeleton, std::string_view parent, std::string_view name,
                             const std::array<float, 3>& translation, const Quat& rotation) {
    Bone bone;
    bone.name = std::string(name);
    bone.parent = bone_index(skeleton, parent);
    bone.translation = translation;
    bone.rotation = rotation;
    skeleton.bones.push_back(std::move(bone));
    const auto index = static_cast<std::uint32_t>(skeleton.bones.size() - 1);
    skeleton.joints.push_back(index);
    const std::vector<Mat4> rest = global_matrices(skeleton, rest_pose(skeleton));
    skeleton.inverse_bind.push_back(inverse(rest[index]));
    return static_cast<std::uint32_t>(skeleton.joints.size() - 1);
}

SkinFn fixed_binding(const SkinBinding& binding) {
    return [binding](const V3&) { return binding; };
}

SkinFn torso_height_skin(std::vector<PathNode> nodes, float blend) {
    return [nodes = std::move(nodes), blend](const V3& p) { return path_skin(nodes, blend, {0.0f, p[1], 0.0f}); };
}

void arm_tube(BodyBuilder& body, const Skeleton& sk, std::string_view shoulder, std::string_view upper_arm,
              std::string_view forearm, std::string_view hand, const LimbRadii& r, const ColorFn& color) {
    const V3 a = bone_position(sk, shoulder);
    const V3 u = bone_position(sk, upper_arm);
    const V3 f = bone_position(sk, forearm);
    const V3 h = bone_position(sk, hand);
    const V3 start = lerp(u, a, 0.6f);
    body_path_tube(body,
                   {{start, r[0], r[0]},
                    {u, 0.95f * r[0], 0.95f * r[0]},
                    {lerp(u, f, 0.45f), r[1], 0.9f * r[1]},
                    {f, r[2], r[2]},
                    {lerp(f, h, 0.4f), r[3], 0.85f * r[3]},
                    {h, r[4], 0.8f * r[4]}},
                   tube_options(1.0f, 0.5f, 14, 3, 2.0f, {0.0f, 0.0f, 1.0f}), color,
                   path_skin_fn({{joint_index(sk, shoulder), start},
                                 {joint_index(sk, upper_arm), u},
                                 {joint_index(sk, forearm), f},
                                 {joint_index(sk, hand), h}},
                                0.045f));
}

void leg_tube(BodyBuilder& body, const Skeleton& sk, std::string_view side, const LimbRadii& r, const ColorFn& color) {
    const std::string thigh = sided("upperLeg", side);
    const std::string knee = sided("lowerLeg", side);
    const std::string foot = sided("foot", side);
    const float hips = bone_position(sk, "hips")[1];
    const V3 t = bone_position(sk, thigh);
    const V3 k = bone_position(sk, knee);
    const V3 o = bone_position(sk, foot);
    const V3 start{0.8f * t[0], hips + 0.5f * r[0], t[2]};
    body_path_tube(body,
                   {{start, r[0], r[0]},
                    {t, r[0], 0.95f * r[0]},
                    {lerp(t, k, 0.45f), r[1], r[1]},
                    {k, r[2], r[2]},
                    {lerp(k, o, 0.35f), r[3], 1.05f * r[3]},
                    {o, r[4], r[4]}},
                   tube_options(1.0f, 0.6f, 14, 3), color,
                   path_skin_fn({{joint_index(sk, "hips"), start},
                                 {joint_index(sk, thigh), t},
                                 {joint_index(sk, knee), k},
                                 {joint_index(sk, foot), o}},
                                0.06f));
}

void hand_with_fingers(BodyBuilder& body, const Skeleton& sk, std::string_view side, const HandSizes& sizes,
                       const ColorFn& color) {
    const std::string hand = sided("hand", side);
    const V3 h = bone_position(sk, hand);
    const std::uint32_t hand_joint = joint_index(sk, hand);
    std::vector<std::string> fingers{sided("f1", side)};
    if (sizes.fingers != 2) fingers.push_back(sided("f2", side));
    fingers.push_back(sided("f3", side));

    V3 mean{};
    for (const std::string& f : fingers) mean = add(mean, bone_position(sk, f));
    const V3 u = sub(mul(mean, 1.0f / static_cast<float>(fingers.size())), h);
    const V3 d = unit_or(u, {0.0f, -1.0f, 0.0f});
    const float s = side == "R" ? 1.0f : -1.0f;
    const V3 r{s, 0.0f, 0.0f};
    const V3 across = sub(r, mul(d, dot(r, d)));
    // Fingers along x leave no across axis: any square axis completes the frame.
    const V3 x = dot(across, across) > 1e-12f ? mul(across, 1.0f / length(across)) : basis_tangent(d);
    const V3 z = cross(x, d);
    const float palm = std::max(dot(u, d), sizes.palm[2]);

    body_ellipsoid(body,
                   EllipsoidContext{add(h, mul(d, 0.5f * palm)),
                                    {sizes.palm[0], 0.55f * palm, sizes.palm[1]},
                                    quat_from_axes(x, d, z),
                                    identity_shape(),
                                    color,
                                    single_joint_skin(hand_joint)},
                   8, 12);
    for (const std::string& f : fingers) {
        const V3 offset = sub(bone_position(sk, f), h);
        const V3 v = sub(offset, mul(d, dot(offset, d)));
        const float v_len = length(v);
        V3 knuckle = add(h, mul(d, 0.92f * palm));
        if (v_len > 0.0f) knuckle = add(knuckle, mul(v, std::min(0.8f * sizes.palm[0], v_len) / v_len));
        const std::uint32_t finger_joint = joint_index(sk, f);
        const SkinBinding binding = finger_joint == hand_joint
                                        ? blend_joints(hand_joint, hand_joint, 0.0f)
                                        : SkinBinding{{hand_joint, finger_joint, 0u, 0u}, {0.3f, 0.7f, 0.0f, 0.0f}};
        finger_segment(body, knuckle, d, mul(x, -1.0f), sizes.finger_length, sizes.finger_radius, binding, color);
    }
    const std::string thumb = sided("thumb", side);
    const V3 t = bone_position(sk, thumb);
    const V3 e = unit_or(sub(t, h), {0.0f, 0.0f, 1.0f});
    const V3 dir = unit_or(add(e, mul(d, 0.6f)), d);
    const std::uint32_t thumb_joint = joint_index(sk, thumb);
    finger_segment(body, sub(t, mul(dir, 0.02f)), dir, d, sizes.thumb_length, sizes.thumb_radius,
                   blend_joints(thumb_joint, thumb_joint, 0.0f), color);
}

void torso_profile_tube(BodyBuilder& body, const Skeleton& sk, const std::array<TorsoRow, 7>& rows, float power,
                        const ColorFn& color) {
    std::vector<TubePoint> path;
    for (const TorsoRow& row : rows) path.push_back({{0.0f, row[0], row[3]}, row[1], row[2]});
    const V3 hips = bone_position(sk, "hips");
    const V3 head = bone_position(sk, "head");
    body_path_tube(body, path, tube_options(0.8f, 0.6f, 20, 4, power), color,
                   torso_height_skin({{joint_index(sk, "hips"), sub(hips, {0.0f, 0.3f, 0.0f})},
                                      {joint_index(sk, "spine"), bone_position(sk, "spine")},
                                      {joint_index(sk, "neck"), bone_position(sk, "neck")},
                                      {joint_index(sk, "head"), add(head, {0.0f, 0.04f, 0.0f})}},
                                     0.07f));
}

void finger_segment(BodyBuilder& body, const V3& base, const V3& direction, const V3& bend, float length, float radius,
                    const SkinBinding& binding, const ColorFn& color) {
    const V3 g = unit_or(direction, {0.0f, -1.0f, 0.0f});
    body_path_tube(body,
                   {{sub(base, mul(g, radius)), radius, 0.9f * radius},
                    {add(base, add(mul(g, 0.5f * length), mul(bend, 0.08f * length))), 0.85f * radius, 0.8f * radius},
                    {add(base, add(mul(g, length), mul(bend, 0.25f * length))), 0.6f * radius, 0.55f * radius}},
                   tube_options(0.6f, 1.0f, 8, 2, 2.0f, bend), color, fixed_binding(binding));
}

}  // namespace mirt::core::soorten
