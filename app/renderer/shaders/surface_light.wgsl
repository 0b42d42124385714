// The clustered local lights the lighting model adds, the cone and
// attenuation of a light record, and the scene-depth test.

// The cluster of a world point, or 0xFFFFFFFF when none: lights off, beyond
// the far slice or behind the camera.
fn cluster_of(wp: vec3<f32>) -> u32 {
    let none = 0xFFFFFFFFu;
    if (g.cluster.w < 0.5) {
        return none;
    }
    let d = dot(wp - g.cam_pos.xyz, g.cluster.xyz);
    let clip = g.view_proj * vec4<f32>(wp, 1.0);
    if (d >= g.cluster2.z || clip.w <= 1e-4) {
        return none;
    }
    let ndc = clip.xy / clip.w;
    let x = u32(clamp(floor((ndc.x * 0.5 + 0.5) * f32(CL_X)), 0.0, f32(CL_X - 1)));
    let y = u32(clamp(floor((ndc.y * 0.5 + 0.5) * f32(CL_Y)), 0.0, f32(CL_Y - 1)));
    var z = 0u;
    if (d > g.cluster2.x) {
        z = u32(clamp(floor(log(d / g.cluster2.x) * g.cluster2.y), 0.0, f32(CL_Z - 1)));
    }
    return (z * u32(CL_Y) + y) * u32(CL_X) + x;
}

fn cl_range(pl: vec4<f32>) -> f32 {
    return max(abs(pl.w), 0.001);
}

// Point lights are short and soft (torches, fireflies); spots stay nearly
// flat up to their range so a headlight carries without burning out.
fn cl_atten(li: u32, pl: vec4<f32>, d: f32, ld: vec3<f32>) -> f32 {
    let range = cl_range(pl);
    if (pl.w >= 0.0) {
        let k = clamp(1.0 - d / range, 0.0, 1.0);
        return k * k / (1.0 + 0.25 * d * d);
    }
    let x = d / range;
    let edge = clamp(1.0 - x * x * x * x, 0.0, 1.0);
    return edge * edge / (1.0 + 0.02 * d * d) * cl_cone(li, pl, ld);
}

// The walk over the cluster's lights: diffuse plus, for spots, the dry
// gloss lobe or (wet) the wet-road lobe of weather_light.
fn cl_lights_at(wp: vec3<f32>, n: vec3<f32>, albedo: vec3<f32>, wet: bool, m: f32, ax: f32,
                ay: f32) -> vec3<f32> {
    let cl = cluster_of(wp);
    if (cl == 0xFFFFFFFFu) {
        return vec3<f32>(0.0);
    }
    let header = cl_index[cl];
    let base = u32(CL_COUNT) + (header >> 8u);
    let count = header & 255u;
    let v = normalize(g.cam_pos.xyz - wp);
    let f = 0.04 + 0.96 * pow(1.0 - clamp(dot(n, v), 0.0, 1.0), 5.0);
    let wetness = g.weather.y;
    var diffuse = vec3<f32>(0.0);
    var spec = vec3<f32>(0.0);
    for (var k = 0u; k < count; k++) {
        let li = cl_index[base + k];
        let pl = cl_lights[li * u32(CL_STRIDE)];
        let to = pl.xyz - wp;
        let d = length(to);
        if (d >= cl_range(pl)) {
            continue;
        }
        let ld = to / max(d, 1e-4);
        let ndotl = max(dot(n, ld), 0.0);
        let falloff = cl_atten(li, pl, d, ld);
        if (falloff <= 0.0) {
            continue;
        }
        // Point-shadow slots (codes above 1.5) are only handed out while
        // point shadows run; until they do every light is unshadowed.
        let visibility = 1.0;
        let col = cl_lights[li * u32(CL_STRIDE) + 1u].rgb;
        diffuse += albedo * col * ndotl * falloff * visibility;
        if (wet) {
            spec += wet_light_spec(pl.w < 0.0, col, falloff, ld, n, v, m, ax, ay) * visibility;
        } else if (pl.w < 0.0) {
            let nh = max(dot(n, normalize(ld + v)), 0.0);
            let lobe = pow(nh, mix(40.0, 180.0, wetness)) * mix(0.10, 1.4, wetness) * (0.3 + f);
            spec += col * lobe * ndotl * falloff * visibility;
        }
    }
    if (wet) {
        return diffuse + min(spec, vec3<f32>(60.0));
    }
    return diffuse + spec;
}

fn point_lights(wp: vec3<f32>, n: vec3<f32>, albedo: vec3<f32>) -> vec3<f32> {
    return cl_lights_at(wp, n, albedo, false, 0.0, 0.0, 0.0) + bolt_light(wp, n, albedo);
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
