// The ocean scene: shore grid, sea ice, ocean surface and lake water.
#include "app/nature/ocean_scene.h"

#include <chrono>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include <fmt/format.h>

#include "app/nature/sea_ice_mesh.h"
#include "app/renderer/mesh_registry.h"
#include "app/renderer/ocean.h"
#include "app/renderer/renderer.h"
#include "core/base/log.h"
#include "core/base/num.h"
#include "core/base/vec.h"
#include "core/mesh_data.h"
#include "core/planet/fixed_sites.h"
#include "core/planet/ocean_shore.h"
#include "core/planet/planet.h"
#include "core/planet/planet_ground.h"
#include "core/planet/sea_ice.h"

namespace mirt::app::nature {

namespace {

constexpr std::string_view LOG_TARGET = "mirt_app::ocean_scene";
constexpr double TAU = 2.0 * std::numbers::pi;

double ms_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

renderer::Wave lake_wave(double angle, double wavelength, double amplitude, double phase) {
    const double k = TAU / wavelength;
    renderer::Wave w;
    w.direction = {static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle))};
    w.wave_number = static_cast<float>(k);
    w.amplitude = static_cast<float>(amplitude);
    w.angular_frequency = static_cast<float>(std::sqrt(9.8 * k));
    w.phase = static_cast<float>(phase);
    w.steepness = 0.3f;
    return w;
}

renderer::WaterParams lake_params() {
    const auto f = [](double v) { return static_cast<float>(v); };
    const glm::dvec3& e = core::sea_east();
    const glm::dvec3& n = core::sea_north();
    renderer::WaterParams p;
    p.east = {f(e.x), f(e.y), f(e.z), 0.0f};
    p.north = {f(n.x), f(n.y), f(n.z), 0.0f};
    p.deep = {0.024223f, 0.176774f, 0.399293f, 0.72f};
    p.shallow = {0.215764f, 0.638779f, 0.694081f, 0.5f};
    p.foam = {0.859174f, 0.923993f, 0.932277f, 1.0f};
    p.misc = {6.0f, 0.03f, 0.9f, 4.0f};
    p.misc2 = {1.0f, 0.3f, 0.45f, 0.0f};
    return p;
}

}  // namespace

std::vector<renderer::MeshHandle> build_ocean_scene(const core::PlanetGround& ground, renderer::Renderer& renderer) {
    std::vector<renderer::MeshHandle> slots;
    if (!ground.planet) return slots;
    const core::Planet& planet = *ground.planet;
    if (planet.sea_level()) {
        auto start = std::chrono::steady_clock::now();
        if (std::optional<core::OceanShore> built = core::OceanShore::build(ground, SHORE_GRID_TEXELS)) {
            auto shore = std::make_shared<const core::OceanShore>(std::move(*built));
            core::OceanShore::set_shared(shore);
            MIRT_INFO(LOG_TARGET, "oceaan: kustveld {}\xc2\xb2 ({} m/texel) in {} ms", shore->resolution,
                      fmt::format("{:.2f}", shore->texel_size()), fmt::format("{:.0f}", ms_since(start)));
            start = std::chrono::steady_clock::now();
            auto ice = std::make_shared<const core::SeaIce>(core::SeaIce::build(shore));
            core::set_active_sea_ice(ice);
            const core::MeshData ice_mesh = build_sea_ice_mesh(*ice);
            MIRT_INFO(LOG_TARGET, "zee-ijs: {} schotsen, {} driehoeken in {} ms", ice->floes.size(),
                      ice_mesh.indices.size() / 3, fmt::format("{:.0f}", ms_since(start)));
            if (!ice_mesh.indices.empty()) {
                slots.push_back(renderer.add_sea_ice_mesh(ice_mesh, static_cast<float>(shore->frame.radius)));
            }
            slots.push_back(renderer::add_ocean(renderer, shore));
        }
    }
    for (std::size_t i = 0; i < planet.features.size(); ++i) {
        const core::PlanetFeature& lake = planet.features[i];
        slots.push_back(build_lake_water(ground, lake.dir, lake.angular_radius, lake.water_level,
                                         "meer-" + std::to_string(i), renderer));
    }
    return slots;
}

core::MeshData lake_water_mesh(const core::PlanetGround& ground, const glm::dvec3& centre, double angular_radius,
                               double level) {
    const auto [e1, e2] = core::vec::dvec3_tangent_basis(centre);
    const double radius = ground.radius + level;
    core::MeshData mesh;
    const auto add = [&](const glm::dvec3& d) {
        const double depth = level - ground.terrain_height_at(d);
        core::MeshVertex v;
        v.pos = {static_cast<float>(d.x * radius), static_cast<float>(d.y * radius), static_cast<float>(d.z * radius)};
        v.normal = {static_cast<float>(d.x), static_cast<float>(d.y), static_cast<float>(d.z)};
        v.color = {1.0f, 1.0f, 1.0f};
        v.uv = {static_cast<float>(depth), static_cast<float>(core::num::clamp(1.0 - depth / 9.0, 0.0, 1.0))};
        mesh.vertices.push_back(v);
    };
    add(centre);
    for (std::uint32_t k = 1; k <= LAKE_RINGS; ++k) {
        const double phi = static_cast<double>(k) / LAKE_RINGS * angular_radius * 0.99;
        for (std::uint32_t l = 0; l < LAKE_SEGMENTS; ++l) {
            const double psi = static_cast<double>(l) / LAKE_SEGMENTS * TAU;
            add(core::vec::normalise(std::cos(phi) * centre + std::sin(phi) * (std::cos(psi) * e1 + std::sin(psi) * e2)));
        }
    }
    for (std::uint32_t s = 0; s < LAKE_SEGMENTS; ++s) {
        mesh.indices.insert(mesh.indices.end(), {0u, s + 1, (s + 1) % LAKE_SEGMENTS + 1});
    }
    for (std::uint32_t i = 0; i + 1 < LAKE_RINGS; ++i) {
        for (std::uint32_t s = 0; s < LAKE_SEGMENTS; ++s) {
            const std::uint32_t t = (s + 1) % LAKE_SEGMENTS;
            const std::uint32_t a = 1 + LAKE_SEGMENTS * i + s;
            const std::uint32_t b = 1 + LAKE_SEGMENTS * (i + 1) + s;
            const std::uint32_t a2 = 1 + LAKE_SEGMENTS * i + t;
            const std::uint32_t b2 = 1 + LAKE_SEGMENTS * (i + 1) + t;
            mesh.indices.insert(mesh.indices.end(), {a, b, a2, a2, b, b2});
        }
    }
    return mesh;
}

renderer::MeshHandle build_lake_water(const core::PlanetGround& ground, const glm::dvec3& centre,
                                      double angular_radius, double level, std::string_view label,
                                      renderer::Renderer& renderer) {
    const core::MeshData mesh = lake_water_mesh(ground, centre, angular_radius, level);
    const renderer::Wave waves[] = {
        lake_wave(0.0, 2.6, 0.012, 0.0),
        lake_wave(1.9, 3.4, 0.022, 1.3),
        lake_wave(3.7, 2.1, 0.012, 2.6),
        lake_wave(5.1, 4.2, 0.022, 3.9),
    };
    return renderer.upload_water_mesh(mesh, waves, lake_params(), label);
}

glm::dvec3 random_dir_in_cap(const glm::dvec3& centre, double angular_radius, std::uint64_t& state) {
    const auto step = [&state] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>(state >> 11) * 0x1.0p-53;
    };
    const double u1 = step();
    const double u2 = step();
    const double psi = TAU * u1;
    const double phi = angular_radius * std::sqrt(u2);
    const auto [e1, e2] = core::vec::dvec3_tangent_basis(centre);
    const glm::dvec3 w = core::vec::normalise(std::cos(psi) * e1 + std::sin(psi) * e2);
    return core::vec::normalise(std::cos(phi) * centre + std::sin(phi) * w);
}

}  // namespace mirt::app::nature
