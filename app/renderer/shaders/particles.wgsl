// Small effects drawn from instance data alone: camera-facing glows,
// streaks and ribbons, dust sprites, flat rings, the vapour cone and smoke
// plumes. The mode is m2.w; fs_particles adds premultiplied light, fs_smoke
// blends with straight alpha.

struct ParticleOut {
    @builtin(position) clip: vec4<f32>,
    @location(0) uv: vec2<f32>,
    @location(1) colour: vec4<f32>,
    @location(2) extra: vec4<f32>,
    @location(3) extra2: vec4<f32>,
    @location(4) local: vec2<f32>,
};

// smoothstep by its formula, so reversed edges fall instead of rise.
fn pt_smooth(e0: f32, e1: f32, x: f32) -> f32 {
    let t = clamp((x - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

fn stof_hash(p: vec2<f32>) -> f32 {
    return fract(sin(dot(p, vec2<f32>(127.1, 311.7))) * 43758.5453);
}

fn stof_noise(p: vec2<f32>) -> f32 {
    let i = floor(p);
    let f = fract(p);
    let w = f * f * (3.0 - 2.0 * f);
    let a = stof_hash(i);
    let b = stof_hash(i + vec2<f32>(1.0, 0.0));
    let c = stof_hash(i + vec2<f32>(0.0, 1.0));
    let d = stof_hash(i + vec2<f32>(1.0, 1.0));
    return mix(mix(a, b, w.x), mix(c, d, w.x), w.y);
}

fn stof_fbm(p0: vec2<f32>) -> f32 {
    var p = p0;
    var amp = 0.5;
    var sum = 0.0;
    for (var i = 0; i < 4; i++) {
        sum += amp * stof_noise(p);
        p = 2.03 * p + vec2<f32>(17.3, 9.1);
        amp *= 0.5;
    }
    return sum / 0.9375;
}

// A world vector in the sprite's image-plane frame, turned back by the
// sprite's rotation.
fn sprite_space(v: vec3<f32>, rot: f32) -> vec2<f32> {
    let s = vec2<f32>(dot(v, g.cam_right.xyz), dot(v, g.cam_up.xyz));
    let c = cos(rot);
    let n = sin(rot);
    return vec2<f32>(c * s.x + n * s.y, -n * s.x + c * s.y);
}

@vertex
fn vs_particles(v: VInInst) -> ParticleOut {
    var o: ParticleOut;
    let centre = v.m3.xyz;
    let size = length(v.m0.xyz);
    let mode = v.m2.w;
    let cam = g.cam_pos.xyz;
    o.uv = v.uv;
    o.colour = v.tint;
    o.local = v.pos.xy * 2.0;
    o.extra = vec4<f32>(0.0);
    o.extra2 = vec4<f32>(0.0);
    var wp = centre + (g.cam_right.xyz * v.pos.x + g.cam_up.xyz * v.pos.y) * size;
    if (mode > 0.5 && mode < 1.5) {
        // Streak, or a ribbon when m1.w > 0.5.
        let side = normalize(cross(v.m1.xyz, centre - cam) + vec3<f32>(1e-5, 0.0, 0.0));
        wp = centre + side * v.pos.x * size + v.m1.xyz * v.pos.y;
        if (v.m1.w > 0.5) {
            o.extra.w = -3.0;
        }
    } else if ((mode > 1.5 && mode < 2.5) || mode > 4.5) {
        // Dust sprite and smoke plume: turned in the image plane.
        let rot = v.m1.x;
        let c = cos(rot);
        let n = sin(rot);
        let q = vec2<f32>(c * v.pos.x - n * v.pos.y, n * v.pos.x + c * v.pos.y);
        let corner = (g.cam_right.xyz * q.x + g.cam_up.xyz * q.y) * size;
        wp = centre + corner;
        let has_ground = dot(v.m2.xyz, v.m2.xyz) > 0.25;
        var up = normalize(centre);
        if (has_ground) {
            up = normalize(v.m2.xyz);
        }
        let sun = sprite_space(g.sun_dir.xyz, rot);
        let up2 = sprite_space(up, rot);
        let toward_cam = dot(g.sun_dir.xyz, normalize(cam - centre));
        if (mode > 4.5) {
            let thin = floor(clamp(v.m1.w, 0.0, 0.99) * 10.0);
            o.extra = vec4<f32>(sun, v.m1.z + 2.0 * thin, -5.0 - fract(v.m1.y));
            o.extra2 = vec4<f32>(toward_cam, up2, v.m0.w);
        } else {
            var height = 1000.0;
            if (has_ground) {
                height = v.m1.w + dot(corner, up);
            }
            o.extra = vec4<f32>(sun, v.m1.z, 1.0 + v.m1.y);
            o.extra2 = vec4<f32>(toward_cam, up2, height);
        }
    } else if (mode > 2.5 && mode < 3.5) {
        // Flat ring in the plane of m0 and m1.
        wp = centre + v.m0.xyz * v.pos.x + v.m1.xyz * v.pos.y;
        o.extra = vec4<f32>(max(v.m1.w, 0.01), v.m0.w, 0.0, -1.0);
    } else if (mode > 3.5 && mode < 4.5) {
        // Vapour cone: the mesh through the three axes.
        wp = centre + v.m0.xyz * v.pos.x + v.m1.xyz * v.pos.y + v.m2.xyz * v.pos.z;
        let nrm = v.m0.xyz * (v.normal.x / max(dot(v.m0.xyz, v.m0.xyz), 1e-12)) +
                  v.m1.xyz * (v.normal.y / max(dot(v.m1.xyz, v.m1.xyz), 1e-12)) +
                  v.m2.xyz * (v.normal.z / max(dot(v.m2.xyz, v.m2.xyz), 1e-12));
        let ndv = abs(dot(normalize(nrm), normalize(cam - wp)));
        o.extra = vec4<f32>(v.m0.w, v.m1.w, ndv, -2.0);
    }
    o.clip = g.view_proj * vec4<f32>(wp, 1.0);
    return o;
}

fn soft_disc(uv: vec2<f32>) -> f32 {
    return pt_smooth(1.0, 0.15, length(2.0 * uv - 1.0));
}

fn ring_alpha(local: vec2<f32>, w: f32, phase: f32) -> f32 {
    let r = length(local);
    let k = 1.0 - pt_smooth(0.0, w, abs(r - (1.0 - w)));
    var a = k * k;
    if (phase > 0.0) {
        let n = stof_noise(3.0 * local + vec2<f32>(1.7 * phase, -1.3 * phase));
        a *= 0.7 + 0.3 * sin(19.0 * r - 15.0 * phase + 5.0 * n);
    }
    return a;
}

@fragment
fn fs_particles(i: ParticleOut) -> @location(0) vec4<f32> {
    var a = i.colour.a * soft_disc(i.uv);
    if (abs(i.extra.w + 1.0) < 0.5) {
        a = i.colour.a * ring_alpha(i.local, i.extra.x, i.extra.y);
    }
    return vec4<f32>(i.colour.rgb * a, a);
}

fn dust_sprite(i: ParticleOut) -> vec4<f32> {
    let q = i.local;
    let r = length(q);
    let seed = i.extra.w - 1.0;
    let k = clamp(i.extra.z, 0.0, 1.0);
    let o = vec2<f32>(37.0 * seed, 91.0 * seed);
    let n = stof_fbm(1.7 * q + o + vec2<f32>(0.0, 0.7 * k));
    let f = stof_fbm(4.3 * q + 1.7 * o - vec2<f32>(1.1 * k, 0.0));
    let body = 1.0 - pt_smooth(0.3, 1.0, r + 0.8 * (n - 0.5));
    let density = body * (0.5 + 0.5 * f);
    let threshold = mix(0.04, 0.62, k * k);
    let a = pt_smooth(threshold, threshold + 0.22, density);
    let nrm = normalize(vec3<f32>(q.x + 0.9 * (f - 0.5), q.y + 0.9 * (n - 0.5), sqrt(max(1.0 - r * r, 0.0)) + 0.25));
    let sun = vec3<f32>(i.extra.xy, i.extra2.x);
    let lam = clamp(0.5 * dot(nrm, sun) + 0.5, 0.0, 1.0);
    let under = clamp(0.5 * dot(q, i.extra2.yz) + 0.5, 0.0, 1.0);
    let shade = (0.62 + 0.5 * lam) * (0.78 + 0.22 * under) * (0.9 + 0.15 * f);
    let soft = pt_smooth(0.0, 0.45, i.extra2.w);
    return vec4<f32>(i.colour.rgb * shade, i.colour.a * a * soft);
}

fn smoke_plume(i: ParticleOut) -> vec4<f32> {
    let q = i.local;
    let r = length(q);
    let seed = -i.extra.w - 5.0;
    let thinness = floor(i.extra.z / 2.0) / 10.0;
    let k = clamp(i.extra.z - 2.0 * floor(i.extra.z / 2.0), 0.0, 1.0);
    let o = vec2<f32>(53.0 * seed, 17.0 * seed);
    let n = stof_fbm(1.25 * q + o + vec2<f32>(0.0, 0.5 * k));
    let f = stof_fbm(3.1 * q + 1.3 * o - vec2<f32>(0.8 * k, 0.3 * k));
    let body = 1.0 - pt_smooth(0.35, 1.0, r + 0.75 * (n - 0.5));
    let density = body * (0.62 + 0.38 * f);
    let threshold = mix(0.03, 0.30 + 0.25 * thinness, k * k);
    let a = pt_smooth(threshold, threshold + 0.28, density);
    let nrm = normalize(vec3<f32>(q.x + 0.8 * (f - 0.5), q.y + 0.8 * (n - 0.5), sqrt(max(1.0 - r * r, 0.0)) + 0.35));
    let sun = vec3<f32>(i.extra.xy, i.extra2.x);
    let lam = clamp(0.5 * dot(nrm, sun) + 0.5, 0.0, 1.0);
    let up = clamp(0.5 * dot(q, i.extra2.yz) + 0.5, 0.0, 1.0);
    let shadow = mix(0.72, 1.0, pt_smooth(0.05, 0.85, up));
    let rim = pt_smooth(0.45, 0.95, r) * (1.0 - 0.5 * a) * clamp(-i.extra2.x, 0.0, 1.0);
    let light = (0.55 + 0.6 * lam) * shadow * (0.9 + 0.14 * f) + 0.9 * rim;
    let glow = i.extra2.w;
    let below = (1.0 - up) * (1.0 - up);
    let colour = i.colour.rgb * light + vec3<f32>(1.0, 0.42, 0.12) * glow * below * (0.55 + 0.45 * n);
    return vec4<f32>(colour, i.colour.a * a);
}

fn cone_noise(u: f32, v: f32, s: vec2<f32>, phase: f32) -> f32 {
    let a = stof_fbm(vec2<f32>(u * s.x, v * s.y - phase));
    let b = stof_fbm(vec2<f32>((u - 1.0) * s.x, v * s.y - phase));
    return mix(a, b, u);
}

fn vapour_cone(i: ParticleOut) -> vec4<f32> {
    let u = i.uv.x;
    let v = i.uv.y;
    let k = i.extra.x;
    let flow = i.extra.y;
    let ndv = i.extra.z;
    let n = cone_noise(u, v, vec2<f32>(9.0, 3.5), 2.6 * flow);
    let fine = cone_noise(u, v, vec2<f32>(28.0, 1.6), 5.0 * flow);
    let front = pt_smooth(0.0, 0.07, v) * pow(max(1.0 - v, 0.0), 1.2);
    let rim = pt_smooth(0.0, 0.3, ndv) * (1.0 + 0.5 * (1.0 - ndv));
    let cut = 1.35 * k - 0.2;
    let stays = pt_smooth(cut, cut + 0.2, v + 0.5 * (n - 0.5));
    let density = front * rim * stays * (0.5 + 0.45 * n + 0.25 * (fine - 0.5));
    let colour = mix(vec3<f32>(1.0), vec3<f32>(0.8, 0.88, 1.0), 0.2 + 0.3 * (1.0 - ndv)) * i.colour.rgb;
    return vec4<f32>(colour, i.colour.a * clamp(density, 0.0, 1.0));
}

@fragment
fn fs_smoke(i: ParticleOut) -> @location(0) vec4<f32> {
    let w = i.extra.w;
    if (w < -4.5) {
        return smoke_plume(i);
    }
    if (w > 0.5) {
        return dust_sprite(i);
    }
    if (abs(w + 1.0) < 0.5) {
        return vec4<f32>(i.colour.rgb, i.colour.a * ring_alpha(i.local, i.extra.x, i.extra.y));
    }
    if (abs(w + 2.0) < 0.5) {
        return vapour_cone(i);
    }
    if (abs(w + 3.0) < 0.5) {
        let b = 1.0 - pt_smooth(0.0, 1.0, abs(2.0 * i.uv.x - 1.0));
        let e = pt_smooth(0.0, 0.12, i.uv.y) * (1.0 - pt_smooth(0.88, 1.0, i.uv.y));
        return vec4<f32>(i.colour.rgb, i.colour.a * b * b * e);
    }
    return vec4<f32>(i.colour.rgb, i.colour.a * soft_disc(i.uv));
}
