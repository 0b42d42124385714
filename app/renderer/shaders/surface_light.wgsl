// The clustered local lights the lighting model adds (no light until the
// clustered-light shaders replace this form), and the scene-depth test.

fn point_lights(wp: vec3<f32>, n: vec3<f32>, albedo: vec3<f32>) -> vec3<f32> {
    return vec3<f32>(0.0);
}

// True where the scene depth holds geometry (reversed depth: 0 is sky).
fn scene_has_geometry(d: f32) -> bool {
    return d > 0.0;
}
