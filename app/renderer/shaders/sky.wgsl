// The sky pass: one full-screen triangle at the farthest depth with the sky
// dome, the sun disc, the cumulus and cirrus layers marched through their
// shells, the ground mist in front of them and the weather fog.

const CLOUD_LIGHT_SIGMA = 0.8;
const CLOUD_PHASE_FWD = 0.5;
const CLOUD_PHASE_BACK = -0.25;
const CLOUD_PHASE_BACK_W = 0.3;
const CLOUD_MS_GAIN = 0.5;
const CLOUD_POWDER = 0.6;
const CLOUD_SUN_GAIN = 0.85;
const CLOUD_AMBIENT = 0.75;
const CLOUD_AMBIENT_BASE = 0.30;
const CLOUD_SUNSET_BASE = 0.4;
const CLOUD_MOON_GAIN = 0.8;
const CLOUD_EDGE_REFINES = 2;
const CLOUD_STORM_DARK = 0.5;

struct SkyOut {
    @builtin(position) clip: vec4<f32>,
    @location(0) ndc: vec2<f32>,
};

struct CloudLayer {
    light: vec3<f32>,
    trans: f32,
    first: f32,
    start: f32,
};

fn fullscreen_corner(index: u32) -> vec2<f32> {
    let x = f32((index & 1u) * 4u) - 1.0;
    let y = f32((index >> 1u) * 4u) - 1.0;
    return vec2<f32>(x, y);
}

@vertex
fn vs_sky(@builtin(vertex_index) index: u32) -> SkyOut {
    let c = fullscreen_corner(index);
    return SkyOut(vec4<f32>(c, 0.0, 1.0), c);
}

fn ray_dir(ndc: vec2<f32>) -> vec3<f32> {
    let a = g.inv_view_proj * vec4<f32>(ndc, 1.0, 1.0);
    let b = g.inv_view_proj * vec4<f32>(ndc, 0.0, 1.0);
    return normalize(b.xyz / b.w - a.xyz / a.w);
}

fn cloud_hg(c: f32, gg: f32) -> f32 {
    return (1.0 - gg * gg) / pow(max(1.0 + gg * gg - 2.0 * gg * c, 0.0001), 1.5);
}

fn cloud_sun_scatter(c: f32, tau: f32, d: f32) -> f32 {
    var sum = 0.0;
    var a = 1.0;
    var k = 1.0;
    for (var i = 0; i < 3; i++) {
        let phase = mix(cloud_hg(c, CLOUD_PHASE_FWD * k), cloud_hg(c, CLOUD_PHASE_BACK * k), CLOUD_PHASE_BACK_W);
        sum += a * phase * exp(-tau * k);
        a *= CLOUD_MS_GAIN;
        k *= 0.5;
    }
    let powder = 1.0 - exp(-2.0 * d * CLOUD_SIGMA * 0.25);
    let lit = mix(powder, 1.0, smoothstep(0.0, 0.9, c));
    return sum * (1.0 - CLOUD_POWDER + CLOUD_POWDER * lit) * CLOUD_SUN_GAIN;
}

fn cloud_moon_strength(p: vec3<f32>) -> f32 {
    if (g.horizon.w > 0.0) {
        return 0.0;
    }
    return smoothstep(-0.05, 0.25, dot(moon_dir(), normalize(p))) * mix(0.3, 1.0, moon_full());
}

fn cloud_sun_optical(p: vec3<f32>, weather: vec3<f32>, l: vec3<f32>) -> f32 {
    var axis = vec3<f32>(0.0, 1.0, 0.0);
    if (abs(l.y) > 0.9) {
        axis = vec3<f32>(0.0, 0.0, 1.0);
    }
    let t = normalize(cross(l, axis));
    let b = cross(l, t);
    let th = g.cloud.y;
    let od = 0.09 * cloud_sample_at(p + (0.05 * l) * th, weather, false).density +
             0.10 * cloud_sample_at(p + (0.14 * l + 0.03 * t + 0.02 * b) * th, weather, false).density +
             0.18 * cloud_density_lite(p + (0.30 * l - 0.04 * t + 0.05 * b) * th, weather) +
             0.40 * cloud_density_lite(p + (0.62 * l + 0.06 * t - 0.08 * b) * th, weather);
    return od * CLOUD_SIGMA * CLOUD_LIGHT_SIGMA;
}

fn bolt_glow(p: vec3<f32>) -> vec3<f32> {
    if (g.bolt.w <= 0.001 && g.bolt2.x <= 0.001) {
        return vec3<f32>(0.0);
    }
    return BOLT_COLOR * (g.bolt.w * exp(-length(p - g.bolt.xyz) / max(g.bolt2.y, 1.0)) * 6.0 + g.bolt2.x * 0.45);
}

fn march_cloud_layer(ro: vec3<f32>, rd: vec3<f32>, high: bool, jitter: f32, limit: f32) -> CloudLayer {
    var shell = g.cloud.xy;
    var steps = 24;
    var extinction = CLOUD_SIGMA;
    var cap = 8.0;
    if (high) {
        shell = high_cloud_shell();
        steps = 12;
        extinction = 1.8;
        cap = 12.0;
    }
    let interval = cloud_interval(ro, rd, shell);
    let span = min(min(interval.y, limit) - interval.x, shell.y * cap);
    var result = CloudLayer(vec3<f32>(0.0), 1.0, 4000.0, interval.x);
    if (span <= 0.0 || g.scan2.z < 0.5 || max(g.cloud.z, g.weather.w) <= 0.001) {
        return result;
    }
    let st_full = span / f32(steps);
    let l = g.sun_dir.xyz;
    let cos_view = dot(rd, l);
    let forward = pow(max(cos_view, 0.0), 16.0);
    let end = interval.x + span;
    let capped = span < min(interval.y, limit) - interval.x - 0.001;
    var t = interval.x + mix(0.2, 0.8, jitter) * st_full;
    var fine = 0;
    var inside = false;
    var refines = 0;
    var iterations = steps;
    if (!high) {
        iterations = steps + 11;
    }
    let r = g.cam_pos.w;
    let elevation = g.params.w;
    for (var it = 0; it < iterations; it++) {
        if (result.trans < 0.025 || t >= end) {
            break;
        }
        var st = st_full;
        if (fine > 0) {
            st = st_full / 4.0;
        }
        let p = ro + rd * t;
        var d: f32;
        var weather = vec3<f32>(0.0);
        var in_cloud = 1.0;
        if (high) {
            d = high_cloud_density(p);
        } else {
            let c = cloud_sample(p);
            d = c.density;
            weather = c.weather;
            in_cloud = c.in_cloud;
        }
        if (capped) {
            d *= 1.0 - smoothstep(end - 2.0 * st_full, end, t);
        }
        let hit = d > 0.001;
        if (!high && hit && !inside && fine == 0 && refines < CLOUD_EDGE_REFINES) {
            inside = true;
            fine = 4;
            refines += 1;
            t = max(t - 0.75 * st_full, interval.x);
            continue;
        }
        if (fine > 0) {
            fine -= 1;
        } else {
            inside = hit;
        }
        t += st;
        if (!hit) {
            continue;
        }
        result.first = min(result.first, t - st);

        let altitude = max(length(p) - r, 0.0);
        let sunset_height = min(altitude / max(r, 1.0) * 0.30, 0.16);
        let daylight = smoothstep(-0.12, 0.10, elevation + sunset_height);
        let warm = 1.0 - smoothstep(0.02, 0.34, elevation);
        let late = 1.0 - smoothstep(-0.09, 0.035, elevation);
        let gold = mix(vec3<f32>(1.0, 0.57, 0.25), vec3<f32>(1.0, 0.31, 0.43), late);
        let tint = mix(vec3<f32>(1.0, 0.97, 0.92), gold, warm);

        var sunlight = 0.0;
        var sky_light = 0.0;
        var base_glow = vec3<f32>(0.0);
        var moon_glow = vec3<f32>(0.0);
        if (high) {
            let direct = exp(-2.6 * d);
            sunlight = direct * (0.92 + 1.25 * forward) + 0.12;
            sky_light = 0.55 + 0.18 * direct;
        } else {
            if (daylight > 0.0) {
                sunlight = cloud_sun_scatter(cos_view, cloud_sun_optical(p, weather, l), d);
            }
            let moon_k = cloud_moon_strength(p) * (1.0 - smoothstep(0.0, 0.5, daylight));
            if (moon_k > 0.0) {
                let m = moon_dir();
                moon_glow = MOON_LIGHT * CLOUD_MOON_GAIN * moon_k *
                            cloud_sun_scatter(dot(rd, m), cloud_sun_optical(p, weather, m), d);
            }
            sky_light = CLOUD_AMBIENT * mix(CLOUD_AMBIENT_BASE, 1.0, in_cloud);
            let storm = clamp(g.weather.z, 0.0, 1.0) * CLOUD_STORM_DARK;
            sunlight *= 1.0 - storm;
            moon_glow *= 1.0 - storm;
            sky_light *= 1.0 - 0.6 * storm;
            base_glow = gold * warm * daylight * (1.0 - in_cloud) * CLOUD_SUNSET_BASE * (1.0 - storm);
        }
        let ambient = mix(vec3<f32>(0.035, 0.045, 0.08),
                          mix(vec3<f32>(0.36, 0.46, 0.63), vec3<f32>(0.22, 0.17, 0.34), warm), daylight);
        let source = tint * daylight * sunlight + ambient * sky_light + base_glow + moon_glow + bolt_glow(p);
        let absorb = 1.0 - exp(-d * st * extinction / shell.y);
        result.light += source * result.trans * absorb;
        result.trans *= 1.0 - absorb;
    }
    let alpha = 1.0 - result.trans;
    if (alpha > 0.0005) {
        let h = ro + rd * result.first;
        result.light = mix(result.light, haze_color(rd) * alpha, haze_cover(h, result.first) * 0.35);
    }
    return result;
}

@fragment
fn fs_sky(i: SkyOut) -> @location(0) vec4<f32> {
    let ro = g.cam_pos.xyz;
    let rd = ray_dir(i.ndc);
    var col = sky_color(rd) + BOLT_COLOR * g.bolt2.x * 0.18 + bezoek_poollicht(rd);
    col = desert_sky(col, rd);
    let jitter = ign(i.clip.xy);
    let low = march_cloud_layer(ro, rd, false, jitter, 1e9);
    let high = march_cloud_layer(ro, rd, true, fract(jitter + 0.618), 1e9);
    let l = g.sun_dir.xyz;
    let above = smoothstep(-0.04, 0.04, dot(l, normalize(ro)));
    let disc = smoothstep(0.99994, 0.999985, dot(rd, l));
    col += g.sun_col.rgb * disc * 10.0 * above;
    if (low.start <= high.start) {
        col = col * high.trans + high.light;
        col = col * low.trans + low.light;
    } else {
        col = col * low.trans + low.light;
        col = col * high.trans + high.light;
    }
    let first = min(low.first, high.first);
    let mist = mist_march(ro, ro + rd * min(first, 4000.0), ign(i.clip.xy));
    col = col * mist.w + mist.xyz;
    return vec4<f32>(gamma_out(weather_fog(col, ro + rd * 260.0)), 1.0);
}
