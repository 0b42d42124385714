#pragma once
// Matching the colony's residents to the homes and city jobs that the
// developed city lots offer: keep what still fits, then place the rest at
// the nearest lot with a free slot.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "core/sim/colony/colonist.h"
#include "core/sim/colony/tick.h"

namespace mirt::core::sim {

// A city lot as the assignment sees it.
struct ResidentLot {
    std::string id;
    glm::dvec3 pos{0.0};  // unit direction
    double level = 0.0;   // 0 or less: nothing built
    bool blocked = false; // offers nothing on this call
    std::uint8_t kind = 0;  // 0 Home, 1 Shop + homes, 2 Shop, 3 Workshop
};

struct FreeSlots {
    std::uint64_t free = 0;
    glm::dvec3 pos{0.0};
};

// Lots with a building, not blocked and with at least one slot, by id.
using SlotMap = std::map<std::string, FreeSlots, std::less<>>;

struct Assignment {
    std::vector<std::int64_t> housed;
    std::vector<std::int64_t> without_job;  // city workers who found no job
    std::vector<std::int64_t> hired;        // idle residents given city work
};

// The homes (jobs = false) or job slots each usable lot offers.
SlotMap slot_map(std::span<const ResidentLot> lots, const RodaSimSettings& rates, bool jobs);

// The lot with a free slot nearest to `pos`, the lowest id on ties.
std::optional<std::string> nearest_free_lot(const SlotMap& slots, const glm::dvec3& pos);

// Resident indices in ascending id order.
std::vector<std::size_t> residents_by_id(std::span<const Colonist> residents);

// City jobs near the home positions (one per resident, in input order).
Assignment assign_jobs(std::span<Colonist> residents, std::span<const ResidentLot> lots,
                       const RodaSimSettings& rates, std::span<const glm::dvec3> home_pos, bool hire_idle);

// Homes near the work positions; fills `housed` only.
Assignment assign_homes(std::span<Colonist> residents, std::span<const ResidentLot> lots,
                        const RodaSimSettings& rates, std::span<const glm::dvec3> work_pos);

// Jobs near the current homes, then homes near the jobs.
Assignment assign_homes_and_jobs(std::span<Colonist> residents, std::span<const ResidentLot> lots,
                                 const RodaSimSettings& rates, const glm::dvec3& default_pos, bool hire_idle);

}  // namespace mirt::core::sim
