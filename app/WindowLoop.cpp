#include "app/WindowLoop.h"
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include "app/AdInspector.h"
#include "engine/audio/MixerBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Timing.h"
#include "engine/platform/Image.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Window.h"
#include "engine/render/Renderer.h"

namespace app {

namespace {
using Clock = std::chrono::steady_clock;

/// Gives the pages of freed memory back to the system: glibc keeps them for later, and much
/// of what a scene's loading frees (painting, decoding, the first draws) is not asked for again.
void releaseFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

// "name_ms value" lines: the whole start, then the steps that were timed on the way.
void printTiming(double firstFrameMs) {
    auto key = [](std::string step) {
        std::replace(step.begin(), step.end(), ' ', '_');
        return step + "_ms";
    };
    std::printf("start_to_first_frame_ms %.1f\n", firstFrameMs);
    for (const auto& [step, ms] : eng::Timing::all()) std::printf("%s %.1f\n", key(step).c_str(), ms);
    std::fflush(stdout);
}
}  // namespace

WindowLoop::WindowLoop(eng::Engine& engine, WindowLoopOptions options)
    : engine_(engine), options_(std::move(options)), lastFrame_(Clock::now()) {}

WindowLoop::~WindowLoop() {
    // Sound stops before the scene's sources go; the GL objects before the context.
    if (audio_ && eng::AudioBackend::current() == audio_.get()) eng::AudioBackend::setCurrent(nullptr);
    audio_.reset();
    inspector_.reset();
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
    {
        eng::Timing::Scope timing("window");
        loop->window_ = eng::Window::open(wo);
    }
    if (!loop->window_) return nullptr;
    loop->resolution_ = FrameResolution(loop->window_->displayPixelRatio());
    loop->window_->setPixelRatio(loop->resolution_.framePixelRatio());
    {
        eng::Timing::Scope timing("renderer");
        eng::RenderSettings rs;
        if (options.msaa) rs.msaaSamples = *options.msaa;
        rs.frameInWindow = options.frameInWindow;
        loop->renderer_ = eng::Renderer::create(rs);
    }
    if (!loop->renderer_) return nullptr;
    loop->inspector_ = AdInspector::attach(engine, *loop->window_, *loop->renderer_);
    const eng::Viewport field = loop->window_->viewport();
    engine.setScreenSize(field.w, field.h);
    // The scene a frame leaves is drawn once more before it goes: its last state is what
    // the player saw (the main menu is on screen for one frame, with its title).
    engine.addPreSwitchHook([loop = loop.get(), alive = std::weak_ptr<int>(loop->alive_)](eng::Engine&) {
        if (!alive.expired()) loop->present();
    });
    if (options.audio) {
        eng::Timing::Scope timing("audio");
        loop->audio_ = eng::MixerBackend::open();
        if (loop->audio_) eng::AudioBackend::setCurrent(loop->audio_.get());
    }
    return loop;
}

bool WindowLoop::step(float dt) {
    if (!window_->pumpEvents(engine_)) return false;
    int pw = 0, ph = 0;
    window_->pointSize(pw, ph);
    turnHint_.update(engine_, fieldTooNarrow(pw, ph), window_->touchScreen());
    presented_ = false;
    engine_.frame(dt);
    if (!presented_) present();
    return !engine_.quitRequested();
}

void WindowLoop::present() {
    const eng::Scene* scene = engine_.scene();
    if (scene && !scene->hasStarted()) return;
    if (!scene && shownScene_.empty()) return;  // the start: the first scene is on its way
    const eng::Viewport field = window_->viewport();
    inspector_->beforePresent();
    // An unchanged frame is not drawn again: the window keeps showing it, unless what it
    // showed was lost (another window went over it).
    if (window_->takeContentsLost()) renderer_->invalidate();
    std::optional<eng::Timing::Scope> timing;
    if (scene && shownScene_.empty()) timing.emplace("first draw");  // art, uploads, shaders
    renderer_->setSceneScale(resolution_.sceneScale(window_->pixelRatio()));
    if (renderer_->render(scene, field.w, field.h, field.x, field.y)) window_->swapBuffers();
    presented_ = true;
    if (shownStep_ != resolution_.step()) logResolution();
    if (scene && shownScene_.empty()) {
        timing.reset();
        shownScene_ = scene->name();
        firstShownMs_ = eng::Device::msSinceProcessStart();  // on screen now, whatever the frame does next
        eng::Timing::add("main thread cpu", eng::Device::threadCpuMs());
    }
    // A scene's first frame on screen ends its loading (after the start's clock is read).
    if (scene && scene != trimmedFor_) {
        trimmedFor_ = scene;
        releaseFreedMemory();
    }
}

void WindowLoop::logResolution() {
    shownStep_ = resolution_.step();
    int sw = 0, sh = 0;
    renderer_->sceneSize(sw, sh);
    char line[160];
    std::snprintf(line, sizeof line, "Resolution: frame %dx%d (%.2f pixels a point), 3D scene %dx%d (step %d)",
                  window_->drawableWidth(), window_->drawableHeight(), double(window_->pixelRatio()), sw, sh,
                  resolution_.step());
    eng::Log::info(line);
}

bool WindowLoop::runFrame() {
    if (options_.frames && framesRun_ >= *options_.frames) return false;
    const auto start = Clock::now();
    const float took = std::chrono::duration<float>(start - lastFrame_).count();
    float dt = options_.fixedDeltaTime;
    if (dt <= 0) dt = std::min(0.1f, took);
    lastFrame_ = start;
    // Real-time runs only: a screenshot or a replay draws the same pixels however slow the
    // machine is.
    if (options_.fixedDeltaTime <= 0 && firstShown_) {
        resolution_.setDisplayRatio(window_->displayPixelRatio());
        if (resolution_.frameTook(took)) window_->setPixelRatio(resolution_.framePixelRatio());
    }
    ++framesRun_;
    if (!step(!firstShown_ && options_.fixedDeltaTime <= 0 ? 1.0f / 60.0f : dt)) return false;
    if (!firstShown_ && !shownScene_.empty()) {
        const double ms = firstShownMs_;
        eng::Log::info("First frame of '" + shownScene_ + "' shown " + std::to_string(int(ms)) + " ms after start");
        if (options_.printTiming) printTiming(ms);
        firstShown_ = true;
    }
    return true;
}

int WindowLoop::finishRun() {
    if (options_.printTiming && !firstShown_) {
        // Asked for figures that never came: not a run that went well.
        std::fprintf(stderr,
                     "timberline: --print-timing: the run ended after %d frames, before its first scene was shown "
                     "(on frame 2 at the earliest)\n",
                     framesRun_);
        return 1;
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

}  // namespace app
