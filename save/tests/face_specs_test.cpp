// The face readers: the three entry shapes, part and mark limits, parameter
// defaults and dotted reads, colours, expressions, and the faces file with
// its derived female player face.
#include "save/face_specs.h"

#include <gtest/gtest.h>

#include <string>

#include "save/json.h"

namespace mirt::save {
namespace {

json::Value parsed(std::string_view text) { return json::read(text).value(); }

std::optional<core::face::FaceSpec> spec_of(std::string_view text) { return parse_face_specs(parsed(text)); }

std::string parts_json(int n, int marks) {
    std::string part = R"({"marks":[)";
    for (int i = 0; i < marks; ++i) part += std::string(i ? "," : "") + "{}";
    part += "]}";
    std::string out = "[";
    for (int i = 0; i < n; ++i) out += std::string(i ? "," : "") + part;
    return out + "]";
}

TEST(FaceSpecs, ShapesAndLimits) {
    EXPECT_EQ(spec_of(parts_json(6, 1))->specs.size(), 4u);
    EXPECT_EQ(spec_of(parts_json(1, 20))->specs[0].marks.size(), 16u);
    EXPECT_TRUE(spec_of(R"({"specs":[{"marks":[{}]}]})"));
    EXPECT_TRUE(spec_of(R"({"marks":[{"kind":"arc"}]})"));
    EXPECT_FALSE(spec_of(R"({"specs":[]})"));
    EXPECT_FALSE(spec_of(R"({"marks":[]})"));
    EXPECT_FALSE(spec_of("42"));
    // A part without marks is skipped, the next one counts.
    EXPECT_EQ(spec_of(R"([{"scale":1},{"marks":[5]}])")->specs.size(), 1u);
}

TEST(FaceSpecs, PartFieldsAndTheirDefaults) {
    const auto a = spec_of(R"({"marks":[{}],"scale":0,"center":[0,1.7],"frontBias":0.5})");
    EXPECT_FLOAT_EQ(a->specs[0].scale, 0.0001f);
    EXPECT_EQ(a->specs[0].center, (std::array<float, 3>{0, 0, 0}));
    EXPECT_EQ(a->specs[0].forward, (std::array<float, 3>{0, 0, 1}));
    EXPECT_FLOAT_EQ(a->specs[0].frontBias, 0.5f);
    EXPECT_FLOAT_EQ(a->specs[0].range, 1.35f);
    EXPECT_FLOAT_EQ(a->specs[0].depth, 1.6f);
    const auto b = spec_of(R"({"marks":[{}],"scale":"big","forward":[1,"x",2]})");
    EXPECT_FLOAT_EQ(b->specs[0].scale, 0.2f);
    EXPECT_EQ(b->specs[0].forward, (std::array<float, 3>{1, 0, 2}));
}

TEST(FaceSpecs, MarkParametersKindsAndColours) {
    struct Case {
        const char* mark;
        const char* param;
        double value;
    };
    const Case cases[] = {
        {R"({"r":0.042})", "r.0", 0.042},
        {R"({"r":0.042})", "r.1", 0.042},
        {R"({"r":[0.19,0.13]})", "r.1", 0.13},
        {R"({"r":[0.19]})", "r.1", 0.1},
        {R"({"kind":"capsule","width":0.075})", "width2", 0.075},
        {R"({"kind":"capsule"})", "width2", 0.04},
        {R"({"kind":"capsule","width2":0.01})", "width2", 0.01},
        {R"({"kind":"eye","rot":2})", "rot", 2.0},
        {R"({"kind":"grimas"})", "teeth", 5.0},
    };
    for (const Case& c : cases) {
        const auto spec = spec_of(std::string(R"({"marks":[)") + c.mark + "]}");
        ASSERT_TRUE(spec) << c.mark;
        EXPECT_DOUBLE_EQ(spec->specs[0].marks[0].params.at(c.param), c.value) << c.mark << " " << c.param;
    }
    const auto eye = spec_of(R"({"marks":[{"kind":"eye"},{"teeth":0,"color":"#ff0000"},{"inner":"#fff"}]})");
    const auto& marks = eye->specs[0].marks;
    EXPECT_EQ(marks[0].kind, "eye");
    EXPECT_EQ(marks[0].color, (core::face::Rgb{0, 0, 0}));
    EXPECT_FALSE(marks[0].teethColor);
    ASSERT_TRUE(marks[1].teethColor);
    EXPECT_EQ(*marks[1].teethColor, (core::face::Rgb{1, 1, 1}));
    EXPECT_EQ(marks[1].color, (core::face::Rgb{1, 0, 0}));
    EXPECT_EQ(*marks[2].inner, (core::face::Rgb{0.5f, 0.5f, 0.5f})) << "fewer than six digits";
}

TEST(FaceSpecs, ExpressionsOverrideByMarkId) {
    const auto spec = spec_of(R"({"marks":[{"id":"oogR","r":0.1},{"id":"mond","kind":"mouth"}],)"
                              R"("expressions":{"knipper":{"oogR":{"r":[0.1,0.01],"x":3}},"lach":{"nobody":{"w":1}}}})");
    ASSERT_TRUE(spec);
    const auto& eye = spec->specs[0].marks[0];
    ASSERT_TRUE(eye.expressions.contains("knipper"));
    EXPECT_DOUBLE_EQ(eye.expressions.at("knipper").at("r.1"), 0.01);
    EXPECT_DOUBLE_EQ(eye.expressions.at("knipper").at("r.0"), 0.1);
    EXPECT_FALSE(eye.expressions.at("knipper").contains("x"));
    EXPECT_FALSE(spec->specs[0].marks[1].expressions.contains("lach"));
}

TEST(FaceSpecs, NumbersAtPaths) {
    const json::Value v = parsed(R"({"a":[1,2,"x"],"n":4,"s":"t"})");
    EXPECT_EQ(json_number_at(v, "a.1", 9), 2.0);
    EXPECT_EQ(json_number_at(v, "a.+1", 9), 2.0);
    EXPECT_EQ(json_number_at(v, "a.", 9), 1.0);
    EXPECT_EQ(json_number_at(v, "a.z", 9), 1.0);
    EXPECT_EQ(json_number_at(v, "a.2", 9), 9.0);
    EXPECT_EQ(json_number_at(v, "a.7", 9), 9.0);
    EXPECT_EQ(json_number_at(v, "n.5", 9), 4.0);
    EXPECT_EQ(json_number_at(v, "s", 9), 9.0);
    EXPECT_EQ(json_number_at(v, "a", 9), 9.0);
}

TEST(FaceSpecs, FacesFileAndTheFemalePlayerFace) {
    EXPECT_TRUE(read_face_specs("").empty());
    EXPECT_TRUE(read_face_specs("[1]").empty());
    EXPECT_TRUE(read_face_specs("7").empty());
    const FaceSpecs faces = read_face_specs(
        R"({"zz":{"marks":[]},"duz":{"marks":[{}]},"speler":{"specs":[{"marks":[{"id":"oogR","r":0.05},)"
        R"({"id":"mond","kind":"mouth","color":"#000000"}],"expressions":{"knipper":{"oogR":{"r":0.01}}}}]}})");
    ASSERT_EQ(faces.size(), 3u);
    EXPECT_TRUE(faces.contains("duz"));
    const auto& player = faces.at("speler").specs[0];
    const auto& female = faces.at("speler-vrouw").specs[0];
    EXPECT_EQ(player.marks.size(), 2u);
    ASSERT_EQ(female.marks.size(), 6u) << "four lashes";
    EXPECT_DOUBLE_EQ(female.marks[0].params.at("r.1"), 0.101);
    EXPECT_DOUBLE_EQ(female.marks[1].params.at("lip"), 0.028);
    ASSERT_TRUE(female.marks[1].inner);
    const auto& lash = female.marks[4];  // wimperL0
    EXPECT_EQ(lash.kind, "capsule");
    EXPECT_DOUBLE_EQ(lash.params.at("a.0"), -0.385);
    EXPECT_DOUBLE_EQ(lash.params.at("bend"), -0.004);
    EXPECT_DOUBLE_EQ(lash.expressions.at("knipper").at("b.1"), 0.1);
    EXPECT_DOUBLE_EQ(female.marks[0].expressions.at("knipper").at("r.0"), 0.01) << "the old blink stays";
}

}  // namespace
}  // namespace mirt::save
