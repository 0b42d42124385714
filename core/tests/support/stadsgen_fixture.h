#pragma once
// Hand-made inputs of the city generator's road tests: a street graph built
// node by node in an unprojected plane, roads given as plane points, the '#'
// of four roads, and the checks on points and alive edges they share.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/stadsgen/geo.h"
#include "core/stadsgen/graaf.h"
#include "core/stadsgen/kruispunt.h"

namespace mirt::test {

// A street graph made by hand in an unprojected plane (widths are exact).
struct GraafBuilder {
    core::stadsgen::Graaf g;

    std::uint32_t node(double x, double y) {
        const auto id = static_cast<std::uint32_t>(g.nodes.size());
        g.nodes.push_back({x, y, id, 1});
        return id;
    }
    std::uint32_t edge(std::uint32_t a, std::uint32_t b,
                       core::stadsgen::RoadClass c = core::stadsgen::RoadClass::Street,
                       double w = 8.0, double side = 3.0) {
        const auto id = static_cast<std::uint32_t>(g.edges.size());
        g.edges.push_back(
            {std::nullopt, core::stadsgen::street_profile(c, w, side, 0.0), id, a, b, id, 1, c});
        return id;
    }
    // A node at the origin with arms of length `len` in the given directions (degrees).
    std::uint32_t star(std::vector<double> degrees, std::vector<core::stadsgen::RoadClass> classes = {},
                       double len = 60.0) {
        const std::uint32_t c = node(0, 0);
        for (std::size_t i = 0; i < degrees.size(); ++i) {
            const double a = degrees[i] * std::numbers::pi / 180.0;
            const std::uint32_t far = node(len * std::cos(a), len * std::sin(a));
            edge(c, far, i < classes.size() ? classes[i] : core::stadsgen::RoadClass::Street);
        }
        return c;
    }
    // Three nodes 12 m apart round the origin, joined by narrow streets (4 m,
    // 2.5 m sides) whose sidewalks cannot fit, each with a street running out
    // to five times its distance. Gives the three corners.
    std::vector<std::uint32_t> triangle() {
        const double a = 12.0 / std::sqrt(3.0);
        std::vector<std::uint32_t> corners;
        for (int i = 0; i < 3; ++i) {
            const double t = std::numbers::pi / 2 + i * 2 * std::numbers::pi / 3;
            corners.push_back(node(a * std::cos(t), a * std::sin(t)));
        }
        const auto street = core::stadsgen::RoadClass::Street;
        for (int i = 0; i < 3; ++i) edge(corners[i], corners[(i + 1) % 3], street, 4.0, 2.5);
        for (int i = 0; i < 3; ++i) {
            const core::stadsgen::Vec2 p = g.pos(corners[i]);
            edge(corners[i], node(5 * p.x, 5 * p.y), street, 4.0, 2.5);
        }
        return corners;
    }
    core::stadsgen::Kruispunt build(std::vector<std::uint32_t> nodes, double scale = 1.0) const {
        return core::stadsgen::Kruispunt::build(g, nodes, scale);
    }
};

// A road given as points of the plane of `f`, handed over as planet points:
// each is `length_step` times as long as the one before it (1: all of unit
// length), since only their directions may count.
inline core::stadsgen::RoadInput road(const core::stadsgen::SurfaceFrame& f,
                                      std::vector<core::stadsgen::Vec2> pts,
                                      std::string type = "straat", double w = 8.0,
                                      double sidewalk = 2.0, double verge = 1.0,
                                      double length_step = 1.0) {
    core::stadsgen::RoadInput r;
    double scale = 1.0;
    for (const core::stadsgen::Vec2& p : pts) {
        r.points.push_back(scale * f.plane_to_dir(p));
        scale *= length_step;
    }
    r.type_id = std::move(type);
    r.carriageway_width = w;
    r.sidewalk_width = sidewalk;
    r.verge_width = verge;
    return r;
}

// The '#': two east-west roads at y = -30 and 30 and two north-south roads at
// x = -30 and 30, each 160 m long, so every crossing has four arms and every
// road overhangs by 50 m. Points handed over as by road().
inline std::vector<core::stadsgen::RoadInput> hash_roads(const core::stadsgen::SurfaceFrame& f,
                                                         double length_step = 1.0) {
    auto street = [&](std::vector<core::stadsgen::Vec2> pts) {
        return road(f, std::move(pts), "straat", 8.0, 2.0, 1.0, length_step);
    };
    return {
        street({{-80, -30}, {80, -30}}),
        street({{-80, 30}, {80, 30}}),
        street({{-30, -80}, {-30, 80}}),
        street({{30, -80}, {30, 80}}),
    };
}

// The edges still in use, in list order.
inline std::vector<const core::stadsgen::GraafEdge*> alive_edges(const core::stadsgen::Graaf& g) {
    std::vector<const core::stadsgen::GraafEdge*> out;
    for (const core::stadsgen::GraafEdge& e : g.edges) {
        if (e.alive == 1) out.push_back(&e);
    }
    return out;
}

inline void expect_point(core::stadsgen::Vec2 got, core::stadsgen::Vec2 want, double tol = 1e-9) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
}

}  // namespace mirt::test
