// The built-in cinematic catalog and city voice bank: readers and loading.
#include "app/app_catalogs.h"

#include <span>
#include <string>
#include <utility>

#include "core/base/embedded.h"
#include "save/record.h"

namespace mirt::app {

namespace rec = save::record;

// [SECTION] Record readers

void read_json(rec::Source& s, CinematicScene& out) {
    static const rec::Record<CinematicScene> r{"struct Scene",
                                               {
                                                   rec::req("version", &CinematicScene::version),
                                                   rec::req("id", &CinematicScene::id),
                                                   rec::req("title", &CinematicScene::title),
                                                   rec::def("fade_in", &CinematicScene::fade_in),
                                                   rec::def("fade_out", &CinematicScene::fade_out),
                                                   rec::req("shots", &CinematicScene::shots),
                                               }};
    r.read(s, out);
}

void read_json(rec::Source& s, VoiceClip& out) {
    static const rec::Record<VoiceClip> r{"struct Clip",
                                          {
                                              rec::req("file", &VoiceClip::file),
                                              rec::req("text", &VoiceClip::text),
                                              rec::req("duration", &VoiceClip::duration),
                                          }};
    r.read(s, out);
}

void read_json(rec::Source& s, Voice& out) {
    static const rec::Record<Voice> r{"struct Voice",
                                      {
                                          rec::req("id", &Voice::id),
                                          rec::req("lines", &Voice::lines),
                                      }};
    r.read(s, out);
}

namespace {

struct BankFile {
    std::vector<Voice> voices;
};

void read_bank(rec::Source& s, BankFile& out) {
    static const rec::Record<BankFile> r{"struct Bank", {rec::req("voices", &BankFile::voices)}};
    r.read(s, out);
}

std::string_view embedded_text(std::string_view name) {
    const auto bytes = embedded::find(name);
    if (!bytes) return {};
    return {reinterpret_cast<const char*>(bytes->data()), bytes->size()};
}

}  // namespace

// [SECTION] Cinematic catalog

core::Result<std::vector<CinematicScene>> read_cinematic_catalog(std::string_view text) {
    auto r = rec::from_text<std::vector<CinematicScene>>(text);
    if (!r) return core::Err(r.error().to_string());
    return std::move(r.value());
}

CinematicCatalog CinematicCatalog::load() {
    // A missing entry reads as empty text, which fails like a broken one.
    CinematicCatalog catalog;
    catalog.scenes = read_cinematic_catalog(embedded_text(CINEMATIC_CATALOG_NAME))
                         .expect("validated cinematic catalog");
    return catalog;
}

const CinematicScene* CinematicCatalog::find(std::string_view id) const {
    for (const CinematicScene& scene : scenes) {
        if (scene.id == id) return &scene;
    }
    return nullptr;
}

// [SECTION] City voice bank

core::Result<std::vector<Voice>> read_voice_bank(std::string_view text) {
    auto r = rec::from_text_with<BankFile>(text, read_bank);
    if (!r) return core::Err(r.error().to_string());
    return std::move(r.value().voices);
}

VoiceBank VoiceBank::load() {
    VoiceBank bank;
    bank.voices = read_voice_bank(embedded_text(VOICE_BANK_NAME)).expect("validated city voice bank");
    return bank;
}

}  // namespace mirt::app
