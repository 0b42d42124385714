// Cliff faces: the MCF1 file reader and writer, and the collision field
// (per-variant triangle hierarchies, placed bounds, cell hash, ray cast).
//
// Sections: [SECTION] Little-endian fields, [SECTION] File reader,
// [SECTION] File writer, [SECTION] Transforms, [SECTION] Hierarchy,
// [SECTION] Build, [SECTION] Query

#include "core/planet/cliff_faces.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <string>

#include "core/base/num.h"
#include "core/base/panic.h"
#include "core/base/vec.h"

namespace mirt::core {

namespace {

constexpr const char* TOO_SHORT = "cliff-faces.bin too short";
constexpr std::size_t VERTEX_BYTES = 32;  // eight f32
constexpr std::size_t FACE_BYTES = 96;

}  // namespace

// [SECTION] Little-endian fields

Result<std::uint32_t> cliff_read_u32(std::span<const std::uint8_t> bytes, std::size_t& cursor) {
    if (cursor > bytes.size() || bytes.size() - cursor < 4) return Err(TOO_SHORT);
    const std::uint32_t v = static_cast<std::uint32_t>(bytes[cursor]) |
                            (static_cast<std::uint32_t>(bytes[cursor + 1]) << 8) |
                            (static_cast<std::uint32_t>(bytes[cursor + 2]) << 16) |
                            (static_cast<std::uint32_t>(bytes[cursor + 3]) << 24);
    cursor += 4;
    return v;
}

Result<float> cliff_read_f32(std::span<const std::uint8_t> bytes, std::size_t& cursor) {
    auto bits = cliff_read_u32(bytes, cursor);
    if (!bits) return Err(bits.error());
    return std::bit_cast<float>(*bits);
}

// [SECTION] File reader

namespace {

// Little-endian f32 at `at`; the caller has checked the length.
float f32_at(std::span<const std::uint8_t> bytes, std::size_t at) {
    std::size_t c = at;
    return *cliff_read_f32(bytes, c);
}

}  // namespace

Result<CliffFaceSet> CliffFaceSet::from_bytes(std::span<const std::uint8_t> bytes) {
    const std::size_t len = bytes.size();
    if (len < 4 || bytes[0] != 'M' || bytes[1] != 'C' || bytes[2] != 'F' || bytes[3] != '1') {
        return Err("not a MCF1 cliff file");
    }
    if (len < 12) return Err(TOO_SHORT);
    std::size_t cursor = 4;
    const std::uint64_t variant_count = *cliff_read_u32(bytes, cursor);
    const std::uint64_t mesh_count = *cliff_read_u32(bytes, cursor);

    // Counts are checked against the bytes left before anything is reserved.
    // Every mesh block takes at least 4 bytes. Variants without meshes take
    // none, so their number is held to the file's length: a larger count
    // cannot be an honest file and would only exhaust memory.
    if (mesh_count > 0) {
        if (variant_count * mesh_count > (len - cursor) / 4) return Err(TOO_SHORT);
    } else if (variant_count > len) {
        return Err(TOO_SHORT);
    }

    CliffFaceSet set;
    set.variants.reserve(static_cast<std::size_t>(variant_count));
    for (std::uint64_t vi = 0; vi < variant_count; ++vi) {
        std::vector<CliffFaceMesh> variant;
        variant.reserve(static_cast<std::size_t>(mesh_count));
        for (std::uint64_t mi = 0; mi < mesh_count; ++mi) {
            auto n = cliff_read_u32(bytes, cursor);
            if (!n) return Err(n.error());
            const std::size_t count = *n;
            if ((len - cursor) / VERTEX_BYTES < count) return Err(TOO_SHORT);
            CliffFaceMesh mesh;
            mesh.positions.reserve(count);
            mesh.normals.reserve(count);
            mesh.uvs.reserve(count);
            for (std::size_t k = 0; k < count; ++k, cursor += VERTEX_BYTES) {
                mesh.positions.push_back(
                    {f32_at(bytes, cursor), f32_at(bytes, cursor + 4), f32_at(bytes, cursor + 8)});
                mesh.normals.push_back({f32_at(bytes, cursor + 12), f32_at(bytes, cursor + 16),
                                        f32_at(bytes, cursor + 20)});
                mesh.uvs.push_back({f32_at(bytes, cursor + 24), f32_at(bytes, cursor + 28)});
            }
            variant.push_back(std::move(mesh));
        }
        set.variants.push_back(std::move(variant));
    }

    auto face_count = cliff_read_u32(bytes, cursor);
    if (!face_count) return Err(face_count.error());
    // Records are read one by one (a bad variant index is reported before a
    // missing tail), so reserve only what the remaining bytes can hold.
    set.faces.reserve(std::min<std::size_t>(*face_count, (len - cursor) / FACE_BYTES));
    for (std::uint32_t fi = 0; fi < *face_count; ++fi) {
        auto variant = cliff_read_u32(bytes, cursor);
        if (!variant) return Err(variant.error());
        if (*variant >= variant_count) {
            return Err("cliff face with unknown variant " + std::to_string(*variant));
        }
        CliffFace face;
        face.variant = *variant;
        float values[23];
        for (float& v : values) {
            auto x = cliff_read_f32(bytes, cursor);
            if (!x) return Err(x.error());
            v = *x;
        }
        std::copy(values, values + 16, face.transform.begin());
        std::copy(values + 16, values + 19, face.a.begin());
        for (int k = 0; k < 4; ++k) face.b[static_cast<std::size_t>(k)] = values[19 + k];
        set.faces.push_back(face);
    }
    return set;
}

// [SECTION] File writer

namespace {

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
}

void put_f32(std::vector<std::uint8_t>& out, float v) { put_u32(out, std::bit_cast<std::uint32_t>(v)); }

std::uint32_t count_u32(std::size_t n, const char* what) {
    if (n > std::numeric_limits<std::uint32_t>::max()) {
        panic(std::string("cliff-face set: too many ") + what + " for the file");
    }
    return static_cast<std::uint32_t>(n);
}

}  // namespace

std::vector<std::uint8_t> CliffFaceSet::to_bytes() const {
    const std::size_t mesh_count = variants.empty() ? 0 : variants.front().size();
    std::vector<std::uint8_t> out = {'M', 'C', 'F', '1'};
    put_u32(out, count_u32(variants.size(), "variants"));
    put_u32(out, count_u32(mesh_count, "meshes"));
    for (std::size_t vi = 0; vi < variants.size(); ++vi) {
        if (variants[vi].size() != mesh_count) {
            panic("cliff-face set: variant " + std::to_string(vi) + " has " +
                  std::to_string(variants[vi].size()) + " meshes, variant 0 has " +
                  std::to_string(mesh_count));
        }
        for (const CliffFaceMesh& mesh : variants[vi]) {
            const std::size_t n = mesh.positions.size();
            if (mesh.normals.size() != n || mesh.uvs.size() != n) {
                panic("cliff-face set: a mesh of variant " + std::to_string(vi) +
                      " has lists of different lengths");
            }
            put_u32(out, count_u32(n, "vertices"));
            for (std::size_t k = 0; k < n; ++k) {
                for (float x : mesh.positions[k]) put_f32(out, x);
                for (float x : mesh.normals[k]) put_f32(out, x);
                for (float x : mesh.uvs[k]) put_f32(out, x);
            }
        }
    }
    put_u32(out, count_u32(faces.size(), "faces"));
    for (const CliffFace& face : faces) {
        if (face.variant >= variants.size()) {
            panic("cliff-face set: face names variant " + std::to_string(face.variant) + " of " +
                  std::to_string(variants.size()));
        }
        put_u32(out, static_cast<std::uint32_t>(face.variant));
        for (float x : face.transform) put_f32(out, x);
        for (float x : face.a) put_f32(out, x);
        for (double x : face.b) put_f32(out, static_cast<float>(x));
    }
    return out;
}

// [SECTION] Transforms

namespace {

using Vec = CliffPoint;
using Mat = std::array<double, 16>;  // column-major

Vec transform_point(const Mat& m, const Vec& p) {
    return {m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12],
            m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13],
            m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14]};
}

// Inverse by cofactors; a singular matrix gives non-finite elements.
Mat inverse(const Mat& m) {
    Mat inv;
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] +
             m[9] * m[7] * m[14] + m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] -
             m[8] * m[7] * m[14] - m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] +
             m[8] * m[7] * m[13] + m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] -
              m[8] * m[6] * m[13] - m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] -
             m[9] * m[3] * m[14] - m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] +
             m[8] * m[3] * m[14] + m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] -
             m[8] * m[3] * m[13] - m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] +
              m[8] * m[2] * m[13] + m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] +
             m[5] * m[3] * m[14] + m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] -
             m[4] * m[3] * m[14] - m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] +
              m[4] * m[3] * m[13] + m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] -
              m[4] * m[2] * m[13] - m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] -
             m[5] * m[3] * m[10] - m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] +
             m[4] * m[3] * m[10] + m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] -
              m[4] * m[3] * m[9] - m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] +
              m[4] * m[2] * m[9] + m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
    const double det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    const double k = 1.0 / det;
    for (double& x : inv) x *= k;
    return inv;
}

std::int64_t floor_i64(double x) { return num::sat_cast<std::int64_t>(std::floor(x)); }

}  // namespace

// [SECTION] Hierarchy

std::uint32_t build_triangle_bvh(std::vector<CliffTriangle>& triangles, std::size_t lo,
                                 std::size_t hi, std::vector<BvhNode>& nodes) {
    if (lo > hi || hi > triangles.size()) {
        panic("triangle hierarchy: range " + std::to_string(lo) + ".." + std::to_string(hi) +
              " outside " + std::to_string(triangles.size()) + " triangles");
    }
    if (triangles.size() > std::numeric_limits<std::uint32_t>::max()) {
        panic("triangle hierarchy: too many triangles");
    }
    constexpr double INF = std::numeric_limits<double>::infinity();
    Vec bmin = {INF, INF, INF};
    Vec bmax = {-INF, -INF, -INF};
    for (std::size_t t = lo; t < hi; ++t) {
        for (const Vec& v : triangles[t]) {
            for (int a = 0; a < 3; ++a) {
                bmin[a] = std::fmin(bmin[a], v[a]);
                bmax[a] = std::fmax(bmax[a], v[a]);
            }
        }
    }

    if (hi - lo > 8) {
        const double ex = bmax[0] - bmin[0];
        const double ey = bmax[1] - bmin[1];
        const double ez = bmax[2] - bmin[2];
        const int axis = (ex >= ey && ex >= ez) ? 0 : (ey >= ez ? 1 : 2);
        const auto key = [axis](const CliffTriangle& t) {
            return t[0][axis] + t[1][axis] + t[2][axis];
        };
        const auto first = triangles.begin() + static_cast<std::ptrdiff_t>(lo);
        const auto last = triangles.begin() + static_cast<std::ptrdiff_t>(hi);
        std::stable_sort(first, last, [&](const CliffTriangle& a, const CliffTriangle& b) {
            return num::total_cmp(key(a), key(b)) < 0;
        });
        const auto index = static_cast<std::uint32_t>(nodes.size());
        nodes.push_back({});
        const std::size_t mid = lo + (hi - lo) / 2;
        const std::uint32_t left = build_triangle_bvh(triangles, lo, mid, nodes);
        const std::uint32_t right = build_triangle_bvh(triangles, mid, hi, nodes);
        nodes[index] = BvhNode{1, left, right, bmin, bmax};
        return index;
    }
    const auto index = static_cast<std::uint32_t>(nodes.size());
    nodes.push_back(BvhNode{0, static_cast<std::uint32_t>(lo), static_cast<std::uint32_t>(hi),
                            bmin, bmax});
    return index;
}

// [SECTION] Build

CliffFaces CliffFaces::build(const CliffFaceSet& set, double R) {
    if (set.faces.size() > std::numeric_limits<std::uint32_t>::max()) {
        panic("cliff faces: too many faces");
    }
    auto geo = std::make_shared<CliffGeometry>();
    geo->radius = R;
    geo->cell_size = (R / 320.0) * 24.0;

    // Per variant: triangles of the first mesh and the bounding sphere of
    // its positions.
    std::vector<CliffSphere> variant_bounds;
    geo->meshes.reserve(set.variants.size());
    variant_bounds.reserve(set.variants.size());
    for (const auto& variant : set.variants) {
        CliffCollisionMesh mesh;
        CliffSphere sphere;
        if (!variant.empty() && !variant.front().positions.empty()) {
            const auto& pos = variant.front().positions;
            const auto widen = [](const std::array<float, 3>& p) -> Vec {
                return {p[0], p[1], p[2]};
            };
            const std::size_t count = pos.size() / 3;
            mesh.triangles.reserve(count);
            for (std::size_t t = 0; t < count; ++t) {
                mesh.triangles.push_back(
                    {widen(pos[3 * t]), widen(pos[3 * t + 1]), widen(pos[3 * t + 2])});
            }
            if (count > 0) build_triangle_bvh(mesh.triangles, 0, count, mesh.nodes);

            constexpr double INF = std::numeric_limits<double>::infinity();
            Vec lo = {INF, INF, INF};
            Vec hi = {-INF, -INF, -INF};
            for (const auto& p : pos) {
                for (int a = 0; a < 3; ++a) {
                    lo[a] = std::fmin(lo[a], static_cast<double>(p[a]));
                    hi[a] = std::fmax(hi[a], static_cast<double>(p[a]));
                }
            }
            sphere.centre = (lo + hi) * 0.5;
            for (const auto& p : pos) {
                sphere.radius = std::fmax(sphere.radius, vec::length(widen(p) - sphere.centre));
            }
        }
        geo->meshes.push_back(std::move(mesh));
        variant_bounds.push_back(sphere);
    }

    // Per face: transforms and world bound.
    const std::size_t face_count = set.faces.size();
    geo->to_world.reserve(face_count);
    geo->to_local.reserve(face_count);
    geo->bounds.reserve(face_count);
    for (std::size_t f = 0; f < face_count; ++f) {
        const CliffFace& face = set.faces[f];
        if (face.variant >= set.variants.size()) {
            panic("cliff face " + std::to_string(f) + " names variant " +
                  std::to_string(face.variant) + " of " + std::to_string(set.variants.size()));
        }
        Mat m;
        for (std::size_t k = 0; k < 16; ++k) m[k] = face.transform[k];
        geo->to_world.push_back(m);
        geo->to_local.push_back(inverse(m));
        const CliffSphere& vs = variant_bounds[face.variant];
        const double s0 = vec::length(Vec{m[0], m[1], m[2]});
        const double s1 = vec::length(Vec{m[4], m[5], m[6]});
        const double s2 = vec::length(Vec{m[8], m[9], m[10]});
        geo->bounds.push_back({transform_point(m, vs.centre),
                               vs.radius * std::fmax(std::fmax(s0, s1), s2)});
    }

    // Cell hash: each bound moved onto the base sphere, its reach scaled to
    // the surface, listed in every cell its box touches.
    const double s = geo->cell_size;
    for (std::size_t f = 0; f < face_count; ++f) {
        const CliffSphere& b = geo->bounds[f];
        const double d = vec::length(b.centre);
        const Vec c = {b.centre[0] / d * R, b.centre[1] / d * R, b.centre[2] / d * R};
        const double reach = R * b.radius / std::fmax(d - b.radius, 1.0);
        CliffCellKey lo{floor_i64((c[0] - reach) / s), floor_i64((c[1] - reach) / s),
                        floor_i64((c[2] - reach) / s)};
        CliffCellKey hi{floor_i64((c[0] + reach) / s), floor_i64((c[1] + reach) / s),
                        floor_i64((c[2] + reach) / s)};
        const auto span = [](std::int64_t a, std::int64_t b) {
            return b < a ? 0.0 : static_cast<double>(b) - static_cast<double>(a) + 1.0;
        };
        const double cells = span(lo.x, hi.x) * span(lo.y, hi.y) * span(lo.z, hi.z);
        const auto index = static_cast<std::uint32_t>(f);
        if (cells > CliffGeometry::WIDE_CELLS) {
            geo->wide.push_back({index, lo, hi});
            continue;
        }
        for (std::int64_t k = lo.z; k <= hi.z; ++k) {
            for (std::int64_t j = lo.y; j <= hi.y; ++j) {
                for (std::int64_t i = lo.x; i <= hi.x; ++i) {
                    geo->cells[CliffCellKey{i, j, k}].push_back(index);
                }
            }
        }
    }

    CliffFaces out;
    out.hidden.assign(face_count, 0);
    out.geometry = std::move(geo);
    out.faces = std::make_shared<const std::vector<CliffFace>>(set.faces);
    return out;
}

// [SECTION] Query

namespace {

// Nearest hit distance along the local ray (o, e) against one variant's
// hierarchy; +inf when there is none.
double nearest_hit(const CliffCollisionMesh& mesh, const Vec& o, const Vec& e) {
    constexpr double INF = std::numeric_limits<double>::infinity();
    const Vec inv = {1.0 / e[0], 1.0 / e[1], 1.0 / e[2]};
    double best = INF;
    // A hierarchy of halved ranges is at most ~30 levels deep and the stack
    // never holds more than one entry per level plus one.
    std::array<std::uint32_t, 64> stack;
    std::size_t top = 0;
    stack[top++] = 0;
    while (top > 0) {
        const std::uint32_t ni = stack[--top];
        if (ni >= mesh.nodes.size()) panic("cliff hierarchy: node index out of range");
        const BvhNode& node = mesh.nodes[ni];
        // Closed slabs: a ray parallel to an axis is inside that slab for
        // every t when its origin lies between the planes (0 · inf would
        // otherwise give NaN on a box face).
        double t_near = -INF;
        double t_far = INF;
        bool outside = false;
        for (int a = 0; a < 3; ++a) {
            if (e[a] == 0.0) {
                outside = outside || o[a] < node.box_min[a] || o[a] > node.box_max[a];
                continue;
            }
            const double t1 = (node.box_min[a] - o[a]) * inv[a];
            const double t2 = (node.box_max[a] - o[a]) * inv[a];
            t_near = std::fmax(t_near, std::fmin(t1, t2));
            t_far = std::fmin(t_far, std::fmax(t1, t2));
        }
        if (outside || !(std::fmax(0.0, t_near) <= std::fmin(t_far, best))) continue;
        if (node.kind == 1) {
            if (top + 2 > stack.size()) panic("cliff hierarchy: too deep");
            stack[top++] = node.first;
            stack[top++] = node.second;  // examined first
            continue;
        }
        if (node.first > node.second || node.second > mesh.triangles.size()) {
            panic("cliff hierarchy: leaf range out of range");
        }
        for (std::uint32_t t = node.first; t < node.second; ++t) {
            const CliffTriangle& tri = mesh.triangles[t];
            const Vec e1 = tri[1] - tri[0];
            const Vec e2 = tri[2] - tri[0];
            const Vec pv = vec::cross(e, e2);
            const double det = vec::dot(e1, pv);
            if (std::fabs(det) < 1e-12) continue;
            const double inv_det = 1.0 / det;
            const Vec tv = o - tri[0];
            const double u = vec::dot(tv, pv) * inv_det;
            if (u < 0.0 || u > 1.0) continue;
            const Vec qv = vec::cross(tv, e1);
            const double v = vec::dot(e, qv) * inv_det;
            if (v < 0.0 || u + v > 1.0) continue;
            const double dist = vec::dot(e2, qv) * inv_det;
            if (dist >= 0.0 && dist < best) best = dist;
        }
    }
    return best;
}

}  // namespace

double CliffFaces::top_radius_at(const CliffPoint& p, double H) const {
    if (!geometry) return H;
    const CliffGeometry& geo = *geometry;
    if (geo.cells.empty() && geo.wide.empty()) return H;
    const double R = geo.radius;
    const double s = geo.cell_size;
    const CliffCellKey key{floor_i64((p[0] * R) / s), floor_i64((p[1] * R) / s),
                           floor_i64((p[2] * R) / s)};
    const auto found = geo.cells.find(key);
    const std::vector<std::uint32_t>* listed = found == geo.cells.end() ? nullptr : &found->second;
    bool any_wide = false;
    const auto in_box = [&key](const CliffWideFace& w) {
        return w.lo.x <= key.x && key.x <= w.hi.x && w.lo.y <= key.y && key.y <= w.hi.y &&
               w.lo.z <= key.z && key.z <= w.hi.z;
    };
    for (const CliffWideFace& w : geo.wide) any_wide = any_wide || in_box(w);
    if (listed == nullptr && !any_wide) return H;
    if (hidden.size() != geo.bounds.size()) {
        panic("cliff faces: " + std::to_string(hidden.size()) + " hidden flags for " +
              std::to_string(geo.bounds.size()) + " faces");
    }

    const double G = std::fmax(2.0 * R, H + (R * 50.0) / 320.0);
    const Vec O = p * G;
    const std::size_t face_count = geo.bounds.size();
    double J = 0.0;

    const auto visit = [&](std::uint32_t f) {
        if (f >= face_count || f >= geo.to_local.size() || f >= geo.to_world.size() ||
            !faces || f >= faces->size()) {
            panic("cliff cell names face " + std::to_string(f) + " of " +
                  std::to_string(face_count));
        }
        if (hidden[f] != 0) return;
        const CliffSphere& b = geo.bounds[f];
        const double m = vec::dot(O - b.centre, p);
        const Vec closest = m < 0.0 ? O : O - p * m;
        if (vec::length(closest - b.centre) > b.radius) return;
        const std::uint64_t variant = (*faces)[f].variant;
        if (variant >= geo.meshes.size()) panic("cliff face names a missing variant");
        const CliffCollisionMesh& mesh = geo.meshes[variant];
        if (mesh.nodes.empty()) return;
        const Mat& to_local = geo.to_local[f];
        const Vec o = transform_point(to_local, O);
        const Vec e = vec::normalise(transform_point(to_local, O - p) - o);
        const double t = nearest_hit(mesh, o, e);
        if (t == std::numeric_limits<double>::infinity()) return;
        const Vec hit = transform_point(geo.to_world[f], o + e * t);
        J = std::fmax(J, vec::length(hit));
    };

    if (listed != nullptr) {
        for (std::uint32_t f : *listed) visit(f);
    }
    for (const CliffWideFace& w : geo.wide) {
        if (in_box(w)) visit(w.face);
    }
    return std::fmax(H, J);
}

}  // namespace mirt::core
