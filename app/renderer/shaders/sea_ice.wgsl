// Sea ice of the cold coast: the still fast-ice plate and the floes that
// heave and tilt about their own pivots; snow in wind ripples with glints,
// blue ice with cracks and bubbles, ridge rubble, the tide crack, layered
// walls with a wet band and a turquoise skirt, and the dark underside.

struct Model {
    m: mat4x4<f32>,
    // x: the sea-level radius
    tint: vec4<f32>,
    fx: vec4<f32>,
};

@group(1) @binding(0) var<uniform> model: Model;

struct IceIn {
    @location(0) pos: vec3<f32>,
    @location(1) normal: vec3<f32>,
    @location(2) color: vec3<f32>,
    @location(3) uv: vec2<f32>,
};

struct IceOut {
    @builtin(position) clip: vec4<f32>,
    @location(0) wp: vec3<f32>,
    @location(1) n: vec3<f32>,
    @location(2) @interpolate(flat) kind: f32,
    @location(3) tag: f32,
    @location(4) rest: vec3<f32>,
};

// ---- Ice patterns -----------------------------------------------------------

fn ice_hash(c: vec2<f32>, seed: f32) -> f32 {
    return hash3(vec3<f32>(c, seed));
}

fn ice_noise(p: vec2<f32>, seed: f32) -> f32 {
    return vnoise(vec3<f32>(p, seed));
}

fn ice_fbm(p: vec2<f32>, seed: f32) -> f32 {
    return fbm2(vec3<f32>(p, seed));
}

// Distance in cell units to the nearest border of a Voronoi diagram with one
// feature per unit cell.
fn ice_voronoi_edge(p: vec2<f32>, seed: f32) -> f32 {
    let ip = floor(p);
    let fp = p - ip;
    var mr = vec2<f32>(0.0);
    var mc = vec2<f32>(0.0);
    var best = 8.0;
    for (var j = -1; j <= 1; j++) {
        for (var i = -1; i <= 1; i++) {
            let c = vec2<f32>(f32(i), f32(j));
            let r = c + vec2<f32>(ice_hash(ip + c, seed), ice_hash(ip + c, seed + 7.1)) - fp;
            let d = dot(r, r);
            if (d < best) {
                best = d;
                mr = r;
                mc = c;
            }
        }
    }
    var edge = 8.0;
    for (var j = -2; j <= 2; j++) {
        for (var i = -2; i <= 2; i++) {
            let c = mc + vec2<f32>(f32(i), f32(j));
            let r = c + vec2<f32>(ice_hash(ip + c, seed), ice_hash(ip + c, seed + 7.1)) - fp;
            if (dot(r - mr, r - mr) > 1e-5) {
                edge = min(edge, dot(0.5 * (mr + r), normalize(r - mr)));
            }
        }
    }
    return edge;
}

// One layer of fractures of `cell` metres.
fn ice_cracks(p: vec2<f32>, cell: f32, seed: f32, px: f32, keep_bias: f32) -> f32 {
    let w = vec2<f32>(ice_noise(0.9 * p, seed), ice_noise(0.9 * p, seed + 3.7)) * 0.16 * cell;
    let e = ice_voronoi_edge((p + w) / cell, seed) * cell;
    let width = 0.004 + 0.007 * (0.5 + 0.5 * ice_noise(1.7 * p, seed + 9.0));
    let line = 1.0 - smoothstep(width, width + 1.5 * max(px, 1e-4), e);
    let halo = exp(-e / (0.03 + 0.02 * cell)) * 0.22;
    let keep = smoothstep(keep_bias - 0.25, keep_bias + 0.35, ice_noise(p * 0.5 / cell, seed + 21.0));
    return max(line, halo) * keep;
}

fn ice_bubbles(p: vec2<f32>, seed: f32, px: f32) -> f32 {
    let s = 0.09;
    let cell = floor(p / s);
    if (ice_hash(cell, seed + 40.0) > 0.06) {
        return 0.0;
    }
    let centre = vec2<f32>(ice_hash(cell, seed + 41.0), ice_hash(cell, seed + 42.0)) * 0.6 + 0.2;
    let radius = (0.05 + 0.16 * ice_hash(cell, seed + 43.0)) * s;
    let d = length(p - (cell + centre) * s);
    let disc = 1.0 - smoothstep(radius - 1.5 * max(px, 1e-4), radius, d);
    return disc * (0.35 + 0.65 * smoothstep(0.35 * radius, radius, d));
}

// ---- Vertex stage -----------------------------------------------------------

@vertex
fn vs_sea_ice(v: IceIn) -> IceOut {
    let t = g.sun_dir.w;
    var pos = (model.m * vec4<f32>(v.pos, 1.0)).xyz;
    var n = normalize(v.normal);
    let off = v.color;
    if (v.uv.x > 1.5 && length(off) > 0.0) {
        let pivot = pos - off;
        let up = normalize(pivot);
        let size = max(floor(v.uv.y) / 4.0, 1.0);
        let seed = fract(v.uv.y);
        let small = clamp(4.0 / size, 0.2, 1.5);
        let heave = 0.03 * small * (sin(1.1 * t + 6.28 * seed) + 0.6 * sin(0.63 * t + 17.0 * seed));
        let a1 = 0.025 * small * sin(0.9 * t + 11.0 * seed);
        let a2 = 0.025 * small * sin(0.77 * t + 23.0 * seed);
        var t1 = cross(up, vec3<f32>(0.0, 1.0, 0.0));
        if (abs(up.y) > 0.95) {
            t1 = cross(up, vec3<f32>(1.0, 0.0, 0.0));
        }
        t1 = normalize(t1);
        let t2 = cross(up, t1);
        let moved = off + cross(t1, off) * a1 + cross(t2, off) * a2;
        n = normalize(n + cross(t1, n) * a1 + cross(t2, n) * a2);
        pos = pivot + moved + up * heave;
    }
    var out: IceOut;
    out.clip = g.view_proj * vec4<f32>(pos, 1.0);
    out.wp = pos;
    out.n = n;
    out.kind = v.uv.x;
    out.tag = v.uv.y;
    out.rest = v.pos;
    return out;
}

// ---- Fragment stage ---------------------------------------------------------

@fragment
fn fs_sea_ice(i: IceOut) -> @location(0) vec4<f32> {
    let px = length(fwidth(i.rest));
    if (ondergrond_weg(i.wp, i.clip.xy)) {
        discard;
    }
    let p = i.wp;
    let h = length(p) - model.tint.x;
    let up = normalize(p);
    var tu = cross(up, vec3<f32>(0.0, 0.0, 1.0));
    if (abs(up.z) > 0.9) {
        tu = cross(up, vec3<f32>(1.0, 0.0, 0.0));
    }
    tu = normalize(tu);
    let tv = cross(up, tu);
    let pp = vec2<f32>(dot(i.rest, tu), dot(i.rest, tv));
    let seed = fract(i.tag);
    let n0 = normalize(i.n);
    let view = normalize(p - g.cam_pos.xyz);
    let sun = g.sun_dir.xyz;
    var n = n0;
    var albedo = vec3<f32>(0.85, 0.88, 0.92);
    var wrap = 0.35;
    var extra = vec3<f32>(0.0);
    let kind = i.kind;

    if (kind < 0.5 || (kind > 1.5 && kind < 2.5)) {
        // Top: snow in wind ripples, wind-swept blue ice, ridges, the tide
        // crack and a wet rim.
        let flatness = dot(n0, up);
        let rim = 1.0 - smoothstep(0.93, 0.995, flatness);
        let bare = smoothstep(0.6, 0.72, ice_fbm(0.09 * pp + 13.0 * seed, 1.0) + 0.25 * ice_fbm(0.5 * pp, 4.0));
        let w = normalize(vec2<f32>(0.8, 0.6));
        let wp = vec2<f32>(-w.y, w.x);
        let q = vec3<f32>(0.35 * dot(pp, w), 2.2 * dot(pp, wp), 3.0);
        let s = wp * (fbm2(q + vec3<f32>(0.0, 0.044, 0.0)) - fbm2(q)) / 0.02 * 0.12;
        n = normalize(n0 + tu * s.x + tv * s.y);
        let snow = mix(vec3<f32>(0.62, 0.7, 0.82), vec3<f32>(0.88, 0.9, 0.94),
                       0.5 + 0.5 * dot(normalize(tu * s.x + tv * s.y + 0.3 * up), normalize(0.8 * tu + 0.6 * tv)));
        let vn = max(-dot(n0, view), 0.1);
        let vt = vec2<f32>(dot(view, tu), dot(view, tv)) / vn;
        let c0 = ice_cracks(pp + 0.02 * vt, 1.3, 1.0, px, 0.0);
        let c1 = ice_cracks(pp + 0.09 * vt, 0.8, 2.0, px, 0.1);
        let b1 = ice_bubbles(pp + 0.09 * vt, 5.0, px);
        let blue = vec3<f32>(0.20, 0.45, 0.60) + vec3<f32>(0.6, 0.8, 0.85) * (0.5 * c0 + 0.3 * c1 + 0.35 * b1);
        albedo = mix(snow, blue, 0.85 * bare);
        let blocks = ice_voronoi_edge(pp / 0.9, 7.0) * 0.9;
        let rubble = smoothstep(0.36, 0.55, h);
        albedo = mix(albedo, mix(vec3<f32>(0.25, 0.5, 0.62), vec3<f32>(0.8, 0.86, 0.9), smoothstep(0.0, 0.12, blocks)),
                     0.7 * rubble);
        n = normalize(n + (tu * (ice_fbm(1.1 * pp, 9.0) - 0.5) + tv * (ice_fbm(1.1 * pp, 13.0) - 0.5)) * 0.8 * rubble);
        if (kind < 0.5) {
            let jag = (ice_fbm(0.7 * pp, 21.0) - 0.5) * 0.9;
            let crack = 1.0 - smoothstep(0.06, 0.2, abs(i.tag - 2.3 + jag));
            albedo = mix(albedo, vec3<f32>(0.1, 0.16, 0.2), 0.85 * crack);
        }
        albedo = mix(albedo, albedo * vec3<f32>(0.55, 0.62, 0.68), 0.8 * rim);
        let cell = floor(pp / 0.03);
        let sparkle = select(0.0, 1.0, ice_hash(cell, floor(50.0 * seed)) >= 0.985);
        let hvec = normalize(sun - view);
        let jitter = vec3<f32>(ice_hash(cell, 1.0), ice_hash(cell, 2.0), ice_hash(cell, 3.0)) - 0.5;
        let glint = sparkle * pow(max(dot(normalize(n + jitter * 0.5), hvec), 0.0), 60.0);
        extra = g.sun_col.rgb * (3.0 * glint * (1.0 - bare) * (1.0 - smoothstep(0.004, 0.02, px)) +
                                 pow(max(dot(n, hvec), 0.0), 90.0) * (0.6 * bare + 0.5 * rim)) * sun_up_at(p);
    } else if (kind < 3.5) {
        // Wall: a layered fracture face, a wet band at the waterline and the
        // turquoise skirt below.
        let layers = 0.85 + 0.15 * sin(38.0 * h + 4.0 * ice_fbm(0.8 * pp, 5.0));
        let above = vec3<f32>(0.55, 0.72, 0.82) * layers;
        let below = mix(vec3<f32>(0.08, 0.32, 0.38), vec3<f32>(0.03, 0.12, 0.16), 1.0 - smoothstep(-1.2, 0.0, h));
        albedo = mix(below, above, smoothstep(-0.04, 0.03, h));
        let wet = 1.0 - smoothstep(0.02, 0.08, abs(h - 0.01));
        albedo = mix(albedo, 0.5 * albedo, wet);
        extra = g.sun_col.rgb * pow(max(dot(n0, normalize(sun - view)), 0.0), 50.0) * (0.25 + 0.6 * wet) * sun_up_at(p);
        wrap = 0.6;
    } else {
        albedo = vec3<f32>(0.05, 0.2, 0.25);
        wrap = 0.8;
    }
    let lit = shade_lit_extra(p, n, albedo, wrap, i.clip.xy, extra);
    return vec4<f32>(gamma_out(lit), 1.0);
}
