// The base materials: the two general vertex stages of static and instanced
// meshes, the print clip, the tree level-of-detail dissolve, canopy snow, the
// default lit material (fs_main), leaf cards (fs_tex), generated bark
// (fs_bark); the terrain looks follow in terrain.wgsl.

struct Model {
    m: mat4x4<f32>,
    // rgb multiplies the vertex colour; a is a material code
    tint: vec4<f32>,
    // x highlight, y print height, z > 0.5 print clip on, w per material
    fx: vec4<f32>,
};

@group(1) @binding(0) var<uniform> model: Model;
@group(2) @binding(0) var tex: texture_2d<f32>;
@group(2) @binding(1) var tex_sampler: sampler;

struct VIn {
    @location(0) pos: vec3<f32>,
    @location(1) normal: vec3<f32>,
    @location(2) color: vec3<f32>,
    @location(3) uv: vec2<f32>,
};

struct VOut {
    @builtin(position) clip: vec4<f32>,
    @location(0) wn: vec3<f32>,
    @location(1) color: vec3<f32>,
    @location(2) wp: vec3<f32>,
    @location(3) uv: vec2<f32>,
    @location(4) hl: f32,
    @location(5) ly: f32,
    @location(6) lod: f32,
    @location(7) @interpolate(flat) snow: f32,
    @location(8) local: vec3<f32>,
    @location(9) @interpolate(flat) building: u32,
    @location(10) @interpolate(flat) glass: f32,
    @location(11) relative: vec3<f32>,
    @location(12) pane_uv: vec2<f32>,
};

// ---- Shared helpers ---------------------------------------------------------

fn roda_window_hash(x: u32) -> u32 {
    var h = x;
    h ^= h >> 16u;
    h *= 2146121005u;
    h ^= h >> 15u;
    h *= 2221713035u;
    h ^= h >> 16u;
    return h;
}

fn roda_building_seed(position: vec3<f32>) -> u32 {
    let c = vec3<i32>(round(position * 8.0));
    let x = bitcast<u32>(c.x);
    let y = bitcast<u32>(c.y);
    let z = bitcast<u32>(c.z + 374761393);
    return roda_window_hash(x ^ roda_window_hash(y) ^ roda_window_hash(z));
}

fn pane_coords(uv: vec2<f32>) -> vec2<f32> {
    return vec2<f32>((-uv.x - 2048.0) * 4.0, (fract(uv.y) - 0.1) * 1.25);
}

fn print_clip(ly: f32) -> bool {
    return model.fx.z > 0.5 && ly > model.fx.y;
}

fn roda_lod_noise(pixel: vec2<f32>) -> f32 {
    return fract(52.9829189 * fract(dot(floor(pixel), vec2<f32>(0.06711056, 0.00583715))));
}

// Level-of-detail dissolve: [-1, 0) fades out, below -1 fades in.
fn boom_lod_weg(lod: f32, pixel: vec2<f32>) -> bool {
    if (lod >= 0.0) {
        return false;
    }
    let n = roda_lod_noise(pixel);
    if (lod >= -1.0) {
        return n < -lod;
    }
    return n >= -lod - 1.0;
}

fn canopy_snow(i: VOut, foliage: f32) -> f32 {
    if (i.snow < 0.001) {
        return 0.0;
    }
    let up = dot(normalize(i.wn), normalize(i.wp));
    let branch = smoothstep(0.15, 0.72, up);
    let leaf = 0.65 + 0.35 * smoothstep(0.0, 0.8, abs(up));
    let breakup = vnoise(i.local * 3.2);
    let cover = smoothstep(0.03, 0.9, i.snow - 0.18 * breakup);
    return cover * mix(branch, leaf, foliage) * smoothstep(0.12, 0.7, i.ly);
}

fn canopy_albedo(base: vec3<f32>, local: vec3<f32>, c: f32) -> vec3<f32> {
    if (c < 0.001) {
        return base;
    }
    return mix(base, vec3<f32>(0.83, 0.89, 0.94) * (0.95 + 0.05 * vnoise(local * 52.0)), c);
}

// ---- Vertex stages ----------------------------------------------------------

@vertex
fn vs_main(v: VIn) -> VOut {
    var o: VOut;
    let wp = model.m * vec4<f32>(v.pos, 1.0);
    o.wp = wp.xyz;
    o.relative = (model.m * vec4<f32>(v.pos, 0.0)).xyz;
    o.wn = (model.m * vec4<f32>(v.normal, 0.0)).xyz;
    o.color = v.color * model.tint.rgb;
    o.uv = v.uv;
    o.glass = v.uv.y;
    o.pane_uv = pane_coords(v.uv);
    o.clip = g.view_proj * wp;
    o.hl = model.fx.x;
    o.ly = v.pos.y;
    o.lod = 0.0;
    o.snow = 0.0;
    o.local = v.pos;
    o.building = roda_building_seed(model.m[3].xyz);
    return o;
}

@vertex
fn vs_inst(v: VInInst) -> VOut {
    var o: VOut;
    let inst = mat4x4<f32>(v.m0, v.m1, v.m2, v.m3);
    let mm = model.m * inst;
    let local = tree_snow_position(v.pos, v.normal, v.snow);
    var wp = (mm * vec4<f32>(local, 1.0)).xyz;
    if (g.wind.w > 0.0) {
        let root = mm[3].xyz;
        if (is_willow(model.tint.a)) {
            wp = willow_wind(wp, root, g.wind, g.wind2, g.sun_dir.w);
        } else if (tree_sways(model.tint.a)) {
            wp = tree_wind(wp, root, g.wind, g.wind2, g.sun_dir.w);
        }
    }
    o.wp = wp;
    o.relative = (mm * vec4<f32>(v.pos, 0.0)).xyz;
    o.wn = normalize((mm * vec4<f32>(v.normal, 0.0)).xyz);
    o.color = v.color * model.tint.rgb * v.tint.rgb;
    o.uv = v.uv;
    o.glass = v.uv.y;
    o.pane_uv = pane_coords(v.uv);
    o.clip = g.view_proj * vec4<f32>(wp, 1.0);
    o.hl = max(model.fx.x, v.tint.a);
    o.ly = v.pos.y;
    o.lod = min(v.tint.a, 0.0);
    o.snow = v.snow;
    o.local = v.pos;
    o.building = roda_building_seed(mm[3].xyz);
    return o;
}

// ---- fs_main ----------------------------------------------------------------

fn near_code(x: f32, code: f32) -> bool {
    return abs(x - code) < 0.5;
}

// Screen derivatives fs_main takes before any branch.
struct Derivs {
    wp_x: vec3<f32>,
    wp_y: vec3<f32>,
    local_x: vec3<f32>,
    local_y: vec3<f32>,
};

// Distance-to-joint mask of 1.25 × 0.8 m plates on one plane.
fn plate_joint(q: vec2<f32>, width: vec2<f32>) -> f32 {
    let cell = vec2<f32>(1.25, 0.8);
    let f = fract(q / cell) * cell;
    let e = min(f, cell - f);
    let aa = max(width, vec2<f32>(0.002));
    return 1.0 - smoothstep(0.009, 0.018 + max(aa.x, aa.y), min(e.x, e.y));
}

// Plate seams of the three model-space planes, weighted by |n|⁸.
fn plate_seam(p: vec3<f32>, w: vec3<f32>, width: vec3<f32>) -> f32 {
    return plate_joint(p.zy, width.zy) * w.x + plate_joint(p.xz, width.xz) * w.y +
           plate_joint(p.xy, width.xy) * w.z;
}

fn colony_height(p: vec3<f32>, w: vec3<f32>, width: vec3<f32>, alloy: f32, fade: f32) -> f32 {
    let seam = plate_seam(p, w, width);
    return (-seam * 0.018 + vnoise(p * vec3<f32>(90.0, 7.0, 90.0)) * mix(0.00015, 0.0006, alloy)) * fade;
}

// Ceramic plates and brushed alloy of the colony buildings; the self-lit
// colony colour below -2061.5.
fn colony_surface(i: VOut, d: Derivs, n: vec3<f32>, frag: vec2<f32>) -> vec3<f32> {
    if (i.uv.x < -2061.5) {
        return shade_lit(i.wp, n, i.color, 0.0, frag) + i.color * 1.25;
    }
    var alloy = 0.0;
    if (i.uv.x < -2060.5) {
        alloy = 1.0;
    }
    let dist = distance(i.wp, g.cam_pos.xyz);
    let fade = 1.0 - smoothstep(18.0, 65.0, dist);
    let n_local = normalize(cross(d.local_x, d.local_y));
    var w = pow(abs(n_local), vec3<f32>(8.0));
    w = w / max(w.x + w.y + w.z, 1e-6);
    let width = abs(d.local_x) + abs(d.local_y);

    // Relief march along the view ray in model space, into the seams.
    let view_world = normalize(i.wp - g.cam_pos.xyz);
    let local_len = max(length(d.local_x), 1e-6) / max(length(d.wp_x), 1e-6);
    let view_local = normalize(view_world) * local_len;
    let slant = max(abs(dot(view_world, n)), 0.22);
    var p = i.local;
    var depth = 0.0;
    for (var k = 0; k < 8; k++) {
        let seam_depth = plate_seam(p, w, width) * 0.018 * fade;
        if (depth >= seam_depth || fade <= 0.0) {
            break;
        }
        depth += 0.00225 * fade;
        p = i.local + view_local * depth / slant;
    }
    let seam = plate_seam(p, w, width);

    // Normal bent by the height differences one pixel away.
    let h0 = colony_height(p, w, width, alloy, fade);
    let hx = colony_height(p + d.local_x, w, width, alloy, fade) - h0;
    let hy = colony_height(p + d.local_y, w, width, alloy, fade) - h0;
    let r1 = cross(d.wp_y, n);
    let r2 = cross(n, d.wp_x);
    let det = dot(d.wp_x, r1);
    var bent = n;
    if (abs(det) > 1e-12) {
        bent = normalize(abs(det) * n - sign(det) * (hx * r1 + hy * r2));
    }

    let dust = 0.055 * (1.0 - smoothstep(0.15, 0.85, i.local.y));
    let grain = vnoise(p * vec3<f32>(40.0, 3.0, 40.0)) * 0.5 + 0.5;
    let albedo = i.color * (1.0 - 0.22 * seam * fade - dust + 0.012 * (grain - 0.5) * fade);
    let sun = g.sun_dir.xyz;
    let half_v = normalize(sun - view_world);
    let spec = pow(max(dot(bent, half_v), 0.0), mix(34.0, 72.0, alloy)) * mix(0.12, 0.28, alloy) *
               g.sun_col.rgb * sun_shadow(i.wp, n, ign(frag)) * cloud_shadow(i.wp) * max(dot(bent, sun), 0.0);
    return shade_lit(i.wp, bent, albedo, 0.0, frag) + spec;
}

@fragment
fn fs_main(i: VOut) -> @location(0) vec4<f32> {
    let frag = i.clip.xy;
    let derivs = Derivs(dpdx(i.wp), dpdy(i.wp), dpdx(i.local), dpdy(i.local));
    if (print_clip(i.ly) || boom_lod_weg(i.lod, frag) || ondergrond_weg(i.wp, frag) || zicht_weg(i.wp, frag)) {
        discard;
    }
    let n = normalize(i.wn);
    let rim = highlight_rim(i.wp, n, i.hl);
    var colour: vec3<f32>;
    let code = i.uv.x;
    if (near_code(code, -3072.0)) {
        // Light strip or shop lettering: uv.y is the strength.
        colour = i.color * i.uv.y;
    } else if (near_code(code, -3517.0)) {
        let metal = i.color * (0.94 + 0.06 * sin(dot(i.local, vec3<f32>(7.3, 4.1, 9.7))));
        if (dot(g.sun_col.rgb, vec3<f32>(1.0)) < 0.0001) {
            colour = metal * vec3<f32>(0.0003, 0.0004, 0.0005) + point_lights(i.wp, n, metal);
        } else {
            colour = shade_lit(i.wp, n, metal, 0.0, frag);
        }
    } else if (near_code(code, -3500.0)) {
        let up = bol_up(i.wp);
        colour = apply_haze(i.color * (0.20 + 0.10 * max(dot(n, up), 0.0)) + point_lights(i.wp, n, i.color), i.wp);
    } else if (code > -2062.5 && code < -2059.5) {
        colour = colony_surface(i, derivs, n, frag);
    } else {
        let albedo = canopy_albedo(i.color, i.local, canopy_snow(i, 0.0));
        colour = shade_lit(i.wp, n, albedo, 0.0, frag);
    }
    return vec4<f32>(gamma_out(colour + rim), 1.0);
}

// ---- fs_tex -----------------------------------------------------------------

@fragment
fn fs_tex(i: VOut) -> @location(0) vec4<f32> {
    let frag = i.clip.xy;
    let t = textureSample(tex, tex_sampler, i.uv);
    if (print_clip(i.ly) || (model.tint.a > 0.0 && t.a < model.tint.a) || boom_lod_weg(i.lod, frag) ||
        zicht_weg(i.wp, frag)) {
        discard;
    }
    let snow = canopy_snow(i, 1.0);
    let albedo = canopy_albedo(i.color * t.rgb, i.local, snow);
    let sun = g.sun_dir.xyz;
    let view = normalize(i.wp - g.cam_pos.xyz);
    let back = pow(max(dot(view, sun), 0.0), 8.0);
    let day = smoothstep(-0.05, 0.15, g.params.w);
    var through = vec3<f32>(0.0);
    if (back * day > 0.002) {
        through = albedo * g.sun_col.rgb * back * 2.1 * (0.45 + 0.55 * abs(dot(normalize(i.wn), sun))) *
                  sun_shadow(i.wp, sun, ign(frag)) * cloud_shadow(i.wp) * day * (1.0 - 0.75 * g.weather.w) *
                  (1.0 - 0.95 * snow);
    }
    let colour = shade_lit_extra(i.wp, i.wn, albedo, 1.0, frag, through);
    return vec4<f32>(gamma_out(colour + highlight_rim(i.wp, normalize(i.wn), i.hl)), 1.0);
}

// ---- fs_bark ----------------------------------------------------------------

@fragment
fn fs_bark(i: VOut) -> @location(0) vec4<f32> {
    let frag = i.clip.xy;
    let nb = normalize(i.wn);
    let frame = deriv_frame(i.relative, nb, i.uv);
    let size = vec2<f32>(textureDimensions(tex));
    let footprint = max(length(frame.gx * size), length(frame.gy * size));
    if (print_clip(i.ly) || boom_lod_weg(i.lod, frag) || zicht_weg(i.wp, frag)) {
        discard;
    }
    let dist = distance(i.wp, g.cam_pos.xyz);
    let detail = 1.0 - smoothstep(4.0, 12.0, footprint);
    let relief = (1.0 - smoothstep(12.0, 26.0, dist)) * detail;
    let pom = (1.0 - smoothstep(6.0, 14.0, dist)) * detail;
    var uv = i.uv;
    let view = normalize(g.cam_pos.xyz - i.wp);
    if (pom > 0.01) {
        let ray = -vec2<f32>(dot(view, frame.gu), dot(view, frame.gv)) * 0.032 * pom / max(dot(view, nb), 0.2);
        uv = pom_march(tex, tex_sampler, uv - ray * 0.5, frame.gx, frame.gy, ray, 6.0);
    }
    let t = textureSampleGrad(tex, tex_sampler, uv, frame.gx, frame.gy);
    var n = nb;
    if (relief > 0.01) {
        n = pom_normal(tex, tex_sampler, uv, frame, nb, 0.032 * relief);
    }
    let cavity = mix(1.0, 0.8 + 0.2 * t.a, relief);
    let albedo = canopy_albedo(i.color * t.rgb * cavity, i.local, canopy_snow(i, 0.0));
    let colour = shade_lit(i.wp, n, albedo, 0.0, frag);
    return vec4<f32>(gamma_out(colour + highlight_rim(i.wp, nb, i.hl)), 1.0);
}
