// The street life's species table: reuse, Veyl forms and built species.
#include "core/stadsleven/soorten_tabel.h"

#include <chrono>
#include <cmath>

#include "core/base/log.h"

namespace mirt::core::stadsleven {

namespace {

constexpr std::string_view LOG_TARGET = "mirt_app::app::stadsleven";
constexpr std::size_t VEYL_CODE = 5;

}  // namespace

CrowdSpeciesTable build_species_figures(CrowdSpeciesHost& host, const soorten::ReferenceRig* reference) {
    CrowdSpeciesTable table;
    if (!host.has_renderer()) return table;
    if (const auto clone = host.ensure_clone_kind()) table.kinds[0] = {1, *clone};

    for (std::size_t code = 1; code < SPECIES_CODES; ++code) {
        if (const auto kind = host.find_kind(SPECIES_CODE_INFO[code].name)) {
            table.kinds[code] = {1, *kind};
            table.stride[code] = SPECIES_CODE_INFO[code].reuse_stride;
        }
    }

    host.take_veyl_models();
    std::size_t forms = 0;
    for (std::size_t f = 0; f < VEYL_FORMS.size(); ++f) {
        const std::string_view kind_name = VEYL_KIND_NAMES[f];
        std::optional<std::uint16_t> kind = host.find_kind(kind_name);
        if (!kind) {
            std::optional<face::Face> face;
            if (const face::FaceSpec* spec = host.face_spec(kind_name)) {
                face.emplace();
                spec->pack_uniform({}, *face);
            }
            kind = host.add_veyl_form(VEYL_FORMS[f], kind_name, face ? &*face : nullptr);
        }
        if (kind) {
            table.veyl_forms[f] = {1, *kind};
            ++forms;
        }
    }
    MIRT_INFO(LOG_TARGET, "stadsleven: {} Veyl-vormen", forms);
    for (const CrowdKindEntry& form : table.veyl_forms) {
        if (!form.present) continue;
        table.kinds[VEYL_CODE] = form;
        table.stride[VEYL_CODE] = SPECIES_CODE_INFO[VEYL_CODE].reuse_stride;
        break;
    }

    if (!host.has_species_definitions()) return table;
    const auto start = std::chrono::steady_clock::now();
    std::size_t built = 0;
    for (std::size_t code = 1; code < SPECIES_CODES; ++code) {
        if (table.kinds[code].present) continue;
        const std::optional<soorten::SpeciesFigure> figure =
            soorten::build_species_figure(static_cast<soorten::SpeciesKind>(code), reference);
        if (!figure) continue;
        table.kinds[code] = {1, host.add_species(*figure, SPECIES_COLOURS[code], SPECIES_CODE_INFO[code].name)};
        // The figures carry no stride of their own: the species' table value.
        table.stride[code] = SPECIES_CODE_INFO[code].reuse_stride;
        ++built;
    }
    if (built > 0) {
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        MIRT_INFO(LOG_TARGET, "stadsleven: {} wezenmodellen geregistreerd ({} ms)", built,
                  static_cast<long long>(std::llround(ms)));
    }
    return table;
}

}  // namespace mirt::core::stadsleven
