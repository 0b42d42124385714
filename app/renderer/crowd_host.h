#pragma once
// The street life's species table served by the GPU crowd: its kinds are
// crowd species, registered with their bone atlas, meshes, palette and face;
// and the boot's Veyl form models handed to it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/stadsleven/crowd_kinds.h"

namespace mirt::app {
struct GltfModel;
}

namespace mirt::app::renderer {

struct Renderer;

class CrowdRendererHost final : public core::stadsleven::CrowdSpeciesSource {
public:
    // Without a renderer every table entry stays absent.
    explicit CrowdRendererHost(Renderer* renderer);

    std::optional<std::uint16_t> ensure_clone_kind() override;
    std::optional<std::uint16_t> find_kind(std::string_view name) const override;
    std::optional<std::uint16_t> add_veyl_form(std::string_view form, std::string_view kind_name,
                                               const core::face::Face* face) override;
    std::uint16_t add_species(const core::soorten::SpeciesFigure& figure,
                              const std::array<core::Rgb, 4>& colours, std::string_view name) override;

private:
    Renderer* renderer_;
};

// The Veyl form models the boot loaded (form name, model), as the species
// table takes them: skeleton, skinned body and clips. The list is emptied.
std::vector<core::stadsleven::VeylFormModel> take_veyl_form_models(
    std::vector<std::pair<std::string, GltfModel>>& models);

}  // namespace mirt::app::renderer
