// The impostor bake: every tile of the atlas (one per clip row, view
// direction and frame) drawn by one instance of the species mesh, as an
// orthographic view from that direction straight into its tile. Unlit: base
// colour with the palette slot code, and the model-space normal.

struct BOut {
    @builtin(position) clip: vec4<f32>,
    @location(0) color: vec3<f32>,
    @location(1) n: vec3<f32>,
    @location(2) @interpolate(flat) slot: u32,
    @location(3) @interpolate(flat) rect: vec4<f32>,
};

struct BTarget {
    @location(0) kleur: vec4<f32>,
    @location(1) normaal: vec4<f32>,
};

@vertex
fn vs_bak(v: MIn, @builtin(instance_index) tegel: u32) -> BOut {
    let richtingen = u32(soort.param.w);
    let frames = u32(soort.param.z);
    let per_rij = richtingen * frames;
    let rij = tegel / per_rij;
    let d = (tegel % per_rij) / frames;
    let f = tegel % frames;
    let clip = u32(soort.imp_bron[rij / 4u][rij % 4u] + 0.5);
    let c = clip_rij(clip);
    var cyclus = 0.0;
    if (c.w > 0.5) {
        cyclus = f32(f) / f32(frames);
    } else {
        cyclus = f32(f) / f32(max(frames - 1u, 1u));
    }
    let m = skin_matrix(frame_van(c, cyclus), v.botten, v.gewichten);
    let p = (m * vec4<f32>(v.pos, 1.0)).xyz;
    let theta = f32(d) * 6.2831853 / f32(richtingen);
    let naar = vec3<f32>(sin(theta), 0.0, cos(theta));
    let rechts = vec3<f32>(cos(theta), 0.0, -sin(theta));
    let half = soort.kader.x;
    let t = soort.kader.w;
    let sx = dot(p, rechts) / half;
    let sy = (p.y - soort.kader.y) / max(soort.kader.z - soort.kader.y, 0.001);
    let o = vec2<f32>(f32(d * frames + f) * t, f32(rij) * t);
    let pixel = o + vec2<f32>((sx * 0.5 + 0.5) * t, (1.0 - sy) * t);
    var out: BOut;
    out.clip = vec4<f32>(pixel.x / soort.atlas.x * 2.0 - 1.0, 1.0 - pixel.y / soort.atlas.y * 2.0,
                         clamp(0.5 - dot(p, naar) / (4.0 * half + 4.0), 0.0, 1.0), 1.0);
    out.color = srgb_lin(v.kleur.rgb);
    out.n = normalize((m * vec4<f32>(v.normal, 0.0)).xyz);
    out.slot = u32(v.kleur.a * 255.0 + 0.5);
    out.rect = vec4<f32>(o, o + vec2<f32>(t));
    return out;
}

@fragment
fn fs_bak(i: BOut) -> BTarget {
    let p = i.clip.xy;
    if (p.x < i.rect.x || p.y < i.rect.y || p.x >= i.rect.z || p.y >= i.rect.w) {
        discard;
    }
    var out: BTarget;
    out.kleur = vec4<f32>(i.color, f32(min(i.slot, 4u) + 1u) / 5.0);
    out.normaal = vec4<f32>(normalize(i.n) * 0.5 + 0.5, 1.0);
    return out;
}
