#pragma once
// The windowed game loop: platform events -> engine frame -> render -> present, paced to
// the display (vsync where offered) and to Engine::targetFrameRate.
//
// `runFrame` is one frame of a running game, for whichever loop drives it: the native
// backend's blocking `run` (app/native/) calls it and then sleeps until the next frame is
// due; a browser's main loop calls it once per animation frame and `finishRun` at the end.
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include "app/FrameResolution.h"
#include "app/TurnHint.h"

namespace eng {
class Engine;
class Window;
class Renderer;
class MixerBackend;
class Scene;
}  // namespace eng

namespace app {

class AdInspector;

struct WindowLoopOptions {
    int width = 540;  ///< window size in screen points
    int height = 960;
    bool offscreen = false;                 ///< render through EGL without a display (tests, screenshots)
    std::optional<int> frames;              ///< stop after this many frames
    std::optional<std::string> screenshot;  ///< save the last frame here as a PNG
    /// Seconds of game time per frame; 0: real time. Screenshots and tests use 1/60.
    float fixedDeltaTime = 0;
    /// A fixed-step run paced to the display as a real-time one is (a recorded or replayed
    /// run a player watches), not as fast as it can go.
    bool paced = false;
    bool audio = true;
    /// Prints the start's figures (milliseconds) to stdout once the first frame is shown.
    bool printTiming = false;
    std::optional<int> msaa;  ///< samples per pixel; none: the renderer chooses by cost
    /// Frames drawn straight into the window (RenderSettings::frameInWindow): where nothing
    /// reads the window back after a swap (a browser's canvas).
    bool frameInWindow = false;
};

class WindowLoop {
public:
    /// Opens the window, renderer and sound; nullptr (error logged) if the window or the
    /// GL ES 3 context cannot be made.
    [[nodiscard]] static std::unique_ptr<WindowLoop> open(eng::Engine& engine, const WindowLoopOptions& options);
    ~WindowLoop();
    WindowLoop(const WindowLoop&) = delete;
    WindowLoop& operator=(const WindowLoop&) = delete;

    /// One frame: events, `engine.frame(dt)`, draw, present. False once the window closed or
    /// the game asked to quit.
    bool step(float dt);
    /// The next frame of the run: `step` with the fixed frame time, or with the real time
    /// since the last frame (1/60 s until the first scene shows, at most 0.1 s), logging
    /// when the first scene was shown. False once the run is over (also when `frames` are done).
    bool runFrame();
    /// Ends a run: saves the screenshot if one was asked for. Returns the process exit code.
    int finishRun();
    /// Runs frames until the window closes, the game quits or `frames` are done, paced to
    /// the display; then `finishRun`. Returns the process exit code.
    int run();
    /// Saves the last drawn frame as a PNG.
    [[nodiscard]] bool saveScreenshot(const std::string& path) const;
    /// The last drawn frame as RGBA8, rows top to bottom.
    [[nodiscard]] bool readPixels(std::vector<unsigned char>& rgba, int& width, int& height) const;

    eng::Window& window() { return *window_; }
    eng::Renderer& renderer() { return *renderer_; }
    const TurnHint& turnHint() const { return turnHint_; }
    AdInspector& inspector() { return *inspector_; }

private:
    WindowLoop(eng::Engine& engine, WindowLoopOptions options);
    eng::Engine& engine_;
    WindowLoopOptions options_;
    std::unique_ptr<eng::Window> window_;
    std::unique_ptr<eng::Renderer> renderer_;
    std::unique_ptr<eng::MixerBackend> audio_;
    std::unique_ptr<AdInspector> inspector_;  // debug mode's F2 overlay
    /// Pixels per point of the frame and its 3D scene; stepped by frame lengths in real-time runs.
    FrameResolution resolution_;
    int shownStep_ = -1;  // the resolution step the log last told of
    TurnHint turnHint_;   // a landscape window too narrow to play
    /// Drawn and presented during this step already (the old scene's last frame).
    bool presented_ = false;
    /// Kept alive by the loop; the engine's switch hook holds it weakly.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    /// Draws and presents the active scene once it has started; a scene that has not run
    /// its Start yet is not shown (blank labels, template values).
    void present();
    /// Logs the frame's and the scene's sizes (a line each time the resolution steps).
    void logResolution();
    std::chrono::steady_clock::time_point lastFrame_;
    int framesRun_ = 0;
    bool firstShown_ = false;                 // the first frame of a scene was shown
    std::string shownScene_;                  // the first started scene a present drew (not the sky alone)
    double firstShownMs_ = 0;                 // milliseconds after the process began that it was shown
    const eng::Scene* trimmedFor_ = nullptr;  // the scene whose first frame gave back freed memory
};

/// The play loop of `main` (one per backend): picks offscreen rendering when there is no
/// display and a screenshot is wanted. Returns the exit code.
int runWindowed(eng::Engine& engine, const WindowLoopOptions& options);

}  // namespace app
