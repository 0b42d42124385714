// Painted faces: marks projected as decals from the unskinned mesh position
// onto up to four part frames, blended over the body colour by their
// signed-distance coverage. Shared by the figure materials.

struct FaceSpec {
    center: vec4<f32>,  // xyz centre in mesh space, w scale
    f: vec4<f32>,       // xyz facing, w front bias
    r: vec4<f32>,       // xyz right, w range in face uv
    u: vec4<f32>,       // xyz up, w depth along f
};

struct FaceMark {
    p0: vec4<f32>,
    p1: vec4<f32>,
    p2: vec4<f32>,      // kind, part index, opacity, softness
    color: vec4<f32>,   // w > 0.5: has a mouth cavity
    inner: vec4<f32>,   // w > 0.5: has teeth
    teeth: vec4<f32>,
};

struct Face {
    n: vec4<u32>,  // x part frames, y marks, z self-lit display, w attack mode
    specs: array<FaceSpec, 4>,
    marks: array<FaceMark, 16>,
};

struct FacePaint {
    col: vec3<f32>,
    cov: f32,
    front: f32,
};

fn sdf_cover(d: f32, s: f32) -> f32 {
    return 1.0 - smoothstep(-s, s, d);
}

fn rot2(p: vec2<f32>, degrees: f32) -> vec2<f32> {
    let a = radians(degrees);
    let c = cos(a);
    let s = sin(a);
    return vec2<f32>(c * p.x - s * p.y, s * p.x + c * p.y);
}

fn face_ellipse(uv: vec2<f32>, m: FaceMark) -> f32 {
    let p = rot2(uv - m.p0.xy, -m.p1.x);
    return length(vec2<f32>(p.x / max(m.p0.z, 1e-4), p.y / max(m.p0.w, 1e-4))) - 1.0;
}

fn face_segment(p: vec2<f32>, a: vec2<f32>, b: vec2<f32>) -> vec2<f32> {
    let pa = p - a;
    let ba = b - a;
    let h = clamp(dot(pa, ba) / max(dot(ba, ba), 1e-6), 0.0, 1.0);
    return vec2<f32>(length(pa - ba * h), h);
}

fn face_capsule(uv: vec2<f32>, m: FaceMark) -> f32 {
    let a = m.p0.xy;
    let b = m.p0.zw;
    let d = b - a;
    let normal = vec2<f32>(-d.y, d.x) / max(length(d), 1e-5);
    let c = (a + b) * 0.5 + normal * 2.0 * m.p1.z;
    var best = 1e9;
    var prev = a;
    for (var i = 1; i <= 5; i = i + 1) {
        let t = f32(i) / 5.0;
        let q = mix(mix(a, c, t), mix(c, b, t), t);
        let seg = face_segment(uv, prev, q);
        let along = (f32(i - 1) + seg.y) / 5.0;
        best = min(best, seg.x - mix(m.p1.x, m.p1.y, along));
        prev = q;
    }
    return best;
}

fn face_arc(uv: vec2<f32>, m: FaceMark) -> f32 {
    let p = uv - m.p0.xy;
    let ring = abs(length(p) - m.p0.z) - m.p0.w;
    let lower = smoothstep(0.0, m.p0.w, -p.y);
    let spread = 1.0 - smoothstep(0.8 * m.p1.x, m.p1.x, abs(p.x));
    return sdf_cover(ring, m.p2.w) * lower * spread;
}

// Signed distance of a mouth; y of the result is its top edge.
fn face_mouth(uv: vec2<f32>, at: vec2<f32>, w: f32, top: f32, bottom: f32) -> vec2<f32> {
    let x = uv.x - at.x;
    let y = uv.y - at.y;
    let k = clamp(1.0 - (x / max(w, 1e-4)) * (x / max(w, 1e-4)), 0.0, 1.0);
    let t = top * k;
    let b = -bottom * k;
    return vec2<f32>(max(max(abs(x) - w, y - t), b - y), t);
}

// Signed distance of a grimace (x) and how much of it is teeth (y): a
// frowning opening, its top edge sawn by the upper teeth and fangs, its
// bottom by the lower ones; `inset` shrinks it to the cavity.
fn face_grimas(uv: vec2<f32>, m: FaceMark, inset: f32, soft: f32) -> vec2<f32> {
    let x = uv.x - m.p0.x;
    let y = uv.y - m.p0.y;
    let w = max(m.p0.z, 1e-4);
    let h = m.p0.w;
    let q = x / w;
    let k = clamp(1.0 - q * q, 0.0, 1.0);
    let s = select(0.0, pow(k, 0.3), k > 0.0);
    let mid = -m.p1.x * q * q;
    let top = mid + 0.3 * h * s;
    let bottom = mid - 0.7 * h * s;
    let d = max(max(abs(x) - w, y - top), bottom - y) + inset;
    let u = q * 0.5 + 0.5;
    let n = max(m.p1.z, 1.0);
    let upper_wave = 1.0 - abs(2.0 * fract(u * n) - 1.0);
    let lower_wave = 1.0 - abs(2.0 * fract(u * n + 0.5) - 1.0);
    let fang = m.p1.w;
    let upper_edge = top - inset - fang * h * upper_wave;
    let lower_edge = bottom + inset + 0.6 * fang * h * s * lower_wave;
    let teeth = max(smoothstep(-soft, soft, y - upper_edge), smoothstep(-soft, soft, lower_edge - y));
    return vec2<f32>(d, teeth);
}

fn face_triangle(uv: vec2<f32>, m: FaceMark) -> f32 {
    let p = rot2(uv - m.p0.xy, -m.p1.y);
    let w = m.p0.z;
    let h = max(m.p0.w, 1e-4);
    let a = vec2<f32>(-w, h * 0.5);
    let b = vec2<f32>(w, h * 0.5);
    let c = vec2<f32>(0.0, -h * 0.5);
    var d = -1e9;
    for (var i = 0; i < 3; i = i + 1) {
        var e0 = a;
        var e1 = b;
        if (i == 1) {
            e0 = b;
            e1 = c;
        } else if (i == 2) {
            e0 = c;
            e1 = a;
        }
        let edge = e1 - e0;
        d = max(d, dot(p - e0, vec2<f32>(edge.y, -edge.x)) / max(length(edge), 1e-5));
    }
    return d - m.p1.x;
}

fn face_paint(base: vec3<f32>, lp: vec3<f32>, ln: vec3<f32>) -> FacePaint {
    var out: FacePaint;
    out.col = base;
    out.cov = 0.0;
    out.front = 0.0;
    let count = min(face.n.y, 16u);
    for (var i = 0u; i < count; i = i + 1u) {
        let m = face.marks[i];
        let sp = face.specs[min(u32(round(m.p2.y)), 3u)];
        let scale = max(sp.center.w, 1e-4);
        let d = lp - sp.center.xyz;
        let uv = vec2<f32>(dot(d, sp.r.xyz), dot(d, sp.u.xyz)) / scale;
        let facing = dot(normalize(ln), sp.f.xyz);
        let radial = 1.0 - smoothstep(sp.r.w, 1.18 * sp.r.w, length(uv));
        let along = dot(d, sp.f.xyz) / scale;
        let depth = 1.0 - smoothstep(sp.u.w, 1.2 * sp.u.w, abs(along));
        let front = smoothstep(sp.f.w, sp.f.w + 0.28, facing) * radial * depth;
        out.front = max(out.front, front);
        let kind = i32(round(m.p2.x));
        let soft = m.p2.w;
        var cover = 0.0;
        if (kind == 0) {
            cover = sdf_cover(face_ellipse(uv, m), soft);
        } else if (kind == 1) {
            cover = sdf_cover(face_capsule(uv, m), soft);
        } else if (kind == 2) {
            cover = face_arc(uv, m);
        } else if (kind == 3) {
            cover = sdf_cover(face_mouth(uv, m.p0.xy, m.p0.z, m.p0.w, m.p1.x).x, soft);
        } else if (kind == 5) {
            cover = sdf_cover(face_grimas(uv, m, 0.0, soft).x, soft);
        } else {
            cover = sdf_cover(face_triangle(uv, m), soft);
        }
        cover = clamp(cover * front * m.p2.z, 0.0, 1.0);
        out.cov = max(out.cov, cover);
        out.col = mix(out.col, m.color.rgb, cover);
        if (kind == 3) {
            let lip = m.p1.y;
            let inner = face_mouth(uv, m.p0.xy, m.p0.z - lip, m.p0.w - lip, m.p1.x - lip);
            let inner_cov = clamp(sdf_cover(inner.x, soft) * front * m.p2.z, 0.0, 1.0);
            if (m.color.w > 0.5) {
                out.col = mix(out.col, m.inner.rgb, inner_cov);
            }
            if (m.inner.w > 0.5) {
                let y0 = inner.y - m.p1.z * (m.p1.x + m.p0.w);
                out.col = mix(out.col, m.teeth.rgb, inner_cov * smoothstep(y0, y0 + soft, uv.y - m.p0.y));
            }
        } else if (kind == 5) {
            // The cavity inset by the lip; grimaces always bare their teeth.
            let inner = face_grimas(uv, m, m.p1.y, soft);
            let inner_cov = clamp(sdf_cover(inner.x, soft) * front * m.p2.z, 0.0, 1.0);
            if (m.color.w > 0.5) {
                out.col = mix(out.col, m.inner.rgb, inner_cov);
            }
            out.col = mix(out.col, m.teeth.rgb, inner_cov * inner.y);
        }
    }
    return out;
}
