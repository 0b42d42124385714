// Clustered lights: light records, cluster lists and glare lamps.
#include "app/renderer/clusters.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/vec4.hpp>

#include "app/renderer/prepare.h"

namespace mirt::app::renderer {

namespace {

struct Box {
    std::uint32_t light = 0;
    std::uint32_t x0 = 0, x1 = 0, y0 = 0, y1 = 0, z0 = 0, z1 = 0;
};

std::uint32_t tile(float ndc, std::uint32_t tiles) {
    const float t = std::floor((ndc * 0.5f + 0.5f) * static_cast<float>(tiles));
    return static_cast<std::uint32_t>(std::clamp(t, 0.0f, static_cast<float>(tiles - 1)));
}

// The light's tile-and-slice box, or false when it touches no cluster.
bool light_box(const ClusterCamera& cam, glm::vec3 c, float r, Box& box) {
    const float dc = glm::dot(c - cam.position, cam.forward);
    const float far_depth = dc + r;
    const float near_depth = dc - r;
    if (far_depth <= 0.0f || near_depth >= CL_FAR) return false;

    bool whole = false;
    float min_x = 1e30f, min_y = 1e30f, max_x = -1e30f, max_y = -1e30f;
    for (int corner = 0; corner < 8; ++corner) {
        const glm::vec3 p = c + cam.right * ((corner & 1) ? r : -r) + cam.up * ((corner & 2) ? r : -r) +
                            cam.forward * ((corner & 4) ? r : -r);
        const glm::vec4 clip = cam.view_proj * glm::vec4(p, 1.0f);
        if (clip.w <= 1e-4f) {
            whole = true;
            break;
        }
        min_x = std::min(min_x, clip.x / clip.w);
        max_x = std::max(max_x, clip.x / clip.w);
        min_y = std::min(min_y, clip.y / clip.w);
        max_y = std::max(max_y, clip.y / clip.w);
    }
    if (whole) {
        box.x0 = 0;
        box.x1 = CL_X - 1;
        box.y0 = 0;
        box.y1 = CL_Y - 1;
    } else {
        if (min_x > 1.0f || min_y > 1.0f || max_x < -1.0f || max_y < -1.0f) return false;
        box.x0 = tile(min_x, CL_X);
        box.x1 = tile(max_x, CL_X);
        box.y0 = tile(min_y, CL_Y);
        box.y1 = tile(max_y, CL_Y);
        if (box.x0 > box.x1 || box.y0 > box.y1) return false;
    }
    box.z0 = cluster_slice(near_depth);
    box.z1 = cluster_slice(far_depth);
    return box.z0 <= box.z1;
}

template <typename F>
void each_cluster(const Box& b, F&& f) {
    for (std::uint32_t z = b.z0; z <= b.z1; ++z) {
        for (std::uint32_t y = b.y0; y <= b.y1; ++y) {
            for (std::uint32_t x = b.x0; x <= b.x1; ++x) f((z * CL_Y + y) * CL_X + x);
        }
    }
}

}  // namespace

ClusterCamera cluster_camera(const glm::mat4& view_proj, const glm::mat4& view, const glm::vec3& position) {
    ClusterCamera cam;
    cam.view_proj = view_proj;
    cam.position = position;
    cam.right = {view[0][0], view[1][0], view[2][0]};
    cam.up = {view[0][1], view[1][1], view[2][1]};
    cam.forward = -glm::vec3(view[0][2], view[1][2], view[2][2]);
    return cam;
}

std::uint32_t cluster_slice(float depth) {
    if (!(depth > CL_NEAR)) return 0;
    const float s = std::floor(std::log(depth / CL_NEAR) * CL_SLICE_SCALE);
    return static_cast<std::uint32_t>(std::clamp(s, 0.0f, static_cast<float>(CL_Z - 1)));
}

ClusterBuild build_clusters(const ClusterCamera& camera, std::span<const PointLight> lights, bool point_shadows) {
    const std::size_t n = std::min(lights.size(), CL_MAX_LIGHTS);
    std::array<int, CL_MAX_LIGHTS> slot{};
    slot.fill(-1);
    if (point_shadows) {
        int next = 0;
        for (std::size_t i = 0; i < n && next < 4; ++i) {
            if (lights[i].casts_shadow) slot[i] = next++;
        }
    }

    ClusterBuild out;
    out.records.resize(n * CL_STRIDE);
    std::vector<std::uint32_t> counts(CL_COUNT, 0);
    std::uint32_t total = 0;
    std::vector<Box> boxes;
    boxes.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const PointLight& l = lights[i];
        const bool spot = l.kind == 1;
        float r = std::max(l.range, 0.01f);
        glm::vec3 c = l.position;
        const glm::vec3 lit = l.colour * l.intensity;
        const float code = slot[i] >= 0 ? 2.0f + static_cast<float>(slot[i]) : 1.0f;
        GpuVec4* rec = &out.records[i * CL_STRIDE];
        rec[0] = {c.x, c.y, c.z, spot ? -r : r};
        rec[1] = {lit.x, lit.y, lit.z, code};
        if (spot) {
            const glm::vec3 d = l.spot_dir * std::max(l.cos_outer, 0.001f);
            rec[2] = {d.x, d.y, d.z, l.cos_inner};
            const float r_cone = l.range * std::sqrt(std::max(1.25f - l.cos_outer, 0.25f));
            if (r_cone < l.range) {
                r = std::max(r_cone, 0.01f);
                c = l.position + l.spot_dir * (l.range * 0.5f);
            }
        } else {
            rec[2] = {0.0f, 0.0f, 0.0f, 0.0f};
        }
        Box box;
        box.light = static_cast<std::uint32_t>(i);
        if (!light_box(camera, c, r, box)) continue;
        boxes.push_back(box);
        each_cluster(box, [&](std::uint32_t k) {
            if (total >= CL_MAX_REFS || counts[k] >= CL_MAX_PER_CLUSTER) return;
            ++counts[k];
            ++total;
        });
    }

    out.index.assign(CL_COUNT + total, 0);
    std::vector<std::uint32_t> fill(CL_COUNT);
    std::uint32_t sum = 0;
    for (std::uint32_t k = 0; k < CL_COUNT; ++k) {
        out.index[k] = (sum << 8) | counts[k];
        fill[k] = sum;
        sum += counts[k];
    }
    for (const Box& box : boxes) {
        each_cluster(box, [&](std::uint32_t k) {
            const std::uint32_t end = (out.index[k] >> 8) + counts[k];
            if (fill[k] < end) out.index[CL_COUNT + fill[k]++] = box.light;
        });
    }
    return out;
}

GlareLamps select_glare_lamps(const glm::vec3& camera_position, const glm::vec3& forward,
                              std::span<const PointLight> lights) {
    struct Scored {
        float score;
        std::uint32_t light;
    };
    std::vector<Scored> kept;
    const std::size_t n = std::min(lights.size(), CL_MAX_LIGHTS);
    for (std::size_t i = 0; i < n; ++i) {
        const PointLight& l = lights[i];
        const glm::vec3 d = l.position - camera_position;
        const float dist = glm::length(d);
        const float lum = l.intensity * (0.2126f * l.colour.r + 0.7152f * l.colour.g + 0.0722f * l.colour.b);
        if (!(glm::dot(forward, d) > -1.0f) || !(dist < 160.0f) || !(lum > 0.001f)) continue;
        kept.push_back({lum / (dist * dist / 625.0f + 1.0f), static_cast<std::uint32_t>(i)});
    }
    std::stable_sort(kept.begin(), kept.end(), [](const Scored& a, const Scored& b) { return a.score > b.score; });
    GlareLamps out;
    for (const Scored& s : kept) {
        if (out.count == GLARE_LAMPS) break;
        out.lights[out.count++] = s.light;
    }
    return out;
}

}  // namespace mirt::app::renderer
