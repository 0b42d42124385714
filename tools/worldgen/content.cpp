// The small JSON files of the template world: the empty save, the city
// configuration with the colony economy, and the wildlife.

#include <cmath>
#include <numbers>

#include <glm/geometric.hpp>

#include "save/json.h"
#include "tools/worldgen/worldgen.h"

namespace mirt::tools::worldgen {

namespace json = save::json;

namespace {

json::Value object(std::initializer_list<std::pair<const char*, json::Value>> members) {
    json::Value v = json::Value::empty_object();
    for (const auto& [k, val] : members) v[k] = val;
    return v;
}

json::Value costs(std::initializer_list<std::pair<const char*, double>> amounts) {
    json::Value v = json::Value::empty_object();
    for (const auto& [id, amount] : amounts) v[id] = amount;
    return v;
}

json::Value resource(const char* id, const char* label, const char* icon, double cap) {
    return object({{"id", id}, {"label", label}, {"icon", icon}, {"cap", cap}});
}

json::Value recipe(json::Value in, json::Value out) {
    json::Value v = json::Value::empty_object();
    if (!in.is_null()) v["in"] = std::move(in);
    if (!out.is_null()) v["out"] = std::move(out);
    return v;
}

struct Species {
    const char* proto;
    double count;
    double speed;
    double size;
    double herd_min;
    double herd_max;
    glm::dvec3 home;     // wished-for home; moved to the nearest dry land
    double home_radius;  // metres
    bool roam;
};

// The animals of the home world. The deer graze by the crash site (the
// opening needs them there), the wolves keep to the woods beyond it, the ice
// golems to the southern snow.
const Species SPECIES[] = {
    {"proto.beest.hert", 6, 1.6, 1.0, 3, 4, {0.06, 1.0, 0.03}, 90, false},
    {"proto.beest.wolf", 4, 2.6, 0.9, 2, 3, {-0.12, 1.0, 0.1}, 120, false},
    {"proto.beest.libelle", 5, 3.0, 0.5, 1, 1, {0.03, 1.0, -0.07}, 110, false},
    {"proto.beest.ijsgolem", 2, 1.2, 2.2, 1, 2, {0.1, -1.0, 0.2}, 160, false},
    {"proto.beest.bizon", 8, 1.4, 1.6, 4, 6, {0.5, 0.8, 0.3}, 200, true},
    {"proto.beest.schaap", 10, 1.2, 0.8, 4, 6, {0.35, 0.9, -0.2}, 120, false},
    {"proto.beest.everzwijn", 6, 1.8, 0.9, 2, 3, {0.55, 0.78, -0.3}, 140, false},
    {"proto.beest.vos", 3, 2.2, 0.6, 1, 1, {-0.3, 0.9, -0.25}, 150, false},
};

// The first dry direction on a widening spiral around `wish` (the wish
// itself when the planet has no dry land there).
glm::dvec3 dry_land_near(const core::Planet& planet, glm::dvec3 wish) {
    wish = glm::normalize(wish);
    const glm::dvec3 h = std::fabs(wish.y) < 0.99 ? glm::dvec3(0, 1, 0) : glm::dvec3(1, 0, 0);
    const glm::dvec3 e1 = glm::normalize(glm::cross(h, wish));
    const glm::dvec3 e2 = glm::cross(wish, e1);
    for (int k = 0; k < 400; ++k) {
        const double a = 0.01 * static_cast<double>(k);  // radians away
        const double phi = 2.39996 * static_cast<double>(k);
        const glm::dvec3 d =
            glm::normalize(wish * std::cos(a) + (std::cos(phi) * e1 + std::sin(phi) * e2) * std::sin(a));
        if (planet.height_at(d) > 3.0 && planet.biome_at(d)[3] < 0.05f) return d;
    }
    return wish;
}

double rounded(double x) { return std::round(x * 1e6) / 1e6 + 0.0; }

}  // namespace

std::string save_json() { return R"({"cfg":{},"runtime":{}})"; }

std::string roda_json() {
    json::Value economy = object({
        {"resources", json::Array{
                          resource("energy", "Energy", "energie", 3000),
                          resource("water", "Water", "water", 240),
                          resource("wood", "Wood", "hout", 400),
                          resource("food", "Food", "voedsel", 300),
                      }},
        {"start", costs({{"energy", 400}, {"water", 120}, {"wood", 80}, {"food", 100}})},
        {"recipes", object({
                        {"cisterne", recipe(nullptr, costs({{"water", 0.5}}))},
                        {"waterpomp", recipe(costs({{"energy", 0.2}}), costs({{"water", 1.2}}))},
                        {"biomass", recipe(costs({{"wood", 0.3}}), costs({{"energy", 1.5}}))},
                        {"voedseldepot", recipe(costs({{"water", 0.1}}), costs({{"food", 0.4}}))},
                        {"bioreactor", recipe(costs({{"energy", 0.4}, {"water", 0.2}}),
                                              costs({{"food", 1.0}}))},
                        {"f", recipe(costs({{"water", 0.05}}), costs({{"food", 0.3}}))},
                        {"w", recipe(nullptr, costs({{"wood", 0.25}}))},
                    })},
        {"developCost", object({{"default", costs({{"energy", 16}})},
                                {"r", costs({{"energy", 10}})},
                                {"c", costs({{"energy", 16}})},
                                {"i", costs({{"energy", 20}})}})},
        {"levelUpCost", object({{"default", costs({{"energy", 24}})}})},
    });
    json::Value roda = object({
        {"radius", RADIUS},
        {"gridCell", 9.0},
        {"economy", std::move(economy)},
        {"energyResource", "energy"},
        {"waterResource", "water"},
        {"foodResource", "food"},
        {"foodPerResident", 0.01},
        {"waterPerResident", 0.03},
        {"energyPerBuilding", 0.02},
    });
    return json::to_string_pretty(roda) + "\n";
}

std::string wildlife_json(const core::Planet& planet) {
    json::Array entries;
    for (const Species& s : SPECIES) {
        const glm::dvec3 home = dry_land_near(planet, s.home);
        json::Value e = object({
            {"proto", s.proto},
            {"count", s.count},
            {"speed", s.speed},
            {"size", s.size},
            {"herdMin", s.herd_min},
            {"herdMax", s.herd_max},
            {"home", json::Array{rounded(home.x), rounded(home.y), rounded(home.z)}},
            {"homeRadius", s.home_radius},
        });
        if (s.roam) e["roam"] = true;
        entries.push_back(std::move(e));
    }
    json::Value file = object({
        {"radius", RADIUS},
        {"animated", 24},
        {"animRange", 120.0},
        {"roamHideRange", 140.0},
        {"roamNearMin", 60.0},
        {"roamNearMax", 160.0},
        {"fleeRange", 18.0},
        {"wildlife", std::move(entries)},
    });
    return json::to_string_pretty(file) + "\n";
}

}  // namespace mirt::tools::worldgen
