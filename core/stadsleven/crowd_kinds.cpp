// Crowd kinds: the bone-atlas bake and the registry of the street life's
// species.
#include "core/stadsleven/crowd_kinds.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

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

std::vector<std::array<float, 4>> pack_bone_rows(std::span<const Mat4> matrices) {
    std::vector<std::array<float, 4>> out;
    out.reserve(matrices.size() * 3);
    for (const Mat4& m : matrices) {
        for (int r = 0; r < 3; ++r) out.push_back({m.at(0, r), m.at(1, r), m.at(2, r), m.at(3, r)});
    }
    return out;
}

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
            std::vector<Mat4> rooted;
            rooted.reserve(skins.size());
            for (const Mat4& s : skins) rooted.push_back(procmesh::mat_mul(root, s));
            const std::vector<std::array<float, 4>> row = pack_bone_rows(rooted);
            atlas.texels.insert(atlas.texels.end(), row.begin(), row.end());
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

// ---------------------------------------------------------------------------
// GPU records
// ---------------------------------------------------------------------------

std::uint8_t palette_slot_of(const CrowdPaletteKeys& keys, const Rgb& colour) {
    for (std::size_t k = 0; k < keys.size(); ++k) {
        if (!keys[k]) continue;
        const Rgb& c = keys[k]->colour;
        const float d = std::sqrt((c[0] - colour[0]) * (c[0] - colour[0]) + (c[1] - colour[1]) * (c[1] - colour[1]) +
                                  (c[2] - colour[2]) * (c[2] - colour[2]));
        if (d < keys[k]->tolerance) return static_cast<std::uint8_t>(k + 1);
    }
    return 0;
}

namespace {

std::uint8_t srgb_byte(float c) {
    const float v = std::pow(std::clamp(c, 0.0f, 1.0f), 0.45454544f) * 255.0f + 0.5f;
    return static_cast<std::uint8_t>(std::min(std::max(v, 0.0f), 255.0f));
}

std::array<std::uint8_t, 4> weight_bytes(const std::array<float, 4>& w) {
    std::array<float, 4> p{};
    float sum = 0.0f;
    for (int k = 0; k < 4; ++k) {
        p[k] = std::max(w[k], 0.0f);
        sum += p[k];
    }
    sum = std::max(sum, 0.000001f);
    std::array<int, 4> q{};
    int total = 0;
    for (int k = 0; k < 4; ++k) {
        const float r = std::round(p[k] / sum * 255.0f);
        q[k] = std::isnan(r) ? 0 : static_cast<int>(r);
        total += q[k];
    }
    int largest = 0;
    for (int k = 1; k < 4; ++k) {
        if (q[k] >= q[largest]) largest = k;
    }
    q[largest] += 255 - total;
    std::array<std::uint8_t, 4> out{};
    for (int k = 0; k < 4; ++k) out[k] = static_cast<std::uint8_t>(std::clamp(q[k], 0, 255));
    return out;
}

std::int32_t cell_of(float v, float cell) {
    const float f = std::floor(v / cell);
    if (std::isnan(f)) return 0;
    if (f >= 2147483647.0f) return std::numeric_limits<std::int32_t>::max();
    if (f <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(f);
}

struct ClusterKey {
    std::int32_t x, y, z;
    std::uint8_t slot;
    std::uint16_t colour;
    std::uint8_t joint;
    bool operator==(const ClusterKey&) const = default;
};

struct ClusterKeyHash {
    std::size_t operator()(const ClusterKey& k) const {
        std::uint64_t h = static_cast<std::uint32_t>(k.x);
        h = h * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint32_t>(k.y);
        h = h * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint32_t>(k.z);
        h = h * 0x9E3779B97F4A7C15ull ^ (std::uint64_t{k.slot} << 24 | std::uint64_t{k.colour} << 8 | k.joint);
        return static_cast<std::size_t>(h ^ (h >> 29));
    }
};

std::uint8_t dominant_joint(const CrowdVertex& v) {
    int best = 0;
    for (int k = 1; k < 4; ++k) {
        if (v.gewichten[k] >= v.gewichten[best]) best = k;
    }
    return v.botten[best];
}

struct Cluster {
    std::array<float, 3> pos{};
    std::array<float, 3> normal{};
    std::array<std::uint32_t, 3> colour{};
    std::uint32_t count = 0;
    float best = INFINITY;
    std::uint32_t representative = 0;
};

}  // namespace

CrowdMesh to_crowd_vertices(std::span<const SkinnedVertex> vertices, std::span<const std::uint32_t> indices,
                            const CrowdPaletteKeys& keys, std::optional<std::span<const std::uint8_t>> slots) {
    CrowdMesh out;
    out.vertices.reserve(vertices.size());
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const SkinnedVertex& v = vertices[i];
        CrowdVertex c;
        c.pos = v.pos;
        c.normal = v.normal;
        for (int k = 0; k < 3; ++k) c.kleur[k] = srgb_byte(v.color[k]);
        if (slots) {
            c.kleur[3] = i < slots->size() ? std::min<std::uint8_t>((*slots)[i], 4) : 0;
        } else {
            c.kleur[3] = palette_slot_of(keys, v.color);
        }
        for (int k = 0; k < 4; ++k) c.botten[k] = static_cast<std::uint8_t>(std::min<std::uint32_t>(v.joint_ids[k], 255));
        c.gewichten = weight_bytes(v.weights);
        out.vertices.push_back(c);
    }
    out.indices.assign(indices.begin(), indices.end());
    return out;
}

CrowdMesh cluster_vertices(const CrowdMesh& mesh, float cell) {
    std::unordered_map<ClusterKey, std::uint32_t, ClusterKeyHash> ids;
    std::vector<Cluster> clusters;
    std::vector<std::uint32_t> cluster_of(mesh.vertices.size());
    for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
        const CrowdVertex& v = mesh.vertices[i];
        const ClusterKey key{cell_of(v.pos[0], cell),
                             cell_of(v.pos[1], cell),
                             cell_of(v.pos[2], cell),
                             v.kleur[3],
                             static_cast<std::uint16_t>((v.kleur[0] >> 5) * 64 + (v.kleur[1] >> 5) * 8 + (v.kleur[2] >> 5)),
                             dominant_joint(v)};
        const auto [it, fresh] = ids.try_emplace(key, static_cast<std::uint32_t>(clusters.size()));
        if (fresh) clusters.emplace_back();
        Cluster& c = clusters[it->second];
        for (int k = 0; k < 3; ++k) {
            c.pos[k] += v.pos[k];
            c.normal[k] += v.normal[k];
            c.colour[k] += v.kleur[k];
        }
        ++c.count;
        cluster_of[i] = it->second;
    }
    for (Cluster& c : clusters) {
        for (float& p : c.pos) p /= static_cast<float>(c.count);
    }
    for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
        Cluster& c = clusters[cluster_of[i]];
        const auto& p = mesh.vertices[i].pos;
        const float d = (p[0] - c.pos[0]) * (p[0] - c.pos[0]) + (p[1] - c.pos[1]) * (p[1] - c.pos[1]) +
                        (p[2] - c.pos[2]) * (p[2] - c.pos[2]);
        if (d < c.best) {
            c.best = d;
            c.representative = static_cast<std::uint32_t>(i);
        }
    }
    CrowdMesh out;
    out.vertices.reserve(clusters.size());
    for (const Cluster& c : clusters) {
        const CrowdVertex& rep = mesh.vertices[c.representative];
        CrowdVertex v = rep;
        v.pos = c.pos;
        const float len = std::sqrt(c.normal[0] * c.normal[0] + c.normal[1] * c.normal[1] + c.normal[2] * c.normal[2]);
        const float inv = 1.0f / len;
        if (std::isnormal(inv)) v.normal = {c.normal[0] * inv, c.normal[1] * inv, c.normal[2] * inv};
        for (int k = 0; k < 3; ++k) v.kleur[k] = static_cast<std::uint8_t>(c.colour[k] / c.count);
        out.vertices.push_back(v);
    }
    std::set<std::array<std::uint32_t, 3>> seen;
    const std::size_t whole = mesh.indices.size() / 3 * 3;
    for (std::size_t t = 0; t < whole; t += 3) {
        std::array<std::uint32_t, 3> c{};
        for (int k = 0; k < 3; ++k) c[k] = cluster_of[mesh.indices[t + k]];
        if (c[0] == c[1] || c[1] == c[2] || c[0] == c[2]) continue;
        std::array<std::uint32_t, 3> sorted = c;
        std::sort(sorted.begin(), sorted.end());
        if (!seen.insert(sorted).second) continue;
        out.indices.insert(out.indices.end(), c.begin(), c.end());
    }
    return out;
}

CrowdMesh simplify_to_budget(const CrowdMesh& mesh, std::uint64_t budget) {
    if (mesh.vertices.empty() || budget >= mesh.indices.size() / 3) return mesh;
    std::array<float, 3> lo{INFINITY, INFINITY, INFINITY};
    std::array<float, 3> hi{-INFINITY, -INFINITY, -INFINITY};
    for (const CrowdVertex& v : mesh.vertices) {
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], v.pos[k]);
            hi[k] = std::max(hi[k], v.pos[k]);
        }
    }
    const float d = std::max(std::hypot(hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]), 0.001f);
    float coarse = d * 0.25f;
    float fine = d / 1000.0f;
    CrowdMesh best = cluster_vertices(mesh, coarse);
    for (int step = 0; step < 14; ++step) {
        const float m = std::sqrt(coarse * fine);
        CrowdMesh r = cluster_vertices(mesh, m);
        if (r.indices.size() / 3 > budget) {
            if (coarse / m < 1.03f) break;
            fine = m;
        } else {
            best = std::move(r);
            if (m / fine < 1.03f) break;
            coarse = m;
        }
    }
    return best;
}

ImpostorFrame measure_impostor_frame(const BoneAtlas& atlas, std::span<const CrowdVertex> vertices) {
    float radius = atlas.radius;
    float bottom = atlas.bottom;
    float top = atlas.top;
    const std::size_t j = atlas.joints;
    for (std::uint32_t row = 0; row < atlas.rows; ++row) {
        for (const CrowdVertex& v : vertices) {
            std::array<float, 3> p{};
            for (int k = 0; k < 4; ++k) {
                const float w = static_cast<float>(v.gewichten[k]) / 255.0f;
                if (!(w > 0.0f)) continue;
                std::array<float, 3> q = v.pos;
                if (v.botten[k] < j) {
                    const std::size_t base = (row * j + v.botten[k]) * 3;
                    for (int r = 0; r < 3; ++r) {
                        const auto& t = atlas.texels[base + r];
                        q[r] = t[0] * v.pos[0] + t[1] * v.pos[1] + t[2] * v.pos[2] + t[3];
                    }
                }
                for (int r = 0; r < 3; ++r) p[r] += w * q[r];
            }
            if (!std::isnan(p[1])) {
                bottom = std::min(bottom, p[1]);
                top = std::max(top, p[1]);
            }
            const float reach = std::hypot(p[0], p[2]);
            if (!std::isnan(reach)) radius = std::max(radius, reach);
        }
    }
    return {radius + 0.03f, bottom - 0.03f, top + 0.03f};
}

SoortBlock build_soort_uniform(const BoneAtlas& atlas, const ImpostorFrame& frame, const CrowdPaletteKeys& keys) {
    SoortBlock out;
    Soort& s = out.soort;
    for (std::size_t id = 0; id < ATLAS_CLIP_SLOTS; ++id) {
        const AtlasClipRow& c = atlas.clips[id];
        s.clips[id] = {static_cast<float>(c.first_row), static_cast<float>(c.frames), c.cycle, c.loops ? 1.0f : 0.0f};
        if (c.present) out.impostor_rows.push_back(static_cast<std::uint16_t>(id));
    }
    std::array<float, ATLAS_CLIP_SLOTS> row_of{};
    std::optional<float> idle_row;
    for (std::size_t r = 0; r < out.impostor_rows.size(); ++r) {
        row_of[out.impostor_rows[r]] = static_cast<float>(r);
        if (out.impostor_rows[r] == 0) idle_row = static_cast<float>(r);
        s.imp_bron[r / 4][r % 4] = static_cast<float>(out.impostor_rows[r]);
    }
    for (std::size_t id = 0; id < ATLAS_CLIP_SLOTS; ++id) {
        s.imp_rij[id / 4][id % 4] = atlas.clips[id].present ? row_of[id] : idle_row.value_or(0.0f);
    }
    for (std::size_t k = 0; k < keys.size(); ++k) {
        if (!keys[k]) continue;
        const Rgb& c = keys[k]->colour;
        s.sleutels[k] = {c[0], c[1], c[2], 0.2126f * c[0] + 0.7152f * c[1] + 0.0722f * c[2]};
    }
    const float rows = static_cast<float>(out.impostor_rows.size());
    s.param = {0.0f, static_cast<float>(atlas.joints), IMPOSTOR_FRAMES, IMPOSTOR_DIRECTIONS};
    s.kader = {frame.half_width, frame.bottom, frame.top, IMPOSTOR_TILE};
    s.atlas = {IMPOSTOR_ATLAS_WIDTH, IMPOSTOR_TILE * std::max(rows, 1.0f), rows, 0.0f};
    return out;
}

// ---------------------------------------------------------------------------
// Level of detail
// ---------------------------------------------------------------------------

Figuur figuur_of(const CrowdFigure& f) {
    Figuur g;
    g.pos_fase = {f.position[0], f.position[1], f.position[2], f.phase};
    g.vooruit_tempo = {f.forward[0], f.forward[1], f.forward[2], f.tempo};
    g.omhoog = f.up;
    g.clip_variant = std::uint32_t{f.clip} | (f.variant << 16);
    g.palet = f.palette;
    return g;
}

CrowdLodCounts crowd_lod_sort(CrowdLodState& state, std::span<const CrowdFigure> figures,
                              std::span<const KindBounds> kinds, const std::array<float, 3>& camera,
                              const std::array<std::array<float, 4>, 6>& planes, const CrowdLodDistances& lod) {
    constexpr std::uint16_t DROPPED = 0xFFFF;
    CrowdLodCounts counts;
    state.group_count.assign(kinds.size() * LOD_GROUPS, 0);
    state.group_of.clear();
    state.tier_now.clear();
    const std::array<float, 3> bounds{lod.near, lod.mid, lod.far};
    for (const CrowdFigure& f : figures) {
        if (f.species >= kinds.size()) {
            state.group_of.push_back(DROPPED);
            ++counts.dropped;
            continue;
        }
        const float dist = std::hypot(f.position[0] - camera[0], f.position[1] - camera[1], f.position[2] - camera[2]);
        const auto prev = state.tier_prev.find(f.id);
        std::uint8_t tier = 0;
        for (std::uint8_t k = 0; k < 3; ++k) {
            float edge = bounds[k];
            if (prev != state.tier_prev.end()) edge += prev->second > k ? -lod.hysteresis : lod.hysteresis;
            if (dist > edge) ++tier;
        }
        state.tier_now[f.id] = tier;
        if (tier == 3) {
            state.group_of.push_back(DROPPED);
            ++counts.dropped;
            continue;
        }
        const KindBounds& b = kinds[f.species];
        std::array<float, 3> centre{};
        for (int k = 0; k < 3; ++k) centre[k] = f.position[k] + f.up[k] * b.centre_height;
        bool outside = false;
        for (const auto& p : planes) {
            if (p[0] * centre[0] + p[1] * centre[1] + p[2] * centre[2] + p[3] < -b.radius) outside = true;
        }
        std::size_t group = 0;
        if (outside) {
            if (tier != 0) {
                state.group_of.push_back(DROPPED);
                ++counts.dropped;
                continue;
            }
        } else {
            group = tier + 1u;
            if (tier == 0) ++counts.near;
            else if (tier == 1) ++counts.mid;
            else ++counts.impostor;
        }
        const std::size_t index = f.species * LOD_GROUPS + group;
        ++state.group_count[index];
        state.group_of.push_back(static_cast<std::uint16_t>(index));
    }
    std::swap(state.tier_prev, state.tier_now);
    state.group_start.assign(state.group_count.size(), 0);
    std::uint32_t total = 0;
    for (std::size_t g = 0; g < state.group_count.size(); ++g) {
        state.group_start[g] = total;
        total += state.group_count[g];
    }
    std::vector<std::uint32_t> cursor = state.group_start;
    state.figures.assign(total, Figuur{});
    for (std::size_t i = 0; i < figures.size(); ++i) {
        const std::uint16_t g = state.group_of[i];
        if (g == DROPPED) continue;
        state.figures[cursor[g]++] = figuur_of(figures[i]);
    }
    return counts;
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
                   {},           player_face(), static_cast<float>(CLONE_TRIANGLE_BUDGET)};
    return add_kind(std::move(kind));
}

std::optional<std::uint16_t> CrowdKindRegistry::find_kind(std::string_view name) const {
    for (std::size_t i = 0; i < kinds_.size(); ++i) {
        if (kinds_[i].name == name) return static_cast<std::uint16_t>(i);
    }
    return std::nullopt;
}

void CrowdSpeciesSource::take_veyl_models() {
    for (VeylFormModel& model : loaded_veyl) taken_veyl_.push_back(std::move(model));
    loaded_veyl.clear();
}

const face::FaceSpec* CrowdSpeciesSource::face_spec(std::string_view kind_name) const {
    const auto it = face_specs.find(kind_name);
    return it == face_specs.end() ? nullptr : &it->second;
}

const VeylFormModel* CrowdSpeciesSource::taken_form(std::string_view form) const {
    const auto model =
        std::find_if(taken_veyl_.begin(), taken_veyl_.end(), [&](const VeylFormModel& m) { return m.form == form; });
    if (model == taken_veyl_.end() || !model->skin || !model->mesh) return nullptr;
    return &*model;
}

std::optional<face::Face> CrowdSpeciesSource::player_face() const {
    const face::FaceSpec* spec = face_spec("speler");
    if (!spec) return std::nullopt;
    face::Face out;
    spec->pack_uniform({}, out);
    return out;
}

std::optional<std::uint16_t> CrowdKindRegistry::add_veyl_form(std::string_view form, std::string_view kind_name,
                                                              const face::Face* face) {
    const VeylFormModel* model = taken_form(form);
    if (!model) return std::nullopt;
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
