// The skinned figure material: four-joint GPU skinning, key-colour
// recolouring per figure (skin, hair, clothing, accents), baked hair hidden
// on request, the painted face, and the lit figure with fades, rime sheen
// and rims.

struct Model {
    m: mat4x4<f32>,
    tint: vec4<f32>,    // rgb multiplies the colour; a emission 0..1
    fx: vec4<f32>,      // x rim, y rime sheen, w dithered fade-out
    skin: vec4<f32>,    // rgb skin; a > 0.5 recolour on
    hair: vec4<f32>,    // rgb hair; a > 1.5 hide the baked hair
    cloth: vec4<f32>,   // rgb clothing; a > 0.5 on
    accent: vec4<f32>,  // rgb accent panels; a > 0.5 on
};

@group(1) @binding(0) var<uniform> model: Model;
@group(2) @binding(0) var<storage, read> joints: array<mat4x4<f32>>;
@group(2) @binding(1) var<uniform> face: Face;

const SKIN_KEY = vec3<f32>(0.86316, 0.43966, 0.24620);
const HAIR_KEY = vec3<f32>(0.04185, 0.02290, 0.00904);
const CLOTH_KEY = vec3<f32>(0.054902, 0.203922, 0.435294);
const ACCENT_KEY = vec3<f32>(0.8, 0.839216, 0.854902);

struct VIn {
    @location(0) pos: vec3<f32>,
    @location(1) normal: vec3<f32>,
    @location(2) color: vec3<f32>,
    @location(3) joint_ids: vec4<u32>,
    @location(4) weights: vec4<f32>,
};

struct VOut {
    @builtin(position) clip: vec4<f32>,
    @location(0) wp: vec3<f32>,
    @location(1) wn: vec3<f32>,
    @location(2) color: vec3<f32>,
    @location(3) lp: vec3<f32>,
    @location(4) ln: vec3<f32>,
};

fn key_luma(c: vec3<f32>) -> f32 {
    return dot(c, vec3<f32>(0.2126, 0.7152, 0.0722));
}

fn hide_baked_hair(c: vec3<f32>) -> bool {
    return model.hair.a > 1.5 && distance(c, HAIR_KEY) < 0.012;
}

fn dna_color(c: vec3<f32>) -> vec3<f32> {
    if (model.skin.a > 0.5) {
        if (distance(c, SKIN_KEY) < 0.02) {
            return model.skin.rgb;
        }
        if (distance(c, HAIR_KEY) < 0.012) {
            return model.hair.rgb * (c.r / HAIR_KEY.r);
        }
    }
    if (model.cloth.a > 0.5 && distance(c, CLOTH_KEY) < 0.02) {
        return model.cloth.rgb * clamp(key_luma(c) / key_luma(CLOTH_KEY), 0.6, 1.4);
    }
    if (model.accent.a > 0.5 && distance(c, ACCENT_KEY) < 0.02) {
        return model.accent.rgb * clamp(key_luma(c) / key_luma(ACCENT_KEY), 0.6, 1.4);
    }
    return c;
}

// Rime ice: a glassy fresnel rim, a sharp sun glint and light through thin
// edges.
fn ijs_glans(wp: vec3<f32>, n: vec3<f32>, base: vec3<f32>) -> vec3<f32> {
    let v = normalize(g.cam_pos.xyz - wp);
    let ndv = clamp(dot(n, v), 0.0, 1.0);
    let fres = pow(1.0 - ndv, 2.5);
    let day = sun_up_at(wp);
    let glint = pow(max(dot(n, normalize(v + g.sun_dir.xyz)), 0.0), 64.0) * day;
    return vec3<f32>(0.70, 0.90, 1.0) * fres * (0.30 + 0.45 * day) + 1.4 * glint
        + base * vec3<f32>(0.25, 0.45, 0.60) * (1.0 - ndv) * 0.5;
}

@vertex
fn vs_main(v: VIn) -> VOut {
    let skin = joints[v.joint_ids.x] * v.weights.x + joints[v.joint_ids.y] * v.weights.y
        + joints[v.joint_ids.z] * v.weights.z + joints[v.joint_ids.w] * v.weights.w;
    let m = model.m * skin;
    var o: VOut;
    let wp = m * vec4<f32>(v.pos, 1.0);
    o.wp = wp.xyz;
    o.wn = normalize((m * vec4<f32>(v.normal, 0.0)).xyz);
    o.color = dna_color(v.color) * model.tint.rgb;
    o.clip = g.view_proj * wp;
    if (hide_baked_hair(v.color)) {
        o.clip = vec4<f32>(2.0, 2.0, 2.0, 1.0);
    }
    o.lp = v.pos;
    o.ln = v.normal;
    return o;
}

@fragment
fn fs_main(i: VOut) -> @location(0) vec4<f32> {
    let frag = i.clip.xy;
    if ((model.fx.w > 0.0 && ign(frag) < model.fx.w) || zicht_weg(i.wp, frag)) {
        discard;
    }
    let n = normalize(i.wn);
    let fp = face_paint(i.color, i.lp, i.ln);
    let base = fp.col;
    let lit = figure_wet(shade_figure(i.wp, n, base, frag), i.lp, i.wp, n);
    var col = mix(lit, 1.6 * base, clamp(model.tint.a, 0.0, 1.0));
    if (face.n.z == 1u) {
        var panel = vec3<f32>(0.62, 0.86, 1.0);
        if (face.n.w == 1u) {
            panel = vec3<f32>(1.0, 0.16, 0.12);
        }
        col += (0.9 * mix(panel, base, fp.cov) + 0.6 * base * fp.cov) * fp.front;
    }
    if (model.fx.y > 0.0) {
        col += ijs_glans(i.wp, n, base) * model.fx.y;
    }
    return vec4<f32>(gamma_out(col + highlight_rim(i.wp, n, model.fx.x)), 1.0);
}
