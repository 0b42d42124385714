// The application state and its construction at start.
#include "app/app.h"

#include <string_view>
#include <utility>

#include "app/platform/gamepad.h"
#include "app/platform/window.h"
#include "app/renderer/quality.h"
#include "app/renderer/renderer.h"

// Every part the application owns, complete here for its destructor.
#include "app/app_catalogs.h"
#include "app/audio/audio.h"
#include "app/bezoek/visit.h"
#include "app/build_mode/build_mode.h"
#include "app/carry_scene.h"
#include "app/cinematics/cinematic_run.h"
#include "app/cinematics/story_beats.h"
#include "app/colony_scene/colony_scene.h"
#include "app/deep/world.h"
#include "app/film/film_mode.h"
#include "app/menu/pause_menu.h"
#include "app/play/play_core.h"
#include "app/roda_scene.h"
#include "app/snow_scene.h"
#include "app/storage.h"
#include "app/temple/run.h"
#include "app/title/title.h"
#include "app/title/title_scene.h"
#include "app/trailer/trailer.h"
#include "save/save_doc.h"

namespace mirt::app {

App::App(core::Result<std::filesystem::path> data_dir) : data_dir(std::move(data_dir)) {}
App::~App() = default;

std::unique_ptr<App> app_new(core::Result<std::filesystem::path> data_dir) {
    auto app = std::make_unique<App>(std::move(data_dir));

    // A failing controller layer has warned already; keyboard and mouse
    // still work.
    app->gamepad = platform::Gamepads::start();

    const StartSwitches switches = read_start_switches();
    app->demo_mode = switches.demo;
    app->shot_request = switches.shot;
    app->play = std::make_unique<play::PlayCore>(play::play_core_defaults());
    app->cinematics = std::make_unique<CinematicCatalog>(CinematicCatalog::load());
    app->story_beats = std::make_unique<cinematics::StoryBeats>(cinematics::StoryBeats::make(*app->cinematics));
    app->roda_voices = std::make_unique<VoiceBank>(VoiceBank::load());
    app->crowd_level = crowd_level_from(switches.drukte, switches.home);

    // One read of MIRT_POM for each flag.
    pom_flags.edge_relief.store(prefixed_env_var("pom") != "0");
    pom_flags.sandstone_parallax.store(prefixed_env_var("pom") != "0");

    app->start_temple = parse_temple_choice(prefixed_env_var("temple"));
    app->quality_level = static_cast<std::uint8_t>(renderer::read_quality_level());
    app->render_scale = renderer::read_render_scale().value_or(1.0f);
    app->cheats = load_cheats(switches.home);
    app->title = title::title_road(switches, app->data_dir);
    return app;
}

}  // namespace mirt::app
