// Field tables of a temple's saved progress and its core machinery.
#include "save/temple_progress.h"

#include "save/record.h"

namespace mirt::core::temple {

namespace record = save::record;

const record::Record<CoreProgress>& record_table(const CoreProgress*) {
    static const record::Record<CoreProgress> rec{"struct CoreProgress",
                                                  {
                                                      record::req("rails", &CoreProgress::rails),
                                                      record::req("angle", &CoreProgress::angle),
                                                      record::req("stopped", &CoreProgress::stopped),
                                                      record::req("checkpoint", &CoreProgress::checkpoint),
                                                  }};
    return rec;
}

const record::Record<TempleProgress>& record_table(const TempleProgress*) {
    static const record::Record<TempleProgress> rec{
        "struct Progress",
        {
            record::opt("core", &TempleProgress::core).omit_empty(),
            record::def("chests", &TempleProgress::chests),
            record::def("shards", &TempleProgress::shards),
            record::def("boss_done", &TempleProgress::boss_done),
            record::def("heart_taken", &TempleProgress::heart_taken),
            record::def("crystals", &TempleProgress::crystals),
            record::def("bosses", &TempleProgress::bosses),
            record::def("doors", &TempleProgress::doors),
            record::def("burned", &TempleProgress::burned),
            record::def("lit", &TempleProgress::lit),
            record::def("cleared", &TempleProgress::cleared),
            record::def("levers", &TempleProgress::levers),
            record::def("keys", &TempleProgress::keys),
            record::def("boss_key", &TempleProgress::boss_key),
            record::opt("tide", &TempleProgress::tide),
            record::def("arenas", &TempleProgress::arenas),
        }};
    return rec;
}

}  // namespace mirt::core::temple
