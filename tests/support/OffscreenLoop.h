#pragma once
// The window loop of the render tests: drawn through SDL's offscreen driver (EGL, no
// display), without sound.
#include <cstdlib>
#include <memory>
#include "app/WindowLoop.h"

namespace test {

/// A window of `width` x `height` points; nullptr when no GL ES 3 context can be made.
inline std::unique_ptr<app::WindowLoop> openOffscreenLoop(eng::Engine& engine, int width = 540, int height = 960) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    app::WindowLoopOptions o;
    o.width = width;
    o.height = height;
    o.offscreen = true;
    o.audio = false;
    return app::WindowLoop::open(engine, o);
}

}  // namespace test
