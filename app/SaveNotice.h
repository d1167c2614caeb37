#pragma once
// Tells the player, once a run and on screen, that progress cannot be saved (the store is
// read-only, the disk is full, the browser's storage fails): a strip near the top of
// whatever scene is showing, below the buttons along its top edge.
namespace eng {
class Engine;
}

namespace app {

/// Seconds of unscaled time the notice stays up.
constexpr float kSaveNoticeSeconds = 8.0f;

/// Watches the shared preference store and the data folder's storage each frame and shows
/// the notice the first time writes are kept in memory only.
void installSaveNotice(eng::Engine& engine);

}  // namespace app
