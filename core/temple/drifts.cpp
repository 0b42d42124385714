// Sand drifts along the temple's walls.
#include "core/temple/drifts.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/geometric.hpp>

#include "core/temple/hash.h"
#include "core/temple/masonry.h"
#include "core/temple/quicksand.h"
#include "core/temple/walls.h"

namespace mirt::core::temple {

namespace {

constexpr double NEAR = 2.0;
constexpr double MIN_RISE = 0.8;    // m of wall above a floor
constexpr double SAME_FLOOR = 0.05;
constexpr float STEP = 0.4f;        // m between samples
constexpr float PROBE_UP = 0.12f;
constexpr float PROBE_DOWN = 0.1f;
constexpr double QUICKSAND_NEAR = 0.8;
constexpr double QUICKSAND_LEVEL = 1.5;

bool holds(const Box& b, const glm::vec3& p) {
    return b.min.x <= p.x && p.x <= b.max.x && b.min.y <= p.y && p.y <= b.max.y && b.min.z <= p.z && p.z <= b.max.z;
}

bool any_holds(std::span<const Box> boxes, const glm::vec3& p) {
    return std::any_of(boxes.begin(), boxes.end(), [&](const Box& b) { return holds(b, p); });
}

std::vector<Box> near_list(std::span<const Box> boxes, const Box& q) {
    std::vector<Box> out;
    for (const Box& b : boxes) {
        bool near = true;
        for (int a = 0; a < 3; ++a) near = near && b.min[a] < q.max[a] + NEAR && b.max[a] > q.min[a] - NEAR;
        if (near) out.push_back(b);
    }
    return out;
}

glm::vec3 foot(const WallFace& face, float s, float floor) {
    return face.out.x != 0.0f ? glm::vec3(face.plane, floor, s) : glm::vec3(s, floor, face.plane);
}

std::int32_t saturate_i32(float x) {
    if (!(x == x)) return 0;
    if (x >= 2147483647.0f) return std::numeric_limits<std::int32_t>::max();
    if (x <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(x);
}

std::uint32_t saturate_u32(float x) {
    if (!(x > 0.0f)) return 0;
    if (x >= 4294967295.0f) return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(x);
}

float taper_at(float gap, bool closed) {
    if (closed) return 1.0f + 0.5f * (1.0f - std::min(gap / 1.6f, 1.0f));
    return std::pow(std::clamp(gap / 1.4f, 0.0f, 1.0f), 0.7f);
}

}  // namespace

float drift_noise(float x, std::uint32_t seed) {
    const float f = std::floor(x);
    const std::int32_t c = saturate_i32(f);
    const float u = x - f;
    const float w = u * u * (3.0f - 2.0f * u);
    const auto v = [&](std::int32_t k) { return temple_fold(static_cast<std::uint32_t>(k) * LATTICE_X + seed * LATTICE_Y); };
    return v(c) * (1.0f - w) + v(static_cast<std::int32_t>(static_cast<std::uint32_t>(c) + 1u)) * w;
}

void drift_strip(std::vector<DriftSample>& run, const WallFace& face, float floor, std::uint32_t seed,
                 std::span<const Box> obstacles, MeshData& mesh) {
    if (run.size() < 3) {
        run.clear();
        return;
    }
    const float s0 = run.front().s, sN = run.back().s;
    const glm::vec3 up(0.0f, PROBE_UP, 0.0f);
    const bool start_closed = any_holds(obstacles, foot(face, s0, floor) - 0.36f * face.run + 0.25f * face.out + up);
    const bool end_closed = any_holds(obstacles, foot(face, sN, floor) + 0.36f * face.run + 0.25f * face.out + up);
    const bool forward = face.out.x * face.run.z > face.out.z * face.run.x;
    for (std::size_t k = 0; k < run.size(); ++k) {
        const DriftSample& sample = run[k];
        const glm::vec3 P = foot(face, sample.s, floor);
        const float t = glm::dot(face.run, P);
        const float taper = std::min(taper_at(sample.s - s0, start_closed) * taper_at(sN - sample.s, end_closed), 1.5f);
        const float H0 = ((0.7f * drift_noise(0.45f * t, seed) + 0.3f * drift_noise(0.45f * t * 2.3f + 5.1f, seed ^ 0x9E37u)) *
                              0.3f +
                          0.12f) *
                         taper;
        const float o = sample.reach - 0.05f;
        const float H = std::min(H0, 0.45f * o);
        const float xw = 0.8f * t + 11.0f;
        const float W0 = 2.6f * H + 0.3f +
                         0.35f * (0.7f * drift_noise(xw, seed ^ 0x51u) + 0.3f * drift_noise(2.3f * xw + 5.1f, seed ^ 0x9E66u));
        const float Wm = std::min(W0, o);
        const float W = std::max(Wm, 0.05f);
        const auto first = static_cast<std::uint32_t>(mesh.vertices.size());
        for (int m = 0; m <= 6; ++m) {
            const float u = static_cast<float>(m) / 6.0f;
            const float d = u * (Wm + 0.03f) - 0.03f;
            const float y = floor + 0.004f + H * std::pow(1.0f - u, 1.7f);
            const float slope = 1.7f * H * std::pow(1.0f - u, 0.7f) / W;
            const glm::vec3 n = glm::normalize(glm::vec3(face.out.x * slope, 1.0f, face.out.z * slope));
            mesh.vertices.push_back(MeshVertex{{P.x + face.out.x * d, y, P.z + face.out.z * d},
                                               {n.x, n.y, n.z},
                                               {0.7f + 0.3f * std::sqrt(u), u, 0.0f},
                                               {t, std::max(d, 0.0f)}});
        }
        if (k + 1 == run.size()) continue;
        for (std::uint32_t m = 0; m < 6; ++m) {
            const std::uint32_t p = first + m, q = first + 7 + m;
            if (forward) {
                mesh.indices.insert(mesh.indices.end(), {p, q + 1, p + 1, p, q, q + 1});
            } else {
                mesh.indices.insert(mesh.indices.end(), {p, p + 1, q + 1, p, q + 1, q});
            }
        }
    }
    run.clear();
}

MeshData sand_drifts(const TempleLevel& level) {
    std::vector<Box> solids, obstacles;
    for (const SolidBox& b : level.zudadi) {
        if (b.solid == 1) solids.push_back(b.box);
        if (b.kind != static_cast<std::uint8_t>(TempleSurface::Glow)) obstacles.push_back(b.box);
    }
    MeshData mesh;
    for (std::size_t i = 0; i < level.zudadi.size(); ++i) {
        const SolidBox& wall = level.zudadi[i];
        const auto kind = static_cast<TempleSurface>(wall.kind);
        if (wall.solid != 1 || kind == TempleSurface::Sand || kind == TempleSurface::Platform ||
            kind == TempleSurface::Glow) {
            continue;
        }
        const Box& q = wall.box;
        const std::vector<Box> near_solids = near_list(solids, q);
        const std::vector<Box> near_obstacles = near_list(obstacles, q);
        std::vector<double> floors;
        for (const Box& b : near_solids) {
            if (b == q) continue;
            if (q.min.y - SAME_FLOOR <= b.max.y && b.max.y <= q.max.y - MIN_RISE) floors.push_back(b.max.y);
        }
        std::stable_sort(floors.begin(), floors.end());
        std::vector<double> kept;
        for (const double f : floors) {
            if (kept.empty() || std::abs(f - kept.back()) > SAME_FLOOR) kept.push_back(f);
        }
        const auto lo = glm::vec3(static_cast<float>(q.min.x), static_cast<float>(q.min.y), static_cast<float>(q.min.z));
        const auto hi = glm::vec3(static_cast<float>(q.max.x), static_cast<float>(q.max.y), static_cast<float>(q.max.z));
        const WallFace faces[4] = {{{1, 0, 0}, {0, 0, 1}, hi.x, lo.z, hi.z},
                                   {{-1, 0, 0}, {0, 0, 1}, lo.x, lo.z, hi.z},
                                   {{0, 0, 1}, {1, 0, 0}, hi.z, lo.x, hi.x},
                                   {{0, 0, -1}, {1, 0, 0}, lo.z, lo.x, hi.x}};
        for (const double fd : kept) {
            const auto f = static_cast<float>(fd);
            for (std::uint32_t k = 0; k < 4; ++k) {
                const WallFace& face = faces[k];
                const std::int32_t n = saturate_i32(std::floor((face.to - face.from) / STEP));
                if (n <= 1) continue;
                const std::uint32_t seed = (4u * static_cast<std::uint32_t>(i) + k) * 31u + saturate_u32(f * 10.0f);
                const float start = face.from + (face.to - face.from - STEP * static_cast<float>(n)) / 2.0f;
                std::vector<DriftSample> run;
                for (std::int32_t j = 0; j <= n; ++j) {
                    const float s = start + STEP * static_cast<float>(j);
                    const glm::vec3 P = foot(face, s, f);
                    const auto probe = [&](float D, float dy) {
                        return glm::vec3(P.x + D * face.out.x, f + dy, P.z + D * face.out.z);
                    };
                    const auto blocked = [&](float D) { return any_holds(near_obstacles, probe(D, PROBE_UP)); };
                    const auto ground = [&](float D) { return any_holds(near_solids, probe(D, -PROBE_DOWN)); };
                    const bool usable = !blocked(0.15f) && ground(0.15f);
                    float reach = 0.0f;
                    if (blocked(0.5f) || !ground(0.5f)) {
                        reach = 0.0f;
                    } else if (blocked(0.9f) || !ground(0.9f)) {
                        reach = 0.5f;
                    } else if (blocked(1.4f)) {
                        reach = 0.9f;
                    } else {
                        reach = ground(1.4f) ? 1.4f : 0.9f;
                    }
                    const bool by_quicksand = std::any_of(
                        level.liquid_surfaces.begin(), level.liquid_surfaces.end(), [&](const Box& pit) {
                            const Box one[1] = {pit};
                            return wall_distance(one, P.x, P.z) <= QUICKSAND_NEAR &&
                                   std::abs(pit.max.y - static_cast<double>(f)) < QUICKSAND_LEVEL;
                        });
                    if (!by_quicksand && usable && reach >= 0.5f) {
                        run.push_back(DriftSample{s, reach});
                    } else {
                        drift_strip(run, face, f, seed, near_obstacles, mesh);
                    }
                }
                drift_strip(run, face, f, seed, near_obstacles, mesh);
            }
        }
    }
    for (MeshVertex& v : mesh.vertices) {
        v.pos[0] += TEMPLE_ORIGIN.x;
        v.pos[1] += TEMPLE_ORIGIN.y;
        v.pos[2] += TEMPLE_ORIGIN.z;
    }
    return mesh;
}

}  // namespace mirt::core::temple
