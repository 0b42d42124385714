// Cube-grid vertices: directions, wrapping across face edges, key parsing.
#include "core/sim/cube_vertices.h"

#include <array>

#include "core/base/parse.h"
#include "core/base/utf8.h"

namespace mirt::core::sim {

glm::dvec3 cube_face_direction(const CubeVertex& v, std::int64_t n) {
    // The face edges come out exactly at ratio -1 and 1, so a vertex on an
    // edge wraps to the same key from either face.
    return cube_grid_direction(v.face, static_cast<double>(v.i), static_cast<double>(v.j), n);
}

CubeVertex cube_vertex_wrap(std::int64_t face, std::int64_t i, std::int64_t j, std::int64_t n) {
    if (i > 0 && i < n && j > 0 && j < n) return CubeVertex{face, i, j};
    return cube_vertex_of_dir(cube_face_direction(CubeVertex{face, i, j}, n), n);
}

CubeVertex cube_vertex_step(const CubeVertex& v, std::int64_t n, std::int64_t di, std::int64_t dj) {
    return cube_vertex_wrap(v.face, v.i + di, v.j + dj, n);
}

std::optional<CubeCell> parse_cube_key(std::string_view key) {
    std::array<std::int64_t, 3> parts{};
    std::size_t count = 0;
    for (;;) {
        const std::size_t colon = key.find(':');
        if (count == parts.size()) return std::nullopt;
        const std::optional<std::int64_t> v = parse::integer<std::int64_t>(utf8::trim(key.substr(0, colon)));
        if (!v) return std::nullopt;
        parts[count++] = *v;
        if (colon == std::string_view::npos) break;
        key.remove_prefix(colon + 1);
    }
    if (count != parts.size() || parts[0] < 0 || parts[0] > 5) return std::nullopt;
    return CubeCell{parts[0], parts[1], parts[2]};
}

}  // namespace mirt::core::sim
