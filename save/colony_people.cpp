// Tables, readers and writers of persons, colonists and the workforce.
//
// Sections:
//   [SECTION] Enumerations
//   [SECTION] Records
//   [SECTION] Stored workforce

#include "save/colony_people.h"

#include <array>

#include "save/record.h"

//-----------------------------------------------------------------------------
// [SECTION] Enumerations
//-----------------------------------------------------------------------------

namespace mirt::core::sim {

namespace record = save::record;

void read_json(record::Source& s, Geslacht& out) {
    record::read_unit_enum(s, out, GESLACHT_NAMES);
}

void read_json(record::Source& s, Oorsprong& out) {
    record::read_unit_enum(s, out, OORSPRONG_NAMES);
}

void read_json(record::Source& s, ColonistJob& out) {
    s.read_str(record::expect::STRING, [&](std::string_view name) { out = job_from_name(name); });
}

void write_json(record::Writer& w, const Geslacht& g) {
    w.string(GESLACHT_NAMES[static_cast<std::size_t>(g)]);
}

void write_json(record::Writer& w, const Oorsprong& o) {
    w.string(OORSPRONG_NAMES[static_cast<std::size_t>(o)]);
}

void write_json(record::Writer& w, const ColonistJob& j) { w.string(job_name(j)); }

//-----------------------------------------------------------------------------
// [SECTION] Records
//-----------------------------------------------------------------------------

const record::Record<Genoom>& record_table(const Genoom*) {
    static const record::Record<Genoom> rec{"struct Genoom",
                                            {record::req("allelen", &Genoom::allelen)}};
    return rec;
}

const record::Record<Persoon>& record_table(const Persoon*) {
    using P = Persoon;
    static const record::Record<P> rec{"struct Persoon",
                                       {
                                           record::req("geslacht", &P::geslacht),
                                           record::req("genoom", &P::genoom),
                                           record::def("oorsprong", &P::oorsprong),
                                           record::def("geborenDag", &P::geborenDag),
                                           record::opt("ouders", &P::ouders).omit_empty(),
                                           record::opt("lijn", &P::lijn).omit_empty(),
                                           record::opt("familie", &P::familie).omit_empty(),
                                       }};
    return rec;
}

const record::Record<Bewoning>& record_table(const Bewoning*) {
    using B = Bewoning;
    static const record::Record<B> rec{
        "struct Bewoning",
        {
            record::opt("thuis", &B::thuis).omit_empty(),
            record::opt("werkplek", &B::werkplek).omit_empty(),
            record::def("geenStadswerk", &B::geenStadswerk).omit_empty(),
        }};
    return rec;
}

const record::Record<Maag>& record_table(const Maag*) {
    static const record::Record<Maag> rec{"struct Maag",
                                          {
                                              record::def("honger", &Maag::honger),
                                              record::def("leegDagen", &Maag::leegDagen).omit_empty(),
                                          }};
    return rec;
}

}  // namespace mirt::core::sim

namespace mirt::save::colony {

namespace {

// The one table of both colonist forms; they differ in the "task" field only.
template <class C>
record::Record<C> colonist_record(record::Field<C> task) {
    return record::Record<C>{"struct Colonist",
                             {
                                 record::req("id", &C::id),
                                 record::req("name", &C::name),
                                 std::move(task),
                                 record::opt("persoon", &C::persoon).omit_empty(),
                                 record::def("bewoning", &C::bewoning).omit_empty(),
                                 record::def("maag", &C::maag).omit_empty(),
                             }};
}

constexpr std::array<std::string_view, 6> COLONIST_KEYS{"id",      "name",     "task",
                                                        "persoon", "bewoning", "maag"};

}  // namespace

}  // namespace mirt::save::colony

namespace mirt::core::sim {

const record::Record<Colonist>& record_table(const Colonist*) {
    static const record::Record<Colonist> rec =
        save::colony::colonist_record<Colonist>(record::req("task", &Colonist::task));
    return rec;
}

const record::Record<WorkforceState>& record_table(const WorkforceState*) {
    using W = WorkforceState;
    static const record::Record<W> rec{"struct WorkforceState",
                                       {
                                           record::def("colonists", &W::colonists),
                                           record::def("nextId", &W::nextId),
                                       }};
    return rec;
}

}  // namespace mirt::core::sim

//-----------------------------------------------------------------------------
// [SECTION] Stored workforce
//-----------------------------------------------------------------------------

namespace mirt::save::colony {

const record::Record<CfgColonist>& record_table(const CfgColonist*) {
    static const record::Record<CfgColonist> rec =
        colonist_record<CfgColonist>(record::opt("task", &CfgColonist::task));
    return rec;
}

const record::Record<Workforce>& record_table(const Workforce*) {
    static const record::Record<Workforce> rec{
        "struct Workforce", {record::def("colonists", &Workforce::colonists)}};
    return rec;
}

std::size_t colonist_field_key(std::string_view key) {
    std::size_t i = 0;
    while (i < COLONIST_KEYS.size() && COLONIST_KEYS[i] != key) ++i;
    return i;
}

json::Result<core::sim::WorkforceState> workforce_state_from(const Workforce& stored) {
    return record::from_value<core::sim::WorkforceState>(record::to_value(stored));
}

json::Result<core::sim::WorkforceState> colony_roster_from(const std::optional<Workforce>& stored) {
    if (!stored) return core::sim::restore_roster(std::nullopt);
    json::Result<core::sim::WorkforceState> state = workforce_state_from(*stored);
    if (!state) return state;
    return core::sim::restore_roster(std::move(*state));
}

json::Result<Workforce> workforce_from(const core::sim::WorkforceState& state) {
    return record::from_value<Workforce>(record::to_value(state));
}

}  // namespace mirt::save::colony
