// Tree and snow functions shared by the lit materials and the depth-only
// casters, so that both bend and grow snow alike. They take what they read
// as arguments: the shadow module has no Globals record.

const TREE_BARK_CODE = -7.0;
const TREE_WILLOW_CODE = -9.0;

fn is_willow(code: f32) -> bool {
    return abs(code - TREE_WILLOW_CODE) < 0.5;
}

// Leaf cards (positive cutoff) and generated bark sway.
fn tree_sways(code: f32) -> bool {
    return code > 0.0 || abs(code - TREE_BARK_CODE) < 0.5;
}

// The model-space position with the instance's snow load. Snow lies on the
// canopy as colour only, so the shape is unchanged.
fn tree_snow_position(pos: vec3<f32>, normal: vec3<f32>, snow: f32) -> vec3<f32> {
    return pos;
}

// Sway of a tree around its root: a lean along the wind that grows with the
// square of the height above the root. wind: direction, strength;
// wind2: speed, gust, turbulence, blade height.
fn tree_wind(wp: vec3<f32>, root: vec3<f32>, wind: vec4<f32>, wind2: vec4<f32>, time: f32) -> vec3<f32> {
    let up = normalize(root);
    let h = max(dot(wp - root, up), 0.0);
    let phase = time * (1.1 + 0.4 * wind2.x) + dot(root, vec3<f32>(0.13, 0.07, 0.11));
    let sway = (0.6 + 0.4 * sin(phase)) * wind.w * (1.0 + 0.5 * wind2.y) * 0.004 * h * h;
    let along = wind.xyz - up * dot(wind.xyz, up);
    return wp + along * sway;
}

// Willows hang: their sway is slower and grows towards the tips.
fn willow_wind(wp: vec3<f32>, root: vec3<f32>, wind: vec4<f32>, wind2: vec4<f32>, time: f32) -> vec3<f32> {
    let up = normalize(root);
    let h = max(dot(wp - root, up), 0.0);
    let phase = time * 0.7 + dot(wp, vec3<f32>(0.21, 0.05, 0.17));
    let sway = sin(phase) * wind.w * 0.02 * h;
    let along = wind.xyz - up * dot(wind.xyz, up);
    return wp + along * sway;
}
