// The crowd's near figures in the sun's shadow map.

struct ShadowGlobals {
    light_vp: mat4x4<f32>,
    wind: vec4<f32>,
    detail: vec4<f32>,
    time: vec4<f32>,
};

@group(0) @binding(0) var<uniform> sg: ShadowGlobals;

@vertex
fn vs_schaduw(v: MIn, f: Figuur) -> @builtin(position) vec4<f32> {
    return sg.light_vp * figuur_skin(v, f) * vec4<f32>(v.pos, 1.0);
}
