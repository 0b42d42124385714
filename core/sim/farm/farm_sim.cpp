// The farm's make-up: a new workshop, fields added, removed and re-cropped,
// bed points, workers reconciled, and the small direction and forestry
// routines.
#include "core/sim/farm/farm_sim.h"

#include <cmath>
#include <set>

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include "core/base/num.h"

namespace mirt::core::sim {

namespace {

constexpr std::size_t BEDS_PER_PLOT = 18;

glm::dvec3 v3(const Dir3& d) { return {d[0], d[1], d[2]}; }
Dir3 d3(const glm::dvec3& v) { return {v.x, v.y, v.z}; }

// Divided by its length; a zero length counts as 1.
glm::dvec3 unit(const glm::dvec3& v) {
    double len = glm::length(v);
    if (len == 0.0) len = 1.0;
    return v / len;
}

}  // namespace

FarmWorkshop FarmWorkshop::fresh() {
    FarmWorkshop w;
    w.destinations.fill(ProductDestination::Voedsel);
    w.destinations[static_cast<std::size_t>(ProductId::Meel)] = ProductDestination::Bewaren;
    return w;
}

FarmPlot& FarmSim::add_plot(std::string_view id, const Dir3& dir, const Dir3& face, double size, double moisture,
                            double soil) {
    if (auto it = plots.find(id); it != plots.end()) return it->second;
    FarmPlot p;
    p.id = std::string(id);
    p.dir = dir;
    p.face = face;
    p.size = size;
    p.moisture = num::clamp(moisture, 0.0, 1.0);
    p.soil = num::clamp(soil, 0.0, 1.0);
    p.rows.assign(BEDS_PER_PLOT, FarmRow{});
    return plots.emplace(p.id, std::move(p)).first->second;
}

void FarmSim::remove_plot(std::string_view id) {
    const auto it = plots.find(id);
    if (it == plots.end()) return;
    const FarmPlot plot = std::move(it->second);
    plots.erase(it);
    produce[index_of(plot.crop)] += plot.buffer;
    for (auto& [wid, w] : workers) {
        if (!w.job || w.job->plot != plot.id) continue;
        seeds[index_of(plot.crop)] += w.seeds;
        w.seeds = 0.0;
        w.job.reset();
        w.stage = w.load > 0.0 ? WorkerStage::Lossen : WorkerStage::Idle;
    }
}

void FarmSim::set_plot_crop(std::string_view id, CropId crop) {
    bool seed_on_the_way = false;
    for (const auto& [wid, w] : workers) {
        if (w.job && w.job->plot == id && w.seeds > 0.0) seed_on_the_way = true;
    }
    const auto it = plots.find(id);
    if (it == plots.end()) return;
    FarmPlot& p = it->second;
    p.nextCrop = crop;
    for (const FarmRow& r : p.rows) {
        if (r.phase == FieldPhase::Groei || r.phase == FieldPhase::Rijp || r.phase == FieldPhase::Stoppel) return;
    }
    if (seed_on_the_way) return;
    if (p.buffer > 0.0) {
        produce[index_of(p.crop)] += p.buffer;
        p.buffer = 0.0;
    }
    p.crop = crop;
}

Dir3 FarmPlot::bed_point_dir(double radius, std::uint64_t bed, double along) const {
    const double column = static_cast<double>(bed / 3);
    const double line = static_cast<double>(bed % 3);
    const double f = num::clamp(along, 0.0, 1.0);
    const double a = size * ((column + 0.5) / 6.0 - 0.5) * 0.8 / radius;
    const double b = size * ((line + f) / 3.0 - 0.5) * 0.72 / radius;
    const glm::dvec3 d = v3(dir);
    const glm::dvec3 fc = v3(face);
    const glm::dvec3 right = unit(glm::cross(d, fc));
    const glm::dvec3 p = unit(d * std::cos(a) + right * std::sin(a));
    return d3(unit(p * std::cos(b) + fc * std::sin(b)));
}

void FarmSim::sync_workers(const std::vector<std::int64_t>& ids, const Dir3& spawn) {
    const std::set<std::int64_t> wanted(ids.begin(), ids.end());
    std::vector<std::int64_t> gone;
    for (const auto& [id, w] : workers) {
        if (!wanted.contains(id)) gone.push_back(id);
    }
    for (std::int64_t id : gone) {
        const FarmWorker w = std::move(workers.at(id));
        workers.erase(id);
        produce[index_of(w.crop)] += w.load;
        seeds[index_of(w.crop)] += w.seeds;
        if (w.job && w.water > 0.0) {
            if (auto p = plots.find(w.job->plot); p != plots.end()) p->second.tank += w.water;
        }
    }
    const glm::dvec3 s = v3(spawn);
    const glm::dvec3 axis = std::fabs(s.y) >= 0.99 ? glm::dvec3(1.0, 0.0, 0.0) : glm::dvec3(0.0, 1.0, 0.0);
    const Dir3 heading = d3(unit(glm::cross(axis, s)));
    for (std::int64_t id : ids) {
        if (workers.contains(id)) continue;
        FarmWorker w;
        w.id = id;
        w.dir = spawn;
        w.fwd = heading;
        workers.emplace(id, std::move(w));
    }
}

Dir3 dir_step_toward(const Dir3& from, const Dir3& to, double max_angle) {
    const glm::dvec3 f = v3(from);
    const glm::dvec3 t0 = v3(to);
    const double c = num::clamp(glm::dot(f, t0), -1.0, 1.0);
    const double angle = std::acos(c);
    if (angle <= max_angle || angle < 1e-9) return to;
    glm::dvec3 t = t0 - c * f;
    if (glm::length(t) < 1e-9) return to;
    t = unit(t);
    return d3(unit(f * std::cos(max_angle) + t * std::sin(max_angle)));
}

std::array<double, 7> forest_tuning_resolve() { return {4.0, 1.1, 1.9, 2.2, 1.0, 8.0, 0.0}; }

}  // namespace mirt::core::sim
