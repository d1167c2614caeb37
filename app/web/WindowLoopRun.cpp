// The browser's run of the window loop: the browser calls one frame per animation frame
// (requestAnimationFrame), so the page never blocks. `run` does not return while the game
// runs; the page stays alive after main.
#include <emscripten.h>
#include "app/WindowLoop.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace app {

namespace {

void browserFrame(void* loop) {
    auto* l = static_cast<WindowLoop*>(loop);
    if (l->runFrame()) return;
    l->finishRun();
    emscripten_cancel_main_loop();
    eng::Log::info("The game has ended; reload the page to play again");
}

}  // namespace

int WindowLoop::run() {
    // 0 frames a second: paced by the browser's display refresh. The loop object lives for
    // the page, so it is never destroyed.
    emscripten_set_main_loop_arg(&browserFrame, this, 0, 1);
    return 0;
}

int runWindowed(eng::Engine& engine, const WindowLoopOptions& options) {
    // The page's canvas is the window; it always exists.
    static std::unique_ptr<WindowLoop> loop;
    loop = WindowLoop::open(engine, options);
    if (!loop) return 1;
    return loop->run();
}

}  // namespace app
