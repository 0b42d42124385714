// Tables of the arcline network records.
#include "save/arcline.h"

#include "save/record.h"

namespace mirt::core::arcline {

namespace record = save::record;

namespace {

// An index pair: exactly two "usize" values.
void read_bereik(record::Source& s, std::optional<Bereik>& out) {
    if (s.take_null()) {
        out.reset();
        return;
    }
    constexpr std::string_view EXPECTING = "an array of length 2";
    Bereik b{};
    s.read_seq(EXPECTING, [&](record::SeqAccess& q) {
        for (std::size_t i = 0; i < b.size(); ++i) {
            if (!q.next()) record::invalid_length(i, EXPECTING);
            record::usize(q.source(), b[i]);
        }
    });
    out = b;
}

}  // namespace

void read_json(record::Source& s, StationSoort& out) {
    out = record::read<save::StationSoort>(s).kind;
}
void write_json(record::Writer& w, const StationSoort& k) {
    record::write(w, save::StationSoort(k));
}

const record::Record<Anker>& record_table(const Anker*) {
    static const record::Record<Anker> rec{"struct Anker",
                                           {
                                               record::req("dir", &Anker::dir),
                                               record::req("hoogte", &Anker::hoogte),
                                           }};
    return rec;
}

const record::Record<Station>& record_table(const Station*) {
    using S = Station;
    static const record::Record<S> rec{"struct Station",
                                       {
                                           record::req("naam", &S::naam),
                                           record::req("soort", &S::soort),
                                           record::req("anker", &S::anker, record::usize),
                                           record::opt("bereik", &S::bereik, read_bereik)
                                               .omit_empty(),
                                           record::opt("toren", &S::toren).omit_empty(),
                                       }};
    return rec;
}

const record::Record<Trein>& record_table(const Trein*) {
    using T = Trein;
    static const record::Record<T> rec{"struct Trein",
                                       {
                                           record::req("wagons", &T::wagons),
                                           record::req("s", &T::s),
                                           record::def("v", &T::v),
                                           record::req("richting", &T::richting),
                                           record::req("doel", &T::doel, record::usize),
                                           record::opt("halte", &T::halte).omit_absent(),
                                       }};
    return rec;
}

const record::Record<Lijn>& record_table(const Lijn*) {
    using L = Lijn;
    static const record::Record<L> rec{"struct Lijn",
                                       {
                                           record::req("id", &L::id),
                                           record::req("naam", &L::naam),
                                           record::req("ankers", &L::ankers),
                                           record::def("stations", &L::stations),
                                           record::def("treinen", &L::treinen),
                                           record::def("doorvoeren", &L::doorvoeren).omit_empty(),
                                       }};
    return rec;
}

const record::Record<Arcline>& record_table(const Arcline*) {
    static const record::Record<Arcline> rec{"struct Arcline",
                                             {record::def("lijnen", &Arcline::lijnen)}};
    return rec;
}

}  // namespace mirt::core::arcline
