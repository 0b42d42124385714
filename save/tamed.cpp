// Tables of the tamed creature, starter companion and breeding programme records.
#include "save/tamed.h"

#include "save/record.h"

namespace mirt::save {

const record::Record<Genes>& record_table(const Genes*) {
    static const record::Record<Genes> rec{"struct Genes",
                                           {
                                               record::req("size", &Genes::size),
                                               record::req("speed", &Genes::speed),
                                               record::req("carry", &Genes::carry),
                                               record::req("power", &Genes::power),
                                               record::req("stamina", &Genes::stamina),
                                           }};
    return rec;
}

const record::Record<TamedSave>& record_table(const TamedSave*) {
    using T = TamedSave;
    static const record::Record<T> rec{
        "struct TamedSave",
        {
            record::req("proto", &T::proto),
            record::def("dir", &T::dir),
            record::def("task", &T::task),
            record::def("genes", &T::genes),
            record::def("age", &T::age),
            record::def("hybrid", &T::hybrid),
            record::def("uid", &T::uid),
            record::def("name", &T::name),
            record::def("temperament", &T::temperament),
            record::def("rarity", &T::rarity),
            record::def("traits", &T::traits),
            record::def("role", &T::role),
            record::opt("home", &T::home).omit_empty(),
            record::opt("command", &T::command).omit_empty(),
            record::opt("companionOwned", &T::companionOwned).omit_empty(),
            record::opt("health", &T::health).omit_empty(),
            record::def("bond", &T::bond),
            record::def("sire", &T::sire),
            record::def("dam", &T::dam),
            record::opt("power", &T::power).omit_empty(),
            record::def("melk", &T::melk),
            record::def("honger", &T::honger),
        }};
    return rec;
}

const record::Record<StarterCompanion>& record_table(const StarterCompanion*) {
    static const record::Record<StarterCompanion> rec{
        "struct StarterCompanion",
        {
            record::req("proto", &StarterCompanion::proto),
            record::req("name", &StarterCompanion::name),
        }};
    return rec;
}

const record::Record<BreedProgramSave>& record_table(const BreedProgramSave*) {
    using B = BreedProgramSave;
    static const record::Record<B> rec{"struct BreedProgramSave",
                                       {
                                           record::req("proto", &B::proto),
                                           record::req("goal", &B::goal),
                                           record::def("auto", &B::auto_),
                                       }};
    return rec;
}

}  // namespace mirt::save
