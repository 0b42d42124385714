// Conversion between the running farm and its saved form.
#include "save/farm_sim_save.h"

#include <utility>

namespace mirt::save::farm {

namespace {

namespace sim = core::sim;

// Saved identifiers carry their numbering: the simulation's and the saved
// enumerations share it.
template <class Saved, class Sim>
Saved saved(Sim v) {
    return Saved(static_cast<typename Saved::Kind>(static_cast<std::uint8_t>(v)));
}
template <class Sim, class Saved>
Sim simulated(Saved v) {
    return static_cast<Sim>(v.value());
}

sim::FarmProductId good_of(FarmProductId g) {
    return {g.kind == FarmProductId::Crop ? sim::FarmProductId::Crop : sim::FarmProductId::Product, g.index};
}
FarmProductId good_of(sim::FarmProductId g) {
    return {g.kind == sim::FarmProductId::Crop ? FarmProductId::Crop : FarmProductId::Product, g.index};
}

sim::FarmProductAmounts goods_of(const FarmProductAmounts& m) {
    sim::FarmProductAmounts out;
    for (const auto& [k, v] : m) out[good_of(k)] = v;
    return out;
}
FarmProductAmounts goods_of(const sim::FarmProductAmounts& m) {
    FarmProductAmounts out;
    for (const auto& [k, v] : m) out[good_of(k)] = v;
    return out;
}

sim::CropAmounts crops_of(const std::optional<CropAmounts>& m) {
    if (!m) return sim::full_crop_amounts(std::nullopt);
    std::map<sim::CropId, double> plain;
    for (const auto& [c, v] : *m) plain[simulated<sim::CropId>(c)] = v;
    return sim::full_crop_amounts(plain);
}
CropAmounts crops_of(const sim::CropAmounts& a) {
    CropAmounts out;
    for (sim::CropId c : sim::ALL_CROPS) out[saved<CropId>(c)] = a[sim::index_of(c)];
    return out;
}

sim::FarmRow row_of(const FarmRow& r) {
    return {simulated<sim::FieldPhase>(r.phase), r.work, r.growth, r.health, r.ripeTime, r.remaining, r.cuts, r.weeds,
            r.cycle};
}
FarmRow row_of(const sim::FarmRow& r) {
    return {saved<RowPhase>(r.phase), r.work, r.growth, r.health, r.ripeTime, r.remaining, r.cuts, r.weeds, r.cycle};
}

// The members that the two forms of a record hold alike.
template <class To, class From>
void copy_plot_plain(To& o, const From& p) {
    o.district = p.district;
    o.id = p.id;
    o.dir = p.dir;
    o.face = p.face;
    o.size = p.size;
    o.rotation = p.rotation;
    o.moisture = p.moisture;
    o.soil = p.soil;
    o.buffer = p.buffer;
    o.priority = p.priority;
    o.valve = p.valve;
    o.tank = p.tank;
    o.drainage = p.drainage;
    o.rest = p.rest;
    o.terrace = p.terrace;
    o.fenced = p.fenced;
    o.connection = p.connection;
    o.flow = p.flow;
    o.note = p.note;
    o.maintenance = p.maintenance;
    o.supports = p.supports;
    o.manualOnly = p.manualOnly;
}

template <class To, class From>
void copy_worker_plain(To& o, const From& w) {
    o.assignedPlot = w.assignedPlot;
    o.id = w.id;
    o.dir = w.dir;
    o.fwd = w.fwd;
    o.load = w.load;
    o.water = w.water;
    o.seeds = w.seeds;
    o.fatigue = w.fatigue;
    o.skill = w.skill;
    o.animal = w.animal;
    o.blocked = w.blocked;
    o.route = w.route;
    o.destination = w.destination;
    o.manual = w.manual;
    o.handling = w.handling;
}

template <class To, class From>
void copy_animal_plain(To& o, const From& a) {
    o.id = a.id;
    o.name = a.name;
    o.dir = a.dir;
    o.fwd = a.fwd;
    o.power = a.power;
    o.carry = a.carry;
    o.stamina = a.stamina;
    o.available = a.available;
    o.training = a.training;
    o.fatigue = a.fatigue;
    o.worker = a.worker;
    o.home = a.home;
    o.target = a.target;
    o.work = a.work;
}

sim::FarmPlot plot_of(const FarmPlot& p) {
    sim::FarmPlot o;
    copy_plot_plain(o, p);
    o.crop = simulated<sim::CropId>(p.crop);
    o.nextCrop = simulated<sim::CropId>(p.nextCrop);
    o.irrigation = simulated<sim::IrrigationKind>(p.irrigation);
    for (const FarmRow& r : p.rows) o.rows.push_back(row_of(r));
    return o;
}
FarmPlot plot_of(const sim::FarmPlot& p) {
    FarmPlot o;
    copy_plot_plain(o, p);
    o.crop = saved<CropId>(p.crop);
    o.nextCrop = saved<CropId>(p.nextCrop);
    o.irrigation = saved<IrrigationKind>(p.irrigation);
    for (const sim::FarmRow& r : p.rows) o.rows.push_back(row_of(r));
    return o;
}

sim::FarmWorker worker_of(const FarmWorker& w) {
    sim::FarmWorker o;
    copy_worker_plain(o, w);
    if (w.job) o.job = sim::FarmJob{w.job->plot, w.job->row, simulated<sim::FarmAction>(w.job->action)};
    o.stage = simulated<sim::WorkerStage>(w.stage);
    o.crop = simulated<sim::CropId>(w.crop);
    if (w.preference) o.preference = simulated<sim::WorkPreference>(*w.preference);
    return o;
}
FarmWorker worker_of(const sim::FarmWorker& w) {
    FarmWorker o;
    copy_worker_plain(o, w);
    if (w.job) o.job = FarmJob{w.job->plot, w.job->row, saved<FarmAction>(w.job->action)};
    o.stage = saved<WorkerStage>(w.stage);
    o.crop = saved<CropId>(w.crop);
    if (w.preference) o.preference = saved<WorkPreference>(*w.preference);
    return o;
}

sim::FarmAnimal animal_of(const FarmAnimal& a) {
    sim::FarmAnimal o;
    copy_animal_plain(o, a);
    o.role = simulated<sim::AnimalRole>(a.role);
    if (a.capabilities) {
        o.capabilities.emplace();
        for (AnimalRole r : *a.capabilities) o.capabilities->push_back(simulated<sim::AnimalRole>(r));
    }
    return o;
}
FarmAnimal animal_of(const sim::FarmAnimal& a) {
    FarmAnimal o;
    copy_animal_plain(o, a);
    o.role = saved<AnimalRole>(a.role);
    if (a.capabilities) {
        o.capabilities.emplace();
        for (sim::AnimalRole r : *a.capabilities) o.capabilities->push_back(saved<AnimalRole>(r));
    }
    return o;
}

sim::ProcessingJob job_of(const ProcessingJob& j) {
    return {j.name,
            simulated<sim::WorkshopStation>(j.station),
            goods_of(j.inputs),
            simulated<sim::ProductId>(j.output.id),
            j.output.amount,
            j.seconds,
            j.water,
            j.energy,
            j.id,
            simulated<sim::RecipeId>(j.recipe),
            j.remaining,
            j.started};
}
ProcessingJob job_of(const sim::ProcessingJob& j) {
    return {j.name,   saved<WorkshopStation>(j.station), goods_of(j.inputs), {saved<ProductId>(j.output), j.outputAmount},
            j.seconds, j.water, j.energy, j.id, saved<RecipeId>(j.recipe), j.remaining, j.started};
}

sim::FarmOrder order_of(const FarmOrder& o) {
    return {o.id, o.kind, o.sequence, o.title, goods_of(o.inputs), o.credits, crops_of(std::optional(o.seeds))};
}
FarmOrder order_of(const sim::FarmOrder& o) {
    return {o.id, o.kind, o.sequence, o.title, goods_of(o.inputs), o.credits, crops_of(o.seeds)};
}

RecipeId recipe_of(sim::RecipeId r) { return saved<RecipeId>(r); }
sim::RecipeId recipe_of(RecipeId r) { return simulated<sim::RecipeId>(r); }

// Everything of a workshop but its per-station and per-product arrays.
template <class To, class From>
void copy_workshop_rest(To& o, const From& w) {
    o.keep = goods_of(w.keep);
    for (const auto& j : w.queue) o.queue.push_back(job_of(j));
    o.nextJobId = w.nextJobId;
    for (const auto r : w.repeat) o.repeat.push_back(recipe_of(r));
    o.paused = w.paused;
    if (w.activeOrder) o.activeOrder = order_of(*w.activeOrder);
    o.completedOrders = w.completedOrders;
    o.earnedCredits = w.earnedCredits;
}

// The workshop after the take-over, which holds every station and product.
sim::FarmWorkshop workshop_of(const FarmWorkshop& w) {
    sim::FarmWorkshop o = sim::FarmWorkshop::fresh();
    for (const auto& [k, v] : w.stations) o.stations.at(k.value()) = v;
    for (const auto& [k, v] : w.stock) o.stock.at(k.value()) = v;
    for (const auto& [k, v] : w.destinations) o.destinations.at(k.value()) = simulated<sim::ProductDestination>(v);
    copy_workshop_rest(o, w);
    return o;
}
FarmWorkshop workshop_of(const sim::FarmWorkshop& w) {
    FarmWorkshop o;
    for (std::size_t i = 0; i < sim::STATION_COUNT; ++i) o.stations[saved<WorkshopStation>(i)] = w.stations[i];
    for (std::size_t i = 0; i < sim::PRODUCT_COUNT; ++i) {
        o.stock[saved<ProductId>(i)] = w.stock[i];
        o.destinations[saved<ProductId>(i)] = saved<ProductDestination>(w.destinations[i]);
    }
    copy_workshop_rest(o, w);
    return o;
}

}  // namespace

core::sim::FarmSim farm_sim_from_save(const std::optional<FarmSection>& section) {
    const FarmSave s = farm_take_over(section);
    sim::FarmSim f;
    f.version = static_cast<std::uint64_t>(s.version);
    f.time = s.time;
    f.stepRemainder = s.stepRemainder.value_or(0.0);
    f.yard = s.yard;
    for (const auto& [id, p] : s.plots) f.plots.emplace(id, plot_of(p));
    for (const auto& [id, w] : s.workers) f.workers.emplace(id, worker_of(w));
    for (const auto& [id, a] : s.animals) f.animals.emplace(id, animal_of(a));
    f.workshop = s.workshop ? workshop_of(*s.workshop) : sim::FarmWorkshop::fresh();
    f.seeds = crops_of(s.seeds);
    f.produce = crops_of(s.produce);
    f.inventory = crops_of(s.inventory);
    for (const auto& [c, d] : s.destinations.value_or(CropDestinations{})) {
        f.destinations[c.value()] = d == ProductDestination::Voedsel;
    }
    f.compost = s.compost;
    f.scraps = s.scraps;
    f.delivered = s.delivered;
    f.waterUsed = s.waterUsed;
    f.harvested = s.harvested;
    f.storage = s.storage;
    f.storageWater = s.storageWater.value_or(0.0);
    f.foodReserve = s.foodReserve.value_or(24.0);
    f.rain = s.rain;
    f.weather = s.weather;
    f.reserveSeeds = s.reserveSeeds;
    f.barn = s.barn;
    f.stable = s.stable;
    f.coldStorage = s.coldStorage;
    f.manual = s.manual;
    f.autoFarmers = s.autoFarmers;
    return f;
}

FarmSave farm_save_of(const core::sim::FarmSim& f) {
    FarmSave s;
    s.version = static_cast<std::int64_t>(f.version);
    s.time = f.time;
    for (const auto& [id, p] : f.plots) s.plots.emplace(id, plot_of(p));
    for (const auto& [id, w] : f.workers) s.workers.emplace(id, worker_of(w));
    for (const auto& [id, a] : f.animals) s.animals.emplace(id, animal_of(a));
    s.compost = f.compost;
    s.scraps = f.scraps;
    s.delivered = f.delivered;
    s.waterUsed = f.waterUsed;
    s.harvested = f.harvested;
    s.weather = f.weather;
    s.reserveSeeds = f.reserveSeeds;
    s.storage = f.storage;
    s.rain = f.rain;
    s.barn = f.barn;
    s.stable = f.stable;
    s.coldStorage = f.coldStorage;
    s.manual = f.manual;
    s.yard = f.yard;
    s.workshop = workshop_of(f.workshop);
    s.stepRemainder = f.stepRemainder;
    s.inventory = crops_of(f.inventory);
    CropDestinations dest;
    for (sim::CropId c : sim::ALL_CROPS) {
        dest[saved<CropId>(c)] = f.destinations[sim::index_of(c)] ? ProductDestination::Voedsel : ProductDestination::Bewaren;
    }
    s.destinations = dest;
    s.foodReserve = f.foodReserve;
    s.storageWater = f.storageWater;
    s.seeds = crops_of(f.seeds);
    s.produce = crops_of(f.produce);
    s.autoFarmers = f.autoFarmers;
    return s;
}

}  // namespace mirt::save::farm
