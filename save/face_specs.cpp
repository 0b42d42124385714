// The face readers: entries, the faces file, the female player face.
#include "save/face_specs.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "save/json.h"

namespace mirt::save {

namespace {

using core::face::FacePart;
using core::face::FacePartMark;
using core::face::FaceSpec;

constexpr std::size_t MAX_PARTS = 4;
constexpr std::size_t MAX_MARKS = 16;
// The default of "width2": not a number, so that the mark's "width" serves.
constexpr double NO_NUMBER = std::numeric_limits<double>::quiet_NaN();

struct Param {
    std::string_view name;
    double fallback;
};

struct KindTable {
    std::string_view kind;
    std::vector<Param> params;
};

// The parameter tables; any kind not listed reads as an ellipse.
const std::vector<KindTable>& kind_tables() {
    static const std::vector<KindTable> tables = {
        {"ellipse",
         {{"at.0", 0}, {"at.1", 0}, {"r.0", 0.1}, {"r.1", 0.1}, {"rot", 0}, {"opacity", 1}, {"softness", 0.05}}},
        {"arc",
         {{"at.0", 0}, {"at.1", 0}, {"radius", 0.2}, {"width", 0.04}, {"spread", 0.2}, {"opacity", 1},
          {"softness", 0.05}}},
        {"mouth",
         {{"at.0", 0}, {"at.1", 0}, {"w", 0.3}, {"top", 0}, {"bottom", 0.2}, {"lip", 0.03}, {"teeth", 0},
          {"opacity", 1}, {"softness", 0.03}}},
        {"grimas",
         {{"at.0", 0}, {"at.1", 0}, {"w", 0.3}, {"h", 0.18}, {"frown", 0.06}, {"lip", 0.03}, {"teeth", 5},
          {"fang", 0.4}, {"opacity", 1}, {"softness", 0.02}}},
        {"capsule",
         {{"a.0", 0}, {"a.1", 0}, {"b.0", 0}, {"b.1", 0}, {"width", 0.04}, {"width2", NO_NUMBER}, {"bend", 0},
          {"opacity", 1}, {"softness", 0.05}}},
        {"triangle",
         {{"at.0", 0}, {"at.1", 0}, {"w", 0.12}, {"h", 0.14}, {"round", 0.03}, {"rot", 0}, {"opacity", 1},
          {"softness", 0.02}}},
    };
    return tables;
}

const std::vector<Param>& params_of(std::string_view kind) {
    for (const KindTable& t : kind_tables()) {
        if (t.kind == kind) return t.params;
    }
    return kind_tables().front().params;
}

float number_or(const json::Value& part, std::string_view key, float fallback) {
    return static_cast<float>(json_number_at(part, key, fallback));
}

// Three numbers, or `fallback` for another length or a non-array; an
// element that is not a number gives 0.
std::array<float, 3> vec3_or(const json::Value* v, std::array<float, 3> fallback) {
    const json::Array* a = v ? v->as_array() : nullptr;
    if (!a || a->size() != 3) return fallback;
    std::array<float, 3> out{};
    for (std::size_t i = 0; i < 3; ++i) out[i] = static_cast<float>((*a)[i].as_f64().value_or(0.0));
    return out;
}

FacePartMark read_mark(const json::Value& mark, const json::Object* expressions) {
    FacePartMark out;
    const json::Value* kind = mark.find("kind");
    out.kind = kind && kind->as_string() ? *kind->as_string() : std::string("ellipse");
    for (const Param& p : params_of(out.kind)) {
        double value = json_number_at(mark, p.name, p.fallback);
        if (p.name == "width2" && !std::isfinite(value)) value = json_number_at(mark, "width", 0.04);
        out.params[std::string(p.name)] = value;
    }
    const json::Value* id = mark.find("id");
    if (id && id->as_string() && expressions) {
        for (const auto& [name, overrides] : *expressions) {
            const json::Value* own = overrides.find(*id->as_string());
            if (!own || !own->is_object()) continue;
            for (const Param& p : params_of(out.kind)) {
                const double value = json_number_at(*own, p.name, NO_NUMBER);
                if (std::isfinite(value)) out.expressions[name][std::string(p.name)] = value;
            }
        }
    }
    const json::Value* color = mark.find("color");
    out.color = srgb_hex_to_linear(color && color->as_string() ? std::string_view(*color->as_string()) : "#000000");
    if (const json::Value* inner = mark.find("inner"); inner && inner->as_string()) {
        out.inner = srgb_hex_to_linear(*inner->as_string());
    }
    if (mark.find("teeth") || mark.find("teethColor")) {
        const json::Value* teeth = mark.find("teethColor");
        out.teethColor =
            srgb_hex_to_linear(teeth && teeth->as_string() ? std::string_view(*teeth->as_string()) : "#ffffff");
    }
    return out;
}

json::Value pair(double x, double y) { return json::Value(json::Array{json::Value(x), json::Value(y)}); }

}  // namespace

double json_number_at(const json::Value& value, std::string_view path, double fallback) {
    const std::size_t dot = path.find('.');
    const std::string_view key = path.substr(0, dot);
    const json::Value* v = value.find(key);
    if (!v) return fallback;
    std::optional<double> out;
    if (v->is_number()) {
        out = v->as_f64();
    } else if (dot != std::string_view::npos) {
        if (const json::Array* a = v->as_array()) {
            std::string_view rest = path.substr(dot + 1);
            if (rest.starts_with('+')) rest.remove_prefix(1);
            std::size_t index = 0;
            const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), index);
            if (ec != std::errc() || end != rest.data() + rest.size()) index = 0;
            if (index < a->size()) out = (*a)[index].as_f64();
        }
    }
    if (!out || !std::isfinite(*out)) return fallback;
    return *out;
}

core::face::Rgb srgb_hex_to_linear(std::string_view text) {
    while (text.starts_with('#')) text.remove_prefix(1);
    if (text.size() < 6) return {0.5f, 0.5f, 0.5f};
    core::face::Rgb out{};
    for (std::size_t i = 0; i < 3; ++i) {
        unsigned byte = 0;
        const char* first = text.data() + 2 * i;
        const auto [end, ec] = std::from_chars(first, first + 2, byte, 16);
        if (ec != std::errc() || end != first + 2) byte = 0;
        const float c = static_cast<float>(byte) / 255.0f;
        out[i] = c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
    }
    return out;
}

std::optional<FaceSpec> parse_face_specs(const json::Value& entry) {
    const json::Value* root = entry.find("specs");
    if (!root || !entry.is_object()) root = &entry;
    std::vector<const json::Value*> candidates;
    if (const json::Array* a = root->as_array()) {
        for (const json::Value& v : *a) candidates.push_back(&v);
    } else if (root->find("marks")) {
        candidates.push_back(root);
    } else {
        return std::nullopt;
    }

    FaceSpec spec;
    for (const json::Value* c : candidates) {
        if (spec.specs.size() >= MAX_PARTS) break;
        const json::Value* marks = c->find("marks");
        const json::Array* list = marks ? marks->as_array() : nullptr;
        if (!list || list->empty()) continue;
        const json::Value* expressions = c->find("expressions");
        const json::Object* exprs = expressions ? expressions->as_object() : nullptr;
        FacePart part;
        for (std::size_t i = 0; i < list->size() && i < MAX_MARKS; ++i) {
            part.marks.push_back(read_mark((*list)[i], exprs));
        }
        part.center = vec3_or(c->find("center"), {0.0f, 0.0f, 0.0f});
        part.scale = std::fmax(number_or(*c, "scale", 0.2f), 0.0001f);
        part.forward = vec3_or(c->find("forward"), {0.0f, 0.0f, 1.0f});
        part.frontBias = number_or(*c, "frontBias", 0.35f);
        part.range = number_or(*c, "range", 1.35f);
        part.depth = number_or(*c, "depth", 1.6f);
        spec.specs.push_back(std::move(part));
    }
    if (spec.specs.empty()) return std::nullopt;
    return spec;
}

json::Value derive_female_player_face(const json::Value& entry) {
    json::Value copy = entry;
    json::Value* specs = copy.find("specs");
    json::Array* list = specs ? specs->as_array() : nullptr;
    if (!list || list->empty() || !(*list)[0].is_object()) return copy;
    json::Value& spec = (*list)[0];

    constexpr std::array<std::pair<const char*, double>, 2> SIDES = {{{"R", 1.0}, {"L", -1.0}}};
    if (json::Value* marks = spec.find("marks"); marks && marks->is_array()) {
        for (json::Value& mark : *marks->as_array()) {
            const json::Value* id = mark.find("id");
            if (!mark.is_object() || !id || !id->as_string()) continue;
            const std::string name = *id->as_string();
            if (name == "oogR" || name == "oogL") {
                mark["r"] = pair(0.071, 0.101);
            } else if (name == "mond") {
                mark["color"] = "#9a3f4c";
                mark["inner"] = "#4f1f2a";
                mark["lip"] = 0.028;
            } else if (name == "brauwR" || name == "brauwL") {
                mark["width"] = 0.017;
                mark["width2"] = 0.011;
            } else if (name == "blosR" || name == "blosL") {
                mark["opacity"] = 0.42;
            }
        }
        for (const auto& [side, s] : SIDES) {
            const std::array<std::array<double, 4>, 2> ends = {{{0.385, 0.158, 0.455, 0.212},
                                                               {0.345, 0.172, 0.385, 0.238}}};
            for (std::size_t k = 0; k < 2; ++k) {
                json::Value lash = json::Value::empty_object();
                lash["id"] = std::string("wimper") + side + std::to_string(k);
                lash["kind"] = "capsule";
                lash["a"] = pair(ends[k][0] * s, ends[k][1]);
                lash["b"] = pair(ends[k][2] * s, ends[k][3]);
                lash["width"] = 0.013;
                lash["width2"] = 0.006;
                lash["bend"] = 0.004 * s;
                lash["color"] = "#241c17";
                lash["softness"] = 0.012;
                marks->push_back(std::move(lash));
            }
        }
    }
    if (json::Value* expressions = spec.find("expressions"); expressions && expressions->is_object()) {
        const json::Value* old = expressions->find("knipper");
        json::Value blink = old ? *old : json::Value::empty_object();
        for (const auto& [side, s] : SIDES) {
            json::Value first = json::Value::empty_object();
            first["a"] = pair(0.385 * s, 0.085);
            first["b"] = pair(0.46 * s, 0.1);
            blink[std::string("wimper") + side + "0"] = std::move(first);
            json::Value second = json::Value::empty_object();
            second["a"] = pair(0.345 * s, 0.088);
            second["b"] = pair(0.39 * s, 0.108);
            blink[std::string("wimper") + side + "1"] = std::move(second);
        }
        (*expressions)["knipper"] = std::move(blink);
    }
    return copy;
}

FaceSpecs read_face_specs(std::string_view text) {
    FaceSpecs out;
    const auto doc = json::read(text);
    if (!doc) return out;
    const json::Object* top = doc.value().as_object();
    if (!top) return out;
    for (const auto& [name, entry] : *top) {
        if (auto spec = parse_face_specs(entry)) out.emplace(name, std::move(*spec));
    }
    if (const json::Value* player = doc.value().find("speler")) {
        if (auto spec = parse_face_specs(derive_female_player_face(*player))) {
            out.insert_or_assign("speler-vrouw", std::move(*spec));
        }
    }
    return out;
}

}  // namespace mirt::save
