// The post-processing chain: bright pass, separable blur, the composition
// with exposure, bloom and the film finish, and the present of the frosted
// menu background.

override FILM_LOOK: bool = false;
override SCENE_GAMMA: bool = false;

struct ExposureState {
    // x EV, y target EV, z measured luminance, w initialised
    v: vec4<f32>,
};

@group(0) @binding(0) var src_tex: texture_2d<f32>;
@group(0) @binding(1) var src_samp: sampler;
@group(0) @binding(2) var bloom_tex: texture_2d<f32>;
@group(0) @binding(3) var<storage, read> exposure: ExposureState;

struct PostOut {
    @builtin(position) clip: vec4<f32>,
    @location(0) uv: vec2<f32>,
};

const LUMA = vec3<f32>(0.2126, 0.7152, 0.0722);

@vertex
fn vs_post(@builtin(vertex_index) i: u32) -> PostOut {
    let x = f32((i & 1u) * 4u) - 1.0;
    let y = f32((i >> 1u) * 4u) - 1.0;
    return PostOut(vec4<f32>(x, y, 1.0, 1.0), vec2<f32>(x * 0.5 + 0.5, 0.5 - y * 0.5));
}

fn camera_exposure() -> f32 {
    var ev = exposure.v.x;
    if (SCENE_GAMMA) {
        ev = ev / 2.2;
    }
    return exp2(ev);
}

// Non-finite components (all exponent bits set) count as black.
fn finite_tap(c: vec4<f32>) -> vec3<f32> {
    let bits = bitcast<vec3<u32>>(c.rgb);
    if (any((bits & vec3<u32>(0x7f800000u)) == vec3<u32>(0x7f800000u))) {
        return vec3<f32>(0.0);
    }
    return clamp(c.rgb, vec3<f32>(0.0), vec3<f32>(4096.0));
}

@fragment
fn fs_bright(i: PostOut) -> @location(0) vec4<f32> {
    let px = 1.0 / vec2<f32>(textureDimensions(src_tex));
    var sum = vec3<f32>(0.0);
    sum += finite_tap(textureSampleLevel(src_tex, src_samp, i.uv + px * vec2<f32>(-0.5, -0.5), 0.0));
    sum += finite_tap(textureSampleLevel(src_tex, src_samp, i.uv + px * vec2<f32>(0.5, -0.5), 0.0));
    sum += finite_tap(textureSampleLevel(src_tex, src_samp, i.uv + px * vec2<f32>(-0.5, 0.5), 0.0));
    sum += finite_tap(textureSampleLevel(src_tex, src_samp, i.uv + px * vec2<f32>(0.5, 0.5), 0.0));
    let c = sum * 0.25 * camera_exposure();
    let lum = dot(c, LUMA);
    let knee = 0.35;
    let over = clamp(lum - 1.0 + knee, 0.0, 2.0 * knee);
    let soft = over * over / (4.0 * knee + 0.0001);
    let w = max(max(lum - 1.0, soft), 0.0) / max(lum, 0.0001);
    return vec4<f32>(c * w, 1.0);
}

fn blur(uv: vec2<f32>, axis: vec2<f32>) -> vec4<f32> {
    var weights = array<f32, 5>(0.2270, 0.1945, 0.1216, 0.0540, 0.0162);
    let px = axis / vec2<f32>(textureDimensions(src_tex));
    // The frosted background blurs the scene itself: non-finite taps count
    // as black here too, so one bad pixel cannot spread over the picture.
    var sum = finite_tap(textureSampleLevel(src_tex, src_samp, uv, 0.0)) * weights[0];
    for (var k = 1; k < 5; k++) {
        let o = px * f32(k) * 1.5;
        sum += finite_tap(textureSampleLevel(src_tex, src_samp, uv + o, 0.0)) * weights[k];
        sum += finite_tap(textureSampleLevel(src_tex, src_samp, uv - o, 0.0)) * weights[k];
    }
    return vec4<f32>(sum, 1.0);
}

@fragment
fn fs_blur_h(i: PostOut) -> @location(0) vec4<f32> {
    return blur(i.uv, vec2<f32>(1.0, 0.0));
}

@fragment
fn fs_blur_v(i: PostOut) -> @location(0) vec4<f32> {
    return blur(i.uv, vec2<f32>(0.0, 1.0));
}

fn display_shoulder(c: vec3<f32>) -> vec3<f32> {
    let m = max(c.r, max(c.g, c.b));
    if (m <= 0.85) {
        return c;
    }
    return c * (0.85 + 0.15 * (1.0 - exp(-(m - 0.85) / 0.15))) / m;
}

fn film_grade(colour: vec3<f32>, desert: f32) -> vec3<f32> {
    let d = clamp(desert, 0.0, 1.0);
    let lum = dot(colour, LUMA);
    let shadows = 1.0 - smoothstep(0.03, 0.30, lum);
    let highlights = smoothstep(0.18, 0.85, lum) * (1.0 - smoothstep(1.8, 5.0, lum));
    let balance = vec3<f32>(1.03, 1.0, 0.955) +
                  shadows * mix(vec3<f32>(-0.02, 0.003, 0.03), vec3<f32>(0.015, 0.0, -0.02), d) +
                  highlights * vec3<f32>(0.03, 0.008, -0.03) * (1.0 + d) + vec3<f32>(0.035, 0.008, -0.045) * d;
    var c = colour * balance;
    c = c * lum / max(dot(c, LUMA), 0.00001);
    c = c * (0.18 * pow(max(lum, 0.0) / 0.18, 1.06)) / max(lum, 0.00001);
    let hi = max(c.r, max(c.g, c.b));
    let lo = min(c.r, min(c.g, c.b));
    let chroma = (hi - lo) / max(hi, 0.0001);
    let saturation = mix(1.10, 1.02, smoothstep(0.30, 0.90, chroma)) - 0.07 * d;
    return max(mix(vec3<f32>(dot(c, LUMA)), c, saturation), vec3<f32>(0.0));
}

fn grain_noise(f: vec2<f32>, w: vec2<f32>) -> f32 {
    return fract(52.9829189 * fract(dot(f, w)));
}

fn film_finish(colour: vec3<f32>, uv: vec2<f32>, pixel: vec2<f32>, size: vec2<f32>, desert: f32) -> vec3<f32> {
    if (!FILM_LOOK) {
        return clamp(display_shoulder(colour), vec3<f32>(0.0), vec3<f32>(1.0));
    }
    let graded = film_grade(colour, desert);
    let aspect = clamp(size.x / max(size.y, 1.0), 0.65, 1.6);
    let p = (uv - 0.5) * 2.0 * vec2<f32>(aspect, 1.0);
    let radius2 = dot(p, p) / (aspect * aspect + 1.0);
    let vignette = 1.0 - 0.13 * smoothstep(0.20, 1.0, radius2);
    var mapped = display_shoulder(graded) * vignette;
    let f = floor(pixel);
    let n1 = grain_noise(f, vec2<f32>(0.06711056, 0.00583715));
    let n2 = grain_noise(f + 37.0, vec2<f32>(0.00583715, 0.06711056));
    let lum = dot(mapped, LUMA);
    let weight = smoothstep(0.005, 0.10, lum) * (1.0 - smoothstep(0.65, 0.98, lum));
    mapped += vec3<f32>((n1 + n2 - 1.0) * 0.0018 * weight);
    return clamp(mapped, vec3<f32>(0.0), vec3<f32>(1.0));
}

struct FarLens {
    inv_projection: mat4x4<f32>,
    // x far blur start (m), y full blur distance (m), z far blur strength, w jetpack speed
    settings: vec4<f32>,
    // x desert grading
    grade: vec4<f32>,
};

@group(1) @binding(0) var far_depth: texture_depth_multisampled_2d;
@group(1) @binding(1) var<uniform> far_lens: FarLens;
@group(1) @binding(2) var far_blur: texture_2d<f32>;

// The jetpack's speed blur of the screen edges; the centre stays sharp.
// Returns (scene, bloom) blurred, or unchanged inside the ellipse.
fn speed_blur(uv: vec2<f32>, scene_in: vec3<f32>, bloom_in: vec3<f32>, s: f32) -> array<vec3<f32>, 2> {
    let d = uv - vec2<f32>(0.5, 0.52);
    let e = d * vec2<f32>(1.25, 1.0);
    let edge = smoothstep(0.035, 0.32, dot(e, e)) * s;
    if (edge < 0.002) {
        return array<vec3<f32>, 2>(scene_in, bloom_in);
    }
    let span = d * edge * 0.16;
    var scene = scene_in;
    var bloom = bloom_in;
    for (var k = 1; k <= 6; k++) {
        let at = uv - span * f32(k) / 6.0;
        scene += textureSampleLevel(src_tex, src_samp, at, 0.0).rgb;
        bloom += textureSampleLevel(bloom_tex, src_samp, at, 0.0).rgb;
    }
    scene /= 7.0;
    bloom /= 7.0;
    let ca = d * edge * 0.006;
    let red = textureSampleLevel(src_tex, src_samp, uv + ca, 0.0).r;
    let blue = textureSampleLevel(src_tex, src_samp, uv - ca, 0.0).b;
    scene.r = mix(scene.r, red, 0.5);
    scene.b = mix(scene.b, blue, 0.5);
    scene *= mix(vec3<f32>(1.0), vec3<f32>(0.9, 0.96, 1.08), edge) * (1.0 - 0.18 * edge);
    return array<vec3<f32>, 2>(scene, bloom);
}

@fragment
fn fs_composite(i: PostOut) -> @location(0) vec4<f32> {
    var scene = textureSampleLevel(src_tex, src_samp, i.uv, 0.0).rgb;
    var bloom = textureSampleLevel(bloom_tex, src_samp, i.uv, 0.0).rgb;
    // The far background of depth of field joins here (strength z of the lens).
    if (far_lens.settings.w > 0.001) {
        let blurred = speed_blur(i.uv, scene, bloom, far_lens.settings.w);
        scene = blurred[0];
        bloom = blurred[1];
    }
    let c = scene * camera_exposure() + bloom * 0.55;
    let size = vec2<f32>(textureDimensions(src_tex));
    return vec4<f32>(film_finish(c, i.uv, i.clip.xy, size, far_lens.grade.x), 1.0);
}

@fragment
fn fs_present(i: PostOut) -> @location(0) vec4<f32> {
    let c = textureSampleLevel(src_tex, src_samp, i.uv, 0.0).rgb * camera_exposure();
    let size = vec2<f32>(textureDimensions(src_tex));
    return vec4<f32>(film_finish(c, i.uv, i.clip.xy, size, 0.0), 1.0);
}
