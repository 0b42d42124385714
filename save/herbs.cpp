// Tables, readers and writers of the alchemy records: herb and remedy names,
// studies, herb sites, borders, the brewing queue, treatments and the alchemy
// state.
//
// Sections:
//   [SECTION] Herb, Remedy and Study
//   [SECTION] Records
//   [SECTION] Alchemy state

#include "save/herbs.h"

#include "save/record.h"

namespace mirt::save::herbs {

//-----------------------------------------------------------------------------
// [SECTION] Herb, Remedy and Study
//-----------------------------------------------------------------------------

namespace {

template <std::size_t N, class Info>
constexpr std::array<std::string_view, N> saved_names(const std::array<Info, N>& table) {
    std::array<std::string_view, N> names{};
    for (std::size_t i = 0; i < N; ++i) names[i] = table[i].saved_name;
    return names;
}

constexpr std::array<std::string_view, HERB_COUNT> HERB_NAMES = saved_names(HERBS);
constexpr std::array<std::string_view, REMEDY_COUNT> REMEDY_NAMES = saved_names(REMEDIES);

const record::Enum<Study>& study_enum() {
    static const record::Enum<Study> e = record::Enum<Study>::external(
        "Study", {
                     record::newtype<Study, Herb>(
                         STUDIES[Study::Analysis].saved_key,
                         [](Herb&& h, Study& out) { out = Study::analysis(h); }),
                     record::newtype<Study, Remedy>(
                         STUDIES[Study::Formula].saved_key,
                         [](Remedy&& m, Study& out) { out = Study::formula(m); }),
                     record::newtype<Study, Herb>(
                         STUDIES[Study::Cultivation].saved_key,
                         [](Herb&& h, Study& out) { out = Study::cultivation(h); }),
                 });
    return e;
}

}  // namespace

void read_json(record::Source& s, Herb& out) {
    out.kind = static_cast<Herb::Kind>(record::read_unit_variant(s, HERB_NAMES));
}

void read_json(record::Source& s, Remedy& out) {
    out.kind = static_cast<Remedy::Kind>(record::read_unit_variant(s, REMEDY_NAMES));
}

void read_json(record::Source& s, Study& out) { study_enum().read(s, out); }

void write_json(record::Writer& w, const Herb& h) { w.string(h.info().saved_name); }

void write_json(record::Writer& w, const Remedy& m) { w.string(m.info().saved_name); }

void write_json(record::Writer& w, const Study& s) {
    w.begin_object();
    w.key(s.info().saved_key);
    if (s.info().carries_herb) {
        write_json(w, s.herb());
    } else {
        write_json(w, s.remedy());
    }
    w.end_object();
}

//-----------------------------------------------------------------------------
// [SECTION] Records
//-----------------------------------------------------------------------------

const record::Record<HerbNode>& record_table(const HerbNode*) {
    using N = HerbNode;
    static const record::Record<N> rec{"struct HerbNode",
                                       {
                                           record::req("id", &N::id),
                                           record::req("herb", &N::herb),
                                           record::req("dir", &N::dir),
                                           record::req("variant", &N::variant),
                                           record::def("ripe_at", &N::ripe_at),
                                           record::def("discovered", &N::discovered),
                                           record::def("removed", &N::removed),
                                       }};
    return rec;
}

const record::Record<HerbBed>& record_table(const HerbBed*) {
    static const record::Record<HerbBed> rec{"struct HerbBed",
                                             {
                                                 record::req("plot", &HerbBed::plot),
                                                 record::req("herb", &HerbBed::herb),
                                                 record::req("remaining", &HerbBed::remaining),
                                             }};
    return rec;
}

const record::Record<Treatment>& record_table(const Treatment*) {
    static const record::Record<Treatment> rec{"struct Treatment",
                                               {
                                                   record::req("remedy", &Treatment::remedy),
                                                   record::req("people", &Treatment::people),
                                                   record::req("until", &Treatment::until),
                                                   record::req("extended", &Treatment::extended),
                                               }};
    return rec;
}

const record::Record<Batch>& record_table(const Batch*) {
    static const record::Record<Batch> rec{"struct Batch",
                                           {
                                               record::req("remedy", &Batch::remedy),
                                               record::req("remaining", &Batch::remaining),
                                           }};
    return rec;
}

const record::Record<ResearchJob>& record_table(const ResearchJob*) {
    static const record::Record<ResearchJob> rec{
        "struct ResearchJob",
        {
            record::req("study", &ResearchJob::study),
            record::req("remaining", &ResearchJob::remaining),
        }};
    return rec;
}

//-----------------------------------------------------------------------------
// [SECTION] Alchemy state
//-----------------------------------------------------------------------------

const record::Record<AlchemyState>& record_table(const AlchemyState*) {
    using A = AlchemyState;
    static const record::Record<A> rec{"struct AlchemyState",
                                       {
                                           record::def("generation", &A::generation),
                                           record::def("time", &A::time),
                                           record::def("nodes", &A::nodes),
                                           record::def("herbs", &A::herbs),
                                           record::def("discovered", &A::discovered),
                                           record::def("analyzed", &A::analyzed),
                                           record::def("cultivation", &A::cultivation),
                                           record::def("formulas", &A::formulas),
                                           record::def("doses", &A::doses),
                                           record::opt("research", &A::research),
                                           record::def("queue", &A::queue),
                                           record::def("treatments", &A::treatments),
                                           record::def("auto", &A::auto_restock),
                                           record::def("target", &A::target),
                                           record::def("health", &A::health),
                                           record::def("pollution", &A::pollution),
                                           record::opt("table_dir", &A::table_dir),
                                           record::def("baseline_health", &A::baseline_health),
                                           record::def("beds", &A::beds),
                                           record::def("show_map", &A::show_map),
                                       }};
    return rec;
}

}  // namespace mirt::save::herbs
