// Small fire volumes: a ray marched front to back through the instance's
// oriented unit box, sampling wood fire, smoke and steam, the jetpack
// plume, ship exhaust of two fuels and the re-entry shell and wake. The
// instance tint is the effect vector (kind, phase, power, opacity).

struct FireOut {
    @builtin(position) clip: vec4<f32>,
    @location(0) local: vec3<f32>,
    @location(1) @interpolate(flat) eye: vec3<f32>,
    @location(2) @interpolate(flat) effect: vec4<f32>,
};

const FIRE_TAU = 6.2831853;

fn fr_smooth(e0: f32, e1: f32, x: f32) -> f32 {
    let t = clamp((x - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

fn fire_hash(p: vec3<f32>) -> f32 {
    var q = fract(p * 0.1031);
    q += dot(q, q.yzx + 33.33);
    return fract((q.x + q.y) * q.z);
}

fn fire_noise(p: vec3<f32>) -> f32 {
    let i = floor(p);
    let f = fract(p);
    let w = f * f * (3.0 - 2.0 * f);
    let n000 = fire_hash(i);
    let n100 = fire_hash(i + vec3<f32>(1.0, 0.0, 0.0));
    let n010 = fire_hash(i + vec3<f32>(0.0, 1.0, 0.0));
    let n110 = fire_hash(i + vec3<f32>(1.0, 1.0, 0.0));
    let n001 = fire_hash(i + vec3<f32>(0.0, 0.0, 1.0));
    let n101 = fire_hash(i + vec3<f32>(1.0, 0.0, 1.0));
    let n011 = fire_hash(i + vec3<f32>(0.0, 1.0, 1.0));
    let n111 = fire_hash(i + vec3<f32>(1.0, 1.0, 1.0));
    let x0 = mix(mix(n000, n100, w.x), mix(n010, n110, w.x), w.y);
    let x1 = mix(mix(n001, n101, w.x), mix(n011, n111, w.x), w.y);
    return mix(x0, x1, w.z);
}

fn fire_detail(p: vec3<f32>) -> f32 {
    return 0.62 * fire_noise(p) + 0.27 * fire_noise(2.07 * p + vec3<f32>(7.3, 1.9, 3.1)) +
           0.11 * fire_noise(4.19 * p + vec3<f32>(2.1, 8.2, 5.4));
}

@vertex
fn vs_fire(v: VInInst) -> FireOut {
    var o: FireOut;
    let inst = mat4x4<f32>(v.m0, v.m1, v.m2, v.m3);
    o.clip = g.view_proj * inst * vec4<f32>(v.pos, 1.0);
    o.local = v.pos;
    let d = g.cam_pos.xyz - v.m3.xyz;
    o.eye = vec3<f32>(dot(d, v.m0.xyz) / max(dot(v.m0.xyz, v.m0.xyz), 1e-12),
                      dot(d, v.m1.xyz) / max(dot(v.m1.xyz, v.m1.xyz), 1e-12),
                      dot(d, v.m2.xyz) / max(dot(v.m2.xyz, v.m2.xyz), 1e-12));
    o.effect = v.tint;
    return o;
}

// Wood fire (kind up to 0.5) and smoke or steam (kind in (1.5, 2.5]).
fn fire_wood_or_smoke(p: vec3<f32>, y: f32, t: f32, kind: f32, phase: f32, power: f32) -> vec4<f32> {
    let smoke = kind > 1.5;
    var flow = 1.9;
    var bend_k = 0.15;
    if (smoke) {
        flow = 0.35;
        bend_k = 0.1;
    }
    let q = p * vec3<f32>(5.5, 3.8, 5.5) + vec3<f32>(phase, -t * flow, 0.61 * phase);
    let n = fire_detail(q);
    let curl = vec2<f32>(sin(2.1 * t + phase + 5.0 * y), cos(1.7 * t + 1.3 * phase + 6.0 * y));
    let bend = curl * y * y * bend_k;
    let radius = length(p.xz - bend);
    if (smoke) {
        let whiteness = clamp((kind - 2.0) / 0.4, 0.0, 1.0);
        let edge = 0.16 + 0.24 * y;
        let density = fr_smooth(0.0, 0.12, edge - radius + 0.27 * (n - 0.5)) * fr_smooth(0.0, 0.18, y) *
                      (1.0 - fr_smooth(0.48, 1.0, y)) * fr_smooth(0.26, 0.7, n) * 0.5;
        let day = fr_smooth(-0.2, 0.3, g.params.w);
        let grey = mix(vec3<f32>(0.07, 0.08, 0.095), vec3<f32>(0.22, 0.21, 0.2), day);
        let steam = mix(vec3<f32>(0.3, 0.31, 0.33), vec3<f32>(0.82, 0.83, 0.85), day);
        let colour = mix(grey + vec3<f32>(0.2, 0.055, 0.009) * (1.0 - y), steam, whiteness);
        return vec4<f32>(colour, density * (1.0 - 0.45 * whiteness));
    }
    let h2 = 0.64 + 0.12 * sin(2.7 * t + phase);
    let h3 = 0.76 + 0.13 * cos(2.1 * t + 1.6 * phase);
    let c1 = vec2<f32>(sin(3.3 * t + phase + 7.0 * y), cos(2.2 * t + phase + 5.0 * y)) * y * y * 0.14;
    let c2 = vec2<f32>(0.19 * sin(2.8 * y), -0.11 * sin(3.9 * y)) + 0.07 * y * curl;
    let c3 = vec2<f32>(-0.18 * sin(3.1 * y), 0.12 * sin(3.4 * y)) - 0.06 * y * curl;
    let w1 = (0.17 + 0.04 * sin(3.14159265 * y)) * pow(max(1.0 - y, 0.0), 0.75);
    let w2 = 0.13 * pow(max(0.0, 1.0 - y / h2), 0.7);
    let w3 = 0.12 * pow(max(0.0, 1.0 - y / h3), 0.7);
    var edge = w1 - length(p.xz - c1);
    if (y < h2) {
        edge = max(edge, w2 - length(p.xz - c2));
    } else {
        edge = max(edge, -1.0);
    }
    if (y < h3) {
        edge = max(edge, w3 - length(p.xz - c3));
    } else {
        edge = max(edge, -1.0);
    }
    let body = fr_smooth(-0.014, 0.04, edge + (n - 0.49) * (0.055 + 0.14 * y));
    let ends = fr_smooth(0.0, 0.07, y) * (1.0 - fr_smooth(0.68, 1.0, y));
    let hot = clamp(edge / 0.14 + 0.3 - 0.25 * y + 0.2 * (n - 0.5), 0.0, 1.0);
    var emission = mix(vec3<f32>(1.05, 0.065, 0.003), vec3<f32>(2.8, 1.1, 0.07), fr_smooth(0.03, 0.48, hot));
    emission = mix(emission, vec3<f32>(4.3, 3.1, 0.8), fr_smooth(0.4, 0.92, hot));
    let tongues = fr_smooth(0.39, 0.66, n + 0.09 * (1.0 - y));
    return vec4<f32>(emission, 1.45 * body * ends * tongues * power);
}

fn fire_jetpack(p: vec3<f32>, y: f32, t: f32, kind: f32, phase: f32, power: f32) -> vec4<f32> {
    let boost = clamp((kind - 1.0) / 0.4, 0.0, 1.0);
    let flick = 0.93 + 0.07 * sin(61.0 * t + 3.0 * phase) * sin(37.0 * t + phase);
    let count = 3.0 + 2.0 * boost;
    let dphase = FIRE_TAU * count * y - 1.2;
    let pinch = 0.84 + 0.16 * cos(dphase);
    let shred = fire_noise(vec3<f32>(9.0 * p.x + phase, 7.0 * y - t * (11.0 + 9.0 * boost), 9.0 * p.z - phase));
    let width = (0.27 + 0.12 * y) * pinch * (1.0 - 0.75 * fr_smooth(0.62, 1.0, y));
    let r = length(p.xz);
    let mantle = fr_smooth(0.02, -0.03, r - width + 0.09 * (shred - 0.5) * (0.3 + y));
    let core_len = 0.30 + 0.15 * boost;
    var core = 0.0;
    if (y <= core_len) {
        core = fr_smooth(0.035, 0.0, r - 0.11 * (1.0 - y / core_len));
    }
    var diamond = 0.0;
    if (y >= 0.08) {
        diamond = pow(max(0.0, cos(dphase)), 14.0) * fr_smooth(0.13, 0.0, r) * (1.0 - fr_smooth(0.55, 0.95, y));
    }
    let ends = fr_smooth(0.0, 0.035, y) * (1.0 - fr_smooth(0.7 + 0.2 * shred, 1.0, y));
    let heat = clamp(1.0 - r / max(width, 0.02), 0.0, 1.0) * (1.0 - 0.7 * y);
    var c = mix(vec3<f32>(0.45, 0.10, 1.35), vec3<f32>(0.10, 0.34, 2.1), fr_smooth(0.0, 0.35, heat));
    c = mix(c, vec3<f32>(0.25, 1.55, 3.3), fr_smooth(0.3, 0.75, heat));
    c += vec3<f32>(3.6, 4.2, 4.8) * core * (1.0 + 0.6 * boost) + vec3<f32>(2.2, 3.6, 4.4) * diamond * (1.1 + boost);
    c = mix(c, c * vec3<f32>(1.25, 0.55, 1.0) + vec3<f32>(0.25, 0.0, 0.15) * boost,
            fr_smooth(0.45, 0.95, y) * (1.0 - core));
    let density = (mantle * (0.55 + 0.45 * shred) * (1.0 - 0.45 * y) + 2.5 * core + 1.8 * diamond) * ends;
    return vec4<f32>(c * flick, 1.6 * density * power);
}

fn fire_ship(p: vec3<f32>, y: f32, t: f32, kind: f32, phase: f32, power: f32) -> vec4<f32> {
    let plasma = kind > 4.75;
    var boost = clamp((kind - 4.0) / 0.4, 0.0, 1.0);
    if (plasma) {
        boost = clamp((kind - 5.0) / 0.4, 0.0, 1.0);
    }
    let r = length(p.xz);
    let a = atan2(p.z, p.x);
    let flick = 0.92 + 0.08 * sin(53.0 * t + 3.1 * phase) * sin(29.0 * t + phase);
    let count = 3.0 + 3.0 * boost;
    let dphase = FIRE_TAU * count * y - 0.9;
    let pinch = 0.86 + 0.14 * cos(dphase);
    let shred = fire_noise(vec3<f32>(2.2 * a + phase, y * (9.0 + 5.0 * boost) - t * (13.0 + 10.0 * boost), 8.0 * r - phase));
    let fine = fire_noise(vec3<f32>(21.0 * p.x + phase, 26.0 * y - 31.0 * t, 21.0 * p.z));
    let width = 0.30 * (1.0 + 0.35 * y) * pinch * (1.0 - 0.7 * fr_smooth(0.5, 1.0, y));
    let mantle = fr_smooth(0.03, -0.04, r - width + (shred - 0.5) * (0.05 + 0.12 * y) + 0.03 * (fine - 0.5));
    let core_len = 0.32 + 0.22 * boost;
    var core = 0.0;
    if (y <= core_len) {
        core = fr_smooth(0.03, -0.01, r - 0.19 * (1.0 - y / core_len) * (0.9 + 0.1 * cos(dphase)));
    }
    var diamond = 0.0;
    if (y >= 0.07) {
        diamond = pow(max(0.0, cos(dphase)), 12.0) * fr_smooth(0.16, 0.0, r) * (1.0 - fr_smooth(0.5, 0.9, y));
    }
    let disc = fr_smooth(0.08, 0.0, y) * fr_smooth(0.3, 0.12, r);
    let ends = fr_smooth(0.0, 0.02, y) * (1.0 - fr_smooth(0.6 + 0.3 * shred, 1.0, y));
    let heat = clamp(1.0 - r / max(width, 0.02), 0.0, 1.0) * (1.0 - 0.8 * y);
    var c: vec3<f32>;
    var cooling: vec3<f32>;
    if (plasma) {
        c = mix(vec3<f32>(0.35, 0.18, 1.3), vec3<f32>(0.15, 0.55, 2.4), fr_smooth(0.0, 0.35, heat));
        c = mix(c, vec3<f32>(0.6, 1.9, 3.8), fr_smooth(0.35, 0.8, heat));
        c += vec3<f32>(3.8, 4.4, 5.0) * core * (1.0 + 0.5 * boost) + vec3<f32>(2.6, 3.6, 4.6) * diamond * (1.0 + boost);
        c += vec3<f32>(1.2, 2.2, 4.0) * disc;
        cooling = vec3<f32>(0.9, 0.45, 1.1);
    } else {
        c = mix(vec3<f32>(0.9, 0.18, 0.04), vec3<f32>(2.6, 0.95, 0.16), fr_smooth(0.0, 0.35, heat));
        c = mix(c, vec3<f32>(4.0, 2.4, 0.7), fr_smooth(0.35, 0.8, heat));
        c += vec3<f32>(4.6, 4.1, 3.2) * core * (1.0 + 0.5 * boost) + vec3<f32>(4.2, 3.3, 1.9) * diamond * (1.0 + boost);
        c += vec3<f32>(0.9, 1.6, 4.2) * (0.6 + 0.4 * boost) * disc;
        cooling = vec3<f32>(0.55, 0.3, 0.2);
    }
    c = mix(c, c * cooling + vec3<f32>(0.2, 0.0, 0.18) * boost, fr_smooth(0.45, 0.95, y) * (1.0 - core));
    let density = (mantle * (0.35 + 0.65 * shred) * (1.0 - 0.55 * y) + 3.0 * core + 2.2 * diamond + 1.5 * disc) * ends;
    return vec4<f32>(c * flick, 1.5 * density * power);
}

fn fire_reentry(p: vec3<f32>, y: f32, t: f32, kind: f32, phase: f32, power: f32) -> vec4<f32> {
    let r = length(p.xz);
    let a = atan2(p.z, p.x);
    let streak = fire_noise(vec3<f32>(4.0 * a + phase, 11.0 * y - 17.0 * t, 7.0 * r + 0.3 * phase));
    let flare = fire_noise(vec3<f32>(1.7 * a - phase, 3.0 * y - 6.0 * t, 2.0));
    let flick = 0.9 + 0.1 * sin(47.0 * t + 5.0 * phase);
    if (kind > 3.25) {
        let core_r = 0.07 + 0.2 * y + 0.06 * (flare - 0.5);
        let core = exp(-(r / core_r) * (r / core_r)) * fr_smooth(0.0, 0.08, y) * (1.0 - fr_smooth(0.55, 1.0, y));
        let heat = exp(-3.5 * y);
        var c = mix(vec3<f32>(0.5, 0.26, 0.24), vec3<f32>(2.6, 0.85, 0.18), fr_smooth(0.1, 0.7, heat));
        c = mix(c, vec3<f32>(4.0, 2.6, 1.1), fr_smooth(0.75, 1.0, heat));
        return vec4<f32>(c * flick, 1.6 * core * (0.35 + 0.85 * streak) * power);
    }
    let shell_r = 0.40 * (1.0 - exp(-y / 0.12)) + 0.06 * y + 0.025 * y * (flare - 0.5);
    let th = 0.016 + 0.035 * y;
    let sd = (r - shell_r) / th;
    let shell = exp(-sd * sd) * (0.35 + streak) * exp(-2.4 * y);
    let cy = (y - 0.035) / 0.03;
    let cap = 2.4 * exp(-(r / 0.15) * (r / 0.15)) * exp(-cy * cy);
    let ends = fr_smooth(0.0, 0.015, y) * (1.0 - fr_smooth(0.75, 1.0, y));
    let heat = clamp(exp(-3.8 * y) + 0.4 * cap, 0.0, 1.0);
    var c = mix(vec3<f32>(1.3, 0.22, 0.4), vec3<f32>(3.2, 1.25, 0.24), fr_smooth(0.05, 0.45, heat));
    c = mix(c, vec3<f32>(5.2, 4.2, 3.0), fr_smooth(0.6, 0.95, heat));
    return vec4<f32>(c * flick, (0.85 * shell + cap) * ends * power);
}

// Emission (rgb) and density (not yet integrated) at a box point.
fn fire_sample(p: vec3<f32>, effect: vec4<f32>) -> vec4<f32> {
    let y = clamp(p.y + 0.5, 0.0, 1.0);
    let t = g.sun_dir.w;
    let kind = effect.x;
    if (kind > 3.75) {
        return fire_ship(p, y, t, kind, effect.y, effect.z);
    }
    if (kind > 2.5) {
        return fire_reentry(p, y, t, kind, effect.y, effect.z);
    }
    if (kind > 0.5 && kind <= 1.5) {
        return fire_jetpack(p, y, t, kind, effect.y, effect.z);
    }
    return fire_wood_or_smoke(p, y, t, kind, effect.y, effect.z);
}

// A component too small to divide by keeps its sign (0 counts as positive).
fn fire_safe(x: f32) -> f32 {
    if (abs(x) < 0.00001) {
        return select(0.00001, -0.00001, x < 0.0);
    }
    return x;
}

@fragment
fn fs_fire(i: FireOut) -> @location(0) vec4<f32> {
    let raw = normalize(i.local - i.eye);
    let dir = vec3<f32>(fire_safe(raw.x), fire_safe(raw.y), fire_safe(raw.z));
    let t0 = (vec3<f32>(-0.5) - i.eye) / dir;
    let t1 = (vec3<f32>(0.5) - i.eye) / dir;
    let t_near = min(t0, t1);
    let t_far = max(t0, t1);
    let t_entry = max(max(max(t_near.x, t_near.y), t_near.z), 0.0);
    let t_end = min(min(t_far.x, t_far.y), t_far.z);
    if (t_end <= t_entry) {
        discard;
    }
    let kind = i.effect.x;
    var steps = 24;
    if (kind > 3.75) {
        steps = 32;
    } else if (kind > 2.5) {
        steps = 56;
    }
    let dl = (t_end - t_entry) / f32(steps);
    var transmit = 1.0;
    var light = vec3<f32>(0.0);
    for (var k = 0; k < steps; k++) {
        let p = i.eye + dir * (t_entry + (f32(k) + 0.5) * dl);
        let s = fire_sample(p, i.effect);
        let alpha = 1.0 - exp(-s.w * dl * 2.4);
        light += transmit * alpha * s.rgb;
        transmit *= 1.0 - alpha;
    }
    return vec4<f32>(light / max(1.0 - transmit, 0.0001), (1.0 - transmit) * i.effect.w);
}
