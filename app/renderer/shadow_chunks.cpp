#include "app/renderer/shadow_chunks.h"

// Cube-face binning of terrain triangles with a counting sort.

#include <algorithm>
#include <cmath>
#include <limits>

namespace mirt::app::renderer {

namespace {

std::uint32_t cell(float q) {
    const float c = (q * 0.5f + 0.5f) * static_cast<float>(CHUNK_CELLS_PER_SIDE);
    if (!(c > 0.0f)) return 0;  // negative or NaN
    return std::min(static_cast<std::uint32_t>(std::fmin(c, 16.0f)), CHUNK_CELLS_PER_SIDE - 1);
}

}  // namespace

std::uint32_t chunk_key(const std::array<float, 3>& d) {
    const float ax = std::fabs(d[0]);
    const float ay = std::fabs(d[1]);
    const float az = std::fabs(d[2]);
    std::uint32_t face = 0;
    float u = 0.0f;
    float v = 0.0f;
    if (ay <= ax && az <= ax) {
        face = d[0] > 0.0f ? 0 : 1;
        u = d[1] / ax;
        v = d[2] / ax;
    } else if (ay >= az) {
        face = d[1] > 0.0f ? 2 : 3;
        u = d[0] / ay;
        v = d[2] / ay;
    } else {
        face = d[2] > 0.0f ? 4 : 5;
        u = d[0] / az;
        v = d[1] / az;
    }
    return face * 256 + cell(v) * 16 + cell(u);
}

ChunkedIndices build_shadow_chunks(std::span<const std::array<float, 3>> positions,
                                   const std::array<float, 3>& centre,
                                   std::span<const std::uint32_t> indices) {
    const std::size_t triangles = indices.size() / 3;
    const auto position = [&](std::uint32_t i) {
        return i < positions.size() ? positions[i] : centre;
    };

    std::vector<std::uint32_t> keys(triangles);
    std::vector<std::uint32_t> counts(CHUNK_CELLS, 0);
    for (std::size_t t = 0; t < triangles; ++t) {
        const std::array<float, 3> a = position(indices[3 * t]);
        const std::array<float, 3> b = position(indices[3 * t + 1]);
        const std::array<float, 3> c = position(indices[3 * t + 2]);
        std::array<float, 3> d{};
        for (std::size_t k = 0; k < 3; ++k) d[k] = (a[k] + b[k] + c[k]) / 3.0f - centre[k];
        keys[t] = chunk_key(d);
        ++counts[keys[t]];
    }

    std::vector<std::uint32_t> cursor(CHUNK_CELLS, 0);
    std::uint32_t start = 0;
    for (std::uint32_t key = 0; key < CHUNK_CELLS; ++key) {
        cursor[key] = start;
        start += counts[key];
    }
    std::vector<ShadowChunk> cells(CHUNK_CELLS);
    for (std::uint32_t key = 0; key < CHUNK_CELLS; ++key) {
        cells[key].first = 3 * cursor[key];
        cells[key].count = 3 * counts[key];
    }

    ChunkedIndices out;
    out.indices.resize(3 * triangles);
    constexpr float INF = std::numeric_limits<float>::infinity();
    std::vector<std::array<float, 6>> boxes(CHUNK_CELLS, {INF, INF, INF, -INF, -INF, -INF});
    for (std::size_t t = 0; t < triangles; ++t) {
        const std::uint32_t key = keys[t];
        std::array<float, 6>& box = boxes[key];
        for (std::size_t k = 0; k < 3; ++k) {
            const std::uint32_t index = indices[3 * t + k];
            out.indices[3 * std::size_t{cursor[key]} + k] = index;
            const std::array<float, 3> p = position(index);
            for (std::size_t axis = 0; axis < 3; ++axis) {
                box[axis] = std::fmin(box[axis], p[axis]);
                box[3 + axis] = std::fmax(box[3 + axis], p[axis]);
            }
        }
        ++cursor[key];
    }
    for (std::uint32_t key = 0; key < CHUNK_CELLS; ++key) {
        if (counts[key] == 0) continue;
        ShadowChunk chunk = cells[key];
        const std::array<float, 6>& box = boxes[key];
        const float dx = box[3] - box[0];
        const float dy = box[4] - box[1];
        const float dz = box[5] - box[2];
        chunk.centre = {(box[0] + box[3]) / 2.0f, (box[1] + box[4]) / 2.0f, (box[2] + box[5]) / 2.0f};
        chunk.radius = std::sqrt(dx * dx + dy * dy + dz * dz) / 2.0f;
        out.chunks.push_back(chunk);
    }
    return out;
}

}  // namespace mirt::app::renderer
