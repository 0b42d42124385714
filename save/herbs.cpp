// Readers and writers of the alchemy records: herb and remedy names, studies,
// herb sites, borders, the brewing queue, treatments and the alchemy state.
//
// Sections:
//   [SECTION] Numbers
//   [SECTION] Herb, Remedy and Study
//   [SECTION] Records
//   [SECTION] Alchemy state
//   [SECTION] Field writers

#include "save/herbs.h"

#include <charconv>
#include <type_traits>

#include "save/record.h"

namespace mirt::save::herbs {

namespace {

//-----------------------------------------------------------------------------
// [SECTION] Numbers
//-----------------------------------------------------------------------------


void put_u64(std::string& out, std::uint64_t n) {
    char buf[20];
    const auto r = std::to_chars(buf, buf + sizeof buf, n);
    out.append(buf, static_cast<std::size_t>(r.ptr - buf));
}

void put_bool(std::string& out, bool b) { out += b ? "true" : "false"; }

void put_dir(std::string& out, const Dir& d) {
    out.push_back('[');
    record::write(out, d[0]);
    out.push_back(',');
    record::write(out, d[1]);
    out.push_back(',');
    record::write(out, d[2]);
    out.push_back(']');
}

template <class T, std::size_t N>
void put_array(std::string& out, const std::array<T, N>& a) {
    out.push_back('[');
    for (std::size_t i = 0; i < N; ++i) {
        if (i > 0) out.push_back(',');
        if constexpr (std::is_same_v<T, bool>) put_bool(out, a[i]);
        else put_u64(out, a[i]);
    }
    out.push_back(']');
}

template <class T>
void put_list(std::string& out, const std::vector<T>& items) {
    out.push_back('[');
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out.push_back(',');
        T::write_json(items[i], out);
    }
    out.push_back(']');
}

//-----------------------------------------------------------------------------
// [SECTION] Herb, Remedy and Study
//-----------------------------------------------------------------------------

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

json::Result<Herb> Herb::deserialize(const json::Value& v) { return record::from_value<Herb>(v); }

void Herb::write_json(Herb h, std::string& out) { json::write_string(out, h.info().saved_name); }

json::Result<Remedy> Remedy::deserialize(const json::Value& v) {
    return record::from_value<Remedy>(v);
}

void Remedy::write_json(Remedy m, std::string& out) {
    json::write_string(out, m.info().saved_name);
}

json::Result<Study> Study::deserialize(const json::Value& v) { return record::from_value<Study>(v); }

void Study::write_json(Study s, std::string& out) {
    if (s.info().carries_herb) {
        write_herb_variant(s.info().saved_key, s.herb(), out);
        return;
    }
    out.push_back('{');
    json::write_string(out, s.info().saved_key);
    out.push_back(':');
    Remedy::write_json(s.remedy(), out);
    out.push_back('}');
}

void write_herb_variant(std::string_view variant, Herb h, std::string& out) {
    out.push_back('{');
    json::write_string(out, variant);
    out.push_back(':');
    Herb::write_json(h, out);
    out.push_back('}');
}

//-----------------------------------------------------------------------------
// [SECTION] Records
//-----------------------------------------------------------------------------

void read_json(record::Source& s, HerbNode& out) {
    static const record::Record<HerbNode> rec{
        "struct HerbNode",
        {
            record::req("id", &HerbNode::id),
            record::req("herb", &HerbNode::herb),
            record::req("dir", &HerbNode::dir),
            record::req("variant", &HerbNode::variant),
            record::def("ripe_at", &HerbNode::ripe_at),
            record::def("discovered", &HerbNode::discovered),
            record::def("removed", &HerbNode::removed),
        }};
    rec.read(s, out);
}

void read_json(record::Source& s, HerbBed& out) {
    static const record::Record<HerbBed> rec{"struct HerbBed",
                                             {
                                                 record::req("plot", &HerbBed::plot),
                                                 record::req("herb", &HerbBed::herb),
                                                 record::req("remaining", &HerbBed::remaining),
                                             }};
    rec.read(s, out);
}

void read_json(record::Source& s, Treatment& out) {
    static const record::Record<Treatment> rec{"struct Treatment",
                                               {
                                                   record::req("remedy", &Treatment::remedy),
                                                   record::req("people", &Treatment::people),
                                                   record::req("until", &Treatment::until),
                                                   record::req("extended", &Treatment::extended),
                                               }};
    rec.read(s, out);
}

void read_json(record::Source& s, Batch& out) {
    static const record::Record<Batch> rec{"struct Batch",
                                           {
                                               record::req("remedy", &Batch::remedy),
                                               record::req("remaining", &Batch::remaining),
                                           }};
    rec.read(s, out);
}

void read_json(record::Source& s, ResearchJob& out) {
    static const record::Record<ResearchJob> rec{
        "struct ResearchJob",
        {
            record::req("study", &ResearchJob::study),
            record::req("remaining", &ResearchJob::remaining),
        }};
    rec.read(s, out);
}

json::Result<HerbNode> HerbNode::deserialize(const json::Value& v) {
    return record::from_value<HerbNode>(v);
}
json::Result<std::vector<HerbNode>> HerbNode::deserialize_list(const json::Value& v) {
    return record::from_value<std::vector<HerbNode>>(v);
}
json::Result<HerbBed> HerbBed::deserialize(const json::Value& v) {
    return record::from_value<HerbBed>(v);
}
json::Result<std::vector<HerbBed>> HerbBed::deserialize_list(const json::Value& v) {
    return record::from_value<std::vector<HerbBed>>(v);
}
json::Result<Treatment> Treatment::deserialize(const json::Value& v) {
    return record::from_value<Treatment>(v);
}
json::Result<std::vector<Treatment>> Treatment::deserialize_list(const json::Value& v) {
    return record::from_value<std::vector<Treatment>>(v);
}
json::Result<Batch> Batch::deserialize(const json::Value& v) { return record::from_value<Batch>(v); }
json::Result<std::vector<Batch>> Batch::deserialize_list(const json::Value& v) {
    return record::from_value<std::vector<Batch>>(v);
}
json::Result<ResearchJob> ResearchJob::deserialize(const json::Value& v) {
    return record::from_value<ResearchJob>(v);
}
json::Result<std::optional<ResearchJob>> ResearchJob::deserialize_optional(const json::Value& v) {
    return record::from_value<std::optional<ResearchJob>>(v);
}

void HerbNode::write_json(const HerbNode& n, std::string& out) {
    out += "{\"id\":";
    put_u64(out, n.id);
    out += ",\"herb\":";
    Herb::write_json(n.herb, out);
    out += ",\"dir\":";
    put_dir(out, n.dir);
    out += ",\"variant\":";
    put_u64(out, n.variant);
    out += ",\"ripe_at\":";
    record::write(out, n.ripe_at);
    out += ",\"discovered\":";
    put_bool(out, n.discovered);
    out += ",\"removed\":";
    put_bool(out, n.removed);
    out.push_back('}');
}

void HerbBed::write_json(const HerbBed& b, std::string& out) {
    out += "{\"plot\":";
    json::write_string(out, b.plot);
    out += ",\"herb\":";
    Herb::write_json(b.herb, out);
    out += ",\"remaining\":";
    record::write(out, b.remaining);
    out.push_back('}');
}

void Treatment::write_json(const Treatment& t, std::string& out) {
    out += "{\"remedy\":";
    Remedy::write_json(t.remedy, out);
    out += ",\"people\":";
    put_u64(out, t.people);
    out += ",\"until\":";
    record::write(out, t.until);
    out += ",\"extended\":";
    put_bool(out, t.extended);
    out.push_back('}');
}

void Batch::write_json(const Batch& b, std::string& out) {
    out += "{\"remedy\":";
    Remedy::write_json(b.remedy, out);
    out += ",\"remaining\":";
    record::write(out, b.remaining);
    out.push_back('}');
}

void ResearchJob::write_json(const std::optional<ResearchJob>& job, std::string& out) {
    if (!job) {
        out += "null";
        return;
    }
    out += "{\"study\":";
    Study::write_json(job->study, out);
    out += ",\"remaining\":";
    record::write(out, job->remaining);
    out.push_back('}');
}

//-----------------------------------------------------------------------------
// [SECTION] Alchemy state
//-----------------------------------------------------------------------------

void read_json(record::Source& s, AlchemyState& out) {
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
    rec.read(s, out);
}

json::Result<AlchemyState> AlchemyState::deserialize(const json::Value& v) {
    return record::from_value<AlchemyState>(v);
}

json::Result<HerbFlags> AlchemyState::deserialize_herb_flags(const json::Value& v) {
    return record::from_value<HerbFlags>(v);
}

json::Result<RemedyFlags> AlchemyState::deserialize_remedy_flags(const json::Value& v) {
    return record::from_value<RemedyFlags>(v);
}

void AlchemyState::write_json(const AlchemyState& a, std::string& out) {
    record::ObjectWriter w(out);
    put_u64(w.key("generation"), a.generation);
    record::write(w.key("time"), a.time);
    put_list(w.key("nodes"), a.nodes);
    put_array(w.key("herbs"), a.herbs);
    put_array(w.key("discovered"), a.discovered);
    put_array(w.key("analyzed"), a.analyzed);
    put_array(w.key("cultivation"), a.cultivation);
    put_array(w.key("formulas"), a.formulas);
    put_array(w.key("doses"), a.doses);
    write_research_field(w, a.research);
    write_queue_field(w, a.queue);
    write_treatments_field(w, a.treatments);
    put_array(w.key("auto"), a.auto_restock);
    put_array(w.key("target"), a.target);
    record::write(w.key("health"), a.health);
    record::write(w.key("pollution"), a.pollution);
    std::string& t = w.key("table_dir");
    if (a.table_dir) put_dir(t, *a.table_dir);
    else t += "null";
    record::write(w.key("baseline_health"), a.baseline_health);
    write_beds_field(w, a.beds);
    put_bool(w.key("show_map"), a.show_map);
    w.finish();
}

//-----------------------------------------------------------------------------
// [SECTION] Field writers
//-----------------------------------------------------------------------------

void write_research_field(record::ObjectWriter& w, const std::optional<ResearchJob>& job) {
    ResearchJob::write_json(job, w.key("research"));
}

void write_queue_field(record::ObjectWriter& w, const std::vector<Batch>& queue) {
    put_list(w.key("queue"), queue);
}

void write_treatments_field(record::ObjectWriter& w, const std::vector<Treatment>& treatments) {
    put_list(w.key("treatments"), treatments);
}

void write_beds_field(record::ObjectWriter& w, const std::vector<HerbBed>& beds) {
    put_list(w.key("beds"), beds);
}

void write_alchemy_field(record::ObjectWriter& w, const AlchemyState& a) {
    AlchemyState::write_json(a, w.key("alchemy"));
}

}  // namespace mirt::save::herbs
