// Tests of the saved enumerations' spellings and their reading rule.
#include "save/enum_text.h"

#include "core/base/panic.h"
#include "save/record.h"
#include "save/tests/support/record_helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace json = mirt::save::json;
namespace record = mirt::save::record;
using mirt::save::BewonerBezig;
using mirt::save::CrewStaat;
using mirt::save::MaanGebouwSoort;
using mirt::save::MessActiviteit;
using mirt::save::PandFunctie;

using mirt::test::error_of;
using mirt::test::parsed;
using mirt::test::written;

namespace {

// Every spelling reads as its value (in both forms and on both paths) and is
// written back as the same string.
template <class E>
void check_spellings(const std::vector<std::string_view>& spellings) {
    ASSERT_EQ(E::COUNT, spellings.size());
    for (std::size_t i = 0; i < spellings.size(); ++i) {
        const std::string text(spellings[i]);
        SCOPED_TRACE(text);
        const std::string quoted = "\"" + text + "\"";
        const std::string keyed = "{\"" + text + "\":null}";

        auto by_name = E::from_name(text, nullptr);
        ASSERT_TRUE(by_name.ok()) << by_name.error().to_string();
        EXPECT_EQ(by_name->value(), i);
        const json::Value null_payload;
        auto by_name_null = E::from_name(text, &null_payload);
        ASSERT_TRUE(by_name_null.ok());
        EXPECT_EQ(by_name_null->value(), i);

        for (const std::string& form : {quoted, keyed}) {
            auto v = E::deserialize(parsed(form));
            ASSERT_TRUE(v.ok()) << form << ": " << v.error().to_string();
            EXPECT_EQ(v->value(), i) << form;
            auto t = record::from_text<E>(form);
            ASSERT_TRUE(t.ok()) << form << ": " << t.error().to_string();
            EXPECT_EQ(t->value(), i) << form;
        }
        EXPECT_EQ(by_name->spelling(), text);
        EXPECT_EQ(written(*by_name), quoted);
    }
}

constexpr std::string_view PAND_LIST = "one of `wonen`, `gemengd`, `winkel`, `werkplaats`";

}  // namespace

TEST(EnumText, PandFunctieSpellings) {
    check_spellings<PandFunctie>({"wonen", "gemengd", "winkel", "werkplaats"});
}

TEST(EnumText, CrewStaatSpellings) {
    check_spellings<CrewStaat>({"uitstappen", "naar-huis", "rust", "naar-werk", "werkt", "naar-pad"});
}

TEST(EnumText, BewonerBezigSpellings) {
    check_spellings<BewonerBezig>(
        {"uitstappen", "slapen", "eten", "werken", "vrij", "buiten", "naar-huis"});
}

TEST(EnumText, MessActiviteitSpellings) {
    check_spellings<MessActiviteit>({"geen", "rij", "dienblad", "eet", "praat", "spel", "raam",
                                     "poetst", "leest", "console", "grote-raam"});
}

TEST(EnumText, MaanGebouwSoortSpellings) {
    check_spellings<MaanGebouwSoort>(
        {"habitat", "sun-field", "regolith-mine", "ice-drill", "relay-mast", "landing-pad"});
}

TEST(EnumText, DefaultValueIsTheFirstSpelling) {
    EXPECT_EQ(CrewStaat().spelling(), "uitstappen");
    EXPECT_EQ(BewonerBezig().spelling(), "uitstappen");
    EXPECT_EQ(MessActiviteit().spelling(), "geen");
}

TEST(EnumText, BadValuesFailWithTheReaderTexts) {
    struct Case {
        const char* json;
        std::string error;
    };
    const std::string unknown = std::string(", expected ") + std::string(PAND_LIST);
    const Case cases[] = {
        {R"("Wonen")", "unknown variant `Wonen`" + unknown},
        {R"(" wonen")", "unknown variant ` wonen`" + unknown},
        {R"("")", "unknown variant ``" + unknown},
        {R"({"wonen": 1})", "invalid type: integer `1`, expected unit"},
        {R"({"gemengd": [1]})", "invalid type: sequence, expected unit"},
        {R"({"winkel": false})", "invalid type: boolean `false`, expected unit"},
        {R"({"winkel": "x"})", "invalid type: string \"x\", expected unit"},
        {R"({"winkel": {}})", "invalid type: map, expected unit"},
        // The name is checked before the payload.
        {R"({"Gemengd": [1]})", "unknown variant `Gemengd`" + unknown},
        {R"({"wonen": null, "winkel": null})", "invalid value: map, expected map with a single key"},
        {R"({})", "invalid value: map, expected map with a single key"},
        {R"(2)", "invalid type: integer `2`, expected string or map"},
        {R"(-2)", "invalid type: integer `-2`, expected string or map"},
        {R"(2.0)", "invalid type: floating point `2.0`, expected string or map"},
        {R"(null)", "invalid type: null, expected string or map"},
        {R"(true)", "invalid type: boolean `true`, expected string or map"},
        {R"(["wonen"])", "invalid type: sequence, expected string or map"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(error_of(PandFunctie::deserialize(parsed(c.json))), c.error) << c.json;
    }
}

TEST(EnumText, UnknownNamesListTheirOwnSpellings) {
    auto crew = CrewStaat::deserialize(json::Value("naar_pad"));
    ASSERT_FALSE(crew.ok());
    EXPECT_EQ(crew.error().to_string(),
              "unknown variant `naar_pad`, expected one of `uitstappen`, `naar-huis`, `rust`, "
              "`naar-werk`, `werkt`, `naar-pad`");
    auto mess = MessActiviteit::from_name("grote raam", nullptr);
    ASSERT_FALSE(mess.ok());
    EXPECT_EQ(mess.error().to_string(),
              "unknown variant `grote raam`, expected one of `geen`, `rij`, `dienblad`, `eet`, "
              "`praat`, `spel`, `raam`, `poetst`, `leest`, `console`, `grote-raam`");
}

TEST(EnumText, FromNameChecksTheNameThenThePayload) {
    const json::Value one(1);
    auto bad_payload = PandFunctie::from_name("winkel", &one);
    ASSERT_FALSE(bad_payload.ok());
    EXPECT_EQ(bad_payload.error().to_string(), "invalid type: integer `1`, expected unit");
    auto bad_name = PandFunctie::from_name("Winkel", &one);
    ASSERT_FALSE(bad_name.ok());
    EXPECT_EQ(bad_name.error().to_string(),
              std::string("unknown variant `Winkel`, expected ") + std::string(PAND_LIST));
}

TEST(EnumText, TextPathReportsThePosition) {
    auto r = record::from_text<BewonerBezig>(R"(  "Slapen")");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message,
              "unknown variant `Slapen`, expected one of `uitstappen`, `slapen`, `eten`, "
              "`werken`, `vrij`, `buiten`, `naar-huis`");
    EXPECT_EQ(r.error().line, 1u);
}

TEST(EnumText, ValueWithoutSpellingStopsTheProgram) {
    const PandFunctie broken(static_cast<PandFunctie::Kind>(7));
    EXPECT_THROW((void)broken.spelling(), mirt::PanicUnwind);
}
