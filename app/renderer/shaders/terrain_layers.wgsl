// The material-layer terrain look (fs_terrain, terrain mode "new"): the
// procedural colour chain stays the base, with its value noise replaced by
// three fetches of a tileable noise texture, and up to three of the eight
// painted material layers (group 3) modulate it near the camera, mostly in
// brightness, with soft normal maps. Far terrain is the procedural look.

override TERRAIN_Q: f32 = 2.0;

const TERRAIN_DETAIL = 0.8;
const TERRAIN_DETAIL_CHROMA = 0.35;
const TERRAIN_DETAIL_NEAR = 25.0;
const TERRAIN_DETAIL_FAR = 120.0;
const TERRAIN_DETAIL_FAR_ROCK = 260.0;
const TERRAIN_NORMAL = 0.7;
const TERRAIN_ANCHOR = 512.0;

@group(3) @binding(0) var terrain_albedo: texture_2d_array<f32>;
@group(3) @binding(1) var terrain_normal: texture_2d_array<f32>;
@group(3) @binding(2) var terrain_noise: texture_2d<f32>;
@group(3) @binding(3) var terrain_samp: sampler;

// Mean linear albedo of a layer (a switch: no array indexed at run time).
fn terrain_mean(l: i32) -> vec3<f32> {
    switch l {
        case 0: { return vec3<f32>(0.300, 0.500, 0.220); }
        case 1: { return vec3<f32>(0.250, 0.450, 0.170); }
        case 2: { return vec3<f32>(0.580, 0.470, 0.300); }
        case 3: { return vec3<f32>(0.440, 0.410, 0.370); }
        case 4: { return vec3<f32>(0.720, 0.580, 0.320); }
        case 5: { return vec3<f32>(0.430, 0.400, 0.350); }
        case 6: { return vec3<f32>(0.290, 0.285, 0.280); }
        default: { return vec3<f32>(0.860, 0.900, 0.950); }
    }
}

// Metres per tile; every size divides the 512 m anchor.
fn terrain_tile(l: i32) -> f32 {
    switch l {
        case 2, 4, 7: { return 4.0; }
        case 5, 6: { return 8.0; }
        default: { return 2.0; }
    }
}

fn terrain_bump(l: i32) -> f32 {
    switch l {
        case 0: { return 0.55; }
        case 1: { return 0.6; }
        case 2: { return 0.9; }
        case 4: { return 0.7; }
        case 7: { return 0.5; }
        default: { return 1.0; }
    }
}

// The two strongest axes of a normal (largest, middle) and their raw
// weights (|n| along each, from 0 at 0.5773 to 1 at 1). The smallest axis
// takes the axis after the largest when both tests name the same axis.
struct BiplanarAxes {
    largest: u32,
    middle: u32,
    w: vec2<f32>,
};

fn biplanar_axes(n: vec3<f32>) -> BiplanarAxes {
    let a = abs(n);
    var l = 2u;
    if (a.x > a.y && a.x > a.z) {
        l = 0u;
    } else if (a.y > a.z) {
        l = 1u;
    }
    var s = 2u;
    if (a.x < a.y && a.x < a.z) {
        s = 0u;
    } else if (a.y < a.z) {
        s = 1u;
    }
    if (s == l) {
        s = (l + 1u) % 3u;
    }
    let m = 3u - l - s;
    let w = clamp((vec2<f32>(a[l], a[m]) - 0.5773) / (1.0 - 0.5773), vec2<f32>(0.0), vec2<f32>(1.0));
    return BiplanarAxes(l, m, w);
}

// Weights normalised by their sum; (1, 0) when both vanish.
fn biplanar_normalise(w: vec2<f32>) -> vec2<f32> {
    if (w.x + w.y < 0.00001) {
        return vec2<f32>(1.0, 0.0);
    }
    return w / (w.x + w.y);
}

fn axis_vec(c: u32) -> vec3<f32> {
    var e = vec3<f32>(0.0);
    e[c] = 1.0;
    return e;
}

// One planar projection along axis c: coordinates along c + 1 and c + 2,
// their screen derivatives and world axes.
struct TPlane {
    uv: vec2<f32>,
    gx: vec2<f32>,
    gy: vec2<f32>,
    u: vec3<f32>,
    v: vec3<f32>,
};

fn terrain_plane(q: vec3<f32>, dqx: vec3<f32>, dqy: vec3<f32>, c: u32) -> TPlane {
    let a1 = (c + 1u) % 3u;
    let a2 = (c + 2u) % 3u;
    return TPlane(vec2<f32>(q[a1], q[a2]), vec2<f32>(dqx[a1], dqx[a2]), vec2<f32>(dqy[a1], dqy[a2]), axis_vec(a1),
                  axis_vec(a2));
}

// A biplanar projection: primary (a) and secondary (b) planes and weights.
struct TProj {
    a: TPlane,
    b: TPlane,
    wa: f32,
    wb: f32,
};

fn terrain_proj(q: vec3<f32>, dqx: vec3<f32>, dqy: vec3<f32>, n: vec3<f32>) -> TProj {
    let axes = biplanar_axes(n);
    let w = biplanar_normalise(axes.w);
    var p: TProj;
    p.a = terrain_plane(q, dqx, dqy, axes.largest);
    p.b = terrain_plane(q, dqx, dqy, axes.middle);
    p.wb = select(w.y, 0.0, w.y < 0.02);
    p.wa = 1.0 - p.wb;
    return p;
}

fn terrain_noise_at(p: TProj, t: f32) -> vec4<f32> {
    var n = textureSampleGrad(terrain_noise, terrain_samp, p.a.uv / t, p.a.gx / t, p.a.gy / t) * p.wa;
    if (p.wb > 0.0) {
        n += textureSampleGrad(terrain_noise, terrain_samp, p.b.uv / t, p.b.gx / t, p.b.gy / t) * p.wb;
    }
    return n;
}

struct TLayer {
    ah: vec4<f32>,
    dn: vec3<f32>,
};

// One projection of layer l: albedo with height, and the normal-map
// perturbation in world space (maps green up, texture v down).
fn terrain_layer_one(pl: TPlane, l: i32, k: f32, f: f32, m: f32) -> TLayer {
    let uv = pl.uv;
    let gx = pl.gx;
    let gy = pl.gy;
    var s = textureSampleGrad(terrain_albedo, terrain_samp, uv * k, l, gx * k, gy * k);
    if (TERRAIN_Q >= 1.0 && m > 0.0) {
        let big = textureSampleGrad(terrain_albedo, terrain_samp, uv * k * 0.25 + vec2<f32>(0.37, 0.61), l,
                                    gx * k * 0.25, gy * k * 0.25);
        s = vec4<f32>(s.rgb * mix(vec3<f32>(1.0), big.rgb / max(terrain_mean(l), vec3<f32>(0.02)), 0.55 * m),
                      mix(s.a, big.a, 0.3 * m));
    }
    var dn = vec3<f32>(0.0);
    if (f > 0.0) {
        let t = textureSampleGrad(terrain_normal, terrain_samp, uv * k, l, gx * k, gy * k).xy * 2.0 - 1.0;
        dn = pl.u * t.x - pl.v * t.y;
    }
    return TLayer(s, dn);
}

fn terrain_layer(p: TProj, l: i32, f: f32, m: f32) -> TLayer {
    let k = 1.0 / terrain_tile(l);
    let a = terrain_layer_one(p.a, l, k, f, m);
    var out = TLayer(a.ah * p.wa, a.dn * p.wa);
    if (p.wb > 0.0) {
        let b = terrain_layer_one(p.b, l, k, f, m);
        out.ah += b.ah * p.wb;
        out.dn += b.dn * p.wb;
    }
    return out;
}

// The three strongest layers (index -1: none).
struct TopLayers {
    idx: vec3<i32>,
    w: vec3<f32>,
};

// On equal weights the lower layer index keeps its place.
fn top_consider(top: TopLayers, l: i32, w: f32) -> TopLayers {
    var t = top;
    if (w <= 0.01) {
        return t;
    }
    if (w > t.w.x) {
        t.idx = vec3<i32>(l, t.idx.x, t.idx.y);
        t.w = vec3<f32>(w, t.w.x, t.w.y);
    } else if (w > t.w.y) {
        t.idx = vec3<i32>(t.idx.x, l, t.idx.y);
        t.w = vec3<f32>(t.w.x, w, t.w.y);
    } else if (w > t.w.z) {
        t.idx.z = l;
        t.w.z = w;
    }
    return t;
}

struct LayerMix {
    ratio: vec3<f32>,
    perturb: vec3<f32>,
};

// Albedo ratio and normal perturbation of the three layers blended by
// painted height (on equal weights the higher painting wins).
fn terrain_layers_mix(p: TProj, top: TopLayers, detail_fade: f32, normal_fade: f32, macro_w: f32) -> LayerMix {
    var out = LayerMix(vec3<f32>(1.0), vec3<f32>(0.0));
    if (top.idx.x < 0 || detail_fade + normal_fade <= 0.0) {
        return out;
    }
    let l0 = terrain_layer(p, top.idx.x, normal_fade, macro_w);
    var l1 = TLayer(vec4<f32>(0.0), vec3<f32>(0.0));
    var l2 = TLayer(vec4<f32>(0.0), vec3<f32>(0.0));
    var score = vec3<f32>(top.w.x + l0.ah.a * 0.5 * sqrt(top.w.x), -1e9, -1e9);
    if (top.idx.y >= 0) {
        l1 = terrain_layer(p, top.idx.y, normal_fade, macro_w);
        score.y = top.w.y + l1.ah.a * 0.5 * sqrt(top.w.y);
    }
    if (top.idx.z >= 0) {
        l2 = terrain_layer(p, top.idx.z, normal_fade, macro_w);
        score.z = top.w.z + l2.ah.a * 0.5 * sqrt(top.w.z);
    }
    let highest = max(score.x, max(score.y, score.z));
    var bw = max(score - (highest - 0.12), vec3<f32>(0.0));
    bw = bw / max(bw.x + bw.y + bw.z, 0.00001);

    var ratio = l0.ah.rgb / max(terrain_mean(top.idx.x), vec3<f32>(0.02)) * bw.x;
    var perturb = l0.dn * terrain_bump(top.idx.x) * bw.x;
    if (top.idx.y >= 0) {
        ratio += l1.ah.rgb / max(terrain_mean(top.idx.y), vec3<f32>(0.02)) * bw.y;
        perturb += l1.dn * terrain_bump(top.idx.y) * bw.y;
    }
    if (top.idx.z >= 0) {
        ratio += l2.ah.rgb / max(terrain_mean(top.idx.z), vec3<f32>(0.02)) * bw.z;
        perturb += l2.dn * terrain_bump(top.idx.z) * bw.z;
    }
    ratio = clamp(mix(vec3<f32>(dot(ratio, LUMA)), ratio, TERRAIN_DETAIL_CHROMA), vec3<f32>(0.35), vec3<f32>(1.8));
    let cover = min(top.w.x + top.w.y + top.w.z, 1.0);
    out.ratio = mix(vec3<f32>(1.0), ratio, TERRAIN_DETAIL * detail_fade * cover);
    out.perturb = perturb * cover * TERRAIN_NORMAL;
    return out;
}

@fragment
fn fs_terrain(i: VOut) -> @location(0) vec4<f32> {
    let p = i.wp;
    let n = normalize(i.wn);
    let base = i.color;
    // Derivatives first, in uniform control flow.
    let dpx = dpdx(p);
    let dpy = dpdy(p);
    let pixel = max(length(dpx), length(dpy));
    let convexity = (dot(dpdx(n), dpx) + dot(dpdy(n), dpy)) / max(dot(dpx, dpx) + dot(dpy, dpy), 1e-8);
    let dist = distance(p, g.cam_pos.xyz);

    // 2: anchored biplanar projection and the three noise fetches.
    let anchor = floor(g.cam_pos.xyz / TERRAIN_ANCHOR) * TERRAIN_ANCHOR;
    let proj = terrain_proj(p - anchor, dpx, dpy, n);
    let gn = GroundNoise(true, terrain_noise_at(proj, 4.0), terrain_noise_at(proj, 32.0),
                         terrain_noise_at(proj, 512.0));

    // 1, 3: masks and the colour chain.
    let c = terrain_chain(p, n, base, i.uv, pixel, convexity, gn);

    // 4: layer weights; what is left below 1 keeps the procedural look.
    var beach = 0.0;
    let sea = g.water_cam.x;
    if (sea > 0.0) {
        beach = clamp(1.0 - abs((length(p) - sea) - 1.5) / 2.5, 0.0, 1.0) * smoothstep(0.12, 0.25, base.r - base.b) *
                (1.0 - c.green);
    }
    let grassy = smoothstep(-0.03, 0.05, base.g - max(base.r, base.b));
    let moss = smoothstep(0.5, 0.78, gn.nm.g * 0.65 + gn.nd.r * 0.35) * 0.85;
    let seam = clamp(c.rock * 1.6 - c.stone_blend, 0.0, 1.0) * 0.6;
    let w7 = c.snow;
    let w6 = c.mountain_blend * (1.0 - c.snow);
    var rest = (1.0 - c.snow) * (1.0 - c.mountain_blend);
    let w5 = rest * c.stone_blend;
    rest *= 1.0 - c.stone_blend;
    let sandy = max(c.sand_mask, beach);
    let w4 = rest * sandy;
    rest *= 1.0 - sandy;
    let grit = max(seam, c.path_core * 0.8);
    let w3 = rest * grit;
    rest *= 1.0 - grit;
    let w2 = rest * max(c.clay_weight, c.arid * (1.0 - grassy) * 0.85);
    rest -= w2;
    let w1 = rest * grassy * moss;
    let w0 = rest * grassy * (1.0 - moss);

    // 5: the three strongest (two at low quality).
    var top = TopLayers(vec3<i32>(-1), vec3<f32>(0.0));
    top = top_consider(top, 0, w0);
    top = top_consider(top, 1, w1);
    top = top_consider(top, 2, w2);
    top = top_consider(top, 3, w3);
    top = top_consider(top, 4, w4);
    top = top_consider(top, 5, w5);
    top = top_consider(top, 6, w6);
    top = top_consider(top, 7, w7);
    if (TERRAIN_Q < 0.5) {
        top.idx.z = -1;
        top.w.z = 0.0;
    }

    // 6: fades.
    let far = mix(TERRAIN_DETAIL_FAR, TERRAIN_DETAIL_FAR_ROCK, max(c.stone_blend, c.mountain_blend));
    let detail_fade = 1.0 - smoothstep(TERRAIN_DETAIL_NEAR, far, dist);
    var normal_fade: f32;
    var macro_w = 1.0;
    if (TERRAIN_Q >= 1.5) {
        normal_fade = 1.0 - smoothstep(60.0, 160.0, dist);
    } else if (TERRAIN_Q >= 0.5) {
        normal_fade = 1.0 - smoothstep(40.0, 110.0, dist);
        macro_w = 1.0 - smoothstep(250.0, 600.0, dist);
    } else {
        normal_fade = 1.0 - smoothstep(25.0, 45.0, dist);
        macro_w = 1.0 - smoothstep(250.0, 600.0, dist);
    }

    // 7-8: the layers modulate the natural colour.
    let layers = terrain_layers_mix(proj, top, detail_fade, normal_fade, macro_w);
    let natural = c.natural * layers.ratio;

    // 9-11: crater, farm, pressed snow, sea floor, normal, shading, output.
    return terrain_finish(i.clip.xy, p, n, i.uv, pixel, c, natural, gn, layers.perturb * normal_fade);
}
