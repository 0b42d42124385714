// Tables and readers of the space save records.
#include "save/space.h"

#include <array>
#include <string_view>

#include "save/record.h"

namespace mirt::save::space {

namespace {

// A machine-word index ("usize"), the number a parked craft's body carries.
struct Index {
    std::size_t n = 0;
};
void read_json(record::Source& s, Index& out) { record::usize(s, out.n); }

constexpr std::array<std::string_view, 3> WAAR_NAMES{"thuis", "maan", "planeet"};
constexpr std::array<std::string_view, 4> DOEL_TAGS{"brok", "module", "romp", "dock"};
constexpr std::array<std::string_view, 2> STEP_TAGS{"draai", "schuif"};

const record::Enum<Waar>& waar_enum() {
    static const record::Enum<Waar> e = record::Enum<Waar>::external(
        "Waar", {
                    record::unit<Waar>(WAAR_NAMES[Waar::Thuis], [](Waar& w) { w = Waar{}; }),
                    record::newtype<Waar, Index>(
                        WAAR_NAMES[Waar::Maan],
                        [](Index&& i, Waar& w) { w = Waar{Waar::Maan, i.n}; }),
                    record::newtype<Waar, Index>(
                        WAAR_NAMES[Waar::Planeet],
                        [](Index&& i, Waar& w) { w = Waar{Waar::Planeet, i.n}; }),
                });
    return e;
}

// A tag: a string naming one of `names`.
template <std::size_t N>
std::size_t read_tag(record::Source& s, const std::array<std::string_view, N>& names) {
    std::size_t index = 0;
    s.read_str(record::expect::VARIANT_IDENTIFIER, [&](std::string_view tag) {
        for (index = 0; index < N; ++index) {
            if (names[index] == tag) return;
        }
        record::unknown_variant(tag, names);
    });
    return index;
}

}  // namespace

const record::Record<BrokOpslag>& record_table(const BrokOpslag*) {
    using B = BrokOpslag;
    static const record::Record<B> rec{"struct BrokOpslag",
                                       {
                                           record::req("uid", &B::uid),
                                           record::req("kind", &B::kind),
                                           record::req("pos", &B::pos),
                                           record::def("vel", &B::vel),
                                           record::req("straal", &B::straal),
                                           record::def("vorm", &B::vorm),
                                           record::def("schade", &B::schade),
                                       }};
    return rec;
}

const record::Record<AsteroidsOpslag>& record_table(const AsteroidsOpslag*) {
    using A = AsteroidsOpslag;
    static const record::Record<A> rec{"struct AsteroidsOpslag",
                                       {
                                           record::def("removed", &A::removed),
                                           record::def("damage", &A::damage),
                                           record::def("moved", &A::moved),
                                           record::def("chunks", &A::chunks),
                                       }};
    return rec;
}

void read_json(record::Source& s, Waar& out) { waar_enum().read(s, out); }

void write_json(record::Writer& w, const Waar& waar) {
    if (waar.kind == Waar::Thuis) {
        w.string(WAAR_NAMES[Waar::Thuis]);
        return;
    }
    w.begin_object();
    w.key(WAAR_NAMES[waar.kind]);
    w.u64(waar.n);
    w.end_object();
}

void read_json(record::Source& s, DoelTag& out) {
    out = static_cast<DoelTag>(read_tag(s, DOEL_TAGS));
}

void read_json(record::Source& s, StepTag& out) {
    out = static_cast<StepTag>(read_tag(s, STEP_TAGS));
}

void read_tagged_module_kind(record::Source& s, ModuleKind& out) {
    if (s.peek() != record::Peek::Number) {
        record::read(s, out);
        return;
    }
    std::uint64_t index = 0;
    record::read_integer(s, index, "u64");
    if (index >= ModuleKind::COUNT) {
        record::invalid_value(record::describe_u64(index),
                              "variant index 0 <= i < " + std::to_string(ModuleKind::COUNT));
    }
    out = static_cast<ModuleKind::Kind>(index);
}

}  // namespace mirt::save::space
