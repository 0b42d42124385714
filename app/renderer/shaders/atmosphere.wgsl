// The procedural atmosphere shared by every lit surface and the sky: value
// noise, the cumulus and cirrus density model, cloud shadows, distance haze,
// desert air, nebula fog, ground mist, the sky dome, visited planets, the
// screen-door cut-outs, grass bending and the relief tools.

// ---- Noise ------------------------------------------------------------------

fn hash3(p: vec3<f32>) -> f32 {
    var q = fract(p * vec3<f32>(0.1031, 0.1030, 0.0973));
    let d = dot(q, q.yxz + 33.33);
    let r = q + d;
    return fract((r.x + r.y) * r.z);
}

fn vnoise(p: vec3<f32>) -> f32 {
    let i = floor(p);
    let f = fract(p);
    let w = f * f * (3.0 - 2.0 * f);
    let a = mix(hash3(i), hash3(i + vec3<f32>(1.0, 0.0, 0.0)), w.x);
    let b = mix(hash3(i + vec3<f32>(0.0, 1.0, 0.0)), hash3(i + vec3<f32>(1.0, 1.0, 0.0)), w.x);
    let c = mix(hash3(i + vec3<f32>(0.0, 0.0, 1.0)), hash3(i + vec3<f32>(1.0, 0.0, 1.0)), w.x);
    let d = mix(hash3(i + vec3<f32>(0.0, 1.0, 1.0)), hash3(i + vec3<f32>(1.0, 1.0, 1.0)), w.x);
    return mix(mix(a, b, w.y), mix(c, d, w.y), w.z) * 2.0 - 1.0;
}

fn fbm2(p: vec3<f32>) -> f32 {
    return (vnoise(p) + 0.5 * vnoise(2.0 * p + 17.3)) / 1.5;
}

// ---- Cumulus layer ----------------------------------------------------------

const CLOUD_COVER = 0.68;
const CLOUD_COVER_OVERCAST = 0.90;
const CLOUD_COVER_VARIATION = 0.60;
const CLOUD_WEATHER_FREQ = 0.29;
const CLOUD_DETAIL_FREQ = 6.5;
const CLOUD_DETAIL_ERODE = 0.65;
const CLOUD_DETAIL2 = 0.35;
const CLOUD_DETAIL2_FREQ = 2.7;
const CLOUD_DETAIL_SWIRL = 0.22;
const CLOUD_DETAIL2_ROT = mat3x3<f32>(vec3<f32>(0.788, 0.509, -0.357), vec3<f32>(-0.333, 0.832, 0.444),
                                      vec3<f32>(0.518, -0.221, 0.822));
const CLOUD_SIGMA = 14.0;
const CLOUD_DENSITY_GAIN = 3.0;
const CLOUD_BASE_RAMP = 0.07;
const CLOUD_SHEAR = 10.0;
const CLOUD_WEATHER_DRIFT = 0.6;
const CLOUD_DETAIL_DRIFT = 1.25;
const CIRRUS_WARP = 0.45;
const CIRRUS_FIBERS = 0.7;
const DESERT_DIR = vec3<f32>(0.149746, -0.279525, 0.948389);
const BEZOEK_PLANEET_LICHT = vec3<f32>(0.050, 0.080, 0.165);

struct CloudShape {
    density: f32,
    in_cloud: f32,
    swirl: vec3<f32>,
};

struct CloudSample {
    density: f32,
    weather: vec3<f32>,
    in_cloud: f32,
};

struct DerivFrame {
    gu: vec3<f32>,
    gv: vec3<f32>,
    gx: vec2<f32>,
    gy: vec2<f32>,
};

fn cloud_drift() -> vec3<f32> {
    return g.sun_dir.w * vec3<f32>(0.7, 0.12, -0.4);
}

fn cloud_weather(q: vec3<f32>) -> vec3<f32> {
    let w = textureSampleLevel(cloud_base, samp3, q * CLOUD_WEATHER_FREQ + vec3<f32>(0.37, 5.1, 2.3), 0.0);
    let overcast = clamp(g.weather.w, 0.0, 1.0);
    let cover = clamp(mix(CLOUD_COVER, CLOUD_COVER_OVERCAST, overcast) + (w.a - 0.5) * CLOUD_COVER_VARIATION,
                      0.0, 1.0);
    let kind = clamp((w.g - 0.2) / 0.6 + 0.35 * overcast + 0.3 * g.weather.z, 0.0, 1.0);
    return vec3<f32>(cover, kind, w.b);
}

fn cloud_weather_at(p: vec3<f32>) -> vec3<f32> {
    return cloud_weather((p + cloud_drift() * CLOUD_WEATHER_DRIFT) / g.cloud.w);
}

fn cloud_profile(h: f32, weather: vec3<f32>) -> vec2<f32> {
    let kind = weather.y;
    let bottom = 0.04 + 0.04 * (1.0 - kind) + 0.10 * weather.z;
    let top = min(bottom + mix(0.38, 0.80, kind), 0.97);
    let profile = smoothstep(bottom, bottom + CLOUD_BASE_RAMP, h) * (1.0 - smoothstep(mix(bottom, top, 0.35), top, h));
    return vec2<f32>(profile, clamp((h - bottom) / (top - bottom), 0.0, 1.0));
}

fn cloud_coord(p: vec3<f32>, h: f32) -> vec3<f32> {
    return (p + cloud_drift() + vec3<f32>(0.859, 0.147, -0.491) * h * CLOUD_SHEAR) / g.cloud.w;
}

fn cloud_height(p: vec3<f32>) -> f32 {
    return (length(p) - g.cloud.x) / g.cloud.y;
}

fn cloud_shape(p: vec3<f32>, weather: vec3<f32>) -> CloudShape {
    var s = CloudShape(0.0, 0.0, vec3<f32>(0.5));
    let h = cloud_height(p);
    if (h <= 0.0 || h >= 1.0) {
        return s;
    }
    let pr = cloud_profile(h, weather);
    if (pr.x <= 0.0) {
        return s;
    }
    let n = textureSampleLevel(cloud_base, samp3, cloud_coord(p, h), 0.0);
    let base = n.a * pr.x;
    let cover = weather.x;
    s.density = clamp((base - (1.0 - cover)) / max(cover, 0.001), 0.0, 1.0) * cover;
    s.in_cloud = pr.y;
    s.swirl = n.rgb;
    return s;
}

fn cloud_density_lite(p: vec3<f32>, weather: vec3<f32>) -> f32 {
    return clamp(cloud_shape(p, weather).density * CLOUD_DENSITY_GAIN, 0.0, 1.0) * max(g.cloud.z, g.weather.w);
}

fn cloud_sample_at(p: vec3<f32>, weather: vec3<f32>, fine: bool) -> CloudSample {
    var out = CloudSample(0.0, weather, 0.0);
    let s = cloud_shape(p, weather);
    out.in_cloud = s.in_cloud;
    if (s.density <= 0.0) {
        return out;
    }
    let h = cloud_height(p);
    let q = cloud_coord(p, h);
    let swirl = (s.swirl - 0.5) * CLOUD_DETAIL_SWIRL * (1.0 - 0.5 * s.in_cloud);
    let dq = (q + cloud_drift() * (CLOUD_DETAIL_DRIFT - 1.0) / g.cloud.w) * CLOUD_DETAIL_FREQ + swirl;
    let d = textureSampleLevel(cloud_detail, samp3, dq, 0.0);
    var fbm = 0.625 * d.r + 0.25 * d.g + 0.125 * d.b;
    if (fine) {
        let d2 = textureSampleLevel(cloud_detail, samp3, (CLOUD_DETAIL2_ROT * dq) * CLOUD_DETAIL2_FREQ + 0.31, 0.0);
        fbm = mix(fbm, 0.625 * d2.r + 0.25 * d2.g + 0.125 * d2.b, CLOUD_DETAIL2);
    }
    let modifier = mix(fbm, 1.0 - fbm, clamp(3.0 * s.in_cloud, 0.0, 1.0));
    let erode = modifier * CLOUD_DETAIL_ERODE;
    let dens = clamp((s.density - erode) / max(1.0 - erode, 0.001), 0.0, 1.0);
    out.density = clamp(dens * CLOUD_DENSITY_GAIN, 0.0, 1.0) * max(g.cloud.z, g.weather.w);
    return out;
}

fn cloud_sample(p: vec3<f32>) -> CloudSample {
    return cloud_sample_at(p, cloud_weather_at(p), true);
}

fn cloud_density(p: vec3<f32>) -> f32 {
    return cloud_sample(p).density;
}

// ---- Cirrus shell -----------------------------------------------------------

fn high_cloud_shell() -> vec2<f32> {
    if (g.dusk.w > 0.0) {
        return vec2<f32>(g.dusk.w, 0.32 * g.cloud.y);
    }
    return vec2<f32>(g.cloud.x + 2.4 * g.cloud.y, 0.38 * g.cloud.y);
}

fn high_cloud_density(p: vec3<f32>) -> f32 {
    let shell = high_cloud_shell();
    let h = (length(p) - shell.x) / shell.y;
    if (h <= 0.0 || h >= 1.0) {
        return 0.0;
    }
    let band = smoothstep(0.0, 0.22, h) * (1.0 - smoothstep(0.65, 1.0, h));
    let q = (p + g.sun_dir.w * vec3<f32>(-0.27, 0.04, 0.19)) / g.cloud.w;
    let b = textureSampleLevel(cloud_base, samp3, 0.72 * q + 8.3, 0.0);
    let warp = (b.gba - 0.5) * CIRRUS_WARP;
    let streak = textureSampleLevel(cloud_detail, samp3, q * vec3<f32>(0.65, 2.5, 4.5) + 3.7 + warp, 0.0).r;
    let fiber = textureSampleLevel(cloud_detail, samp3, q * vec3<f32>(0.9, 7.0, 13.0) + 1.6 * warp + 5.3, 0.0).g;
    let wisps = 1.0 - CIRRUS_FIBERS + 1.5 * CIRRUS_FIBERS * smoothstep(0.2, 0.85, fiber);
    return smoothstep(0.36, 0.60, b.r) * smoothstep(0.35, 0.75, streak) * band *
           max(g.cloud.z, g.weather.w) * 0.45 * wisps;
}

// ---- Ray intervals, sun transmission and cloud shadow ------------------------

// Distances (near, far) where the ray meets a sphere; far < near when missed.
fn sphere_hits(ro: vec3<f32>, rd: vec3<f32>, radius: f32) -> vec2<f32> {
    let b = dot(ro, rd);
    let c = dot(ro, ro) - radius * radius;
    let disc = b * b - c;
    if (disc < 0.0) {
        return vec2<f32>(1.0, -1.0);
    }
    let s = sqrt(disc);
    return vec2<f32>(-b - s, -b + s);
}

fn cloud_interval(ro: vec3<f32>, rd: vec3<f32>, shell: vec2<f32>) -> vec2<f32> {
    let outer = sphere_hits(ro, rd, shell.x + shell.y);
    if (outer.y < outer.x || outer.y < 0.0) {
        return vec2<f32>(0.0);
    }
    var start = max(outer.x, 0.0);
    var end = max(outer.y, 0.0);
    let inner = sphere_hits(ro, rd, shell.x);
    if (length(ro) < shell.x) {
        start = max(inner.y, 0.0);
    } else if (inner.y >= inner.x && inner.x > 0.0) {
        end = min(end, inner.x);
    }
    let r = g.cam_pos.w;
    let ground = sphere_hits(ro, rd, max(r - 40.0, 0.75 * r));
    if (ground.y >= ground.x && ground.x > 0.0) {
        end = min(end, ground.x);
    }
    return vec2<f32>(start, max(start, end));
}

fn sun_cloud_transmission(ro: vec3<f32>) -> f32 {
    let sun = g.sun_dir.xyz;
    var optical = 0.0;
    let low = cloud_interval(ro, sun, g.cloud.xy);
    let low_len = min(low.y - low.x, 8.0 * g.cloud.y);
    if (low_len > 0.0) {
        let st = low_len / 8.0;
        for (var i = 0; i < 8; i++) {
            let p = ro + sun * (low.x + (f32(i) + 0.5) * st);
            optical += cloud_density_lite(p, cloud_weather_at(p)) * st * 0.6 * CLOUD_SIGMA / g.cloud.y;
        }
    }
    let shell = high_cloud_shell();
    let high = cloud_interval(ro, sun, shell);
    let high_len = min(high.y - high.x, 12.0 * shell.y);
    if (high_len > 0.0) {
        let st = high_len / 4.0;
        for (var i = 0; i < 4; i++) {
            let p = ro + sun * (high.x + (f32(i) + 0.5) * st);
            optical += high_cloud_density(p) * st * 1.8 / shell.y;
        }
    }
    return exp(-optical);
}

fn cloud_shadow(wp: vec3<f32>) -> f32 {
    let strength = g.sun_col.a;
    let sun = g.sun_dir.xyz;
    let day = smoothstep(0.0, 0.15, dot(sun, normalize(wp)));
    if (day <= 0.0 || strength <= 0.001) {
        return 1.0;
    }
    let seg = cloud_interval(wp, sun, g.cloud.xy);
    let len = seg.y - seg.x;
    var sum = 0.0;
    if (len > 0.0) {
        for (var i = 0; i < 3; i++) {
            let p = wp + sun * (seg.x + (f32(i) + 0.5) / 3.0 * len);
            sum += cloud_density_lite(p, cloud_weather_at(p));
        }
    }
    let trans = exp(sum * (len / 3.0) * (-0.6 * CLOUD_SIGMA / g.cloud.y));
    return (trans * strength + 1.0 - strength) * day + 1.0 - day;
}

// ---- Distance haze and desert air -------------------------------------------

fn camera_sun_up() -> f32 {
    return smoothstep(-0.12, 0.22, dot(g.sun_dir.xyz, normalize(g.cam_pos.xyz)));
}

fn haze_color(view: vec3<f32>) -> vec3<f32> {
    if (g.mist2.w > 0.0) {
        return bezoek_nevel_kleur(view);
    }
    let sun_up = camera_sun_up();
    let sunward = smoothstep(0.55, 1.0, dot(view, g.sun_dir.xyz)) * sun_up * 0.55;
    return mix(vec3<f32>(0.055, 0.07, 0.11),
               mix(vec3<f32>(0.72, 0.80, 0.90), vec3<f32>(0.96, 0.88, 0.76), sunward), sun_up);
}

fn haze_cover(wp: vec3<f32>, dist: f32) -> f32 {
    if (g.mist2.w > 0.0) {
        return bezoek_nevel_dekking(wp, dist);
    }
    let r = g.cam_pos.w;
    let altitude = max((length(g.cam_pos.xyz) + length(wp)) * 0.5 - r, 0.0);
    let thin = exp(-altitude / 90.0);
    let x = max(dist - 28.0, 0.0) / 202.0;
    return clamp((1.0 - exp(-x * x)) * thin * g.sky.a, 0.0, 1.0);
}

fn apply_haze(col: vec3<f32>, wp: vec3<f32>) -> vec3<f32> {
    let to = wp - g.cam_pos.xyz;
    let dist = length(to);
    let view = to / max(dist, 0.0001);
    return apply_nevel(mix(desert_haze(col, wp, dist, view), haze_color(view), haze_cover(wp, dist)), dist);
}

fn desert_air_at(p: vec3<f32>) -> f32 {
    let n = normalize(p);
    return smoothstep(0.5446, 0.8473, dot(n, DESERT_DIR)) * (1.0 - smoothstep(0.5, 0.82, n.y));
}

fn desert_dust_color(view: vec3<f32>) -> vec3<f32> {
    let sun_up = camera_sun_up();
    let sunward = smoothstep(0.4, 1.0, dot(view, g.sun_dir.xyz)) * sun_up;
    return mix(vec3<f32>(0.045, 0.040, 0.042),
               mix(vec3<f32>(0.84, 0.64, 0.43), vec3<f32>(0.98, 0.80, 0.58), 0.6 * sunward), sun_up);
}

fn desert_haze(col: vec3<f32>, wp: vec3<f32>, dist: f32, view: vec3<f32>) -> vec3<f32> {
    if (g.desert_air.y < 0.5 || g.mist2.w > 0.0 || g.sky.a <= 0.0) {
        return col;
    }
    let cam = g.cam_pos.xyz;
    let path = (g.desert_air.x + 2.0 * desert_air_at((cam + wp) * 0.5) + desert_air_at(wp)) / 4.0;
    if (path < 0.002) {
        return col;
    }
    let r = g.cam_pos.w;
    let mean_height = max((length(cam) + length(wp)) * 0.5 - r, 0.0);
    let thin = exp(-mean_height / 70.0);
    let x = max(dist - 12.0, 0.0) / 150.0;
    let far = (1.0 - exp(-x * x)) * 0.72 * thin * path;
    let pan = smoothstep(1.0, -7.0, length(wp) - length(g.focus.xyz)) * smoothstep(8.0, 45.0, dist) *
              desert_air_at(wp) * 0.28;
    let cover = clamp((far + pan) * min(g.sky.a, 1.0), 0.0, 0.85);
    let lum = dot(col, vec3<f32>(0.2126, 0.7152, 0.0722));
    let greyed = mix(col, vec3<f32>(lum), 0.6 * cover);
    return mix(greyed, desert_dust_color(view), cover);
}

fn desert_sky(col: vec3<f32>, rd: vec3<f32>) -> vec3<f32> {
    if (g.desert_air.y < 0.5 || g.mist2.w > 0.0 || g.sky.a <= 0.0) {
        return col;
    }
    let up = normalize(g.cam_pos.xyz);
    let low = 1.0 - clamp(dot(rd, up), 0.0, 1.0);
    let flat_rd = rd - up * dot(rd, up);
    let horizontal = flat_rd / max(length(flat_rd), 0.0001);
    let toward = desert_air_at(g.cam_pos.xyz + 250.0 * horizontal);
    let air = max(g.desert_air.x, 0.8 * toward);
    let band = pow(low, 5.0) * air * camera_sun_up() * 0.55 * min(g.sky.a, 1.0);
    return mix(col, desert_dust_color(rd), band);
}

fn apply_nevel(col: vec3<f32>, dist: f32) -> vec3<f32> {
    if (g.nevel.w <= 0.0) {
        return col;
    }
    let f = (1.0 - exp(-dist * g.nevel.w)) * g.nevel2.x;
    return mix(col, g.nevel.rgb, f);
}

// ---- Ground mist ------------------------------------------------------------

fn mist_density(p: vec3<f32>) -> f32 {
    let amount = g.mist.z;
    let h = max((length(p) - g.mist.x) / g.mist.y, 0.0);
    let profile = exp(-2.6 * h) * (1.0 - smoothstep(0.62, 1.0, h));
    let drift = g.sun_dir.w * vec3<f32>(0.55, 0.08, -0.35);
    let q = (p + drift) / g.mist2.x;
    let n = 0.72 * textureSampleLevel(cloud_base, samp3, q, 0.0).r +
            0.28 * textureSampleLevel(cloud_base, samp3, 3.7 * q + 0.6 * drift, 0.0).g;
    let banks = clamp((n - mix(0.58, 0.42, amount)) * 5.0, 0.0, 1.0);
    return profile * banks * (0.6 * amount + 0.4);
}

// (in-scattered light, transmittance)
fn mist_march(ro: vec3<f32>, p: vec3<f32>, jitter: f32) -> vec4<f32> {
    let amount = g.mist.z;
    if (amount <= 0.002) {
        return vec4<f32>(0.0, 0.0, 0.0, 1.0);
    }
    let seg = p - ro;
    let total = length(seg);
    if (total <= 0.0) {
        return vec4<f32>(0.0, 0.0, 0.0, 1.0);
    }
    let rd = seg / total;
    let hits = sphere_hits(ro, rd, g.mist.x + g.mist.y);
    if (hits.y < hits.x || hits.y < 0.0) {
        return vec4<f32>(0.0, 0.0, 0.0, 1.0);
    }
    let start = max(hits.x, 0.0);
    let end = min(hits.y, total);
    if (end <= start) {
        return vec4<f32>(0.0, 0.0, 0.0, 1.0);
    }
    let steps = max(i32(g.mist2.y), 2);
    let st = (end - start) / f32(steps);
    let sun = g.sun_dir.xyz;
    let c = dot(rd, sun);
    let gg = 0.55;
    let phase = (1.0 - gg * gg) / pow(max(1.0 + gg * gg - 2.0 * gg * c, 0.0001), 1.5) / 1.5;
    let cloud_light = cloud_shadow(ro + rd * (start + end) * 0.5);
    let overcast = g.weather.w;
    var light = vec3<f32>(0.0);
    var trans = 1.0;
    for (var i = 0; i < steps; i++) {
        if (trans < 0.02) {
            break;
        }
        let t = start + (f32(i) + jitter) * st;
        let q = ro + rd * t;
        let d = mist_density(q);
        if (d <= 0.0005) {
            continue;
        }
        let up = normalize(q);
        let daylight = smoothstep(-0.1, 0.2, dot(up, sun));
        let ambient = mix(vec3<f32>(0.05, 0.07, 0.13), vec3<f32>(0.50, 0.58, 0.70), daylight);
        let sunlight = g.sun_col.rgb * phase * (1.0 - 0.45 * d) * daylight * 0.62 * volume_sun_shadow(q) *
                       cloud_light * (1.0 - 0.65 * overcast);
        let absorb = 1.0 - exp(-d * g.mist.w * st);
        light += (ambient + sunlight) * trans * absorb;
        trans *= 1.0 - absorb;
    }
    return vec4<f32>(light, trans);
}

fn apply_mist(col: vec3<f32>, wp: vec3<f32>, dither: f32) -> vec3<f32> {
    let m = mist_march(g.cam_pos.xyz, wp, dither);
    return col * m.w + m.xyz;
}

// ---- Screen-door cut-outs ---------------------------------------------------

fn zicht_weg(wp: vec3<f32>, frag: vec2<f32>) -> bool {
    if (g.zicht.w <= 0.0) {
        return false;
    }
    let lens = g.cam_pos.xyz;
    let axis = g.zicht.xyz - lens;
    let len = length(axis);
    if (len < 0.5) {
        return false;
    }
    let dir = axis / len;
    let t = dot(wp - lens, dir) / len;
    if (!(t > 0.0 && t < 0.92)) {
        return false;
    }
    let radius = g.zicht.w * mix(0.55, 1.0, smoothstep(0.0, 0.35, t)) * (1.0 - smoothstep(0.7, 0.92, t));
    let d = length(wp - (lens + dir * t * len));
    if (d >= radius) {
        return false;
    }
    let coverage = 0.72 * (1.0 - smoothstep(0.6, 1.0, d / radius));
    return ign(frag) < coverage;
}

fn ondergrond_weg(wp: vec3<f32>, frag: vec2<f32>) -> bool {
    let r = g.ondergrond.w;
    if (r < 0.0) {
        return dot(wp, g.ondergrond.xyz) <= -180.0;
    }
    if (r == 0.0) {
        return false;
    }
    let d = distance(wp, g.ondergrond.xyz);
    let coverage = 0.1 + 0.9 * smoothstep(0.7 * r, r, d);
    return ign(frag) > coverage;
}

// ---- Sky dome ---------------------------------------------------------------

fn stars(rd: vec3<f32>) -> f32 {
    let cell = floor(160.0 * rd);
    let h = hash3(cell);
    let c = hash3(cell + 17.0);
    let jitter = vec3<f32>(hash3(cell + 3.1), hash3(cell + 5.7), hash3(cell + 9.3)) - 0.5;
    let centre = (cell + 0.5 + 0.8 * jitter) / 160.0;
    let bright = step(0.985, h) * (1.0 - smoothstep(0.0, 0.35, 160.0 * length(rd - centre)));
    return bright * (0.5 + 0.5 * c);
}

fn night_sky(rd: vec3<f32>, elev: f32) -> vec3<f32> {
    let time = g.sun_dir.w;
    let gradient = mix(vec3<f32>(0.032, 0.016, 0.058), vec3<f32>(0.004, 0.008, 0.030), smoothstep(0.0, 0.55, elev));
    let off = dot(rd, normalize(vec3<f32>(0.30, 0.55, 0.78)));
    let band = exp(-20.0 * off * off);
    let body = 0.45 + 0.55 * fbm2(6.0 * rd);
    let lanes = smoothstep(0.15, 0.6, vnoise(16.0 * rd + 4.0)) * exp(-90.0 * off * off);
    let mw = band * body * (1.0 - 0.75 * lanes);
    let colour = mix(vec3<f32>(0.11, 0.06, 0.20), vec3<f32>(0.05, 0.13, 0.20), 0.5 + 0.5 * vnoise(3.0 * rd));
    let twinkle = 0.75 + 0.25 * sin(2.3 * time + 40.0 * hash3(floor(160.0 * rd)));
    let s = stars(rd) * (1.0 + 1.8 * band) * twinkle + 0.6 * band * stars(1.7 * rd + 0.3);
    let md = dot(rd, moon_dir());
    var disc = 0.0;
    if (g.hemel[0].w == 0.0) {
        disc = smoothstep(0.99950, 0.99972, md) * (1.25 + 0.35 * vnoise(900.0 * rd));
    }
    let mdp = max(md, 0.0);
    let halo = (pow(mdp, 700.0) * 0.35 + pow(mdp, 40.0) * 0.035) * moon_full();
    return gradient + 0.85 * colour * mw + vec3<f32>(0.9, 0.92, 1.0) * s + vec3<f32>(0.92, 0.95, 1.05) * disc +
           vec3<f32>(0.45, 0.55, 0.85) * halo;
}

fn sky_body(rd: vec3<f32>, k: i32) -> vec4<f32> {
    let pd = g.hemel[2 * k];
    let r = pd.w;
    if (r <= 0.0) {
        return vec4<f32>(0.0);
    }
    let c = dot(rd, pd.xyz);
    if (c < cos(1.02 * r)) {
        return vec4<f32>(0.0);
    }
    let light = g.hemel[2 * k + 1].xyz;
    let q = (rd - pd.xyz * c) / sin(r);
    let ql = length(q);
    let edge = 1.0 - smoothstep(0.92, 1.0, ql);
    let n = normalize(q - pd.xyz * sqrt(max(1.0 - ql * ql, 0.0)));
    let lit = max(dot(n, light), 0.0);
    var e2 = cross(pd.xyz, light);
    if (length(e2) < 0.0001) {
        e2 = cross(pd.xyz, vec3<f32>(0.0, 1.0, 0.0));
    }
    e2 = normalize(e2);
    let e3 = cross(e2, pd.xyz);
    let local = vec3<f32>(dot(n, e2), dot(n, e3), dot(n, pd.xyz));
    var colour: vec3<f32>;
    if (k == 0) {
        let mare = smoothstep(0.5, 0.65, fbm2(2.5 * local + vec3<f32>(5.0, 1.0, 9.0)));
        let craters = 0.18 * vnoise(22.0 * local);
        let albedo = vec3<f32>(0.92, 0.95, 1.05) * (1.1 - 0.35 * mare - craters);
        colour = 1.25 * albedo * lit + 0.01 * albedo;
    } else {
        let land = smoothstep(0.45, 0.6, fbm2(3.0 * local + vec3<f32>(11.0, 3.0, 7.0)));
        let albedo = mix(vec3<f32>(0.20, 0.34, 0.46), vec3<f32>(0.52, 0.46, 0.38), land);
        let rr = 1.0 - sqrt(max(1.0 - ql * ql, 0.0));
        let rim = rr * rr * rr * lit;
        colour = 1.3 * albedo * lit + 0.6 * vec3<f32>(0.35, 0.55, 0.9) * rim + 0.012 * albedo;
    }
    return vec4<f32>(colour, edge);
}

fn sky_bodies(rd: vec3<f32>) -> vec4<f32> {
    var colour = vec3<f32>(0.0);
    var coverage = 0.0;
    for (var k = 3; k >= 0; k--) {
        let b = sky_body(rd, k);
        colour = mix(colour, b.rgb, b.a);
        coverage = max(coverage, b.a);
    }
    return vec4<f32>(colour, coverage);
}

fn sky_color(rd: vec3<f32>) -> vec3<f32> {
    let cam = g.cam_pos.xyz;
    let up = normalize(cam);
    let r = g.cam_pos.w;
    let ratio = min((r - 20.0) / length(cam), 1.0);
    let dip = sqrt(max(1.0 - ratio * ratio, 0.0));
    let elev = clamp((dot(rd, up) + dip) / (1.0 + dip), 0.0, 1.0);
    let sky_day = g.params.y;
    let sky_dusk = g.params.z;
    let base = mix(g.horizon.rgb, g.zenith.rgb, pow(elev, 0.55));
    let sun = g.sun_dir.xyz;
    let band = pow(1.0 - elev, 2.4) * (0.75 * pow(max(dot(rd, sun), 0.0), 1.4) + 0.25) * sky_dusk;
    var col = mix(base, g.dusk.rgb, 0.9 * clamp(band, 0.0, 1.0));
    let gg = 0.76;
    let c = dot(rd, sun);
    let hg = (1.0 - gg * gg) / (4.0 * 3.14159265 * pow(max(1.0 + gg * gg - 2.0 * gg * c, 0.0001), 1.5));
    let air_mass = 1.0 / max(elev, 0.06);
    col += g.sun_col.rgb * hg * (1.0 - exp(-0.28 * air_mass * (0.35 + 0.9 * g.sky.a))) * 0.55 * sky_day;
    let star_night = 1.0 - smoothstep(-0.18, -0.04, g.params.w);
    let bodies = sky_bodies(rd);
    var space = mix(night_sky(rd, elev) * mix(0.35, 1.0, star_night), bodies.rgb, bodies.a);
    space = apply_nevel(space, 1e6);
    let alpha = clamp(sky_day * (0.1 * elev + 0.9), 0.0, 1.0);
    return mix(space, col, alpha) + 0.45 * bodies.rgb * bodies.a * alpha;
}

// ---- Visited planets --------------------------------------------------------

fn bezoek_nevel_kleur(view: vec3<f32>) -> vec3<f32> {
    let sun_up = camera_sun_up();
    let sunward = smoothstep(0.6, 1.0, dot(view, g.sun_dir.xyz)) * sun_up * 0.45;
    var day = mix(vec3<f32>(0.50, 0.64, 0.84), vec3<f32>(0.92, 0.86, 0.78), sunward);
    day = mix(day, vec3<f32>(0.90, 0.58, 0.48), 0.35 * g.params.z);
    day = mix(day, vec3<f32>(0.52, 0.56, 0.60), 0.6 * g.weather.w);
    return mix(vec3<f32>(0.030, 0.045, 0.085), day, sun_up);
}

fn bezoek_nevel_dekking(wp: vec3<f32>, dist: f32) -> f32 {
    let r = g.cam_pos.w;
    let altitude = max((length(g.cam_pos.xyz) + length(wp)) * 0.5 - r, 0.0);
    let thin = exp(-altitude / 340.0);
    let x = max(dist - 60.0, 0.0) / g.mist2.w;
    return clamp((1.0 - exp(-x)) * thin * g.sky.a, 0.0, 1.0);
}

fn bezoek_nachtlicht(wp: vec3<f32>, n: vec3<f32>) -> vec3<f32> {
    let up = bol_up(wp);
    let m = moon_dir();
    let up_m = smoothstep(-0.05, 0.25, dot(m, up));
    let direct = max(dot(n, m), 0.0) * 0.8 * up_m * mix(0.3, 1.0, moon_full());
    var light = MOON_LIGHT * (direct + 0.2);
    let pd = g.hemel[2];
    if (pd.w != 0.0) {
        let up_p = smoothstep(-0.05, 0.2, dot(pd.xyz, up));
        let size = clamp(abs(pd.w) / 0.08, 0.15, 1.0);
        let shine = (0.85 * max(dot(n, pd.xyz), 0.0) + 0.15) * up_p * g.hemel[3].w * size;
        light += BEZOEK_PLANEET_LICHT * shine * g.horizon.w * 1.6;
    }
    return light * night_at(wp);
}

fn bezoek_poollicht(rd: vec3<f32>) -> vec3<f32> {
    let k = g.zenith.w;
    if (k <= 0.001) {
        return vec3<f32>(0.0);
    }
    let cam = g.cam_pos.xyz;
    let up = normalize(cam);
    let time = g.sun_dir.w;
    let night = 1.0 - smoothstep(-0.16, -0.02, g.params.w);
    let rise = smoothstep(-0.04, 0.14, dot(rd, up));
    var sum = vec3<f32>(0.0);
    for (var i = 0; i < 6; i++) {
        let f = f32(i) / 5.0;
        let hits = sphere_hits(cam, rd, g.cam_pos.w + 700.0 + 700.0 * f);
        if (hits.y < 0.0) {
            continue;
        }
        let n = normalize(cam + rd * hits.y);
        let nh = normalize(n.xz + vec2<f32>(1e-6, 0.0));
        let wave = 0.07 * vnoise(vec3<f32>(nh * 2.2, 0.015 * time));
        let e = (abs(n.y) - 0.62 - wave) / 0.075;
        let band = exp(-e * e);
        let rays = 0.5 + 0.5 * vnoise(vec3<f32>(55.0 * nh + 40.0 * wave, 0.06 * time));
        let curtain = 0.25 + 0.75 * smoothstep(0.35, 0.85, rays);
        let colour = mix(vec3<f32>(0.08, 0.95, 0.42), vec3<f32>(0.55, 0.18, 0.90), smoothstep(0.3, 1.0, f));
        sum += colour * band * curtain * (1.0 - 0.55 * f);
    }
    return sum * 0.16 * k * night * rise * (1.0 - 0.9 * g.weather.w);
}

// ---- Relief tools (uniform control flow only) --------------------------------

fn deriv_frame(wp: vec3<f32>, n: vec3<f32>, uv: vec2<f32>) -> DerivFrame {
    let gx = dpdx(uv);
    let gy = dpdy(uv);
    let q0 = dpdx(wp);
    let q1 = dpdy(wp);
    let a = cross(q1, n);
    let b = cross(n, q0);
    let det = dot(q0, a);
    let inv = sign(det) / max(abs(det), 1e-12);
    return DerivFrame((a * gx.x + b * gy.x) * inv, (a * gx.y + b * gy.y) * inv, gx, gy);
}

fn pom_steps(lo: f32, hi: f32, vn: f32) -> f32 {
    return floor(mix(hi, lo, clamp(vn, 0.0, 1.0)) + 0.5);
}

fn pom_march(t: texture_2d<f32>, s: sampler, uv0: vec2<f32>, gx: vec2<f32>, gy: vec2<f32>,
             ray: vec2<f32>, steps: f32) -> vec2<f32> {
    let n = i32(clamp(steps, 1.0, 64.0));
    var prev_uv = uv0;
    var prev_gap = 1.0 - textureSampleGrad(t, s, uv0, gx, gy).a;
    var uv = uv0;
    for (var k = 0; k < n; k++) {
        let layer = f32(k + 1) / f32(n);
        uv = uv0 + ray * layer;
        let gap = 1.0 - textureSampleGrad(t, s, uv, gx, gy).a - layer;
        if (gap <= 0.0) {
            return mix(prev_uv, uv, clamp(prev_gap / (prev_gap - gap), 0.0, 1.0));
        }
        prev_uv = uv;
        prev_gap = gap;
    }
    return uv;
}

fn pom_march_array(t: texture_2d_array<f32>, s: sampler, layer: i32, uv0: vec2<f32>, gx: vec2<f32>,
                   gy: vec2<f32>, ray: vec2<f32>, steps: f32) -> vec2<f32> {
    let n = i32(clamp(steps, 1.0, 64.0));
    var prev_uv = uv0;
    var prev_gap = 1.0 - textureSampleGrad(t, s, uv0, layer, gx, gy).a;
    var uv = uv0;
    for (var k = 0; k < n; k++) {
        let depth = f32(k + 1) / f32(n);
        uv = uv0 + ray * depth;
        let gap = 1.0 - textureSampleGrad(t, s, uv, layer, gx, gy).a - depth;
        if (gap <= 0.0) {
            return mix(prev_uv, uv, clamp(prev_gap / (prev_gap - gap), 0.0, 1.0));
        }
        prev_uv = uv;
        prev_gap = gap;
    }
    return uv;
}

fn pom_normal(t: texture_2d<f32>, s: sampler, uv: vec2<f32>, frame: DerivFrame, nb: vec3<f32>,
              depth: f32) -> vec3<f32> {
    let size = vec2<f32>(textureDimensions(t));
    let e = 1.5 / size;
    let du = textureSampleGrad(t, s, uv + vec2<f32>(e.x, 0.0), frame.gx, frame.gy).a -
             textureSampleGrad(t, s, uv - vec2<f32>(e.x, 0.0), frame.gx, frame.gy).a;
    let dv = textureSampleGrad(t, s, uv + vec2<f32>(0.0, e.y), frame.gx, frame.gy).a -
             textureSampleGrad(t, s, uv - vec2<f32>(0.0, e.y), frame.gx, frame.gy).a;
    return normalize(nb - (frame.gu * du / (2.0 * e.x) + frame.gv * dv / (2.0 * e.y)) * depth);
}

// The light ray of the relief self-shadow: (uv step per sample, n·sun,
// height step per sample).
fn pom_shadow_ray(h: f32, frame: DerivFrame, nb: vec3<f32>, depth: f32, sun: vec3<f32>, steps: i32) -> vec4<f32> {
    let ns = dot(nb, sun);
    let reach = (1.0 - h) * depth / max(ns, 1e-4);
    let lt = vec2<f32>(dot(frame.gu, sun), dot(frame.gv, sun));
    return vec4<f32>(lt * reach / f32(max(steps, 1)), ns, ns * reach / f32(max(steps, 1)) / depth);
}

// Light left after sample k of height `height` (starting from `lit`).
fn pom_shadow_lit(lit: f32, height: f32, h: f32, ray: vec4<f32>, k: i32) -> f32 {
    return min(lit, 1.0 - clamp(3.0 * (height - h - ray.w * f32(k)), 0.0, 0.65));
}

fn pom_self_shadow(t: texture_2d<f32>, s: sampler, uv: vec2<f32>, h: f32, frame: DerivFrame, nb: vec3<f32>,
                   depth: f32, sun: vec3<f32>, steps: i32) -> f32 {
    let ray = pom_shadow_ray(h, frame, nb, depth, sun, steps);
    var lit = 1.0;
    for (var k = 1; k <= steps && ray.z > 0.05; k++) {
        lit = pom_shadow_lit(lit, textureSampleGrad(t, s, uv + ray.xy * f32(k), frame.gx, frame.gy).a, h, ray, k);
    }
    return lit;
}

fn pom_self_shadow_array(t: texture_2d_array<f32>, s: sampler, layer: i32, uv: vec2<f32>, h: f32,
                         frame: DerivFrame, nb: vec3<f32>, depth: f32, sun: vec3<f32>, steps: i32) -> f32 {
    let ray = pom_shadow_ray(h, frame, nb, depth, sun, steps);
    var lit = 1.0;
    for (var k = 1; k <= steps && ray.z > 0.05; k++) {
        let height = textureSampleGrad(t, s, uv + ray.xy * f32(k), layer, frame.gx, frame.gy).a;
        lit = pom_shadow_lit(lit, height, h, ray, k);
    }
    return lit;
}

// ---- Grass bending ----------------------------------------------------------

// (offset xyz, colour lift w) of a grass blade at `foot` by everything that
// moves through it. The simulation's grass push follows the same rule.
fn pusher_bend(foot: vec3<f32>, up: vec3<f32>, blade_h: f32, hw: f32, amt: f32) -> vec4<f32> {
    var bend = vec3<f32>(0.0);
    var flatten = 0.0;
    var lift = 0.0;
    let time = g.sun_dir.w;
    for (var i = 0; i < 16; i++) {
        let pusher = g.pushers[i];
        let r = pusher.w;
        if (r <= 0.0) {
            continue;
        }
        var rel = foot - pusher.xyz;
        rel = rel - up * dot(rel, up);
        let dl = length(rel);
        let radial = rel / max(dl, 0.0001);
        let press = pow(clamp(1.0 - dl / (r + 0.9), 0.0, 1.0), 1.5);
        bend += radial * 0.55 * press;
        if (dl < 0.6 * r) {
            flatten = max(flatten, press);
        }
        var vel = g.pusher_vel[i].xyz;
        vel = vel - up * dot(vel, up);
        let speed = length(vel);
        if (speed > 0.05) {
            let dir = vel / speed;
            var fast = 1.0;
            if (speed > 5.0) {
                fast = 1.6;
            }
            let len = 2.5 * fast;
            let width = (r + 0.6) * fast;
            let behind = -dot(rel, dir);
            let lateral = length(rel + dir * behind);
            if (behind > 0.0 && behind < len && lateral < width) {
                let w = (1.0 - behind / len) * (1.0 - lateral / width);
                let osc = 1.0 + 0.55 * sin(8.0 * time - 2.0 * behind) * exp(-1.1 * behind);
                bend += dir * 0.5 * w * osc;
                if (speed > 5.0) {
                    lift = max(lift, 0.15 * w);
                }
            }
        }
    }
    let bl = length(bend);
    if (bl > 1.0) {
        bend = bend / bl;
    }
    let offset = (0.62 * bend - up * 0.55 * flatten * blade_h) * hw * amt;
    return vec4<f32>(offset, lift * amt);
}
