// The clustered local lights the lighting model adds (no light until the
// clustered-light shaders replace this form), the cone of a light record,
// and the scene-depth test.

fn point_lights(wp: vec3<f32>, n: vec3<f32>, albedo: vec3<f32>) -> vec3<f32> {
    return vec3<f32>(0.0);
}

// The cone of light li (record: pl = position and signed range, spot
// direction × cos_out and cos_in in the third vec4): 1 for a point light;
// ld points from the lit point to the light.
fn cl_cone(li: u32, pl: vec4<f32>, ld: vec3<f32>) -> f32 {
    if (pl.w >= 0.0) {
        return 1.0;
    }
    let sp = cl_lights[li * 3u + 2u];
    let cos_out = length(sp.xyz);
    let c = dot(-ld, sp.xyz / max(cos_out, 1e-4));
    return smoothstep(cos_out, sp.w, c);
}

// True where the scene depth holds geometry (reversed depth: 0 is sky).
fn scene_has_geometry(d: f32) -> bool {
    return d > 0.0;
}
