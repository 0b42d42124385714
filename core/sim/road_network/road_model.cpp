// The city road model of planet roads and its planet-side queries.
//
// Sections: [SECTION] Build, [SECTION] Edge probe, [SECTION] Places and
// centre lines
#include "core/sim/road_network/road_model.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "core/base/num.h"
#include "core/base/panic.h"
#include "core/base/vec.h"
#include "core/stadsgen/graaf.h"
#include "core/stadsgen/wegvlak.h"

namespace mirt::core::sim {

using glm::dvec3;
using stadsgen::DVec3;
using stadsgen::Vec2;

namespace {

DVec3 to_d(const dvec3& v) { return {v.x, v.y, v.z}; }

bool takes_part(const Road& r) { return r.width > 0.0 && r.points.size() >= 2; }

// The plane point of a direction, or none outside the frame.
std::optional<Vec2> plane_point(const stadsgen::Wegmodel& m, const dvec3& dir) {
    return m.frame.dir_to_plane(to_d(vec::normalise(dir)));
}

// Distance from q to segment s (a segment shorter than 1e-9 is its start)
// and the nearest point.
std::pair<double, Vec2> segment_distance(const stadsgen::Segment& s, Vec2 q) {
    const Vec2 a{s.x0, s.y0};
    const Vec2 ab = Vec2{s.x1, s.y1} - a;
    const double l2 = stadsgen::dot(ab, ab);
    const Vec2 p = std::sqrt(l2) < 1e-9 ? a : a + num::clamp(stadsgen::dot(q - a, ab) / l2, 0.0, 1.0) * ab;
    return {stadsgen::distance(q, p), p};
}

}  // namespace

// [SECTION] Build

std::optional<stadsgen::Wegmodel> wegmodel_build(std::span<const Road> roads, double radius) {
    dvec3 sum{0.0};
    for (const Road& r : roads) {
        if (!takes_part(r)) continue;
        for (const dvec3& p : r.points) sum += vec::normalise(p);
    }
    if (vec::length(sum) < 1e-9) return std::nullopt;
    const stadsgen::SurfaceFrame frame = stadsgen::SurfaceFrame::make(to_d(sum), radius);
    for (const Road& r : roads) {
        if (!takes_part(r)) continue;
        for (const dvec3& p : r.points) {
            if (vec::dot(frame.up, to_d(vec::normalise(p))) < stadsgen::PLANE_MIN_COSINE) return std::nullopt;
        }
    }
    return wegmodel_in_frame(roads, frame);
}

stadsgen::Wegmodel wegmodel_in_frame(std::span<const Road> roads, const stadsgen::SurfaceFrame& frame) {
    std::vector<stadsgen::RoadInput> views;
    views.reserve(roads.size());
    for (const Road& r : roads) {
        stadsgen::RoadInput v;
        v.points.reserve(r.points.size());
        for (const dvec3& p : r.points) v.points.push_back(to_d(p));
        v.type_id = r.kind;
        v.carriageway_width = r.width;
        v.sidewalk_width = r.sidewalk;
        v.verge_width = r.verge;
        views.push_back(std::move(v));
    }
    stadsgen::Graaf graph = stadsgen::Graaf::from_roads(frame, views);
    stadsgen::Wegvlakken areas = stadsgen::build_wegvlakken(graph);
    return stadsgen::Wegmodel::build(frame, std::move(graph), std::move(areas));
}

double road_distance(const stadsgen::Wegmodel& model, const dvec3& dir, double search) {
    const auto q = plane_point(model, dir);
    if (!q) return search;
    if (model.classify_point(*q) != stadsgen::POINT_OFF_ROAD) return -1.0;
    const auto c = model.nearest_centerline_point(*q, search);
    return c ? c->first : search;
}

// [SECTION] Edge probe

SegmentDistance nearest_segment_in_cells(std::span<const stadsgen::Segment> segments,
                                         const stadsgen::BucketGrid& grid, Vec2 q, double scale) {
    using Cell = stadsgen::BucketGrid::Cell;
    const std::int64_t cx = stadsgen::BucketGrid::cell_of(q.x), cy = stadsgen::BucketGrid::cell_of(q.y);
    bool have = false;
    double best = 0.0;
    Vec2 best_point{};
    for (std::int64_t i = 0;; ++i) {
        for (std::int64_t dx = -i; dx <= i; ++dx) {
            for (std::int64_t dy = -i; dy <= i; ++dy) {
                if (std::max(std::abs(dx), std::abs(dy)) != i) continue;
                grid.visit(Cell{cx + dx, cy + dy}, [&](std::uint64_t k) {
                    if (k >= segments.size()) mirt::panic("road model cell lists a segment beyond its list");
                    const auto [d, p] = segment_distance(segments[k], q);
                    if (!have || d < best) {
                        have = true;
                        best = d;
                        best_point = p;
                    }
                    return true;
                });
            }
        }
        if (i > 5 || (have && best <= 4.0 * static_cast<double>(i))) break;
    }
    if (!have || best > 24.0) return {};
    if (best < 1e-9) return {true, 0.0};
    const double rho = stadsgen::length(q);
    double k = 1.0;
    if (rho >= 1e-9) {
        const double a = 1.0 + rho * rho / (scale * scale);
        const Vec2 to = best_point - q;
        const double tl = stadsgen::length(to);
        const double c = tl < 1e-12 ? 0.0 : num::clamp(stadsgen::dot(q, to) / (rho * tl), -1.0, 1.0);
        k = std::sqrt((1.0 - c * c) * a + a * a * c * c);
    }
    return {true, best / k};
}

RoadModelProbe probe_edges(const stadsgen::Wegmodel& model, const dvec3& dir) {
    RoadModelProbe out;
    const auto q = plane_point(model, dir);
    if (!q) return out;
    out.region = model.classify_point(*q);
    const double s = model.frame.radius;
    const SegmentDistance kerb = nearest_segment_in_cells(model.curb_edges, model.curb_grid, *q, s);
    out.has_kerb = kerb.found;
    out.kerb_distance = out.region == stadsgen::POINT_ASFALT ? -kerb.distance : kerb.distance;
    const SegmentDistance edge = nearest_segment_in_cells(model.outline_edges, model.outline_grid, *q, s);
    out.has_edge = edge.found;
    out.edge_distance = edge.found && out.region != stadsgen::POINT_OFF_ROAD ? -edge.distance : edge.distance;
    return out;
}

// [SECTION] Places and centre lines

std::optional<ModelPlace> locate(const stadsgen::Wegmodel& model, Vec2 q) {
    const auto owner = model.owner_at(q);
    if (!owner) return std::nullopt;
    if (owner->tag == stadsgen::SurfaceOwner::Tag::Strip) return ModelPlace{ModelPlace::Kind::Piece, owner->value};
    return ModelPlace{ModelPlace::Kind::Crossing, owner->value};
}

std::uint64_t piece_road(const stadsgen::Wegmodel& model, std::uint64_t piece) {
    if (piece >= model.graph.edges.size()) mirt::panic("road model piece beyond its edge list");
    return model.graph.edges[piece].road;
}

double centerline_distance(const stadsgen::Wegmodel& model, const dvec3& dir, double max) {
    const auto q = plane_point(model, dir);
    if (!q) return max;
    const auto c = model.nearest_centerline_point(*q, max);
    return c ? c->first : max;
}

}  // namespace mirt::core::sim
