// Demo world markers, the story seed and local-plane building records.
//
// Sections: [SECTION] Worlds and markers, [SECTION] Boot rules,
// [SECTION] Story seed, [SECTION] Local-plane records
#include "save/demo.h"

#include <cmath>
#include <string>

#include "core/demo/site.h"
#include "save/save_doc.h"

namespace mirt::save {

// [SECTION] Worlds and markers

namespace {

// The marker object under `key`; nothing when absent or not an object.
const json::Object* marker(const Save& doc, std::string_view key) {
    const auto it = doc.cfg.extras.find(key);
    if (it == doc.cfg.extras.end()) return nullptr;
    return it->second.as_object();
}

// The marker's member as a non-negative integer.
std::optional<std::uint64_t> marker_u64(const Save& doc, std::string_view key, std::string_view member) {
    const json::Object* m = marker(doc, key);
    if (m == nullptr) return std::nullopt;
    const auto it = m->find(member);
    if (it == m->end()) return std::nullopt;
    return it->second.as_u64();
}

bool has_presence_marker(const Save& doc, std::string_view key) {
    return marker_u64(doc, key, "versie").has_value();
}

}  // namespace

const DemoWorld* demo_world_by_marker(std::string_view marker_key) {
    for (const DemoWorld& w : DEMO_WORLDS) {
        if (w.marker_key == marker_key) return &w;
    }
    return nullptr;
}

void write_demo_marker(Save& doc, const DemoWorld& world, json::Object extra) {
    extra.insert_or_assign(std::string(world.version_key), json::Value(world.version));
    doc.cfg.extras.insert_or_assign(std::string(world.marker_key), json::Value(std::move(extra)));
}

bool has_buitenpost_marker(const Save& doc) { return has_presence_marker(doc, "buitenpost"); }
bool has_companion_demo_marker(const Save& doc) { return has_presence_marker(doc, "companionDemo"); }
bool has_hangar_demo_marker(const Save& doc) { return has_presence_marker(doc, "hangarDemo"); }
bool has_orbital_demo_marker(const Save& doc) { return has_presence_marker(doc, "orbitalDemo"); }
bool has_rimeling_demo_marker(const Save& doc) { return has_presence_marker(doc, "rimelingDemo"); }
bool has_industrie_demo_marker(const Save& doc) { return has_presence_marker(doc, "industrieDemo"); }
bool has_sandbound_demo_marker(const Save& doc) { return has_presence_marker(doc, "sandboundDemo"); }
bool has_riderovir_marker(const Save& doc) { return doc.cfg.extras.contains("riderovir"); }

std::optional<std::uint64_t> orbital_demo_version(const Save& doc) {
    return marker_u64(doc, "orbitalDemo", "versie");
}
std::optional<std::uint64_t> industrie_demo_version(const Save& doc) {
    return marker_u64(doc, "industrieDemo", "versie");
}
std::optional<std::uint64_t> metropool_demo_version(const Save& doc) {
    return marker_u64(doc, "metropool", "versie");
}

std::optional<std::uint32_t> orbital_demo_prime(const Save& doc) {
    const std::optional<std::uint64_t> id = marker_u64(doc, "orbitalDemo", "prime");
    if (!id) return std::nullopt;
    return static_cast<std::uint32_t>(*id);
}

std::optional<std::array<double, 3>> hangar_demo_look(const Save& doc) {
    const json::Object* m = marker(doc, "hangarDemo");
    if (m == nullptr) return std::nullopt;
    const auto it = m->find("kijk");
    const json::Array* kijk = it != m->end() ? it->second.as_array() : nullptr;
    if (kijk == nullptr || kijk->size() < 3) return std::nullopt;
    std::array<double, 3> look{};
    for (std::size_t k = 0; k < look.size(); ++k) {
        const std::optional<double> v = (*kijk)[k].as_f64();
        if (!v || !std::isfinite(*v)) return std::nullopt;
        look[k] = *v;
    }
    if (!(std::sqrt(look[0] * look[0] + look[1] * look[1] + look[2] * look[2]) > 1e-6)) return std::nullopt;
    return look;
}

bool demo_document_empty(const Save& doc) {
    const SaveCfg& c = doc.cfg;
    return c.placedServices.empty() && c.zones.empty() && c.roads.empty() && c.placedBlueprints.empty() &&
           (!c.workforce || c.workforce->colonists.empty());
}

// [SECTION] Boot rules

namespace {

// Log prefixes of the presence-marker worlds and the word their refusal
// names the world by.
struct PresenceLog {
    std::string_view marker_key;
    std::string_view prefix;
    std::string_view noun;
};
constexpr std::array<PresenceLog, 5> PRESENCE_LOGS{{
    {"buitenpost", "buitenpost", "Buitenpost"},
    {"companionDemo", "companion-demo", "demo"},
    {"hangarDemo", "hangar-demo", "demo"},
    {"sandboundDemo", "sandbound-demo", "demo"},
    {"rimelingDemo", "rimeling-demo", "demo"},
}};

constexpr std::array<std::string_view, 8> START_ORDER{
    "buitenpost", "companionDemo", "sandboundDemo", "rimelingDemo",
    "hangarDemo", "orbitalDemo",   "riderovir",     "metropool",
};

bool contains(std::optional<std::string_view> value, std::string_view word) {
    return value && value->find(word) != std::string_view::npos;
}

bool empty_or_none(const Save* doc) { return doc == nullptr || demo_document_empty(*doc); }

DemoBootStep step(DemoBootAction action) { return DemoBootStep{action, {}, false}; }

}  // namespace

bool demo_switch_set(std::optional<std::string_view> value) {
    return value && !value->empty() && *value != "0";
}

DemoBootStep demo_boot_step(const DemoWorld& world, const Save* doc, const DemoRequest& request) {
    const bool asked = demo_switch_set(request.start_switch) || request.title;
    const std::string_view key = world.marker_key;
    if (key == "riderovir") {
        const bool marked = doc != nullptr && has_riderovir_marker(*doc);
        if (!asked && !marked) return step(DemoBootAction::None);
        if (marked) {
            const std::optional<std::uint64_t> v = marker_u64(*doc, key, world.version_key);
            return step(v == world.version ? DemoBootAction::Keep : DemoBootAction::Build);
        }
        if (empty_or_none(doc)) return step(DemoBootAction::Build);
        return DemoBootStep{DemoBootAction::Refuse, "Riderovir: ander gevuld potje blijft intact", false};
    }
    if (key == "orbitalDemo" || key == "industrieDemo" || key == "metropool") {
        const std::optional<std::uint64_t> version = doc == nullptr ? std::nullopt : marker_u64(*doc, key, "versie");
        const bool stale = version && *version != world.version;
        const bool industry = key == "industrieDemo";
        const bool switched = industry ? request.start_switch == "industrie" || request.start_switch == "industry"
                                       : asked;
        if (!switched && !stale) {
            if (industry && version) {
                return DemoBootStep{DemoBootAction::Keep, "industrie-demo: bestaand demo-potje", false};
            }
            return step(version ? DemoBootAction::Keep : DemoBootAction::None);
        }
        const bool generator = key == "metropool" && contains(request.start_switch, "generator");
        const DemoBootAction build = generator ? DemoBootAction::BuildGenerator : DemoBootAction::Build;
        if (empty_or_none(doc) || stale) return step(build);
        if (version) {
            const bool fresh = (key == "orbitalDemo" && contains(request.start_switch, "nieuw")) ||
                               (key == "metropool" && (contains(request.start_switch, "nieuw") || generator));
            if (industry || fresh) return step(build);
            return step(DemoBootAction::Keep);
        }
        if (industry) {
            return DemoBootStep{DemoBootAction::Refuse,
                                "industrie-demo: potje '" + doc->name +
                                    "' is niet leeg en geen demo — niets aangeraakt (start een nieuw potje met "
                                    "MIRT_DEMO=industrie)",
                                true};
        }
        return step(DemoBootAction::Refuse);
    }
    for (const PresenceLog& p : PRESENCE_LOGS) {
        if (p.marker_key != key) continue;
        const bool marked = doc != nullptr && has_presence_marker(*doc, key);
        if (!asked && !marked) return step(DemoBootAction::None);
        if (empty_or_none(doc) || marked) return step(DemoBootAction::Build);
        return DemoBootStep{DemoBootAction::Refuse,
                            std::string(p.prefix) + ": potje '" + doc->name + "' is niet leeg en geen " +
                                std::string(p.noun) + " — niets aangeraakt",
                            true};
    }
    return step(DemoBootAction::None);
}

const DemoWorld* demo_start_world(const std::function<std::optional<std::string>(std::string_view)>& env) {
    for (const std::string_view key : START_ORDER) {
        const DemoWorld* w = demo_world_by_marker(key);
        const std::optional<std::string> value = env(w->start_switch);
        if (demo_switch_set(value ? std::optional<std::string_view>(*value) : std::nullopt)) return w;
    }
    return nullptr;
}

// [SECTION] Story seed

StarterCompanion demo_starter_companion() { return StarterCompanion{"proto.beest.wolf", "Faro"}; }

json::Value demo_story_beats() { return json::Value(json::Array{"wake", "bomen", "sat-signaal"}); }

void seed_demo_story(Save& doc, bool energy_saber) {
    SaveCfg& c = doc.cfg;
    c.starterCompanion = demo_starter_companion();
    c.starterCompanionGranted = true;
    c.extras.insert_or_assign(std::string("storyBeats"), demo_story_beats());
    c.extras.insert_or_assign(std::string("spaceUnlocked"), json::Value(true));
    c.extras.insert_or_assign(std::string("satRepaired"), json::Value(true));
    if (energy_saber) {
        c.extras.insert_or_assign(std::string("energySaber"),
                                  json::Value(json::Object{{"version", 1}, {"unlocked", true}, {"equipped", true}}));
    } else {
        c.extras.erase("energySaber");
    }
}

// [SECTION] Local-plane records

PlacedService make_placed_service(const core::stadsgen::SurfaceFrame& frame, std::string_view id,
                                  std::string_view kind, double x, double y) {
    const core::stadsgen::DVec3 d = core::demo::local_to_dir(frame, x, y);
    PlacedService s;
    s.id = std::string(id);
    s.kind = std::string(kind);
    s.dir = {d.x, d.y, d.z};
    return s;
}

}  // namespace mirt::save
