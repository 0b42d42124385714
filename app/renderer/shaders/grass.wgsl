// Grass tufts: instanced blades that sway in the wind, grow in after their
// chunk is built and dissolve when it fades out; lit like the ground.

struct Model {
    m: mat4x4<f32>,
    // a: 0 carpet, 1 detail layer
    tint: vec4<f32>,
    fx: vec4<f32>,
    // x grow-in time, y fade-out start (0 = not fading), in game seconds
    timing: vec4<f32>,
};

@group(1) @binding(0) var<uniform> model: Model;

const GRASS_GROW_SECONDS: f32 = 0.6;
const GRASS_FADE_SECONDS: f32 = 0.6;

struct GrassOut {
    @builtin(position) clip: vec4<f32>,
    @location(0) wn: vec3<f32>,
    @location(1) color: vec3<f32>,
    @location(2) wp: vec3<f32>,
    @location(3) @interpolate(flat) fade: f32,
    @location(4) height: f32,
};

fn grass_hash(p: vec3<f32>) -> f32 {
    return fract(sin(dot(p, vec3<f32>(12.9898, 78.233, 37.719))) * 43758.5453);
}

@vertex
fn vs_grass(v: VInInst) -> GrassOut {
    var o: GrassOut;
    let inst = mat4x4<f32>(v.m0, v.m1, v.m2, v.m3);
    let mm = model.m * inst;
    let root = mm[3].xyz;
    let now = g.sun_dir.w;
    let grow = clamp((now - model.timing.x) / GRASS_GROW_SECONDS, 0.0, 1.0);
    let local = vec3<f32>(v.pos.x, v.pos.y * (0.15 + 0.85 * grow), v.pos.z);
    var wp = (mm * vec4<f32>(local, 1.0)).xyz;
    // Sway grows with the square of the height along the blade.
    let up = normalize(root);
    let h = v.uv.x * v.uv.x;
    let phase = now * (1.6 + 0.5 * g.wind2.x) + dot(root, vec3<f32>(0.31, 0.17, 0.23));
    let strength = 0.06 + 0.12 * g.wind.w;
    let along = g.wind.xyz - up * dot(g.wind.xyz, up);
    wp += (along * (0.6 + 0.4 * sin(phase)) + cross(up, along) * 0.3 * sin(phase * 1.7)) * strength * h;
    o.wp = wp;
    o.wn = normalize((mm * vec4<f32>(v.normal, 0.0)).xyz + up * 0.6);
    // The tuft's root-to-tip colours times the tuft's colour factors.
    o.color = v.color * v.tint.rgb * model.tint.rgb * (0.9 + 0.2 * grass_hash(root));
    o.clip = g.view_proj * vec4<f32>(wp, 1.0);
    o.fade = select(0.0, clamp((now - model.timing.y) / GRASS_FADE_SECONDS, 0.0, 1.0), model.timing.y > 0.0);
    o.height = v.uv.x;
    return o;
}

// Blades are two-sided: the back face lights with the turned normal.
fn grass_colour(i: GrassOut, front: bool) -> vec4<f32> {
    let frag = i.clip.xy;
    let n = select(-normalize(i.wn), normalize(i.wn), front);
    let lit = shade_lit(i.wp, n, i.color, 0.35, frag);
    return vec4<f32>(gamma_out(lit), 1.0);
}

// Dithered: the fade-out dissolves the tuft pixel by pixel.
@fragment
fn fs_grass(i: GrassOut, @builtin(front_facing) front: bool) -> @location(0) vec4<f32> {
    if (i.fade > 0.0 && ign(i.clip.xy) < i.fade) {
        discard;
    }
    if (ondergrond_weg(i.wp, i.clip.xy) || zicht_weg(i.wp, i.clip.xy)) {
        discard;
    }
    return grass_colour(i, front);
}

// Chunks well inside the fade bands draw without discards.
@fragment
fn fs_grass_solid(i: GrassOut, @builtin(front_facing) front: bool) -> @location(0) vec4<f32> {
    return grass_colour(i, front);
}
