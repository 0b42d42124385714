// The colony's mine and base-life sections: what reads, what is rejected as
// a whole, and the array form.

#include "save/colony_life.h"
#include "save/record.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace mirt::save::colony {
namespace {

using core::sim::BaseLife;
using core::sim::MineState;

json::Value parsed(std::string_view text) {
    auto v = json::read(text);
    if (!v) ADD_FAILURE() << v.error().to_string();
    return v ? std::move(*v) : json::Value{};
}

constexpr std::string_view ROCKS = R"("rocks":{"blocks":[{"soort":"Erts","id":7,"site":"svc3","dir":[0,0,1],
    "radius":1.5,"yaw":0.2,"regrow":0,"chunks_max":5,"hits_left":20,"seed":99}],"next_id":7,"voorraad":{"svc3":40}})";

MineState mine_of(const std::string& rest) {
    const json::Value v = parsed("{" + std::string(ROCKS) + rest + "}");
    return mine_state_from(&v);
}

TEST(ColonyLifeSave, MineSection) {
    const MineState alone = mine_of("");
    ASSERT_EQ(alone.rocks.blocks.size(), 1u);
    EXPECT_EQ(alone.rocks.blocks[0].soort, core::sim::RockSoort::Erts);
    EXPECT_EQ(alone.rocks.blocks[0].hits_left, 20u);
    EXPECT_EQ(alone.rocks.voorraad.at("svc3"), 40.0);
    EXPECT_EQ(alone.dag, 0);
    EXPECT_EQ(alone.brokken, 0u);
    EXPECT_EQ(alone.hoop, 0.0);

    EXPECT_EQ(mine_of(R"(,"hoop":2)").hoop, 2.0);
    EXPECT_EQ(mine_of(R"(,"gemeld_op":["b","a","b"],"auto_ader":[3,-1,3])").gemeld_op,
              (std::set<std::string>{"a", "b"}));
    EXPECT_EQ(mine_of(R"(,"auto_ader":[3,-1,3])").auto_ader, (std::set<std::int64_t>{-1, 3}));
    // Rejected whole: no rocks, out-of-range or fractional counts, a block of
    // the wrong form.
    for (const std::string_view text :
         {R"({"dag":3})", R"({"rocks":{},"brokken":4294967296})", R"({"rocks":{},"brokken":-1})",
          R"({"rocks":{},"dag":1.5})", R"({"rocks":{"blocks":[{"soort":"Goud","id":1,"dir":[0,0,1],"chunks_max":1,"hits_left":4}]}})",
          R"([{}, 1, 2, 3, [], [], [], "extra"])", R"("rocks")"}) {
        const json::Value v = parsed(text);
        EXPECT_EQ(mine_state_from(&v), MineState{}) << text;
    }
    EXPECT_EQ(mine_state_from(nullptr), MineState{});
}

TEST(ColonyLifeSave, BaseLifeSection) {
    const struct {
        std::string_view text;
        BaseLife expected;
    } cases[] = {
        {R"({})", {}},
        {R"({"ooit_gekapt":true,"extra":1})", [] {
             BaseLife b;
             b.ooit_gekapt = true;
             return b;
         }()},
        {R"([[],[],[],[],true])", [] {
             BaseLife b;
             b.aders_gezaaid = true;
             return b;
         }()},
        {R"({"water_aquifers":[2,0,2],"auto_dragers":[2,0,2]})", [] {
             BaseLife b;
             b.water_aquifers = {2, 0, 2};
             b.auto_dragers = {0, 2};
             return b;
         }()},
        // One element that does not read rejects the section.
        {R"({"ooit_gekapt":true,"aders":[{"id":1,"soort":"Lava","dir":[1,0,0]}]})", {}},
        {R"({"ooit_gekapt":true,"hulp":[{"id":1,"rol":"Drager"}]})", {}},
    };
    for (const auto& c : cases) {
        const json::Value v = parsed(c.text);
        EXPECT_EQ(base_life_from(&v), c.expected) << c.text;
    }

    const json::Value full = parsed(R"({"hulp":[{"id":4,"rol":"Wichelaar","dir":[0,1,0],"fwd":[1,0,0],
        "fase":{"Werken":null},"doel":null,"doel_id":12,"t":1.5,"lading":2,"loopt":true,"trilling":0.1,"seed":77}],
        "aders":[{"id":2,"soort":"Water","dir":[0,0,1],"gevonden":true,"voorraad":30,"put":true}],
        "jong":[{"id":5,"dir":[1,0,0],"leeftijd":100}],"bosstapels":[{"id":6,"dir":[1,0,0],"stammen":3}]})");
    const BaseLife life = base_life_from(&full);
    ASSERT_EQ(life.hulp.size(), 1u);
    EXPECT_EQ(life.hulp[0].rol, core::sim::HulpRol::Wichelaar);
    EXPECT_EQ(life.hulp[0].fase, core::sim::HulpFase::Werken);
    EXPECT_FALSE(life.hulp[0].doel);
    EXPECT_EQ(life.hulp[0].doel_id, 12);
    EXPECT_EQ(life.hulp[0].seed, 77u);
    ASSERT_EQ(life.aders.size(), 1u);
    EXPECT_EQ(life.aders[0].soort, core::sim::AderSoort::Water);
    EXPECT_TRUE(life.aders[0].put);
    EXPECT_EQ(life.jong.at(0).leeftijd, 100.0);
    EXPECT_EQ(life.bosstapels.at(0).stammen, 3.0);

    // Written and read back.
    const json::Value written = record::to_value(life);
    EXPECT_EQ(base_life_from(&written), life);
}

}  // namespace
}  // namespace mirt::save::colony
