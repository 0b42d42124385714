#pragma once
// The colony's farm (FarmSim): fields of 18 beds, workers, animals, the
// workshop, the stores of seed and produce and the farm-wide switches; the
// changes made to it from outside the step (fields added, removed and
// re-cropped, workers reconciled), the fixed 0.1 s step with its context,
// the stores and the feeding of the colony, and the field work of one bed.
//
// Sections: [SECTION] Records, [SECTION] Step context, [SECTION] FarmSim,
// [SECTION] Free routines
//
// Definitions: farm_sim.cpp (make-up), farm_step.cpp (step), farm_stores.cpp
// (stores and feeding), field_work.cpp (field work of one bed).

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/sim/farm/crops.h"
#include "core/sim/farm/farm_ids.h"

namespace mirt::core::sim {

// [SECTION] Records

// A unit direction from the planet centre, or a unit tangent: x, y, z.
using Dir3 = std::array<double, 3>;

// One value per crop, by CropId.
using CropAmounts = std::array<double, CROP_COUNT>;

// One bed of a field.
struct FarmRow {
    FieldPhase phase = FieldPhase::Ruig;
    double work = 0.0;       // progress of the current work
    double growth = 0.0;     // 0..1
    double health = 1.0;     // 0..1
    double ripeTime = 0.0;   // seconds since it ripened
    double remaining = 0.0;  // harvest left on the bed
    std::int64_t cuts = 0;   // harvests already taken from this sowing
    double weeds = 0.0;      // 0..1
    std::int64_t cycle = 0;  // sowings of this bed

    friend bool operator==(const FarmRow&, const FarmRow&) = default;
};

// One field.
struct FarmPlot {
    std::optional<std::string> district;
    std::string id;
    Dir3 dir{};   // centre
    Dir3 face{};  // the field's "along" axis
    double size = 0.0;  // edge length, metres
    CropId crop = CropId::Graan;
    CropId nextCrop = CropId::Graan;
    bool rotation = false;
    std::vector<FarmRow> rows;  // the beds, 0 to 17
    double moisture = 0.0;  // 0..1
    double soil = 0.0;      // 0..1
    double buffer = 0.0;    // harvest lying at the field
    double priority = 1.0;  // of its water request
    IrrigationKind irrigation = IrrigationKind::Hand;
    bool valve = true;
    double tank = 0.0;
    bool drainage = true;
    bool rest = false;
    bool terrace = false;
    bool fenced = false;
    bool connection = false;  // got irrigation water in the last tick
    double flow = 0.0;        // released into the soil per second in the last tick
    std::string note;         // status line
    std::optional<double> maintenance;  // wear of the irrigation works
    std::optional<bool> supports;       // trellises
    bool manualOnly = false;            // worked by the player only

    // The direction of a point on bed `bed` at `along` (0..1) of its length.
    Dir3 bed_point_dir(double radius, std::uint64_t bed, double along) const;

    friend bool operator==(const FarmPlot&, const FarmPlot&) = default;
};

// A work order: a bed of a field and what to do there.
struct FarmJob {
    std::string plot;
    std::uint64_t row = 0;
    FarmAction action = FarmAction::Ontginnen;

    friend bool operator==(const FarmJob&, const FarmJob&) = default;
};

// A farmer, a harvest drone or the player.
struct FarmWorker {
    std::optional<std::string> assignedPlot;
    std::int64_t id = 0;
    Dir3 dir{};
    Dir3 fwd{};
    std::optional<FarmJob> job;
    WorkerStage stage = WorkerStage::Idle;
    double load = 0.0;  // of `crop`
    CropId crop = CropId::Graan;
    double water = 0.0;  // in the watering can, 0..4
    double seeds = 0.0;  // in hand for sowing
    double fatigue = 0.0;
    double skill = 0.0;
    std::optional<std::int64_t> animal;
    double blocked = 0.0;  // seconds of forced idling
    std::optional<std::vector<Dir3>> route;
    std::optional<Dir3> destination;
    std::optional<WorkPreference> preference;
    std::optional<bool> manual;
    std::optional<double> handling;  // countdown of a timed stage

    friend bool operator==(const FarmWorker&, const FarmWorker&) = default;
};

struct FarmAnimal {
    std::int64_t id = 0;
    std::string name;
    Dir3 dir{};
    Dir3 fwd{};
    double power = 0.0;
    double carry = 0.0;
    double stamina = 0.0;
    std::optional<std::vector<AnimalRole>> capabilities;  // absent: only `role`
    bool available = false;
    AnimalRole role = AnimalRole::Trekken;
    double training = 0.0;
    double fatigue = 0.0;
    std::optional<std::int64_t> worker;
    Dir3 home{};
    std::optional<Dir3> target;
    bool work = false;

    friend bool operator==(const FarmAnimal&, const FarmAnimal&) = default;
};

using FarmProductAmounts = std::map<FarmProductId, double>;

// A batch in the workshop's queue.
struct ProcessingJob {
    std::string name;
    WorkshopStation station = WorkshopStation::Mill;
    FarmProductAmounts inputs;
    ProductId output = ProductId::Meel;
    double outputAmount = 0.0;
    double seconds = 0.0;
    double water = 0.0;
    double energy = 0.0;
    std::int64_t id = 0;
    RecipeId recipe = RecipeId::Malen;
    double remaining = 0.0;
    bool started = false;

    friend bool operator==(const ProcessingJob&, const ProcessingJob&) = default;
};

// A delivery order of the workshop.
struct FarmOrder {
    std::string id;
    std::string kind;
    std::int64_t sequence = 0;
    std::string title;
    FarmProductAmounts inputs;
    double credits = 0.0;
    CropAmounts seeds{};

    friend bool operator==(const FarmOrder&, const FarmOrder&) = default;
};

struct FarmWorkshop {
    std::array<bool, STATION_COUNT> stations{};  // built, by WorkshopStation
    std::array<double, PRODUCT_COUNT> stock{};   // by ProductId
    std::array<ProductDestination, PRODUCT_COUNT> destinations{};
    FarmProductAmounts keep;  // the player's reserve
    std::vector<ProcessingJob> queue;
    std::int64_t nextJobId = 1;
    std::vector<RecipeId> repeat;
    bool paused = false;
    std::optional<FarmOrder> activeOrder;
    std::map<std::string, std::int64_t> completedOrders;  // per order kind
    double earnedCredits = 0.0;

    // No station, no stock, flour kept and the rest to food, next job 1.
    static FarmWorkshop fresh();

    friend bool operator==(const FarmWorkshop&, const FarmWorkshop&) = default;
};

// An automatic crop change of a field whose seed ran out.
struct CropSwitch {
    std::string plot;
    CropId from = CropId::Graan;
    CropId to = CropId::Graan;

    friend bool operator==(const CropSwitch&, const CropSwitch&) = default;
};

// [SECTION] Step context

// Five stress figures of a field; the rows use the last three.
using PlotStress = std::array<double, 5>;

// What the host hands every tick. Operations are called synchronously.
struct FarmStepContext {
    std::optional<double> time;         // instead of the farm's clock for rain and heat
    std::optional<double> day_length;   // seconds
    std::optional<double> growth_rate;
    std::optional<double> yield_rate;
    std::optional<double> harvest_rate;
    std::optional<double> spoil_rate;
    std::function<PlotStress(const FarmPlot&)> plot_stress;
    std::function<double(double)> draw_water;              // amount -> granted
    std::function<double(const FarmPlot&)> plot_inflow;   // per second
    std::function<double(CropId, double)> deliver;         // -> accepted
    std::function<bool(const Dir3&, const Dir3&, bool)> can_step;
    double planet_radius = 1.0;  // metres per radian
    Dir3 yard{0.0, 1.0, 0.0};
    double light = 1.0;        // 0..1
    double temperature = 0.5;  // 0..1
    double storage_base = 0.0;
    std::function<std::vector<Dir3>(const Dir3&, const Dir3&, bool)> plan_route;  // may be empty
    std::function<double(const FarmPlot&)> pest_pressure;                         // may be empty
    std::function<void(const FarmPlot&, std::uint64_t, FarmAction)> work_effect;   // may be empty
    std::function<bool(double, double)> reserve_supply;  // water, energy
    bool powered = false;
};

// What the feeding routines offer food to.
struct FoodSink {
    double food = 0.0;      // the colony's food now
    double capacity = 0.0;  // may be infinite
    std::function<double(double)> offer;  // food offered -> food accepted
};

// The next hand action a bed needs.
struct SuggestedAction {
    FarmAction action = FarmAction::Ontginnen;
    std::string label;

    friend bool operator==(const SuggestedAction&, const SuggestedAction&) = default;
};

// [SECTION] FarmSim

using FarmPlots = std::map<std::string, FarmPlot, std::less<>>;
using FarmWorkers = std::map<std::int64_t, FarmWorker>;
using FarmAnimals = std::map<std::int64_t, FarmAnimal>;

struct FarmSim {
    std::uint64_t version = 2;
    double time = 0.0;           // seconds
    double stepRemainder = 0.0;  // frame time short of a whole tick
    std::optional<Dir3> yard;
    FarmPlots plots;
    FarmWorkers workers;
    FarmAnimals animals;
    FarmWorkshop workshop = FarmWorkshop::fresh();
    CropAmounts seeds{36.0, 18.0, 18.0, 18.0, 18.0};
    CropAmounts produce{};    // brought in, not yet delivered
    CropAmounts inventory{};  // delivered into the store
    std::array<bool, CROP_COUNT> destinations{true, true, false, true, true};  // true: to food
    double compost = 8.0;
    double scraps = 0.0;
    double delivered = 0.0;
    double waterUsed = 0.0;
    double harvested = 0.0;
    double storage = 120.0;
    double storageWater = 0.0;
    double foodReserve = 24.0;
    double rain = 0.0;
    bool weather = true;
    bool reserveSeeds = true;
    std::optional<bool> barn;
    std::optional<bool> stable;
    std::optional<bool> coldStorage;
    std::optional<bool> manual;
    std::optional<bool> autoFarmers;
    // Not saved.
    std::vector<CropSwitch> cropSwitches;  // drained by the host after stepping
    double waterShortageTimer = 0.0;

    friend bool operator==(const FarmSim&, const FarmSim&) = default;

    // -- make-up (farm_sim.cpp) -------------------------------------------

    // The field `id`, made with 18 rough beds first when there is none
    // (moisture and soil held to 0..1); an existing one is returned unchanged.
    FarmPlot& add_plot(std::string_view id, const Dir3& dir, const Dir3& face, double size, double moisture,
                       double soil);
    // Takes the field out: its buffer to produce, the seed of workers on it
    // back to the stock, their jobs dropped.
    void remove_plot(std::string_view id);
    // Chooses the field's next crop; the crop itself changes at once only
    // while nothing grows, no seed is on the way, its buffer moved to produce.
    void set_plot_crop(std::string_view id, CropId crop);
    // Keeps exactly the workers of `ids`: the others hand back what they
    // carry; new ones stand at `spawn`.
    void sync_workers(const std::vector<std::int64_t>& ids, const Dir3& spawn);

    // -- step (farm_step.cpp) ---------------------------------------------

    // One tick of 0.1 s.
    void step(const FarmStepContext& ctx);

    // -- stores and feeding (farm_stores.cpp) -----------------------------

    // Adds to a good's store (crops: inventory, products: workshop stock),
    // never below 0.
    void adjust_stock(FarmProductId good, double amount);
    // The store less the reserve and the active order's need, at least 0.
    double free_amount(FarmProductId good) const;
    double reserved_amount(FarmProductId good) const;
    // What the repeated recipes of built stations take of the good.
    double repeat_reservation(FarmProductId good) const;
    // Workshop stock plus, per queued job, its inputs or output, the larger.
    double workshop_stored() const;
    // Everything taking storage: stores, workshop, field buffers, loads.
    double storage_used() const;
    // Takes a delivered crop into the inventory, as far as the room allows.
    double store_delivered_crop(CropId crop, double amount);
    // Tops the colony's food up to the farm's reserve; returns food given.
    double feed_colony_to_target(const FoodSink& sink);
    // Feeds the stored crops above `threshold` units; returns food given.
    double feed_colony_surplus(double threshold, const FoodSink& sink);

    // -- field work of one bed (field_work.cpp) ----------------------------

    std::optional<SuggestedAction> suggested_action(std::string_view plot, std::uint64_t bed) const;
    // None when carried out; else the refusal text.
    std::optional<std::string> manual_action(std::string_view plot, std::uint64_t bed, FarmAction action,
                                             std::int64_t worker);
    // The effect of a finished action (not the harvest) on an existing bed.
    void apply_field_action(std::string_view plot, std::uint64_t bed, FarmAction action, FarmWorker& worker);
    // Harvests into the worker's load; returns the amount taken.
    double harvest_bed(std::string_view plot, std::uint64_t bed, FarmWorker& worker);
    double carry_capacity(std::optional<std::int64_t> animal) const;
    double fill_watering_can(std::int64_t worker, double amount);
    double unload_worker(std::int64_t worker);
};

// [SECTION] Free routines

// Food value of one unit of a good: the crop's profile, or the product's
// (flour 0, bread 2, stew 3, canned tomatoes 2, milk 1).
double food_value(FarmProductId good);
std::string_view display_name(FarmProductId good);

// One value per crop: a given value above 0 and finite, else 0.
CropAmounts full_crop_amounts(const std::optional<std::map<CropId, double>>& amounts);

// The capacity of a worker with the given animal, from the animal table.
double carry_capacity_in(const FarmAnimals& animals, std::optional<std::int64_t> animal);

// Turns `from` toward `to` along the great circle by at most `max_angle`.
Dir3 dir_step_toward(const Dir3& from, const Dir3& to, double max_angle);

// The seven forestry values; no caller configures them.
std::array<double, 7> forest_tuning_resolve();

}  // namespace mirt::core::sim
