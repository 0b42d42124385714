// Depth-only casters of the sun cascades, the point-light faces and the rain
// map. Standalone: only the tree and snow functions come before it, so it
// uses nothing of the shared prelude and carries its own records.

struct ShadowGlobals {
    light_vp: mat4x4<f32>,
    wind: vec4<f32>,
    detail: vec4<f32>,
    // x: frame time (s)
    time: vec4<f32>,
};

// The first five fields of the slot's model uniform.
struct Model {
    m: mat4x4<f32>,
    tint: vec4<f32>,
    fx: vec4<f32>,
    skin: vec4<f32>,
    hair: vec4<f32>,
};

@group(0) @binding(0) var<uniform> sg: ShadowGlobals;
@group(1) @binding(0) var<uniform> model: Model;
// Group 2 is the joint matrices for skinned casters, the texture for leaf
// cards; no entry point uses both.
@group(2) @binding(0) var<storage, read> joints: array<mat4x4<f32>>;
@group(2) @binding(0) var tex: texture_2d<f32>;
@group(2) @binding(1) var tex_sampler: sampler;

// Baked hair colour of the figure models (linear).
const HAIR_KEY = vec3<f32>(0.04185, 0.02290, 0.00904);

struct ShadowOut {
    @builtin(position) clip: vec4<f32>,
    @location(0) uv: vec2<f32>,
};

@vertex
fn vs_static(@location(0) pos: vec3<f32>, @location(3) uv: vec2<f32>) -> ShadowOut {
    var out: ShadowOut;
    out.clip = sg.light_vp * model.m * vec4<f32>(pos, 1.0);
    out.uv = uv;
    return out;
}

// Instanced casters: the snow mantle and the wind of the trees move the
// silhouette as they move the lit tree.
@vertex
fn vs_inst(
    @location(0) pos: vec3<f32>,
    @location(1) normal: vec3<f32>,
    @location(3) uv: vec2<f32>,
    @location(4) m0: vec4<f32>,
    @location(5) m1: vec4<f32>,
    @location(6) m2: vec4<f32>,
    @location(7) m3: vec4<f32>,
    @location(9) snow: f32,
) -> ShadowOut {
    let im = mat4x4<f32>(m0, m1, m2, m3);
    let local = tree_snow_position(pos, normal, snow);
    var wp = (model.m * im * vec4<f32>(local, 1.0)).xyz;
    if (sg.wind.w > 0.0) {
        let root = (model.m * im)[3].xyz;
        if (is_willow(model.tint.a)) {
            wp = willow_wind(wp, root, sg.wind, sg.detail, sg.time.x);
        } else if (tree_sways(model.tint.a)) {
            wp = tree_wind(wp, root, sg.wind, sg.detail, sg.time.x);
        }
    }
    var out: ShadowOut;
    out.clip = sg.light_vp * vec4<f32>(wp, 1.0);
    out.uv = uv;
    return out;
}

@vertex
fn vs_skinned(
    @location(0) pos: vec3<f32>,
    @location(2) color: vec3<f32>,
    @location(3) joint_ids: vec4<u32>,
    @location(4) weights: vec4<f32>,
) -> ShadowOut {
    let skin = joints[joint_ids.x] * weights.x + joints[joint_ids.y] * weights.y
        + joints[joint_ids.z] * weights.z + joints[joint_ids.w] * weights.w;
    var out: ShadowOut;
    out.clip = sg.light_vp * model.m * skin * vec4<f32>(pos, 1.0);
    out.uv = vec2<f32>(0.0);
    // Hair the figure hides casts no shadow: outside the clip volume.
    if (model.hair.a > 1.5 && distance(color, HAIR_KEY) < 0.012) {
        out.clip = vec4<f32>(2.0, 2.0, 2.0, 1.0);
    }
    return out;
}

// Leaf cards: model tint.a > 0 is the alpha cut-off; 0 or negative codes
// never cut.
@fragment
fn fs_tex(in: ShadowOut) {
    let a = textureSample(tex, tex_sampler, in.uv).a;
    if (model.tint.a > 0.0 && a < model.tint.a) {
        discard;
    }
}
