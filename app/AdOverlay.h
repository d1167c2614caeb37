#pragma once
// Shows what the sandbox ad networks have on screen: a full-screen interstitial or
// rewarded video over the game (which pauses meanwhile) and banner strips at the edges.
// The overlay is rebuilt as widgets in whichever scene is active, because a level-end ad
// stays on screen while the next level's scene replaces the old one.
namespace eng {
class Engine;
}

namespace app {

/// Moves the sandbox networks on every frame (their answers and on-screen ads count in
/// game time, unpaused) and keeps the overlay in the active scene. Used by the window
/// and the headless loops alike.
void installAdOverlay(eng::Engine& engine);

}  // namespace app
