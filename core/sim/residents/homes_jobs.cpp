// Homes and city jobs for the colony's residents.
#include "core/sim/residents/homes_jobs.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include <glm/geometric.hpp>

#include "core/base/num.h"
#include "core/sim/roda_sim.h"

namespace mirt::core::sim {

namespace {

// The positions of the residents' named lots, or `fallback`.
std::vector<glm::dvec3> positions(std::span<const Colonist> residents, std::span<const ResidentLot> lots,
                                  const glm::dvec3& fallback, bool work) {
    std::map<std::string_view, glm::dvec3> pos;
    for (const ResidentLot& l : lots) pos.insert_or_assign(l.id, l.pos);
    std::vector<glm::dvec3> out;
    out.reserve(residents.size());
    for (const Colonist& c : residents) {
        const std::optional<std::string>& lot = work ? c.bewoning.werkplek : c.bewoning.thuis;
        const auto it = lot ? pos.find(*lot) : pos.end();
        out.push_back(it != pos.end() ? it->second : fallback);
    }
    return out;
}

// Takes one slot of the nearest free lot.
std::optional<std::string> take_nearest(SlotMap& slots, const glm::dvec3& pos) {
    std::optional<std::string> id = nearest_free_lot(slots, pos);
    if (id) --slots.find(*id)->second.free;
    return id;
}

// Keeps one slot of `lot` when it has one free.
bool keep(SlotMap& slots, const std::string& lot) {
    const auto it = slots.find(lot);
    if (it == slots.end() || it->second.free == 0) return false;
    --it->second.free;
    return true;
}

}  // namespace

SlotMap slot_map(std::span<const ResidentLot> lots, const RodaSimSettings& rates, bool jobs) {
    std::map<std::string_view, const ResidentLot*> last;
    for (const ResidentLot& l : lots) last.insert_or_assign(l.id, &l);
    SlotMap out;
    for (const auto& [id, l] : last) {
        if (!(l->level > 0.0) || l->blocked) continue;
        const auto o = building_offer(rates, l->kind, l->level);
        const double n = std::floor(jobs ? o[1] + o[2] : o[0]);
        if (!(n >= 1.0)) continue;
        out.emplace(std::string(id), FreeSlots{static_cast<std::uint64_t>(n), l->pos});
    }
    return out;
}

std::optional<std::string> nearest_free_lot(const SlotMap& slots, const glm::dvec3& pos) {
    const SlotMap::value_type* best = nullptr;
    double best_angle = 0.0;
    for (const auto& entry : slots) {
        if (entry.second.free == 0) continue;
        const double a = std::acos(num::clamp(glm::dot(pos, entry.second.pos), -1.0, 1.0));
        if (best == nullptr || a < best_angle - 1e-12) {
            best = &entry;
            best_angle = a;
        }
    }
    if (best == nullptr) return std::nullopt;
    return best->first;
}

std::vector<std::size_t> residents_by_id(std::span<const Colonist> residents) {
    std::vector<std::size_t> order(residents.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&residents](std::size_t a, std::size_t b) { return residents[a].id < residents[b].id; });
    return order;
}

Assignment assign_jobs(std::span<Colonist> residents, std::span<const ResidentLot> lots,
                       const RodaSimSettings& rates, std::span<const glm::dvec3> home_pos, bool hire_idle) {
    Assignment out;
    SlotMap slots = slot_map(lots, rates, true);
    const std::vector<std::size_t> order = residents_by_id(residents);
    for (const std::size_t k : order) {
        Colonist& c = residents[k];
        if (c.task == ColonistJob::Idle) {
            c.bewoning.werkplek.reset();
            continue;
        }
        c.bewoning.geenStadswerk = false;
        if (c.task != ColonistJob::Stad) {
            c.bewoning.werkplek.reset();
            continue;
        }
        if (c.bewoning.werkplek && !keep(slots, *c.bewoning.werkplek)) c.bewoning.werkplek.reset();
    }
    for (const std::size_t k : order) {
        Colonist& c = residents[k];
        if (c.task != ColonistJob::Stad || c.bewoning.werkplek) continue;
        c.bewoning.werkplek = take_nearest(slots, home_pos[k]);
        if (!c.bewoning.werkplek) {
            c.task = ColonistJob::Idle;
            out.without_job.push_back(c.id);
        }
    }
    if (!hire_idle) return out;
    for (const std::size_t k : order) {
        Colonist& c = residents[k];
        if (c.task != ColonistJob::Idle || c.bewoning.geenStadswerk) continue;
        std::optional<std::string> lot = take_nearest(slots, home_pos[k]);
        if (!lot) break;
        c.task = ColonistJob::Stad;
        c.bewoning.werkplek = std::move(lot);
        out.hired.push_back(c.id);
    }
    return out;
}

Assignment assign_homes(std::span<Colonist> residents, std::span<const ResidentLot> lots,
                        const RodaSimSettings& rates, std::span<const glm::dvec3> work_pos) {
    Assignment out;
    SlotMap slots = slot_map(lots, rates, false);
    const std::vector<std::size_t> order = residents_by_id(residents);
    for (const std::size_t k : order) {
        std::optional<std::string>& home = residents[k].bewoning.thuis;
        if (home && (slots.empty() || !keep(slots, *home))) home.reset();
    }
    for (const std::size_t k : order) {
        Colonist& c = residents[k];
        if (c.bewoning.thuis) continue;
        std::optional<std::string> lot = take_nearest(slots, work_pos[k]);
        if (!lot) break;
        c.bewoning.thuis = std::move(lot);
        out.housed.push_back(c.id);
    }
    return out;
}

Assignment assign_homes_and_jobs(std::span<Colonist> residents, std::span<const ResidentLot> lots,
                                 const RodaSimSettings& rates, const glm::dvec3& default_pos, bool hire_idle) {
    const std::vector<glm::dvec3> homes = positions(residents, lots, default_pos, false);
    Assignment out = assign_jobs(residents, lots, rates, homes, hire_idle);
    const std::vector<glm::dvec3> work = positions(residents, lots, default_pos, true);
    out.housed = assign_homes(residents, lots, rates, work).housed;
    return out;
}

}  // namespace mirt::core::sim
