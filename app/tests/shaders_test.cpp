// Shader assembly and render quality without a GPU: the single-sample
// rewrite, module text order, the uniform records against their WGSL
// structs, the graphics toggles' override and the quality preferences.
#include "app/renderer/shaders.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/renderer/crowd.h"
#include "app/renderer/globals.h"
#include "app/renderer/post.h"
#include "app/renderer/quality.h"
#include "app/tests/support/fixtures.h"
#include "core/base/embedded.h"

namespace {

namespace r = mirt::app::renderer;
using r::ModuleId;
using r::QualityLevel;

// [SECTION] Single-sample rewrite ----------------------------------------------------

TEST(MsaaPatch, Cases) {
    const std::string all_three =
        "@group(1) @binding(0) var depth_tex: texture_depth_multisampled_2d;\n"
        "let n = textureNumSamples(depth_tex);\n"
        "let m = f32(textureNumSamples(depth));\n";
    struct Case {
        std::uint32_t samples;
        std::string input;
        std::string expected;
    };
    const Case cases[] = {
        // More than one sample: unchanged, byte for byte.
        {4, all_three, all_three},
        {2, all_three, all_three},
        // One sample (or none): every pattern, in order.
        {1, all_three,
         "@group(1) @binding(0) var depth_tex: texture_depth_2d;\n"
         "let n = 1u;\n"
         "let m = f32(1u);\n"},
        {0, "var d: texture_depth_multisampled_2d;", "var d: texture_depth_2d;"},
        // Nothing to rewrite.
        {1, "fn f() -> f32 { return 1.0; }", "fn f() -> f32 { return 1.0; }"},
        {1, "", ""},
        // Every occurrence, comments included.
        {1, "// texture_depth_multisampled_2d\nx / textureNumSamples(depth) + textureNumSamples(depth)",
         "// texture_depth_2d\nx / 1u + 1u"},
        // The depth_tex query goes whole; no "_tex)" is left behind.
        {1, "a(textureNumSamples(depth_tex))", "a(1u)"},
        // Other names are not queries of the scene depth.
        {1, "textureNumSamples(depth_texture)", "textureNumSamples(depth_texture)"},
        {1, "textureNumSamples( depth)", "textureNumSamples( depth)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(r::msaa_patch_wgsl(c.samples, c.input), c.expected)
            << "samples " << c.samples << ", input: " << c.input;
    }
}

// [SECTION] Module assembly ----------------------------------------------------------

TEST(ShaderAssembly, ModulesInCreationOrderWithTheirLabels) {
    struct Expected {
        std::string_view label;
        bool msaa_patch;
    };
    const Expected expected[] = {
        {"basis", false},     {"skinned", false},    {"sky", false},        {"rain", false},
        {"grass", false},     {"water", false},      {"particles", false},  {"fire", false},
        {"godrays", true},    {"ocean", true},       {"underwater", true},  {"ssr", true},
        {"temple-haze", true}, {"orbit-atmos", true}, {"fern", false},      {"insect", false},
        {"shadow", false},    {"sea-ice", false},
    };
    const auto defs = r::module_defs();
    ASSERT_EQ(defs.size(), std::size(expected));
    for (std::size_t i = 0; i < defs.size(); ++i) {
        EXPECT_EQ(defs[i].label, expected[i].label) << i;
        EXPECT_EQ(defs[i].msaa_patch, expected[i].msaa_patch) << defs[i].label;
        EXPECT_EQ(defs[i].prelude == r::Prelude::TreeSnow, defs[i].id == ModuleId::Shadow)
            << defs[i].label;
    }
}

TEST(ShaderAssembly, PreludeStartsWithTheDiagnosticLineThenTreeSnowThenCommon) {
    const std::string prelude = r::prelude_text();
    ASSERT_EQ(prelude.rfind(r::DIAGNOSTIC_LINE, 0), 0u);
    EXPECT_EQ(prelude.find("diagnostic("), 0u);
    EXPECT_EQ(prelude.find("diagnostic(", 1), std::string::npos) << "one diagnostic line only";

    const std::string tree_snow = r::join_sources(r::tree_snow_sources());
    const std::string common = r::join_sources(r::common_sources());
    EXPECT_EQ(prelude, std::string(r::DIAGNOSTIC_LINE) + tree_snow + common);
    EXPECT_NE(common.find("struct Globals {"), std::string::npos);
}

TEST(ShaderAssembly, EveryLitModuleIsPreludeLineFeedSource) {
    const std::string prelude = r::prelude_text();
    for (const r::ModuleDef& def : r::module_defs()) {
        if (def.prelude != r::Prelude::Full) continue;
        const std::string source = r::module_source(def.id);
        for (std::uint32_t samples : {1u, 4u}) {
            const std::string want =
                prelude + "\n" + (def.msaa_patch ? r::msaa_patch_wgsl(samples, source) : source);
            EXPECT_EQ(r::assemble_module(def.id, samples), want)
                << def.label << " at " << samples << " samples";
        }
    }
}

TEST(ShaderAssembly, ShadowModuleIsStandaloneWithoutThePrelude) {
    const std::string text = r::assemble_module(ModuleId::Shadow, 4);
    ASSERT_EQ(text.rfind(r::DIAGNOSTIC_LINE, 0), 0u);
    const std::string tree_snow = r::join_sources(r::tree_snow_sources());
    EXPECT_EQ(text, std::string(r::DIAGNOSTIC_LINE) + tree_snow + r::module_source(ModuleId::Shadow));
    // Nothing of the prelude proper: no Globals record, no group-0 globals.
    EXPECT_EQ(text.find("struct Globals"), std::string::npos);
    EXPECT_EQ(text.find("var<uniform> g:"), std::string::npos);
    EXPECT_NE(text.find("struct ShadowGlobals"), std::string::npos);
}

TEST(ShaderAssembly, EveryEmbeddedShaderIsAssembledAndEndsWithALineFeed) {
    std::set<std::string_view> used;
    for (std::string_view name : r::tree_snow_sources()) used.insert(name);
    for (std::string_view name : r::common_sources()) used.insert(name);
    for (const r::ModuleDef& def : r::module_defs()) {
        for (std::string_view name : def.sources) used.insert(name);
    }
    for (std::string_view name : r::POST_SOURCES) used.insert(name);
    for (std::string_view name : r::CROWD_SOURCES) used.insert(name);
    std::set<std::string_view> embedded;
    for (std::string_view name : mirt::embedded::names()) {
        if (name.starts_with("shaders/")) embedded.insert(name);
    }
    EXPECT_EQ(used, embedded) << "a listed file is not embedded, or an embedded one is unused";
    for (std::string_view name : embedded) {
        const auto bytes = mirt::embedded::find(name);
        ASSERT_TRUE(bytes && !bytes->empty()) << name;
        EXPECT_EQ(bytes->back(), '\n') << name;
        const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
        EXPECT_EQ(text.find("diagnostic("), std::string_view::npos)
            << name << ": the directive belongs to assembly only";
    }
}

// [SECTION] Uniform records against their WGSL structs ------------------------------

struct Field {
    std::string name;
    std::size_t offset;
};

std::string embedded_text(std::string_view name) {
    const auto bytes = mirt::embedded::find(name);
    if (!bytes) return {};
    return std::string(reinterpret_cast<const char*>(bytes->data()), bytes->size());
}

// Size of a WGSL member type of the kinds the records use; 0 for any other.
std::size_t wgsl_size(std::string_view type) {
    if (type == "vec4<f32>" || type == "vec4<u32>") return 16;
    if (type == "mat4x4<f32>") return 64;
    if (type.starts_with("array<") && type.ends_with(">")) {
        const std::string_view inner = type.substr(6, type.size() - 7);
        const std::size_t comma = inner.rfind(',');
        if (comma == std::string_view::npos) return 0;
        const std::size_t element = wgsl_size(inner.substr(0, comma));
        const std::size_t count = std::stoul(std::string(inner.substr(comma + 1)));
        return element * count;  // 16-byte elements: the stride is the size
    }
    return 0;
}

// The members of `struct <name> { ... }` with their byte offsets (every
// member type used is 16-byte aligned and a multiple of 16 in size).
std::vector<Field> wgsl_struct(const std::string& text, std::string_view name,
                               std::size_t* size) {
    std::vector<Field> fields;
    const std::size_t start = text.find("struct " + std::string(name) + " {");
    if (start == std::string::npos) return fields;
    const std::size_t end = text.find("\n};", start);
    std::size_t offset = 0;
    std::size_t line_start = text.find('\n', start) + 1;
    while (line_start < end) {
        const std::size_t line_end = text.find('\n', line_start);
        std::string line = text.substr(line_start, line_end - line_start);
        line_start = line_end + 1;
        const std::size_t first = line.find_first_not_of(' ');
        if (first == std::string::npos || line.compare(first, 2, "//") == 0) continue;
        const std::size_t colon = line.find(':');
        const std::string member = line.substr(first, colon - first);
        std::string type = line.substr(colon + 2);
        if (!type.empty() && type.back() == ',') type.pop_back();
        const std::size_t bytes = wgsl_size(type);
        EXPECT_NE(bytes, 0u) << name << "." << member << ": " << type;
        fields.push_back({member, offset});
        offset += bytes;
    }
    *size = offset;
    return fields;
}

#define FIELD(record, name) Field{#name, offsetof(r::record, name)}

TEST(UniformRecords, GlobalsMatchesItsWgslStruct) {
    const std::vector<Field> cpp = {
        FIELD(Globals, view_proj),     FIELD(Globals, inv_view_proj), FIELD(Globals, sun_dir),
        FIELD(Globals, cam_pos),       FIELD(Globals, sky),           FIELD(Globals, params),
        FIELD(Globals, cloud),         FIELD(Globals, sun_col),       FIELD(Globals, zenith),
        FIELD(Globals, horizon),       FIELD(Globals, dusk),          FIELD(Globals, focus),
        FIELD(Globals, grass),         FIELD(Globals, wind),          FIELD(Globals, wind2),
        FIELD(Globals, mist),          FIELD(Globals, mist2),         FIELD(Globals, cam_right),
        FIELD(Globals, cam_up),        FIELD(Globals, sun_screen),    FIELD(Globals, scan),
        FIELD(Globals, scan2),         FIELD(Globals, pushers),       FIELD(Globals, pusher_vel),
        FIELD(Globals, weather),       FIELD(Globals, rain_drift),    FIELD(Globals, rain_vp),
        FIELD(Globals, puddles),       FIELD(Globals, climate),       FIELD(Globals, snow_drift),
        FIELD(Globals, dust_drift),    FIELD(Globals, bolt),          FIELD(Globals, bolt2),
        FIELD(Globals, water_cam),     FIELD(Globals, cluster),       FIELD(Globals, cluster2),
        FIELD(Globals, nightglow),     FIELD(Globals, trail_bound),   FIELD(Globals, trail),
        FIELD(Globals, shafts),        FIELD(Globals, shaft_col),     FIELD(Globals, temple_fog),
        FIELD(Globals, ondergrond),    FIELD(Globals, hemel),         FIELD(Globals, bol),
        FIELD(Globals, nevel),         FIELD(Globals, nevel2),        FIELD(Globals, zicht),
        FIELD(Globals, desert_air),    FIELD(Globals, nat),
        FIELD(Globals, water_wake_centers), FIELD(Globals, water_wake_params),
        FIELD(Globals, glare),
    };
    std::size_t size = 0;
    const std::vector<Field> wgsl =
        wgsl_struct(embedded_text("shaders/common.wgsl"), "Globals", &size);
    EXPECT_EQ(size, sizeof(r::Globals));
    EXPECT_EQ(size, 3216u);
    ASSERT_EQ(wgsl.size(), cpp.size());
    for (std::size_t i = 0; i < cpp.size(); ++i) {
        EXPECT_EQ(wgsl[i].name, cpp[i].name) << "member " << i;
        EXPECT_EQ(wgsl[i].offset, cpp[i].offset) << cpp[i].name;
    }
}

TEST(UniformRecords, ShadowParamsAndLocalShadowsMatchTheirBuffers) {
    const std::string common = embedded_text("shaders/common.wgsl");
    const std::vector<Field> cpp = {FIELD(ShadowParams, vp0), FIELD(ShadowParams, vp1),
                                    FIELD(ShadowParams, split), FIELD(ShadowParams, radius)};
    std::size_t size = 0;
    const std::vector<Field> wgsl = wgsl_struct(common, "ShadowParams", &size);
    EXPECT_EQ(size, sizeof(r::ShadowParams));
    ASSERT_EQ(wgsl.size(), cpp.size());
    for (std::size_t i = 0; i < cpp.size(); ++i) {
        EXPECT_EQ(wgsl[i].name, cpp[i].name);
        EXPECT_EQ(wgsl[i].offset, cpp[i].offset) << cpp[i].name;
    }
    // The point-shadow record fills its 1600-byte buffer; the depth pass
    // uniform its 112 bytes.
    (void)wgsl_struct(common, "LocalShadows", &size);
    EXPECT_EQ(size, 1600u);
    (void)wgsl_struct(embedded_text("shaders/shadow.wgsl"), "ShadowGlobals", &size);
    EXPECT_EQ(size, 112u);
}

#undef FIELD

// [SECTION] Environment and preference files ----------------------------------------

constexpr const char* NOT_UTF8 = "aan\xff";

// Sets variables for one test and restores them afterwards.
class Env : public testing::Test {
protected:
    void set(const char* name, const char* value) { env_.set(name, value); }
    // A fresh HOME folder with the given preference files (name, text).
    void make_home(std::initializer_list<std::pair<std::string_view, std::string_view>> files) {
        home_.emplace("mirt-quality");
        for (const auto& [name, text] : files) mirt::test::write_file(home_->path() / name, text);
        set("HOME", home_->path().c_str());
    }

private:
    mirt::test::EnvScope env_;
    std::optional<mirt::test::TempDir> home_;
};

TEST_F(Env, GraphicsToggleOverride) {
    struct Case {
        const char* value;  // null: unset
        bool fallback;
        bool expected;
    };
    const Case cases[] = {
        {nullptr, true, true}, {nullptr, false, false},
        {"0", true, false},    {"off", true, false},   {"nee", true, false},
        {"uit", true, false},  {"false", true, false},
        {"1", false, true},    {"on", false, true},    {"ja", false, true},
        {"aan", false, true},  {"true", false, true},
        // Whole value, case-sensitive; anything else keeps the default.
        {"TRUE", false, false}, {"Aan", false, false}, {" 1", false, false},
        {"1 ", false, false},   {"", true, true},       {"", false, false},
        {"yes", false, false},  {"2", true, true},      {NOT_UTF8, false, false},
    };
    for (const Case& c : cases) {
        set("MIRT_GFX_TEST", c.value);
        EXPECT_EQ(r::env_flag("MIRT_GFX_TEST", c.fallback), c.expected)
            << (c.value ? c.value : "(unset)") << " default " << c.fallback;
    }
}

TEST(Quality, ParseLevel) {
    struct Case {
        std::string_view text;
        std::optional<QualityLevel> expected;
    };
    const Case cases[] = {
        {"low", QualityLevel::Low},       {"laag", QualityLevel::Low},
        {"medium", QualityLevel::Medium}, {"middel", QualityLevel::Medium},
        {"high", QualityLevel::High},     {"hoog", QualityLevel::High},
        {"  HOOG \n", QualityLevel::High}, {"\u00a0Low\u2003", QualityLevel::Low},
        {"", std::nullopt},               {"hi", std::nullopt},
        {"high!", std::nullopt},          {"2", std::nullopt},
        {"low medium", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(r::parse_quality_level(c.text), c.expected) << c.text;
    }
    for (QualityLevel level : {QualityLevel::Low, QualityLevel::Medium, QualityLevel::High}) {
        EXPECT_EQ(r::parse_quality_level(r::quality_level_name(level)), level);
    }
}

TEST_F(Env, QualityFromVariableThenFileThenMedium) {
    struct Case {
        const char* variable;  // MIRT_QUALITY, null: unset
        const char* file;      // quality file, null: none
        QualityLevel expected;
    };
    const Case cases[] = {
        {" HOOG ", "low", QualityLevel::High},
        // An unparsable variable still consults the file.
        {"ultra", "low", QualityLevel::Low},
        {"ultra", nullptr, QualityLevel::Medium},
        {NOT_UTF8, "high\n", QualityLevel::High},
        {nullptr, "  laag\r\n", QualityLevel::Low},
        {nullptr, "nonsense", QualityLevel::Medium},
        {nullptr, "low\xff", QualityLevel::Medium},
        {nullptr, nullptr, QualityLevel::Medium},
    };
    for (const Case& c : cases) {
        if (c.file) {
            make_home({{r::QUALITY_FILE, c.file}});
        } else {
            make_home({});
        }
        set("MIRT_QUALITY", c.variable);
        EXPECT_EQ(r::read_quality_level(), c.expected)
            << (c.variable ? c.variable : "(unset)") << " / " << (c.file ? c.file : "(none)");
    }
}

TEST_F(Env, QualityWithoutHomeReadsNoFile) {
    make_home({{r::QUALITY_FILE, "high"}});
    set("MIRT_QUALITY", nullptr);
    ASSERT_EQ(r::read_quality_level(), QualityLevel::High);
    set("HOME", nullptr);
    EXPECT_EQ(r::read_quality_level(), QualityLevel::Medium);
    set("HOME", NOT_UTF8);
    EXPECT_EQ(r::read_quality_level(), QualityLevel::Medium);
}

TEST(Quality, ShaderConstantAndVariant) {
    EXPECT_EQ(r::quality_shader_constant(QualityLevel::Low), 0.0);
    EXPECT_EQ(r::quality_shader_constant(QualityLevel::High), 2.0);
    EXPECT_EQ(r::quality_variant_index(QualityLevel::Medium), 1u);
    EXPECT_EQ(r::quality_variant_index(static_cast<QualityLevel>(7)), 2u);
}

TEST(RenderScale, Parse) {
    struct Case {
        std::string_view text;
        std::optional<float> expected;
    };
    const Case cases[] = {
        {"1", 1.0f},        {"1.0", 1.0f},      {"0.75", 0.75f},   {"0.50", 0.5f},
        {" 0.5\n", 0.5f},   {"+0.75", 0.75f},   {".5", 0.5f},      {"1.", 1.0f},
        {"0.8", std::nullopt}, {"2", std::nullopt}, {"75%", std::nullopt},
        {"0.25", std::nullopt}, {"", std::nullopt}, {"nan", std::nullopt},
        {"0,5", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(r::parse_render_scale(c.text), c.expected) << c.text;
    }
}

TEST_F(Env, RenderScaleFromVariableThenFile) {
    struct Case {
        const char* variable;
        const char* file;
        std::optional<float> expected;
    };
    const Case cases[] = {
        {"0.5", "1", 0.5f},
        {"0.8", "0.75", 0.75f},
        {"0.8", nullptr, std::nullopt},
        {nullptr, "1", 1.0f},
        {nullptr, "0.6", std::nullopt},
        {nullptr, nullptr, std::nullopt},
    };
    for (const Case& c : cases) {
        if (c.file) {
            make_home({{r::RENDER_SCALE_FILE, c.file}});
        } else {
            make_home({});
        }
        set("MIRT_RENDER_SCALE", c.variable);
        EXPECT_EQ(r::read_render_scale(), c.expected)
            << (c.variable ? c.variable : "(unset)") << " / " << (c.file ? c.file : "(none)");
    }
}

TEST(RenderScale, RequestApplyAndStep) {
    // An explicit preference wins; else high-density windows play at 0.75.
    EXPECT_EQ(r::requested_render_scale(1.0f, 2.0), 1.0f);
    EXPECT_EQ(r::requested_render_scale(std::nullopt, 2.0), 0.75f);
    EXPECT_EQ(r::requested_render_scale(std::nullopt, 1.75), 0.75f);
    EXPECT_EQ(r::requested_render_scale(std::nullopt, 1.5), 1.0f);
    EXPECT_EQ(r::requested_render_scale(std::nullopt, std::nullopt), 1.0f);

    EXPECT_EQ(r::render_scale_change(0.75f, 1.0f), 0.75f);
    EXPECT_EQ(r::render_scale_change(1.00005f, 1.0f), std::nullopt);
    EXPECT_EQ(r::render_scale_change(0.75005f, 0.75f), std::nullopt);
    EXPECT_EQ(r::render_scale_change(0.7502f, 0.75f), 0.7502f);
    EXPECT_EQ(r::render_scale_change(0.1f, 1.0f), 0.25f);
    EXPECT_EQ(r::render_scale_change(3.0f, 0.5f), 1.0f);
    EXPECT_EQ(r::render_scale_change(3.0f, 1.0f), std::nullopt);

    struct Step {
        float current;
        bool up;
        float expected;
    };
    const Step steps[] = {
        {1.0f, false, 0.75f}, {0.75f, false, 0.5f}, {0.5f, false, 0.5f},
        {0.5f, true, 0.75f},  {0.7505f, true, 1.0f}, {1.0f, true, 1.0f},
        // Neither 0.5 nor 0.75 counts as 1.0.
        {0.6f, false, 0.75f}, {0.3f, true, 1.0f},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(r::step_render_scale(s.current, s.up), s.expected)
            << s.current << (s.up ? " up" : " down");
    }
}

TEST(RenderScale, ScaledTargetSize) {
    struct Case {
        std::uint32_t w, h;
        float scale;
        std::uint32_t want_w, want_h;
    };
    const Case cases[] = {
        {1920, 1080, 1.0f, 1920, 1080}, {1920, 1080, 0.75f, 1440, 810},
        {1001, 3, 0.5f, 501, 2},        {1, 1, 0.25f, 1, 1},
        {7, 5, 0.25f, 2, 1},
    };
    for (const Case& c : cases) {
        const r::ScaledSize s = r::scaled_target_size(c.w, c.h, c.scale);
        EXPECT_EQ(s.width, c.want_w) << c.w << "x" << c.h << " at " << c.scale;
        EXPECT_EQ(s.height, c.want_h) << c.w << "x" << c.h << " at " << c.scale;
    }
}

}  // namespace
