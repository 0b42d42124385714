// The generated template world: every file reads with the game's readers,
// the planet is believable (sea, land, mountains, desert, snow, a dry spawn),
// the crash site lies by the spawn, and the generator is deterministic.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include <unistd.h>

#include <glm/geometric.hpp>

#include "core/planet/planet.h"
#include "core/planet/planet_fields.h"
#include "save/placements.h"
#include "save/roda_config.h"
#include "save/wildlife_file.h"

namespace {

namespace fs = std::filesystem;
using namespace mirt;

const char* const FILES[] = {"save.json", "planet-terrain.bin", "placements.json", "roda.json",
                             "wildlife.json"};

std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    EXPECT_TRUE(f.good()) << p;
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

std::string template_file(const char* name) { return slurp(fs::path(MIRT_TEMPLATE_DIR) / name); }

core::Planet template_planet() {
    const std::string bytes = template_file("planet-terrain.bin");
    auto p = core::Planet::from_terrain_bytes(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    if (!p) ADD_FAILURE() << p.error();
    return std::move(p).expect("template terrain");
}

// Runs the generator into a fresh folder; the folder.
fs::path generate(const std::string& name, const std::string& args = "") {
    const fs::path dir =
        fs::path(testing::TempDir()) / ("worldgen-" + std::to_string(getpid()) + "-" + name);
    fs::remove_all(dir);
    const std::string cmd =
        std::string("\"") + MIRT_WORLDGEN_EXE + "\" \"" + dir.string() + "\"" + args;
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return dir;
}

TEST(TemplateWorld, SaveIsEmpty) {
    EXPECT_EQ(template_file("save.json"), R"({"cfg":{},"runtime":{}})");
}

TEST(TemplateWorld, TerrainIsABelievablePlanet) {
    const std::string bytes = template_file("planet-terrain.bin");
    EXPECT_EQ(bytes.substr(0, 4), "MCT3");
    EXPECT_LT(bytes.size(), 4u << 20);

    const core::Planet planet = template_planet();
    EXPECT_GE(planet.radius(), 320.0);
    EXPECT_GE(planet.resolution(), 64u);
    EXPECT_LE(planet.resolution(), 128u);
    ASSERT_TRUE(planet.sea_level().has_value());
    const double sea = *planet.sea_level();

    std::size_t wet = 0, high = 0, desert = 0, snow = 0, open = 0, rock = 0, wall = 0, refined = 0;
    const std::size_t v = planet.heights().size();
    for (std::size_t i = 0; i < v; ++i) {
        const float h = planet.heights()[i];
        wet += static_cast<double>(h) < sea;
        high += h > 60.0f;
        const core::PlanetBiome& b = planet.biomes()[i];
        open += b[0] > 128;
        desert += b[1] > 128;
        snow += b[2] > 128;
        rock += planet.bare_rock()[i] > 128;
        wall += planet.rock_wall()[i] > 128;
        refined += planet.refinement()[i] > 0;
    }
    auto share = [&](std::size_t n) { return static_cast<double>(n) / static_cast<double>(v); };
    EXPECT_GT(share(wet), 0.2) << "oceans";
    EXPECT_LT(share(wet), 0.7) << "continents";
    EXPECT_GT(share(high), 0.01) << "mountains";
    EXPECT_GT(share(open), 0.15);
    EXPECT_GT(share(desert), 0.01);
    EXPECT_GT(share(snow), 0.01);
    EXPECT_GT(share(rock), 0.0);
    EXPECT_GT(share(wall), 0.0);
    EXPECT_GT(share(refined), 0.0);

    // The spawn stands on open, dry, gentle ground; the desert and the home
    // sea lie where the ground queries expect them.
    const glm::dvec3 up{0, 1, 0};
    EXPECT_GT(planet.height_at(up), sea + 3.0);
    EXPECT_GT(planet.biome_at(up)[0], 0.9f);
    EXPECT_GT(planet.biome_at(core::DESERT_CENTRE)[1], 0.8f);
    EXPECT_LT(planet.height_at(core::SEA_CENTRE), sea - 10.0);
}

TEST(TemplateWorld, PlacementsHoldTreesAndOneWreckByTheSpawn) {
    const core::Planet planet = template_planet();
    auto r = save::PlacementsFileJson::deserialize(template_file("placements.json"));
    ASSERT_TRUE(r.ok()) << r.error();
    const save::PlacementsFileJson& f = *r;
    EXPECT_EQ(f.radius, planet.radius());

    std::size_t wrecks = 0;
    std::set<std::string> trees_seen;
    std::size_t shrubs = 0;
    const std::set<std::string> tree_protos(f.tree_protos.begin(), f.tree_protos.end());
    for (const save::Placement& p : f.items) {
        const auto i = f.proto_index(p);
        ASSERT_TRUE(i.has_value());
        ASSERT_EQ(p[0], std::floor(p[0]));
        const std::string& name = f.protos[*i];
        const glm::dvec3 d{p[1], p[2], p[3]};
        EXPECT_NEAR(glm::length(d), 1.0, 1e-6);
        EXPECT_GE(p[4], 0.0);
        EXPECT_LT(p[4], 360.0);
        EXPECT_GT(planet.height_at(glm::normalize(d)), *planet.sea_level()) << name;
        if (name == "proto.wrak") ++wrecks;
        if (tree_protos.count(name)) trees_seen.insert(name);
        if (name.rfind("proto.struik", 0) == 0) ++shrubs;
    }
    EXPECT_EQ(wrecks, 1u);
    const save::Placement* wreck = f.first_of("proto.wrak");
    ASSERT_NE(wreck, nullptr);
    const double dist =
        std::acos(std::clamp(glm::normalize(glm::dvec3((*wreck)[1], (*wreck)[2], (*wreck)[3])).y,
                             -1.0, 1.0)) *
        planet.radius();
    EXPECT_GT(dist, 10.0);
    EXPECT_LT(dist, 60.0);
    EXPECT_EQ(trees_seen,
              (std::set<std::string>{"proto.boom", "proto.boom2", "proto.boom3", "proto.den",
                                     "proto.densneeuw", "proto.oerwoud", "proto.oerwoud2"}));
    EXPECT_GT(shrubs, 100u);
    EXPECT_LT(f.items.size(), 20000u);
}

TEST(TemplateWorld, RodaHasTheColonyEconomy) {
    auto r = save::read_roda_config(template_file("roda.json"));
    ASSERT_TRUE(r.ok()) << r.error();
    const auto it = r->extra.find("economy");
    ASSERT_NE(it, r->extra.end());
    const save::json::Value& economy = it->second;
    for (const char* key : {"resources", "start", "recipes", "developCost", "levelUpCost"}) {
        EXPECT_NE(economy.find(key), nullptr) << key;
    }
    std::set<std::string> ids;
    for (const save::json::Value& res : *economy.find("resources")->as_array()) {
        ASSERT_NE(res.find("id"), nullptr);
        ASSERT_NE(res.find("label"), nullptr);
        ids.insert(*res.find("id")->as_string());
    }
    for (const char* id : {"energy", "water", "wood", "food"}) EXPECT_EQ(ids.count(id), 1u) << id;
}

TEST(TemplateWorld, WildlifeHasTheStorySpecies) {
    const core::Planet planet = template_planet();
    auto r = save::read_wildlife_file(template_file("wildlife.json"));
    ASSERT_TRUE(r.ok()) << r.error();
    std::set<std::string> protos;
    for (const save::WildlifeEntry& e : r->wildlife) {
        protos.insert(e.proto);
        EXPECT_GT(e.count, 0.0) << e.proto;
        if (e.home) {
            const glm::dvec3 home{(*e.home)[0], (*e.home)[1], (*e.home)[2]};
            EXPECT_GT(planet.height_at(glm::normalize(home)), *planet.sea_level()) << e.proto;
        }
    }
    for (const char* p : {"proto.beest.hert", "proto.beest.wolf", "proto.beest.libelle",
                          "proto.beest.ijsgolem", "proto.beest.bizon", "proto.beest.schaap",
                          "proto.beest.everzwijn", "proto.beest.vos"}) {
        EXPECT_EQ(protos.count(p), 1u) << p;
    }
}

TEST(TemplateWorld, TruncatedFilesFailWithTheirNames) {
    // Every cut of the small files, and a spread of cuts of the placements,
    // gives the reader's message with the file's name, never a crash.
    auto cuts = [](const std::string& text, std::size_t step, auto&& read, const char* prefix) {
        for (std::size_t n = 0; n < text.size(); n += step) {
            const std::string cut = text.substr(0, n);
            auto r = read(cut);
            // A cut after the closing brace (only a line break missing) still reads.
            if (r.ok()) {
                EXPECT_EQ(cut.find_first_not_of(" \n", cut.rfind('}') + 1), std::string::npos);
                continue;
            }
            EXPECT_EQ(r.error().rfind(prefix, 0), 0u) << r.error();
        }
    };
    cuts(template_file("roda.json"), 1, save::read_roda_config, "roda.json: ");
    cuts(template_file("wildlife.json"), 1, save::read_wildlife_file, "wildlife.json: ");
    cuts(template_file("placements.json"), 997, save::PlacementsFileJson::deserialize,
         "placements.json: ");
}

TEST(TemplateWorld, SameSeedSameBytes) {
    const fs::path a = generate("a");
    const fs::path b = generate("b");
    for (const char* name : FILES) {
        SCOPED_TRACE(name);
        const std::string bytes = slurp(a / name);
        EXPECT_FALSE(bytes.empty());
        EXPECT_TRUE(bytes == slurp(b / name));
        EXPECT_TRUE(bytes == template_file(name));
    }
    const fs::path c = generate("c", " --seed 8");
    EXPECT_FALSE(slurp(c / "planet-terrain.bin") == template_file("planet-terrain.bin"));
    EXPECT_FALSE(slurp(c / "placements.json") == template_file("placements.json"));
    fs::remove_all(a);
    fs::remove_all(b);
    fs::remove_all(c);
}

}  // namespace
