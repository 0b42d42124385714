#pragma once
// A small skinned deer for the opening's tests: a box body on four legs, a
// neck, a head and two ears, bound to the bones "root", "neck", "head",
// "earL" and "earR", with a two-key "walk" clip; as the bytes of a GLB.

#include <array>
#include <cstdint>
#include <vector>

#include "app/tests/support/glb_writer.h"

namespace mirt::test {

inline std::vector<std::uint8_t> deer_glb() {
    using json = GlbWriter::json;
    std::vector<float> pos;
    std::vector<float> col;
    std::vector<std::uint16_t> joints;
    std::vector<float> weights;
    std::vector<std::uint16_t> idx;
    // An axis-aligned box from lo to hi bound to one joint.
    const auto box = [&](std::array<float, 3> lo, std::array<float, 3> hi, std::uint16_t joint,
                         std::array<float, 3> rgb) {
        const auto base = static_cast<std::uint16_t>(pos.size() / 3);
        for (int i = 0; i < 8; ++i) {
            pos.insert(pos.end(), {(i & 1) ? hi[0] : lo[0], (i & 2) ? hi[1] : lo[1], (i & 4) ? hi[2] : lo[2]});
            col.insert(col.end(), rgb.begin(), rgb.end());
            joints.insert(joints.end(), {joint, 0, 0, 0});
            weights.insert(weights.end(), {1.0f, 0.0f, 0.0f, 0.0f});
        }
        const std::uint16_t faces[] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                       2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
        for (const std::uint16_t f : faces) idx.push_back(static_cast<std::uint16_t>(base + f));
    };
    const std::array<float, 3> coat{0.45f, 0.28f, 0.15f};
    const std::array<float, 3> dark{0.25f, 0.16f, 0.1f};
    box({-0.18f, 0.55f, -0.45f}, {0.18f, 0.9f, 0.45f}, 0, coat);  // body
    for (const float x : {-0.13f, 0.09f}) {
        for (const float z : {-0.38f, 0.32f}) box({x, 0.0f, z}, {x + 0.05f, 0.58f, z + 0.05f}, 0, dark);
    }
    box({-0.07f, 0.85f, 0.3f}, {0.07f, 1.25f, 0.45f}, 1, coat);     // neck
    box({-0.08f, 1.2f, 0.35f}, {0.08f, 1.36f, 0.65f}, 2, coat);     // head
    box({-0.16f, 1.33f, 0.4f}, {-0.06f, 1.38f, 0.46f}, 3, dark);    // left ear
    box({0.06f, 1.33f, 0.4f}, {0.16f, 1.38f, 0.46f}, 4, dark);      // right ear

    GlbWriter w;
    const int p = w.floats(pos, "VEC3");
    const int c = w.floats(col, "VEC3");
    const int j = w.u16(joints, "VEC4");
    const int wt = w.floats(weights, "VEC4");
    const int ind = w.u16(idx);
    const int mesh = w.mesh({{"POSITION", p}, {"COLOR_0", c}, {"JOINTS_0", j}, {"WEIGHTS_0", wt}}, ind);
    // Bone heads (model space): root 0, neck (0, 0.9, 0.38), head (0, 1.25, 0.45), ears (±0.1, 1.35, 0.43).
    const std::array<std::array<float, 3>, 5> heads{{{0, 0, 0}, {0, 0.9f, 0.38f}, {0, 1.25f, 0.45f},
                                                      {-0.1f, 1.35f, 0.43f}, {0.1f, 1.35f, 0.43f}}};
    std::vector<float> ib;
    for (const auto& h : heads) ib.insert(ib.end(), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -h[0], -h[1], -h[2], 1});
    w.doc["skins"] = json::array({{{"joints", {1, 2, 3, 4, 5}}, {"inverseBindMatrices", w.floats(ib, "MAT4")}}});
    w.node({{"name", "hert"}, {"mesh", mesh}, {"skin", 0}});                                   // 0
    w.node({{"name", "root"}, {"children", {2}}});                                             // 1
    w.node({{"name", "neck"}, {"translation", {0.0, 0.9, 0.38}}, {"children", {3}}});           // 2
    w.node({{"name", "head"}, {"translation", {0.0, 0.35, 0.07}}, {"children", {4, 5}}});       // 3
    w.node({{"name", "earL"}, {"translation", {-0.1, 0.1, -0.02}}});                           // 4
    w.node({{"name", "earR"}, {"translation", {0.1, 0.1, -0.02}}});                            // 5
    w.doc["scenes"] = json::array({{{"nodes", {0, 1}}}});
    w.doc["scene"] = 0;
    const int t = w.floats({0.0f, 0.5f}, "SCALAR");
    const int r = w.floats({0, 0, 0, 1, 0.1305f, 0, 0, 0.9914f}, "VEC4");
    w.doc["animations"] = json::array(
        {{{"name", "walk"},
          {"channels", {{{"sampler", 0}, {"target", {{"node", 2}, {"path", "rotation"}}}}}},
          {"samplers", {{{"input", t}, {"output", r}}}}}});
    return w.bytes();
}

}  // namespace mirt::test
