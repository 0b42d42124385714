// The street life's species table: reuse by name, Veyl forms with faces and
// built species; crowd kinds with their bone atlases.
#include "core/stadsleven/soorten_tabel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "core/anim/player_figure.h"
#include "core/soorten/lagen.h"
#include "core/stadsleven/crowd_kinds.h"

using namespace mirt::core;
using namespace mirt::core::stadsleven;

namespace {

// A crowd renderer that only keeps kind names; Veyl models by form name.
struct FakeHost : CrowdSpeciesHost {
    bool renderer = true;
    bool definitions = true;
    std::vector<std::string> kinds{"kloon"};
    std::vector<std::string> loaded_veyl;  // form names of loaded models
    std::vector<std::string> taken;
    std::map<std::string, face::FaceSpec, std::less<>> faces;
    std::vector<std::pair<std::string, bool>> veyl_added;  // kind name, face present
    std::vector<std::string> species_added;

    bool has_renderer() const override { return renderer; }
    std::optional<std::uint16_t> ensure_clone_kind() override { return find_kind("kloon"); }
    std::optional<std::uint16_t> find_kind(std::string_view name) const override {
        for (std::size_t i = 0; i < kinds.size(); ++i) {
            if (kinds[i] == name) return static_cast<std::uint16_t>(i);
        }
        return std::nullopt;
    }
    void take_veyl_models() override {
        taken = std::move(loaded_veyl);
        loaded_veyl.clear();
    }
    const face::FaceSpec* face_spec(std::string_view kind_name) const override {
        const auto it = faces.find(kind_name);
        return it == faces.end() ? nullptr : &it->second;
    }
    std::optional<std::uint16_t> add_veyl_form(std::string_view form, std::string_view kind_name,
                                               const face::Face* face) override {
        if (std::find(taken.begin(), taken.end(), form) == taken.end()) return std::nullopt;
        veyl_added.emplace_back(std::string(kind_name), face != nullptr);
        kinds.emplace_back(kind_name);
        return static_cast<std::uint16_t>(kinds.size() - 1);
    }
    bool has_species_definitions() const override { return definitions; }
    std::uint16_t add_species(const soorten::SpeciesFigure& figure, const std::array<Rgb, 4>& colours,
                              std::string_view name) override {
        EXPECT_FALSE(figure.vertices.empty());
        EXPECT_EQ(colours, SPECIES_COLOURS[static_cast<std::size_t>(figure.kind)]);
        species_added.emplace_back(name);
        kinds.emplace_back(name);
        return static_cast<std::uint16_t>(kinds.size() - 1);
    }
};

}  // namespace

TEST(SpeciesTable, NoRendererLeavesEverythingAbsent) {
    FakeHost host;
    host.renderer = false;
    const CrowdSpeciesTable t = build_species_figures(host, nullptr);
    for (const CrowdKindEntry& e : t.kinds) EXPECT_EQ(e.present, 0);
    for (float s : t.stride) EXPECT_EQ(s, 1.0f);
    EXPECT_TRUE(host.species_added.empty());
}

TEST(SpeciesTable, OneVeylFormServesCodeFiveAndTheRestIsBuiltOnce) {
    FakeHost host;
    host.loaded_veyl = {"zyrra"};
    host.faces["veyl.zyrra"] = face::FaceSpec{{face::FacePart{}}};
    const CrowdSpeciesTable t = build_species_figures(host, nullptr);

    EXPECT_EQ(t.kinds[0], (CrowdKindEntry{1, 0}));
    EXPECT_EQ(t.veyl_forms[0].present, 0);
    EXPECT_EQ(t.veyl_forms[1].present, 1);
    EXPECT_EQ(t.veyl_forms[2].present, 0);
    EXPECT_EQ(t.kinds[5], t.veyl_forms[1]);
    EXPECT_EQ(t.stride[5], 1.3f);
    ASSERT_EQ(host.veyl_added.size(), 1u);
    EXPECT_EQ(host.veyl_added[0], (std::pair<std::string, bool>{"veyl.zyrra", true}));
    EXPECT_TRUE(host.loaded_veyl.empty());
    // Without a reference rig only the self-contained species are built.
    EXPECT_EQ(host.species_added, (std::vector<std::string>{"ysra", "kuvaar", "zeek"}));
    for (std::size_t code : {4u, 6u, 7u}) EXPECT_EQ(t.kinds[code].present, 1) << code;
    for (std::size_t code : {1u, 2u, 3u}) EXPECT_EQ(t.kinds[code].present, 0) << code;

    // A second call finds every kind by name and registers nothing.
    const std::size_t before = host.kinds.size();
    const CrowdSpeciesTable again = build_species_figures(host, nullptr);
    EXPECT_EQ(host.kinds.size(), before);
    EXPECT_EQ(again.kinds, t.kinds);
    EXPECT_EQ(again.veyl_forms, t.veyl_forms);
    EXPECT_EQ(again.stride, t.stride);
}

TEST(SpeciesTable, ExistingKindsTakeTheReuseStride) {
    FakeHost host;
    host.kinds = {"kloon", "grax", "talqin"};
    host.definitions = false;
    const CrowdSpeciesTable t = build_species_figures(host, nullptr);
    EXPECT_EQ(t.kinds[3], (CrowdKindEntry{1, 1}));
    EXPECT_EQ(t.kinds[2], (CrowdKindEntry{1, 2}));
    EXPECT_EQ(t.stride[3], 0.56f);
    EXPECT_EQ(t.stride[2], 1.97f);
    EXPECT_EQ(t.kinds[5].present, 0);
    EXPECT_TRUE(host.species_added.empty());
    EXPECT_EQ(species_entry(200), 0u);
    EXPECT_EQ(species_entry(7), 7u);
}

// ---------------------------------------------------------------------------
// Crowd kinds
// ---------------------------------------------------------------------------

namespace {

soorten::SpeciesClip still_clip(std::uint16_t id, float seconds, std::uint8_t loops = 1) {
    return soorten::SpeciesClip{[](float, const Skeleton&, Pose&) { return Mat4{}; }, seconds, id, loops};
}

Skeleton two_bones() {
    return soorten::skeleton_from_specs(std::vector<soorten::BoneSpec>{
        {"wortel", std::nullopt, {0.0f, 0.0f, 0.0f}}, {"kop", "wortel", {0.3f, 1.2f, -0.4f}}});
}

}  // namespace

TEST(BoneAtlas, FrameCountsFallbacksAndBounds) {
    const Skeleton sk = two_bones();
    const BoneAtlas empty = bake_bone_atlas(sk, {});
    EXPECT_TRUE(empty.texels.empty());
    EXPECT_EQ(empty.rows, 0u);
    for (const AtlasClipRow& row : empty.clips) EXPECT_EQ(row, (AtlasClipRow{0, 0, 1, 1.0f, 1}));
    EXPECT_EQ(empty.bottom, 0.0f);
    EXPECT_EQ(empty.top, 1.0f);

    const std::vector<soorten::SpeciesClip> clips{still_clip(3, 0.02f), still_clip(1, 10.0f), still_clip(0, 0.5f, 0),
                                                  still_clip(25, 1.0f)};
    const BoneAtlas atlas = bake_bone_atlas(sk, clips);
    EXPECT_EQ(atlas.clips[3], (AtlasClipRow{1, 0, 2, 0.02f, 1}));
    EXPECT_EQ(atlas.clips[1], (AtlasClipRow{1, 2, 120, 10.0f, 1}));
    EXPECT_EQ(atlas.clips[0], (AtlasClipRow{1, 122, 15, 0.5f, 0}));
    // Ids without a clip replay clip 0, marked absent.
    EXPECT_EQ(atlas.clips[19], (AtlasClipRow{0, 122, 15, 0.5f, 0}));
    EXPECT_EQ(atlas.rows, 137u);
    EXPECT_EQ(atlas.joints, 2u);
    ASSERT_EQ(atlas.texels.size(), 137u * 3u * 2u);
    // A rest pose bakes identity skin matrices.
    EXPECT_EQ(atlas.texels[0], (std::array<float, 4>{1.0f, 0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(atlas.texels[5], (std::array<float, 4>{0.0f, 0.0f, 1.0f, 0.0f}));
    EXPECT_EQ(atlas.bottom, 0.0f);
    EXPECT_NEAR(atlas.top, 1.2f, 1e-6f);
    EXPECT_NEAR(atlas.radius, 0.5f, 1e-6f);
}

TEST(CrowdKinds, TheRegistryServesTheSpeciesTableOnce) {
    const anim::PlayerFigure player = anim::build_player_figure();
    const soorten::ReferenceRig reference{&player.skeleton, player.clips};
    CrowdKindRegistry registry;
    soorten::SpeciesFigure clone;
    clone.skeleton = player.skeleton;
    clone.clips = soorten::bake_crowd_clips(player.clips);
    registry.clone_figure = clone;
    VeylFormModel zyrra{"zyrra", player.skeleton, std::vector<SkinnedVertex>(3), {0, 1, 2}, player.clips};
    VeylFormModel thrax{"thrax", std::nullopt, std::vector<SkinnedVertex>(3), {0, 1, 2}, player.clips};
    VeylFormModel vesk{"vesk", player.skeleton, std::vector<SkinnedVertex>(3), {0, 1, 2}, player.clips};
    registry.loaded_veyl = {zyrra, thrax, vesk};
    registry.face_specs["veyl.zyrra"] = face::FaceSpec{{face::FacePart{}}};

    const CrowdSpeciesTable table = build_species_figures(registry, &reference);
    EXPECT_TRUE(registry.loaded_veyl.empty());
    for (std::size_t code = 0; code < SPECIES_CODES; ++code) EXPECT_EQ(table.kinds[code].present, 1) << code;
    EXPECT_EQ(table.veyl_forms[1].present, 1);
    EXPECT_EQ(table.veyl_forms[2].present, 0);  // no skin
    const std::vector<CrowdKind>& kinds = registry.kinds();
    ASSERT_EQ(kinds.size(), 9u);  // kloon, two Veyl forms and six built species
    // The first present form serves code 5; a form without a face spec is
    // still a kind, unpainted.
    EXPECT_EQ(kinds[table.kinds[5].kind].name, "veyl.vesk");
    EXPECT_FALSE(kinds[table.kinds[5].kind].face.has_value());
    ASSERT_EQ(table.veyl_forms[1].present, 1);
    EXPECT_EQ(kinds[table.veyl_forms[1].kind].name, "veyl.zyrra");
    EXPECT_TRUE(kinds[table.veyl_forms[1].kind].face.has_value());
    EXPECT_EQ(kinds[table.kinds[5].kind].detail_budget, 1500.0f);
    for (std::size_t code : {1u, 2u, 3u, 4u, 6u, 7u}) {
        const CrowdKind& kind = kinds[table.kinds[code].kind];
        EXPECT_EQ(kind.name, SPECIES_CODE_INFO[code].name);
        EXPECT_FALSE(kind.face.has_value());
        EXPECT_EQ(kind.colours[3], SPECIES_COLOURS[code][3]);
        EXPECT_EQ(kind.channels.size(), kind.vertices.size());
        for (std::uint16_t id = 0; id <= 6; ++id) EXPECT_EQ(kind.atlas.clips[id].present, 1) << kind.name << id;
        EXPECT_EQ(kind.atlas.texels.size(), std::size_t{kind.atlas.rows} * 3u * kind.atlas.joints);
        EXPECT_GT(kind.atlas.top, kind.atlas.bottom);
    }

    const CrowdSpeciesTable again = build_species_figures(registry, &reference);
    EXPECT_EQ(registry.kinds().size(), 9u);
    EXPECT_EQ(again.kinds, table.kinds);
    EXPECT_FALSE(veyl_form_rig({}).has_value());
}

// ---------------------------------------------------------------------------
// GPU records and level of detail
// ---------------------------------------------------------------------------

TEST(CrowdRecords, VertexBytesSlotsAndWeights) {
    struct Case {
        std::array<float, 4> weights;
        std::array<std::uint8_t, 4> bytes;
    };
    for (const Case& c : {Case{{0.5f, 0.5f, 0.0f, 0.0f}, {128, 127, 0, 0}},
                          Case{{0.0f, 0.0f, 0.0f, 0.0f}, {0, 0, 0, 255}},
                          Case{{0.5f, 0.3f, 0.2f, 0.0f}, {127, 77, 51, 0}},
                          Case{{-1.0f, 2.0f, 0.0f, 0.0f}, {0, 255, 0, 0}}}) {
        SkinnedVertex v;
        v.weights = c.weights;
        const CrowdMesh m = to_crowd_vertices(std::vector{v}, {}, {}, std::nullopt);
        EXPECT_EQ(m.vertices[0].gewichten, c.bytes) << c.weights[0] << " " << c.weights[1];
    }
    SkinnedVertex white;
    white.color = {1.0f, 0.5f, 0.0f};
    white.joint_ids = {300, 2, 0, 0};
    CrowdPaletteKeys keys{};
    keys[0] = PaletteKey{{1.0f, 0.5f, 0.0f}, 0.02f};
    keys[1] = PaletteKey{{1.0f, 0.5f, 0.01f}, 0.05f};
    const std::vector<SkinnedVertex> three{white, white, white};
    const CrowdMesh by_key = to_crowd_vertices(three, {}, keys, std::nullopt);
    EXPECT_EQ(by_key.vertices[0].kleur, (std::array<std::uint8_t, 4>{255, 186, 0, 1}));  // skin wins
    EXPECT_EQ(by_key.vertices[0].botten[0], 255);
    const std::vector<std::uint8_t> slots{9, 2};
    const CrowdMesh by_list = to_crowd_vertices(three, {}, keys, std::span<const std::uint8_t>(slots));
    EXPECT_EQ(by_list.vertices[0].kleur[3], 4);
    EXPECT_EQ(by_list.vertices[1].kleur[3], 2);
    EXPECT_EQ(by_list.vertices[2].kleur[3], 0);
}

TEST(CrowdRecords, SimplifyKeepsPaletteAndJointsApartAndFitsTheBudget) {
    CrowdMesh pair;
    CrowdVertex a;
    a.gewichten = {255, 0, 0, 0};
    CrowdVertex b = a;
    b.pos = {0.001f, 0.0f, 0.0f};
    CrowdVertex c = a;
    c.pos = {0.002f, 0.0f, 0.0f};
    c.kleur[3] = 2;
    CrowdVertex d = a;
    d.pos = {0.0f, 0.001f, 0.0f};
    d.botten = {3, 0, 0, 0};
    pair.vertices = {a, b, c, d};
    pair.indices = {0, 1, 2, 0, 2, 3, 3, 2, 0, 1};  // the third repeats the second reversed
    const CrowdMesh merged = cluster_vertices(pair, 1.0f);
    EXPECT_EQ(merged.vertices.size(), 3u);  // a and b merge; c (slot 2) and d (joint 3) stay
    EXPECT_EQ(merged.indices, (std::vector<std::uint32_t>{0, 1, 2}));

    // A real body within its budget, and one already under it unchanged.
    const soorten::SpeciesFigure zeek = *soorten::build_species_figure(soorten::SpeciesKind::Zeek);
    const CrowdMesh full = to_crowd_vertices(zeek.vertices, zeek.indices, {}, std::span<const std::uint8_t>(zeek.channels));
    const CrowdMesh mid = simplify_to_budget(full, zeek.triangle_budget);
    EXPECT_LE(mid.indices.size() / 3, zeek.triangle_budget);
    EXPECT_GT(mid.indices.size() / 3, zeek.triangle_budget / 2);
    for (std::uint32_t i : mid.indices) ASSERT_LT(i, mid.vertices.size());
    const CrowdMesh same = simplify_to_budget(full, full.indices.size() / 3);
    EXPECT_EQ(same.vertices, full.vertices);
}

TEST(CrowdRecords, SoortRowsAndImpostorFrame) {
    const soorten::SpeciesFigure zeek = *soorten::build_species_figure(soorten::SpeciesKind::Zeek);
    const BoneAtlas atlas = bake_bone_atlas(zeek.skeleton, zeek.clips);
    const CrowdMesh full = to_crowd_vertices(zeek.vertices, zeek.indices, {}, std::span<const std::uint8_t>(zeek.channels));
    const ImpostorFrame frame = measure_impostor_frame(atlas, full.vertices);
    EXPECT_GT(frame.top, 1.3f);  // the mast tip
    EXPECT_LT(frame.bottom, 0.0f);
    EXPECT_GT(frame.half_width, 0.2f);
    CrowdPaletteKeys keys{};
    keys[2] = PaletteKey{{0.7f, 0.42f, 0.08f}, 0.0f};
    const SoortBlock block = build_soort_uniform(atlas, frame, keys);
    EXPECT_EQ(block.impostor_rows, (std::vector<std::uint16_t>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(block.soort.imp_rij[1][2], 6.0f);   // clip 6
    EXPECT_EQ(block.soort.imp_rij[1][3], 0.0f);   // clip 7 shows the idle row
    EXPECT_EQ(block.soort.imp_bron[1][0], 4.0f);
    EXPECT_NEAR(block.soort.sleutels[2][3], 0.2126f * 0.7f + 0.7152f * 0.42f + 0.0722f * 0.08f, 1e-6f);
    EXPECT_EQ(block.soort.atlas, (std::array<float, 4>{2048.0f, 224.0f, 7.0f, 0.0f}));
    EXPECT_EQ(block.soort.param[1], static_cast<float>(zeek.skeleton.joints.size()));
}

TEST(CrowdLod, TiersWithHysteresisFrustumAndGroups) {
    CrowdLodState state;
    const std::vector<KindBounds> kinds{{1.0f, 1.0f}};
    // Looking down -z: one plane keeps z <= 0.
    std::array<std::array<float, 4>, 6> planes{};
    for (auto& p : planes) p = {0.0f, 0.0f, 0.0f, 1e6f};
    planes[0] = {0.0f, 0.0f, -1.0f, 0.0f};
    const auto at = [](std::uint32_t id, float z) {
        CrowdFigure f;
        f.id = id;
        f.position = {0.0f, 0.0f, z};
        return f;
    };
    const auto sort = [&](std::vector<CrowdFigure> figures) {
        return crowd_lod_sort(state, figures, kinds, {0.0f, 0.0f, 0.0f}, planes, CrowdLodDistances{});
    };
    CrowdLodCounts c = sort({at(1, -26.0f), at(2, -25.0f), at(3, -24.0f), at(4, 10.0f), at(5, 30.0f), at(6, -251.0f)});
    EXPECT_EQ(c.near, 2u);      // 25 m exactly is still near
    EXPECT_EQ(c.mid, 1u);
    EXPECT_EQ(c.dropped, 2u);   // a mid figure behind, and beyond 250 m
    EXPECT_EQ(state.group_count, (std::vector<std::uint32_t>{1, 2, 1, 0}));  // 4 casts shadows only
    EXPECT_EQ(state.figures.size(), 4u);
    EXPECT_EQ(state.figures[0].pos_fase[2], 10.0f);

    // Figure 3 walks out from near: near up to 28 m, mid beyond.
    c = sort({at(3, -27.9f)});
    EXPECT_EQ(c.near, 1u);
    c = sort({at(3, -28.1f)});
    EXPECT_EQ(c.mid, 1u);
    c = sort({at(3, -22.5f)});
    EXPECT_EQ(c.mid, 1u);
    c = sort({at(3, -21.9f)});
    EXPECT_EQ(c.near, 1u);
    CrowdFigure stranger = at(7, -5.0f);
    stranger.species = 3;
    c = sort({stranger});
    EXPECT_EQ(c.dropped, 1u);
    EXPECT_TRUE(state.figures.empty());
}
