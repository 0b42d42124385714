#include "app/renderer/prepare.h"

// The per-frame preparation: Globals from the frame input and the scene
// state, the rain camera, weather counts and pass flags (CPU), then
// Renderer::prepare_frame, which adds the culling decisions and uploads.
//
// [SECTION] Helpers
// [SECTION] Sky, sun and temple
// [SECTION] Rain camera
// [SECTION] prepare_globals
// [SECTION] Renderer::prepare_frame

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

#include <glm/common.hpp>
#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

#include "app/renderer/clusters.h"
#include "app/renderer/crowd.h"
#include "app/renderer/grass_cull.h"
#include "app/renderer/post.h"
#include "app/renderer/renderer_state.h"
#include "core/mesh_data.h"
#include "core/base/num.h"

namespace mirt::app::renderer {

namespace {

// ============================================================================
// [SECTION] Helpers
// ============================================================================

constexpr float SHADOW_NORMAL_OFFSET = 0.12f;  // m
constexpr float RAIN_SNAP = 0.1875f;           // m: 96 m over 512 texels

GpuVec4 v4(const glm::vec3& v, float w) { return {v.x, v.y, v.z, w}; }
GpuVec4 v4(const glm::vec4& v) { return {v.x, v.y, v.z, v.w}; }

GpuMat4 mat(const glm::mat4& m) {
    GpuMat4 out;
    std::memcpy(out.data(), &m[0][0], sizeof(out));
    return out;
}

glm::mat4 inverse_by_cofactors(const glm::mat4& m) {
    core::Mat4 a;
    std::memcpy(a.m.data(), &m[0][0], sizeof(a.m));
    const core::Mat4 inv = core::inverse(a);
    glm::mat4 out;
    std::memcpy(&out[0][0], inv.m.data(), sizeof(inv.m));
    return out;
}

glm::vec3 normalise(const glm::vec3& v) {
    const std::array<float, 3> n = core::normalize_or_zero({v.x, v.y, v.z});
    return {n[0], n[1], n[2]};
}

glm::vec4 row(const glm::mat4& m, int r) { return {m[0][r], m[1][r], m[2][r], m[3][r]}; }

float clamp01(float x) { return std::clamp(x, 0.0f, 1.0f); }

// ============================================================================
// [SECTION] Sky, sun and temple
// ============================================================================

float box_distance(const glm::vec3& p, const ShaftBox& b) {
    const glm::vec3 nearest = glm::clamp(p, b.min, b.max);
    return glm::length(p - nearest);
}

// The nearest 8 shaft boxes (stable on ties), fog and shaft colour.
void temple_atmos(const TempleAtmos& atmos, const glm::vec3& camera, Globals& g) {
    std::vector<std::size_t> order(atmos.shafts.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::vector<float> dist(atmos.shafts.size());
    for (std::size_t i = 0; i < atmos.shafts.size(); ++i) dist[i] = box_distance(camera, atmos.shafts[i]);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return dist[a] < dist[b]; });
    const std::size_t kept = std::min<std::size_t>(order.size(), SHAFT_VEC4S / 2);
    for (std::size_t k = 0; k < kept; ++k) {
        const ShaftBox& b = atmos.shafts[order[k]];
        const glm::vec3 extent = b.max - b.min;
        const float soft = std::fmin(0.25f * std::fmin(extent.x, extent.z), 0.9f);
        g.shafts[2 * k] = v4(b.min, soft);
        g.shafts[2 * k + 1] = v4(b.max, 1.0f);
    }
    g.shaft_col = v4(atmos.shaft_colour, static_cast<float>(kept));
    g.temple_fog = v4(atmos.fog_colour, atmos.fog_density);
}

// ============================================================================
// [SECTION] Rain camera
// ============================================================================

glm::mat4 rain_camera(const FrameInput& f) {
    const glm::vec3 up = normalise(f.focus);
    const glm::vec3 w = f.precip_wind;
    const glm::vec3 v = f.rain * (w * 7.0f * f.storm - 18.0f * up) +
                        f.snow * (w * ((3.0f * f.gust + 6.0f) * f.storm + 0.5f) - 1.4f * up) +
                        f.dust * (w * ((4.0f * f.gust + 10.0f) * f.storm + 2.0f) - 0.65f * up);
    const float v2 = glm::dot(v, v);
    const glm::vec3 a = v2 > 1e-4f ? -v / std::sqrt(v2) : up;
    const glm::vec3 hint = std::fabs(a.y) < 0.9f ? glm::vec3(0.0f, 1.0f, 0.0f) : glm::vec3(1.0f, 0.0f, 0.0f);
    const glm::vec3 right = normalise(glm::cross(hint, a));
    const glm::vec3 u = glm::cross(a, right);

    const glm::vec3 cam = f.camera_position;
    const float along_right = glm::dot(cam, right);
    const float along_up = glm::dot(cam, u);
    const float snapped_right = std::round(along_right / RAIN_SNAP) * RAIN_SNAP;
    const float snapped_up = std::round(along_up / RAIN_SNAP) * RAIN_SNAP;
    const glm::vec3 centre =
        cam + (snapped_right - along_right) * right + (snapped_up - along_up) * u;

    const glm::mat4 view = glm::lookAtRH(centre + 100.0f * a, centre, u);
    const glm::mat4 proj = glm::orthoRH_ZO(-48.0f, 48.0f, -48.0f, 48.0f, 0.1f, 200.0f);
    return proj * view;
}

}  // namespace

// ============================================================================
// [SECTION] prepare_globals
// ============================================================================

glm::mat4 reversed_depth(const glm::mat4& p) {
    glm::mat4 r = p;
    for (int c = 0; c < 4; ++c) r[c][2] = p[c][3] - p[c][2];
    return r;
}

glm::vec3 palette_colour(std::uint32_t rgb) {
    const auto channel = [](std::uint32_t v) {
        return std::pow(static_cast<float>(v & 0xFFu) / 255.0f, 2.2f);
    };
    return {channel(rgb >> 16), channel(rgb >> 8), channel(rgb)};
}

std::uint32_t active_layer(const FrameInput& frame, const TempleLighting& temple) {
    return temple.active ? 1u : frame.layer;
}

WeatherCounts weather_counts(const FrameInput& f) {
    WeatherCounts w;
    const std::uint32_t b = std::clamp<std::uint32_t>(f.rain_lattice, 1, 24);
    const std::uint32_t cube = b * b * b;
    while (w.puddles < PUDDLE_SLOTS && f.puddles[w.puddles].w > 0.0f) ++w.puddles;
    if (f.rain > 0.002f) {
        w.rain_streaks = cube + (b >= 20 ? 1728u : 0u);
        const float factor = std::fmin(std::fmax(1.8f * f.rain, 0.25f), 1.0f);
        w.rain_splashes = static_cast<std::uint32_t>(std::floor(factor * static_cast<float>(cube) * 0.3f));
    }
    w.rain_mode = f.rain <= 0.03f ? 0 : (f.rain_lattice < 20 ? 1 : 2);
    w.snow_flakes = f.snow > 0.002f ? cube : 0;
    w.dust_motes = f.dust > 0.002f ? cube : 0;
    return w;
}

void prepare_globals(const FrameInput& f, const PrepareScene& scene, PreparedFrame& out) {
    const LookParams& look = *scene.look;
    const TempleLighting& temple = *scene.temple;
    const GfxSettings& gfx = *scene.gfx;
    const bool in_temple = temple.active;
    Globals& g = out.globals;
    g = Globals{};
    const float R = f.planet_radius;

    // Pushers: the first 16.
    for (std::size_t i = 0; i < std::min(f.pushers.size(), PUSHER_SLOTS); ++i) {
        g.pushers[i] = v4(f.pushers[i].position, f.pushers[i].radius);
        g.pusher_vel[i] = v4(f.pushers[i].velocity, 0.0f);
    }

    // Sky and sun.
    const float sun_up = f.sun_up;
    const float sky_day = clamp01((0.12f + sun_up) / 0.32f) * f.daylight;
    const float sky_dusk = f.daylight * clamp01(1.0f - std::fabs(sun_up) / 0.22f);
    const glm::vec3 zenith = palette_colour(look.zenith);
    const glm::vec3 horizon = palette_colour(look.horizon);
    const glm::vec3 dusk = palette_colour(look.dusk);
    if (!in_temple) {
        const float u = clamp01(1.0f - 3.0f * std::fmax(sun_up, 0.0f));
        const float v = clamp01(sun_up) * 0.75f + 0.25f;
        const float w = 1.0f - 0.35f * u;
        const glm::vec3 sky = u * dusk * 0.25f * sky_dusk + w * v * (0.45f * horizon + 0.55f * zenith);
        g.sky = v4(sky, look.haze_strength);
        g.sun_col = {1.0f, 1.0f - 0.3f * u, 1.0f - 0.55f * u, look.cloud_shadow_strength};
        g.bolt = v4(f.bolt);
        g.bolt2 = v4(f.bolt2);
    } else {
        g.sky = v4(temple.sky, 0.0f);
        g.sun_col = v4(temple.sun, 0.0f);
        if (temple.atmos) temple_atmos(*temple.atmos, f.camera_position, g);
    }

    // Clouds.
    const float base = look.cloud_shell_override ? look.cloud_shell_base : std::fmin(0.3f * R, 70.0f);
    const float thickness =
        look.cloud_shell_override ? look.cloud_shell_thickness : std::fmin(0.15f * R, 36.0f);
    g.cloud = {R + base, thickness, look.cloud_cover,
               0.85f * R / std::clamp(look.cloud_frequency / 2.2f, 0.25f, 4.0f)};

    // Camera.
    const glm::vec3 sun = normalise(f.sun_dir);
    const glm::mat4 view_proj = reversed_depth(f.projection) * f.view;
    g.view_proj = mat(view_proj);
    g.inv_view_proj = mat(inverse_by_cofactors(view_proj));
    g.sun_dir = v4(sun, f.time);
    g.cam_pos = v4(f.camera_position, R);
    g.cam_right = v4(row(f.view, 0));
    g.cam_up = v4(row(f.view, 1));

    // God rays: the sun seen 5000 m away through the application's camera.
    float god_rays = 0.0f;
    const glm::vec4 clip = f.view_proj * glm::vec4(f.camera_position + sun * 5000.0f, 1.0f);
    if (clip.w > 0.0f) {
        const glm::vec2 ndc(clip.x / clip.w, clip.y / clip.w);
        const float t = clamp01((0.03f + sun_up) / 0.13f);
        const float e = clamp01((std::fmax(std::fabs(ndc.x), std::fabs(ndc.y)) - 1.0f) / 0.7f);
        god_rays = core::num::smoothstep01(t) * (1.0f - core::num::smoothstep01(e)) * 0.9f * std::exp(-80.0f * f.extinction);
        g.sun_screen = {ndc.x, ndc.y, god_rays, 0.0f};
    }

    // Rain-occlusion camera.
    const glm::mat4 rain_vp = rain_camera(f);
    g.rain_vp = mat(rain_vp);

    // The remaining fields.
    g.params = {scene.output_gamma, sky_day, sky_dusk, sun_up};
    g.zenith = v4(zenith, look.zenith_w);
    g.horizon = v4(horizon, look.horizon_w);
    g.dusk = v4(dusk, look.high_shell_offset > 0.0f ? R + look.high_shell_offset : 0.0f);
    g.focus = v4(f.focus, 0.0f);
    g.grass = v4(f.grass_thresholds);
    g.wind = v4(normalise(f.wind_dir), f.wind_strength);
    g.wind2 = v4(f.wind2);
    g.mist = {look.mist_floor, std::fmax(look.mist_thickness, 2.0f), in_temple ? 0.0f : f.mist_amount,
              look.mist_extinction};
    g.mist2 = {std::fmax(look.mist_bank_size, 8.0f), static_cast<float>(look.mist_steps),
               f.tall_grass_fade, look.visit_fog_range};
    g.scan = v4(f.scan);
    g.scan2 = {f.scan_band, f.scan_afterglow, gfx.clouds ? 1.0f : 0.0f, 0.0f};
    g.weather = {f.rain, f.wetness, f.storm, f.overcast};
    const std::uint32_t lattice = std::clamp<std::uint32_t>(f.rain_lattice, 1, 24);
    g.rain_drift = v4(f.rain_drift, static_cast<float>(lattice));
    for (std::size_t i = 0; i < PUDDLE_SLOTS; ++i) g.puddles[i] = v4(f.puddles[i]);
    g.climate = {f.snow, f.dust, f.deposited_snow, f.extinction};
    g.snow_drift = v4(f.snow_drift, f.weather_time);
    g.dust_drift = v4(f.dust_drift, 0.0f);
    if (!in_temple) {
        g.water_cam = {std::fmax(f.sea_level, 0.0f), std::fmax(f.surface_radius, 0.0f),
                       clamp01(f.submerged), std::fmax(f.camera_depth, 0.0f)};
    } else if (f.temple_water) {
        g.water_cam = {-1.0f, f.surface_radius, clamp01(f.submerged), std::fmax(f.camera_depth, 0.0f)};
    }
    // Clustered lights: the camera's forward axis, on while the frame has
    // lights; the grid's near plane, slice scale and far plane.
    const ClusterCamera cl_cam = cluster_camera(f.view_proj, f.view, f.camera_position);
    g.cluster = v4(cl_cam.forward, f.lights.empty() ? 0.0f : 1.0f);
    g.cluster2 = {CL_NEAR, CL_SLICE_SCALE, CL_FAR, 0.0f};
    g.nightglow = {gfx.night_glow ? 1.0f : 0.0f, 0.0f, 0.0f, 0.0f};
    if (scene.uniforms != nullptr) {
        const SceneUniforms& s = *scene.uniforms;
        g.trail_bound = s.trail_bound;
        g.trail = s.trail;
        g.ondergrond = s.ondergrond;
        g.hemel = s.hemel;
        g.bol = s.bol;
        g.nevel = s.nevel;
        g.nevel2 = s.nevel2;
        g.zicht = s.zicht;
        g.water_wake_centers = s.water_wake_centers;
        g.water_wake_params = s.water_wake_params;
    }
    if (!in_temple && !look.desert_air_off) {
        const float dry = std::isfinite(look.dryness) ? clamp01(look.dryness) : 0.0f;
        g.desert_air = {dry, 1.0f, 0.0f, 0.0f};
    }
    const bool wet = f.wetness > 0.01f || f.puddles_paving > 0.01f;
    if (!in_temple) {
        g.nat = {clamp01(f.puddles_paving), gfx.wet_reflections && wet ? 1.0f : 0.0f, 0.5f, 0.0f};
    } else {
        g.nat = {clamp01(f.puddles_paving), 0.0f, scene.reflecting_ice ? 1.0f : 0.5f, 0.0f};
    }
    // The wet-road streak lamps, only while something is wet.
    if (f.wetness > 0.01f || g.nat[0] > 0.01f) {
        const GlareLamps lamps = select_glare_lamps(f.camera_position, cl_cam.forward, f.lights);
        for (std::size_t k = 0; k < GLARE_LAMPS; ++k) g.glare[k / 4][k % 4] = lamps.lights[k];
        g.nat[3] = static_cast<float>(lamps.count);
    }

    // Composite grading (0 in temples or without desert air).
    out.desert_grading = (in_temple || look.desert_air_off) ? 0.0f : clamp01(look.dryness * sky_day);

    // Weather counts and pass flags.
    out.weather = weather_counts(f);
    PassFlags& flags = out.flags;
    flags.rain_occlusion_needed =
        f.puddles[0].w > 0.0f || f.deposited_snow > 0.001f || f.puddles_paving > 0.001f ||
        f.wetness > 0.001f || clamp01(f.snow + f.rain + f.dust) > 0.001f;
    flags.wet_street_reflections = !in_temple && gfx.wet_reflections && wet;
    flags.underwater_pass =
        f.submerged > 0.0f && f.surface_radius > 0.0f && (!in_temple || f.temple_water);
    flags.god_ray_pass = !in_temple && f.submerged < 0.999f && god_rays > 0.001f && gfx.godrays;

    // The rain-occlusion pass's depth uniform.
    out.rain_camera.view_proj = g.rain_vp;
    out.rain_camera.wind = g.wind;
    out.rain_camera.wind2 = g.wind2;
    out.rain_camera.time = {f.time, 0.0f, 0.0f, 0.0f};
}

FarLens far_lens_record(const glm::mat4& projection, std::optional<float> far_focus,
                        float jetpack_speed, float desert_grading) {
    const auto finite = [](float x) { return std::isfinite(x) ? x : 0.0f; };
    FarLens lens;
    lens.inv_projection = mat(inverse_by_cofactors(reversed_depth(projection)));
    const float start = far_focus ? 10.0f + 2.4f * *far_focus : 26.8f;
    lens.settings = {finite(start), finite(6.0f * start), 0.0f,
                     std::clamp(finite(jetpack_speed), 0.0f, 1.0f)};
    lens.grade = {finite(desert_grading), 0.0f, 0.0f, 0.0f};
    return lens;
}

// ============================================================================
// [SECTION] Renderer::prepare_frame
// ============================================================================

void Renderer::prepare_frame(const FrameInput& frame) {
    RendererState& r = state_of(*this);
    // Exposure time step: wall time since the last call, 0 on the first.
    const SlotClock::time_point now = SlotClock::now();
    float dt = r.previous_prepare
                   ? std::chrono::duration<float>(now - *r.previous_prepare).count()
                   : 0.0f;
    r.previous_prepare = now;
    r.frame_dt = std::isfinite(dt) ? std::clamp(dt, 0.0f, 0.1f) : 0.0f;

    r.active_layer = renderer::active_layer(frame, r.temple);
    bool reflecting_ice = false;
    for (const MeshSlot& s : r.slots.meshes) {
        if (s.visible && s.index_count > 0 && (s.layer == 1 || s.layer == 2) && s.ice) {
            reflecting_ice = true;
            break;
        }
    }
    PrepareScene scene{&r.look, &r.temple, &r.scene_uniforms, &r.gfx, r.output_gamma,
                       reflecting_ice};
    PreparedFrame prepared;
    prepare_globals(frame, scene, prepared);
    r.desert_grading = prepared.desert_grading;

    const Frustum camera = frustum_planes(frame.view_proj);
    grass_codes(r.grass_draw_codes, r.slots, camera, frame.camera_position, prepared.globals);

    r.weather = prepared.weather;
    r.pass_flags = prepared.flags;
    r.depth_pass = prepared.rain_camera;
    const WGPUQueue q = r.queue.get();
    wgpuQueueWriteBuffer(q, r.rain_occlusion.camera.buffer.get(), 0, &prepared.rain_camera,
                         sizeof(ShadowGlobals));

    r.globals = prepared.globals;
    wgpuQueueWriteBuffer(q, r.globals_buffers.globals.buffer.get(), 0, &r.globals, sizeof(Globals));

    // Post-processing: the exposure frame and the composition's far lens
    // (far blur strength 0 until depth of field exists).
    if (r.post) {
        PostProcessing& post = *r.post;
        const ExposureFrame ef = next_exposure_frame(post.fixed_frame_time.value_or(r.frame_dt),
                                                     post.exposure_enabled, post.exposure_reset,
                                                     post.scene_gamma);
        wgpuQueueWriteBuffer(q, post.exposure_frame.buffer.get(), 0, &ef, sizeof(ef));
        const FarLens lens = far_lens_record(frame.projection, post.far_focus, post.jetpack_speed,
                                             r.desert_grading);
        wgpuQueueWriteBuffer(q, post.far_lens.buffer.get(), 0, &lens, sizeof(lens));
    }
    // Clustered lights; with no light neither buffer is written (cluster.w
    // keeps the shaders from reading them). Point shadows are prepared here
    // once they exist.
    if (!frame.lights.empty()) {
        const ClusterBuild cl = build_clusters(cluster_camera(frame.view_proj, frame.view, frame.camera_position),
                                               frame.lights, r.point_shadows_active);
        wgpuQueueWriteBuffer(q, r.globals_buffers.cluster_lights.buffer.get(), 0, cl.records.data(),
                             cl.records.size() * sizeof(GpuVec4));
        wgpuQueueWriteBuffer(q, r.globals_buffers.cluster_index.buffer.get(), 0, cl.index.data(),
                             cl.index.size() * sizeof(std::uint32_t));
    }

    // Sun cascades, fitted every frame. Cascade 1 may be kept on even
    // frames when the camera has hardly moved.
    r.cascades = fit_sun_cascades(frame, r.config.width, r.config.height);
    const std::uint32_t counter = r.shadow_frame_counter++;
    r.cascade_reused = reuse_far_cascade(counter, r.cascade_cache, r.cascades);
    r.camera_position = frame.camera_position;

    ShadowParams shadow{};
    if (!r.cascades.empty()) {
        shadow.vp0 = mat(r.cascades[0].view_proj);
        shadow.radius[0] = r.cascades[0].filter_radius;
    }
    if (r.cascades.size() >= 2) {
        shadow.vp1 = mat(r.cascades[1].view_proj);
        shadow.radius[1] = r.cascades[1].filter_radius;
    }
    shadow.split = {CASCADE_SPLIT, r.gfx.shadows ? r.look.sun_shadow_strength : 0.0f,
                    SHADOW_NORMAL_OFFSET, 0.0f};
    wgpuQueueWriteBuffer(q, r.sun_shadow.params.buffer.get(), 0, &shadow, sizeof(shadow));

    std::vector<Frustum> cascade_frustums;
    for (const SunCascade& c : r.cascades) cascade_frustums.push_back(frustum_planes(c.view_proj));
    skin_cull_frame(r.skin_cull, r.slots, camera, frame.camera_position, cascade_frustums);
    if (r.crowd) {
        std::array<float, 16> vp{};
        std::memcpy(vp.data(), &frame.view_proj[0][0], sizeof(vp));
        r.crowd->prepare_frame(r.device.get(), q, vp,
                               {frame.camera_position.x, frame.camera_position.y, frame.camera_position.z},
                               frame.time);
    }

    // Model uniforms of the drawn slots; skin-culled figures that nothing
    // sees keep last frame's (except layer 3 and point-shadow frames).
    for (std::size_t i = 0; i < r.slots.meshes.size(); ++i) {
        const MeshSlot& s = r.slots.meshes[i];
        if (!s.visible || !s.model_buffer) continue;
        const bool refresh = s.layer == 3 || r.point_shadows_active || r.skin_cull.flag(i) != 0;
        if (!refresh) continue;
        const ModelUniform u = model_uniform(s);
        wgpuQueueWriteBuffer(q, s.model_buffer.get(), 0, &u, sizeof(u));
    }
}

}  // namespace mirt::app::renderer
