// Demo worlds: marker probes, marker writing, the story seed, the empty-slot
// test, local-plane buildings and the moon crew's activity lines.
#include "save/demo.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>

#include "core/demo/site.h"
#include "save/crew_activity.h"
#include "save/save_doc.h"
#include "save/tests/support/record_helpers.h"

namespace mirt::save {
namespace {

// A document whose "cfg" holds `key` with the given JSON value.
Save with_extra(std::string_view key, std::string_view value) {
    Save doc;
    doc.cfg.extras.insert_or_assign(std::string(key), mirt::test::parsed(value));
    return doc;
}

TEST(DemoMarkers, PresenceNeedsANonNegativeIntegerVersie) {
    struct Case {
        std::string_view value;
        bool present;
    };
    const Case cases[] = {
        {R"({"versie": 1})", true},
        {R"({"versie": 0})", true},
        {R"({"versie": 7, "kijk": [1, 0, 0]})", true},
        {R"({"versie": 1.0})", false},
        {R"({"versie": -1})", false},
        {R"({"versie": "1"})", false},
        {R"({"versie": true})", false},
        {R"({"version": 1})", false},
        {R"([1])", false},
        {R"(1)", false},
    };
    using Probe = bool (*)(const Save&);
    const std::pair<std::string_view, Probe> probes[] = {
        {"buitenpost", has_buitenpost_marker},         {"companionDemo", has_companion_demo_marker},
        {"hangarDemo", has_hangar_demo_marker},        {"orbitalDemo", has_orbital_demo_marker},
        {"rimelingDemo", has_rimeling_demo_marker},    {"industrieDemo", has_industrie_demo_marker},
        {"sandboundDemo", has_sandbound_demo_marker},
    };
    for (const auto& [key, probe] : probes) {
        for (const Case& c : cases) EXPECT_EQ(probe(with_extra(key, c.value)), c.present) << key << " " << c.value;
        EXPECT_FALSE(probe(with_extra("other", R"({"versie": 1})"))) << key;
        // At the document root the marker is not seen.
        Save root;
        root.extras.insert_or_assign(std::string(key), mirt::test::parsed(R"({"versie": 1})"));
        EXPECT_FALSE(probe(root)) << key;
    }
    EXPECT_TRUE(has_riderovir_marker(with_extra("riderovir", "null")));
    EXPECT_FALSE(has_riderovir_marker(with_extra("riderovirr", R"({"version": 1})")));
}

TEST(DemoMarkers, VersionsPrimeAndLook) {
    EXPECT_EQ(metropool_demo_version(with_extra("metropool", R"({"versie": 13, "voorgedraaid": true})")), 13u);
    EXPECT_EQ(metropool_demo_version(with_extra("metropool", R"({"versie": 13.0})")), std::nullopt);
    EXPECT_EQ(orbital_demo_version(with_extra("orbitalDemo", R"({"versie": 2})")), 2u);
    EXPECT_EQ(industrie_demo_version(with_extra("industrieDemo", R"({"versie": -3})")), std::nullopt);
    EXPECT_EQ(orbital_demo_prime(with_extra("orbitalDemo", R"({"versie": 2, "prime": 4294967301})")), 5u);
    EXPECT_EQ(orbital_demo_prime(with_extra("orbitalDemo", R"({"versie": 2, "prime": 1.5})")), std::nullopt);

    struct Case {
        std::string_view marker;
        std::optional<std::array<double, 3>> look;
    };
    const Case cases[] = {
        {R"({"versie": 1, "kijk": [1, 2, 3, "x"]})", std::array<double, 3>{1.0, 2.0, 3.0}},
        {R"({"versie": 1, "kijk": [0.5, -2, 0]})", std::array<double, 3>{0.5, -2.0, 0.0}},
        {R"({"versie": 1, "kijk": [0, 0, 0]})", std::nullopt},
        {R"({"versie": 1, "kijk": [1e-7, 0, 0]})", std::nullopt},
        {R"({"versie": 1, "kijk": [1, "2", 3]})", std::nullopt},
        {R"({"versie": 1, "kijk": [1, null, 3]})", std::nullopt},
        {R"({"versie": 1, "kijk": [1, 2]})", std::nullopt},
        {R"({"versie": 1, "kijk": {"x": 1}})", std::nullopt},
        {R"({"versie": 1})", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(hangar_demo_look(with_extra("hangarDemo", c.marker)), c.look) << c.marker;
}

TEST(DemoMarkers, WrittenMarkersAreFoundAfterReadingBack) {
    for (const DemoWorld& w : DEMO_WORLDS) {
        Save doc;
        json::Object extra;
        if (w.marker_key == "orbitalDemo") extra.insert_or_assign(std::string("prime"), json::Value(7));
        write_demo_marker(doc, w, std::move(extra));
        const core::Result<Save> back = Save::read(doc.write_json());
        ASSERT_TRUE(back.ok()) << w.marker_key;
        EXPECT_EQ(demo_world_by_marker(w.marker_key), &w);
        if (w.marker_key == "riderovir") {
            EXPECT_TRUE(has_riderovir_marker(*back));
            EXPECT_EQ(json::to_string(back->cfg.extras.at("riderovir")), R"({"version":1})");
        }
    }
    Save doc;
    write_demo_marker(doc, *demo_world_by_marker("orbitalDemo"), json::Object{{"prime", 7}, {"twee", 8}});
    EXPECT_EQ(orbital_demo_version(doc), 2u);
    EXPECT_EQ(orbital_demo_prime(doc), 7u);
    write_demo_marker(doc, *demo_world_by_marker("metropool"), json::Object{{"voorgedraaid", true}});
    EXPECT_EQ(metropool_demo_version(doc), 13u);
    write_demo_marker(doc, *demo_world_by_marker("companionDemo"));
    EXPECT_EQ(json::to_string(doc.cfg.extras.at("companionDemo")), R"({"versie":1})");
    EXPECT_TRUE(has_companion_demo_marker(doc));
    EXPECT_FALSE(has_hangar_demo_marker(doc));
    EXPECT_EQ(demo_world_by_marker("nothing"), nullptr);
}

// A document named "Mijn stad" with a road (filled or not) and, when given,
// a marker under `key`.
Save slot(bool filled, std::string_view key = {}, std::string_view marker = {}) {
    Save doc = key.empty() ? Save{} : with_extra(key, marker);
    doc.name = "Mijn stad";
    if (filled) doc.cfg.roads.emplace_back();
    return doc;
}

TEST(DemoBoot, DecisionsByWorldDocumentAndRequest) {
    using A = DemoBootAction;
    const Save none_marker = slot(true);
    const Save empty = slot(false);
    struct Case {
        std::string_view world;
        std::optional<Save> doc;
        DemoRequest req;
        A action;
        std::string_view log = {};
    };
    const Case cases[] = {
        {"companionDemo", std::nullopt, {"1"}, A::Build},
        {"companionDemo", std::nullopt, {"0"}, A::None},
        {"companionDemo", std::nullopt, {""}, A::None},
        {"companionDemo", empty, {std::nullopt, true}, A::Build},
        {"companionDemo", none_marker, {"1"}, A::Refuse,
         "companion-demo: potje 'Mijn stad' is niet leeg en geen demo — niets aangeraakt"},
        {"companionDemo", slot(true, "companionDemo", R"({"versie": 1})"), {}, A::Build},
        {"companionDemo", slot(true, "companionDemo", R"({"versie": 1.0})"), {"1"}, A::Refuse,
         "companion-demo: potje 'Mijn stad' is niet leeg en geen demo — niets aangeraakt"},
        {"companionDemo", none_marker, {}, A::None},
        {"buitenpost", none_marker, {"yes"}, A::Refuse,
         "buitenpost: potje 'Mijn stad' is niet leeg en geen Buitenpost — niets aangeraakt"},
        {"rimelingDemo", none_marker, {"1"}, A::Refuse,
         "rimeling-demo: potje 'Mijn stad' is niet leeg en geen demo — niets aangeraakt"},
        {"orbitalDemo", slot(true, "orbitalDemo", R"({"versie": 2})"), {}, A::Keep},
        {"orbitalDemo", slot(true, "orbitalDemo", R"({"versie": 2})"), {"1"}, A::Keep},
        {"orbitalDemo", slot(true, "orbitalDemo", R"({"versie": 2})"), {"nieuw"}, A::Build},
        {"orbitalDemo", slot(true, "orbitalDemo", R"({"versie": 1})"), {}, A::Build},
        {"orbitalDemo", none_marker, {"1"}, A::Refuse},
        {"orbitalDemo", empty, {std::nullopt, true}, A::Build},
        {"industrieDemo", std::nullopt, {"industrie"}, A::Build},
        {"industrieDemo", std::nullopt, {"1"}, A::None},
        {"industrieDemo", none_marker, {"industry"}, A::Refuse,
         "industrie-demo: potje 'Mijn stad' is niet leeg en geen demo — niets aangeraakt (start een nieuw potje "
         "met MIRT_DEMO=industrie)"},
        {"industrieDemo", slot(true, "industrieDemo", R"({"versie": 1})"), {}, A::Keep,
         "industrie-demo: bestaand demo-potje"},
        {"industrieDemo", slot(true, "industrieDemo", R"({"versie": 1})"), {"industrie"}, A::Build},
        {"industrieDemo", slot(true, "industrieDemo", R"({"versie": 0})"), {}, A::Build},
        {"metropool", slot(true, "metropool", R"({"versie": 13})"), {"1"}, A::Keep},
        {"metropool", slot(true, "metropool", R"({"versie": 13})"), {}, A::Keep},
        {"metropool", slot(true, "metropool", R"({"versie": 13})"), {"nieuw"}, A::Build},
        {"metropool", slot(true, "metropool", R"({"versie": 13})"), {"generator"}, A::BuildGenerator},
        {"metropool", slot(true, "metropool", R"({"versie": 12})"), {}, A::Build},
        {"metropool", empty, {"1-generator"}, A::BuildGenerator},
        {"metropool", none_marker, {"1"}, A::Refuse},
        {"riderovir", slot(true, "riderovir", R"({"version": 1, "radius": 5000.0})"), {"1"}, A::Keep},
        {"riderovir", slot(true, "riderovir", R"({"version": 2})"), {}, A::Build},
        {"riderovir", slot(true, "riderovir", "null"), {}, A::Build},
        {"riderovir", none_marker, {"1"}, A::Refuse, "Riderovir: ander gevuld potje blijft intact"},
        {"riderovir", empty, {}, A::None},
        {"riderovir", empty, {"1"}, A::Build},
    };
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        const DemoBootStep got = demo_boot_step(*demo_world_by_marker(c.world), c.doc ? &*c.doc : nullptr, c.req);
        EXPECT_EQ(got.action, c.action) << k << " " << c.world;
        EXPECT_EQ(got.log, c.log) << k << " " << c.world;
        EXPECT_EQ(got.warning, got.action == A::Refuse && !got.log.empty() && c.world != "riderovir") << k;
    }
}

TEST(DemoBoot, FirstWorldThatBuildsWins) {
    // Companions and hangar both asked for on an empty slot: the companions
    // world is built, and the hangar step finds a filled document not its own.
    Save doc = slot(false);
    const DemoRequest asked{"1"};
    ASSERT_EQ(demo_boot_step(*demo_world_by_marker("companionDemo"), &doc, asked).action, DemoBootAction::Build);
    doc = Save{};
    doc.name = "Companions (combat demo)";
    doc.cfg.placedServices.push_back(PlacedService{.id = "svc1", .kind = "kazerne"});
    write_demo_marker(doc, *demo_world_by_marker("companionDemo"));
    const DemoBootStep hangar = demo_boot_step(*demo_world_by_marker("hangarDemo"), &doc, asked);
    EXPECT_EQ(hangar.action, DemoBootAction::Refuse);
    EXPECT_EQ(hangar.log, "hangar-demo: potje 'Companions (combat demo)' is niet leeg en geen demo — niets aangeraakt");

    const auto env = [](std::map<std::string, std::string, std::less<>> vars) {
        return [vars](std::string_view name) -> std::optional<std::string> {
            const auto it = vars.find(name);
            if (it == vars.end()) return std::nullopt;
            return it->second;
        };
    };
    EXPECT_EQ(demo_start_world(env({{"MIRT_METROPOOL", "1"}, {"MIRT_HANGAR_DEMO", "1"}})),
              demo_world_by_marker("hangarDemo"));
    EXPECT_EQ(demo_start_world(env({{"MIRT_ORBITAL", "0"}, {"MIRT_RIDEROVIR", "ja"}})),
              demo_world_by_marker("riderovir"));
    EXPECT_EQ(demo_start_world(env({{"MIRT_SANDBOUND_DEMO", "1"}, {"MIRT_RIMELING_DEMO", "1"}})),
              demo_world_by_marker("sandboundDemo"));
    EXPECT_EQ(demo_start_world(env({{"MIRT_DEMO", "industrie"}, {"MIRT_COMPANION_DEMO", ""}})), nullptr);
}

TEST(DemoStory, SeedSurvivesWritingAndReading) {
    for (const bool saber : {true, false}) {
        Save doc;
        doc.cfg.extras.insert_or_assign(std::string("energySaber"), json::Value(false));
        seed_demo_story(doc, saber);
        const std::string text = doc.write_json();
        const core::Result<Save> back = Save::read(text);
        ASSERT_TRUE(back.ok());
        const SaveCfg& c = back->cfg;
        EXPECT_EQ(c.starterCompanion, (StarterCompanion{"proto.beest.wolf", "Faro"}));
        EXPECT_EQ(c.starterCompanionGranted, true);
        EXPECT_NE(text.find(R"("starterCompanion":{"proto":"proto.beest.wolf","name":"Faro"})"), std::string::npos);
        EXPECT_EQ(json::to_string(c.extras.at("storyBeats")), R"(["wake","bomen","sat-signaal"])");
        EXPECT_EQ(c.extras.at("spaceUnlocked"), json::Value(true));
        EXPECT_EQ(c.extras.at("satRepaired"), json::Value(true));
        if (saber) {
            EXPECT_EQ(json::to_string(c.extras.at("energySaber")), R"({"equipped":true,"unlocked":true,"version":1})");
        } else {
            EXPECT_FALSE(c.extras.contains("energySaber"));
        }
    }
}

TEST(DemoDocument, EmptyUntilSomethingIsPlaced) {
    Save doc;
    EXPECT_TRUE(demo_document_empty(doc));
    doc.cfg.workforce = colony::Workforce{};
    seed_demo_story(doc, true);
    write_demo_marker(doc, DEMO_WORLDS[2]);
    EXPECT_TRUE(demo_document_empty(doc));
    Save road = doc;
    road.cfg.roads.emplace_back();
    EXPECT_FALSE(demo_document_empty(road));
    Save zone = doc;
    zone.cfg.zones.emplace_back();
    EXPECT_FALSE(demo_document_empty(zone));
    Save people = doc;
    people.cfg.workforce->colonists.emplace_back();
    EXPECT_FALSE(demo_document_empty(people));
}

TEST(DemoSite, PlacedServiceIsAFinishedBuildingAtTheLocalPoint) {
    const core::stadsgen::SurfaceFrame f = core::demo::demo_roda_frame(5000.0, 785);
    const PlacedService s = make_placed_service(f, "svc-kazerne-1", "kazerne", 120.0, -40.0);
    const core::stadsgen::DVec3 d = core::demo::local_to_dir(f, 120.0, -40.0);
    EXPECT_EQ(s.id, "svc-kazerne-1");
    EXPECT_EQ(s.kind, "kazerne");
    EXPECT_EQ(s.dir, (Vec3{d.x, d.y, d.z}));
    EXPECT_EQ(s.yaw, 0.0);
    EXPECT_FALSE(s.floors.has_value());
    EXPECT_FALSE(s.bouw.has_value());
}

TEST(CrewActivity, LinesByState) {
    const std::vector<Gebouw> base{
        {.id = 3, .soort = core::maan::MaanGebouwSoort::Habitat},
        {.id = 4, .soort = static_cast<core::maan::MaanGebouwSoort>(7)},
        {.id = 3, .soort = core::maan::MaanGebouwSoort::IceDrill},
        {.id = 5, .soort = core::maan::MaanGebouwSoort::SunField},
    };
    struct Case {
        CrewStaat::Kind state;
        std::optional<std::uint32_t> huis, werk;
        std::string_view text;
    };
    const Case cases[] = {
        {CrewStaat::Uitstappen, 3, 5, "just landed"},
        {CrewStaat::NaarHuis, 3, 5, "walking to Lunar Habitat"},
        {CrewStaat::NaarHuis, 9, 5, "walking to the base"},
        {CrewStaat::Rust, std::nullopt, 5, "resting in the base"},
        {CrewStaat::NaarWerk, 3, 5, "walking to Sun Field"},
        {CrewStaat::Werkt, 3, 4, "working at Landing Pad"},
        {CrewStaat::Werkt, 3, std::nullopt, "working at the base"},
        {CrewStaat::NaarPad, 3, 5, "heading to the shuttle"},
    };
    for (const Case& c : cases) {
        Crewlid m;
        m.staat = c.state;
        m.huis = c.huis;
        m.werk = c.werk;
        EXPECT_EQ(activity_text(m, base), c.text);
    }
}

}  // namespace
}  // namespace mirt::save
