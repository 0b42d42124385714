// The first stage's publishing loaders: station interior, sandstone, willow,
// flora prototypes and NPC figures.
//
// [SECTION] Helpers
// [SECTION] Station interior
// [SECTION] Sandstone and willow
// [SECTION] Flora
// [SECTION] NPC figures
#include "app/boot/nature_loaders.h"

#include <cmath>
#include <mutex>

#include "core/base/log.h"
#include "core/base/panic.h"

namespace mirt::app::boot {

// ============================================================================
// [SECTION] Helpers
// ============================================================================

namespace {

using save::json::Value;

constexpr std::string_view ZANDSTEEN_TARGET = "mirt_app::zandsteen_scene";
constexpr std::string_view WILLOW_TARGET = "mirt_app::willow_scene";
constexpr std::string_view FLORA_TARGET = "mirt_app::flora_scene";
constexpr std::string_view NPC_TARGET = "mirt_app::npc_model";

constexpr std::array<std::string_view, 3> LOD_SUFFIXES = {"", ".lod1", ".lod2"};

// The file's text as a JSON value; invalid JSON is an empty document.
Value read_json_or_empty(const std::vector<std::uint8_t>& bytes) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    save::json::Result<Value> v = save::json::read(text);
    return v ? std::move(v.value()) : Value();
}

std::optional<Value> read_json_file(std::string_view path) {
    core::Result<std::vector<std::uint8_t>> bytes = asset::read(path);
    if (!bytes) return std::nullopt;
    const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    save::json::Result<Value> v = save::json::read(text);
    if (!v) return std::nullopt;
    return std::move(v.value());
}

// The first three elements of an array of at least three numbers.
std::optional<std::array<double, 3>> three_numbers(const Value* v) {
    const save::json::Array* a = v != nullptr ? v->as_array() : nullptr;
    if (a == nullptr || a->size() < 3) return std::nullopt;
    std::array<double, 3> out{};
    for (std::size_t i = 0; i < 3; ++i) {
        const std::optional<double> n = (*a)[i].as_f64();
        if (!n) return std::nullopt;
        out[i] = *n;
    }
    return out;
}

// A 32-bit number from hex text: leading "#"s, then one optional "+", then
// hex digits only. None for an empty rest, a stray character or overflow.
std::optional<std::uint32_t> parse_hex_colour(std::string_view text) {
    while (!text.empty() && text.front() == '#') text.remove_prefix(1);
    if (text.empty() || text == "+" || text == "-") return std::nullopt;
    if (text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        int d = 0;
        if (c >= '0' && c <= '9') {
            d = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            d = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            d = c - 'A' + 10;
        } else {
            return std::nullopt;
        }
        value = value * 16 + static_cast<std::uint64_t>(d);
        if (value > 0xFFFFFFFFull) return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

}  // namespace

// ============================================================================
// [SECTION] Station interior
// ============================================================================

std::vector<StationLight> read_station_lights(const Value& doc) {
    std::vector<StationLight> out;
    const Value* lichten = doc.find("lichten");
    const save::json::Array* list = lichten != nullptr ? lichten->as_array() : nullptr;
    if (list == nullptr) return out;
    for (const Value& e : *list) {
        if (!e.is_object()) continue;
        const std::optional<std::array<double, 3>> pos = three_numbers(e.find("pos"));
        if (!pos) continue;
        StationLight l;
        l.x = static_cast<float>((*pos)[0]);
        l.y = static_cast<float>((*pos)[1]);
        l.z = static_cast<float>((*pos)[2]);
        std::array<float, 3> colour = {0.75f, 0.9f, 1.0f};
        const Value* kleur = e.find("kleur");
        if (const std::optional<std::array<double, 3>> rgb = three_numbers(kleur)) {
            colour = {static_cast<float>((*rgb)[0]), static_cast<float>((*rgb)[1]), static_cast<float>((*rgb)[2])};
        } else if (const std::string* s = kleur != nullptr ? kleur->as_string() : nullptr) {
            if (const std::optional<std::uint32_t> v = parse_hex_colour(*s)) {
                colour = {static_cast<float>((*v >> 16) & 0xFF) / 255.0f,
                          static_cast<float>((*v >> 8) & 0xFF) / 255.0f, static_cast<float>(*v & 0xFF) / 255.0f};
            }
        }
        l.r = colour[0];
        l.g = colour[1];
        l.b = colour[2];
        const Value* radius = e.find("straal");
        if (radius == nullptr) radius = e.find("bereik");
        const std::optional<double> rad = radius != nullptr ? radius->as_f64() : std::nullopt;
        l.radius = rad ? static_cast<float>(*rad) : 7.0f;
        const Value* sterkte = e.find("sterkte");
        const std::optional<double> st = sterkte != nullptr ? sterkte->as_f64() : std::nullopt;
        l.strength = st ? static_cast<float>(*st) : 2.0f;
        out.push_back(l);
    }
    return out;
}

namespace {

NodeFilter named(std::string name) {
    return [name = std::move(name)](std::string_view node, std::span<const std::string>) { return node == name; };
}

HavenInterior& interior_cell_value() {
    static HavenInterior value;
    return value;
}

std::once_flag interior_once;
std::atomic<bool> interior_ready{false};

}  // namespace

std::optional<MeshPair> extract_named_part(std::span<const std::uint8_t> bytes, std::string_view name) {
    core::Result<GltfModel> own = load_gltf_model(bytes, named(std::string(name)));
    if (!own || own->mesh.indices.empty()) return std::nullopt;
    core::Result<GltfModel> glow = load_gltf_model(bytes, named(std::string(name) + "_glow"));
    return MeshPair{std::move(own->mesh), glow ? std::move(glow->mesh) : core::MeshData{}};
}

void load_station_interior() {
    HavenInterior interior;
    if (core::Result<std::vector<std::uint8_t>> glb = asset::read("protos/proto.station-haven.glb")) {
        interior.door0 = extract_named_part(*glb, "_anim_deur_0");
        interior.door1 = extract_named_part(*glb, "_anim_deur_1");
        interior.lift = extract_named_part(*glb, "_anim_lift");
    }
    if (std::optional<Value> doc = read_json_file("protos/proto.station-haven.json")) {
        interior.lights = read_station_lights(*doc);
    }
    std::call_once(interior_once, [&] {
        interior_cell_value() = std::move(interior);
        interior_ready.store(true, std::memory_order_release);
    });
}

const HavenInterior* station_interior() {
    return interior_ready.load(std::memory_order_acquire) ? &interior_cell_value() : nullptr;
}

// ============================================================================
// [SECTION] Sandstone and willow
// ============================================================================

namespace {

struct KindName {
    std::string_view name;
    SandstoneKind kind;
};

constexpr KindName SANDSTONE_KINDS[] = {
    {"toren", SandstoneKind::Toren}, {"rug", SandstoneKind::Rug},     {"vin", SandstoneKind::Vin},
    {"plaat", SandstoneKind::Plaat}, {"puin", SandstoneKind::Puin},
};

}  // namespace

std::optional<SandstoneShape> SandstoneShape::from_json(const Value& entry) {
    if (!entry.is_object()) return std::nullopt;
    const Value* kind = entry.find("kind");
    const std::string* k = kind != nullptr ? kind->as_string() : nullptr;
    if (k == nullptr) return std::nullopt;
    SandstoneShape shape;
    bool known = false;
    for (const KindName& n : SANDSTONE_KINDS) {
        if (n.name == *k) {
            shape.kind = n.kind;
            known = true;
        }
    }
    if (!known) return std::nullopt;
    const std::optional<std::array<double, 3>> lo = three_numbers(entry.find("bounds_min"));
    const std::optional<std::array<double, 3>> hi = three_numbers(entry.find("bounds_max"));
    const Value* core_r = entry.find("core_radius_m");
    const std::optional<double> r = core_r != nullptr ? core_r->as_f64() : std::nullopt;
    if (!lo || !hi || !r) return std::nullopt;
    shape.bounds_min = *lo;
    shape.bounds_max = *hi;
    shape.core_radius = *r;
    return shape;
}

sync::PoisonableMutex<std::vector<SandstoneFormation>>& sandstone_formation_slot() {
    static sync::PoisonableMutex<std::vector<SandstoneFormation>> slot;
    return slot;
}

sync::PoisonableMutex<SandstoneTexture>& sandstone_texture_slot() {
    static sync::PoisonableMutex<SandstoneTexture> slot;
    return slot;
}

namespace {

// Takes a slot's lock; a poisoned slot stops the program.
template <class T>
typename sync::PoisonableMutex<T>::Guard lock_or_stop(sync::PoisonableMutex<T>& slot, std::string_view what) {
    auto guard = slot.lock();
    if (guard.poisoned()) panic(std::string(what) + ": vergiftigd slot");
    return guard;
}

}  // namespace

void load_sandstone() {
    core::Result<std::vector<std::uint8_t>> json = asset::read("protos/zandsteen.json");
    if (!json) {
        MIRT_WARN(ZANDSTEEN_TARGET, "geen zandsteen.json ({})", json.error());
        return;
    }
    const Value doc = read_json_or_empty(*json);
    std::vector<SandstoneFormation> formations;
    const Value* protos = doc.find("protos");
    if (const save::json::Array* list = protos != nullptr ? protos->as_array() : nullptr) {
        for (const Value& e : *list) {
            const Value* name = e.find("name");
            const std::string* n = name != nullptr ? name->as_string() : nullptr;
            if (n == nullptr) continue;
            std::optional<SandstoneShape> shape = SandstoneShape::from_json(e);
            if (!shape) continue;
            SandstoneFormation f;
            f.name = *n;
            f.shape = *shape;
            for (std::size_t lod = 0; lod < LOD_SUFFIXES.size(); ++lod) {
                core::Result<std::vector<std::uint8_t>> glb =
                    asset::read("protos/" + *n + std::string(LOD_SUFFIXES[lod]) + ".glb");
                if (!glb) continue;
                core::Result<GltfModel> model = load_gltf_model(*glb);
                if (model && !model->mesh.indices.empty()) f.levels[lod] = std::move(model->mesh);
            }
            if (!f.levels[0]) continue;
            formations.push_back(std::move(f));
        }
    }
    MIRT_INFO(ZANDSTEEN_TARGET, "zandsteen: {} formatie-vormen geladen", formations.size());
    {
        auto slot = lock_or_stop(sandstone_formation_slot(), "zandsteen");
        *slot = std::move(formations);
    }
    core::Result<std::vector<std::uint8_t>> webp = asset::read("zandsteen/zandsteen.webp");
    core::Result<RgbaImage> image = webp ? decode_image_rgba8(*webp) : core::Result<RgbaImage>(core::Err(webp.error()));
    if (!image) {
        MIRT_WARN(ZANDSTEEN_TARGET, "geen zandsteen-textuur ({}): alleen vertexkleur", image.error());
        return;
    }
    auto slot = lock_or_stop(sandstone_texture_slot(), "zandsteen-textuur");
    slot->image = std::move(*image);
}

void load_willow() {
    core::Result<std::vector<std::uint8_t>> bytes = asset::read("willow/willow.bin");
    if (!bytes) {
        MIRT_WARN(WILLOW_TARGET, "lichtwilgen: geen model ({})", bytes.error());
        return;
    }
    // The willow model reader and the bark picture come with the willow
    // scene; until then the bytes are released and the slot stays as it is.
}

// ============================================================================
// [SECTION] Flora
// ============================================================================

std::optional<LinearRgb> parse_srgb_hex(std::string_view text) {
    const std::optional<std::uint32_t> v = parse_hex_colour(text);
    if (!v) return std::nullopt;
    const auto channel = [](std::uint32_t byte) {
        const double c = static_cast<double>(byte) / 255.0;
        const double linear = c < 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        return static_cast<float>(linear);
    };
    return LinearRgb{channel((*v >> 16) & 0xFF), channel((*v >> 8) & 0xFF), channel(*v & 0xFF)};
}

FloraLook read_flora_look(const Value& entry) {
    FloraLook look;
    const Value* kroon = entry.find("kroon_srgb");
    if (const save::json::Array* a = kroon != nullptr ? kroon->as_array() : nullptr; a != nullptr && a->size() >= 2) {
        const std::string* first = (*a)[0].as_string();
        const std::string* second = (*a)[1].as_string();
        const std::optional<LinearRgb> c0 = first != nullptr ? parse_srgb_hex(*first) : std::nullopt;
        const std::optional<LinearRgb> c1 = second != nullptr ? parse_srgb_hex(*second) : std::nullopt;
        if (c0 && c1) look.crown = std::make_pair(*c0, *c1);
    }
    const Value* tints = entry.find("tint_per_A");
    if (const save::json::Array* list = tints != nullptr ? tints->as_array() : nullptr) {
        for (const Value& t : *list) {
            const save::json::Array* pair = t.as_array();
            if (pair == nullptr || pair->size() < 2) continue;
            const std::optional<double> a = (*pair)[0].as_f64();
            const std::optional<std::array<double, 3>> rgb = three_numbers(&(*pair)[1]);
            if (!a || !rgb) continue;
            look.tints.push_back({static_cast<float>(*a), static_cast<float>((*rgb)[0]),
                                  static_cast<float>((*rgb)[1]), static_cast<float>((*rgb)[2])});
        }
    }
    return look;
}

void shade_alpha_tested_colours(GltfModel& model) {
    for (TexturedPart& part : model.textured) {
        if (!part.alpha_test) continue;
        const auto lum = [](const core::MeshVertex& v) {
            return 0.3f * v.color[0] + 0.59f * v.color[1] + 0.11f * v.color[2];
        };
        float top = 0.0f;
        for (const core::MeshVertex& v : part.mesh.vertices) top = std::fmax(top, lum(v));
        if (!(top > 0.0f)) continue;
        for (core::MeshVertex& v : part.mesh.vertices) {
            const float g = std::clamp(lum(v) / top, 0.7f, 1.0f);
            v.color = {g, g, g};
        }
    }
}

sync::PoisonableMutex<std::vector<FloraProto>>& flora_slot() {
    static sync::PoisonableMutex<std::vector<FloraProto>> slot;
    return slot;
}

void load_flora() {
    core::Result<std::vector<std::uint8_t>> json = asset::read("protos/flora.json");
    if (!json) {
        MIRT_WARN(FLORA_TARGET, "geen flora.json ({})", json.error());
        return;
    }
    const Value doc = read_json_or_empty(*json);
    std::vector<FloraProto> protos;
    const Value* list_value = doc.find("protos");
    if (const save::json::Array* list = list_value != nullptr ? list_value->as_array() : nullptr) {
        for (const Value& e : *list) {
            const Value* name = e.find("name");
            const std::string* n = name != nullptr ? name->as_string() : nullptr;
            if (n == nullptr) continue;
            FloraProto p;
            p.name = *n;
            bool any = false;
            for (std::size_t lod = 0; lod < LOD_SUFFIXES.size(); ++lod) {
                core::Result<std::vector<std::uint8_t>> glb =
                    asset::read("protos/" + *n + std::string(LOD_SUFFIXES[lod]) + ".glb");
                if (!glb) continue;
                core::Result<GltfModel> model = load_gltf_model(*glb);
                if (!model) continue;
                shade_alpha_tested_colours(*model);
                p.levels[lod] = std::move(*model);
                any = true;
            }
            if (!any) continue;
            p.look = read_flora_look(e);
            protos.push_back(std::move(p));
        }
    }
    MIRT_INFO(FLORA_TARGET, "flora: {} protos geladen", protos.size());
    auto slot = lock_or_stop(flora_slot(), "flora");
    *slot = std::move(protos);
}

// ============================================================================
// [SECTION] NPC figures
// ============================================================================

core::Result<NpcFigure> NpcFigure::from_glb(std::string_view name, std::span<const std::uint8_t> bytes,
                                            const std::optional<std::string>& face_text) {
    core::Result<GltfModel> model = load_gltf_model(bytes);
    if (!model) return core::Err(model.error());
    const bool skinned = model->skinned && !model->skinned->indices.empty();
    if (!model->skeleton || !skinned) return core::Err(std::string(name) + ": geen skin/rig");
    NpcFigure figure{std::string(name), std::move(*model), std::nullopt};
    if (face_text) {
        // The face reader comes with the story characters; the face is kept
        // as the file's JSON value until then.
        save::json::Result<Value> face = save::json::read(*face_text);
        if (face) figure.face = std::move(face.value());
    }
    return figure;
}

sync::PoisonableMutex<std::vector<NpcFigure>>& npc_slot() {
    static sync::PoisonableMutex<std::vector<NpcFigure>> slot;
    return slot;
}

void load_npc_figures() {
    std::vector<NpcFigure> figures;
    for (std::string_view name : NPC_NAMES) {
        core::Result<std::vector<std::uint8_t>> glb = asset::read("npc/" + std::string(name) + ".glb");
        if (!glb) continue;
        std::optional<std::string> face;
        if (core::Result<std::vector<std::uint8_t>> f = asset::read("npc/" + std::string(name) + ".face.json")) {
            face.emplace(f->begin(), f->end());
        }
        core::Result<NpcFigure> figure = NpcFigure::from_glb(name, *glb, face);
        if (!figure) {
            MIRT_WARN(NPC_TARGET, "npc {}: {}", name, figure.error());
            continue;
        }
        figures.push_back(std::move(*figure));
    }
    MIRT_INFO(NPC_TARGET, "npc: {}/{} figuren geladen (rest primitieven)", figures.size(), NPC_NAMES.size());
    auto slot = npc_slot().lock();
    if (slot.poisoned()) return;  // the new figures are dropped
    *slot = std::move(figures);
}

}  // namespace mirt::app::boot
