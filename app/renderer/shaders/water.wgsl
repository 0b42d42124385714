// Lakes, ponds, temple basins and the molten pool: Gerstner waves from the
// mesh's wave list, colour by depth, surf and foam on the shore band,
// whitecaps from the fold, the sky's reflection, sun glitter and subsurface
// glow, an alpha that lets the shallows show the bottom, Snell's window from
// below, and the lava look.

struct Model {
    m: mat4x4<f32>,
    tint: vec4<f32>,
    fx: vec4<f32>,
};

struct Wave {
    d: vec2<f32>,
    k: f32,
    a: f32,
    omega: f32,
    phase: f32,
    q: f32,
    pad: f32,
};

struct WaterParams {
    east: vec4<f32>,
    north: vec4<f32>,
    deep: vec4<f32>,
    shallow: vec4<f32>,
    foam: vec4<f32>,
    misc: vec4<f32>,
    misc2: vec4<f32>,
};

@group(1) @binding(0) var<uniform> model: Model;
@group(2) @binding(0) var<storage, read> waves: array<Wave>;
@group(2) @binding(1) var<uniform> wp_params: WaterParams;

struct WaterIn {
    @location(0) pos: vec3<f32>,
    @location(3) uv: vec2<f32>,
};

struct WaterOut {
    @builtin(position) clip: vec4<f32>,
    @location(0) rest: vec3<f32>,
    @location(1) wp: vec3<f32>,
    @location(2) depth: f32,
    @location(3) height: f32,
};

struct Gerstner {
    disp: vec3<f32>,
    height: f32,
    normal: vec3<f32>,
    fold: f32,
};

fn gerstner(xz: vec2<f32>, t: f32) -> Gerstner {
    var h = vec3<f32>(0.0);
    var nx = 0.0;
    var ny = 0.0;
    var nz = 0.0;
    var jxx = 0.0;
    var jzz = 0.0;
    var jxz = 0.0;
    let count = min(u32(max(wp_params.misc.w, 0.0)), arrayLength(&waves));
    for (var i = 0u; i < count; i++) {
        let w = waves[i];
        let phi = xz.x * (w.k * w.d.x) + xz.y * (w.k * w.d.y) - w.omega * t + w.phase;
        let s = sin(phi);
        let c = cos(phi);
        h.y += w.a * s;
        h.x += w.q * w.a * w.d.x * c;
        h.z += w.q * w.a * w.d.y * c;
        let ka = w.k * w.a;
        nx -= w.d.x * ka * c;
        nz -= w.d.y * ka * c;
        ny += w.q * ka * s;
        jxx += w.q * ka * w.d.x * w.d.x * s;
        jzz += w.q * ka * w.d.y * w.d.y * s;
        jxz += w.q * ka * w.d.x * w.d.y * s;
    }
    let fold = 1.0 - ((1.0 - jxx) * (1.0 - jzz) - jxz * jxz);
    return Gerstner(h, h.y, vec3<f32>(nx, 1.0 - ny, nz), fold);
}

fn whash(p_in: vec2<f32>) -> f32 {
    var p = fract(p_in * vec2<f32>(123.34, 345.45));
    p += dot(p, p + 34.345);
    return fract(p.x * p.y);
}

fn wnoise(p: vec2<f32>) -> f32 {
    let i = floor(p);
    let f = p - i;
    let s = (3.0 - 2.0 * f) * f * f;
    let a = mix(whash(i), whash(i + vec2<f32>(1.0, 0.0)), s.x);
    let b = mix(whash(i + vec2<f32>(0.0, 1.0)), whash(i + vec2<f32>(1.0, 1.0)), s.x);
    return mix(a, b, s.y);
}

fn wfbm(p: vec2<f32>) -> f32 {
    return 0.6 * wnoise(p) + 0.3 * wnoise(2.3 * p + 7.0);
}

fn water_xz(p: vec3<f32>) -> vec2<f32> {
    return vec2<f32>(dot(p, wp_params.east.xyz), dot(p, wp_params.north.xyz));
}

fn is_lava() -> bool {
    return wp_params.misc2.w > 0.5;
}

@vertex
fn vs_water(v: WaterIn) -> WaterOut {
    let t = g.sun_dir.w;
    let base = (model.m * vec4<f32>(v.pos, 1.0)).xyz;
    let depth = v.uv.x;
    let damping = smoothstep(0.0, 4.0, max(depth, 0.0));
    let gw = gerstner(water_xz(base), t);
    var d = gw.disp;
    d.y += water_downwash(base).height;
    var moved: vec3<f32>;
    if (is_lava()) {
        moved = base + d * damping;
    } else {
        moved = normalize(base + wp_params.east.xyz * d.x * damping + wp_params.north.xyz * d.z * damping) *
                (length(base) + d.y * damping);
    }
    var out: WaterOut;
    out.clip = g.view_proj * vec4<f32>(moved, 1.0);
    out.rest = base;
    out.wp = moved;
    out.depth = depth;
    out.height = d.y * damping;
    return out;
}

@fragment
fn fs_water(i: WaterOut) -> @location(0) vec4<f32> {
    if (ondergrond_weg(i.wp, i.clip.xy)) {
        discard;
    }
    let t = g.sun_dir.w;
    let p = i.wp;
    let xz = water_xz(i.rest);
    let lava = is_lava();
    var radial = normalize(i.rest);
    if (lava) {
        radial = vec3<f32>(0.0, 1.0, 0.0);
    }
    let damping = smoothstep(0.0, 4.0, max(i.depth, 0.0));
    let gw = gerstner(xz, t);
    let cam = g.cam_pos.xyz;
    let v = normalize(cam - p);
    let wash = water_downwash(i.rest);

    // Normal with noise detail, faded out with distance.
    let fade = 1.0 / (0.008 * length(cam - p) + 1.0);
    let jitter = wfbm(0.9 * xz + 0.2 * t) - 0.5;
    let micro = (wfbm(7.0 * xz + 0.9 * t) - 0.5) + 0.5 * (wfbm(17.0 * xz - 1.6 * t) - 0.5);
    var on = gw.normal;
    on.x += 0.25 * jitter + micro * wp_params.misc2.y * 0.4;
    on.z += 0.25 * jitter + micro * wp_params.misc2.y * 0.4;
    on = mix(vec3<f32>(0.0, 1.0, 0.0), on, fade);
    let te = normalize(wp_params.east.xyz - radial * dot(wp_params.east.xyz, radial));
    let tn = normalize(wp_params.north.xyz - radial * dot(wp_params.north.xyz, radial));
    let n = normalize(radial * on.y + te * on.x * damping + tn * on.z * damping - wash.gradient * damping);
    let n_geo = normalize(radial * gw.normal.y + te * gw.normal.x * damping + tn * gw.normal.z * damping);

    if (lava) {
        let flow = 0.15 * xz + vec2<f32>(0.012 * t, -0.009 * t);
        let warp = vec2<f32>(wfbm(flow + 5.2), wfbm(flow - 8.7));
        let crust = wfbm(flow + 2.8 * warp);
        let seams = 1.0 - smoothstep(0.024, 0.11, abs(crust - 0.43));
        let liquid = mix(wp_params.deep.rgb, wp_params.shallow.rgb,
                         clamp(i.height / wp_params.misc.y * 0.5 + 0.5, 0.0, 1.0));
        let coal = vec3<f32>(0.07, 0.006, 0.003) * (0.65 + wfbm(1.7 * xz));
        var colour = mix(coal, liquid, 0.88 * seams + 0.12) + wp_params.foam.rgb * pow(seams, 5.0) * 0.18;
        colour = colour * (0.92 + 0.08 * dot(n, v));
        return vec4<f32>(gamma_out(colour), 1.0);
    }

    // From below: Snell's window on the camera's own surface.
    let plane = g.water_cam.x < 0.0;
    let cam_h = select(length(cam), cam.y, plane);
    let surf_h = select(length(i.rest), i.rest.y, plane);
    let slack = 1.6 * wp_params.misc.y + 0.05;
    let own = g.water_cam.y > 0.0 && abs(g.water_cam.y - surf_h) < slack + 0.3;
    let submerged = g.water_cam.z >= 0.999;
    let backface = dot(cam - p, n_geo) < 0.0;
    let below = cam_h < surf_h - slack || (submerged && cam_h < surf_h + slack && backface);
    let crest_noise = 0.55 * smoothstep(0.3, 0.85, wfbm(0.7 * xz + 0.13 * t)) + 0.45;
    if (!below && backface && !submerged) {
        discard;
    }
    if (below) {
        if (!own) {
            discard;
        }
        let crest = smoothstep(wp_params.misc.z, wp_params.misc.z + 0.4, gw.fold) * crest_noise * wp_params.shallow.a;
        return surface_from_below(p, n, crest, wp_params.foam.rgb, g.water_cam.x < 0.0);
    }

    // Colour by depth.
    let foam_width = wp_params.foam.a;
    let shore_fade = wp_params.misc.x;
    let warp = wfbm(0.22 * xz + vec2<f32>(0.02 * t, -0.015 * t)) - 0.45;
    let d = max(i.depth + warp * foam_width * 1.3, 0.0);
    let extinction = exp(-vec3<f32>(1.4, 0.6, 0.25) * d / max(shore_fade, 0.1));
    var colour = wp_params.deep.rgb + (wp_params.shallow.rgb - wp_params.deep.rgb) * extinction;
    colour = colour * (1.0 + (g.sun_col.rgb - 1.0) * 0.22);

    // Rolling surf on the shore band.
    let speed = max(wp_params.misc2.x, 0.001);
    let far = max(1.8 * shore_fade, 1.2 * foam_width + 1.0);
    let zone = (1.0 - smoothstep(1.2 * foam_width, far, d)) * smoothstep(0.0, 0.35 * foam_width, d);
    let front = sin(d * 6.2831853 / max(4.0 * foam_width, 1.0) + 1.1 * t * speed + 2.2 * warp);
    colour = colour * (1.0 + 0.07 * front * zone);
    let fnoise = wfbm(0.5 * xz + 0.1 * t);
    let front_foam = smoothstep(0.55, 0.92, front) * (0.65 * smoothstep(0.3, 0.8, fnoise) + 0.35) * zone;
    let surf_wash = smoothstep(0.1, 0.55, front) * smoothstep(0.55, 0.85, fnoise) * zone * 0.3;

    // Whitecaps; raised water turns a little toward the shallow colour.
    let amplitude = wp_params.misc.y;
    let crest = smoothstep(wp_params.misc.z, wp_params.misc.z + 0.4, gw.fold) * crest_noise * wp_params.shallow.a;
    colour = mix(colour, wp_params.shallow.rgb, smoothstep(0.0, 1.6 * amplitude + 0.001, i.height * damping) * 0.18);

    // Shore foam.
    let swash = 0.5 * sin(0.9 * t * speed + 5.0 * warp) + 0.5;
    let edge_width = foam_width * (0.35 * wfbm(0.55 * xz - 0.12 * t) + 0.25 * swash + 0.45);
    let edge = smoothstep(0.15, 0.85, 1.0 - smoothstep(0.0, max(edge_width, 0.05), d));
    let lace = (1.0 - smoothstep(edge_width, 2.6 * edge_width, d)) * smoothstep(0.42, 0.72, wfbm(1.5 * xz - 0.18 * t));
    let shore_foam = clamp(edge + 0.8 * lace, 0.0, 1.0);

    // The sky's reflection, then the foam.
    let fresnel = pow(1.0 - clamp(dot(n, v), 0.0, 1.0), 4.0);
    colour = mix(colour, sky_color(reflect(-v, n)), fresnel * wp_params.misc2.z);
    let stirred = wash.foam * damping * (0.5 + 0.5 * wfbm(3.0 * xz - 0.6 * t));
    let foam = clamp(max(max(crest, shore_foam), max(max(front_foam, surf_wash), stirred)), 0.0, 1.0);
    colour = mix(colour, wp_params.foam.rgb, foam);

    // Light.
    let sun = g.sun_dir.xyz;
    let day = sun_up_at(p);
    let sunlight = smoothstep(-0.06, 0.2, dot(radial, sun));
    let ambient = mix(vec3<f32>(0.05, 0.06, 0.10), g.sky.rgb, day) * 0.6;
    let dither = ign(i.clip.xy);
    let shadow = cloud_shadow(p) * sun_shadow(p, radial, dither);
    colour = colour * (g.sun_col.rgb * max(dot(n, sun), 0.0) * shadow * day * 0.9 + ambient);

    // Subsurface glow and glitter.
    let back = pow(clamp(dot(v, -sun), 0.0, 1.0), 2.2);
    let boost = clamp(i.height / max(amplitude, 0.01) + 0.5, 0.0, 1.4);
    let subsurface = wp_params.shallow.rgb * g.sun_col.rgb * back * boost * 0.5;
    let hv = normalize(v + sun);
    let nh = max(dot(n, hv), 0.0);
    let glitter = pow(nh, 260.0) * (0.75 * smoothstep(0.4, 0.92, wfbm(7.0 * xz + 0.6 * t)) + 0.25) * g.sun_col.rgb * 2.5;
    let broad = pow(nh, 48.0) * 0.25 * g.sun_col.rgb;
    colour += (subsurface + glitter + broad) * sunlight * shadow;

    colour = apply_mist(apply_haze(colour, p), p, dither);
    let alpha = max(mix(wp_params.deep.a, 1.0, smoothstep(0.0, 0.8 * shore_fade, i.depth)), foam);
    return vec4<f32>(gamma_out(colour), alpha);
}
