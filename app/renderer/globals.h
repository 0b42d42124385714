#pragma once
// The per-frame uniform records every lit shader reads from bind group 0:
// Globals (binding 0) and the sun-shadow record ShadowParams (binding 9).
// The GPU sees bytes: the layouts below match the structs of
// shaders/common.wgsl field for field (vec4 = 4 floats, mat4x4 = 16 floats
// column by column, no padding).

#include <array>
#include <cstddef>
#include <cstdint>

#include "app/renderer/renderer_types.h"

namespace mirt::app::renderer {

inline constexpr std::size_t PUSHER_SLOTS = 16;
inline constexpr std::size_t PUDDLE_SLOTS = 32;
inline constexpr std::size_t TRAIL_SLOTS = 24;
inline constexpr std::size_t SHAFT_VEC4S = 16;  // two per shaft
inline constexpr std::size_t HEMEL_VEC4S = 8;   // two per sky body
inline constexpr std::size_t WAKE_SLOTS = 16;
inline constexpr std::size_t GLARE_VEC4S = 4;   // 16 light numbers

// Positions are relative to the home planet's centre; colours linear RGB;
// time is sun_dir[3] in seconds. Zero-initialised.
struct Globals {
    GpuMat4 view_proj{};      // reversed depth
    GpuMat4 inv_view_proj{};
    GpuVec4 sun_dir{};        // xyz towards the sun; w time (s)
    GpuVec4 cam_pos{};        // xyz camera; w planet radius
    GpuVec4 sky{};            // rgb ambient sky; a haze strength
    GpuVec4 params{};         // x gamma on; y sky_day; z sky_dusk; w sun·up at the player
    GpuVec4 cloud{};          // shell inner radius, thickness, cover, noise scale (m)
    GpuVec4 sun_col{};        // rgb sun; a cloud-shadow strength
    GpuVec4 zenith{};         // rgb; w aurora strength (visits)
    GpuVec4 horizon{};        // rgb; w planet-shine strength (visits)
    GpuVec4 dusk{};           // rgb; w high cloud shell radius or 0
    GpuVec4 focus{};          // xyz player ground position
    GpuVec4 grass{};          // cosine thresholds: carpet outer, inner; detail outer, inner
    GpuVec4 wind{};           // xyz unit direction; w strength
    GpuVec4 wind2{};          // speed, gust, turbulence, blade height (m)
    GpuVec4 mist{};           // floor radius, thickness (m), amount, extinction (1/m)
    GpuVec4 mist2{};          // bank size (m), steps, tall-grass fade (m), visit fog range (m)
    GpuVec4 cam_right{};
    GpuVec4 cam_up{};
    GpuVec4 sun_screen{};     // xy sun in NDC; z god-ray strength
    GpuVec4 scan{};           // xyz origin; w radius (m), <= 0 none
    GpuVec4 scan2{};          // band width (m), afterglow, volumetric clouds on
    std::array<GpuVec4, PUSHER_SLOTS> pushers{};     // xyz ground position; w radius, <= 0 empty
    std::array<GpuVec4, PUSHER_SLOTS> pusher_vel{};  // xyz velocity (m/s)
    GpuVec4 weather{};        // rain, water film, storm, overcast
    GpuVec4 rain_drift{};     // xyz drift; w lattice dimension
    GpuMat4 rain_vp{};        // rain-occlusion camera
    std::array<GpuVec4, PUDDLE_SLOTS> puddles{};     // xyz water level; w radius, 0 empty
    GpuVec4 climate{};        // snow, dust, deposited snow, extinction (1/m)
    GpuVec4 snow_drift{};     // xyz drift; w weather time (s)
    GpuVec4 dust_drift{};
    GpuVec4 bolt{};           // xyz flash position; w strength
    GpuVec4 bolt2{};          // x sky-wide flash; y glow radius (m)
    GpuVec4 water_cam{};      // sea radius, surface at camera, submerged, camera depth (m)
    GpuVec4 cluster{};        // xyz camera forward; w clustered lights on
    GpuVec4 cluster2{};       // near, slice scale, far of the cluster grid
    GpuVec4 nightglow{};      // x night glow on
    GpuVec4 trail_bound{};    // xyz centre; w radius (m), 0 none
    std::array<GpuVec4, TRAIL_SLOTS> trail{};        // xyz point; w time stamp (s), 0 empty
    std::array<GpuVec4, SHAFT_VEC4S> shafts{};       // (min, soft edge), (max, strength)
    GpuVec4 shaft_col{};      // rgb colour x strength; w shaft count
    GpuVec4 temple_fog{};     // rgb; w density (1/m), 0 off
    GpuVec4 ondergrond{};     // xyz centre; w radius (m), 0 off, < 0 cut-away
    std::array<GpuVec4, HEMEL_VEC4S> hemel{};        // sky bodies: (dir, angular radius), (star dir, lit fraction)
    GpuVec4 bol{};            // body stood on: xyz centre; w reach (m), 0 planet
    GpuVec4 nevel{};          // rgb; w extinction (1/m), 0 off
    GpuVec4 nevel2{};         // x largest coverage
    GpuVec4 zicht{};          // xyz pivot in the head; w radius (m), 0 off
    GpuVec4 desert_air{};     // x dryness; y on
    GpuVec4 nat{};            // puddles on paving, reflections on, trace scale, glare count
    std::array<GpuVec4, WAKE_SLOTS> water_wake_centers{};  // xyz centre; w initial radius (m)
    std::array<GpuVec4, WAKE_SLOTS> water_wake_params{};   // x age (s); y strength
    std::array<GpuUVec4, GLARE_VEC4S> glare{};       // light numbers
};

static_assert(sizeof(Globals) == 3216);
static_assert(offsetof(Globals, view_proj) == 0);
static_assert(offsetof(Globals, inv_view_proj) == 64);
static_assert(offsetof(Globals, sun_dir) == 128);
static_assert(offsetof(Globals, cam_pos) == 144);
static_assert(offsetof(Globals, sky) == 160);
static_assert(offsetof(Globals, params) == 176);
static_assert(offsetof(Globals, cloud) == 192);
static_assert(offsetof(Globals, sun_col) == 208);
static_assert(offsetof(Globals, zenith) == 224);
static_assert(offsetof(Globals, horizon) == 240);
static_assert(offsetof(Globals, dusk) == 256);
static_assert(offsetof(Globals, focus) == 272);
static_assert(offsetof(Globals, grass) == 288);
static_assert(offsetof(Globals, wind) == 304);
static_assert(offsetof(Globals, wind2) == 320);
static_assert(offsetof(Globals, mist) == 336);
static_assert(offsetof(Globals, mist2) == 352);
static_assert(offsetof(Globals, cam_right) == 368);
static_assert(offsetof(Globals, cam_up) == 384);
static_assert(offsetof(Globals, sun_screen) == 400);
static_assert(offsetof(Globals, scan) == 416);
static_assert(offsetof(Globals, scan2) == 432);
static_assert(offsetof(Globals, pushers) == 448);
static_assert(offsetof(Globals, pusher_vel) == 704);
static_assert(offsetof(Globals, weather) == 960);
static_assert(offsetof(Globals, rain_drift) == 976);
static_assert(offsetof(Globals, rain_vp) == 992);
static_assert(offsetof(Globals, puddles) == 1056);
static_assert(offsetof(Globals, climate) == 1568);
static_assert(offsetof(Globals, snow_drift) == 1584);
static_assert(offsetof(Globals, dust_drift) == 1600);
static_assert(offsetof(Globals, bolt) == 1616);
static_assert(offsetof(Globals, bolt2) == 1632);
static_assert(offsetof(Globals, water_cam) == 1648);
static_assert(offsetof(Globals, cluster) == 1664);
static_assert(offsetof(Globals, cluster2) == 1680);
static_assert(offsetof(Globals, nightglow) == 1696);
static_assert(offsetof(Globals, trail_bound) == 1712);
static_assert(offsetof(Globals, trail) == 1728);
static_assert(offsetof(Globals, shafts) == 2112);
static_assert(offsetof(Globals, shaft_col) == 2368);
static_assert(offsetof(Globals, temple_fog) == 2384);
static_assert(offsetof(Globals, ondergrond) == 2400);
static_assert(offsetof(Globals, hemel) == 2416);
static_assert(offsetof(Globals, bol) == 2544);
static_assert(offsetof(Globals, nevel) == 2560);
static_assert(offsetof(Globals, nevel2) == 2576);
static_assert(offsetof(Globals, zicht) == 2592);
static_assert(offsetof(Globals, desert_air) == 2608);
static_assert(offsetof(Globals, nat) == 2624);
static_assert(offsetof(Globals, water_wake_centers) == 2640);
static_assert(offsetof(Globals, water_wake_params) == 2896);
static_assert(offsetof(Globals, glare) == 3152);

// The sun-shadow record of the two cascades.
struct ShadowParams {
    GpuMat4 vp0{};     // cascade 0 view-projection
    GpuMat4 vp1{};     // cascade 1 view-projection
    GpuVec4 split{};   // x cascade 1 from (m); y strength; z normal bias (m)
    GpuVec4 radius{};  // x, y PCF radius in uv for cascades 0 and 1
};

static_assert(sizeof(ShadowParams) == 160);
static_assert(offsetof(ShadowParams, vp0) == 0);
static_assert(offsetof(ShadowParams, vp1) == 64);
static_assert(offsetof(ShadowParams, split) == 128);
static_assert(offsetof(ShadowParams, radius) == 144);

}  // namespace mirt::app::renderer
