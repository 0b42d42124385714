// The street life's species table: reuse by name, Veyl forms with faces and
// built species.
#include "core/stadsleven/soorten_tabel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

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
