// The sea: a camera-centred polar grid laid on the sea cap in the sea's
// chart and lifted by the swell and the surf, then lit with Fresnel, a GGX
// sun, the water body by depth, foam, grease and floating ice. The water
// blends over what lies behind it.

struct OceanDraw {
    center: vec4<f32>,
    east: vec4<f32>,
    north: vec4<f32>,
    sigma: vec4<f32>,
    scatter: vec4<f32>,
    foam_col: vec4<f32>,
    swell: array<vec4<f32>, 5>,
    swell_ph: array<vec4<f32>, 2>,
    breaker: vec4<f32>,
    breaker2: vec4<f32>,
    fft: vec4<f32>,
    fft_var: vec4<f32>,
    ripple: vec4<f32>,
    rings: array<vec4<f32>, 32>,
    ring_speed: array<vec4<f32>, 32>,
    contact: array<vec4<f32>, 4>,
};

@group(2) @binding(0) var<uniform> od: OceanDraw;
@group(2) @binding(1) var ocean_shore: texture_2d<f32>;
@group(2) @binding(5) var ocean_foam: texture_2d<f32>;
@group(2) @binding(6) var ocean_repeat: sampler;
@group(2) @binding(7) var ocean_clamp: sampler;
@group(2) @binding(8) var ocean_cold: texture_2d<f32>;

const OCEAN_TAU = 6.283185307;

struct OceanIn {
    @location(0) pos: vec3<f32>,
};

struct OceanOut {
    @builtin(position) clip: vec4<f32>,
    @location(0) wp: vec3<f32>,
    @location(1) uv: vec2<f32>,
    @location(2) eta: f32,
};

// Hermite step that also runs with a falling edge (e0 > e1).
fn osstep(e0: f32, e1: f32, x: f32) -> f32 {
    let t = clamp((x - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

// ---- Sea chart -------------------------------------------------------------

fn ae_uv(p: vec3<f32>) -> vec2<f32> {
    let d = normalize(p);
    let ex = dot(d, od.east.xyz);
    let ny = dot(d, od.north.xyz);
    let s = sqrt(ex * ex + ny * ny);
    if (s <= 1e-7) {
        return vec2<f32>(0.0);
    }
    let a = atan2(s, dot(d, od.center.xyz));
    return vec2<f32>(ex, ny) * (od.center.w * a / s);
}

fn ae_dir(uv: vec2<f32>) -> vec3<f32> {
    let rho = length(uv);
    if (rho < 1e-5) {
        return od.center.xyz;
    }
    let w = (od.east.xyz * uv.x + od.north.xyz * uv.y) / rho;
    let a = rho / od.center.w;
    return normalize(od.center.xyz * cos(a) + w * sin(a));
}

// A chart slope as a tangent world vector.
fn uv_grad_world(uv: vec2<f32>, gr: vec2<f32>) -> vec3<f32> {
    let rho = length(uv);
    if (rho < 0.05) {
        return od.east.xyz * gr.x + od.north.xyz * gr.y;
    }
    let rh = uv / rho;
    let th = vec2<f32>(-rh.y, rh.x);
    let a = rho / od.center.w;
    let w = od.east.xyz * rh.x + od.north.xyz * rh.y;
    let radial = w * cos(a) - od.center.xyz * sin(a);
    let azim = od.east.xyz * th.x + od.north.xyz * th.y;
    return radial * dot(gr, rh) + azim * dot(gr, th) * a / max(sin(a), 1e-4);
}

fn shore_coord(uv: vec2<f32>) -> vec2<f32> {
    return uv / (2.0 * od.east.w) + 0.5;
}

// depth, signed shore distance (positive at sea), direction to the shore.
fn shore_at(uv: vec2<f32>) -> vec4<f32> {
    return textureSampleLevel(ocean_shore, ocean_clamp, shore_coord(uv), 0.0);
}

fn cold_at(uv: vec2<f32>) -> f32 {
    return textureSampleLevel(ocean_cold, ocean_clamp, shore_coord(uv), 0.0).r;
}

// ---- Noise and shapes ------------------------------------------------------

fn opcg(v: u32) -> u32 {
    let state = v * 747796405u + 2891336453u;
    let word = ((state >> ((state >> 28u) + 4u)) ^ state) * 277803737u;
    return (word >> 22u) ^ word;
}

fn ohash(ix: i32, iy: i32) -> f32 {
    return f32(opcg(bitcast<u32>(ix) + opcg(bitcast<u32>(iy)))) / 4294967295.0;
}

fn onoise(p: vec2<f32>) -> f32 {
    let c = floor(p);
    let f = p - c;
    let s = (3.0 - 2.0 * f) * f * f;
    let ix = i32(c.x);
    let iy = i32(c.y);
    let a = mix(ohash(ix, iy), ohash(ix + 1, iy), s.x);
    let b = mix(ohash(ix, iy + 1), ohash(ix + 1, iy + 1), s.x);
    return mix(a, b, s.y);
}

// The breaker shape over one period: rising to the crest at r, then falling.
fn oprofile(x: f32, r: f32) -> f32 {
    if (x < r) {
        return osstep(0.0, 1.0, x / r);
    }
    return pow(max(1.0 - (x - r) / (1.0 - r), 0.0), 2.2);
}

struct Breaker {
    height: f32,
    brk: f32,
    x: f32,
    crest: f32,
    amp: f32,
};

fn breaker_at(uv: vec2<f32>, sdf: f32, depth: f32, t: f32) -> Breaker {
    let n1 = onoise(uv / 37.0);
    let n2 = onoise(uv / 83.0 + 17.0);
    let phase = od.breaker.x * sdf + od.breaker.y * t + 3.0 * n1;
    let x = fract(phase / OCEAN_TAU);
    let envelope = 0.62 + 0.38 * sin(OCEAN_TAU * t / 41.0 + 6.0 * n2);
    let h = max(depth, 0.0);
    let shoaling = clamp(pow(3.0 / max(h, 0.35), 0.25), 0.8, 1.6);
    let a_sh = od.breaker.z * envelope * shoaling;
    let a_cap = 0.39 * h;
    let amp = min(a_sh, a_cap);
    let brk = osstep(0.85, 1.25, a_sh / max(a_cap, 1e-4));
    let crest = mix(0.42, 0.16, brk);
    let wave = amp * 2.0 * (oprofile(x, crest) - 0.37);
    let swash = od.breaker.w * envelope * oprofile(x, 0.15) * exp(-max(sdf, 0.0) / 3.5) * exp(min(sdf, 0.0) / 6.0);
    return Breaker(wave + swash, brk, x, crest, amp);
}

// (swell weight, breaker weight).
fn shore_weights(shore: vec4<f32>) -> vec2<f32> {
    let deep = osstep(0.0, 5.0, shore.x);
    let conf = min(length(shore.zw) * 1.4, 1.0);
    let zone = osstep(od.breaker2.x, od.breaker2.y, shore.y);
    return vec2<f32>(deep * (1.0 - zone * conf), zone * mix(conf, 1.0, osstep(15.0, 3.0, shore.y)));
}

fn swell_phase(i: i32) -> f32 {
    return od.swell_ph[i / 4][i % 4];
}

// Chart slope and height of the swell trains.
fn swell_field(uv: vec2<f32>, t: f32) -> vec3<f32> {
    var out = vec3<f32>(0.0);
    for (var i = 0; i < 5; i++) {
        let tr = od.swell[i];
        let phi = dot(tr.xy, uv) - tr.w * t + swell_phase(i);
        let c = cos(phi) * tr.z;
        out += vec3<f32>(tr.x * c, tr.y * c, sin(phi) * tr.z);
    }
    return out;
}

// How far into the ice a chart point lies; small near a cold coast.
fn ice_distance(shore: vec4<f32>, cold: f32, uv: vec2<f32>) -> f32 {
    let wobble = (onoise(uv / 11.0) - 0.5) * 8.0 + (onoise(uv / 3.7 + 5.0) - 0.5) * 2.5;
    return shore.y + (1.0 - clamp(cold, 0.0, 1.0)) * 75.0 + wobble;
}

// Damping of the long, middle and short wave bands near the ice.
fn ice_damp(e: f32) -> vec3<f32> {
    let i = max(72.0 - e, 0.0);
    return exp(-vec3<f32>(i / 33.0, i / 10.0, i / 3.0));
}

// ---- Vertex stage ----------------------------------------------------------

@vertex
fn vs_ocean(v: OceanIn) -> OceanOut {
    let t = g.sun_dir.w;
    let cap = od.north.w;
    var c = ae_uv(g.cam_pos.xyz);
    let cl = length(c);
    if (cl > cap) {
        c = c * (cap / cl);
    }
    var uv = c + v.pos.xy;
    let ul = length(uv);
    if (ul > cap + 12.0) {
        uv = uv * ((cap + 12.0) / ul);
    }
    let shore = shore_at(uv);
    let damp = ice_damp(ice_distance(shore, cold_at(uv), uv));
    let w = shore_weights(shore) * damp.x;

    var disp = vec3<f32>(0.0);
    for (var i = 0; i < 5; i++) {
        let tr = od.swell[i];
        let k = max(length(tr.xy), 1e-4);
        let phi = dot(tr.xy, uv) - tr.w * t + swell_phase(i);
        let lean = 0.6 * tr.z * cos(phi);
        disp += vec3<f32>(tr.x / k * lean, tr.z * sin(phi), tr.y / k * lean) * w.x;
    }
    let b = breaker_at(uv, shore.y, shore.x, t);
    disp.y += b.height * w.y;
    let dl = length(shore.zw);
    if (dl > 1e-3) {
        let lean = b.amp * 1.2 * (oprofile(b.x, b.crest) - 0.37) * w.y;
        disp.x += shore.z / dl * lean;
        disp.z += shore.w / dl * lean;
    }

    disp.y += water_downwash(ae_dir(uv) * od.center.w).height * osstep(0.0, 4.0, shore.x) * damp.x;

    let wp = ae_dir(uv + disp.xz) * (od.center.w + disp.y);
    var out: OceanOut;
    out.clip = g.view_proj * vec4<f32>(wp, 1.0);
    out.wp = wp;
    out.uv = uv;
    out.eta = disp.y;
    return out;
}

// ---- Fragment stage --------------------------------------------------------

fn schlick(c: f32) -> f32 {
    return 0.02 + 0.98 * pow(1.0 - clamp(c, 0.0, 1.0), 5.0);
}

// (coverage, rim, kind: 1 pancake, 0 brash) of the ice floating at ice
// distance e.
fn floating_ice(uv: vec2<f32>, e: f32, px: f32) -> vec3<f32> {
    var res = vec3<f32>(0.0);
    let pancake = osstep(64.0, 60.0, e) * osstep(46.0, 50.0, e);
    let brash = osstep(52.0, 47.0, e) * osstep(18.5, 21.0, e);
    if (pancake > 0.001) {
        let cell = mix(1.4, 0.8, osstep(50.0, 62.0, e));
        let q = uv / cell;
        let c = floor(q);
        let cx = i32(c.x);
        let cy = i32(c.y);
        let jitter = vec2<f32>(ohash(cx, cy + 31), ohash(cx + 57, cy)) * 0.2 + 0.4;
        let radius = (0.3 + 0.14 * ohash(cx - 9, cy + 5)) * (0.7 + 0.3 * pancake);
        let d = length(q - c - jitter);
        let aa = max(px / cell, 0.01) * 1.5;
        let disc = 1.0 - osstep(radius - aa, radius, d);
        let rim = osstep(radius - 0.14, radius - 0.04, d) * disc;
        let present = select(0.0, 1.0, ohash(cx + 3, cy - 7) <= 0.35 + 0.6 * pancake);
        res = vec3<f32>(disc * present * pancake, rim, 1.0);
    }
    if (brash > 0.001) {
        let lump = onoise(2.3 * uv) + 0.5 * onoise(5.1 * uv + 3.0);
        let cover = osstep(0.93, 0.99, lump) * brash;
        if (cover > res.x) {
            res = vec3<f32>(cover, 0.5, 0.0);
        }
    }
    return res;
}

@fragment
fn fs_ocean(i: OceanOut) -> @location(0) vec4<f32> {
    let t = g.sun_dir.w;
    let uv = i.uv;
    let px = max(length(fwidth(uv)), 1e-4);
    let shore = shore_at(uv);
    if (ondergrond_weg(i.wp, i.clip.xy) || shore.y < -14.0 || shore.x < -30.0) {
        discard;
    }
    let up = ae_dir(uv);
    let e = ice_distance(shore, cold_at(uv), uv);
    let damp = ice_damp(e);
    let w = shore_weights(shore) * damp.x;

    // Normal from the swell and the surf.
    var grad = swell_field(uv, t).xy * w.x;
    let b = breaker_at(uv, shore.y, shore.x, t);
    if (w.y > 0.001) {
        let su = shore_at(uv + vec2<f32>(0.35, 0.0));
        let sv = shore_at(uv + vec2<f32>(0.0, 0.35));
        let hu = breaker_at(uv + vec2<f32>(0.35, 0.0), su.y, su.x, t).height * shore_weights(su).y * damp.x;
        let hv = breaker_at(uv + vec2<f32>(0.0, 0.35), sv.y, sv.x, t).height * shore_weights(sv).y * damp.x;
        let h0 = b.height * w.y;
        grad += vec2<f32>(hu - h0, hv - h0) / 0.35;
    }
    let wash = water_downwash(up * od.center.w);
    let wash_weight = osstep(0.0, 4.0, shore.x) * damp.x;
    let n = normalize(up - uv_grad_world(uv, grad) - wash.gradient * wash_weight);

    // Seen from below: the camera's own sea shows its window; another
    // water surface hides it.
    let cam = g.cam_pos.xyz;
    let dist = length(cam - i.wp);
    let vv = (cam - i.wp) / max(dist, 1e-4);
    let slack = 0.9;
    let own = g.water_cam.y > 0.0 && abs(g.water_cam.y - od.center.w) < slack + 0.3;
    let submerged = g.water_cam.z >= 0.999;
    let backface = dot(cam - i.wp, n) < 0.0;
    let cam_r = length(cam);
    let below = cam_r < od.center.w - slack || (submerged && cam_r < od.center.w + slack && backface);
    if (!below && backface && !submerged) {
        discard;  // above the water the back of a wave is never seen
    }
    if (below) {
        if (!own) {
            discard;
        }
        return surface_from_below(i.wp, n, clamp(0.5 * b.brk, 0.0, 1.0), od.foam_col.rgb, false);
    }

    // The water between the surface and the ground, along the view.
    let depth = max(shore.x, 0.0);
    let path = depth / max(dot(vv, up), 0.05);
    let surf = osstep(4.5, 0.5, depth) * w.y * (0.35 + 0.65 * b.brk);
    let transmission = exp(-(od.sigma.xyz + od.sigma.w * surf) * (path + 0.9));

    // Light and water body.
    let sun = g.sun_dir.xyz;
    let day = sun_up_at(i.wp);
    let sunlight = osstep(-0.06, 0.2, dot(up, sun));
    let dither = ign(i.clip.xy);
    let shadow = cloud_shadow(i.wp) * sun_shadow(i.wp, up, dither);
    let ambient = mix(vec3<f32>(0.05, 0.06, 0.10), g.sky.rgb, day) * 0.6;
    let sun_in = g.sun_col.rgb * max(dot(up, sun), 0.0) * shadow * day;
    let light = 0.9 * sun_in + ambient;
    var body = mix(od.scatter.rgb, vec3<f32>(0.05, 0.2, 0.21), exp(-depth / 3.0)) * light;
    let back = pow(clamp(dot(vv, -sun) * 0.5 + 0.5, 0.0, 1.0), 6.0);
    let lift = clamp(i.eta / 0.35 + 0.25, 0.0, 1.6);
    body += od.scatter.rgb * vec3<f32>(0.6, 1.6, 1.4) * g.sun_col.rgb * back * lift * od.scatter.w * sunlight * shadow;
    body = mix(body, vec3<f32>(0.42, 0.38, 0.27) * light, 0.45 * surf);
    let inscatter = body * (1.0 - transmission);

    // Reflection and the sun.
    let alpha = clamp(sqrt(0.0025 + 0.01 * g.weather.x), 0.05, 0.55);
    var r = reflect(-vv, n);
    r = normalize(r + up * max(0.03 - dot(r, up), 0.0));
    let fresnel = (0.06 + 0.94 * schlick(max(dot(n, vv), 0.001))) * (1.0 - 0.35 * alpha);
    let reflection = sky_color(r) * mix(1.0, 0.6, g.weather.w);
    let hv = normalize(vv + sun);
    let nl = max(dot(n, sun), 0.0);
    let nv = max(dot(n, vv), 1e-4);
    let nh = max(dot(n, hv), 0.0);
    let a2 = alpha * alpha;
    let dd = nh * nh * (a2 - 1.0) + 1.0;
    let dist_term = a2 / (3.14159 * dd * dd);
    let k = alpha * 0.5;
    let visibility = 0.5 / max(nl * (nv * (1.0 - k) + k) + nv * (nl * (1.0 - k) + k), 1e-4);
    let spec = min(dist_term * visibility * schlick(dot(vv, hv)) * nl, 60.0) * g.sun_col.rgb * 3.0 * shadow *
               sunlight * (1.0 - 0.8 * g.weather.w);

    // Foam: breakers and the shore band, drawn with the lace pattern.
    var foam = 0.0;
    if (w.y > 0.001) {
        let at_crest = osstep(b.crest - 0.14, b.crest, b.x) * (1.0 - osstep(b.crest, b.crest + 0.06, b.x));
        let trail = select(0.0, exp(-(b.x - b.crest) * 3.5), b.x > b.crest);
        let bore = osstep(1.4, 0.3, depth) * 0.45;
        let cresting = osstep(20.0, 5.0, shore.y) * 0.5;
        foam = max(foam, w.y * (b.brk * (at_crest + 0.85 * trail + bore) + cresting * at_crest));
    }
    let wob = (onoise(0.15 * uv) - 0.5) * 1.6 + (onoise(0.6 * uv + 3.0) - 0.5) * 0.6;
    let d_edge = shore.y + wob;
    let pulse = oprofile(b.x, 0.15);
    let band = 0.7 + 2.4 * pulse;
    let edge = (1.0 - osstep(0.35 * band, band, d_edge)) * osstep(-2.5, -0.5, d_edge) * damp.x;
    foam = max(foam, edge * (0.55 + 0.45 * pulse));
    foam = max(foam, wash.foam * wash_weight * (0.5 + 0.5 * onoise(3.0 * uv - 0.6 * t)));
    let drift = vec2<f32>(0.013 * t, -0.009 * t);
    let lace = textureSampleLevel(ocean_foam, ocean_repeat, uv / 4.5 + drift, 0.0);
    let fine = textureSampleLevel(ocean_foam, ocean_repeat, uv / 1.4 - 1.7 * drift, 0.0);
    let pattern = mix(0.55 * lace.r + 0.3 * fine.g + 0.15 * lace.b, 0.5, osstep(0.04, 0.25, px));
    let coverage = clamp((1.4 * min(foam, 1.0) - 0.9 * (1.0 - pattern)) * 3.0, 0.0, 1.0);
    let foam_colour = od.foam_col.rgb * (0.85 * sun_in + 1.25 * ambient + 0.15 * g.sun_col.rgb * back * sunlight);

    // Composition over what lies behind: the colour the water adds, and
    // how much of the ground behind still shows.
    let see = (1.0 - fresnel) * transmission;
    let seen = (see.x + see.y + see.z) / 3.0;
    let h0 = apply_haze(vec3<f32>(0.0), i.wp);
    let keep = apply_haze(vec3<f32>(1.0), i.wp) - h0;
    var water = reflection * fresnel + inscatter * (1.0 - fresnel) + spec;
    water = water * keep + h0 * (1.0 - seen);
    var shows = seen;

    let lit_foam = foam_colour * keep + h0;
    water = mix(water, lit_foam, coverage);
    shows *= 1.0 - coverage;

    // Grease ice: a matte grey calm at the outer edge of the ice.
    let grease = osstep(74.0, 64.0, e) * step(18.0, e);
    water = mix(water, 0.82 * water + vec3<f32>(0.1, 0.11, 0.12) * (sun_in + ambient) * keep, 0.55 * grease);

    // Pancake and brash ice riding on the waves.
    let ice = floating_ice(uv, e, px);
    if (ice.x > 0.001) {
        var albedo = mix(vec3<f32>(0.6, 0.65, 0.68), vec3<f32>(0.85, 0.88, 0.9), ice.y);
        albedo = mix(albedo, vec3<f32>(0.7, 0.82, 0.9), 1.0 - ice.z);
        let bump = vec2<f32>(onoise(3.1 * uv) - 0.5, onoise(3.1 * uv + 9.0) - 0.5) * 0.15;
        let ni = normalize(normalize(up - uv_grad_world(uv, 0.3 * grad)) - uv_grad_world(uv, bump));
        var lit = albedo * (g.sun_col.rgb * max(dot(ni, sun), 0.0) * shadow * day * 0.95 + 1.2 * ambient) +
                  g.sun_col.rgb * pow(max(dot(ni, normalize(vv + sun)), 0.0), 40.0) * 0.25 * shadow * sunlight;
        lit = lit * keep + h0;
        water = mix(water, lit, ice.x);
        shows *= 1.0 - ice.x;
    }

    // A soft waterline where almost no water lies above the ground.
    let soft = osstep(0.0, 0.25, path);
    let a = soft * (1.0 - shows);
    if (a <= 1e-4) {
        discard;
    }
    return vec4<f32>(gamma_out(soft * water / a), a);
}
