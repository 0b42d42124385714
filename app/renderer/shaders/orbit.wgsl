// Screen passes over the finished scene that share the sky file: the cloud
// front, the two cloud layers drawn over geometry and cut at the scene depth.

@group(1) @binding(0) var depth_tex: texture_depth_multisampled_2d;

@vertex
fn vs_orbit(@builtin(vertex_index) index: u32) -> SkyOut {
    let c = fullscreen_corner(index);
    return SkyOut(vec4<f32>(c, 1.0, 1.0), c);
}

@fragment
fn fs_cloud_front(i: SkyOut) -> @location(0) vec4<f32> {
    let d = textureLoad(depth_tex, vec2<i32>(i.clip.xy), 0);
    if (!scene_has_geometry(d)) {
        return vec4<f32>(0.0);
    }
    let ro = g.cam_pos.xyz;
    let w = g.inv_view_proj * vec4<f32>(i.ndc, d, 1.0);
    let seg = w.xyz / w.w - ro;
    let len = length(seg);
    let rd = seg / max(len, 0.0001);
    let jitter = ign(i.clip.xy);
    let low = march_cloud_layer(ro, rd, false, jitter, len);
    let high = march_cloud_layer(ro, rd, true, fract(jitter + 0.618), len);
    var front = low;
    var back = high;
    if (high.start < low.start) {
        front = high;
        back = low;
    }
    return vec4<f32>(front.light + back.light * front.trans, 1.0 - front.trans * back.trans);
}
