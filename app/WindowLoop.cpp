#include "app/WindowLoop.h"
#include <chrono>
#include <cstdlib>
#include <string_view>
#include <thread>
#include "engine/audio/MixerBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Image.h"
#include "engine/platform/Window.h"
#include "engine/render/Renderer.h"

namespace app {

namespace {
using Clock = std::chrono::steady_clock;
const Clock::time_point g_processStart = Clock::now();  // static init: about when the process began
}  // namespace

WindowLoop::WindowLoop(eng::Engine& engine, WindowLoopOptions options)
    : engine_(engine), options_(std::move(options)) {}

WindowLoop::~WindowLoop() {
    // Sound stops before the scene's sources go; the GL objects before the context.
    if (audio_ && eng::AudioBackend::current() == audio_.get()) eng::AudioBackend::setCurrent(nullptr);
    audio_.reset();
    renderer_.reset();
    window_.reset();
}

std::unique_ptr<WindowLoop> WindowLoop::open(eng::Engine& engine, const WindowLoopOptions& options) {
    std::unique_ptr<WindowLoop> loop(new WindowLoop(engine, options));
    eng::WindowOptions wo;
    wo.width = options.width;
    wo.height = options.height;
    wo.offscreen = options.offscreen;
    wo.fitToDisplay = !options.screenshot;  // a screenshot has exactly the size asked for
    loop->window_ = eng::Window::open(wo);
    if (!loop->window_) return nullptr;
    loop->renderer_ = eng::Renderer::create();
    if (!loop->renderer_) return nullptr;
    engine.setScreenSize(loop->window_->drawableWidth(), loop->window_->drawableHeight());
    // The scene a frame leaves is drawn once more before it goes: its last state is what
    // the player saw (the main menu is on screen for one frame, with its title).
    engine.addPreSwitchHook([loop = loop.get(), alive = std::weak_ptr<int>(loop->alive_)](eng::Engine&) {
        if (!alive.expired()) loop->present();
    });
    if (options.audio) {
        loop->audio_ = eng::MixerBackend::open();
        if (loop->audio_) eng::AudioBackend::setCurrent(loop->audio_.get());
    }
    return loop;
}

bool WindowLoop::step(float dt) {
    if (!window_->pumpEvents(engine_)) return false;
    presented_ = false;
    engine_.frame(dt);
    if (!presented_) present();
    return !engine_.quitRequested();
}

void WindowLoop::present() {
    const eng::Scene* scene = engine_.scene();
    if (scene && !scene->hasStarted()) return;
    renderer_->render(scene, window_->drawableWidth(), window_->drawableHeight());
    window_->swapBuffers();
    presented_ = true;
}

int WindowLoop::run() {
    auto last = Clock::now();
    bool first = true;
    for (int n = 0; !options_.frames || n < *options_.frames; ++n) {
        auto start = Clock::now();
        float dt = options_.fixedDeltaTime;
        if (dt <= 0) dt = std::min(0.1f, std::chrono::duration<float>(start - last).count());
        last = start;
        if (!step(first && options_.fixedDeltaTime <= 0 ? 1.0f / 60.0f : dt)) break;
        if (first && engine_.scene() && presented_) {
            auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - g_processStart).count();
            eng::Log::info("First frame of '" + engine_.scene()->name() + "' shown " + std::to_string(ms) +
                           " ms after start");
            first = false;
        }
        if (options_.fixedDeltaTime > 0) continue;  // stepped runs go as fast as they can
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
    if (options_.screenshot) {
        if (!saveScreenshot(*options_.screenshot)) return 1;
        eng::Log::info("Screenshot saved to " + *options_.screenshot);
    }
    return 0;
}

bool WindowLoop::readPixels(std::vector<unsigned char>& rgba, int& width, int& height) const {
    return renderer_->readPixels(rgba, width, height);
}

bool WindowLoop::saveScreenshot(const std::string& path) const {
    std::vector<unsigned char> px;
    int w = 0, h = 0;
    if (!renderer_->readPixels(px, w, h)) {
        eng::Log::error("Screenshot: no frame was drawn");
        return false;
    }
    return eng::savePng(path, px, w, h);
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
    auto loop = WindowLoop::open(engine, o);
    if (!loop) return 1;
    return loop->run();
}

}  // namespace app
