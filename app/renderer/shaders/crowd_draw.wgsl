// The crowd's near (painted face, rain), mid and impostor tiers, drawn in
// the main scene pass with the frame globals at group 0.

@group(1) @binding(2) var imp_kleur: texture_2d<f32>;
@group(1) @binding(3) var imp_normaal: texture_2d<f32>;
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

struct IOut {
    @builtin(position) clip: vec4<f32>,
    @location(0) wp: vec3<f32>,
    @location(1) px: vec2<f32>,
    @location(2) @interpolate(flat) tegel: vec2<f32>,
    @location(3) @interpolate(flat) palet: vec4<u32>,
    @location(4) @interpolate(flat) ax: vec3<f32>,
    @location(5) @interpolate(flat) ay: vec3<f32>,
    @location(6) @interpolate(flat) az: vec3<f32>,
};

// A card turned about the figure's long axis towards the camera, showing the
// baked view nearest the camera's direction.
@vertex
fn vs_impostor(@builtin(vertex_index) vi: u32, f: Figuur) -> IOut {
    let m = figuur_matrix(f);
    let ax = m[0].xyz;
    let ay = m[1].xyz;
    let az = m[2].xyz;
    let up = normalize(ay);
    let feet = f.pos_fase.xyz;
    var naar = g.cam_pos.xyz - feet;
    naar = naar - up * dot(naar, up);
    if (dot(naar, naar) < 1e-6) {
        naar = normalize(az);
    } else {
        naar = normalize(naar);
    }
    let rechts = cross(up, naar);
    let richtingen = soort.param.w;
    let frames = soort.param.z;
    let a = atan2(dot(naar, normalize(ax)), dot(naar, normalize(az)));
    let d = ((floor(a / (6.2831853 / richtingen) + 0.5) % richtingen) + richtingen) % richtingen;
    let clip = min(f.clip_variant & 0xffffu, 19u);
    let c = clip_rij(clip);
    let cyclus = cyclus_van(c, f.pos_fase.w, f.vooruit_tempo.w);
    var frame = 0.0;
    if (c.w > 0.5) {
        frame = min(floor(fract(cyclus) * frames), frames - 1.0);
    } else {
        frame = floor(clamp(cyclus, 0.0, 1.0) * (frames - 1.0) + 0.5);
    }
    let rij = soort.imp_rij[clip / 4u][clip % 4u];
    let t = soort.kader.w;
    let tegel = vec2<f32>((d * frames + frame) * t, rij * t);
    var hoeken = array<vec2<f32>, 6>(vec2<f32>(0.0, 1.0), vec2<f32>(1.0, 1.0), vec2<f32>(1.0, 0.0),
                                     vec2<f32>(0.0, 1.0), vec2<f32>(1.0, 0.0), vec2<f32>(0.0, 0.0));
    let uv = hoeken[vi % 6u];
    let hoek = feet + rechts * (2.0 * uv.x - 1.0) * soort.kader.x * length(ax)
        + up * mix(soort.kader.z, soort.kader.y, uv.y) * length(ay);
    var o: IOut;
    o.clip = g.view_proj * vec4<f32>(hoek, 1.0);
    o.wp = hoek;
    o.px = tegel + uv * t;
    o.tegel = tegel;
    o.palet = f.palet;
    o.ax = normalize(ax);
    o.ay = up;
    o.az = normalize(az);
    return o;
}

@fragment
fn fs_impostor(i: IOut) -> @location(0) vec4<f32> {
    let t = soort.kader.w;
    let p = vec2<i32>(clamp(i.px, i.tegel, i.tegel + vec2<f32>(t - 1.0)));
    let k = textureLoad(imp_kleur, p, 0);
    let code = u32(k.a * 5.0 + 0.5);
    if (code == 0u) {
        discard;
    }
    let col = palet_toepassen(k.rgb, code - 1u, i.palet);
    let nt = textureLoad(imp_normaal, p, 0).xyz * 2.0 - 1.0;
    let n = normalize(i.ax * nt.x + i.ay * nt.y + i.az * nt.z);
    return vec4<f32>(gamma_out(shade_figure(i.wp, n, col, i.clip.xy)), 1.0);
}
