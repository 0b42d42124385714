#include "app/renderer/crowd_host.h"

// Crowd kinds registered in the GPU crowd, and the Veyl form models.

#include <limits>
#include <string>

#include "app/gltf_load.h"
#include "app/renderer/crowd.h"
#include "app/renderer/renderer_state.h"
#include "core/base/panic.h"
#include "core/soorten/lagen.h"

namespace mirt::app::renderer {

namespace {

namespace cs = core::stadsleven;

std::uint16_t kind_id(std::uint32_t id) {
    if (id > std::numeric_limits<std::uint16_t>::max()) panic("te veel menigtesoorten");
    return static_cast<std::uint16_t>(id);
}

}  // namespace

CrowdRendererHost::CrowdRendererHost(Renderer* renderer) : renderer_(renderer) {
    this->renderer = renderer != nullptr && state_of(*renderer).crowd != nullptr;
}

std::optional<std::uint16_t> CrowdRendererHost::ensure_clone_kind() {
    if (!renderer) return std::nullopt;
    if (const auto kind = find_kind("kloon")) return kind;
    if (!clone_figure) return std::nullopt;
    RendererState& r = state_of(*renderer_);
    const core::soorten::SpeciesFigure& fig = *clone_figure;
    CrowdSpeciesDesc desc;
    desc.clips = fig.clips;
    desc.keys = cs::CLONE_PALETTE_KEYS;
    desc.name = "kloon";
    desc.vertices = fig.vertices;
    desc.indices = fig.indices;
    desc.skeleton = &fig.skeleton;
    desc.triangle_budget = cs::CLONE_TRIANGLE_BUDGET;
    desc.face = player_face();
    return kind_id(r.crowd->add_species(r.device.get(), r.queue.get(), desc));
}

std::optional<std::uint16_t> CrowdRendererHost::find_kind(std::string_view name) const {
    if (!renderer) return std::nullopt;
    const std::optional<std::uint32_t> id = state_of(*renderer_).crowd->find_species(name);
    if (!id) return std::nullopt;
    return kind_id(*id);
}

std::optional<std::uint16_t> CrowdRendererHost::add_veyl_form(std::string_view form, std::string_view kind_name,
                                                              const core::face::Face* face) {
    if (!renderer) return std::nullopt;
    const cs::VeylFormModel* model = taken_form(form);
    if (!model) return std::nullopt;
    std::optional<std::vector<core::soorten::SpeciesClip>> clips = cs::veyl_form_rig(model->clips);
    if (!clips) return std::nullopt;
    RendererState& r = state_of(*renderer_);
    CrowdSpeciesDesc desc;
    desc.clips = std::move(*clips);
    desc.name = std::string(kind_name);
    desc.vertices = *model->mesh;
    desc.indices = model->indices;
    desc.skeleton = &*model->skin;
    desc.triangle_budget = static_cast<std::uint64_t>(cs::VEYL_DETAIL_BUDGET);
    if (face) desc.face = *face;
    return kind_id(r.crowd->add_species(r.device.get(), r.queue.get(), desc));
}

std::uint16_t CrowdRendererHost::add_species(const core::soorten::SpeciesFigure& figure,
                                             const std::array<core::Rgb, 4>& colours, std::string_view name) {
    if (!renderer) panic("menigte zonder renderer");
    RendererState& r = state_of(*renderer_);
    CrowdSpeciesDesc desc;
    desc.clips = figure.clips;
    // The channels name the slots; the colours are the keys the palette
    // scales its replacements by.
    for (std::size_t k = 0; k < colours.size(); ++k) desc.keys[k] = cs::PaletteKey{colours[k], 0.0f};
    desc.name = std::string(name);
    desc.vertices = figure.vertices;
    desc.indices = figure.indices;
    desc.skeleton = &figure.skeleton;
    desc.slots = std::span<const std::uint8_t>(figure.channels);
    desc.triangle_budget = figure.triangle_budget;
    return kind_id(r.crowd->add_species(r.device.get(), r.queue.get(), desc));
}

std::vector<cs::VeylFormModel> take_veyl_form_models(std::vector<std::pair<std::string, GltfModel>>& models) {
    std::vector<cs::VeylFormModel> out;
    for (auto& [form, model] : models) {
        cs::VeylFormModel v;
        v.form = form;
        v.skin = std::move(model.skeleton);
        if (model.skinned) {
            v.indices = std::move(model.skinned->indices);
            v.mesh = std::move(model.skinned->vertices);
        }
        v.clips = std::move(model.clips);
        out.push_back(std::move(v));
    }
    models.clear();
    return out;
}

}  // namespace mirt::app::renderer
