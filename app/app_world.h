#pragma once
// Play-world construction from the world boot's result, and the event-loop
// side of the application: the first resume and the window's events.

#include "app/boot/boot.h"
#include "app/platform/events.h"

namespace mirt::app {

struct App;

// Builds the play world from the boot's result into the application. The
// world's scenes are added as the boot's stages produce them; today the
// boot hands over its renderer.
void build_play_world(App& app, boot::BootedWorld world);

// What the handlers may ask of the running event loop.
struct EventLoop {
    bool exit_asked = false;
    void exit() { exit_asked = true; }
};

// The first resume: creates the window ("K3STRO", 1440 × 900 logical, full
// screen per the preference), then the renderer (title screen up) or the
// whole boot and the play world (direct start). A boot failure logs
// "GPU-init mislukt: {}" and asks the loop to exit. A second resume changes
// nothing. A window that cannot be created stops the program ("venster").
void resumed(App& app, EventLoop& loop);

// Raw mouse motion, the one device event used: it turns the camera that
// listens now. The title, the deep mine, film mode, a cutscene and a free
// cursor take none; in play with the cursor grabbed the player looks
// around.
void device_event(App& app, const platform::MouseMotion& motion);

// The player's mouse look: the facing turns by −dx × 0.0026 rad, the pitch
// by dy × 0.0026 within the controller's limits, and the camera's look
// offset gathers the same amounts.
void player_mouse_look(App& app, double dx, double dy);

// One event of the window. A close request ends the loop; a resize
// reconfigures the renderer; pads come and go.
void window_event(App& app, EventLoop& loop, const platform::Event& event);

}  // namespace mirt::app
