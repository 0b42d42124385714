// Rain on figures: wet skin and cloth darken, and droplets bead on the
// upward surfaces as tiny convex mirrors, in model space so they ride
// with the body.

// col: the lit colour; lp: the unskinned mesh position (m); wp, n: world
// position and normal.
fn figure_wet(col: vec3<f32>, lp: vec3<f32>, wp: vec3<f32>, n: vec3<f32>) -> vec3<f32> {
    if (g.weather.y < 0.02) {
        return col;
    }
    let wet = g.weather.y * rain_open(wp, 0.10);
    if (wet < 0.02) {
        return col;
    }
    let up = bol_up(wp);
    let top = smoothstep(0.05, 0.6, dot(n, up));
    var out = col * (1.0 - 0.18 * wet * (0.4 + 0.6 * top));
    // Droplets are sub-pixel beyond 14 m.
    let near = 1.0 - smoothstep(8.0, 14.0, distance(g.cam_pos.xyz, wp));
    if (near <= 0.0) {
        return out;
    }
    // Cells of 3.5 cm; a cell holds a droplet with a chance that grows on top.
    let q = lp / 0.035;
    let c = floor(q);
    if (hash3(c + 41.0) >= wet * mix(0.10, 0.50, top)) {
        return out;
    }
    let centre = c + 0.5 + 0.5 * vec3<f32>(hash3(c + 3.0), hash3(c + 5.0), hash3(c + 7.0)) - 0.25;
    let radius = 0.22 + 0.18 * hash3(c + 9.0);
    let d = distance(q, centre) / radius;
    if (d >= 1.0) {
        return out;
    }
    let glow = mix(vec3<f32>(0.10, 0.12, 0.16), 1.3 * g.sky.rgb, sun_up_at(wp)) +
               0.6 * point_lights(wp, up, vec3<f32>(1.0));
    let spot = 1.0 - smoothstep(0.0, 0.45, d);
    let rim = smoothstep(0.55, 0.95, d);
    out = out * (1.0 - 0.25 * rim * near) + glow * spot * 0.85 * near * (0.6 + 0.4 * top);
    return out;
}
