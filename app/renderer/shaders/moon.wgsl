// Bare moon rock: the moon itself, with its small relief (five scales of
// craters, stones, regolith grain) computed per pixel as a height field,
// parallax and hard self-shadow near the camera; boulders and asteroids with
// a finer detail height; a moon-like reflectance and planetshine (fs_maan),
// and the same rock seen translucently through the sky (fs_maan_hemel).

const MAAN_LAGEN = 5u;
const MAAN_S0 = 28.0;
const MAAN_TOP = 0.2;
const MAAN_BODEM = 0.6;
const MAAN_TAU = 6.28318530718;

struct MaanFrame {
    up: vec3<f32>,
    tu: vec3<f32>,
    tv: vec3<f32>,
};

// The surface as the lighting sees it.
struct MaanOpp {
    normal: vec3<f32>,
    albedo: f32,
    shadow: f32,
    cavity: f32,
};

fn maan_frame(up: vec3<f32>) -> MaanFrame {
    var aux = vec3<f32>(0.0, 1.0, 0.0);
    if (abs(up.y) > 0.9) {
        aux = vec3<f32>(1.0, 0.0, 0.0);
    }
    let tu = normalize(cross(up, aux));
    return MaanFrame(up, tu, cross(up, tu));
}

// A layer of cell size s comes in when a cell covers about 6 pixels.
fn maan_weight(s: f32, pix: f32) -> f32 {
    return smoothstep(6.0, 18.0, s / pix);
}

// One crater grid: (height, albedo shift).
fn maan_krater(p: vec3<f32>, f: MaanFrame, s: f32, offset: f32, seed: f32, largest: bool) -> vec2<f32> {
    let q = p / s + offset;
    let c0 = floor(q);
    let key = c0 + seed;
    let k = hash3(key);
    let jitter = vec3<f32>(hash3(key + 11.0), hash3(key + 23.0), hash3(key + 37.0));
    let centre = (c0 + 0.35 + 0.3 * jitter - offset) * s;
    let d = p - centre;
    let hh = dot(d, f.up);
    let band = 1.0 - smoothstep(0.1, 0.22, abs(hh) / s);
    let radius = s * (0.045 + 0.105 * k * k);
    let x = length(d - f.up * hh) / radius;
    if (band <= 0.0 || x >= 1.6) {
        return vec2<f32>(0.0);
    }
    let age = sqrt(hash3(key + 51.0));
    let depth = 0.42 * radius * mix(1.0, 0.3, age);
    let rim = 0.1 * radius * mix(1.0, 0.35, age);
    var h = 0.0;
    if (x < 1.0) {
        h = mix(-depth, rim, x * x);
        if (k > 0.55 && age > 0.4) {
            h = max(h, -depth * 0.62);
        } else {
            h = max(h, -depth);
        }
        if (largest && k > 0.6) {
            let peak = max(1.0 - x / 0.28, 0.0);
            h += 0.55 * depth * peak * peak;
        }
    } else {
        let t = (x - 1.0) / 0.6;
        let u = 1.0 - t;
        h = rim * mix(u * u, u * u * (1.0 + 2.0 * t), age);
    }
    let fresh = 1.0 - smoothstep(0.08, 0.35, age);
    let halo = smoothstep(0.55, 0.95, x) * (1.0 - smoothstep(1.0, 1.6, x));
    let a = fresh * (0.3 * halo + 0.1 * (1.0 - x)) - 0.1 * age * (1.0 - smoothstep(0.45, 0.85, x));
    return vec2<f32>(h, a) * band;
}

// One stone grid: (height, albedo shift).
fn maan_steen(p: vec3<f32>, f: MaanFrame, s: f32, seed: f32, chance: f32) -> vec2<f32> {
    let cell = floor(p / s);
    let key = cell + seed;
    let k = hash3(key);
    if (k > chance) {
        return vec2<f32>(0.0);
    }
    let centre = (cell + 0.3 + 0.4 * vec3<f32>(hash3(key + 7.0), hash3(key + 19.0), hash3(key + 31.0))) * s;
    let d = p - centre;
    let band = 1.0 - smoothstep(0.1, 0.18, abs(dot(d, f.up)) / s);
    let turn = hash3(key + 43.0) * MAAN_TAU;
    let flat_d = vec2<f32>(dot(d, f.tu), dot(d, f.tv));
    let rot = vec2<f32>(cos(turn) * flat_d.x - sin(turn) * flat_d.y, sin(turn) * flat_d.x + cos(turn) * flat_d.y);
    let r = s * (0.05 + 0.13 * hash3(key + 61.0) * hash3(key + 67.0));
    let e = rot / vec2<f32>(r, r * (0.55 + 0.4 * hash3(key + 71.0)));
    let x0 = length(e);
    let angle = atan2(e.y, e.x);
    let x = x0 * (1.0 + smoothstep(0.2, 0.8, x0) * (0.14 * sin(3.0 * angle + 40.0 * k) + 0.07 * sin(7.0 * angle + 90.0 * k)));
    if (x >= 1.0) {
        return vec2<f32>(0.0);
    }
    let height = 0.7 * r * pow(1.0 - x * x, 0.35);
    return vec2<f32>(height, (hash3(key + 83.0) - 0.4) * 0.35) * band;
}

// The relief of crater scales first <= l < last, the regolith and the
// stones: (height, albedo shift).
fn maan_h(p: vec3<f32>, f: MaanFrame, pix: f32, first: u32, last: u32) -> vec2<f32> {
    var sum = vec2<f32>(0.0);
    var s = MAAN_S0;
    for (var l = 0u; l < MAAN_LAGEN; l++) {
        if (l >= first && l < last) {
            let w = maan_weight(s, pix);
            if (w > 0.0) {
                let seed = 17.0 * f32(l);
                sum += w * (maan_krater(p, f, s, 0.0, seed, l == 0u) + maan_krater(p, f, s, 0.5, seed + 7.0, false));
            }
        }
        s /= 3.0;
    }
    let w_regolith = maan_weight(4.0, pix);
    if (w_regolith > 0.0) {
        sum.x += w_regolith * (0.05 * vnoise(0.3 * p) + 0.015 * vnoise(1.1 * p + 5.0));
    }
    let w_stones = maan_weight(0.5, pix);
    if (w_stones > 0.0) {
        sum += w_stones * (maan_steen(p, f, 0.5, 91.0, 0.55) + maan_steen(p, f, 0.22, 97.0, 0.5));
    }
    let w_boulders = maan_weight(1.7, pix);
    if (w_boulders > 0.0) {
        sum += w_boulders * maan_steen(p, f, 1.7, 131.0, 0.18);
    }
    return sum;
}

// Grain for the normal only.
fn maan_grain(p: vec3<f32>, pix: f32) -> f32 {
    return smoothstep(0.01, 0.004, pix) * 0.006 * vnoise(22.0 * p) +
           smoothstep(0.004, 0.0015, pix) * 0.0025 * vnoise(70.0 * p);
}

// Small craters of boulders and asteroids, in cells of 3 m.
fn maan_kratertje(p: vec3<f32>) -> f32 {
    let cell = floor(p / 3.0);
    let h = hash3(cell + 5.0);
    if (h > 0.55) {
        return 0.0;
    }
    let centre = (cell + 0.35 + 0.3 * vec3<f32>(hash3(cell), hash3(cell + 11.0), hash3(cell + 23.0))) * 3.0;
    let r = 0.25 + 0.8 * h;
    let d = length(p - centre) / r;
    var out = 0.0;
    if (d < 1.0) {
        out -= 0.16 * r * (1.0 - d * d);
    }
    let ring = (d - 1.05) / 0.16;
    return out + 0.05 * r * exp(-ring * ring);
}

fn maan_detail(p: vec3<f32>) -> f32 {
    return 0.03 * fbm2(1.3 * p) + 0.015 * vnoise(9.0 * p) + maan_kratertje(p);
}

// The moon ground in moon coordinates: p the mesh point, n the mesh normal,
// view the ray from the camera, star towards the star.
fn maan_grond(p_mesh: vec3<f32>, n: vec3<f32>, view: vec3<f32>, star: vec3<f32>, pix: f32, dist: f32,
              frag: vec2<f32>) -> MaanOpp {
    let f = maan_frame(normalize(p_mesh));
    let vn = dot(view, n);

    // Parallax near the camera: scales 1 to 4 (the largest is too large to shift).
    var p = p_mesh;
    let pom = (1.0 - smoothstep(8.0, 14.0, dist)) * smoothstep(0.04, 0.18, -vn);
    if (pom > 0.0) {
        let t0 = MAAN_TOP * pom / vn;
        let t1 = -MAAN_BODEM * pom / vn;
        let steps = mix(14.0, 8.0, -vn);
        let dt = (t1 - t0) / steps;
        var t = t0 + (ign(frag) - 0.5) * 0.5 * dt;
        var before_t = t;
        var before = vn * t - maan_h(p_mesh + view * t - n * (vn * t), f, pix, 1u, 5u).x * pom;
        var hit = t1;
        for (var k = 0; k < 14; k++) {
            if (f32(k) >= steps) {
                break;
            }
            t += dt;
            let after = vn * t - maan_h(p_mesh + view * t - n * (vn * t), f, pix, 1u, 5u).x * pom;
            if (after <= 0.0) {
                hit = before_t + dt * before / max(before - after, 1e-6);
                break;
            }
            before = after;
            before_t = t;
        }
        p = p_mesh + view * hit - n * (vn * hit);
    }

    // Normal from the full relief and the grain, about a pixel apart.
    let hc = maan_h(p, f, pix, 0u, MAAN_LAGEN);
    let e = clamp(0.75 * pix, 0.003, 0.6);
    let h0 = hc.x + maan_grain(p, pix);
    let pu = p + f.tu * e;
    let pv = p + f.tv * e;
    let du = maan_h(pu, f, pix, 0u, MAAN_LAGEN).x + maan_grain(pu, pix) - h0;
    let dv = maan_h(pv, f, pix, 0u, MAAN_LAGEN).x + maan_grain(pv, pix) - h0;
    let normal = normalize(n - (f.tu * du + f.tv * dv) / e);

    // Hard self-shadow towards the star, fading out by 55 m.
    var shadow = 1.0;
    let ns = dot(normal, star);
    if (ns > 0.01 && dist < 55.0) {
        let across = star - f.up * dot(star, f.up);
        let dither = ign(frag + 17.0);
        var occlusion = 0.0;
        for (var k = 1; k <= 12; k++) {
            let a = (f32(k) - dither) / 12.0;
            let d = 6.0 * a * a + 0.02;
            let stone = maan_h(p + across * d, f, pix, 0u, 4u).x;
            occlusion = max(occlusion, (stone - (hc.x + ns * d)) / (0.006 + 0.02 * d));
        }
        shadow = mix(1.0, 1.0 - clamp(occlusion, 0.0, 1.0), 1.0 - smoothstep(35.0, 55.0, dist));
    }

    let grain = 1.0 + smoothstep(0.03, 0.008, pix) *
                (0.09 * vnoise(9.0 * p) + 0.07 * vnoise(41.0 * p) +
                 0.1 * (hash3(floor(90.0 * p)) - 0.5) * smoothstep(0.006, 0.002, pix));
    let albedo = (0.94 + 0.12 * vnoise(0.04 * p) + 0.05 * vnoise(0.21 * p)) * grain * max(1.0 + hc.y, 0.3);
    let cavity = 1.0 - 0.25 * clamp(-hc.x / 0.8, 0.0, 1.0);
    return MaanOpp(normal, albedo, shadow, cavity);
}

// The lit colour of moon rock with its alpha.
fn maan_kleur(i: VOut, alpha: f32) -> vec4<f32> {
    let frag = i.clip.xy;
    let pix = max(length(fwidth(i.local)), 0.0001);
    let rot = mat3x3<f32>(model.m[0].xyz, model.m[1].xyz, model.m[2].xyz);
    let back = transpose(rot);
    let mesh_n = normalize(i.wn);
    let to_eye = g.cam_pos.xyz - i.wp;
    let dist = length(to_eye);
    let view_w = -to_eye / max(dist, 0.0001);
    let star_w = g.sun_dir.xyz;

    var n = mesh_n;
    var albedo = i.color;
    var self_shadow = 1.0;
    var cavity = 1.0;
    let local_len = length(i.local);
    if (local_len > 40.0) {
        let ground = maan_grond(i.local, normalize(back * mesh_n), normalize(back * view_w), normalize(back * star_w), pix,
                                dist, frag);
        n = normalize(rot * ground.normal);
        albedo = i.color * ground.albedo;
        self_shadow = ground.shadow;
        cavity = ground.cavity;
    } else {
        let small = local_len < 5.0;
        let fade = 1.0 - smoothstep(35.0, 110.0, dist);
        if (fade > 0.0) {
            var q = i.local;
            var strength = fade;
            if (small) {
                q *= 6.0;
                strength *= 0.5;
            }
            let on = normalize(back * mesh_n);
            let f = maan_frame(on);
            let dx = (maan_detail(q + f.tu * 0.08) - maan_detail(q - f.tu * 0.08)) / 0.16;
            let dy = (maan_detail(q + f.tv * 0.08) - maan_detail(q - f.tv * 0.08)) / 0.16;
            n = normalize(rot * normalize(on - strength * (f.tu * dx + f.tv * dy)));
        }
        albedo = i.color * (0.92 + 0.16 * fbm2(0.3 * i.local)) * (1.0 + 0.1 * (vnoise(7.0 * i.local) - 0.5) * (0.4 + 0.6 * fade));
    }

    // Lommel-Seeliger mixed with Lambert, brighter with the star behind the
    // viewer, a sharp terminator.
    let eye_dir = -view_w;
    let mu0 = max(dot(n, star_w), 0.0);
    let mu = max(dot(n, eye_dir), 0.001);
    let ls = 2.0 * mu0 / (mu0 + mu);
    let opposition = pow(max(dot(eye_dir, star_w), 0.0), 24.0);
    let reflectance = mix(mu0, ls, 0.55) * (1.0 + 0.25 * opposition) * smoothstep(-0.02, 0.04, dot(mesh_n, star_w));
    let shadow = sun_shadow(i.wp, mesh_n, ign(frag)) * self_shadow;

    // Planetshine from the planet at the origin.
    let toward = normalize(-i.wp);
    let lit = 0.5 * (1.0 - dot(star_w, toward));
    let shine = max(dot(n, toward), 0.0) * 0.045 * lit * cavity;

    var col = albedo * (vec3<f32>(1.0, 0.97, 0.92) * reflectance * shadow * 1.55 + vec3<f32>(0.55, 0.7, 1.0) * shine +
                        0.006 * cavity) +
              highlight_rim(i.wp, mesh_n, i.hl) + scan_glow(i.wp);
    col = apply_nevel(col, dist);
    return vec4<f32>(gamma_out(col), alpha);
}

@fragment
fn fs_maan(i: VOut) -> @location(0) vec4<f32> {
    return maan_kleur(i, 1.0);
}

@fragment
fn fs_maan_hemel(i: VOut) -> @location(0) vec4<f32> {
    return maan_kleur(i, clamp(model.fx.w, 0.0, 1.0));
}
