// Shared prelude of every lit shader module: the per-frame Globals record,
// the resources of bind group 0 and the shared constants. Module assembly
// puts it (after the tree and snow functions) in front of each module's own
// files.
//
// Conventions: world positions are relative to the home planet's centre, so
// normalize(wp) is up; colours are linear; the camera depth is reversed (1 at
// the near plane, 0 for cleared sky) while shadow maps and the rain map use
// forward depth; shader time is g.sun_dir.w in seconds.

// ---- Per-frame record (group 0, binding 0; 3216 bytes) ---------------------

// The vertex input of instanced meshes: mesh vertex, then the instance.
struct VInInst {
    @location(0) pos: vec3<f32>,
    @location(1) normal: vec3<f32>,
    @location(2) color: vec3<f32>,
    @location(3) uv: vec2<f32>,
    @location(4) m0: vec4<f32>,
    @location(5) m1: vec4<f32>,
    @location(6) m2: vec4<f32>,
    @location(7) m3: vec4<f32>,
    @location(8) tint: vec4<f32>,
    @location(9) snow: f32,
};

struct Globals {
    view_proj: mat4x4<f32>,
    inv_view_proj: mat4x4<f32>,
    sun_dir: vec4<f32>,
    cam_pos: vec4<f32>,
    sky: vec4<f32>,
    params: vec4<f32>,
    cloud: vec4<f32>,
    sun_col: vec4<f32>,
    zenith: vec4<f32>,
    horizon: vec4<f32>,
    dusk: vec4<f32>,
    focus: vec4<f32>,
    grass: vec4<f32>,
    wind: vec4<f32>,
    wind2: vec4<f32>,
    mist: vec4<f32>,
    mist2: vec4<f32>,
    cam_right: vec4<f32>,
    cam_up: vec4<f32>,
    sun_screen: vec4<f32>,
    scan: vec4<f32>,
    scan2: vec4<f32>,
    pushers: array<vec4<f32>, 16>,
    pusher_vel: array<vec4<f32>, 16>,
    weather: vec4<f32>,
    rain_drift: vec4<f32>,
    rain_vp: mat4x4<f32>,
    puddles: array<vec4<f32>, 32>,
    climate: vec4<f32>,
    snow_drift: vec4<f32>,
    dust_drift: vec4<f32>,
    bolt: vec4<f32>,
    bolt2: vec4<f32>,
    water_cam: vec4<f32>,
    cluster: vec4<f32>,
    cluster2: vec4<f32>,
    nightglow: vec4<f32>,
    trail_bound: vec4<f32>,
    trail: array<vec4<f32>, 24>,
    shafts: array<vec4<f32>, 16>,
    shaft_col: vec4<f32>,
    temple_fog: vec4<f32>,
    ondergrond: vec4<f32>,
    hemel: array<vec4<f32>, 8>,
    bol: vec4<f32>,
    nevel: vec4<f32>,
    nevel2: vec4<f32>,
    zicht: vec4<f32>,
    desert_air: vec4<f32>,
    nat: vec4<f32>,
    water_wake_centers: array<vec4<f32>, 16>,
    water_wake_params: array<vec4<f32>, 16>,
    glare: array<vec4<u32>, 4>,
};

// ---- Sun shadows (binding 9; 160 bytes) -------------------------------------

struct ShadowParams {
    vp0: mat4x4<f32>,
    vp1: mat4x4<f32>,
    // x: distance where cascade 1 takes over; y: strength; z: normal bias (m)
    split: vec4<f32>,
    // x, y: PCF filter radius in uv for cascades 0 and 1
    radius: vec4<f32>,
};

// ---- Point shadows (binding 14; 1600 bytes) ---------------------------------

const LOCAL_SLOTS = 4;

struct LocalShadows {
    // layer slot * 6 + face
    vp: array<mat4x4<f32>, 24>,
    // per slot: xyz light position, w far distance
    lights: array<vec4<f32>, 4>,
};

// ---- Bind group 0 -----------------------------------------------------------

@group(0) @binding(0) var<uniform> g: Globals;
@group(0) @binding(1) var cloud_base: texture_3d<f32>;
@group(0) @binding(2) var cloud_detail: texture_3d<f32>;
@group(0) @binding(3) var samp3: sampler;
@group(0) @binding(4) var stone_tex: texture_2d<f32>;
@group(0) @binding(5) var slate_tex: texture_2d<f32>;
@group(0) @binding(6) var samp_tri: sampler;
@group(0) @binding(7) var shadow_map: texture_depth_2d_array;
@group(0) @binding(8) var shadow_samp: sampler_comparison;
@group(0) @binding(9) var<uniform> sh: ShadowParams;
@group(0) @binding(10) var rain_map: texture_depth_2d;
@group(0) @binding(11) var<storage, read> cl_lights: array<vec4<f32>>;
@group(0) @binding(12) var<storage, read> cl_index: array<u32>;
@group(0) @binding(13) var local_map: texture_depth_2d_array;
@group(0) @binding(14) var<uniform> local_sh: LocalShadows;

// ---- Clustered lights -------------------------------------------------------

// 16 tiles across, 9 down, 24 depth slices; cluster (z * 9 + y) * 16 + x.
const CL_X = 16;
const CL_Y = 9;
const CL_Z = 24;
const CL_COUNT = 3456;
// vec4s per light record in cl_lights
const CL_STRIDE = 3;

// ---- Shared colours and constants -------------------------------------------

const NIGHT_AMBIENT = vec3<f32>(0.040, 0.050, 0.115);
const MOON_LIGHT = vec3<f32>(0.062, 0.085, 0.18);
const GLOW_TEAL = vec3<f32>(0.10, 0.95, 0.80);
const GLOW_VIOLET = vec3<f32>(0.48, 0.30, 1.0);
const GLOW_MAGENTA = vec3<f32>(1.0, 0.28, 0.72);
// glowing footprints: life (s) and radius (m)
const TRAIL_LIFE = 7.0;
const TRAIL_RADIUS = 1.15;
const HL_COLOR = vec3<f32>(0.24, 0.58, 1.0);
const SCAN_COLOR = vec3<f32>(0.24, 0.77, 1.0);
const BOLT_COLOR = vec3<f32>(0.72, 0.80, 1.0);
const WET_RODA_GLOW = vec3<f32>(0.030, 0.034, 0.048);
const GLARE_K = 15.0;
