// The procedural terrain looks of the base module (fs_terrain_old,
// fs_terrain_flat), the ground projections every ground shader shares (farm
// plots, sand footprints, the crash-forest path and its crater) and the small
// terrain functions reused by the stone shaders.

// ---- Ground projections (group 2) -------------------------------------------

// Leaf: one farm plot; branch (right_half.w < 0): a box over a subtree whose
// record count is face_moisture.x. All zero: ignored.
struct FarmGround {
    up_radius: vec4<f32>,
    right_half: vec4<f32>,
    face_moisture: vec4<f32>,
};

struct Footprint {
    // unit direction of the centre, strength 0..1
    up_strength: vec4<f32>,
    // sideways axis scaled to metres per unit-direction difference
    right: vec4<f32>,
    // forward axis scaled the same way; w > 0.5 a round dent
    forward: vec4<f32>,
};

struct Footprints {
    counts: vec4<u32>,
    prints: array<Footprint, 64>,
};

struct TrailFrame {
    up_half: vec4<f32>,
    east_r: vec4<f32>,
    north_on: vec4<f32>,
    crater_c: vec4<f32>,
    crater_f: vec4<f32>,
};

@group(2) @binding(2) var<storage, read> farm_ground: array<FarmGround>;
@group(2) @binding(3) var<uniform> footprints: Footprints;
@group(2) @binding(4) var trail_tex: texture_2d<f32>;
@group(2) @binding(5) var trail_samp: sampler;
@group(2) @binding(6) var<uniform> trail_frame: TrailFrame;

const DUNE_WIND = vec3<f32>(0.839852, 0.542135, 0.027179);
const DUNE_ACROSS = vec3<f32>(-0.521752, 0.792436, 0.315942);
const SAND_LO = vec3<f32>(0.58, 0.25, 0.075);
const SAND_HI = vec3<f32>(0.87, 0.46, 0.18);
const LUMA = vec3<f32>(0.2126, 0.7152, 0.0722);
// Meadow green reference of the steppe tint; mean limestone and slate
// colours of the material-layer look, which has no stone pictures.
const TERRAIN_GRASS_REF = vec3<f32>(0.36, 0.62, 0.34);
const TERRAIN_OLD_CLIFF = vec3<f32>(0.43, 0.40, 0.35);
const TERRAIN_OLD_SLATE = vec3<f32>(0.29, 0.285, 0.28);

struct FarmSurface {
    color_mask: vec4<f32>,
    relief: f32,
};

fn farm_uv(dir: vec3<f32>, plot: FarmGround) -> vec2<f32> {
    return vec2<f32>(dot(dir, plot.right_half.xyz), dot(dir, plot.face_moisture.xyz)) * plot.up_radius.w /
           max(dot(dir, plot.up_radius.xyz), 0.0001);
}

// True when dir lies outside a branch box.
fn farm_box_miss(dir: vec3<f32>, rec: FarmGround) -> bool {
    return any(dir < rec.up_radius.xyz) || any(dir > rec.right_half.xyz);
}

// A leaf the walk considers at all.
fn farm_leaf_facing(dir: vec3<f32>, rec: FarmGround) -> bool {
    return rec.right_half.w > 0.0 && dot(dir, rec.up_radius.xyz) >= 0.5;
}

fn inside_farm(dir: vec3<f32>) -> bool {
    let count = arrayLength(&farm_ground);
    var j = 0u;
    loop {
        if (j >= count) {
            break;
        }
        let rec = farm_ground[j];
        if (rec.right_half.w < 0.0) {
            if (farm_box_miss(dir, rec)) {
                j += max(u32(rec.face_moisture.x), 1u) - 1u;
            }
        } else if (farm_leaf_facing(dir, rec)) {
            let uv = farm_uv(dir, rec);
            if (abs(uv.x) < rec.right_half.w && abs(uv.y) < rec.right_half.w) {
                return true;
            }
        }
        j += 1u;
    }
    return false;
}

fn farm_surface(p: vec3<f32>, pixel: f32) -> FarmSurface {
    let dir = normalize(p);
    let count = arrayLength(&farm_ground);
    var colour = vec3<f32>(0.0);
    var relief = 0.0;
    var weight = 0.0;
    var bare = 1.0;
    var j = 0u;
    loop {
        if (j >= count) {
            break;
        }
        let rec = farm_ground[j];
        j += 1u;
        if (rec.right_half.w < 0.0) {
            if (farm_box_miss(dir, rec)) {
                j += max(u32(rec.face_moisture.x), 1u) - 1u;
            }
            continue;
        }
        if (!farm_leaf_facing(dir, rec)) {
            continue;
        }
        let half_side = rec.right_half.w;
        let uv = farm_uv(dir, rec);
        let m = max(abs(uv.x), abs(uv.y));
        if (m > half_side + 1.5) {
            continue;
        }
        let outside = m - half_side;
        let reach = clamp(0.85 + fbm2(p * 0.55) * 0.5 + vnoise(p * 2.6) * 0.15, 0.3, 1.45);
        let mask = 1.0 - smoothstep(reach * 0.15, max(reach, reach * 0.15 + pixel), outside);
        if (mask <= 0.001) {
            continue;
        }
        let clods = fbm2(vec3<f32>(uv.x * 5.0, uv.y * 5.0, 3.7)) * 0.5 + 0.5;
        let grain = vnoise(vec3<f32>(uv.x * 32.0, uv.y * 32.0, 8.1)) * 0.5 + 0.5;
        let rim = smoothstep(0.0, 1.1, outside);
        let spacing = half_side / 0.5 * 0.8 / 6.0;
        let detail = 1.0 - smoothstep(spacing * 0.2, spacing * 0.65, pixel);
        let furrow = (0.5 + 0.5 * cos(6.2831853 * uv.x / spacing)) * detail * (1.0 - rim);
        let wet = rec.face_moisture.w * (1.0 - rim * 0.6);
        let soil = mix(vec3<f32>(0.19, 0.105, 0.048), vec3<f32>(0.072, 0.035, 0.016), wet);
        let fine = 1.0 - smoothstep(0.015, 0.08, pixel);
        var c = soil * (0.80 + clods * 0.4 + (grain - 0.5) * 0.16 * fine - furrow * 0.18);
        c = mix(c, vec3<f32>(0.21, 0.15, 0.075) * (0.85 + clods * 0.3), rim * 0.55);
        let depth = clamp(half_side - m + 1.0, 0.05, 2.5);
        let w = mask * depth * depth;
        colour += c * w;
        relief += (clods * 0.012 + grain * 0.003 * fine + furrow * 0.018) * w;
        weight += w;
        bare *= 1.0 - mask;
    }
    if (weight <= 0.0) {
        return FarmSurface(vec4<f32>(0.0), 0.0);
    }
    return FarmSurface(vec4<f32>(colour / weight, 1.0 - bare), relief / weight);
}

fn sand_footprint(p: vec3<f32>, pixel: f32) -> f32 {
    if (pixel > 0.25) {
        return 0.0;
    }
    let dir = normalize(p);
    let aa = max(0.008, pixel);
    let count = min(footprints.counts.x, 64u);
    var mask = 0.0;
    for (var k = 0u; k < count; k += 1u) {
        let fp = footprints.prints[k];
        let delta = dir - fp.up_strength.xyz;
        let right = fp.right.xyz;
        if (dot(delta, delta) * dot(right, right) > 0.25) {
            continue;
        }
        let u = dot(delta, right);
        let v = dot(delta, fp.forward.xyz);
        let strength = fp.up_strength.w;
        if (fp.forward.w > 0.5) {
            mask = max(mask, (1.0 - smoothstep(0.12, 0.34 + aa, length(vec2<f32>(u, v)))) * 0.8 * strength);
            continue;
        }
        if (max(abs(u), abs(v)) > 0.26 + aa) {
            continue;
        }
        let toe = (length(vec2<f32>(u, v - 0.058) / vec2<f32>(0.085, 0.135)) - 1.0) * 0.085;
        let heel = (length(vec2<f32>(u, v + 0.115) / vec2<f32>(0.063, 0.065)) - 1.0) * 0.063;
        let sole = 1.0 - smoothstep(-aa, aa, min(toe, heel));
        let tread = 0.92 + 0.08 * cos(160.0 * v) * (1.0 - smoothstep(0.01, 0.035, pixel));
        mask = max(mask, sole * tread * strength);
    }
    return mask * (1.0 - smoothstep(0.06, 0.25, pixel));
}

// Path core, worn rim, churned earth, scorch; zero outside the mask or with
// the path off.
fn trail_mask(dir: vec3<f32>) -> vec4<f32> {
    let f = trail_frame;
    let c = dot(dir, f.up_half.xyz);
    if (f.north_on.w < 0.5 || c < 0.9) {
        return vec4<f32>(0.0);
    }
    let metres = vec2<f32>(dot(dir, f.east_r.xyz), dot(dir, f.north_on.xyz)) * f.east_r.w / c;
    let tc = metres / (2.0 * f.up_half.w) + 0.5;
    if (any(tc < vec2<f32>(0.0)) || any(tc > vec2<f32>(1.0))) {
        return vec4<f32>(0.0);
    }
    var t = textureSampleLevel(trail_tex, trail_samp, tc, 0.0);
    if (f.crater_f.w < 0.5) {
        return vec4<f32>(t.rg, 0.0, 0.0);
    }
    if (t.b + t.a > 0.002) {
        let z = dot(dir, f.crater_f.xyz) * f.east_r.w / max(dot(dir, f.crater_c.xyz), 0.5);
        let reveal = f.crater_c.w;
        let behind = 1.0 - smoothstep(reveal - 1.2, reveal + 0.3, z);
        t = vec4<f32>(t.rg, t.ba * behind);
    }
    return t;
}

// ---- Terrain functions ------------------------------------------------------

// Surface-gradient bump from screen derivatives; call in uniform control flow.
fn bump_normal(n_in: vec3<f32>, wp: vec3<f32>, h: f32, scale: f32) -> vec3<f32> {
    let n = normalize(n_in);
    let hx = dpdx(h) * scale;
    let hy = dpdy(h) * scale;
    let sx = normalize(dpdx(wp));
    let sy = normalize(dpdy(wp));
    let r1 = cross(sy, n);
    let r2 = cross(n, sx);
    let det = dot(sx, r1);
    return normalize(abs(det) * n - sign(det) * (hx * r1 + hy * r2));
}

fn tri_weights(n: vec3<f32>, k: f32) -> vec3<f32> {
    let w = pow(abs(n), vec3<f32>(k));
    return w / max(w.x + w.y + w.z, 0.00001);
}

// Limestone picture, 7 m per tile, projected along the three axes.
fn stone_detail(p: vec3<f32>, w: vec3<f32>) -> vec3<f32> {
    let q = p / 7.0;
    return textureSample(stone_tex, samp_tri, q.yz).rgb * w.x + textureSample(stone_tex, samp_tri, q.zx).rgb * w.y +
           textureSample(stone_tex, samp_tri, q.xy).rgb * w.z;
}

fn slate_lum(p: vec3<f32>, w: vec3<f32>, metres: f32) -> f32 {
    let q = p / metres;
    let c = textureSample(slate_tex, samp_tri, q.yz).rgb * w.x + textureSample(slate_tex, samp_tri, q.zx).rgb * w.y +
            textureSample(slate_tex, samp_tri, q.xy).rgb * w.z;
    return dot(c, LUMA);
}

// Distance to the nearest border of 1 m Voronoi cells.
fn klei_rand(p: vec3<f32>) -> f32 {
    let base = floor(p);
    var d1 = 1e9;
    var d2 = 1e9;
    for (var z = -1; z <= 1; z += 1) {
        for (var y = -1; y <= 1; y += 1) {
            for (var x = -1; x <= 1; x += 1) {
                let cell = base + vec3<f32>(f32(x), f32(y), f32(z));
                let feature = cell + vec3<f32>(hash3(cell), hash3(cell + vec3<f32>(17.0, 31.0, 7.0)),
                                               hash3(cell + vec3<f32>(5.0, 11.0, 23.0)));
                let d = dot(feature - p, feature - p);
                if (d < d1) {
                    d2 = d1;
                    d1 = d;
                } else if (d < d2) {
                    d2 = d;
                }
            }
        }
    }
    return sqrt(d2) - sqrt(d1);
}

// ---- The procedural colour chain ----------------------------------------------

// Where the chain's noise comes from: value noise (the old look), or the
// three fetches of the tileable noise texture of the material-layer look
// (fine, 4 m tile; detail, 32 m; macro, 512 m), which also drops the
// procedural cracks, pebbles and grains that the painted layers bring.
struct GroundNoise {
    painted: bool,
    nf: vec4<f32>,
    nd: vec4<f32>,
    nm: vec4<f32>,
};

// The chain up to the forest path: the natural ground colour, its masks
// and the relief parts that the rest of the shading needs.
struct TerrainChain {
    natural: vec3<f32>,
    green: f32,
    snow: f32,
    dry: f32,
    arid: f32,
    angle: f32,
    tuft: f32,
    fine: f32,
    rock: f32,
    stone_blend: f32,
    mountain_blend: f32,
    clay_weight: f32,
    sand_mask: f32,
    path_core: f32,
    natural_relief: f32,
    sand_relief: f32,
    glint: vec3<f32>,
    trail: vec4<f32>,
};

fn terrain_chain(p: vec3<f32>, n: vec3<f32>, base: vec3<f32>, uv: vec2<f32>, pixel: f32, convexity: f32,
                 gn: GroundNoise) -> TerrainChain {
    var c: TerrainChain;
    let up = normalize(p);

    // 1-3: masks, slope, noise.
    c.green = clamp((base.g - max(base.r, base.b)) * 7.0, 0.0, 1.0);
    c.snow = smoothstep(0.6, 0.85, min(base.r, min(base.g, base.b)));
    c.dry = clamp((base.r - base.g) * 5.0, 0.0, 1.0);
    c.arid = smoothstep(0.36, 0.46, dot(up, DESERT_DIR));
    c.angle = degrees(acos(clamp(dot(n, up), 0.0, 1.0)));
    let snow = c.snow;
    let wall = clamp(-uv.y, 0.0, 1.0);
    let lawn = clamp(uv.y - 2.0, 0.0, 1.0);
    let cliff = max(smoothstep(35.0, 55.0, c.angle) * (1.0 - lawn), wall);
    var macro_n: f32;
    if (gn.painted) {
        c.tuft = gn.nf.b * 0.6 + gn.nf.g * 0.4;
        c.fine = gn.nf.a;
        macro_n = gn.nd.r * 0.6 + gn.nm.a * 0.4;
    } else {
        c.tuft = fbm2(p * 3.2) * 0.5 + 0.5;
        c.fine = fbm2(p * 12.0) * 0.5 + 0.5;
        macro_n = clamp(fbm2(p * 0.09) * 0.5 + 0.5, 0.0, 1.0);
    }
    let tuft = c.tuft;
    let fine = c.fine;
    let shade = tuft * 0.6 + fine * 0.4;

    // 4-5: limestone and slate wall (painted: mean colours with texture noise).
    var cliff_colour: vec3<f32>;
    var cliff_height: f32;
    var cliff_relief: f32;
    var structure: f32;
    var mountain_colour: vec3<f32>;
    var mountain_relief: f32;
    if (gn.painted) {
        cliff_colour = TERRAIN_OLD_CLIFF * (gn.nm.a * 0.18 + 0.86);
        cliff_height = gn.nd.g;
        cliff_relief = cliff_height * 0.24 + (fine - 0.5) * 0.036;
        structure = gn.nd.r;
        mountain_colour = TERRAIN_OLD_SLATE * mix(vec3<f32>(0.94, 0.97, 1.04), vec3<f32>(1.06, 1.0, 0.93), gn.nm.b);
        mountain_relief = structure * 0.32 + gn.nm.b * 0.12;
    } else {
        let stone = stone_detail(p, tri_weights(n, 4.0));
        cliff_colour = stone * vec3<f32>(0.86, 0.83, 0.78) * (clamp(fbm2(p * 0.045) * 0.5 + 0.5, 0.0, 1.0) * 0.18 + 0.86);
        cliff_height = clamp(dot(stone, LUMA), 0.0, 1.0);
        cliff_relief = cliff_height * 0.24 + fbm2(p * 1.8) * 0.018;
        let w6 = tri_weights(n, 6.0);
        let fine_slate = slate_lum(p, w6, 4.5);
        let coarse_slate = slate_lum(p, w6, 13.3);
        structure = clamp(fine_slate * (coarse_slate * 0.7 + 0.3) * 1.35, 0.0, 1.0);
        mountain_colour = mix(vec3<f32>(0.11, 0.105, 0.105), vec3<f32>(0.52, 0.50, 0.47), structure) *
                          mix(vec3<f32>(0.94, 0.97, 1.04), vec3<f32>(1.06, 1.0, 0.93),
                              clamp(fbm2(p * 0.03) * 0.5 + 0.5, 0.0, 1.0));
        mountain_relief = structure * 0.32 + coarse_slate * 0.12;
    }

    // 6: rock blends.
    let bare = clamp(uv.x, 0.0, 1.0);
    c.rock = max(cliff, bare * max(c.green, c.dry * 0.8)) * (1.0 - snow);
    c.stone_blend = smoothstep(0.35, 0.65, c.rock * 1.3 + (cliff_height - 0.5) * 0.45 - 0.15);
    c.mountain_blend = smoothstep(0.3, 0.7, cliff * (1.0 - snow) * (1.0 - c.dry * 0.85) + (structure - 0.5) * 0.25);

    // 7: vegetation and ground.
    let lit = base * ((shade - 0.5) * 0.5 + 1.0);
    var turf = mix(vec3<f32>(0.13, 0.25, 0.08), vec3<f32>(0.46, 0.64, 0.24), shade);
    turf = mix(turf, turf * vec3<f32>(1.14, 1.04, 0.78), macro_n * 0.55);
    turf = mix(turf, turf * clamp(base / TERRAIN_GRASS_REF, vec3<f32>(0.6), vec3<f32>(1.7)), c.arid);
    let meadow = mix(lit, turf, c.green * 0.74);
    let seam = meadow * (1.0 - c.rock * 0.3);
    let sediment = mix(cliff_colour, cliff_colour * vec3<f32>(1.2, 1.02, 0.78), c.dry * 0.7);
    var ground = mix(seam, sediment, c.stone_blend);

    // 8: dry cracked clay between steppe and sand.
    c.clay_weight = c.arid * smoothstep(0.2, 0.3, base.r - base.b) * smoothstep(0.6, 0.7, base.r) * (1.0 - c.green) *
                    (1.0 - c.stone_blend);
    var clay_relief = 0.0;
    if (c.clay_weight > 0.001) {
        var crack = 0.0;
        var pebble = 0.0;
        if (!gn.painted) {
            let near = 1.0 - smoothstep(0.02, 0.09, pixel);
            if (near > 0.0) {
                let q = p * 1.7 + vec3<f32>(fbm2(p * 0.8) * 0.35);
                crack = (1.0 - smoothstep(0.02, 0.07, klei_rand(q))) * near *
                        smoothstep(0.25, 0.6, fbm2(p * 0.12) * 0.5 + 0.5 + c.clay_weight * 0.3);
            }
            pebble = smoothstep(0.78, 0.84, vnoise(p * 6.5)) * (1.0 - smoothstep(0.03, 0.08, pixel));
        }
        var clay = base * vec3<f32>(1.06, 1.03, 1.0) * (0.9 + fine * 0.14 + (macro_n - 0.5) * 0.12);
        clay = mix(clay, clay * vec3<f32>(0.62, 0.58, 0.56), crack);
        clay = mix(clay, vec3<f32>(0.42, 0.39, 0.36), pebble * 0.7);
        ground = mix(ground, clay, c.clay_weight);
        clay_relief = (1.0 - crack) * 0.03 + pebble * 0.02 + fine * 0.01;
    }

    // 9: sand mask with a ragged edge.
    var raw = clamp(uv.y, 0.0, 1.0);
    if (uv.y > 1.5) {
        raw = 0.0;
    }
    var edge_noise: f32;
    if (gn.painted) {
        edge_noise = (tuft - 0.5) * 1.3 + (gn.nm.a - 0.5) * 1.2;
    } else {
        edge_noise = (tuft - 0.5) * 1.3 + fbm2(p * 0.28) * 0.6;
    }
    let edged = raw + edge_noise * raw * (1.0 - raw) * 2.2;
    c.sand_mask = smoothstep(0.3, 0.7, edged) * (1.0 - smoothstep(38.0, 58.0, c.angle));

    // 10: dune shape.
    let wind_t = normalize(DUNE_WIND - up * dot(DUNE_WIND, up));
    let lee = smoothstep(0.1, 0.4, dot(n, wind_t)) * smoothstep(0.02, 0.1, 1.0 - dot(n, up));
    let crest = smoothstep(0.03, 0.09, convexity);

    // 11: sand colour, ripples, footprints and glints.
    var sand = vec3<f32>(0.0);
    c.sand_relief = 0.0;
    c.glint = vec3<f32>(0.0);
    if (c.sand_mask > 0.001) {
        let sp = up * g.cam_pos.w;
        let along = dot(sp, DUNE_WIND);
        let across = dot(sp, DUNE_ACROSS);
        var warp: f32;
        var grain = 0.0;
        var variation: f32;
        if (gn.painted) {
            warp = sin(across * 0.075) * 0.28 + (gn.nm.a - 0.5) * 0.28 + (gn.nd.a - 0.5) * 0.1;
            variation = gn.nm.b * 0.6 + gn.nm.a * 0.4;
        } else {
            warp = sin(across * 0.075) * 0.28 + fbm2(sp * 0.065) * 0.14 + vnoise(sp * 0.9) * 0.05;
            grain = vnoise(sp * 65.0) * (1.0 - smoothstep(0.012, 0.055, pixel));
            variation = fbm2(sp * 0.12) * 0.5 + 0.5;
        }
        let r = fract((along + warp) / 0.32);
        let ripple = smoothstep(0.0, 0.78, r) * (1.0 - smoothstep(0.78, 1.0, r)) *
                     (1.0 - smoothstep(0.035, 0.14, pixel)) * (1.0 - crest * 0.8) * (1.0 - lee * 0.75);
        var print = 0.0;
        if (c.sand_mask > 0.01) {
            print = sand_footprint(p, pixel);
        }
        sand = mix(SAND_LO, SAND_HI, variation * 0.6 + 0.22);
        sand = mix(sand, sand * vec3<f32>(0.9, 0.8, 0.7), lee * 0.5);
        sand = mix(sand, sand * vec3<f32>(1.07, 1.05, 1.0), crest * 0.6);
        sand *= (0.97 + ripple * 0.06 + grain * 0.025) * (1.0 - print * 0.23);
        c.sand_relief = ripple * 0.02 + grain * 0.001 - print * 0.024;
        let cell = floor(sp * 40.0);
        let fade = 1.0 - smoothstep(0.02, 0.07, pixel);
        if (hash3(cell) > 0.9 && fade > 0.0) {
            let jitter = vec3<f32>(hash3(cell + vec3<f32>(11.0, 3.0, 7.0)), hash3(cell + vec3<f32>(5.0, 17.0, 2.0)),
                                   hash3(cell + vec3<f32>(23.0, 9.0, 13.0)));
            let facet = normalize(n + (jitter - 0.5) * 0.9);
            let sun = g.sun_dir.xyz;
            let h = normalize(sun - normalize(p - g.cam_pos.xyz));
            c.glint = g.sun_col.rgb * pow(max(dot(facet, h), 0.0), 180.0) * max(dot(n, sun), 0.0) * sun_up_at(p) *
                      cloud_shadow(p) * fade * (1.0 - print) * 1.6;
        }
    }

    // 12.
    var natural = mix(mix(ground, mountain_colour, c.mountain_blend), sand, c.sand_mask);

    // 13: forest path.
    c.trail = trail_mask(up);
    let t = c.trail;
    c.path_core = 0.0;
    if (t.r + t.g > 0.002) {
        var tn: f32;
        var earth_mix: f32;
        var pebble = 0.0;
        if (gn.painted) {
            tn = gn.nd.a;
            earth_mix = gn.nd.g * 0.6 + fine * 0.4;
        } else {
            tn = fbm2(p * 1.6) * 0.5 + 0.5;
            earth_mix = (fbm2(p * 0.55) * 0.5 + 0.5) * 0.6 + fine * 0.4;
            pebble = smoothstep(0.72, 0.8, vnoise(p * 9.0)) * (1.0 - smoothstep(0.02, 0.06, pixel));
        }
        c.path_core = smoothstep(0.3, 0.8, t.r + (tn - 0.5) * 0.45) * (1.0 - snow);
        let wear = clamp(t.g - c.path_core, 0.0, 1.0) * (1.0 - snow);
        let earth = mix(vec3<f32>(0.40, 0.31, 0.20), vec3<f32>(0.58, 0.47, 0.32), earth_mix) * (1.0 + pebble * 0.18);
        natural = mix(natural, natural * vec3<f32>(0.93, 0.9, 0.8), wear * 0.55);
        natural = mix(natural, mix(natural, earth, 0.82), c.path_core);
    }
    c.natural = natural;

    // The natural relief before the crater: turf, clay, walls, path.
    var relief = tuft * 0.22 + fine * 0.07;
    relief = mix(relief, clay_relief, c.clay_weight);
    relief = mix(relief, cliff_relief, c.stone_blend);
    relief = mix(relief, mountain_relief, c.mountain_blend);
    relief = mix(relief, fine * 0.05 + fbm2(p * 5.0) * 0.02, c.path_core);
    c.natural_relief = relief;
    return c;
}

// Steps after the natural colour: impact crater, farm plots, pressed snow,
// sea floor, the continuous relief bump (plus a painted normal
// perturbation that the crater, farm, floor and pressed snow flatten),
// shading, the underground discard and the output.
fn terrain_finish(frag: vec2<f32>, p: vec3<f32>, n: vec3<f32>, uv: vec2<f32>, pixel: f32, c: TerrainChain,
                  natural_in: vec3<f32>, gn: GroundNoise, perturb: vec3<f32>) -> vec4<f32> {
    var natural = natural_in;
    let snow = c.snow;
    let t = c.trail;

    // 14: impact crater.
    var crater = 0.0;
    var crater_relief = 0.0;
    if (t.b + t.a > 0.002) {
        var cn: f32;
        var clods: f32;
        var grain: f32;
        var burn_noise: f32;
        if (gn.painted) {
            cn = gn.nd.g;
            clods = gn.nd.a;
            grain = c.fine;
            burn_noise = gn.nd.r;
        } else {
            cn = fbm2(p * 0.8) * 0.5 + 0.5;
            clods = fbm2(p * 3.1) * 0.5 + 0.5;
            grain = vnoise(p * 21.0) * 0.5 + 0.5;
            burn_noise = fbm2(p * 1.3) * 0.5 + 0.5;
        }
        crater = smoothstep(0.12, 0.65, t.b + (cn - 0.5) * 0.35) * (1.0 - snow);
        let cf = 1.0 - smoothstep(0.015, 0.08, pixel);
        let loam = mix(vec3<f32>(0.25, 0.16, 0.095), vec3<f32>(0.44, 0.32, 0.2), cn * 0.65 + clods * 0.35);
        let dug = loam * (0.76 + clods * 0.44 + (grain - 0.5) * 0.2 * cf);
        let burnt = clamp(t.a * (0.7 + 0.45 * burn_noise), 0.0, 1.0);
        let charred = mix(vec3<f32>(0.06, 0.052, 0.046), vec3<f32>(0.15, 0.115, 0.085), grain * 0.55 + clods * 0.45);
        natural = mix(natural, mix(dug, charred, burnt), crater);
        let singe = clamp(t.a * 1.8, 0.0, 1.0) * (1.0 - crater) * (1.0 - snow);
        natural = mix(natural, natural * vec3<f32>(0.5, 0.42, 0.3), singe * 0.8);
        crater_relief = clods * 0.06 + grain * 0.014 * cf;
    }

    // 15: farm plots and pressed snow.
    let farm = farm_surface(p, pixel);
    let pressed = clamp(-uv.x, 0.0, 1.0) * snow;
    let land = mix(natural, farm.color_mask.rgb, farm.color_mask.a) * (1.0 - pressed * 0.27);

    // 16: sea floor.
    let depth = uw_depth_at(p);
    let sea_floor = smoothstep(0.3, 1.5, depth) * (1.0 - smoothstep(28.0, 42.0, c.angle));
    var floor_material = vec4<f32>(0.0);
    if (sea_floor > 0.001) {
        floor_material = seabed_floor(p, depth, pixel);
    }
    let albedo = mix(land, floor_material.rgb, sea_floor);

    // 17: one continuous relief field.
    let snow_relief = vnoise(p * 65.0) * 0.003 * (1.0 - pressed);
    var relief = mix(c.natural_relief, crater_relief, crater);
    relief = mix(relief, c.sand_relief, c.sand_mask);
    relief = mix(relief, snow_relief, snow);
    relief = mix(relief, farm.relief, farm.color_mask.a);
    relief = mix(relief, floor_material.a, sea_floor);

    // 18: shading normal (uniform control flow).
    let keep = (1.0 - farm.color_mask.a) * (1.0 - sea_floor) * (1.0 - crater) * (1.0 - pressed * 0.7);
    let base_normal = normalize(n + perturb * keep);
    let fade = 1.0 - smoothstep(45.0, 160.0, distance(p, g.cam_pos.xyz));
    let normal = bump_normal(base_normal, p, relief * fade, 0.35);

    // 19: shading; below the sea surface the underwater lighting.
    var colour: vec3<f32>;
    if (depth > 0.0) {
        colour = sea_shade(p, normal, albedo, 0.0, frag, seabed_glow(p, depth, pixel), pixel, 0.0);
    } else {
        colour = shade_lit(p, normal, albedo, 0.0, frag);
        if (c.glint.r > 0.0) {
            colour += c.glint * c.sand_mask * sun_shadow(p, n, ign(frag));
        }
    }
    // 20: underground view, after every derivative.
    if (ondergrond_weg(p, frag)) {
        discard;
    }
    return vec4<f32>(gamma_out(colour), 1.0);
}

// ---- fs_terrain_old -----------------------------------------------------------

// The procedural ground: turf, limestone and slate walls, cracked clay,
// dunes with ripples and footprints, the forest path and crater, farm plots,
// pressed snow and the sea floor, with one continuous relief bump.
@fragment
fn fs_terrain_old(i: VOut) -> @location(0) vec4<f32> {
    let p = i.wp;
    let n = normalize(i.wn);
    // Derivatives first, in uniform control flow.
    let dpx = dpdx(p);
    let dpy = dpdy(p);
    let pixel = max(length(dpx), length(dpy));
    let convexity = (dot(dpdx(n), dpx) + dot(dpdy(n), dpy)) / max(dot(dpx, dpx) + dot(dpy, dpy), 1e-8);
    let gn = GroundNoise(false, vec4<f32>(0.5), vec4<f32>(0.5), vec4<f32>(0.5));
    let c = terrain_chain(p, n, i.color, i.uv, pixel, convexity, gn);
    return terrain_finish(i.clip.xy, p, n, i.uv, pixel, c, c.natural, gn, vec3<f32>(0.0));
}

@fragment
fn fs_terrain_flat(i: VOut) -> @location(0) vec4<f32> {
    let frag = i.clip.xy;
    let colour = shade_lit(i.wp, normalize(i.wn), i.color, 0.0, frag);
    if (ondergrond_weg(i.wp, frag)) {
        discard;
    }
    return vec4<f32>(gamma_out(colour), 1.0);
}
