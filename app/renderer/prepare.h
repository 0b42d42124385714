#pragma once
// Per-frame preparation: the application's description of a frame
// (FrameInput), the scene state the renderer keeps between frames, and the
// CPU side of Renderer::prepare_frame that turns both into the Globals
// record, the rain camera, the weather counts and the pass flags.
//
// [SECTION] Frame input
// [SECTION] Scene state
// [SECTION] Prepared values

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "app/gfx_settings.h"
#include "app/renderer/globals.h"

namespace mirt::app::renderer {

struct FarLens;  // post.h

// ============================================================================
// [SECTION] Frame input
// ============================================================================

// Something moving through the grass.
struct Pusher {
    glm::vec3 position{0.0f};
    glm::vec3 velocity{0.0f};  // m/s
    float radius = 0.0f;
};

// One local light of the frame.
struct PointLight {
    std::uint32_t kind = 0;  // 0 point, 1 spot
    glm::vec3 spot_dir{0.0f, -1.0f, 0.0f};
    float cos_inner = 1.0f;
    float cos_outer = 1.0f;
    glm::vec3 position{0.0f};
    glm::vec3 colour{0.0f};  // linear
    float range = 0.0f;
    float intensity = 0.0f;
    bool casts_shadow = false;
};

// The application's description of one frame. Positions are relative to
// the home planet's centre, in metres.
struct FrameInput {
    // Camera. The projection is right-handed with depth 0..1; view_proj is
    // the application's (forward depth).
    glm::mat4 projection{1.0f};
    glm::mat4 view_proj{1.0f};
    glm::mat4 view{1.0f};
    glm::vec3 camera_position{0.0f};
    float fov_y = 1.0f;  // radians

    // Sun and time.
    glm::vec3 sun_dir{0.0f, 1.0f, 0.0f};  // any length
    float time = 0.0f;                    // s
    float sun_up = 1.0f;                  // sun·up at the player
    float daylight = 1.0f;                // 0..1

    float planet_radius = 1.0f;

    // Grass.
    glm::vec3 focus{0.0f};            // the player's ground position
    glm::vec4 grass_thresholds{0.0f};  // cosines: carpet outer, inner; detail outer, inner
    float tall_grass_fade = 0.0f;      // far fade distance of tall grass (m)

    // Wind.
    glm::vec3 wind_dir{1.0f, 0.0f, 0.0f};
    float wind_strength = 0.0f;
    glm::vec4 wind2{0.0f};  // speed, gust, turbulence, blade height

    std::vector<Pusher> pushers;  // the first 16 are used
    std::vector<PointLight> lights;

    // Scan wave.
    glm::vec4 scan{0.0f};  // origin, radius
    float scan_band = 0.0f;
    float scan_afterglow = 0.0f;

    // Water.
    float sea_level = 0.0f;       // sea-level radius
    float surface_radius = 0.0f;  // water surface at the camera (temples: world y)
    float submerged = 0.0f;       // 0..1
    float camera_depth = 0.0f;
    bool temple_water = false;

    // Weather.
    float rain = 0.0f;
    float wetness = 0.0f;
    float storm = 0.0f;
    float overcast = 0.0f;
    float snow = 0.0f;
    float dust = 0.0f;
    float deposited_snow = 0.0f;
    float extinction = 0.0f;      // per metre
    float puddles_paving = 0.0f;  // puddles on paving
    glm::vec3 precip_wind{0.0f};  // wind acting on falling precipitation
    float gust = 0.0f;
    glm::vec3 rain_drift{0.0f};
    glm::vec3 snow_drift{0.0f};
    glm::vec3 dust_drift{0.0f};
    float weather_time = 0.0f;  // s
    std::uint32_t rain_lattice = 0;
    float mist_amount = 0.0f;

    std::array<glm::vec4, PUDDLE_SLOTS> puddles{};  // water-level position, basin radius
    glm::vec4 bolt{0.0f};
    glm::vec4 bolt2{0.0f};

    std::uint8_t layer = 0;     // the active world layer outside temples
    bool frosted = false;       // blurred background under an open menu
};

// ============================================================================
// [SECTION] Scene state
// ============================================================================

// Look values that scenes set and the preparation reads; start values as
// at construction.
struct LookParams {
    float sun_shadow_strength = 1.0f;
    float mist_floor = 0.0f;
    float mist_thickness = 8.0f;     // m
    float mist_extinction = 0.12f;   // per m
    float mist_bank_size = 38.0f;    // m
    std::uint32_t mist_steps = 8;
    float haze_strength = 1.0f;
    float cloud_cover = 0.8f;
    float cloud_frequency = 2.2f;    // knob: the noise scale is divided by clamp(knob / 2.2, 0.25, 4)
    float cloud_shadow_strength = 0.85f;
    std::uint32_t zenith = 0x2F6FD0;   // 0xRRGGBB, sRGB
    std::uint32_t horizon = 0xBCD9F2;
    std::uint32_t dusk = 0xFF8A4A;
    float zenith_w = 0.0f;   // aurora strength on visited planets
    float horizon_w = 0.0f;  // planet-shine strength on visited planets
    bool cloud_shell_override = false;
    float cloud_shell_base = 0.0f;       // with the override: base height (m)
    float cloud_shell_thickness = 0.0f;  // with the override: thickness (m)
    float high_shell_offset = 0.0f;      // > 0: a high cloud shell at R + offset
    float visit_fog_range = 0.0f;        // m
    float dryness = 0.0f;                // at the camera, 0..1
    bool desert_air_off = false;
};

// An axis-aligned light-shaft box of a temple.
struct ShaftBox {
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};
};

struct TempleAtmos {
    std::vector<ShaftBox> shafts;
    glm::vec3 shaft_colour{0.0f};
    glm::vec3 fog_colour{0.0f};
    float fog_density = 0.0f;
};

// While active, temples light the scene themselves and world layer 1 is
// the active one.
struct TempleLighting {
    bool active = false;
    glm::vec3 sky{0.0f};
    glm::vec3 sun{0.0f};
    glm::vec3 background{0.0f};  // forward clear colour
    std::optional<TempleAtmos> atmos;
};

// Globals fields that scenes own outright (footprint trail, underground
// view, sky bodies, nebula, line of sight, water wakes); copied as they are.
struct SceneUniforms {
    GpuVec4 trail_bound{};
    std::array<GpuVec4, TRAIL_SLOTS> trail{};
    GpuVec4 ondergrond{};
    std::array<GpuVec4, HEMEL_VEC4S> hemel{};
    GpuVec4 bol{};
    GpuVec4 nevel{};
    GpuVec4 nevel2{};
    GpuVec4 zicht{};
    std::array<GpuVec4, WAKE_SLOTS> water_wake_centers{};
    std::array<GpuVec4, WAKE_SLOTS> water_wake_params{};
};

// ============================================================================
// [SECTION] Prepared values
// ============================================================================

// The 112-byte uniform of every depth pass.
struct ShadowGlobals {
    GpuMat4 view_proj{};
    GpuVec4 wind{};
    GpuVec4 wind2{};
    GpuVec4 time{};  // x time (s)
};
static_assert(sizeof(ShadowGlobals) == 112);

struct WeatherCounts {
    std::uint32_t rain_streaks = 0;
    std::uint32_t rain_splashes = 0;
    std::uint32_t snow_flakes = 0;
    std::uint32_t dust_motes = 0;
    std::uint32_t puddles = 0;
    std::uint8_t rain_mode = 0;  // 0 off, 1, 2
};

struct PassFlags {
    bool rain_occlusion_needed = false;
    bool wet_street_reflections = false;
    bool underwater_pass = false;
    bool god_ray_pass = false;
};

// What the preparation reads besides the frame input.
struct PrepareScene {
    const LookParams* look = nullptr;
    const TempleLighting* temple = nullptr;
    const SceneUniforms* uniforms = nullptr;
    const GfxSettings* gfx = nullptr;
    float output_gamma = 0.0f;
    // Some visible, non-empty slot of layer 1 or 2 is a reflecting ice surface.
    bool reflecting_ice = false;
};

struct PreparedFrame {
    Globals globals{};
    ShadowGlobals rain_camera{};
    WeatherCounts weather;
    PassFlags flags;
    float desert_grading = 0.0f;  // for the composite's grade
};

// Everything of the frame's Globals that the renderer core computes, the
// rain camera, the weather counts and the pass flags. Cluster, glare and
// point-shadow values are left at zero for their builders.
void prepare_globals(const FrameInput& frame, const PrepareScene& scene, PreparedFrame& out);

WeatherCounts weather_counts(const FrameInput& frame);

// The projection with its third row replaced by (fourth row − third row):
// reversed depth, 1 at the near plane.
glm::mat4 reversed_depth(const glm::mat4& projection);

// sRGB 0xRRGGBB to linear with exponent 2.2.
glm::vec3 palette_colour(std::uint32_t rgb);

// The composition's far-lens record: the inverse of the reversed-depth
// projection; settings (start, 6 × start, far blur strength 0, the jetpack
// speed clamped to 0..1) with start 10 + 2.4 × focus with a far-blur focus,
// else 26.8 m; grade (desert grading, 0, 0, 0). Values that are not finite
// are written as 0.
FarLens far_lens_record(const glm::mat4& projection, std::optional<float> far_focus,
                        float jetpack_speed, float desert_grading);

// The world layer whose slots are drawn: 1 in temples, else the frame's.
std::uint32_t active_layer(const FrameInput& frame, const TempleLighting& temple);

}  // namespace mirt::app::renderer
