// Records of the space save, the moon base's buildings and the moved wrecker
// ships: fixtures written back, defaults, error texts, the tolerant ship
// list reader.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "save/moon_base.h"
#include "save/record.h"
#include "save/space.h"
#include "save/tests/support/record_helpers.h"
#include "save/wrecker.h"

namespace mirt::save {
namespace {

using mirt::test::error_of;
using mirt::test::parsed;
using mirt::test::rewritten;


// As `rewritten`, for records compared by their written text.
template <class T>
std::string rewritten_text(std::string_view json) {
    const json::Result<T> by_value = record::from_value<T>(parsed(json));
    if (!by_value) return by_value.error().to_string();
    const json::Result<T> by_text = record::from_text<T>(json);
    EXPECT_TRUE(by_text.ok()) << json;
    std::string out;
    record::write(out, *by_value);
    if (by_text.ok()) {
        std::string again;
        record::write(again, *by_text);
        EXPECT_EQ(again, out) << json;
    }
    return out;
}

template <class T, void (*READ)(record::Source&, T&)>
std::string read_with(std::string_view json) {
    const json::Result<T> r = record::from_value_with<T>(parsed(json), READ);
    return r ? "ok" : r.error().to_string();
}

struct Case {
    std::string (*read)(std::string_view);
    const char* json;
    const char* expected;  // text written back, or the error
};

TEST(SpaceRecords, FixturesDefaultsAndErrors) {
    const Case cases[] = {
        // Station processing.
        {rewritten_text<space::Batch>, R"({"module":"smelter","rest":[20,8,0],"tRest":4})",
         R"({"module":"smelter","rest":{"energie":20.0,"materiaal":8.0,"water":0.0},"tRest":4.0})"},
        {rewritten_text<space::Batch>, R"({"module":{"bioreactor":null},"rest":{"energie":1,"materiaal":0,"water":2.5},"tRest":0.5})",
         R"({"module":"bioreactor","rest":{"energie":1.0,"materiaal":0.0,"water":2.5},"tRest":0.5})"},
        {rewritten_text<space::Batch>, R"({"module":"smelter","rest":[1,2,3]})", "missing field `tRest`"},
        {rewritten_text<space::Batch>, R"(["smelter",[1,2,3],4,5])", "invalid length 4, expected fewer elements in array"},
        {rewritten_text<space::Batch>, R"({"module":3,"rest":[1,2,3],"tRest":1})",
         "invalid type: integer `3`, expected string or map"},
        {rewritten<space::Yield>, "[1,2]", "invalid length 2, expected struct Yield with 3 elements"},
        {rewritten<space::Yield>, R"({"energie":1,"materiaal":2})", "missing field `water`"},
        // Shuttle: every key defaults; "eten" left out at 0, "pad" null.
        {rewritten<space::Shuttle>, "{}",
         R"({"fase":"planeet","t":0.0,"aanBoord":[],"vracht":{"energie":0.0,"materiaal":0.0,"water":0.0},"pad":null})"},
        {rewritten<space::Shuttle>, R"(["heen",12.5])",
         R"({"fase":"heen","t":12.5,"aanBoord":[],"vracht":{"energie":0.0,"materiaal":0.0,"water":0.0},"pad":null})"},
        {rewritten<space::Shuttle>,
         R"({"fase":"op-pad","t":1.0,"aanBoord":[{"id":4,"name":"Ada","task":"idle","maag":{"honger":0.5}}],"vracht":{"energie":1.0,"materiaal":2.0,"water":3.0},"eten":4.5,"pad":2})",
         ""},
        {rewritten<space::Shuttle>, R"({"pad":-1})", "invalid value: integer `-1`, expected u32"},
        {rewritten<space::Shuttle>, R"({"pad":1.0})", "invalid type: floating point `1.0`, expected u32"},
        {rewritten<space::Shuttle>, R"({"aanBoord":[5]})", "invalid type: integer `5`, expected struct Colonist"},
        {rewritten<space::Shuttle>, R"({"fase":"Heen"})",
         "unknown variant `Heen`, expected one of `planeet`, `instappen`, `heen`, `op-pad`, `terug`"},
        {rewritten<space::Shuttle>, R"(["planeet",0,[],{},0,null,1])", "invalid length 7, expected fewer elements in array"},
        // Mess: all six keys written.
        {rewritten<space::Mess>, "{}", R"({"doe":"geen","plek":null,"met":null,"sinds":0.0,"rang":0,"maal":0.0})"},
        {rewritten<space::Mess>, R"({"doe":"praat","plek":3,"met":-5,"sinds":10.5,"rang":2,"maal":12.0})", ""},
        {rewritten<space::Mess>, R"({"met":2.5})", "invalid type: floating point `2.5`, expected i64"},
        {rewritten<space::Mess>, R"({"plek":256})", "invalid value: integer `256`, expected u8"},
        {rewritten<space::Mess>, R"({"rang":-1})", "invalid value: integer `-1`, expected u8"},
        // Where a craft is parked.
        {rewritten<space::Waar>, R"("thuis")", R"("thuis")"},
        {rewritten<space::Waar>, R"({"thuis":null})", R"("thuis")"},
        {rewritten<space::Waar>, R"({"planeet":2})", R"({"planeet":2})"},
        {rewritten<space::Waar>, R"("maan")", "invalid type: unit variant, expected newtype variant"},
        {rewritten<space::Waar>, R"({"maan":null})", "invalid type: null, expected usize"},
        {rewritten<space::Waar>, R"({"maan":-1})", "invalid value: integer `-1`, expected usize"},
        {rewritten<space::Waar>, R"({"maan":1.5})", "invalid type: floating point `1.5`, expected usize"},
        {rewritten<space::Waar>, R"({"Maan":0})", "unknown variant `Maan`, expected one of `thuis`, `maan`, `planeet`"},
        {rewritten<space::Waar>, R"({"maan":0,"planeet":0})", "invalid value: map, expected map with a single key"},
        {rewritten<space::Waar>, R"({"thuis":0})", "invalid type: integer `0`, expected unit"},
        // Slots, materials and craft kinds by name.
        {rewritten<MountSlot>, R"({"secondary":null})", R"("secondary")"},
        {rewritten<MountSlot>, R"("Primary")", "unknown variant `Primary`, expected `primary` or `secondary`"},
        {rewritten<MountSlot>, R"({"primary":1})", "invalid type: integer `1`, expected unit"},
        {rewritten<BrokSoort>, R"({"Ice":null})", R"("Ice")"},
        {rewritten<BrokSoort>, R"("ore")", "unknown variant `ore`, expected one of `Stone`, `Ore`, `Ice`"},
        {rewritten<BrokSoort>, R"({"Ice":0})", "invalid type: integer `0`, expected unit"},
        {rewritten<CraftKind>, R"("Oremaw")", R"("Oremaw")"},
        {rewritten<AnimalRole>, R"("bestuiven")", R"("bestuiven")"},
        // Tags of the records tagged by "soort", and a module target's kind.
        {read_with<space::DoelTag, space::read_json>, R"("dock")", "ok"},
        {read_with<space::StepTag, space::read_json>, R"("Draai")",
         "unknown variant `Draai`, expected `draai` or `schuif`"},
        {read_with<space::DoelTag, space::read_json>, R"({"brok":null})",
         "invalid type: map, expected variant identifier"},
        {read_with<ModuleKind, space::read_tagged_module_kind>, "9", "ok"},
        {read_with<ModuleKind, space::read_tagged_module_kind>, R"({"landing-pad":null})", "ok"},
        {read_with<ModuleKind, space::read_tagged_module_kind>, "10",
         "invalid value: integer `10`, expected variant index 0 <= i < 10"},
        // Moon base buildings: all seven keys written.
        {rewritten<Gebouw>, R"({"id":3,"soort":"sun-field","dir":[0,0,1],"draai":0.5,"voet":2.5,"print":1})",
         R"({"id":3,"soort":"sun-field","dir":[0.0,0.0,1.0],"draai":0.5,"voet":2.5,"print":1.0,"printS":0.0})"},
        {rewritten<Gebouw>, R"([1,"habitat",[1,0,0],0,5,1])",
         R"({"id":1,"soort":"habitat","dir":[1.0,0.0,0.0],"draai":0.0,"voet":5.0,"print":1.0,"printS":0.0})"},
        {rewritten<Gebouw>, R"([1,"habitat",[1,0,0],0,5])", "invalid length 5, expected struct Gebouw with 7 elements"},
        {rewritten<Gebouw>, "{}", "missing field `id`"},
        {rewritten<Gebouw>, R"({"id":1,"soort":"habitat","dir":[0,0,1],"draai":0,"voet":1})", "missing field `print`"},
        {rewritten<Gebouw>, R"({"id":2.0})", "invalid type: floating point `2.0`, expected u32"},
        {rewritten<Gebouw>, R"({"id":4294967296})", "invalid value: integer `4294967296`, expected u32"},
        {rewritten<Gebouw>, R"({"soort":"Habitat"})",
         "unknown variant `Habitat`, expected one of `habitat`, `sun-field`, `regolith-mine`, `ice-drill`, "
         "`relay-mast`, `landing-pad`"},
        {rewritten<Gebouw>, R"({"dir":[0,0,1,0]})", "invalid length 4, expected fewer elements in array"},
        // Belt rocks: all seven keys written; the pair lists need two-item arrays.
        {rewritten<space::BrokOpslag>, R"({"uid":12500003,"kind":"Ice","pos":[10,0,-4],"straal":6.5})",
         R"({"uid":12500003,"kind":"Ice","pos":[10.0,0.0,-4.0],"vel":[0.0,0.0,0.0],"straal":6.5,"vorm":0,"schade":0.0})"},
        {rewritten<space::BrokOpslag>, R"([1,"Ore",[0,0,0],[0,0,0]])",
         "invalid length 4, expected struct BrokOpslag with 7 elements"},
        {rewritten<space::BrokOpslag>, R"({"uid":1,"kind":"Ore","pos":[0,0,0],"straal":1,"vorm":256})",
         "invalid value: integer `256`, expected u8"},
        {rewritten<space::AsteroidsOpslag>, "{}", R"({"removed":[],"damage":[],"moved":[],"chunks":[]})"},
        {rewritten<space::AsteroidsOpslag>, R"({"removed":[3,1],"damage":[[3,2.5]],"moved":[[4,[1,2,3]]]})",
         R"({"removed":[3,1],"damage":[[3,2.5]],"moved":[[4,[1.0,2.0,3.0]]],"chunks":[]})"},
        {rewritten<space::AsteroidsOpslag>, R"({"damage":[["Ore",3]]})", "invalid type: string \"Ore\", expected u32"},
        {rewritten<space::AsteroidsOpslag>, R"({"moved":[[7,3]]})", "invalid type: integer `3`, expected an array of length 3"},
        {rewritten<space::AsteroidsOpslag>, R"({"damage":[[7,3,1]]})", "invalid length 3, expected fewer elements in array"},
        {rewritten<space::AsteroidsOpslag>, R"({"removed":[-1]})", "invalid value: integer `-1`, expected u32"},
        // Moon crew: all seven keys written.
        {rewritten<Crewlid>, R"({"kolonist":{"id":1,"name":"B","task":"idle"},"dir":[0,1,0],"fwd":[1,0,0],"huis":4294967295})",
         R"({"kolonist":{"id":1,"name":"B","task":"idle"},"dir":[0.0,1.0,0.0],"fwd":[1.0,0.0,0.0],"staat":"uitstappen","t":0.0,"huis":4294967295,"werk":null})"},
        {rewritten<Crewlid>, R"({"kolonist":{"id":1,"name":"B","task":"idle"},"dir":[0,1,0],"fwd":[1,0,0],"huis":4294967296})",
         "invalid value: integer `4294967296`, expected u32"},
        {rewritten<Crewlid>, R"({"kolonist":{"id":1,"name":"B","task":"idle"},"dir":[0,1,0],"fwd":[1,0,0],"werk":-1})",
         "invalid value: integer `-1`, expected u32"},
        {rewritten<MaanBasisSection>, R"({"zz":[1],"gebouwen":[[0,"habitat",[0,1,0],0,5,1]],"volgendeId":1,"crew":{"doel":3}})",
         R"({"gebouwen":[{"id":0,"soort":"habitat","dir":[0.0,1.0,0.0],"draai":0.0,"voet":5.0,"print":1.0,"printS":0.0}],"volgendeId":1,)"
         R"("voorraad":{"energie":0.0,"materiaal":0.0,"water":0.0},"crew":{"leden":[],"shuttle":{"fase":"planeet","t":0.0,"aanBoord":[],)"
         R"("vracht":{"energie":0.0,"materiaal":0.0,"water":0.0},"pad":null},"doel":3,"nuSturen":false,"klok":0.0},"zz":[1]})"},
        // Moved wrecker ships: "waar" only when not home.
        {rewritten<MovedShip>, R"({"camp":2,"dir":[0,0,1],"face":[1,0,0]})",
         R"({"camp":2,"dir":[0.0,0.0,1.0],"face":[1.0,0.0,0.0]})"},
        {rewritten<MovedShip>, R"([1,[0,0,1],[1,0,0],{"planeet":1}])",
         R"({"camp":1,"dir":[0.0,0.0,1.0],"face":[1.0,0.0,0.0],"waar":{"planeet":1}})"},
    };
    for (const Case& c : cases) {
        const std::string expected = *c.expected ? c.expected : c.json;
        EXPECT_EQ(c.read(c.json), expected) << c.json;
    }
}

TEST(MovedShips, ReaderCleansTheList) {
    auto camps = [](std::string_view json) {
        std::vector<std::uint64_t> out;
        for (const MovedShip& s : read_moved_ships(parsed(json), 7)) out.push_back(s.camp);
        return out;
    };
    using V = std::vector<std::uint64_t>;
    // Wrong shapes give none.
    EXPECT_EQ(camps("null"), V{});
    EXPECT_EQ(camps(R"({"camp":1})"), V{});
    EXPECT_EQ(camps(R"([{"camp":1,"dir":[0,0,1],"face":[1,0,0]},{"camp":2,"dir":[0,0,1]}])"), V{});
    // Camps below the limit, the first ship of a camp, usable directions.
    EXPECT_EQ(camps(R"([{"camp":7,"dir":[0,0,1],"face":[1,0,0]},{"camp":6,"dir":[0,0,1],"face":[1,0,0]}])"),
              V{6});
    EXPECT_EQ(camps(R"([{"camp":3,"dir":[0,0,0],"face":[1,0,0]},{"camp":3,"dir":[0,0,1],"face":[1,0,0]},)"
                    R"({"camp":3,"dir":[0,1,0],"face":[1,0,0]}])"),
              V{3});
    ASSERT_EQ(camps(R"([{"camp":3,"dir":[0,0,1],"face":[1,0,0]},{"camp":3,"dir":[0,1,0],"face":[1,0,0]}])"), V{3});

    // Directions scaled, the facing made perpendicular; unknown bodies home.
    const std::vector<MovedShip> ships = read_moved_ships(
        parsed(R"([{"camp":2,"dir":[0,0,2],"face":[1,0,1]},[0,[1,0,0],[1,0,0],{"maan":1}],)"
               R"([1,[1,0,0],[0,1,0],{"planeet":1}],[4,[1,0,0],[0,1,0],{"maan":0}],)"
               R"([5,[1,0,0],[0,1,0],{"planeet":0}]])"),
        7);
    ASSERT_EQ(ships.size(), 5u);
    EXPECT_EQ(ships[0].dir, (std::array<double, 3>{0.0, 0.0, 1.0}));
    EXPECT_EQ(ships[0].face, (std::array<double, 3>{1.0, 0.0, 0.0}));
    EXPECT_EQ(ships[0].waar, space::Waar{});
    EXPECT_EQ(ships[1].face, (std::array<double, 3>{0.0, 0.0, 0.0}));  // parallel to dir
    EXPECT_EQ(ships[1].waar, space::Waar{});
    EXPECT_EQ(ships[2].waar, (space::Waar{space::Waar::Planeet, 1}));
    EXPECT_EQ(ships[3].waar, (space::Waar{space::Waar::Maan, 0}));
    EXPECT_EQ(ships[4].waar, space::Waar{});
}

}  // namespace
}  // namespace mirt::save
