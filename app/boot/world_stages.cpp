// The world boot's stages in order, from the characters to the assembled
// result, each loading its files through the asset reader and leaving a
// member empty (after a log line) when its file is missing or broken.
//
// [SECTION] Helpers
// [SECTION] Characters and the station
// [SECTION] Nature, planet and wildlife
// [SECTION] Save and city file
// [SECTION] City models
// [SECTION] Final touches
// [SECTION] Stage order
#include "app/boot/boot.h"

#include <string>

#include "app/boot/nature_loaders.h"
#include "app/boot/proto_models.h"
#include "app/boot/world_requests.h"
#include "app/renderer/renderer.h"
#include "app/storage.h"
#include "core/base/embedded.h"
#include "core/base/env.h"
#include "core/base/log.h"
#include "core/base/text.h"
#include "save/face_specs.h"

namespace mirt::app::boot {

BootedWorld::BootedWorld() = default;
BootedWorld::BootedWorld(BootedWorld&&) noexcept = default;
BootedWorld& BootedWorld::operator=(BootedWorld&&) noexcept = default;
BootedWorld::~BootedWorld() = default;

// ============================================================================
// [SECTION] Helpers
// ============================================================================

namespace {

constexpr std::string_view LOG_TARGET = "mirt_app::app::boot";

using Bytes = std::vector<std::uint8_t>;

std::string_view as_text(const Bytes& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Reads `path` and loads it as a model; the read's or the loader's error.
core::Result<GltfModel> read_model(const std::string& path, const NodeFilter& keep = {}) {
    core::Result<Bytes> bytes = asset::read(path);
    if (!bytes) return core::Err(bytes.error());
    return load_gltf_model(*bytes, keep);
}

float item_progress(float start, float span, std::size_t i, std::size_t n) {
    return start + span * static_cast<float>(i) / static_cast<float>(n);
}

}  // namespace

core::Result<HerbAssets> HerbAssets::from_json(std::string_view text) {
    save::json::Result<save::json::Value> v = save::json::read(text);
    if (!v) return core::Err(v.error().to_string());
    const save::json::Value* meshes = v.value().find("meshes");
    if (meshes == nullptr) return core::Err("missing field `meshes`");
    return HerbAssets{*meshes};
}

// ============================================================================
// [SECTION] Characters and the station
// ============================================================================

namespace {

void load_characters(BootedWorld& world) {
    if (core::Result<Bytes> bytes = asset::read("mirt.glb"); !bytes) {
        MIRT_WARN(LOG_TARGET, "geen mirt.glb ({}) — placeholder", bytes.error());
    } else if (core::Result<GltfModel> model = load_gltf_model(*bytes); !model) {
        MIRT_ERROR(LOG_TARGET, "mirt.glb laadt niet: {}", model.error());
    } else {
        world.player_model = std::move(*model);
    }
    if (core::Result<Bytes> bytes = asset::read("dezo.glb"); !bytes) {
        MIRT_WARN(LOG_TARGET, "geen dezo.glb ({})", bytes.error());
    } else if (core::Result<GltfModel> model = load_gltf_model(*bytes); !model) {
        MIRT_ERROR(LOG_TARGET, "dezo.glb: {}", model.error());
    } else {
        world.companion_model = std::move(*model);
    }
}

// ============================================================================
// [SECTION] Nature, planet and wildlife
// ============================================================================

void load_nature(StageScreen& screen, BootedWorld& world) {
    if (core::Result<Bytes> bytes = asset::read("placements.json"); !bytes) {
        MIRT_WARN(LOG_TARGET, "geen placements.json ({})", bytes.error());
    } else if (core::Result<save::PlacementsFileJson> p = save::PlacementsFileJson::deserialize(as_text(*bytes));
               !p) {
        MIRT_ERROR(LOG_TARGET, "{}", p.error());
    } else {
        world.placements = std::move(*p);
    }
    if (!world.placements) return;
    const std::vector<std::string>& names = world.placements->protos;
    for (std::size_t i = 0; i < names.size(); ++i) {
        screen.set_stage("LOADING NATURE", item_progress(0.08f, 0.38f, i, names.size()));
        core::Result<GltfModel> model = read_model("protos/" + names[i] + ".glb");
        if (!model) {
            MIRT_WARN(LOG_TARGET, "proto {}: {}", names[i], model.error());
            world.prototypes.emplace_back();
        } else {
            world.prototypes.emplace_back(std::move(*model));
        }
    }
    std::size_t loaded = 0;
    for (const std::optional<GltfModel>& m : world.prototypes) loaded += m ? 1 : 0;
    MIRT_INFO(LOG_TARGET, "prototypes: {}/{} geladen, {} plaatsingen", loaded, names.size(),
              world.placements->items.size());
}

void load_planet(BootedWorld& world) {
    core::Result<Bytes> bytes = asset::read("planet-terrain.bin");
    if (!bytes) {
        MIRT_WARN(LOG_TARGET, "geen planet-terrain.bin ({}) — placeholder-reliëf", bytes.error());
        return;
    }
    core::Result<core::Planet> planet = core::Planet::from_terrain_bytes(*bytes);
    if (!planet) {
        MIRT_ERROR(LOG_TARGET, "planet-terrain.bin: {}", planet.error());
        return;
    }
    const std::optional<double> sea = planet->sea_level();
    MIRT_INFO(LOG_TARGET, "terrein: R={} seg={} zee={} meren={}", core::text::plain(planet->radius()),
              planet->resolution(), sea ? "Some(" + core::text::debug(*sea) + ")" : std::string("None"),
              planet->features.size());
    world.planet = std::make_shared<core::Planet>(std::move(*planet));
}

void load_wildlife(StageScreen& screen, BootedWorld& world) {
    core::Result<Bytes> bytes = asset::read("wildlife.json");
    if (!bytes) {
        MIRT_WARN(LOG_TARGET, "geen wildlife.json ({})", bytes.error());
        return;
    }
    save::json::Result<save::WildlifeFile> file = save::WildlifeFile::from_json(as_text(*bytes));
    if (!file) {
        MIRT_ERROR(LOG_TARGET, "wildlife.json: {}", file.error().to_string());
        return;
    }
    const std::vector<save::WildlifeEntry>& entries = file.value().wildlife;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        screen.set_stage("WAKING THE WILDLIFE", item_progress(0.54f, 0.10f, i, entries.size()));
        const std::string& proto = entries[i].proto;
        if (world.wildlife_models.contains(proto)) continue;
        core::Result<GltfModel> model = read_model("protos/" + proto + ".glb");
        if (!model) {
            MIRT_WARN(LOG_TARGET, "{}: {}", proto, model.error());
            continue;
        }
        world.wildlife_models.emplace(proto, std::move(*model));
    }
    world.wildlife = std::move(file.value());
}

// ============================================================================
// [SECTION] Save and city file
// ============================================================================

void open_save(BootedWorld& world) {
    core::Result<save::Save> doc = core::Err("no local save open");
    if (core::env_var("MIRT_DEMO") == std::optional<std::string>("1")) {
        core::Result<Bytes> bytes = asset::read("save.json");
        doc = bytes ? save::Save::read(as_text(*bytes)) : core::Result<save::Save>(core::Err(bytes.error()));
    } else {
        doc = storage::current_save();
    }
    if (!doc) {
        MIRT_WARN(LOG_TARGET, "geen potje ({}) — lege planeet", doc.error());
        world.save_problem = "save: " + doc.error();
    } else {
        world.save = std::move(*doc);
    }

    if (core::Result<Bytes> bytes = asset::read("roda.json"); !bytes) {
        MIRT_WARN(LOG_TARGET, "geen roda.json ({})", bytes.error());
        if (!world.save_problem) world.save_problem = "roda.json: " + bytes.error();
    } else if (core::Result<save::RodaConfig> city = save::read_roda_config(as_text(*bytes)); !city) {
        MIRT_ERROR(LOG_TARGET, "{}", city.error());
        if (!world.save_problem) world.save_problem = city.error();
    } else {
        // The built-in services and the watchtower are added by the city
        // catalogue, which this program does not have yet.
        world.city = std::move(*city);
    }

    if (world.save && world.city) {
        const auto kept = world.save->extras.find("stadskit");
        std::optional<bool> stored;
        if (kept != world.save->extras.end()) stored = kept->second.as_bool();
        const bool on = stored.value_or(!metropool_requested() && is_empty_save(*world.save));
        world.save->extras["stadskit"] = on;
        world.city->extra["stadskit"] = on;
    }
}

}  // namespace

// ============================================================================
// [SECTION] City models
// ============================================================================

std::vector<std::string> roda_kit_protos(const save::Save& save, const save::RodaConfig& city) {
    // The city kit's base list and the kit models of placed services come
    // with the city art; until then the kit asks for no prototypes.
    (void)save;
    (void)city;
    return {};
}

core::Result<GltfModel> load_turret_model() {
    const std::optional<std::span<const std::uint8_t>> glb = embedded::find("protos/proto.turret.glb");
    if (!glb) return core::Err("ingebouwd geschutsmodel ontbreekt");
    core::Result<GltfModel> model = load_gltf_model(*glb, drop_prefixes({"Richtkop", "Emitter", "Sensor"}));
    if (!model) return core::Err(model.error());
    for (core::MeshVertex& v : model->mesh.vertices) {
        for (float& c : v.pos) c = c / 1.12f * 0.616f;
    }
    return model;
}

void load_kit_protos(StageScreen& screen, const std::vector<std::string>& names, ModelMap& models) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        screen.set_stage("BUILDING THE RODA", item_progress(0.72f, 0.18f, i, names.size()));
        // The clone bay and the colossus are built by the colony art from
        // its own meshes and the player model; neither is available yet.
        if (name == "proto.clonebay" || name == "proto.colossus") continue;
        if (std::optional<GltfModel> procedural = procedural_proto_model(name)) {
            models.insert_or_assign(name, std::move(*procedural));
            continue;
        }
        core::Result<Bytes> bytes = asset::read("protos/" + name + ".glb");
        if (!bytes) {
            MIRT_WARN(LOG_TARGET, "stads-proto {}: {}", name, bytes.error());
            continue;
        }
        core::Result<GltfModel> model = name == "proto.turret"       ? load_turret_model()
                                        : name == "proto.bioreactor" ? load_gltf_model(*bytes, drop_prefixes({"Door", "Deur", "Turbine"}))
                                                                     : load_gltf_model(*bytes);
        if (!model) {
            MIRT_WARN(LOG_TARGET, "stads-proto {}: {}", name, model.error());
            continue;
        }
        if (name.starts_with("proto.future-")) {
            core::Result<GltfModel> lod1 = read_model("protos/" + name + ".lod1.glb");
            if (lod1) {
                model->nested = std::make_unique<GltfModel>(std::move(*lod1));
            } else {
                MIRT_WARN(LOG_TARGET, "LOD1 {}: {}; volledige geometrie blijft beschikbaar", name, lod1.error());
            }
        }
        models.insert_or_assign(name, std::move(*model));
    }
}

namespace {

constexpr std::string_view INDUSTRIAL_PROPS[] = {
    "prop.container-white", "prop.container-cobalt", "prop.container-slate", "prop.pallet",
    "prop.tank",            "prop.fence",            "prop.gate",            "prop.barrier",
    "prop.cable-reel",      "prop.bollard",          "prop.floodlight-mast",
};

void load_street_furniture_and_props(ModelMap& models) {
    constexpr std::string_view FURNITURE_TARGET = "mirt_app::stadsmeubels";
    constexpr std::string_view PROPS_TARGET = "mirt_app::industrie_terrein";
    for (std::string_view name : {"stad.stuk.straatmeubilair.bank", "stad.stuk.straatmeubilair.plantenbak"}) {
        core::Result<GltfModel> model = read_model("stadskit/" + std::string(name) + ".glb");
        if (!model) {
            MIRT_WARN(FURNITURE_TARGET, "straatmeubilair {}: {}", name, model.error());
            continue;
        }
        models.insert_or_assign(std::string(name), std::move(*model));
    }
    for (std::string_view kind : INDUSTRIAL_PROPS) {
        const std::string name(kind);
        core::Result<Bytes> bytes = asset::read("industrie-props/" + name + ".glb");
        if (!bytes) {
            MIRT_WARN(PROPS_TARGET, "industrie-prop {}: {}", name, bytes.error());
            continue;
        }
        const bool moving = name == "prop.gate" || name == "prop.barrier";
        core::Result<GltfModel> model = moving ? load_gltf_model(*bytes, static_filter()) : load_gltf_model(*bytes);
        if (model) {
            models.insert_or_assign(name, std::move(*model));
        } else {
            MIRT_WARN(PROPS_TARGET, "industrie-prop {}: {}", name, model.error());
        }
        if (moving) {
            if (core::Result<GltfModel> part = load_gltf_model(*bytes, moving_filter())) {
                models.insert_or_assign(name == "prop.gate" ? "prop.gate#schuif" : "prop.barrier#arm",
                                        std::move(*part));
            }
        }
    }
    if (core::Result<Bytes> bytes = asset::read("industrie-props/prop.forklift.glb")) {
        core::Result<GltfModel> body = load_gltf_model(*bytes, static_filter());
        core::Result<GltfModel> fork = load_gltf_model(*bytes, moving_filter());
        if (body && fork) {
            models.insert_or_assign("prop.forklift", std::move(*body));
            models.insert_or_assign("prop.forklift#vork", std::move(*fork));
        }
    }
}

void build_city(StageScreen& screen, BootedWorld& world) {
    run_metropool_step(world.save, world.city, world.planet, world.placements ? &*world.placements : nullptr,
                       ready_world_builders());
    if (world.save && world.city) {
        for (std::string_view key : {"stadskit", "stadskitStraatmaat", "stadskitGebouwen"}) {
            const auto it = world.save->extras.find(key);
            if (it != world.save->extras.end()) world.city->extra[std::string(key)] = it->second;
        }
    }
    if (!world.save || !world.city) return;
    const std::vector<std::string> names = roda_kit_protos(*world.save, *world.city);
    load_kit_protos(screen, names, world.kit_models);
    load_street_furniture_and_props(world.kit_models);
    const save::Save& s = *world.save;
    MIRT_INFO(LOG_TARGET, "stad: potje '{}' ({} diensten, {} zones, {} wegen), {}/{} protos", s.name,
              s.cfg.placedServices.size(), s.cfg.zones.size(), s.cfg.roads.size(), world.kit_models.size(),
              names.size());
}

// ============================================================================
// [SECTION] Final touches
// ============================================================================

constexpr std::string_view VEYL_FIGURES[] = {"vesk", "zyrra", "thrax", "kethri"};

void load_faces(BootedWorld& world) {
    if (core::Result<Bytes> bytes = asset::read("faces.json"); !bytes) {
        MIRT_WARN(LOG_TARGET, "geen faces.json ({}) — figuren zonder gezicht", bytes.error());
    } else {
        for (auto& [name, spec] : save::read_face_specs(as_text(*bytes))) {
            world.faces.emplace(name, std::make_shared<const FaceSpec>(std::move(spec)));
        }
    }
    std::string names;
    for (const auto& [name, spec] : world.faces) {
        if (!names.empty()) names += ", ";
        names += name;
    }
    MIRT_INFO(LOG_TARGET, "gezichten: {} figuren ({})", world.faces.size(), names);
}

void load_final_touches(BootedWorld& world) {
    load_faces(world);

    if (world.city) {
        const auto enemies = world.city->extra.find("enemies");
        const save::json::Array* list = enemies != world.city->extra.end() ? enemies->second.as_array() : nullptr;
        if (list != nullptr) {
            for (const save::json::Value& e : *list) {
                const std::string* name = e.as_string();
                if (name == nullptr) continue;
                core::Result<GltfModel> model = read_model("protos/" + *name + ".glb");
                if (!model) {
                    MIRT_WARN(LOG_TARGET, "vijand-proto {}: {}", *name, model.error());
                    continue;
                }
                world.enemy_models.insert_or_assign(*name, std::move(*model));
            }
        }
    }

    for (std::string_view name : VEYL_FIGURES) {
        core::Result<GltfModel> model = read_model("veyl/" + std::string(name) + ".glb");
        if (!model) {
            MIRT_WARN(LOG_TARGET, "veyl {}: {}", name, model.error());
            continue;
        }
        world.veyl_models.emplace_back(std::string(name), std::move(*model));
    }
    // The visitor looks are named by the visit world's catalogue, which this
    // program does not have yet: no visitor model is read.

    if (core::Result<Bytes> bytes = asset::read("herbs.json"); !bytes) {
        MIRT_ERROR(LOG_TARGET, "kruiden-assets: {}", bytes.error());
    } else if (core::Result<HerbAssets> herbs = HerbAssets::from_json(as_text(*bytes)); !herbs) {
        MIRT_ERROR(LOG_TARGET, "kruiden-assets: {}", herbs.error());
    } else {
        world.herbs = std::move(*herbs);
    }

    constexpr std::string_view CLIFF_TARGET = "mirt_app::cliff_scene";
    if (world.save && world.save->extras.find("riderovir") != world.save->extras.end()) return;
    core::Result<Bytes> bytes = asset::read("cliff-faces.bin");
    if (!bytes) {
        MIRT_WARN(CLIFF_TARGET, "geen cliff-faces.bin ({}) — geen klif-faces", bytes.error());
        return;
    }
    core::Result<core::CliffFaceSet> faces = core::CliffFaceSet::from_bytes(*bytes);
    if (!faces) {
        MIRT_ERROR(CLIFF_TARGET, "cliff-faces.bin: {}", faces.error());
        return;
    }
    CliffFacesAsset cliff{std::move(*faces), std::nullopt, std::nullopt};
    cliff.albedo = load_rock_kit_texture("textures/rock-kit-albedo.webp");
    cliff.normal = load_rock_kit_texture("textures/rock-kit-normal.webp");
    world.cliff_faces = std::move(cliff);
}

}  // namespace

// ============================================================================
// [SECTION] Stage order
// ============================================================================

void run_world_stages(StageScreen& screen, BootedWorld& world) {
    const auto stage = [&screen](std::size_t i) {
        screen.set_stage(WORLD_BOOT_STAGES[i].text, WORLD_BOOT_STAGES[i].progress);
    };

    // Characters and the station; the photograph first, so the screen shows
    // it from the second frame on. The station's look belongs to the orbital
    // scene, which loads nothing at boot yet.
    stage(0);
    screen.load_photograph();
    stage(0);
    load_characters(world);
    load_station_interior();
    load_sandstone();
    load_willow();
    load_flora();
    load_npc_figures();

    stage(1);
    load_nature(screen, world);
    stage(2);
    load_planet(world);
    stage(3);
    load_wildlife(screen, world);

    stage(4);
    open_save(world);
    run_ready_world_steps(world.save, world.city, world.planet, ready_world_builders());

    stage(5);
    build_city(screen, world);

    stage(6);
    load_final_touches(world);

    stage(7);
}

}  // namespace mirt::app::boot
