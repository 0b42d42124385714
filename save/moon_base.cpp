// Table of the moon base's building record.
#include "save/moon_base.h"

#include "save/record.h"

namespace mirt::save {

const record::Record<Gebouw>& record_table(const Gebouw*) {
    static const record::Record<Gebouw> rec{"struct Gebouw",
                                            {
                                                record::req("id", &Gebouw::id),
                                                record::req("soort", &Gebouw::soort),
                                                record::req("dir", &Gebouw::dir),
                                                record::req("draai", &Gebouw::draai),
                                                record::req("voet", &Gebouw::voet),
                                                record::req("print", &Gebouw::print),
                                                record::def("printS", &Gebouw::printS),
                                            }};
    return rec;
}

}  // namespace mirt::save
