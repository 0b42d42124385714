#pragma once
// Film mode: recording play, replaying it with free cameras and exporting
// video.

namespace mirt::app::film {

// Film mode with its running export.
// An empty record until its feature is built; the application keeps it
// absent until then.
struct FilmMode {};

}  // namespace mirt::app::film
