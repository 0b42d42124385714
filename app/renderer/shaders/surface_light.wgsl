// Surface responses the lighting model calls around its sunlight: the snow
// cover of surfaces, the wet response, the weather fog and the clustered
// local lights. Their dry, clear-weather, unlit forms: each returns its input
// (or no light) until the weather and clustered-light shaders replace it.

fn surface_snow(albedo: vec3<f32>, wp: vec3<f32>, n: vec3<f32>, wrap: f32) -> vec3<f32> {
    return albedo;
}

fn wet_response(dry: vec3<f32>, wp: vec3<f32>, n: vec3<f32>, wet: f32) -> vec3<f32> {
    return dry;
}

fn weather_fog(col: vec3<f32>, wp: vec3<f32>) -> vec3<f32> {
    return col;
}

fn point_lights(wp: vec3<f32>, n: vec3<f32>, albedo: vec3<f32>) -> vec3<f32> {
    return vec3<f32>(0.0);
}

// True where the scene depth holds geometry (reversed depth: 0 is sky).
fn scene_has_geometry(d: f32) -> bool {
    return d > 0.0;
}
