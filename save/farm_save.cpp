// Tables of the farm save, its plots, workers and work orders; the farm
// section of the configuration.
#include "save/farm_save.h"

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

void read_json(record::Source& s, FarmSection& out) { space::read_section(s, out); }
void write_json(record::Writer& w, const FarmSection& section) { space::write_section(w, section); }
std::string section_text(const FarmSection& section) { return space::section_text_of(section); }

}  // namespace mirt::save::farm
