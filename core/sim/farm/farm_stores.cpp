// The farm's stores: goods added and taken, free and reserved amounts, the
// storage in use, the intake of delivered crops, and the feeding of the
// colony from the farm.
#include "core/sim/farm/farm_sim.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/base/num.h"

namespace mirt::core::sim {

namespace {

// What a recipe's station is and what it takes (the workshop's built-in
// recipes).
struct RecipeInputs {
    RecipeId recipe;
    WorkshopStation station;
    std::array<std::pair<FarmProductId, double>, 3> inputs;  // amount 0: unused slot
};

constexpr FarmProductId CROP_GRAAN = FarmProductId::crop(CropId::Graan);
constexpr FarmProductId CROP_KNOL = FarmProductId::crop(CropId::Knol);
constexpr FarmProductId CROP_BOON = FarmProductId::crop(CropId::Boon);
constexpr FarmProductId CROP_TOMAAT = FarmProductId::crop(CropId::Tomaat);
constexpr FarmProductId FLOUR = FarmProductId::product(ProductId::Meel);

constexpr std::array<RecipeInputs, 4> RECIPE_INPUTS{{
    {RecipeId::Malen, WorkshopStation::Mill, {{{CROP_GRAAN, 4.0}, {}, {}}}},
    {RecipeId::Bakken, WorkshopStation::Bakery, {{{FLOUR, 4.0}, {}, {}}}},
    {RecipeId::Stoven, WorkshopStation::Kitchen, {{{CROP_KNOL, 2.0}, {CROP_BOON, 2.0}, {CROP_TOMAAT, 2.0}}}},
    {RecipeId::Inmaken, WorkshopStation::Kitchen, {{{CROP_TOMAAT, 6.0}, {}, {}}}},
}};

constexpr std::array<double, PRODUCT_COUNT> PRODUCT_FOOD{0.0, 2.0, 3.0, 2.0, 1.0};
constexpr std::array<std::string_view, PRODUCT_COUNT> PRODUCT_NAMES{"Flour", "Bread", "Stew", "Canned tomatoes",
                                                                    "Milk"};
// Products fed to the colony, in this order; flour never is.
constexpr std::array<ProductId, 4> FED_PRODUCTS{ProductId::Stoofpot, ProductId::Brood, ProductId::Conserven,
                                                ProductId::Melk};

double sum(const CropAmounts& a) {
    double s = 0.0;
    for (double v : a) s += v;
    return s;
}

double sum(const FarmProductAmounts& a) {
    double s = 0.0;
    for (const auto& [k, v] : a) s += v;
    return s;
}

// Crops by rising shelf life; ties keep the order tubers, grain, beans,
// tomatoes, fodder.
std::array<CropId, CROP_COUNT> shelf_life_order() {
    std::array<CropId, CROP_COUNT> order = CROP_ORDER;
    std::stable_sort(order.begin(), order.end(),
                     [](CropId a, CropId b) { return crop_profile(a).ripeHold < crop_profile(b).ripeHold; });
    return order;
}

// The part of `offered` the sink took: its answer, held to 0..offered; a
// non-number answer counts as all of it.
double accepted(const FoodSink& sink, double offered) {
    const double answer = sink.offer(offered);
    if (std::isnan(answer)) return offered;
    return num::max(num::min(offered, answer), 0.0);
}

}  // namespace

double food_value(FarmProductId good) {
    if (good.kind == FarmProductId::Crop) return crop_profile(static_cast<CropId>(good.index)).foodValue;
    return PRODUCT_FOOD.at(good.index);
}

std::string_view display_name(FarmProductId good) {
    if (good.kind == FarmProductId::Crop) return crop_profile(static_cast<CropId>(good.index)).name;
    return PRODUCT_NAMES.at(good.index);
}

CropAmounts full_crop_amounts(const std::optional<std::map<CropId, double>>& amounts) {
    CropAmounts out{};
    if (!amounts) return out;
    for (const auto& [crop, v] : *amounts) {
        if (index_of(crop) < CROP_COUNT && v > 0.0 && std::isfinite(v)) out[index_of(crop)] = v;
    }
    return out;
}

void FarmSim::adjust_stock(FarmProductId good, double amount) {
    double& store = good.kind == FarmProductId::Crop ? inventory.at(good.index) : workshop.stock.at(good.index);
    store = num::max(store + amount, 0.0);
}

double FarmSim::reserved_amount(FarmProductId good) const {
    double r = 0.0;
    if (auto k = workshop.keep.find(good); k != workshop.keep.end()) r += k->second;
    if (workshop.activeOrder) {
        if (auto n = workshop.activeOrder->inputs.find(good); n != workshop.activeOrder->inputs.end()) r += n->second;
    }
    return r;
}

double FarmSim::free_amount(FarmProductId good) const {
    const double store = good.kind == FarmProductId::Crop ? inventory.at(good.index) : workshop.stock.at(good.index);
    return num::max(store - reserved_amount(good), 0.0);
}

double FarmSim::repeat_reservation(FarmProductId good) const {
    double r = 0.0;
    for (RecipeId kind : workshop.repeat) {
        const RecipeInputs& recipe = RECIPE_INPUTS.at(static_cast<std::size_t>(kind));
        if (!workshop.stations.at(static_cast<std::size_t>(recipe.station))) continue;
        for (const auto& [id, amount] : recipe.inputs) {
            if (amount > 0.0 && id == good) r += amount;
        }
    }
    return r;
}

double FarmSim::workshop_stored() const {
    double s = 0.0;
    for (double v : workshop.stock) s += v;
    for (const ProcessingJob& job : workshop.queue) s += num::max(sum(job.inputs), job.outputAmount);
    return s;
}

double FarmSim::storage_used() const {
    double s = sum(inventory) + workshop_stored() + sum(produce);
    for (const auto& [id, p] : plots) s += p.buffer;
    for (const auto& [id, w] : workers) s += w.load;
    return s;
}

double FarmSim::store_delivered_crop(CropId crop, double amount) {
    const double room = num::max(storage - (sum(inventory) + workshop_stored()), 0.0);
    const double taken = num::min(num::max(amount, 0.0), room);
    inventory[index_of(crop)] += taken;
    return taken;
}

double FarmSim::feed_colony_to_target(const FoodSink& sink) {
    const double target = std::isnan(sink.capacity) ? foodReserve : num::min(sink.capacity, foodReserve);
    double need = num::max(target - sink.food, 0.0);
    double total = 0.0;
    // Feeds up to `units` of a good; returns nothing, lowers need.
    const auto feed = [&](FarmProductId good, double& store) {
        const double value = food_value(good);
        const double units = num::max(free_amount(good) - repeat_reservation(good), 0.0);
        const double offered = num::min(need, units * value);
        if (!(offered > 0.0)) return;
        const double given = accepted(sink, offered);
        store = num::max(store - given / value, 0.0);
        need -= given;
        total += given;
    };
    for (ProductId p : FED_PRODUCTS) {
        const std::size_t i = static_cast<std::size_t>(p);
        if (workshop.destinations[i] != ProductDestination::Voedsel || !(need > 0.0)) continue;
        feed(FarmProductId::product(p), workshop.stock[i]);
    }
    for (CropId c : shelf_life_order()) {
        const std::size_t i = index_of(c);
        if (!(crop_profile(c).foodValue > 0.0) || !destinations[i] || !(need > 0.0)) continue;
        feed(FarmProductId::crop(c), inventory[i]);
    }
    return total;
}

double FarmSim::feed_colony_surplus(double threshold, const FoodSink& sink) {
    double over = sum(inventory) + workshop_stored() - num::max(threshold, 0.0);
    double total = 0.0;
    for (CropId c : shelf_life_order()) {
        if (!(over > 0.0)) break;
        const std::size_t i = index_of(c);
        const double value = crop_profile(c).foodValue;
        if (!(value > 0.0) || !destinations[i]) continue;
        const FarmProductId good = FarmProductId::crop(c);
        const double units = num::min(num::max(free_amount(good) - repeat_reservation(good), 0.0), over);
        if (!(units > 0.0)) continue;
        const double given = accepted(sink, units * value);
        inventory[i] = num::max(inventory[i] - given / value, 0.0);
        over -= given / value;
        total += given;
    }
    return total;
}

}  // namespace mirt::core::sim
