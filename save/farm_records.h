#pragma once
// Nested records of the farm save: a field's beds (FarmRow), the farm's
// draught and herd animals (FarmAnimal), the workshop (FarmWorkshop) with
// its processing jobs (ProcessingJob) and delivery order (FarmOrder).
//
// Each reads from an object or an array of its values in field order,
// unknown keys skipped, and is written as an object with every key: the
// optional members as null when absent, but an animal's "capabilities" left
// out when it has no list.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "save/farm_ids.h"
#include "save/record_types.h"

namespace mirt::save::farm {

// Unit direction or tangent on the planet: x, y, z.
using Vec3 = std::array<double, 3>;

// One bed of a field.
struct FarmRow {
    RowPhase phase;
    double work = 0.0;       // progress of the current action, 0..1
    double growth = 0.0;     // 0..1 while growing
    double health = 0.0;     // 0..1
    double ripeTime = 0.0;   // farm time since it ripened
    double remaining = 0.0;  // yield still waiting
    std::int64_t cuts = 0;   // regrowths of this planting
    double weeds = 0.0;      // weed cover, 0..1
    std::int64_t cycle = 0;  // sowings of this bed

    friend bool operator==(const FarmRow&, const FarmRow&) = default;
};

// A draught or herd animal of the farm.
struct FarmAnimal {
    std::int64_t id = 0;
    std::string name;
    Vec3 dir{};
    Vec3 fwd{};
    double power = 0.0;
    double carry = 0.0;
    double stamina = 0.0;
    std::optional<std::vector<AnimalRole>> capabilities;  // none: no restriction
    bool available = false;
    AnimalRole role;
    double training = 0.0;
    double fatigue = 0.0;
    std::optional<std::int64_t> worker;  // the farm worker it works with
    Vec3 home{};
    std::optional<Vec3> target;
    bool work = false;

    friend bool operator==(const FarmAnimal&, const FarmAnimal&) = default;
};

// A batch in the workshop's queue.
struct ProcessingJob {
    std::string name;
    WorkshopStation station;
    FarmProductAmounts inputs;
    RecipeOutput output;
    double seconds = 0.0;
    double water = 0.0;
    double energy = 0.0;
    std::int64_t id = 0;
    RecipeId recipe;
    double remaining = 0.0;  // seconds still to run
    bool started = false;

    friend bool operator==(const ProcessingJob&, const ProcessingJob&) = default;
};

// A delivery order of the workshop.
struct FarmOrder {
    std::string id;  // kind, ":" and sequence
    std::string kind;
    std::int64_t sequence = 0;
    std::string title;
    FarmProductAmounts inputs;
    double credits = 0.0;
    CropAmounts seeds;

    friend bool operator==(const FarmOrder&, const FarmOrder&) = default;
};

struct FarmWorkshop {
    StationFlags stations;
    ProductAmounts stock;
    ProductDestinations destinations;
    FarmProductAmounts keep;  // reserve left in store
    std::vector<ProcessingJob> queue;
    std::int64_t nextJobId = 0;
    std::vector<RecipeId> repeat;
    bool paused = false;
    std::optional<FarmOrder> activeOrder;
    std::map<std::string, std::int64_t> completedOrders;  // per order kind
    double earnedCredits = 0.0;

    friend bool operator==(const FarmWorkshop&, const FarmWorkshop&) = default;
};

// The farm's animals by id, saved as an object keyed by the ids' decimal texts.
using FarmAnimals = std::map<std::int64_t, FarmAnimal>;

// "struct FarmRow", "struct FarmAnimal", "struct ProcessingJob",
// "struct FarmOrder", "struct FarmWorkshop".
const record::Record<FarmRow>& record_table(const FarmRow*);
const record::Record<FarmAnimal>& record_table(const FarmAnimal*);
const record::Record<ProcessingJob>& record_table(const ProcessingJob*);
const record::Record<FarmOrder>& record_table(const FarmOrder*);
const record::Record<FarmWorkshop>& record_table(const FarmWorkshop*);

}  // namespace mirt::save::farm
