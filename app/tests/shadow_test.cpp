// Sun shadow cascades: each cascade's light box holds the slice of the camera
// frustum it covers, the window moves in whole texels, a sun overhead and a
// narrow lens still give sound windows, the far cascade is reused only on
// even frames of a still camera, and visible terrain chunks merge into
// contiguous draw ranges.

#include "app/renderer/shadow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/geometric.hpp>
#include <glm/vec4.hpp>

#include "app/renderer/mesh_slots.h"
#include "app/renderer/prepare.h"

namespace r = mirt::app::renderer;

namespace {

constexpr float RADIUS = 5000.0f;

struct CameraCase {
    const char* name;
    glm::vec3 eye;
    glm::vec3 target;
    glm::vec3 sun;
    float fov;
    std::uint32_t width;
    std::uint32_t height;
};

r::FrameInput frame_of(const CameraCase& c) {
    r::FrameInput f;
    f.camera_position = c.eye;
    f.view = glm::lookAtRH(c.eye, c.target, glm::normalize(c.eye));
    f.fov_y = c.fov;
    f.sun_dir = c.sun;
    return f;
}

// The eight corners of the view slice between `near` and `far`.
std::vector<glm::vec3> slice_corners(const r::FrameInput& f, float aspect, float near, float far) {
    const glm::mat4 inv = glm::inverse(f.view);
    const glm::vec3 right(inv[0]);
    const glm::vec3 up(inv[1]);
    const glm::vec3 forward = -glm::vec3(inv[2]);
    const glm::vec3 o(inv[3]);
    const float t = std::tan(f.fov_y / 2.0f);
    std::vector<glm::vec3> out;
    for (float d : {near, far}) {
        for (float sx : {-1.0f, 1.0f}) {
            for (float sy : {-1.0f, 1.0f}) {
                out.push_back(o + forward * d + right * (sx * aspect * t * d) + up * (sy * t * d));
            }
        }
    }
    return out;
}

const CameraCase CAMERAS[] = {
    {"level at the pole, morning sun", {0, RADIUS + 2, 0}, {0, RADIUS + 1.5f, -50}, {0.3f, 1.0f, 0.2f}, 1.0f, 960, 600},
    {"looking down from 300 m", {0, RADIUS + 300, 0}, {0, RADIUS, -200}, {0.6f, 0.5f, -0.3f}, 1.0f, 960, 600},
    {"sun overhead", {RADIUS + 2, 0, 0}, {RADIUS + 2, 30, 40}, {1.0f, 0.0f, 0.001f}, 1.2f, 1920, 1080},
    {"low sun, tall output", {3000, 3000, 2000}, {2990, 3020, 2010}, {-0.2f, 0.1f, 1.0f}, 0.8f, 600, 960},
    {"narrow lens", {0, 0, RADIUS + 5}, {40, 0, RADIUS + 5}, {0.0f, 1.0f, 1.0f}, 0.001f, 800, 800},
};

}  // namespace

TEST(SunCascades, EachBoxContainsTheFrustumSliceItCovers) {
    for (const CameraCase& c : CAMERAS) {
        const r::FrameInput f = frame_of(c);
        const std::vector<r::SunCascade> cascades = r::fit_sun_cascades(f, c.width, c.height);
        ASSERT_EQ(cascades.size(), 2u) << c.name;
        const float aspect = static_cast<float>(c.width) / static_cast<float>(c.height);
        const float bounds[2][2] = {{r::CASCADE_NEAR, r::CASCADE_SPLIT}, {r::CASCADE_SPLIT, r::CASCADE_FAR}};
        for (int k = 0; k < 2; ++k) {
            const r::SunCascade& cascade = cascades[k];
            EXPECT_GE(cascade.half_extent, 1.0f) << c.name;
            EXPECT_FLOAT_EQ(cascade.depth_range, 2.0f * cascade.half_extent + 440.0f) << c.name;
            for (const glm::vec3& p : slice_corners(f, aspect, bounds[k][0], bounds[k][1])) {
                const glm::vec4 q = cascade.view_proj * glm::vec4(p, 1.0f);
                // The snap moves the window by at most half a texel per axis.
                const float slack = 1.0f / 2048.0f + 1e-4f;
                EXPECT_LE(std::fabs(q.x / q.w), 1.0f + slack) << c.name << " cascade " << k;
                EXPECT_LE(std::fabs(q.y / q.w), 1.0f + slack) << c.name << " cascade " << k;
                EXPECT_GE(q.z / q.w, 0.0f) << c.name << " cascade " << k;
                EXPECT_LE(q.z / q.w, 1.0f) << c.name << " cascade " << k;
            }
            EXPECT_TRUE(std::isfinite(cascade.view_proj[0][0])) << c.name;
        }
        EXPECT_FLOAT_EQ(cascades[0].filter_radius, r::CASCADE_FILTER_RADIUS);
        EXPECT_GE(cascades[1].filter_radius, r::CASCADE_MIN_FILTER);
    }
}

TEST(SunCascades, WindowMovesInWholeTexelsAcrossTheLight) {
    // Sun overhead: the light axes come from the fixed x axis, so they stay
    // the same while the camera moves.
    const CameraCase base = CAMERAS[2];
    const r::FrameInput f0 = frame_of(base);
    const std::vector<r::SunCascade> a = r::fit_sun_cascades(f0, base.width, base.height);
    // A shadow texel sits at the same light-space position before and after
    // a small camera move: the offset of a fixed world point in texels
    // changes by a whole number.
    CameraCase moved = base;
    moved.eye += glm::vec3(0.0f, 0.37f, -0.21f);
    moved.target += glm::vec3(0.0f, 0.37f, -0.21f);
    const std::vector<r::SunCascade> b = r::fit_sun_cascades(frame_of(moved), base.width, base.height);
    const glm::vec3 ground(RADIUS, 10.0f, 12.0f);
    for (int k = 0; k < 2; ++k) {
        ASSERT_NEAR(a[k].half_extent, b[k].half_extent, 1e-3f);
        const float texels_per_ndc = 2048.0f / 2.0f;
        const glm::vec4 qa = a[k].view_proj * glm::vec4(ground, 1.0f);
        const glm::vec4 qb = b[k].view_proj * glm::vec4(ground, 1.0f);
        const float dx = (qa.x - qb.x) * texels_per_ndc;
        const float dy = (qa.y - qb.y) * texels_per_ndc;
        EXPECT_NEAR(dx, std::round(dx), 0.05f) << "cascade " << k;
        EXPECT_NEAR(dy, std::round(dy), 0.05f) << "cascade " << k;
    }
}

TEST(SunCascades, FarCascadeReusedOnlyOnEvenFramesOfAStillCamera) {
    const CameraCase c = CAMERAS[0];
    const std::vector<r::SunCascade> fitted = r::fit_sun_cascades(frame_of(c), c.width, c.height);
    r::SunCascade cached = fitted[1];
    cached.filter_radius = 0.5f;  // marks the cached copy

    std::vector<r::SunCascade> even = fitted;
    EXPECT_TRUE(r::reuse_far_cascade(4, cached, even));
    EXPECT_FLOAT_EQ(even[1].filter_radius, 0.5f);

    std::vector<r::SunCascade> odd = fitted;
    EXPECT_FALSE(r::reuse_far_cascade(5, cached, odd));
    EXPECT_NE(odd[1].filter_radius, 0.5f);

    std::vector<r::SunCascade> no_cache = fitted;
    EXPECT_FALSE(r::reuse_far_cascade(4, std::nullopt, no_cache));

    r::SunCascade far_away = cached;
    far_away.centre += glm::vec3(0.2f * fitted[1].half_extent, 0.0f, 0.0f);
    std::vector<r::SunCascade> moved = fitted;
    EXPECT_FALSE(r::reuse_far_cascade(4, far_away, moved));
}

TEST(SunCascades, VisibleChunksMergeIntoContiguousRanges) {
    const CameraCase c = CAMERAS[0];
    const r::SunCascade cascade = r::fit_sun_cascades(frame_of(c), c.width, c.height)[0];
    const glm::vec3 in = cascade.centre;
    const glm::vec3 out = cascade.centre + glm::vec3(5000.0f, 0.0f, 0.0f);
    const auto chunk = [](std::uint32_t first, std::uint32_t count, const glm::vec3& at) {
        r::ShadowChunk ch;
        ch.first = first;
        ch.count = count;
        ch.centre = {at.x, at.y, at.z};
        ch.radius = 1.0f;
        return ch;
    };
    r::TerrainShadowChunks chunks;
    chunks.chunks = {chunk(0, 6, in), chunk(6, 3, in), chunk(9, 3, out), chunk(12, 6, in), chunk(18, 3, in)};
    const std::vector<r::IndexRange> ranges =
        r::visible_chunk_ranges(chunks, glm::mat4(1.0f), 1.0f, cascade);
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_EQ(ranges[0].first, 0u);
    EXPECT_EQ(ranges[0].count, 9u);
    EXPECT_EQ(ranges[1].first, 12u);
    EXPECT_EQ(ranges[1].count, 9u);
}

TEST(SunCascades, WindowTestWidensByTheSphere) {
    const CameraCase c = CAMERAS[0];
    const r::SunCascade cascade = r::fit_sun_cascades(frame_of(c), c.width, c.height)[0];
    const glm::mat4 inv = glm::inverse(cascade.view_proj);
    // A point just outside the square's right edge at mid depth.
    const glm::vec4 edge = inv * glm::vec4(1.0f + 2.0f / cascade.half_extent, 0.0f, 0.5f, 1.0f);
    const glm::vec3 w = glm::vec3(edge) / edge.w;
    EXPECT_FALSE(r::in_cascade_window(cascade, w, 1.0f));
    EXPECT_TRUE(r::in_cascade_window(cascade, w, 3.0f));
    EXPECT_TRUE(r::in_cascade_window(cascade, cascade.centre, 0.0f));
}
