// Crowd kinds: the bone-atlas bake and the registry of the street life's
// species.
#include "core/stadsleven/crowd_kinds.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/base/panic.h"
#include "core/procmesh/mesh_math.h"
#include "core/soorten/lagen.h"

namespace mirt::core::stadsleven {

namespace {

constexpr float FRAMES_PER_SECOND = 30.0f;
constexpr float MIN_CYCLE = 0.001f;

// rnd(cycle * 30) as an unsigned count (negative or NaN 0, saturated), then
// within [2, 120].
std::uint32_t frame_count(float cycle) {
    const float r = std::round(cycle * FRAMES_PER_SECOND);
    std::uint32_t frames = 0;
    if (r > 4294967295.0f) {
        frames = std::numeric_limits<std::uint32_t>::max();
    } else if (r > 0.0f) {
        frames = static_cast<std::uint32_t>(r);
    }
    return std::min(std::max(frames, 2u), ATLAS_MAX_FRAMES);
}

}  // namespace

BoneAtlas bake_bone_atlas(const Skeleton& skeleton, std::span<const soorten::SpeciesClip> clips) {
    BoneAtlas atlas;
    float bottom = INFINITY;
    float top = -INFINITY;
    std::array<bool, ATLAS_CLIP_SLOTS> baked{};
    for (const soorten::SpeciesClip& clip : clips) {
        if (clip.clip_id >= ATLAS_CLIP_SLOTS) continue;
        const std::uint32_t frames = frame_count(clip.seconds);
        atlas.clips[clip.clip_id] = AtlasClipRow{1, atlas.rows, frames, std::max(clip.seconds, MIN_CYCLE), clip.loops};
        baked[clip.clip_id] = true;
        const float divisor = static_cast<float>(clip.loops ? frames : frames - 1);
        for (std::uint32_t i = 0; i < frames; ++i) {
            const float t = static_cast<float>(i) * clip.seconds / divisor;
            Pose pose = rest_pose(skeleton);
            const Mat4 root = clip.pose(t, skeleton, pose);
            const std::vector<Mat4> globals = global_matrices(skeleton, pose);
            const std::vector<Mat4> skins = skin_matrices(skeleton, globals);
            for (const Mat4& s : skins) {
                const Mat4 m = procmesh::mat_mul(root, s);
                for (int r = 0; r < 3; ++r) atlas.texels.push_back({m.at(0, r), m.at(1, r), m.at(2, r), m.at(3, r)});
            }
            for (std::uint32_t bone : skeleton.joints) {
                if (bone >= globals.size()) continue;
                const Mat4& g = globals[bone];
                const procmesh::V3 origin{g.at(3, 0), g.at(3, 1), g.at(3, 2)};
                std::array<float, 3> p{};
                for (int r = 0; r < 3; ++r) {
                    p[r] = root.at(0, r) * origin[0] + root.at(1, r) * origin[1] + root.at(2, r) * origin[2] +
                           root.at(3, r);
                }
                if (!std::isnan(p[1])) {
                    top = std::max(top, p[1]);
                    bottom = std::min(bottom, p[1]);
                }
                const float reach = std::hypot(p[0], p[2]);
                if (!std::isnan(reach)) atlas.radius = std::max(atlas.radius, reach);
            }
        }
        atlas.rows += frames;
    }
    // Absent ids replay clip 0, else the lowest baked id, else one still frame.
    AtlasClipRow fallback{0, 0, 1, 1.0f, 1};
    for (std::size_t id = 0; id < ATLAS_CLIP_SLOTS; ++id) {
        if (baked[id]) {
            fallback = atlas.clips[id];
            break;
        }
    }
    fallback.present = 0;
    for (std::size_t id = 0; id < ATLAS_CLIP_SLOTS; ++id) {
        if (!baked[id]) atlas.clips[id] = fallback;
    }
    atlas.joints = static_cast<std::uint32_t>(skeleton.joints.size());
    if (std::isfinite(bottom)) {
        atlas.bottom = bottom;
        atlas.top = top;
    }
    return atlas;
}

std::optional<std::vector<soorten::SpeciesClip>> veyl_form_rig(std::span<const AnimClip> clips) {
    constexpr std::array<std::pair<std::string_view, std::uint16_t>, 3> NAMES{
        {{"idle", soorten::CLIP_IDLE}, {"walk", soorten::CLIP_WALK}, {"jog", soorten::CLIP_JOG}}};
    std::vector<soorten::SpeciesClip> out = soorten::clip_entries_by_name(NAMES, clips);
    if (out.empty()) return std::nullopt;
    return out;
}

std::uint16_t CrowdKindRegistry::add_kind(CrowdKind kind) {
    if (kinds_.size() > std::numeric_limits<std::uint16_t>::max()) panic("te veel menigtesoorten");
    kinds_.push_back(std::move(kind));
    return static_cast<std::uint16_t>(kinds_.size() - 1);
}

std::optional<std::uint16_t> CrowdKindRegistry::ensure_clone_kind() {
    if (const auto kind = find_kind("kloon")) return kind;
    if (!clone_figure) return std::nullopt;
    const soorten::SpeciesFigure& fig = *clone_figure;
    CrowdKind kind{"kloon",      fig.skeleton, bake_bone_atlas(fig.skeleton, fig.clips),
                   fig.vertices, fig.indices,  fig.channels,
                   {},           std::nullopt, static_cast<float>(fig.triangle_budget)};
    return add_kind(std::move(kind));
}

std::optional<std::uint16_t> CrowdKindRegistry::find_kind(std::string_view name) const {
    for (std::size_t i = 0; i < kinds_.size(); ++i) {
        if (kinds_[i].name == name) return static_cast<std::uint16_t>(i);
    }
    return std::nullopt;
}

void CrowdKindRegistry::take_veyl_models() {
    for (VeylFormModel& model : loaded_veyl) taken_veyl_.push_back(std::move(model));
    loaded_veyl.clear();
}

const face::FaceSpec* CrowdKindRegistry::face_spec(std::string_view kind_name) const {
    const auto it = face_specs.find(kind_name);
    return it == face_specs.end() ? nullptr : &it->second;
}

std::optional<std::uint16_t> CrowdKindRegistry::add_veyl_form(std::string_view form, std::string_view kind_name,
                                                              const face::Face* face) {
    const auto model =
        std::find_if(taken_veyl_.begin(), taken_veyl_.end(), [&](const VeylFormModel& m) { return m.form == form; });
    if (model == taken_veyl_.end() || !model->skin || !model->mesh) return std::nullopt;
    std::optional<std::vector<soorten::SpeciesClip>> clips = veyl_form_rig(model->clips);
    if (!clips) return std::nullopt;
    CrowdKind kind;
    kind.name = std::string(kind_name);
    kind.skeleton = *model->skin;
    kind.atlas = bake_bone_atlas(kind.skeleton, *clips);
    kind.vertices = *model->mesh;
    kind.indices = model->indices;
    if (face) kind.face = *face;
    kind.detail_budget = VEYL_DETAIL_BUDGET;
    return add_kind(std::move(kind));
}

std::uint16_t CrowdKindRegistry::add_species(const soorten::SpeciesFigure& figure, const std::array<Rgb, 4>& colours,
                                             std::string_view name) {
    CrowdKind kind;
    kind.name = std::string(name);
    kind.skeleton = figure.skeleton;
    kind.atlas = bake_bone_atlas(figure.skeleton, figure.clips);
    kind.vertices = figure.vertices;
    kind.indices = figure.indices;
    kind.channels = figure.channels;
    for (std::size_t i = 0; i < colours.size(); ++i) kind.colours[i] = colours[i];
    kind.detail_budget = static_cast<float>(figure.triangle_budget);
    return add_kind(std::move(kind));
}

}  // namespace mirt::core::stadsleven
