// The auto-exposure meter: one workgroup samples a centre-weighted 32 × 32
// grid of the scene and adapts the exposure kept on the GPU.

struct Frame {
    // x frame time (s), y enabled, z reset, w scene gamma-encoded
    v: vec4<f32>,
};

@group(0) @binding(0) var scene: texture_2d<f32>;
@group(0) @binding(1) var scene_samp: sampler;
@group(0) @binding(2) var<storage, read_write> history: vec4<f32>;
@group(0) @binding(3) var<uniform> frame: Frame;

var<workgroup> totals: array<vec4<f32>, 256>;

@compute @workgroup_size(16, 16)
fn meter(@builtin(local_invocation_id) id: vec3<u32>, @builtin(local_invocation_index) index: u32) {
    var acc = vec3<f32>(0.0);
    for (var j = 0u; j < 2u; j++) {
        for (var i = 0u; i < 2u; i++) {
            let grid = vec2<f32>(f32(2u * id.x + i), f32(2u * id.y + j));
            let uv = (grid + 0.5) / 32.0;
            var c = max(textureSampleLevel(scene, scene_samp, uv, 0.0).rgb, vec3<f32>(0.0));
            if (frame.v.w > 0.5) {
                c = pow(c, vec3<f32>(2.2));
            }
            let lum = clamp(dot(c, vec3<f32>(0.2126, 0.7152, 0.0722)), 0.0001, 64.0);
            let d = uv - 0.5;
            let weight = 0.2 + 0.8 * exp(-8.0 * dot(d, d));
            acc += vec3<f32>(log2(lum) * weight, lum * weight, weight);
        }
    }
    totals[index] = vec4<f32>(acc, 0.0);
    workgroupBarrier();
    for (var stride = 128u; stride > 0u; stride = stride >> 1u) {
        if (index < stride) {
            totals[index] += totals[index + stride];
        }
        workgroupBarrier();
    }
    if (index == 0u) {
        let t = totals[0];
        let mean_log = t.x / t.z;
        let mean_linear = t.y / t.z;
        let luminance = max(exp2(mean_log), 0.45 * mean_linear);
        let target_ev = log2(clamp(0.28 / max(luminance, 0.0001), 0.08, 1.15));
        var ev = history.x;
        if (frame.v.y < 0.5) {
            ev = 0.0;
        } else if (history.w < 0.5 || frame.v.z > 0.5) {
            ev = target_ev;
        } else {
            var tau = 1.15;
            if (target_ev < ev) {
                tau = 0.32;
            }
            let blend = 1.0 - exp(-clamp(frame.v.x, 0.0, 0.1) / tau);
            ev = mix(ev, target_ev, blend);
        }
        history = vec4<f32>(ev, target_ev, luminance, 1.0);
    }
}
