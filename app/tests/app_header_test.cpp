// The application header stays light: it names its parts through forward
// declarations, so a source that includes it gets no window library, no GPU
// declarations, no save records and no scene's header. This file includes
// nothing else of the game and does not compile when one of them comes in.
#include "app/app.h"
#include "app/tests/support/header_check.h"

#include <gtest/gtest.h>

namespace mirt::save::json {
class Value;
}  // namespace mirt::save::json

namespace {

using namespace mirt::app;
using mirt::test::COMPLETE;

// The save tree: the document and the JSON values every save record holds.
static_assert(!COMPLETE<mirt::save::Save>, "app/app.h brings in the save document");
static_assert(!COMPLETE<mirt::save::json::Value>, "app/app.h brings in the save's JSON values");

// The parts: each one's header is for the sources that use it.
static_assert(!COMPLETE<platform::Window> && !COMPLETE<platform::Gamepads>);
static_assert(!COMPLETE<renderer::Renderer>);
static_assert(!COMPLETE<CinematicCatalog> && !COMPLETE<VoiceBank>);
static_assert(!COMPLETE<audio::Audio>);
static_assert(!COMPLETE<title::TitleState>);
static_assert(!COMPLETE<temple::TempleRun> && !COMPLETE<menu::PauseMenu>);
static_assert(!COMPLETE<film::FilmMode> && !COMPLETE<cinematics::CinematicRun>);
static_assert(!COMPLETE<bezoek::Visit> && !COMPLETE<deep::DeepWorld>);
static_assert(!COMPLETE<build_mode::BuildMode> && !COMPLETE<carry_scene::CarryScene>);
static_assert(!COMPLETE<play::PlayCore>);
static_assert(!COMPLETE<roda_scene::RodaScene> && !COMPLETE<colony_scene::ColonyScene>);
static_assert(!COMPLETE<storage::QueuedSlotSwitch>);
static_assert(!COMPLETE<trailer::TrailerRecorder> && !COMPLETE<snow_scene::SnowTest>);

// Built and dropped where none of its parts is complete: its constructor and
// destructor live with the parts' definitions.
TEST(AppHeader, AnAppIsMadeAndDroppedWithItsPartsUnseen) {
    const auto app = std::make_unique<App>(mirt::core::Err("LOCALAPPDATA is not set"));
    EXPECT_FALSE(app->title || app->play || app->renderer || app->save_doc);
    EXPECT_EQ(app->data_dir.error(), "LOCALAPPDATA is not set");
}

}  // namespace
