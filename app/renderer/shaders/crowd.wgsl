// The crowd prelude: the species block, the bone atlas, the per-figure
// instance, baked-animation sampling, the figure's frame and the palette.
// It does not touch the frame globals, so the shadow module compiles
// without them.

struct Soort {
    clips: array<vec4<f32>, 20>,     // first row, frames, cycle s, looping
    imp_rij: array<vec4<f32>, 5>,
    imp_bron: array<vec4<f32>, 5>,
    sleutels: array<vec4<f32>, 4>,   // key colour per slot 1..4, w luminance
    param: vec4<f32>,                // clock s, joints, impostor frames, directions
    kader: vec4<f32>,
    atlas: vec4<f32>,
};

@group(1) @binding(0) var<uniform> soort: Soort;
@group(1) @binding(1) var bot_atlas: texture_2d<f32>;

struct MIn {
    @location(0) pos: vec3<f32>,
    @location(1) normal: vec3<f32>,
    @location(2) kleur: vec4<f32>,
    @location(3) botten: vec4<u32>,
    @location(4) gewichten: vec4<f32>,
};

struct Figuur {
    @location(5) pos_fase: vec4<f32>,
    @location(6) vooruit_tempo: vec4<f32>,
    @location(7) omhoog: vec3<f32>,
    @location(8) clip_variant: u32,
    @location(9) palet: vec4<u32>,
};

struct Rijen {
    a: i32,
    b: i32,
    t: f32,
};

fn clip_rij(clip: u32) -> vec4<f32> {
    return soort.clips[min(clip, 19u)];
}

fn cyclus_van(c: vec4<f32>, fase: f32, tempo: f32) -> f32 {
    return fase + soort.param.x * tempo / max(c.z, 0.001);
}

fn frame_van(c: vec4<f32>, cyclus: f32) -> Rijen {
    let n = max(c.y, 1.0);
    var r: Rijen;
    if (c.w > 0.5) {
        let f = fract(cyclus) * n;
        let a = min(floor(f), n - 1.0);
        var b = a + 1.0;
        if (b >= n) {
            b = 0.0;
        }
        r.a = i32(c.x + a);
        r.b = i32(c.x + b);
        r.t = f - a;
    } else {
        let f = clamp(cyclus, 0.0, 1.0) * (n - 1.0);
        let a = floor(f);
        let b = min(a + 1.0, n - 1.0);
        r.a = i32(c.x + a);
        r.b = i32(c.x + b);
        r.t = f - a;
    }
    return r;
}

fn bot(r: Rijen, b: u32) -> mat4x4<f32> {
    let x = i32(3u * b);
    let r0 = mix(textureLoad(bot_atlas, vec2<i32>(x, r.a), 0), textureLoad(bot_atlas, vec2<i32>(x, r.b), 0), r.t);
    let r1 = mix(textureLoad(bot_atlas, vec2<i32>(x + 1, r.a), 0), textureLoad(bot_atlas, vec2<i32>(x + 1, r.b), 0), r.t);
    let r2 = mix(textureLoad(bot_atlas, vec2<i32>(x + 2, r.a), 0), textureLoad(bot_atlas, vec2<i32>(x + 2, r.b), 0), r.t);
    // The texels are the matrix's rows.
    return transpose(mat4x4<f32>(r0, r1, r2, vec4<f32>(0.0, 0.0, 0.0, 1.0)));
}

fn skin_matrix(r: Rijen, botten: vec4<u32>, w: vec4<f32>) -> mat4x4<f32> {
    var m = bot(r, botten.x) * w.x;
    if (w.y > 0.0) {
        m += bot(r, botten.y) * w.y;
    }
    if (w.z > 0.0) {
        m += bot(r, botten.z) * w.z;
    }
    if (w.w > 0.0) {
        m += bot(r, botten.w) * w.w;
    }
    return m;
}

fn hash_u(x: u32) -> f32 {
    var h = x * 747796405u + 2891336453u;
    h = ((h >> ((h >> 28u) + 4u)) ^ h) * 277803737u;
    h = (h >> 22u) ^ h;
    return f32(h & 0xffffu) / 65535.0;
}

fn figuur_matrix(f: Figuur) -> mat4x4<f32> {
    let up = normalize(f.omhoog);
    var z = f.vooruit_tempo.xyz - up * dot(f.vooruit_tempo.xyz, up);
    if (dot(z, z) < 1e-8) {
        if (abs(up.x) > 0.9) {
            z = vec3<f32>(0.0, 0.0, 1.0);
        } else {
            z = vec3<f32>(1.0, 0.0, 0.0);
        }
        z = z - up * dot(z, up);
    }
    z = normalize(z);
    let x = normalize(cross(up, z));
    let v = f.clip_variant >> 16u;
    let lengte = 0.95 + 0.1 * hash_u(2u * v + 1u);
    let breedte = 0.95 + 0.1 * hash_u(2u * v + 2u);
    return mat4x4<f32>(vec4<f32>(x * breedte, 0.0), vec4<f32>(up * lengte, 0.0), vec4<f32>(z * breedte, 0.0),
                       vec4<f32>(f.pos_fase.xyz, 1.0));
}

fn srgb_lin(c: vec3<f32>) -> vec3<f32> {
    return pow(max(c, vec3<f32>(0.0)), vec3<f32>(2.2));
}

fn palet_toepassen(c: vec3<f32>, slot: u32, palet: vec4<u32>) -> vec3<f32> {
    if (slot == 0u || slot > 4u) {
        return c;
    }
    let p = palet[slot - 1u];
    if ((p >> 24u) == 0u) {
        return c;
    }
    let doel = srgb_lin(vec3<f32>(f32((p >> 16u) & 255u), f32((p >> 8u) & 255u), f32(p & 255u)) / 255.0);
    let key = soort.sleutels[slot - 1u];
    let luma = dot(c, vec3<f32>(0.2126, 0.7152, 0.0722));
    return doel * clamp(luma / max(key.w, 1e-4), 0.6, 1.4);
}

// The figure's skinned model-to-world matrix for its clip and time.
fn figuur_skin(v: MIn, f: Figuur) -> mat4x4<f32> {
    let c = clip_rij(f.clip_variant & 0xffffu);
    let rijen = frame_van(c, cyclus_van(c, f.pos_fase.w, f.vooruit_tempo.w));
    return figuur_matrix(f) * skin_matrix(rijen, v.botten, v.gewichten);
}
