// Tables of the wildlife spawn file and its entries, and the seat reader.

#include "save/wildlife_file.h"

#include "core/sim/wildlife_world/wildlife.h"
#include "save/record.h"

namespace mirt::save {

const record::Record<SeatSpec>& record_table(const SeatSpec*) {
    using T = SeatSpec;
    static const record::Record<T> rec{"struct SeatSpec",
                                       {
                                           record::def("bone", &T::bone),
                                           record::req("position", &T::position),
                                           record::def("spread", &T::spread),
                                           record::opt("transition", &T::transition),
                                       }};
    return rec;
}

void read_json(record::Source& s, SeatJson& out) {
    static const auto e = record::Enum<SeatJson>::untagged(
        "SeatJson", {
                        record::newtype<SeatJson, bool>(
                            "Bool", [](bool&& b, SeatJson& seat) { seat.value = b; }),
                        record::newtype<SeatJson, SeatSpec>(
                            "Spec",
                            [](SeatSpec&& spec, SeatJson& seat) { seat.value = std::move(spec); }),
                    });
    e.read(s, out);
}

const record::Record<WildlifeEntry>& record_table(const WildlifeEntry*) {
    using T = WildlifeEntry;
    static const record::Record<T> rec{"struct WildlifeEntry",
                                       {
                                           record::req("proto", &T::proto),
                                           record::req("count", &T::count),
                                           record::opt("speed", &T::speed),
                                           record::opt("size", &T::size),
                                           record::opt("wander", &T::wander),
                                           record::opt("spawnRadius", &T::spawn_radius),
                                           record::opt("pauseMin", &T::pause_min),
                                           record::opt("pauseMax", &T::pause_max),
                                           record::opt("home", &T::home),
                                           record::opt("homeRadius", &T::home_radius),
                                           record::opt("herdMin", &T::herd_min),
                                           record::opt("herdMax", &T::herd_max),
                                           record::opt("roam", &T::roam),
                                           record::opt("seat", &T::seat),
                                           record::opt("ride", &T::ride),
                                           record::opt("combat", &T::combat),
                                       }};
    return rec;
}

const record::Record<WildlifeFile>& record_table(const WildlifeFile*) {
    using T = WildlifeFile;
    static const record::Record<T> rec{
        "struct WildlifeFile",
        {
            record::req("radius", &T::radius),
            record::req("animated", &T::animated),
            record::req("animRange", &T::anim_range),
            record::req("roamHideRange", &T::roam_hide_range),
            record::req("roamNearMin", &T::roam_near_min),
            record::req("roamNearMax", &T::roam_near_max),
            record::req("fleeRange", &T::flee_range),
            record::req("wildlife", &T::wildlife),
        }};
    return rec;
}

json::Result<WildlifeFile> WildlifeFile::from_json(std::string_view text) {
    return record::from_text<WildlifeFile>(text);
}

core::Result<WildlifeFile> read_wildlife_file(std::string_view text) {
    auto r = WildlifeFile::from_json(text);
    if (!r) return core::Err("wildlife.json: " + r.error().to_string());
    return std::move(r).value();
}

core::sim::WildlifeFileSpec wildlife_spec(const WildlifeFile& file) {
    core::sim::WildlifeFileSpec out;
    out.animated = file.animated;
    out.anim_range = file.anim_range;
    out.roam_hide_range = file.roam_hide_range;
    out.roam_near_min = file.roam_near_min;
    out.roam_near_max = file.roam_near_max;
    out.flee_range = file.flee_range;
    for (const WildlifeEntry& e : file.wildlife) {
        core::sim::WildlifeEntrySpec s;
        s.proto = e.proto;
        s.count = e.count;
        s.speed = e.speed;
        s.size = e.size;
        s.wander = e.wander;
        s.spawn_radius = e.spawn_radius;
        s.pause_min = e.pause_min;
        s.pause_max = e.pause_max;
        if (e.home) s.home = glm::dvec3{(*e.home)[0], (*e.home)[1], (*e.home)[2]};
        s.home_radius = e.home_radius;
        s.herd_min = e.herd_min;
        s.herd_max = e.herd_max;
        s.roam = e.roam;
        out.wildlife.push_back(std::move(s));
    }
    return out;
}

}  // namespace mirt::save
