// How surfaces answer weather and water: exposure to the sky through the
// rain map, the fog of rain, snow and sand, snow on up-facing surfaces, the
// wet film and its highlights, the wet city (films, puddles, rain ripples,
// lamp streaks, the reflection marker), lighting under water (sea floor,
// caustics, deep glow) and the pressure rings blown on water.
//
// The reflection marker in the alpha of the HDR image: 1 nothing to
// reflect; [0, 0.25) temple ice; [0.25, 1) a wet surface of mirror strength
// (1 - a) / 0.75.

const GLARE_LAMPS = 16u;
const UW_SIGMA = vec3<f32>(0.25, 0.058, 0.066);
const UW_SIGMA_DOWN = vec3<f32>(0.14, 0.045, 0.040);
const UW_FOG_DAY = vec3<f32>(0.030, 0.165, 0.215);
const UW_FOG_NIGHT = vec3<f32>(0.0035, 0.0055, 0.019);
const UW_CAUSTIC_STRENGTH = 1.0;
const UW_CAUSTIC_DEPTH = 12.0;
const UW_CAUSTIC_SCALE = 4.0;
const OCEAN_DIR = vec3<f32>(-0.5542001, -0.1007637, -0.8262620);
const OCEAN_CAP_COS = 0.2190067;

// ---- Exposure to the sky -------------------------------------------------------

fn rain_clip(wp: vec3<f32>) -> vec3<f32> {
    let c = g.rain_vp * vec4<f32>(wp, 1.0);
    return vec3<f32>(c.xy * vec2<f32>(0.5, -0.5) + 0.5, c.z);
}

// 1 open sky above, 0 sheltered; 0 outside the map.
fn rain_exposure(wp: vec3<f32>, bias_m: f32) -> f32 {
    let q = rain_clip(wp);
    if (!(all(q.xy >= vec2<f32>(0.0)) && all(q.xy <= vec2<f32>(1.0)) && q.z >= 0.0 && q.z <= 1.0)) {
        return 0.0;
    }
    return textureSampleCompareLevel(rain_map, shadow_samp, q.xy, q.z - bias_m / 200.0);
}

// As rain_exposure, but open sky outside the map (±48 m around the camera).
fn rain_open(wp: vec3<f32>, bias_m: f32) -> f32 {
    let q = rain_clip(wp);
    let edge = min(min(q.x, q.y), min(1.0 - q.x, 1.0 - q.y));
    let inside = smoothstep(0.0, 0.08, edge) * step(0.0, q.z) * step(q.z, 1.0);
    let lit = textureSampleCompareLevel(rain_map, shadow_samp, clamp(q.xy, vec2<f32>(0.0), vec2<f32>(1.0)),
                                        clamp(q.z, 0.0, 1.0) - bias_m / 200.0);
    return mix(1.0, lit, inside);
}

// ---- Weather on surfaces ------------------------------------------------------

fn weather_fog(col: vec3<f32>, wp: vec3<f32>) -> vec3<f32> {
    if (g.climate.w < 0.00001) {
        return col;
    }
    let day = smoothstep(-0.15, 0.1, g.params.w);
    let rain_tint = mix(vec3<f32>(0.025, 0.035, 0.055), vec3<f32>(0.28, 0.34, 0.40), day);
    let snow_tint = mix(vec3<f32>(0.065, 0.085, 0.12), vec3<f32>(0.64, 0.71, 0.78), day);
    let sand_tint = mix(vec3<f32>(0.055, 0.032, 0.016), vec3<f32>(0.46, 0.28, 0.115), day);
    let rain = g.weather.x;
    let snow = g.climate.x;
    let dust = g.climate.y;
    let tint = (rain_tint * rain + snow_tint * snow + sand_tint * dust) / max(rain + snow + dust, 0.0001) +
               BOLT_COLOR * g.bolt2.x * 0.45;
    let to = wp - g.cam_pos.xyz;
    let dist = length(to);
    var exposure = 1.0;
    if (snow + dust > 0.01) {
        // A sheltered room stays clear while the storm shows through its door.
        let way = to / max(dist, 0.0001) * min(dist, 32.0);
        exposure = (rain_exposure(g.cam_pos.xyz + way * 0.20, 0.02) + rain_exposure(g.cam_pos.xyz + way * 0.55, 0.02) +
                    rain_exposure(g.cam_pos.xyz + way * 0.90, 0.02)) / 3.0;
    }
    let amount = 1.0 - exp(-dist * g.climate.w * exposure);
    return mix(col, tint, amount);
}

fn surface_snow(base: vec3<f32>, wp: vec3<f32>, normal: vec3<f32>, foliage: f32) -> vec3<f32> {
    if (g.climate.z < 0.001) {
        return base;
    }
    let upward = smoothstep(0.25, 0.85, dot(normalize(normal), normalize(wp)));
    let breakup = smoothstep(0.0, 0.8, g.climate.z + 0.20 * vnoise(wp * 2.4));
    let coverage = upward * breakup * rain_exposure(wp, 0.16) * mix(1.0, 0.55, foliage);
    return mix(base, vec3<f32>(0.72, 0.79, 0.85), coverage);
}

// A conservative water film that keeps the surface non-metallic.
fn wet_response(lit: vec3<f32>, wp: vec3<f32>, normal: vec3<f32>, amount: f32) -> vec3<f32> {
    if (amount < 0.001) {
        return lit;
    }
    let n = normalize(normal);
    let up = normalize(wp);
    let incoming = normalize(18.0 * up - 7.0 * g.wind.xyz * g.weather.z);
    let exposure = rain_open(wp, 0.16) * (0.25 + 0.75 * max(dot(n, incoming), 0.0));
    let wet = amount * exposure;
    let v = normalize(g.cam_pos.xyz - wp);
    let f = 0.02 + 0.98 * pow(1.0 - max(dot(n, v), 0.0), 5.0);
    let sun = g.sun_dir.xyz;
    let h = normalize(sun + v);
    let glint = pow(max(dot(n, h), 0.0), 96.0) * max(dot(n, sun), 0.0) * sun_up_at(wp) * (1.0 - 0.8 * g.weather.w);
    let sky_reflection = g.sky.rgb * (0.45 + 0.55 * max(dot(reflect(-v, n), up), 0.0));
    return lit * (1.0 - 0.20 * wet) + wet * (0.7 * sky_reflection * f + 0.35 * g.sun_col.rgb * glint);
}

// ---- Wet city -------------------------------------------------------------------

fn wet_mark(m: f32) -> f32 {
    if (m < 0.02) {
        return 1.0;
    }
    return 1.0 - 0.75 * clamp(m, 0.0, 1.0);
}

fn wet_mark_strength(a: f32) -> f32 {
    return clamp((1.0 - a) / 0.75, 0.0, 1.0);
}

// A thin film mirrors weakly and blurrily, a puddle strongly and sharply.
fn wet_roughness(m: f32) -> f32 {
    return mix(0.22, 0.02, smoothstep(0.20, 0.90, m));
}

// Two fixed world axes in the ground plane.
fn wet_axes(up: vec3<f32>) -> mat2x3<f32> {
    let a = abs(up);
    if (a.y >= a.x && a.y >= a.z) {
        return mat2x3<f32>(vec3<f32>(1.0, 0.0, 0.0), vec3<f32>(0.0, 0.0, 1.0));
    }
    if (a.x >= a.z) {
        return mat2x3<f32>(vec3<f32>(0.0, 0.0, 1.0), vec3<f32>(0.0, 1.0, 0.0));
    }
    return mat2x3<f32>(vec3<f32>(1.0, 0.0, 0.0), vec3<f32>(0.0, 1.0, 0.0));
}

// One layer of raindrop rings on a grid of cells: the slope vector.
fn ripple_layer(p: vec2<f32>, t: f32, cell: f32, density: f32, seed: f32) -> vec2<f32> {
    let c = floor(p / cell);
    let h = hash3(vec3<f32>(c, seed));
    if (h > density) {
        return vec2<f32>(0.0);
    }
    let centre = (c + 0.25 + 0.5 * vec2<f32>(hash3(vec3<f32>(c, seed + 1.0)), hash3(vec3<f32>(c, seed + 2.0)))) * cell;
    let phase = fract(t * (0.9 + 0.6 * h) + hash3(vec3<f32>(c, seed + 3.0)));
    let d = p - centre;
    let r = length(d);
    let front = phase * cell * 0.5;
    let x = (r - front) * 42.0;
    let envelope = exp(-0.08 * x * x) * (1.0 - phase) * (1.0 - phase);
    let slope = cos(x) * envelope * 42.0 * 0.0022;
    return d / max(r, 1e-4) * slope;
}

fn rain_ripples(wp: vec3<f32>, up: vec3<f32>, rain: f32) -> vec3<f32> {
    if (rain < 0.01) {
        return vec3<f32>(0.0);
    }
    let axes = wet_axes(up);
    let p = vec2<f32>(dot(wp, axes[0]), dot(wp, axes[1]));
    let density = clamp(1.3 * rain, 0.0, 0.95);
    let t = g.sun_dir.w;
    let s = ripple_layer(p, t, 0.42, density, 11.0) + ripple_layer(p + 0.21, 1.13 * t + 0.37, 0.35, density, 23.0);
    let world = axes[0] * s.x + axes[1] * s.y;
    return world - up * dot(world, up);
}

// The environment a wet road mirrors where the reflection pass finds nothing.
fn wet_env(r: vec3<f32>, wp: vec3<f32>, rough: f32) -> vec3<f32> {
    let up = bol_up(wp);
    let day = sun_up_at(wp);
    let overcast = g.weather.w;
    let el = clamp(dot(r, up), 0.0, 1.0);
    var sky = mix(g.horizon.rgb, g.zenith.rgb, pow(el, 0.55));
    let grey = dot(sky, vec3<f32>(0.30, 0.55, 0.15)) * vec3<f32>(0.95, 0.98, 1.03) * 0.85;
    sky = mix(sky, grey, 0.8 * overcast);
    let night = 0.6 * NIGHT_AMBIENT + WET_RODA_GLOW * (0.4 + 0.6 * overcast);
    var env = mix(night, sky, day);
    let avg = mix(0.6 * NIGHT_AMBIENT, g.sky.rgb, day) * 0.7;
    env = mix(env, avg, 0.8 * rough);
    return env * mix(0.40, 1.0, smoothstep(0.0, 0.30, el));
}

// Anisotropic GGX: ay > ax stretches a lamp into a streak towards the viewer.
fn wet_streak_d(n: vec3<f32>, v: vec3<f32>, h: vec3<f32>, ax: f32, ay: f32) -> f32 {
    let along = normalize(v - n * dot(v, n) + vec3<f32>(1e-6, 0.0, 0.0));
    let side = cross(n, along);
    let a = dot(h, side) / ax;
    let b = dot(h, along) / ay;
    let c = dot(h, n);
    let k = a * a + b * b + c * c;
    return 1.0 / (3.14159265 * ax * ay * k * k);
}

fn wet_lobe_spec(ld: vec3<f32>, n: vec3<f32>, v: vec3<f32>, ax: f32, ay: f32) -> f32 {
    let nl = dot(n, ld);
    if (nl <= 0.0) {
        return 0.0;
    }
    let h = normalize(ld + v);
    let fresnel = 0.03 + 0.97 * pow(1.0 - clamp(dot(h, v), 0.0, 1.0), 5.0);
    return min(wet_streak_d(n, v, h, ax, ay), 400.0) * fresnel * nl / (4.0 * max(dot(n, v), 0.08));
}

// The dry gloss of a clustered light: spots only.
fn wet_light_spec(spot: bool, col: vec3<f32>, falloff: f32, ld: vec3<f32>, n: vec3<f32>, v: vec3<f32>, m: f32,
                  ax: f32, ay: f32) -> vec3<f32> {
    let kw = select(0.0, 0.07, spot) * (1.0 - m);
    if (kw <= 0.005) {
        return vec3<f32>(0.0);
    }
    return col * wet_lobe_spec(ld, n, v, ax, ay) * kw * falloff;
}

// Streaks of the brightest lamps in wet paving (nat.w of them in glare).
fn wet_glare(wp: vec3<f32>, n: vec3<f32>, v: vec3<f32>, m: f32, ax: f32, ay: f32) -> vec3<f32> {
    if (m < 0.02) {
        return vec3<f32>(0.0);
    }
    let count = min(u32(max(g.nat.w, 0.0)), GLARE_LAMPS);
    var acc = vec3<f32>(0.0);
    for (var k = 0u; k < count; k++) {
        let li = g.glare[k / 4u][k % 4u];
        let pl = cl_lights[li * 3u];
        let to = pl.xyz - wp;
        let d2 = max(dot(to, to), 1.0);
        let ld = normalize(to);
        acc += cl_lights[li * 3u + 1u].rgb * wet_lobe_spec(ld, n, v, ax, ay) * cl_cone(li, pl, ld) * GLARE_K / d2;
    }
    return min(acc * m, vec3<f32>(60.0));
}

// (ax, ay, rough) of the wet lobe; the minimum roughness grows with
// distance against specular aliasing.
fn wet_lobe(m: f32, gloss: f32, film_or_water: f32, dist: f32) -> vec3<f32> {
    let rough = mix(mix(0.55, 0.30, gloss), wet_roughness(max(m, 0.3)), smoothstep(0.0, 0.25, film_or_water));
    let ax = max(0.45 * rough, 0.012 + 0.0012 * dist);
    let ay = max(1.35 * rough, 0.05 + 0.002 * dist);
    return vec3<f32>(ax, ay, rough);
}

// The local lights of wet ground: the clustered lights with the wet spot
// gloss, and the lightning.
fn wet_point_lights(wp: vec3<f32>, n: vec3<f32>, albedo: vec3<f32>, m: f32, ax: f32, ay: f32) -> vec3<f32> {
    return cl_lights_at(wp, n, albedo, true, m, ax, ay) + bolt_light(wp, n, albedo);
}

// A water film on glass set into the road: (reflection, marker).
fn wet_sheen(wp: vec3<f32>, n: vec3<f32>, strength: f32) -> vec4<f32> {
    let film = g.weather.y * rain_open(wp, 0.16);
    if (film < 0.01) {
        return vec4<f32>(0.0, 0.0, 0.0, 1.0);
    }
    let m = film * strength;
    let v = normalize(g.cam_pos.xyz - wp);
    let fresnel = 0.04 + 0.96 * pow(1.0 - clamp(dot(n, v), 0.0, 1.0), 5.0);
    var marker = 1.0;
    if (g.nat.y > 0.5) {
        marker = wet_mark(m);
    }
    return vec4<f32>(wet_env(reflect(-v, n), wp, wet_roughness(m)) * fresnel * m, marker);
}

// Wet paving: (colour, reflection marker). film is already × rain exposure.
fn shade_wet_ground(wp: vec3<f32>, n_in: vec3<f32>, albedo_in: vec3<f32>, gloss: f32, film: f32, water: f32,
                    frag: vec2<f32>, extra: vec3<f32>, sun_mul: f32) -> vec4<f32> {
    let albedo = surface_snow(albedo_in, wp, n_in, 0.0);
    let dither = ign(frag);
    let n = normalize(n_in);
    let up = bol_up(wp);
    let day = sun_up_at(wp);
    let v = normalize(g.cam_pos.xyz - wp);
    let nv = clamp(dot(n, v), 0.0, 1.0);
    let overcast = g.weather.w;
    let sun = g.sun_dir.xyz;

    let m = clamp(max(0.55 * film, water), 0.0, 1.0);
    let dist = distance(wp, g.cam_pos.xyz);
    let lobe = wet_lobe(m, gloss, max(film, water), dist);

    let shadow = cloud_shadow(wp) * sun_shadow(wp, n, dither);
    let nd = max(dot(n, sun), 0.0);
    let sunlight = g.sun_col.rgb * nd * shadow * day * 1.05 * sun_mul;
    let ambient = mix(GROUND_BOUNCE * mix(0.25, 1.0, day), mix(NIGHT_AMBIENT, g.sky.rgb, day), 0.5 + 0.5 * dot(n, up)) * 0.55;

    let local = wet_point_lights(wp, n, albedo, m, lobe.x, lobe.y) + scan_glow(wp) + albedo * moon_light(wp, n) +
                albedo * shaft_sun(wp, n) * sun_mul;

    let f0 = mix(0.04, 0.02, water);
    let fresnel = f0 + (1.0 - f0) * pow(1.0 - nv, 5.0);
    let diffuse = albedo * (sunlight * (1.0 - 0.65 * overcast) + ambient * (1.0 - 0.25 * overcast)) * (1.0 - fresnel * m);

    let r = reflect(-v, n);
    let dry_env = mix(0.6 * NIGHT_AMBIENT, g.sky.rgb, day) * (0.35 + 0.65 * clamp(dot(r, up), 0.0, 1.0));
    let env = mix(dry_env, wet_env(r, wp, lobe.z), smoothstep(0.0, 0.3, m));
    let k_env = max(gloss * (1.0 - smoothstep(0.0, 0.3, m)), m);

    let h = normalize(sun + v);
    let sharpness = min(mix(mix(24.0, 160.0, gloss), 900.0, smoothstep(0.2, 0.9, m)), max(900.0 / (1.0 + 0.06 * dist), 160.0));
    let glint = pow(max(dot(n, h), 0.0), sharpness) * nd * day * shadow * (1.0 - 0.85 * overcast) *
                mix(0.45 * gloss, 3.0 * m, smoothstep(0.0, 0.3, m));

    let spec = env * fresnel * k_env + g.sun_col.rgb * glint;
    let lit = diffuse + local + spec + wet_glare(wp, n, v, m, lobe.x, lobe.y) + extra;
    let colour = weather_fog(apply_mist(apply_haze(lit, wp), wp, dither), wp);
    var marker = 1.0;
    if (g.nat.y > 0.5) {
        marker = wet_mark(m);
    }
    return vec4<f32>(colour, marker);
}

// ---- Under water --------------------------------------------------------------
// water_cam: sea-level radius, surface radius at the camera, submerged, depth.

fn uw_day(p: vec3<f32>) -> f32 {
    return sun_up_at(p) * (1.0 - 0.6 * g.weather.w);
}

// The sun as a diver sees it, refracted and so steeper; a low sun is first
// lifted to just above the horizon.
fn uw_sun_dir(up: vec3<f32>) -> vec3<f32> {
    let sun = g.sun_dir.xyz;
    let s = normalize(sun + up * max(0.05 - dot(sun, up), 0.0));
    return -refract(-s, up, 1.0 / 1.333);
}

fn uw_downwell(depth: f32) -> vec3<f32> {
    return exp(-UW_SIGMA_DOWN * max(depth, 0.0));
}

fn uw_fog_color(p: vec3<f32>, rd: vec3<f32>, depth: f32) -> vec3<f32> {
    let up = normalize(p);
    let grad = mix(0.30, 1.40, smoothstep(-0.85, 0.95, dot(rd, up)));
    let forward = pow(max(dot(rd, uw_sun_dir(up)), 0.0), 6.0) * 0.9;
    let day_colour = UW_FOG_DAY * (grad + forward) * mix(vec3<f32>(1.0), g.sun_col.rgb, 0.5);
    return mix(UW_FOG_NIGHT * grad, day_colour, uw_day(p)) * uw_downwell(depth);
}

fn uw_gyroid(q: vec3<f32>) -> f32 {
    return dot(sin(q), cos(q.yzx));
}

// A seamless 3-D caustic net: 0 to about 1.7, mean about 0.15.
fn caustic_net(p: vec3<f32>, t: f32, sharp: f32) -> f32 {
    let q = p + 0.55 * sin(p.zxy * 0.61 + vec3<f32>(0.53 * t, 0.41 * t, 0.47 * t));
    let a = abs(uw_gyroid(q + vec3<f32>(0.0, 0.21 * t, 0.0)));
    let b = abs(uw_gyroid(1.63 * q + vec3<f32>(0.17 * t, 1.7, -0.23 * t)));
    let la = exp(-a * sharp);
    let lb = exp(-1.3 * b * sharp);
    return 0.65 * la + 0.45 * lb + 0.6 * la * lb;
}

// The tidal temple's flat water (water_cam.x < 0, surface y = water_cam.y).
fn temple_water_look(p: vec3<f32>, n: vec3<f32>, col: vec3<f32>, albedo: vec3<f32>) -> vec3<f32> {
    if (g.water_cam.x >= 0.0 || length(p.xz - g.cam_pos.xz) > 70.0) {
        return col;
    }
    let surface = g.water_cam.y;
    let d = surface - p.y;
    if (d > 0.0) {
        let c = smoothstep(0.2, 1.0, caustic_net(vec3<f32>(p.x, surface, p.z) * 1.6, 0.9 * g.sun_dir.w, 2.4));
        return col * exp(-0.6 * d * UW_SIGMA_DOWN) * vec3<f32>(0.8, 0.95, 1.0) +
               albedo * vec3<f32>(0.35, 0.8, 0.85) * c * (0.7 * max(n.y, 0.0) + 0.3) * exp(-0.07 * d) * 0.55;
    }
    return col * mix(1.0, 0.62, 1.0 - smoothstep(0.0, 0.6, -d));
}

// Depth below the water surface; at most 0 is dry. The sea counts only
// inside the ocean cap, a lake only while the camera swims in it.
fn uw_depth_at(p: vec3<f32>) -> f32 {
    let r = length(p);
    var d = -1.0;
    if (g.water_cam.x > 0.0 && dot(p, OCEAN_DIR) > OCEAN_CAP_COS * r) {
        d = g.water_cam.x - r;
    }
    let lake = g.water_cam.y;
    if (lake > 0.0 && abs(lake - g.water_cam.x) > 0.05 && g.water_cam.z > 0.0 &&
        distance(p, g.cam_pos.xyz) < 45.0) {
        d = max(d, lake - r);
    }
    return d;
}

// (albedo factor, extra caustic sun factor) of the sea floor.
fn seabed_light(p: vec3<f32>, n: vec3<f32>, depth: f32, pixel: f32) -> vec4<f32> {
    let tint = uw_downwell(depth);
    let fade = smoothstep(0.0, 0.35, depth) * (1.0 - smoothstep(0.35 * UW_CAUSTIC_DEPTH, UW_CAUSTIC_DEPTH, depth));
    let day = uw_day(p);
    if (fade * day <= 0.001) {
        return vec4<f32>(tint, 0.0);
    }
    let up = normalize(p);
    let sun_w = uw_sun_dir(up);
    let q = p + sun_w * depth / max(dot(sun_w, up), 0.3);
    let sharpness = mix(6.5, 3.0, clamp(depth / UW_CAUSTIC_DEPTH, 0.0, 1.0));
    let c = mix(caustic_net(q * UW_CAUSTIC_SCALE, 1.1 * g.sun_dir.w, sharpness), 0.15, smoothstep(0.04, 0.2, pixel));
    let k = (1.9 * c - 0.28) * UW_CAUSTIC_STRENGTH * fade * day * max(dot(n, sun_w), 0.0) * volume_sun_shadow(p);
    return vec4<f32>(tint, k);
}

fn uw_dark(p: vec3<f32>) -> f32 {
    return clamp(1.0 - uw_day(p) * exp(-0.065 * max(uw_depth_at(p), 0.0)), 0.0, 1.0);
}

// Lighting under water, without snow, rain or atmospheric fog.
fn sea_shade(wp: vec3<f32>, n: vec3<f32>, albedo_in: vec3<f32>, wrap: f32, frag: vec2<f32>, glow: vec3<f32>,
             pixel: f32, sheen: f32) -> vec3<f32> {
    let depth = uw_depth_at(wp);
    if (depth <= 0.0) {
        return shade_lit_extra(wp, n, albedo_in, wrap, frag, glow);
    }
    let sb = seabed_light(wp, n, depth, pixel);
    let albedo = albedo_in * sb.rgb;
    let up = normalize(wp);
    let sun_w = uw_sun_dir(up);
    let day = uw_day(wp);
    let ns = dot(n, sun_w);
    let nd = mix(max(ns, 0.0), 0.5 * ns + 0.5, wrap);
    let sunlight = g.sun_col.rgb * nd * sun_shadow(wp, n, ign(frag)) * day;
    let water_ambient = 2.2 * uw_fog_color(wp, n, depth);
    let ambient = mix(water_ambient, mix(NIGHT_AMBIENT, g.sky.rgb, sun_up_at(wp)) * sb.rgb, 0.7 * (0.5 + 0.5 * dot(n, up))) *
                  (0.6 + 0.25 * wrap);
    let caustic = albedo * g.sun_col.rgb * max(sb.a, -0.2);
    var spec = vec3<f32>(0.0);
    if (sheen > 0.0) {
        let v = normalize(g.cam_pos.xyz - wp);
        let h = normalize(sun_w + v);
        spec = (g.sun_col.rgb * sb.rgb * pow(max(dot(n, h), 0.0), 64.0) * day * 0.6 +
                water_ambient * pow(1.0 - clamp(dot(n, v), 0.0, 1.0), 4.0) * 0.3) * sheen;
    }
    // Glowing neighbours are close: the undimmed albedo.
    let local = point_lights(wp, n, albedo_in) + scan_glow(wp);
    return albedo * (sunlight + ambient) + caustic + local + glow + spec;
}

// Rippled sand of the sea floor: albedo and relief.
fn seabed_floor(p: vec3<f32>, depth: f32, pixel: f32) -> vec4<f32> {
    let ph = dot(p, normalize(vec3<f32>(0.62, 0.18, -0.76))) / 0.45 * 6.2831853 +
             sin(dot(p, vec3<f32>(0.21, -0.13, 0.17))) * 0.9 + 0.8 * fbm2(0.18 * p);
    let ripple = (0.5 + 0.5 * sin(ph + 0.6 * sin(0.5 * ph))) * (1.0 - smoothstep(0.03, 0.12, pixel));
    var colour = mix(vec3<f32>(0.86, 0.80, 0.64), vec3<f32>(0.52, 0.52, 0.50), smoothstep(3.0, 30.0, depth)) *
                 (0.86 + 0.22 * (0.5 + 0.5 * fbm2(0.09 * p)));
    let fine = 1.0 - smoothstep(0.01, 0.05, pixel);
    let grit = smoothstep(0.62, 0.8, vnoise(23.0 * p));
    colour *= (1.0 + 0.25 * grit * fine) * (1.0 - 0.35 * smoothstep(0.7, 0.85, vnoise(7.0 * p + 3.0)) * fine);
    colour *= 0.94 + 0.1 * ripple;
    return vec4<f32>(colour, 0.03 * ripple + 0.002 * grit * fine);
}

// Where the player just swam low the floor lights up; in deep dark water
// glowing veins and plankton specks.
fn seabed_glow(p: vec3<f32>, depth: f32, pixel: f32) -> vec3<f32> {
    let dark = uw_dark(p);
    let wake = vec3<f32>(0.15, 0.85, 1.0) * glow_touch(p, normalize(p)) * (0.12 + 1.3 * dark);
    if (depth < 4.0 || dark < 0.05) {
        return wake;
    }
    let t = g.sun_dir.w;
    let zone = smoothstep(-0.15, 0.22, fbm2(0.04 * p + vec3<f32>(3.0, 1.0, 7.0)));
    let v = fbm2(0.32 * p + vec3<f32>(0.0, 0.01 * t, 0.0));
    let vein = (1.0 - smoothstep(0.0, 0.035 + 0.9 * pixel, abs(v))) * (0.55 + 0.45 * sin(0.8 * t - 0.35 * length(p.xz)));
    let cell = floor(p * 3.0);
    let h = hash3(cell);
    var speck = 0.0;
    if (h > 0.92) {
        speck = (0.5 + 0.5 * sin(t * (1.2 + 2.0 * h) + 40.0 * h)) * (1.0 - smoothstep(0.04, 0.16, pixel));
    }
    let colour = glow_palette(0.5 + 0.5 * fbm2(0.015 * p));
    return colour * ((1.1 * vein + 0.03) * zone + speck * (0.6 + 1.4 * zone)) * dark * smoothstep(4.0, 14.0, depth) + wake;
}

// ---- Water wash -----------------------------------------------------------------

struct WaterWash {
    gradient: vec3<f32>,
    height: f32,
    foam: f32,
};

// Pressure rings that jetpacks and aircraft blow on water (at most 16).
fn water_downwash(p: vec3<f32>) -> WaterWash {
    var out = WaterWash(vec3<f32>(0.0), 0.0, 0.0);
    for (var k = 0; k < 16; k++) {
        let centre = g.water_wake_centers[k];
        let params = g.water_wake_params[k];
        let strength = params.y;
        if (strength < 0.001) {
            continue;
        }
        let age = params.x;
        let delta = p - centre.xyz;
        let radius = centre.w + 3.2 * age;
        let up = normalize(centre.xyz);
        let tangent = delta - up * dot(delta, up);
        let d = length(tangent);
        if (d > radius + 2.5) {
            continue;
        }
        let width = max(0.35, 0.28 * centre.w);
        let q = (d - radius) / width;
        let ring = exp(-q * q / 2.0);
        let r2 = max(centre.w * centre.w, 0.01);
        let bowl = exp(-d * d / r2) * exp(-7.0 * age);
        let onset = smoothstep(0.0, 0.12, age);
        let amp = 0.07 * strength * onset;
        out.height += amp * (ring - 1.6 * bowl);
        out.gradient += tangent / max(d, 0.001) * amp * (-q * ring / width + 3.2 * bowl * d / r2);
        out.foam += 0.36 * ring * strength * onset;
    }
    return out;
}
