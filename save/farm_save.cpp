// Tables of the farm save, its plots, workers and work orders; the farm
// section of the configuration; the farm the game runs from a saved one.
#include "save/farm_save.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "save/record.h"
#include "save/section_record.h"

namespace mirt::save::farm {

const record::Record<FarmJob>& record_table(const FarmJob*) {
    using J = FarmJob;
    static const record::Record<J> rec{"struct FarmJob",
                                       {
                                           record::req("plot", &J::plot),
                                           record::req("row", &J::row),
                                           record::req("action", &J::action),
                                       }};
    return rec;
}

const record::Record<FarmPlot>& record_table(const FarmPlot*) {
    using P = FarmPlot;
    static const record::Record<P> rec{"struct FarmPlot",
                                       {
                                           record::opt("district", &P::district).omit_empty(),
                                           record::req("id", &P::id),
                                           record::req("dir", &P::dir),
                                           record::req("face", &P::face),
                                           record::req("size", &P::size),
                                           record::req("crop", &P::crop),
                                           record::req("nextCrop", &P::nextCrop),
                                           record::req("rotation", &P::rotation),
                                           record::req("rows", &P::rows),
                                           record::req("moisture", &P::moisture),
                                           record::req("soil", &P::soil),
                                           record::req("buffer", &P::buffer),
                                           record::req("priority", &P::priority),
                                           record::req("irrigation", &P::irrigation),
                                           record::req("valve", &P::valve),
                                           record::req("tank", &P::tank),
                                           record::req("drainage", &P::drainage),
                                           record::req("rest", &P::rest),
                                           record::req("terrace", &P::terrace),
                                           record::req("fenced", &P::fenced),
                                           record::req("connection", &P::connection),
                                           record::req("flow", &P::flow),
                                           record::req("note", &P::note),
                                           record::opt("maintenance", &P::maintenance).omit_empty(),
                                           record::opt("supports", &P::supports).omit_empty(),
                                           record::def("manualOnly", &P::manualOnly).omit_empty(),
                                       }};
    return rec;
}

const record::Record<FarmWorker>& record_table(const FarmWorker*) {
    using W = FarmWorker;
    static const record::Record<W> rec{"struct FarmWorker",
                                       {
                                           record::opt("assignedPlot", &W::assignedPlot).omit_empty(),
                                           record::req("id", &W::id),
                                           record::req("dir", &W::dir),
                                           record::req("fwd", &W::fwd),
                                           record::opt("job", &W::job),
                                           record::req("stage", &W::stage),
                                           record::req("load", &W::load),
                                           record::req("crop", &W::crop),
                                           record::req("water", &W::water),
                                           record::req("seeds", &W::seeds),
                                           record::req("fatigue", &W::fatigue),
                                           record::req("skill", &W::skill),
                                           record::opt("animal", &W::animal),
                                           record::req("blocked", &W::blocked),
                                           record::opt("route", &W::route).omit_empty(),
                                           record::opt("destination", &W::destination).omit_empty(),
                                           record::opt("preference", &W::preference).omit_empty(),
                                           record::opt("manual", &W::manual).omit_empty(),
                                           record::opt("handling", &W::handling).omit_empty(),
                                       }};
    return rec;
}

const record::Record<FarmSave>& record_table(const FarmSave*) {
    using S = FarmSave;
    static const record::Record<S> rec{"struct FarmSave",
                                       {
                                           record::req("version", &S::version),
                                           record::req("time", &S::time),
                                           record::req("plots", &S::plots),
                                           record::req("workers", &S::workers),
                                           record::req("animals", &S::animals),
                                           record::req("compost", &S::compost),
                                           record::req("scraps", &S::scraps),
                                           record::req("delivered", &S::delivered),
                                           record::req("waterUsed", &S::waterUsed),
                                           record::req("harvested", &S::harvested),
                                           record::req("weather", &S::weather),
                                           record::req("reserveSeeds", &S::reserveSeeds),
                                           record::req("storage", &S::storage),
                                           record::req("rain", &S::rain),
                                           record::opt("barn", &S::barn).omit_empty(),
                                           record::opt("stable", &S::stable).omit_empty(),
                                           record::opt("coldStorage", &S::coldStorage).omit_empty(),
                                           record::opt("manual", &S::manual).omit_empty(),
                                           record::opt("yard", &S::yard).omit_empty(),
                                           record::opt("workshop", &S::workshop).omit_empty(),
                                           record::opt("stepRemainder", &S::stepRemainder).omit_empty(),
                                           record::opt("inventory", &S::inventory).omit_empty(),
                                           record::opt("destinations", &S::destinations).omit_empty(),
                                           record::opt("foodReserve", &S::foodReserve).omit_empty(),
                                           record::opt("storageWater", &S::storageWater).omit_empty(),
                                           record::opt("seeds", &S::seeds).omit_empty(),
                                           record::opt("produce", &S::produce).omit_empty(),
                                           record::opt("autoFarmers", &S::autoFarmers).omit_empty(),
                                       }};
    return rec;
}

core::Result<json::Value> FarmSave::to_json_value() const { return record::to_value(*this); }

namespace {

constexpr std::int64_t CURRENT_VERSION = 2;
constexpr double FOOD_RESERVE = 24.0;  // an absent or new farm's food reserve
constexpr double SEED_STOCK = 18.0;    // seed of each crop on a new farm, "graan" twice as much

// Every crop, in value order.
template <class F>
void for_each_crop(F f) {
    for (std::size_t i = 0; i < CropId::COUNT; ++i) f(CropId(static_cast<CropId::Kind>(i)));
}

// One entry per crop; an amount that is missing, not finite or not above 0
// becomes 0.
CropAmounts all_crops(const CropAmounts& saved) {
    CropAmounts out;
    for_each_crop([&](CropId c) {
        const auto it = saved.find(c);
        const bool kept = it != saved.end() && std::isfinite(it->second) && it->second > 0.0;
        out[c] = kept ? it->second : 0.0;
    });
    return out;
}

// Fodder is always kept in store; the other crops go to food unless saved
// otherwise.
CropDestinations crop_destinations(const CropDestinations& saved) {
    CropDestinations out;
    for_each_crop([&](CropId c) { out[c] = ProductDestination::Voedsel; });
    for (const auto& [c, d] : saved) out[c] = d;
    out[CropId::Voer] = ProductDestination::Bewaren;
    return out;
}

// The saved stations, stock and destinations over the default workshop's;
// everything else as saved.
FarmWorkshop take_workshop_over(const FarmWorkshop& saved) {
    FarmWorkshop out = saved;
    const FarmWorkshop base = default_workshop();
    out.stations = base.stations;
    out.stock = base.stock;
    out.destinations = base.destinations;
    for (const auto& [k, v] : saved.stations) out.stations[k] = v;
    for (const auto& [k, v] : saved.stock) out.stock[k] = v;
    for (const auto& [k, v] : saved.destinations) out.destinations[k] = v;
    return out;
}

}  // namespace

FarmWorkshop default_workshop() {
    FarmWorkshop w;
    for (std::size_t i = 0; i < WorkshopStation::COUNT; ++i) {
        w.stations[WorkshopStation(static_cast<WorkshopStation::Kind>(i))] = false;
    }
    for (std::size_t i = 0; i < ProductId::COUNT; ++i) {
        const ProductId p(static_cast<ProductId::Kind>(i));
        w.stock[p] = 0.0;
        w.destinations[p] = p == ProductId::Meel ? ProductDestination::Bewaren : ProductDestination::Voedsel;
    }
    w.nextJobId = 1;
    return w;
}

FarmSave fresh_farm() {
    FarmSave f;
    f.version = CURRENT_VERSION;
    f.compost = 8.0;
    f.storage = 120.0;
    f.weather = true;
    f.reserveSeeds = true;
    f.workshop = default_workshop();
    f.stepRemainder = 0.0;
    f.inventory = all_crops({});
    f.destinations = crop_destinations({});
    f.foodReserve = FOOD_RESERVE;
    f.storageWater = 0.0;
    CropAmounts seeds;
    for_each_crop([&](CropId c) { seeds[c] = SEED_STOCK; });
    seeds[CropId::Graan] = 2.0 * SEED_STOCK;
    f.seeds = seeds;
    f.produce = all_crops({});
    return f;
}

FarmSave farm_take_over(const std::optional<FarmSection>& section) {
    if (!section || !section->record) return fresh_farm();
    const FarmSave& saved = *section->record;
    if (saved.version != 1 && saved.version != 2) return fresh_farm();

    FarmSave f = saved;
    f.version = CURRENT_VERSION;
    f.workshop = saved.workshop ? take_workshop_over(*saved.workshop) : default_workshop();
    f.stepRemainder = saved.stepRemainder.value_or(0.0);
    f.foodReserve = saved.foodReserve.value_or(FOOD_RESERVE);
    f.storageWater = saved.storageWater.value_or(0.0);
    f.inventory = all_crops(saved.inventory.value_or(CropAmounts{}));
    f.produce = all_crops(saved.produce.value_or(CropAmounts{}));
    CropAmounts seeds{{CropId::Boon, SEED_STOCK}, {CropId::Tomaat, SEED_STOCK}};
    for (const auto& [c, v] : saved.seeds.value_or(CropAmounts{})) seeds[c] = v;
    f.seeds = all_crops(seeds);
    f.destinations = crop_destinations(saved.destinations.value_or(CropDestinations{}));
    return f;
}

void read_json(record::Source& s, FarmSection& out) { space::read_section(s, out); }
void write_json(record::Writer& w, const FarmSection& section) { space::write_section(w, section); }
std::string section_text(const FarmSection& section) { return space::section_text_of(section); }

}  // namespace mirt::save::farm
