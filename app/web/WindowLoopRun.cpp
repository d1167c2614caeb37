// The browser's run of the window loop: the browser calls one frame per animation frame
// (requestAnimationFrame), so the page never blocks. `run` does not return while the game
// runs; the page stays alive after main. A hidden page pauses the level as a lost focus
// does, in a frame run at once: a hidden page gets no animation frames, and the first one
// after it is shown again must find the game paused already.
#include <emscripten.h>
#include <emscripten/html5.h>
#include "app/WindowLoop.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"

namespace app {

namespace {

eng::Engine* pageEngine = nullptr;
bool ended = false;

void end(WindowLoop& loop) {
    ended = true;
    loop.finishRun();
    emscripten_cancel_main_loop();
    eng::Log::info("The game has ended");
    // The page shows its closing screen; a tap on it starts a new game.
    EM_ASM({
        if (Module.timberlineEnded) Module.timberlineEnded();
    });
}

void browserFrame(void* loop) {
    auto* l = static_cast<WindowLoop*>(loop);
    if (!ended && !l->runFrame()) end(*l);
}

EM_BOOL pageVisibility(int, const EmscriptenVisibilityChangeEvent* event, void* loop) {
    if (!event->hidden || ended || !pageEngine) return EM_FALSE;
    eng::Log::info("The page is hidden: the game pauses");
    pageEngine->input().injectFocusLost();
    browserFrame(loop);
    return EM_FALSE;
}

}  // namespace

int WindowLoop::run() {
    // 0 frames a second: paced by the browser's display refresh. The loop object lives for
    // the page, so it is never destroyed.
    emscripten_set_visibilitychange_callback(this, EM_FALSE, &pageVisibility);
    emscripten_set_main_loop_arg(&browserFrame, this, 0, 1);
    return 0;
}

int runWindowed(eng::Engine& engine, const WindowLoopOptions& options) {
    // The page's canvas is the window; it always exists.
    static std::unique_ptr<WindowLoop> loop;
    WindowLoopOptions o = options;
    // Nothing reads the canvas back once it is shown (bar a screenshot, read at the end):
    // the frame goes straight into it, one full-screen copy fewer.
    o.frameInWindow = !o.screenshot;
    loop = WindowLoop::open(engine, o);
    if (!loop) return 1;
    pageEngine = &engine;
    return loop->run();
}

}  // namespace app
