// The overlay shader: one quad per element, shaded by mode from a signed
// distance (rounded rectangles, borders, ring segments, sheen and stripes),
// the glyph atlas or the preview pictures. Colours arrive linear; the sRGB
// target converts on write.
#include "app/hud/hud_shader.h"

namespace mirt::app::hud {

const std::string_view HUD_WGSL = R"wgsl(diagnostic(off, derivative_uniformity);

struct Screen {
    size: vec2<f32>,
    pad: vec2<f32>,
};

@group(0) @binding(0) var<uniform> screen: Screen;
@group(0) @binding(1) var atlas_tex: texture_2d<f32>;
@group(0) @binding(2) var hud_sampler: sampler;
@group(0) @binding(3) var preview_tex: texture_2d<f32>;

struct VsIn {
    @location(0) pos: vec2<f32>,
    @location(1) local: vec2<f32>,
    @location(2) uv: vec2<f32>,
    @location(3) half_size: vec2<f32>,
    @location(4) params: vec4<f32>,
    @location(5) color: vec4<f32>,
};

struct VsOut {
    @builtin(position) clip: vec4<f32>,
    @location(0) local: vec2<f32>,
    @location(1) uv: vec2<f32>,
    @location(2) half_size: vec2<f32>,
    @location(3) params: vec4<f32>,
    @location(4) color: vec4<f32>,
};

@vertex
fn vs_hud(v: VsIn) -> VsOut {
    var o: VsOut;
    o.clip = vec4<f32>(v.pos.x / screen.size.x * 2.0 - 1.0, 1.0 - v.pos.y / screen.size.y * 2.0, 0.0, 1.0);
    o.local = v.local;
    o.uv = v.uv;
    o.half_size = v.half_size;
    o.params = v.params;
    o.color = v.color;
    return o;
}

// Negative inside, positive outside.
fn sd_round_box(p: vec2<f32>, b: vec2<f32>, r: f32) -> f32 {
    let rr = min(r, min(b.x, b.y));
    let q = abs(p) - b + vec2<f32>(rr, rr);
    return length(max(q, vec2<f32>(0.0, 0.0))) + min(max(q.x, q.y), 0.0) - rr;
}

@fragment
fn fs_hud(in: VsOut) -> @location(0) vec4<f32> {
    // Both textures are sampled in uniform control flow, whatever the mode.
    let s = textureSample(atlas_tex, hud_sampler, max(in.uv, vec2<f32>(0.0, 0.0))).r;
    let p = textureSample(preview_tex, hud_sampler, in.uv);

    let d = sd_round_box(in.local, in.half_size, in.params.x);
    let f = max(in.params.y, 0.001);
    let fill = smoothstep(f, -f, d);
    let b = in.params.z;
    let inner = smoothstep(f, -f, d + b);
    var shape = fill;
    if (b > 0.0) {
        shape = fill - inner;
    }

    // Ring segment; angles in screen space, so positive turns clockwise.
    let r = length(in.local);
    let r_lo = smoothstep(in.half_size.y - f, in.half_size.y + f, r);
    let r_hi = smoothstep(in.half_size.x + f, in.half_size.x - f, r);
    let a = atan2(in.local.y, in.local.x);
    var da = a - in.params.x;
    da = da - 6.2831853 * round(da / 6.2831853);
    let af = f / max(r, 1.0);
    let a_ang = smoothstep(in.params.z + af, in.params.z - af, abs(da));
    let ring = r_lo * r_hi * a_ang;

    // Sheen band along a diagonal.
    let diag = in.local.x + 0.55 * in.local.y;
    let band = smoothstep(in.uv.y, 0.0, abs(diag - in.uv.x));
    let sheen = fill * band * band;

    // Diagonal stripes, half duty cycle, soft 1.5-pixel edges.
    let period = max(in.uv.x, 2.0);
    let sq = fract((in.local.x - in.local.y + in.uv.y) / period);
    let sd = abs(sq - 0.5) * period;
    let stripe = smoothstep(0.25 * period + 0.75, 0.25 * period - 0.75, sd);
    let stripes = fill * stripe;

    let m = in.params.w;
    var coverage = shape;
    if (m > 0.5 && m < 1.5) {
        coverage = s;
    } else if (m > 1.5 && m < 2.5) {
        coverage = 1.0;
    } else if (m > 2.5 && m < 3.5) {
        coverage = ring;
    } else if (m > 4.5 && m < 5.5) {
        coverage = sheen;
    } else if (m > 5.5) {
        coverage = stripes;
    }

    if (m > 3.5 && m < 4.5) {
        return vec4<f32>(p.rgb * in.color.rgb, p.a * in.color.a * fill);
    }
    return vec4<f32>(in.color.rgb, in.color.a * coverage);
}
)wgsl";

}  // namespace mirt::app::hud
