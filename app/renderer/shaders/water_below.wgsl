// The water surface seen from under it (water to air), shared by the sea and
// the lakes: Snell's window, total internal reflection beyond it, and dull
// patches of `foam` under the crests. A dark window stands for a roofed pool.
fn surface_from_below(p: vec3<f32>, n_up: vec3<f32>, crest: f32, foam: vec3<f32>, dark_window: bool) -> vec4<f32> {
    let rd = normalize(p - g.cam_pos.xyz);
    let refracted = refract(rd, -n_up, 1.333);
    let water = uw_fog_color(p, reflect(rd, -n_up), 0.0);
    var fresnel = 1.0;
    var window = vec3<f32>(0.0);
    if (dot(refracted, refracted) > 0.0) {
        let cos_t = clamp(dot(refracted, n_up), 0.0, 1.0);
        fresnel = 0.02 + 0.98 * pow(1.0 - cos_t, 5.0);
        if (dark_window) {
            window = vec3<f32>(0.05, 0.1, 0.11) + vec3<f32>(0.2, 0.5, 0.55) * pow(max(refracted.y, 0.0), 8.0);
        } else {
            let sun = g.sun_dir.xyz;
            let angle = max(dot(refracted, sun), 0.0);
            let day = uw_day(p) * smoothstep(-0.02, 0.08, dot(sun, normalize(p)));
            window = sky_color(refracted) * mix(1.0, 0.55, g.weather.w) +
                     (pow(angle, 900.0) * 14.0 + pow(angle, 60.0) * 0.6) * g.sun_col.rgb * day;
        }
    }
    var colour = mix(window, water, fresnel);
    let foam_below = foam * (0.6 * g.sky.rgb + 0.35 * g.sun_col.rgb * uw_day(p));
    colour = mix(colour, foam_below, 0.7 * clamp(crest, 0.0, 1.0));
    return vec4<f32>(gamma_out(colour), 1.0);
}
