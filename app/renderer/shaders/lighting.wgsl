// The base lighting model of every opaque material: sun with shadows and
// cloud shadows, hemisphere ambient that follows the time of day, moon and
// night, local glows, then the wet response and the fogs.

// ---- Utility ----------------------------------------------------------------

// Interleaved gradient noise of the pixel position.
fn ign(frag: vec2<f32>) -> f32 {
    return fract(52.9829189 * fract(0.06711056 * frag.x + 0.00583715 * frag.y));
}

fn gamma_out(col: vec3<f32>) -> vec3<f32> {
    if (g.params.x > 0.5) {
        return pow(max(col, vec3<f32>(0.0)), vec3<f32>(1.0 / 2.2));
    }
    return col;
}

// Local up: towards the moon or asteroid the camera stands on, else radial.
fn bol_up(wp: vec3<f32>) -> vec3<f32> {
    if (g.bol.w > 0.0 && distance(wp, g.bol.xyz) < g.bol.w) {
        return normalize(wp - g.bol.xyz);
    }
    return normalize(wp);
}

fn sun_up_at(wp: vec3<f32>) -> f32 {
    return smoothstep(-0.04, 0.12, dot(g.sun_dir.xyz, bol_up(wp)));
}

// ---- Sun shadows ------------------------------------------------------------

fn shadow_tap(uv: vec2<f32>, i: f32, taps: f32, phi: f32, rad: f32, layer: i32, z: f32) -> f32 {
    let r = sqrt((i + 0.5) / taps);
    let a = i * 2.39996323 + phi;
    let o = vec2<f32>(cos(a), sin(a)) * r * rad;
    return textureSampleCompareLevel(shadow_map, shadow_samp, uv + o, layer, z);
}

// -1 outside the cascade's window.
fn shadow_cascade(wp: vec3<f32>, layer: i32, dither: f32) -> f32 {
    var vp = sh.vp0;
    var rad = sh.radius.x;
    if (layer == 1) {
        vp = sh.vp1;
        rad = sh.radius.y;
    }
    let c = vp * vec4<f32>(wp, 1.0);
    let ndc = c.xyz / c.w;
    let uv = vec2<f32>(ndc.x * 0.5 + 0.5, 0.5 - ndc.y * 0.5);
    // Written so that a NaN (no cascade fitted: a zero matrix) is outside too.
    if (!(all(uv >= vec2<f32>(0.0)) && all(uv <= vec2<f32>(1.0)) && ndc.z <= 1.0)) {
        return -1.0;
    }
    let phi = dither * 6.28318530;
    var sum = 0.0;
    for (var i = 0; i < 8; i += 2) {
        sum += shadow_tap(uv, f32(i), 8.0, phi, rad, layer, ndc.z);
    }
    if (sum < 0.001 || sum > 3.999) {
        return sum * 0.25;
    }
    for (var i = 1; i < 8; i += 2) {
        sum += shadow_tap(uv, f32(i), 8.0, phi, rad, layer, ndc.z);
    }
    return sum / 8.0;
}

fn sun_shadow(wp: vec3<f32>, n: vec3<f32>, dither: f32) -> f32 {
    if (sh.split.y <= 0.0) {
        return 1.0;
    }
    let p = wp + n * sh.split.z;
    var s = -1.0;
    if (distance(wp, g.cam_pos.xyz) < sh.split.x) {
        s = shadow_cascade(p, 0, dither);
    }
    if (s < 0.0) {
        s = shadow_cascade(p, 1, dither);
    }
    if (s < 0.0) {
        return 1.0;
    }
    return mix(1.0, s, sh.split.y);
}

// For points in the air: one hardware-filtered tap, no normal bias.
fn volume_sun_shadow(wp: vec3<f32>) -> f32 {
    if (sh.split.y <= 0.0) {
        return 1.0;
    }
    let p = wp + g.sun_dir.xyz * 0.025;
    var first = 1;
    if (distance(wp, g.cam_pos.xyz) < sh.split.x) {
        first = 0;
    }
    for (var layer = first; layer < 2; layer++) {
        var vp = sh.vp0;
        if (layer == 1) {
            vp = sh.vp1;
        }
        let c = vp * vec4<f32>(p, 1.0);
        let ndc = c.xyz / c.w;
        let uv = vec2<f32>(ndc.x * 0.5 + 0.5, 0.5 - ndc.y * 0.5);
        if (all(uv >= vec2<f32>(0.0)) && all(uv <= vec2<f32>(1.0)) && ndc.z >= 0.0 && ndc.z <= 1.0) {
            let s = textureSampleCompareLevel(shadow_map, shadow_samp, uv, layer, ndc.z);
            return mix(1.0, s, sh.split.y);
        }
    }
    return 1.0;
}

// ---- Night, moon and glow ---------------------------------------------------

fn moon_dir() -> vec3<f32> {
    if (g.hemel[0].w != 0.0) {
        return g.hemel[0].xyz;
    }
    return normalize(-g.sun_dir.xyz + vec3<f32>(0.35, 0.30, -0.25));
}

fn moon_full() -> f32 {
    if (g.hemel[0].w != 0.0) {
        return g.hemel[1].w;
    }
    return 1.0;
}

fn night_at(wp: vec3<f32>) -> f32 {
    return 1.0 - smoothstep(-0.10, 0.08, dot(g.sun_dir.xyz, bol_up(wp)));
}

fn moon_light(wp: vec3<f32>, n: vec3<f32>) -> vec3<f32> {
    if (g.horizon.w > 0.0) {
        return bezoek_nachtlicht(wp, n);
    }
    let m = moon_dir();
    let up_m = smoothstep(-0.05, 0.25, dot(m, bol_up(wp)));
    let direct = max(dot(n, m), 0.0) * 0.8 * up_m * mix(0.3, 1.0, moon_full());
    return MOON_LIGHT * (direct + 0.2) * night_at(wp);
}

fn nightglow_at(wp: vec3<f32>) -> f32 {
    return night_at(wp) * g.nightglow.x;
}

fn glow_palette(rnd: f32) -> vec3<f32> {
    if (rnd > 0.92) {
        return GLOW_MAGENTA;
    }
    if (rnd > 0.64) {
        return GLOW_VIOLET;
    }
    return GLOW_TEAL;
}

fn glow_touch(foot: vec3<f32>, up: vec3<f32>) -> f32 {
    if (g.trail_bound.w <= 0.0 || distance(foot, g.trail_bound.xyz) > g.trail_bound.w) {
        return 0.0;
    }
    var best = 0.0;
    let time = g.sun_dir.w;
    for (var i = 0; i < 24; i++) {
        let t = g.trail[i];
        if (t.w <= 0.0) {
            continue;
        }
        let age = time - t.w;
        if (age < 0.0 || age > TRAIL_LIFE) {
            continue;
        }
        let rel = foot - t.xyz;
        let d = length(rel - up * dot(rel, up));
        let ring = 1.0 - smoothstep(0.0, TRAIL_RADIUS, d);
        let life = smoothstep(0.0, 0.15, age) * (1.0 - smoothstep(0.0, TRAIL_LIFE, age));
        best = max(best, ring * life);
    }
    return best;
}

// ---- Effects added to the light ---------------------------------------------

fn highlight_rim(wp: vec3<f32>, n: vec3<f32>, hl: f32) -> vec3<f32> {
    if (hl <= 0.0) {
        return vec3<f32>(0.0);
    }
    let v = normalize(g.cam_pos.xyz - wp);
    let f = 1.0 - clamp(dot(normalize(n), v), 0.0, 1.0);
    return HL_COLOR * f * f * f * hl * 2.5 * (0.75 + 0.25 * sin(6.0 * g.sun_dir.w));
}

fn bolt_light(wp: vec3<f32>, n: vec3<f32>, albedo: vec3<f32>) -> vec3<f32> {
    if (g.bolt.w <= 0.001 && g.bolt2.x <= 0.001) {
        return vec3<f32>(0.0);
    }
    let to = g.bolt.xyz - wp;
    let d = length(to);
    let l = to / max(d, 0.0001);
    let facing = max(dot(n, l), 0.0) * 0.75 + 0.25;
    let direct = g.bolt.w * 5.0 / (1.0 + d * d / 1600.0);
    let sky = g.bolt2.x * (0.6 + 0.4 * dot(n, normalize(wp)));
    return albedo * BOLT_COLOR * (direct * facing + 1.3 * sky);
}

fn scan_glow(wp: vec3<f32>) -> vec3<f32> {
    if (g.scan.w <= 0.0 && g.scan2.y <= 0.0) {
        return vec3<f32>(0.0);
    }
    let d = distance(wp, g.scan.xyz);
    let band = max(g.scan2.x, 0.05);
    let cell = fract(wp.xz * 1.4);
    let grid = smoothstep(0.0, 0.08, min(cell.x, cell.y)) *
               smoothstep(0.0, 0.08, min(1.0 - cell.x, 1.0 - cell.y));
    let modulation = mix(0.5, 1.0, grid);
    var ring = 0.0;
    if (g.scan.w > 0.0) {
        ring = 1.0 - smoothstep(0.0, band, abs(d - g.scan.w));
    }
    let after = g.scan2.y * (1.0 - smoothstep(0.0, max(g.scan.w, 1.0), d));
    return SCAN_COLOR * (1.6 * ring + 0.22 * after) * modulation;
}

fn shaft_mask(wp: vec3<f32>) -> f32 {
    let count = min(u32(max(g.shaft_col.w, 0.0)), 8u);
    var m = 0.0;
    for (var k = 0u; k < count; k++) {
        let lo = g.shafts[2u * k];
        let hi = g.shafts[2u * k + 1u];
        let side = min(min(wp.x - lo.x, hi.x - wp.x), min(wp.z - lo.z, hi.z - wp.z));
        let across = smoothstep(-0.4 * lo.w, lo.w, side);
        let along = smoothstep(lo.y - 0.5, lo.y - 0.1, wp.y) * (1.0 - smoothstep(hi.y, hi.y + 0.5, wp.y));
        m = max(m, across * along * hi.w);
    }
    if (m > 0.0) {
        let t = g.sun_dir.w;
        m = m * (0.8 + 0.3 * vnoise(wp * 0.9 + vec3<f32>(0.0, -0.05 * t, 0.03 * t)));
    }
    return m;
}

fn shaft_sun(wp: vec3<f32>, n: vec3<f32>) -> vec3<f32> {
    if (g.shaft_col.w < 0.5) {
        return vec3<f32>(0.0);
    }
    return g.shaft_col.rgb * shaft_mask(wp) * max(dot(n, g.sun_dir.xyz), 0.0);
}

// ---- Base lighting model ----------------------------------------------------

const GROUND_BOUNCE = vec3<f32>(0.20, 0.17, 0.12);

fn shade_lit(wp: vec3<f32>, n: vec3<f32>, albedo: vec3<f32>, wrap: f32, frag: vec2<f32>) -> vec3<f32> {
    return shade_lit_sun(wp, n, albedo, wrap, frag, vec3<f32>(0.0), 1.0);
}

fn shade_lit_extra(wp: vec3<f32>, n: vec3<f32>, albedo: vec3<f32>, wrap: f32, frag: vec2<f32>,
                   extra: vec3<f32>) -> vec3<f32> {
    return shade_lit_sun(wp, n, albedo, wrap, frag, extra, 1.0);
}

fn shade_lit_sun(wp: vec3<f32>, n_in: vec3<f32>, base_albedo: vec3<f32>, wrap: f32, frag: vec2<f32>,
                 extra: vec3<f32>, sun_mul: f32) -> vec3<f32> {
    let albedo = surface_snow(base_albedo, wp, n_in, wrap);
    let dither = ign(frag);
    let n = normalize(n_in);
    let up = bol_up(wp);
    let day = sun_up_at(wp);
    let sun = g.sun_dir.xyz;

    let nd_raw = dot(n, sun);
    let nd = mix(max(nd_raw, 0.0), nd_raw * 0.5 + 0.5, wrap);
    var vis = 0.0;
    if (nd * day * sun_mul > 0.0) {
        vis = cloud_shadow(wp) * sun_shadow(wp, n, dither);
    }
    let sunlight = g.sun_col.rgb * nd * vis * day * (1.05 + 0.2 * wrap) * sun_mul;

    let hemi = 0.5 + 0.5 * dot(n, up);
    let sky_amb = mix(NIGHT_AMBIENT, g.sky.rgb, day);
    let ambient = mix(GROUND_BOUNCE * mix(0.25, 1.0, day), sky_amb, hemi) * (0.55 + 0.25 * wrap);

    let local = point_lights(wp, n, albedo) + scan_glow(wp) + albedo * moon_light(wp, n) +
                albedo * shaft_sun(wp, n) * sun_mul;
    let overcast = g.weather.w;
    let dry = albedo * (sunlight * (1.0 - 0.65 * overcast) + ambient * (1.0 - 0.25 * overcast)) +
              local + extra;
    let wet = wet_response(dry, wp, n, g.weather.y * mix(1.0, 0.4, wrap));
    return weather_fog(apply_mist(apply_haze(wet, wp), wp, dither), wp);
}

fn shade_figure(wp: vec3<f32>, n_in: vec3<f32>, base_albedo: vec3<f32>, frag: vec2<f32>) -> vec3<f32> {
    let albedo = surface_snow(base_albedo, wp, n_in, 0.0);
    let dither = ign(frag);
    let n = normalize(n_in);
    let up = bol_up(wp);
    let day = sun_up_at(wp);
    let sun = g.sun_dir.xyz;
    let v = normalize(g.cam_pos.xyz - wp);

    let nd = max(dot(n, sun), 0.0);
    var vis = 0.0;
    if (nd * day > 0.0) {
        vis = cloud_shadow(wp) * sun_shadow(wp, n, dither);
    }
    let sunlight = g.sun_col.rgb * nd * vis * day * 1.18;
    let hemi = 0.5 + 0.5 * dot(n, up);
    let sky_amb = mix(NIGHT_AMBIENT, g.sky.rgb, day);
    let ambient = mix(GROUND_BOUNCE * mix(0.25, 1.0, day), sky_amb, hemi) * 0.42 + moon_light(wp, n);
    let f = 1.0 - clamp(dot(n, v), 0.0, 1.0);
    let rim = sky_amb * f * f * f * 0.22 * (0.4 + 0.6 * day);
    let local = point_lights(wp, n, albedo) + scan_glow(wp) + albedo * shaft_sun(wp, n) * 1.1;
    let overcast = g.weather.w;
    let dry = albedo * (sunlight * (1.0 - 0.65 * overcast) + ambient * (1.0 - 0.25 * overcast) + rim) +
              local;
    let wet = wet_response(dry, wp, n, g.weather.y * 0.65);
    return weather_fog(apply_mist(apply_haze(wet, wp), wp, dither), wp);
}
