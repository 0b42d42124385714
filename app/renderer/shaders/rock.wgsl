// Painted stone on rocks: boulders (vs_rock, fs_rock) and cliff faces of the
// rock kit (vs_inst, fs_rock_kit). The painted limestone and slate layers
// (group 3, bindings 4 to 6) are projected biplanarly in instance-relative
// metres, with parallax relief in the cracks by quality level; the vertex
// colour stays the base colour and the layer mostly modulates brightness.

override ROCK_Q: f32 = 2.0;

const ROCK_MEAN_KALK = vec3<f32>(0.438, 0.409, 0.358);
const ROCK_MEAN_LEI = vec3<f32>(0.296, 0.292, 0.286);
const ROCK_TILE = 1.6;
const ROCK_TILE_CLIFF = 3.2;
const ROCK_POM_DEPTH = 0.045;
const ROCK_POM_DEPTH_CLIFF = 0.08;
const ROCK_POM_NEAR = 6.0;
const ROCK_POM_FAR = 20.0;
const ROCK_DETAIL_FAR = 90.0;
const ROCK_NORMAL = 1.5;
const ROCK_CHROMA = 0.3;
const ROCK_TONE = vec3<f32>(0.87, 0.83, 0.77);
const ROCK_GROUND_BAND = 0.35;
const ROCK_KIT_PHOTO = 0.35;

@group(3) @binding(4) var rock_albedo: texture_2d_array<f32>;
@group(3) @binding(5) var rock_normal: texture_2d_array<f32>;
@group(3) @binding(6) var rock_samp: sampler;

struct RockVOut {
    @builtin(position) clip: vec4<f32>,
    @location(0) wn: vec3<f32>,
    @location(1) color: vec3<f32>,
    @location(2) wp: vec3<f32>,
    // world-oriented offset from the instance origin
    @location(3) rel: vec3<f32>,
    @location(4) hl: f32,
    // > 0 snow, < 0 moss of amount -snow
    @location(5) @interpolate(flat) snow: f32,
    @location(6) @interpolate(flat) seed: u32,
    @location(7) @interpolate(flat) ground: vec3<f32>,
    // height above the ground (m); 1000 without a ground band
    @location(8) hg: f32,
};

@vertex
fn vs_rock(v: VInInst) -> RockVOut {
    var o: RockVOut;
    let mm = model.m * mat4x4<f32>(v.m0, v.m1, v.m2, v.m3);
    let wp = (mm * vec4<f32>(v.pos, 1.0)).xyz;
    o.wp = wp;
    o.rel = (mm * vec4<f32>(v.pos, 0.0)).xyz;
    o.wn = normalize((mm * vec4<f32>(v.normal, 0.0)).xyz);
    o.clip = g.view_proj * vec4<f32>(wp, 1.0);
    o.snow = v.snow;
    o.seed = roda_building_seed(mm[3].xyz);
    if (model.fx.y > 0.5) {
        // Set into the ground: the instance tint is the ground colour.
        o.color = v.color * model.tint.rgb;
        o.ground = v.tint.rgb;
        o.hg = (v.pos.y - model.fx.w) * length(mm[1].xyz);
        o.hl = model.fx.x;
    } else {
        o.color = v.color * model.tint.rgb * v.tint.rgb;
        o.ground = vec3<f32>(0.0);
        o.hg = 1000.0;
        o.hl = max(model.fx.x, v.tint.a);
    }
    return o;
}

// Layer 0 limestone when seed mod 100 < k, else 1 slate.
fn rock_layer(seed: u32, k: u32) -> i32 {
    return select(1, 0, seed % 100u < k);
}

fn rock_offset(seed: u32) -> vec3<f32> {
    return vec3<f32>(f32(seed & 1023u), f32((seed >> 10u) & 1023u), f32((seed >> 20u) & 1023u)) * 0.173;
}

fn rock_mean(layer: i32) -> vec3<f32> {
    if (layer == 0) {
        return ROCK_MEAN_KALK;
    }
    return ROCK_MEAN_LEI;
}

struct RockSample {
    // albedo rgb, height
    ah: vec4<f32>,
    n: vec3<f32>,
    lit: f32,
};

// One projection along axis c: u along c + 1, v along c + 2.
fn rock_project(c: u32, p: vec3<f32>, dpx: vec3<f32>, dpy: vec3<f32>, ng: vec3<f32>, view: vec3<f32>,
                vn: f32, layer: i32, tile: f32, depth: f32, pom: f32, steps: f32, shadow_steps: i32,
                strength: f32) -> RockSample {
    let pl = terrain_plane(p, dpx, dpy, c);
    let uv0 = pl.uv / tile;
    let gx = pl.gx / tile;
    let gy = pl.gy / tile;
    let t = normalize(pl.u - ng * dot(ng, pl.u));
    let b = normalize(pl.v - ng * dot(ng, pl.v));
    let frame = DerivFrame(t / tile, b / tile, gx, gy);
    var uv = uv0;
    if (pom > 0.01) {
        let ray = -vec2<f32>(dot(view, frame.gu), dot(view, frame.gv)) * depth * pom / vn;
        uv = pom_march_array(rock_albedo, rock_samp, layer, uv0, gx, gy, ray, steps);
    }
    let ah = textureSampleGrad(rock_albedo, rock_samp, uv, layer, gx, gy);
    let tn = textureSampleGrad(rock_normal, rock_samp, uv, layer, gx, gy).xyz * 2.0 - 1.0;
    var s: RockSample;
    s.ah = ah;
    s.n = normalize(ng * max(tn.z, 0.2) + (t * tn.x - b * tn.y) * strength);
    s.lit = 1.0;
    if (shadow_steps > 0 && pom > 0.01) {
        let shade = pom_self_shadow_array(rock_albedo, rock_samp, layer, uv, ah.a, frame, ng, depth,
                                          g.sun_dir.xyz, shadow_steps);
        s.lit = mix(1.0, shade, pom);
    }
    return s;
}

struct RockSurface {
    modulation: vec3<f32>,
    n: vec3<f32>,
    height: f32,
    lit: f32,
};

// The painted surface at p (instance-relative metres plus the seed offset);
// derivatives taken by the caller in uniform control flow.
fn rock_surface(p: vec3<f32>, dpx: vec3<f32>, dpy: vec3<f32>, ng: vec3<f32>, wp: vec3<f32>, layer: i32,
                tile: f32, depth: f32) -> RockSurface {
    var out = RockSurface(vec3<f32>(1.0), ng, 0.6, 1.0);
    let dist = distance(wp, g.cam_pos.xyz);
    let det = 1.0 - smoothstep(45.0, ROCK_DETAIL_FAR, dist);
    if (det < 0.01) {
        return out;
    }
    let view = normalize(g.cam_pos.xyz - wp);
    let vn = max(dot(ng, view), 0.1);
    var pom = 0.0;
    var steps = 0.0;
    var shadow_steps = 0;
    if (ROCK_Q >= 0.5) {
        pom = (1.0 - smoothstep(ROCK_POM_NEAR, ROCK_POM_FAR, dist)) * smoothstep(0.1, 0.25, vn);
        steps = pom_steps(4.0, select(8.0, 12.0, ROCK_Q >= 1.5), vn);
        shadow_steps = select(0, 3, ROCK_Q >= 1.5);
    }

    // The two strongest axes of the normal, squared weights.
    let axes = biplanar_axes(ng);
    let w = biplanar_normalise(axes.w * axes.w);
    let ma = axes.largest;
    let me = axes.middle;

    let strength = ROCK_NORMAL * det;
    var s = rock_project(ma, p, dpx, dpy, ng, view, vn, layer, tile, depth, pom, steps, shadow_steps, strength);
    if (w.y > 0.02) {
        let s2 = rock_project(me, p, dpx, dpy, ng, view, vn, layer, tile, depth, pom, steps, shadow_steps,
                              strength);
        s.ah = mix(s.ah, s2.ah, w.y);
        s.n = normalize(mix(s.n, s2.n, w.y));
        s.lit = mix(s.lit, s2.lit, w.y);
    }

    let mean = rock_mean(layer);
    let tone = mix(vec3<f32>(dot(s.ah.rgb, LUMA) / dot(mean, LUMA)), s.ah.rgb / mean, ROCK_CHROMA);
    let cavity = mix(0.55, 1.0, smoothstep(0.05, 0.6, s.ah.a));
    out.modulation = mix(vec3<f32>(0.83), tone * cavity, det);
    out.n = s.n;
    out.height = s.ah.a;
    out.lit = s.lit;
    return out;
}

// Snow or moss settling on up-facing stone, cracks first.
fn rock_cover(albedo_in: vec3<f32>, n_in: vec3<f32>, ng: vec3<f32>, wp: vec3<f32>, snow: f32, height: f32,
              det: f32, up: f32, ragged: f32) -> RockSample {
    var out = RockSample(vec4<f32>(albedo_in, 0.0), n_in, 1.0);
    if (snow > 0.001) {
        let cover = smoothstep(0.2, 0.55, up + 0.22 * ragged - 0.5 * (1.0 - snow) + 0.12 * (0.5 - height) * det);
        out.ah = vec4<f32>(mix(albedo_in, vec3<f32>(0.83, 0.89, 0.94) * (0.96 + 0.04 * vnoise(40.0 * wp)), cover), 0.0);
        out.n = normalize(mix(n_in, ng, cover));
    } else if (snow < -0.001) {
        let amount = -snow;
        let clump = vnoise(9.0 * wp);
        let cover = smoothstep(0.25, 0.6, up + 0.3 * ragged + 0.08 * clump - 0.45 * (1.0 - amount) +
                                              0.15 * (0.5 - height) * det);
        let moss = mix(vec3<f32>(0.075, 0.12, 0.035), vec3<f32>(0.2, 0.27, 0.08), 0.5 * clump + 0.5);
        out.ah = vec4<f32>(mix(albedo_in, moss, cover), 0.0);
        out.n = normalize(mix(n_in, ng, 0.6 * cover));
    }
    return out;
}

// Sun lighting at the terminator-shifted point (against stair-stepped
// self-shadow of flat triangles), plus the highlight rim.
fn rock_shade(wp: vec3<f32>, ng: vec3<f32>, n: vec3<f32>, albedo: vec3<f32>, frag: vec2<f32>, lit: f32,
              hl: f32) -> vec3<f32> {
    let shadow_point = wp + ng * 0.035 * (1.0 - clamp(abs(dot(ng, g.sun_dir.xyz)), 0.0, 1.0));
    return shade_lit_sun(shadow_point, n, albedo, 0.0, frag, vec3<f32>(0.0), lit) + highlight_rim(wp, n, hl);
}

@fragment
fn fs_rock(i: RockVOut) -> @location(0) vec4<f32> {
    let frag = i.clip.xy;
    let ng = normalize(i.wn);
    let p = i.rel + rock_offset(i.seed);
    let dpx = dpdx(p);
    let dpy = dpdy(p);
    let layer = rock_layer(i.seed, 67u);
    let surface = rock_surface(p, dpx, dpy, ng, i.wp, layer, ROCK_TILE, ROCK_POM_DEPTH);
    let det = 1.0 - smoothstep(45.0, ROCK_DETAIL_FAR, distance(i.wp, g.cam_pos.xyz));

    var albedo = i.color * ROCK_TONE * surface.modulation;
    var n = surface.n;
    let up = dot(ng, normalize(i.wp));
    let ragged = vnoise(i.wp * 1.3) * 0.6 + vnoise(i.wp * 5.5) * 0.4;
    if (i.hg < 1.5 * ROCK_GROUND_BAND) {
        let band = 1.0 - smoothstep(0.0, ROCK_GROUND_BAND,
                                    i.hg + (ragged - 0.5) * 0.18 - (1.0 - surface.height) * 0.08);
        let contact = 4.0 * band * (1.0 - band);
        albedo = mix(albedo, 0.9 * i.ground, 0.9 * band) * (1.0 - 0.18 * contact);
        n = normalize(mix(n, ng, 0.7 * band));
    }
    let covered = rock_cover(albedo, n, ng, i.wp, i.snow, surface.height, det, up, ragged);
    let colour = rock_shade(i.wp, ng, covered.n, covered.ah.rgb, frag, surface.lit, i.hl);
    return vec4<f32>(gamma_out(colour), 1.0);
}

@fragment
fn fs_rock_kit(i: VOut) -> @location(0) vec4<f32> {
    let frag = i.clip.xy;
    let ng = normalize(i.wn);
    let seed = i.building;
    let p = i.relative + rock_offset(seed);
    let dpx = dpdx(p);
    let dpy = dpdy(p);
    let frame = deriv_frame(i.wp, ng, i.uv);

    // The kit atlas: albedo on the left, normal map on the right, stored
    // flipped vertically.
    let uv = vec2<f32>(clamp(i.uv.x, 0.0, 1.0) * 0.5, 1.0 - clamp(i.uv.y, 0.0, 1.0));
    let gx = frame.gx * vec2<f32>(0.5, -1.0);
    let gy = frame.gy * vec2<f32>(0.5, -1.0);
    let sharp = pow(textureSampleGrad(tex, tex_sampler, uv, gx, gy).rgb, vec3<f32>(2.2));
    let soft = pow(textureSampleGrad(tex, tex_sampler, uv, gx * 8.0, gy * 8.0).rgb, vec3<f32>(2.2));
    var kn = textureSampleGrad(tex, tex_sampler, uv + vec2<f32>(0.5, 0.0), gx, gy).xyz * 2.0 - 1.0;
    kn = vec3<f32>(kn.xy * 0.7, kn.z);
    let tl2 = max(dot(frame.gu, frame.gu), dot(frame.gv, frame.gv));
    var scale = 0.0;
    if (tl2 > 0.0) {
        scale = inverseSqrt(tl2);
    }
    let n_kit = normalize(ng * kn.z + (frame.gu * kn.x - frame.gv * kn.y) * scale);

    let layer = rock_layer(seed, 30u);
    let surface = rock_surface(p, dpx, dpy, ng, i.wp, layer, ROCK_TILE_CLIFF, ROCK_POM_DEPTH_CLIFF);
    let albedo = mix(soft, sharp, ROCK_KIT_PHOTO) * i.color * surface.modulation / 0.83;
    let n = normalize(surface.n + (n_kit - ng));
    let colour = rock_shade(i.wp, ng, n, albedo, frag, surface.lit, i.hl);
    return vec4<f32>(gamma_out(colour), 1.0);
}
