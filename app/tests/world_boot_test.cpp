// The world boot's stages without a GPU: the template world through the
// "default" slot, an empty asset folder, and the stage helpers (kit models,
// procedural prototypes, publishing loaders, ready-made world requests).

#include "app/boot/boot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/boot/nature_loaders.h"
#include "app/boot/proto_models.h"
#include "app/boot/world_requests.h"
#include "app/storage.h"
#include "app/tests/support/fixtures.h"
#include "app/tests/support/log_setup.h"
#include "app/tests/support/glb_writer.h"
#include "core/base/log.h"
#include "core/base/text.h"

namespace boot = mirt::app::boot;
namespace json = mirt::save::json;
using mirt::test::capture_stderr;
using mirt::test::EnvScope;
using mirt::test::TempDir;

namespace {

using mirt::test::ensure_logger;

// [SECTION] Helpers --------------------------------------------------------------------

// The template world the build generates beside the executables.
std::filesystem::path template_dir() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "assets";
}

struct RecordingScreen final : boot::StageScreen {
    std::vector<std::pair<std::string, float>> calls;
    int photographs = 0;
    void set_stage(std::string_view text, float progress) override {
        calls.emplace_back(std::string(text), progress);
    }
    void load_photograph() override { ++photographs; }
};

// The position of `line` in `log`, failing the test when absent.
std::size_t find_line(const std::string& log, std::string_view line) {
    const std::size_t at = log.find(line);
    EXPECT_NE(at, std::string::npos) << "missing: " << line << "\n" << log;
    return at;
}

json::Value parse(std::string_view text) { return json::read(text).value(); }

// Environment the ready-made world tests must not inherit.
constexpr const char* WORLD_SWITCHES[] = {"MIRT_DEMO",         "MIRT_METROPOOL",   "MIRT_ORBITAL",
                                          "MIRT_RIDEROVIR",    "MIRT_BUITENPOST",  "MIRT_COMPANION_DEMO",
                                          "MIRT_HANGAR_DEMO",  "MIRT_SANDBOUND_DEMO", "MIRT_RIMELING_DEMO"};

// The stages over the assets folder `assets` with the save taken from it.
struct BootRun {
    RecordingScreen screen;
    boot::BootedWorld world;
    std::string log;
};

std::unique_ptr<BootRun> boot_from_assets(const std::filesystem::path& assets) {
    const EnvScope env(WORLD_SWITCHES, {{"MIRT_ASSETS", assets.c_str()}, {"MIRT_DEMO", "1"}});
    auto run = std::make_unique<BootRun>();
    run->log = capture_stderr([&] { boot::run_world_stages(run->screen, run->world); });
    return run;
}

// [SECTION] Whole boot -------------------------------------------------------------------

TEST(WorldBoot, TemplateWorldThroughTheDefaultSlot) {
    ensure_logger();
    ASSERT_TRUE(std::filesystem::exists(template_dir() / "save.json")) << template_dir();
    const TempDir data("mirt-world-boot");
    const EnvScope env(WORLD_SWITCHES, {{"MIRT_ASSETS", template_dir().c_str()}});
    ASSERT_TRUE(mirt::app::storage::open_slot(mirt::app::storage::DataDir(data.path()), "default", std::nullopt,
                                              false)
                    .ok());

    RecordingScreen screen;
    boot::BootedWorld world;
    const std::string log = capture_stderr([&] { boot::run_world_stages(screen, world); });

    // The generated player model with its rig.
    ASSERT_TRUE(world.player_model);
    EXPECT_TRUE(world.player_model->skeleton);
    EXPECT_TRUE(world.player_model->skinned);
    ASSERT_TRUE(world.placements);
    EXPECT_EQ(world.prototypes.size(), world.placements->protos.size());
    ASSERT_TRUE(world.planet);
    ASSERT_TRUE(world.wildlife);
    ASSERT_TRUE(world.save);
    EXPECT_FALSE(world.save_problem);
    ASSERT_TRUE(world.city);
    // An empty save without a metropolis request: the city kit is on in both.
    EXPECT_EQ(world.save->extras.at("stadskit"), json::Value(true));
    EXPECT_EQ(world.city->extra.at("stadskit"), json::Value(true));

    // The boot's own lines, in stage order.
    const std::string_view lines[] = {
        " INFO  mirt_app::asset] asset mirt.glb: ",
        " INFO  mirt_app::npc_model] npc: 0/5 figuren geladen (rest primitieven)\n",
        " WARN  mirt_app::app::boot] proto proto.boom: asset niet gevonden: protos/proto.boom.glb",
        " INFO  mirt_app::app::boot] prototypes: 0/10 geladen, ",
        " INFO  mirt_app::app::boot] terrein: R=",
        " WARN  mirt_app::app::boot] proto.beest.hert: asset niet gevonden: protos/proto.beest.hert.glb",
        " INFO  mirt_app::app::boot] stad: potje '",
        " INFO  mirt_app::app::boot] gezichten: 0 figuren ()\n",
        " WARN  mirt_app::cliff_scene] geen cliff-faces.bin (asset niet gevonden: cliff-faces.bin",
    };
    std::size_t last = 0;
    for (std::string_view line : lines) {
        const std::size_t at = find_line(log, line);
        if (at == std::string::npos) continue;
        EXPECT_GE(at, last) << "out of order: " << line;
        last = at;
    }
    // The template planet: radius, resolution, sea level and lakes as read.
    const std::string terrain = "terrein: R=" + mirt::core::text::plain(world.planet->radius()) +
                                " seg=" + std::to_string(world.planet->resolution()) + " zee=" +
                                (world.planet->sea_level() ? "Some(" + mirt::core::text::debug(*world.planet->sea_level()) + ")"
                                                           : std::string("None")) +
                                " meren=" + std::to_string(world.planet->features.size()) + "\n";
    find_line(log, terrain);

    // Stage texts from the first to the last, progress never falling, 1.0 last.
    ASSERT_FALSE(screen.calls.empty());
    EXPECT_EQ(screen.photographs, 1);
    EXPECT_EQ(screen.calls.front(), std::make_pair(std::string("WAKING MIRT AND DEZO"), 0.02f));
    EXPECT_EQ(screen.calls.back(), std::make_pair(std::string("PLACING THE WORLD"), 1.0f));
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < screen.calls.size(); ++i) {
        if (i > 0) {
            EXPECT_GE(screen.calls[i].second, screen.calls[i - 1].second) << i;
        }
        if (texts.empty() || texts.back() != screen.calls[i].first) texts.push_back(screen.calls[i].first);
    }
    const std::vector<std::string> stages = {"WAKING MIRT AND DEZO", "LOADING NATURE", "SHAPING THE PLANET",
                                             "WAKING THE WILDLIFE",  "OPENING SAVE",   "BUILDING THE RODA",
                                             "FINAL TOUCHES",        "PLACING THE WORLD"};
    EXPECT_EQ(texts, stages);
    // One step per prototype and per wildlife entry.
    const auto count = [&](std::string_view text) {
        return std::count_if(screen.calls.begin(), screen.calls.end(), [&](const auto& c) { return c.first == text; });
    };
    EXPECT_EQ(count("LOADING NATURE"), 1 + static_cast<long>(world.placements->protos.size()));
    EXPECT_EQ(count("WAKING THE WILDLIFE"), 1 + static_cast<long>(world.wildlife->wildlife.size()));
}

TEST(WorldBoot, EmptyAssetFolderLeavesEveryMemberEmpty) {
    ensure_logger();
    const TempDir empty("mirt-empty-assets");
    // The save comes from the (empty) assets, whether or not a slot is open.
    const std::unique_ptr<BootRun> run = boot_from_assets(empty.path());
    const boot::BootedWorld& world = run->world;
    const std::string& log = run->log;
    EXPECT_FALSE(world.player_model);
    EXPECT_FALSE(world.companion_model);
    EXPECT_FALSE(world.placements);
    EXPECT_TRUE(world.prototypes.empty());
    EXPECT_FALSE(world.planet);
    EXPECT_FALSE(world.wildlife);
    EXPECT_TRUE(world.wildlife_models.empty());
    EXPECT_FALSE(world.save);
    ASSERT_TRUE(world.save_problem);
    EXPECT_TRUE(world.save_problem->starts_with("save: asset niet gevonden: save.json (gezocht: "))
        << *world.save_problem;
    EXPECT_FALSE(world.city);
    EXPECT_TRUE(world.kit_models.empty());
    EXPECT_TRUE(world.faces.empty());
    EXPECT_TRUE(world.veyl_models.empty());
    EXPECT_FALSE(world.herbs);
    EXPECT_FALSE(world.cliff_faces);
    for (std::string_view line : {
             " WARN  mirt_app::app::boot] geen placements.json (asset niet gevonden: placements.json",
             " WARN  mirt_app::app::boot] geen planet-terrain.bin (asset niet gevonden: planet-terrain.bin",
             " WARN  mirt_app::app::boot] geen wildlife.json (asset niet gevonden: wildlife.json",
             " WARN  mirt_app::app::boot] geen potje (asset niet gevonden: save.json (gezocht: ",
             " WARN  mirt_app::app::boot] geen roda.json (asset niet gevonden: roda.json",
             " ERROR mirt_app::app::boot] kruiden-assets: asset niet gevonden: herbs.json",
             " WARN  mirt_app::app::boot] veyl vesk: asset niet gevonden: veyl/vesk.glb",
         }) {
        find_line(log, line);
    }
    EXPECT_EQ(log.find("prototypes:"), std::string::npos);
    EXPECT_EQ(log.find("stad: potje"), std::string::npos);
    // Without items the long stages show only their start value.
    const std::vector<std::pair<std::string, float>> expected = {
        {"WAKING MIRT AND DEZO", 0.02f}, {"WAKING MIRT AND DEZO", 0.02f}, {"LOADING NATURE", 0.08f},
        {"SHAPING THE PLANET", 0.48f},   {"WAKING THE WILDLIFE", 0.54f},  {"OPENING SAVE", 0.66f},
        {"BUILDING THE RODA", 0.70f},    {"FINAL TOUCHES", 0.92f},        {"PLACING THE WORLD", 1.0f},
    };
    EXPECT_EQ(run->screen.calls, expected);
}

TEST(WorldBoot, BrokenFilesAreLoggedAndLeaveTheirMemberEmpty) {
    ensure_logger();
    const TempDir assets("mirt-broken-assets");
    mirt::test::write_file(assets.path() / "placements.json", "{\"protos\": 3}");
    mirt::test::write_file(assets.path() / "planet-terrain.bin", "MCT9");
    mirt::test::write_file(assets.path() / "wildlife.json", "[");
    mirt::test::write_file(assets.path() / "roda.json", "{\"gridCell\": \"x\"}");
    mirt::test::write_file(assets.path() / "save.json", "{}");
    const std::unique_ptr<BootRun> run = boot_from_assets(assets.path());
    const boot::BootedWorld& world = run->world;
    const std::string& log = run->log;
    EXPECT_FALSE(world.placements);
    EXPECT_FALSE(world.planet);
    EXPECT_FALSE(world.wildlife);
    EXPECT_TRUE(world.save);  // "save.json" from the assets under MIRT_DEMO=1
    EXPECT_FALSE(world.city);
    ASSERT_TRUE(world.save_problem);
    EXPECT_TRUE(world.save_problem->starts_with("roda.json: ")) << *world.save_problem;
    EXPECT_FALSE(world.save_problem->starts_with("roda.json: roda.json: "));
    find_line(log, " ERROR mirt_app::app::boot] placements.json: ");
    find_line(log, " ERROR mirt_app::app::boot] planet-terrain.bin: ");
    find_line(log, " ERROR mirt_app::app::boot] wildlife.json: ");
    find_line(log, " ERROR mirt_app::app::boot] roda.json: ");
}

// [SECTION] Kit models ---------------------------------------------------------------------

TEST(WorldBoot, KitPrototypesLoadGenerateOrWarn) {
    ensure_logger();
    const TempDir assets("mirt-kit-assets");
    mirt::test::GlbWriter w;
    w.node({{"mesh", mirt::test::triangle_mesh(w)}});
    const std::vector<std::uint8_t> glb = w.bytes();
    mirt::test::write_file(assets.path() / "protos/proto.hut.glb", {reinterpret_cast<const char*>(glb.data()), glb.size()});
    mirt::test::write_file(assets.path() / "stadskit-future-v1/protos/proto.future-toren.glb",
                           {reinterpret_cast<const char*>(glb.data()), glb.size()});
    const EnvScope env("MIRT_ASSETS", assets.path().c_str());
    RecordingScreen screen;
    boot::ModelMap models;
    const std::string log = capture_stderr([&] {
        boot::load_kit_protos(screen, {"proto.cellbank", "proto.weg", "proto.future-toren", "proto.hut"}, models);
    });
    ASSERT_EQ(models.size(), 3u);
    EXPECT_TRUE(models.contains("proto.cellbank"));
    EXPECT_FALSE(models.at("proto.future-toren").nested);
    EXPECT_EQ(models.at("proto.hut").mesh.vertices.size(), 3u);
    find_line(log, " WARN  mirt_app::app::boot] stads-proto proto.weg: asset niet gevonden: protos/proto.weg.glb");
    find_line(log, " WARN  mirt_app::app::boot] LOD1 proto.future-toren: asset niet gevonden: ");
    find_line(log, "; volledige geometrie blijft beschikbaar\n");
    ASSERT_EQ(screen.calls.size(), 4u);
    EXPECT_FLOAT_EQ(screen.calls[2].second, 0.72f + 0.18f * 2.0f / 4.0f);
}

// [SECTION] Procedural prototypes ------------------------------------------------------------

TEST(ProceduralProtos, OnlyExactNamesHaveAModel) {
    for (const char* name : {"proto.cellbank ", "Proto.cellbank", "proto.cellbankk", "park", "",
                             "proto.rioolzuiveringx"}) {
        EXPECT_FALSE(boot::procedural_proto_model(name)) << name;
    }
    const std::optional<mirt::app::GltfModel> a = boot::procedural_proto_model("proto.rioolzuivering");
    const std::optional<mirt::app::GltfModel> b = boot::procedural_proto_model("proto.rioolzuivering");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->mesh.indices, b->mesh.indices);
    EXPECT_TRUE(a->textured.empty());
    EXPECT_FALSE(a->skeleton);
}

TEST(ProceduralProtos, CellBankVertexCountAndHeights) {
    const mirt::core::MeshData box = mirt::core::box_mesh(1, 1, 1, {1, 1, 1});
    const mirt::core::MeshData mesh = boot::cell_bank_mesh();
    EXPECT_EQ(mesh.vertices.size(), box.vertices.size() + 8 * (4 * 40 + 2 * 33) + 3 * box.vertices.size());
    float top = 0.0f;
    for (const auto& v : mesh.vertices) top = std::fmax(top, v.pos[1]);
    EXPECT_NEAR(top, 2.53f, 1e-5f);  // the cap tops
}

TEST(ProceduralProtos, DiscFacesUpAndSmallTankWater) {
    const mirt::core::MeshData disc = boot::flat_disc_mesh(1.35f, 1.12f, {1, 1, 1});
    ASSERT_EQ(disc.vertices.size(), 33u);
    const auto& v = disc.vertices;
    const std::uint32_t a = disc.indices[0], b = disc.indices[1], c = disc.indices[2];
    const float ux = v[b].pos[0] - v[a].pos[0], uz = v[b].pos[2] - v[a].pos[2];
    const float wx = v[c].pos[0] - v[a].pos[0], wz = v[c].pos[2] - v[a].pos[2];
    EXPECT_GT(uz * wx - ux * wz, 0.0f);  // (b - a) × (c - a) points up
    EXPECT_NEAR(v[1].pos[0], 1.35f, 1e-6f);
}

// [SECTION] Publishing loaders ---------------------------------------------------------------

TEST(StationLights, ColoursRadiiAndSkippedLights) {
    const json::Value doc = parse(R"({"lichten": [
        {"pos": [1, 2, 3], "kleur": "#ffcc00", "straal": 3, "bereik": 9},
        {"pos": [0, 0], "kleur": "#ffffff"},
        {"pos": [0, 0, 0], "kleur": "##ff00ff00", "bereik": 9, "sterkte": 5},
        {"pos": [0, 0, 0], "kleur": "+ffcc00", "straal": "x", "bereik": 9},
        {"pos": [0, 0, 0], "kleur": "zz"},
        {"pos": [0, 0, 0], "kleur": [1, 0.5, 0.25]},
        {"pos": [0, 0, 0], "kleur": [1, 0.5]}]})");
    const std::vector<boot::StationLight> l = boot::read_station_lights(doc);
    ASSERT_EQ(l.size(), 6u);
    EXPECT_FLOAT_EQ(l[0].g, 0.8f);
    EXPECT_EQ(l[0].radius, 3.0f);
    EXPECT_EQ(l[1].r, 0.0f);
    EXPECT_EQ(l[1].g, 1.0f);
    EXPECT_EQ(l[1].radius, 9.0f);
    EXPECT_EQ(l[1].strength, 5.0f);
    EXPECT_FLOAT_EQ(l[2].g, 0.8f);
    EXPECT_EQ(l[2].radius, 7.0f);
    EXPECT_EQ(l[3].r, 0.75f);
    EXPECT_EQ(l[4].b, 0.25f);
    EXPECT_EQ(l[5].b, 1.0f);
    EXPECT_EQ(l[5].strength, 2.0f);
    EXPECT_TRUE(boot::read_station_lights(parse(R"({"lichten": 3})")).empty());
}

TEST(FloraLook, HexColoursCrownsAndTints) {
    const std::optional<boot::LinearRgb> fff = boot::parse_srgb_hex("#fff");
    ASSERT_TRUE(fff);
    EXPECT_EQ((*fff)[0], 0.0f);
    EXPECT_NEAR((*fff)[1], 0.0047770f, 1e-6f);  // 15 / 255 through the sRGB curve
    EXPECT_EQ((*fff)[2], 1.0f);
    EXPECT_FALSE(boot::parse_srgb_hex("+"));
    EXPECT_FALSE(boot::parse_srgb_hex("1ffffffff"));
    const boot::FloraLook look = boot::read_flora_look(parse(
        R"({"kroon_srgb": ["#102030", "#ffffff"], "tint_per_A": [[0.5, [1, 0.9]], [0.5, [1, 0.9, 0.8]]]})"));
    EXPECT_TRUE(look.crown);
    ASSERT_EQ(look.tints.size(), 1u);
    EXPECT_FLOAT_EQ(look.tints[0][3], 0.8f);
    EXPECT_FALSE(boot::read_flora_look(parse(R"({"kroon_srgb": ["#102030"]})")).crown);
}

TEST(SandstoneShape, KindsAndBounds) {
    struct Case {
        const char* text;
        bool ok;
    };
    const Case cases[] = {
        {R"({"kind": "toren", "bounds_min": [0, 0, 0], "bounds_max": [1, 2, 3], "core_radius_m": 2})", true},
        {R"({"kind": "Toren", "bounds_min": [0, 0, 0], "bounds_max": [1, 2, 3], "core_radius_m": 2})", false},
        {R"({"kind": "puin", "bounds_min": [0, 0], "bounds_max": [1, 2, 3], "core_radius_m": 2})", false},
        {R"({"kind": "vin", "bounds_min": [0, 0, 0, 9], "bounds_max": [1, "2", 3], "core_radius_m": 2})", false},
        {R"({"kind": "rug", "bounds_min": [0, 0, 0, 9], "bounds_max": [1, 2, 3], "core_radius_m": 2.5})", true},
    };
    for (const Case& c : cases) EXPECT_EQ(boot::SandstoneShape::from_json(parse(c.text)).has_value(), c.ok) << c.text;
}

TEST(NpcFigure, NeedsASkinnedModel) {
    mirt::test::GlbWriter w;
    w.node({{"mesh", mirt::test::triangle_mesh(w)}});
    const mirt::core::Result<boot::NpcFigure> figure = boot::NpcFigure::from_glb("zavud", w.bytes(), std::nullopt);
    ASSERT_FALSE(figure.ok());
    EXPECT_EQ(figure.error(), "zavud: geen skin/rig");
}

// [SECTION] Ready-made world requests --------------------------------------------------------

TEST(WorldRequests, SwitchValuesAndContainsTests) {
    struct Case {
        const char* orbital;
        const char* metropool;
        bool orbital_on, orbital_fresh, metro_on, metro_generator;
    };
    const Case cases[] = {
        {"nieuw", "generator", true, true, true, true},
        {"0", "", false, false, false, false},
        {"1", "x-generator-y", true, false, true, true},
        {"\xff", "1", false, false, true, false},
    };
    for (const Case& c : cases) {
        const EnvScope env({{"MIRT_ORBITAL", c.orbital}, {"MIRT_METROPOOL", c.metropool}});
        EXPECT_EQ(boot::orbital_requested(), c.orbital_on) << c.orbital;
        EXPECT_EQ(boot::orbital_fresh_requested(), c.orbital_fresh) << c.orbital;
        EXPECT_EQ(boot::metropool_requested(), c.metro_on) << c.metropool;
        EXPECT_EQ(boot::metropool_generator_requested(), c.metro_generator) << c.metropool;
    }
    const EnvScope none(WORLD_SWITCHES, {});
    boot::set_title_request(boot::ReadyWorld::Hangar, true);
    EXPECT_TRUE(boot::take_request(boot::ReadyWorld::Hangar, "MIRT_HANGAR_DEMO"));
    EXPECT_FALSE(boot::title_request(boot::ReadyWorld::Hangar));
    EXPECT_FALSE(boot::take_request(boot::ReadyWorld::Hangar, "MIRT_HANGAR_DEMO"));
}

TEST(WorldRequests, EmptySavesAndMetropoolAcceptance) {
    const EnvScope none(WORLD_SWITCHES, {});
    mirt::save::Save s;
    EXPECT_TRUE(boot::is_empty_save(s));
    s.cfg.workforce.emplace();
    EXPECT_TRUE(boot::is_empty_save(s));
    s.cfg.roads.emplace_back();
    EXPECT_FALSE(boot::is_empty_save(s));
    EXPECT_FALSE(boot::accepts_metropool(s));
    s.extras["metropool"] = parse(R"({"versie": 12})");
    EXPECT_TRUE(boot::accepts_metropool(s));
    s.extras["metropool"] = parse(R"({"versie": 13, "voorgedraaid": true})");
    EXPECT_FALSE(boot::accepts_metropool(s));
    const EnvScope fresh("MIRT_METROPOOL", "nieuw");
    EXPECT_TRUE(boot::accepts_metropool(s));
}

TEST(WorldRequests, PrerunRunsFourDaysAndOnToSevenOClock) {
    // A day of 120 s at 06:00 runs four days and one hour.
    EXPECT_NEAR(boot::prerun_duration(120.0, 30.0), 4 * 120.0 + 5.0, 1e-9);
    // Day length below 1 counts as 1; a clock an hour before zero is 23:00.
    EXPECT_NEAR(boot::prerun_duration(0.5, -1.0 / 24.0), 4.0 + 8.0 / 24.0, 1e-9);
    EXPECT_NEAR(boot::prerun_duration(24.0, std::nullopt), 4 * 24.0 + 7.0, 1e-9);
}

TEST(WorldRequests, TreePositionsFollowTheTreeProtos) {
    mirt::save::PlacementsFileJson p;
    p.protos = {"proto.boom", "proto.wrak", "proto.den"};
    p.tree_protos = {"proto.den", "proto.boom"};
    p.items = {{2.9, 1, 2, 3, 0}, {1, 4, 5, 6, 0}, {7, 0, 0, 0, 0}, {-3, 7, 8, 9, 0}};
    const std::vector<std::array<double, 3>> trees = boot::tree_positions(&p);
    ASSERT_EQ(trees.size(), 2u);
    EXPECT_EQ(trees[0], (std::array<double, 3>{1, 2, 3}));
    EXPECT_EQ(trees[1], (std::array<double, 3>{7, 8, 9}));
    EXPECT_TRUE(boot::tree_positions(nullptr).empty());
}

}  // namespace

namespace {

// [SECTION] Ready-made world steps -------------------------------------------------------------

// A builder that makes a world with one road, marked under `marker`.
boot::WorldBuilder fake_builder(const char* marker, int* calls) {
    return [marker, calls](const boot::WorldParams& params, const mirt::save::RodaConfig&) {
        ++*calls;
        EXPECT_TRUE(params.planet);
        boot::BuiltWorld out;
        out.save.name = std::string("built ") + marker;
        out.save.projectId = "fresh";
        out.save.cfg.roads.emplace_back();
        out.save.extras[marker] = parse(R"({"versie": 1})");
        out.warnings = {"let op"};
        return out;
    };
}

std::shared_ptr<mirt::core::Planet> tiny_planet() {
    const std::size_t v = 6 * 2 * 2;
    return std::make_shared<mirt::core::Planet>(1, 1000.0, std::nullopt, std::vector<float>(v, 0.0f),
                                                std::vector<mirt::core::PlanetBiome>(v), std::vector<std::uint8_t>{});
}

TEST(ReadyWorlds, FirstRequestedWorldIsBuiltAndALaterOneRefuses) {
    ensure_logger();
    const EnvScope env(WORLD_SWITCHES, {{"MIRT_BUITENPOST", "1"}, {"MIRT_HANGAR_DEMO", "1"}});
    int outposts = 0;
    int hangars = 0;
    boot::ReadyWorldBuilders builders;
    builders.buitenpost = fake_builder("buitenpost", &outposts);
    builders.hangar = fake_builder("hangarDemo", &hangars);
    std::optional<mirt::save::Save> save = mirt::save::Save{};
    save->name = "leeg";
    save->projectId = "p1";
    std::optional<mirt::save::RodaConfig> city = mirt::save::RodaConfig{};
    std::shared_ptr<mirt::core::Planet> planet = tiny_planet();
    const std::string log = capture_stderr([&] { boot::run_ready_world_steps(save, city, planet, builders); });
    EXPECT_EQ(outposts, 1);
    EXPECT_EQ(hangars, 0);
    ASSERT_TRUE(save);
    EXPECT_EQ(save->name, "built buitenpost");
    EXPECT_EQ(save->projectId, std::optional<std::string>("p1"));  // the slot's identity carries over
    find_line(log, " WARN  mirt_app::app::buitenpost] buitenpost: let op\n");
    find_line(log, " INFO  mirt_app::app::buitenpost] buitenpost: gebouwd in ");
    find_line(log, " WARN  mirt_app::app::hangar_demo] hangar-demo: potje 'built buitenpost' is niet leeg en geen "
                   "demo — niets aangeraakt\n");
}

TEST(ReadyWorlds, NothingWithoutPlanetOrCityAndTitleFlagsAreCleared) {
    ensure_logger();
    const EnvScope env(WORLD_SWITCHES, {});
    int built = 0;
    boot::ReadyWorldBuilders builders;
    builders.companion = fake_builder("companionDemo", &built);
    boot::set_title_request(boot::ReadyWorld::Companion, true);
    std::optional<mirt::save::Save> save;
    std::optional<mirt::save::RodaConfig> city = mirt::save::RodaConfig{};
    std::shared_ptr<mirt::core::Planet> planet;
    const std::string log = capture_stderr([&] { boot::run_ready_world_steps(save, city, planet, builders); });
    EXPECT_EQ(built, 0);
    EXPECT_FALSE(save);
    EXPECT_FALSE(boot::title_request(boot::ReadyWorld::Companion));
    EXPECT_EQ(log, "");
}

TEST(ReadyWorlds, MarkedCompanionSaveIsRebuiltWithoutASwitch) {
    ensure_logger();
    const EnvScope env(WORLD_SWITCHES, {});
    int built = 0;
    boot::ReadyWorldBuilders builders;
    builders.companion = fake_builder("companionDemo", &built);
    std::optional<mirt::save::Save> save = mirt::save::Save{};
    save->cfg.zones.emplace_back();
    save->extras["companionDemo"] = parse(R"({"versie": 1})");
    save->slotId = "s9";
    std::optional<mirt::save::RodaConfig> city = mirt::save::RodaConfig{};
    std::shared_ptr<mirt::core::Planet> planet = tiny_planet();
    (void)capture_stderr([&] { boot::run_ready_world_steps(save, city, planet, builders); });
    EXPECT_EQ(built, 1);
    EXPECT_EQ(save->slotId, std::optional<std::string>("s9"));
    EXPECT_EQ(save->projectId, std::nullopt);
}

TEST(ReadyWorlds, MetropoolRefusesAForeignSaveWithContent) {
    ensure_logger();
    const EnvScope env(WORLD_SWITCHES, {{"MIRT_METROPOOL", "1"}});
    int built = 0;
    boot::ReadyWorldBuilders builders;
    builders.metropool_demo = fake_builder("metropool", &built);
    std::optional<mirt::save::Save> save = mirt::save::Save{};
    save->name = "mijn stad";
    save->cfg.placedServices.emplace_back().id = "svc1";
    const std::optional<mirt::save::RodaConfig> city = mirt::save::RodaConfig{};
    const std::string log = capture_stderr(
        [&] { boot::run_metropool_step(save, city, tiny_planet(), nullptr, builders); });
    EXPECT_EQ(built, 0);
    find_line(log, " WARN  mirt_app::app::metropool] metropool: potje 'mijn stad' is niet leeg en geen Metropool — "
                   "niets aangeraakt\n");
}

TEST(ReadyWorlds, MetropoolPrerunSkippedWithoutAColony) {
    ensure_logger();
    const EnvScope env(WORLD_SWITCHES, {});
    boot::ReadyWorldBuilders builders;
    std::optional<mirt::save::Save> save = mirt::save::Save{};
    save->extras["metropool"] = parse(R"({"versie": 13, "voorgedraaid": false})");
    const std::string line =
        " WARN  mirt_app::metropool_voordraai] metropool: geen kolonie te bouwen — voordraai overgeslagen\n";
    // The city file has no colony configuration: no colony, no pre-run.
    std::optional<mirt::save::RodaConfig> city = mirt::save::RodaConfig{};
    std::string log = capture_stderr([&] { boot::run_metropool_step(save, city, tiny_planet(), nullptr, builders); });
    find_line(log, line);
    // With one, the colony builds and nothing is reported.
    city->extra["economy"] = parse(R"({"resources": []})");
    log = capture_stderr([&] { boot::run_metropool_step(save, city, tiny_planet(), nullptr, builders); });
    EXPECT_EQ(log.find("voordraai overgeslagen"), std::string::npos) << log;
}

// [SECTION] Publishing loaders through the assets -----------------------------------------------

std::string as_string(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// A GLB of one untextured triangle, as file bytes.
std::string triangle_glb() {
    mirt::test::GlbWriter w;
    w.node({{"mesh", mirt::test::triangle_mesh(w)}});
    return as_string(w.bytes());
}

// Writes `bytes` to `path` below the folder `dir`.
void put_file(const TempDir& dir, const char* path, const std::string& bytes) {
    mirt::test::write_file(dir.path() / path, bytes);
}

TEST(PublishingLoaders, NpcFloraAndStationFromTheAssets) {
    ensure_logger();
    const TempDir assets("mirt-loader-assets");
    const auto put = [&](const char* path, const std::string& bytes) { put_file(assets, path, bytes); };
    // A skinned figure for "bonk", an unskinned one for "zavud".
    mirt::test::GlbWriter plain;
    plain.node({{"mesh", mirt::test::triangle_mesh(plain)}});
    mirt::test::GlbWriter skinned;
    const int mesh = mirt::test::triangle_mesh(skinned);
    skinned.doc["skins"] = nlohmann::json::array({{{"joints", {1}}}});
    skinned.node({{"mesh", mesh}, {"skin", 0}});
    skinned.node({{"name", "root"}});
    put("npc/bonk.glb", as_string(skinned.bytes()));
    put("npc/bonk.face.json", "{not json");
    put("npc/zavud.glb", as_string(plain.bytes()));
    // Flora: one prototype with only its ".lod2" model, one with none.
    put("protos/flora.json", R"({"protos": [{"name": "varen"}, {"name": "leeg"}, {"geen": 1}]})");
    put("protos/varen.lod2.glb", as_string(plain.bytes()));
    const EnvScope env("MIRT_ASSETS", assets.path().c_str());

    const std::string log = capture_stderr([] {
        boot::load_npc_figures();
        boot::load_flora();
    });
    find_line(log, " WARN  mirt_app::npc_model] npc zavud: zavud: geen skin/rig\n");
    find_line(log, " INFO  mirt_app::npc_model] npc: 1/5 figuren geladen (rest primitieven)\n");
    find_line(log, " INFO  mirt_app::flora_scene] flora: 1 protos geladen\n");
    {
        auto npcs = boot::npc_slot().lock();
        ASSERT_EQ(npcs->size(), 1u);
        EXPECT_EQ((*npcs)[0].name, "bonk");
        EXPECT_FALSE((*npcs)[0].face);
    }
    {
        auto flora = boot::flora_slot().lock();
        ASSERT_EQ(flora->size(), 1u);
        EXPECT_FALSE((*flora)[0].levels[0]);
        EXPECT_FALSE((*flora)[0].levels[1]);
        EXPECT_TRUE((*flora)[0].levels[2]);
    }
}

// The run-once cell belongs to the process: CTest runs every case in a
// process of its own, where this is the first boot of the run.
TEST(PublishingLoaders, StationInteriorOfTheFirstBootIsKept) {
    if (boot::station_interior() != nullptr) GTEST_SKIP() << "an earlier boot in this process filled the cell";
    ensure_logger();
    const TempDir assets("mirt-station-assets");
    const auto put = [&](const char* path, const std::string& bytes) { put_file(assets, path, bytes); };
    // A lift with its glow part, and one light.
    mirt::test::GlbWriter station;
    const int tri = mirt::test::triangle_mesh(station);
    station.node({{"name", "_anim_lift"}, {"mesh", tri}});
    station.node({{"name", "_anim_lift_glow"}, {"mesh", tri}, {"translation", {0, 1, 0}}});
    put("protos/proto.station-haven.glb", as_string(station.bytes()));
    put("protos/proto.station-haven.json", R"({"lichten": [{"pos": [1, 2, 3]}]})");
    const EnvScope env("MIRT_ASSETS", assets.path().c_str());
    boot::load_station_interior();
    const boot::HavenInterior* interior = boot::station_interior();
    ASSERT_NE(interior, nullptr);
    ASSERT_TRUE(interior->lift);
    EXPECT_FALSE(interior->door0);
    EXPECT_EQ(interior->lift->first.vertices.size(), 3u);
    EXPECT_FLOAT_EQ(interior->lift->second.vertices[2].pos[1], 2.0f);  // the glow part, moved up
    ASSERT_EQ(interior->lights.size(), 1u);
    EXPECT_EQ(interior->lights[0].radius, 7.0f);
    // A second boot keeps the first interior.
    put("protos/proto.station-haven.json", R"({"lichten": []})");
    boot::load_station_interior();
    EXPECT_EQ(boot::station_interior()->lights.size(), 1u);
}

}  // namespace

namespace {

// [SECTION] Final touches and sandstone ------------------------------------------------------------

TEST(WorldBoot, FinalTouchesFacesEnemiesAndCliffFaces) {
    ensure_logger();
    const TempDir assets("mirt-final-assets");
    const auto put = [&](const char* path, const std::string& bytes) { put_file(assets, path, bytes); };
    put("protos/proto.raider.glb", triangle_glb());
    put("veyl/zyrra.glb", triangle_glb());
    put("save.json", R"({"name": "test"})");
    put("roda.json", R"({"enemies": ["proto.raider", "proto.raider", 3, "proto.geen"]})");
    put("faces.json", R"({"speler": {"marks": [{}]}, "blomp": {"marks": [{"kind": "arc"}]}, "leeg": {}})");
    put("herbs.json", R"({"meshes": {}})");
    mirt::core::CliffFaceSet cliffs;
    cliffs.variants.push_back({mirt::core::CliffFaceMesh{}});
    cliffs.faces.push_back(mirt::core::CliffFace{});
    put("cliff-faces.bin", as_string(cliffs.to_bytes()));
    const std::unique_ptr<BootRun> run = boot_from_assets(assets.path());
    const boot::BootedWorld& world = run->world;

    // An entry without marks is no face; the player's gives the female face too.
    EXPECT_EQ(world.faces.size(), 3u);
    find_line(run->log, " INFO  mirt_app::app::boot] gezichten: 3 figuren (blomp, speler, speler-vrouw)\n");
    EXPECT_EQ(world.enemy_models.size(), 1u);
    find_line(run->log, " WARN  mirt_app::app::boot] vijand-proto proto.geen: asset niet gevonden: ");
    ASSERT_EQ(world.veyl_models.size(), 1u);
    EXPECT_EQ(world.veyl_models[0].first, "zyrra");
    EXPECT_TRUE(world.herbs);
    ASSERT_TRUE(world.cliff_faces);
    EXPECT_EQ(world.cliff_faces->faces.faces.size(), 1u);
    EXPECT_FALSE(world.cliff_faces->albedo);
    find_line(run->log, " WARN  mirt_app::cliff_scene] textures/rock-kit-albedo.webp: asset niet gevonden: ");

    // A Riderovir save has no cliff faces and says nothing about them.
    put("save.json", R"({"name": "stad", "riderovir": {"version": 1}})");
    const std::unique_ptr<BootRun> rider = boot_from_assets(assets.path());
    EXPECT_FALSE(rider->world.cliff_faces);
    EXPECT_EQ(rider->log.find("cliff"), std::string::npos);
}

TEST(WorldBoot, SandstoneFormationsNeedTheirFirstLevel) {
    ensure_logger();
    const TempDir assets("mirt-sandstone-assets");
    const auto put = [&](const char* path, const std::string& bytes) { put_file(assets, path, bytes); };
    const std::string shape = R"("kind": "toren", "bounds_min": [0, 0, 0], "bounds_max": [1, 1, 1], "core_radius_m": 1)";
    put("protos/zandsteen.json", "{\"protos\": [{\"name\": \"a\", " + shape + "}, {\"name\": \"b\", " + shape +
                                     "}, {\"name\": 3, " + shape + "}]}");
    put("protos/a.glb", triangle_glb());
    put("protos/a.lod2.glb", triangle_glb());
    put("protos/b.lod1.glb", triangle_glb());
    const EnvScope env("MIRT_ASSETS", assets.path().c_str());
    std::string log = capture_stderr([] { boot::load_sandstone(); });
    {
        auto slot = boot::sandstone_formation_slot().lock();
        ASSERT_EQ(slot->size(), 1u);  // "b" lacks its level 0
        EXPECT_EQ((*slot)[0].name, "a");
        EXPECT_TRUE((*slot)[0].levels[0]);
        EXPECT_FALSE((*slot)[0].levels[1]);
        EXPECT_TRUE((*slot)[0].levels[2]);
    }
    find_line(log, " INFO  mirt_app::zandsteen_scene] zandsteen: 1 formatie-vormen geladen\n");
    find_line(log, " WARN  mirt_app::zandsteen_scene] geen zandsteen-textuur (asset niet gevonden: ");

    // Not JSON: an empty list, and the texture is still tried.
    put("protos/zandsteen.json", "{");
    log = capture_stderr([] { boot::load_sandstone(); });
    EXPECT_TRUE(boot::sandstone_formation_slot().lock()->empty());
    find_line(log, " INFO  mirt_app::zandsteen_scene] zandsteen: 0 formatie-vormen geladen\n");
    find_line(log, "geen zandsteen-textuur");
}

}  // namespace
