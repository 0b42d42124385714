#pragma once
// The world boot's result: everything the stages loaded, handed to play-world
// construction in one record (BootedWorld), with the small records of the
// later stages it carries (cliff faces with their rock images, herb assets).

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/asset.h"
#include "app/gltf_load.h"
#include "core/face/face.h"
#include "core/planet/cliff_faces.h"
#include "core/planet/planet.h"
#include "save/json.h"
#include "save/placements.h"
#include "save/roda_config.h"
#include "save/save_doc.h"
#include "save/wildlife_file.h"

namespace mirt::app::renderer {
struct Renderer;
}

namespace mirt::app::boot {

// The herb meshes file "herbs.json": an object with the key "meshes", kept
// as written until the herb scene reads it.
struct HerbAssets {
    save::json::Value meshes;

    // Errors: the JSON reader's text, or "missing field `meshes`".
    static core::Result<HerbAssets> from_json(std::string_view text);
};

// The cliff faces of "cliff-faces.bin" with the rock kit's two images; a
// missing image does not remove the faces.
struct CliffFacesAsset {
    core::CliffFaceSet faces;
    std::optional<RgbaImage> albedo;  // "textures/rock-kit-albedo.webp"
    std::optional<RgbaImage> normal;  // "textures/rock-kit-normal.webp"
};

// A figure's painted face.
using FaceSpec = core::face::FaceSpec;

// Models by prototype name.
using ModelMap = std::map<std::string, GltfModel, std::less<>>;
using NamedModels = std::vector<std::pair<std::string, GltfModel>>;

struct BootedWorld {
    std::unique_ptr<renderer::Renderer> renderer;

    // Characters ("mirt.glb", "dezo.glb").
    std::optional<GltfModel> player_model;
    std::optional<GltfModel> companion_model;

    // Nature, planet and wildlife.
    std::optional<save::PlacementsFileJson> placements;
    // One entry per name of placements->protos, in order; absent when the
    // model did not load.
    std::vector<std::optional<GltfModel>> prototypes;
    // Shared from the moment it is parsed; the Riderovir step needs it
    // unshared (use_count 1) to change the radius.
    std::shared_ptr<core::Planet> planet;
    std::optional<save::WildlifeFile> wildlife;
    ModelMap wildlife_models;

    // The save document and the city.
    std::optional<save::Save> save;
    std::optional<std::string> save_problem;  // the first problem of the save stage
    std::optional<save::RodaConfig> city;
    ModelMap kit_models;  // kit prototypes, street furniture, industrial props

    // Final touches.
    std::map<std::string, std::shared_ptr<const FaceSpec>> faces;
    ModelMap enemy_models;
    NamedModels veyl_models;     // in loading order
    NamedModels visitor_models;  // by look name, in loading order
    std::optional<HerbAssets> herbs;
    std::optional<CliffFacesAsset> cliff_faces;

    BootedWorld();
    BootedWorld(BootedWorld&&) noexcept;
    BootedWorld& operator=(BootedWorld&&) noexcept;
    ~BootedWorld();
};

}  // namespace mirt::app::boot
