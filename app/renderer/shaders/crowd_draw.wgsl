// The crowd's near (painted face, rain) and mid tiers, drawn in the main
// scene pass with the frame globals at group 0.

@group(1) @binding(4) var<uniform> face: Face;

struct MOut {
    @builtin(position) clip: vec4<f32>,
    @location(0) wn: vec3<f32>,
    @location(1) color: vec3<f32>,
    @location(2) wp: vec3<f32>,
    @location(3) lp: vec3<f32>,
    @location(4) ln: vec3<f32>,
};

@vertex
fn vs_mesh(v: MIn, f: Figuur) -> MOut {
    let m = figuur_skin(v, f);
    let wp = m * vec4<f32>(v.pos, 1.0);
    var o: MOut;
    o.clip = g.view_proj * wp;
    o.wp = wp.xyz;
    o.wn = normalize((m * vec4<f32>(v.normal, 0.0)).xyz);
    let slot = u32(v.kleur.a * 255.0 + 0.5);
    o.color = palet_toepassen(srgb_lin(v.kleur.rgb), slot, f.palet);
    o.lp = v.pos;
    o.ln = v.normal;
    return o;
}

@fragment
fn fs_dichtbij(i: MOut) -> @location(0) vec4<f32> {
    let n = normalize(i.wn);
    let fp = face_paint(i.color, i.lp, i.ln);
    let lit = figure_wet(shade_figure(i.wp, n, fp.col, i.clip.xy), i.lp, i.wp, n);
    return vec4<f32>(gamma_out(lit), 1.0);
}

@fragment
fn fs_midden(i: MOut) -> @location(0) vec4<f32> {
    return vec4<f32>(gamma_out(shade_figure(i.wp, normalize(i.wn), i.color, i.clip.xy)), 1.0);
}
