// The native run of the window loop: a blocking loop paced to the display, and main's
// choice between a desktop window and offscreen rendering.
#include <chrono>
#include <cstdlib>
#include <string_view>
#include <thread>
#include "app/WindowLoop.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Window.h"

namespace app {

int WindowLoop::run() {
    using Clock = std::chrono::steady_clock;
    for (;;) {
        const auto start = Clock::now();
        if (!runFrame()) break;
        if (options_.fixedDeltaTime > 0 && !options_.paced) continue;  // stepped runs go as fast as they can
        if (options_.fixedDeltaTime > 0) {
            std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(
                                                      std::chrono::duration<double>(options_.fixedDeltaTime)));
            continue;
        }
        // Pace: vsync holds us to the display; a lower requested rate, or no vsync, sleeps.
        // A swap that should have waited but did not (hidden window, some X servers) is
        // held to the display's rate too, so the loop never spins.
        int target = engine_.targetFrameRate;
        int refresh = window_->refreshRate() > 0 ? window_->refreshRate() : 60;
        int rate = target > 0 ? target : refresh;
        double period = 1.0 / rate;
        if (window_->vsync() && rate >= refresh) period = 0.9 / refresh;
        std::this_thread::sleep_until(
            start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(period)));
    }
    return finishRun();
}

int runWindowed(eng::Engine& engine, const WindowLoopOptions& options) {
    WindowLoopOptions o = options;
    if (o.screenshot) {
        // A screenshot is a stepped, reproducible run; without a display it renders offscreen.
        o.fixedDeltaTime = 1.0f / 60.0f;
        if (!o.frames) o.frames = 60;
        if (!eng::Window::displayAvailable()) o.offscreen = true;
    } else if (const char* drv = std::getenv("SDL_VIDEODRIVER"); drv && std::string_view(drv) == "offscreen") {
        o.offscreen = true;
    } else if (!o.offscreen && !eng::Window::displayAvailable()) {
        eng::Log::error("No display to open a window on (DISPLAY and WAYLAND_DISPLAY are unset); try --headless");
        return 1;
    }
    // Nothing reads the window back after a swap but a screenshot (read at the end of its
    // run): the frame goes straight into the window, without a frame buffer of its own (4 MB
    // at 540 x 960 with its depth) and a full-screen copy of it every frame.
    o.frameInWindow = !o.screenshot;
    auto loop = WindowLoop::open(engine, o);
    if (!loop) return 1;
    return loop->run();
}

}  // namespace app
