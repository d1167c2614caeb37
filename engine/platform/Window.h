#pragma once
// The game window: an SDL2 window with an OpenGL ES 3.0 context, and the bridge from
// platform events (mouse, touch, keys, resizes) to the engine's input.
// Screen positions handed to the engine are drawable pixels with the origin bottom-left.
#include <functional>
#include <memory>
#include <string>
#include "engine/core/Math.h"

namespace eng {

class Engine;

struct WindowOptions {
    int width = 540;  ///< window size in screen points
    int height = 960;
    std::string title = "Timberline";
    bool resizable = true;
    bool vsync = true;
    /// Shrinks the window, keeping its shape, when the desktop is shorter than asked.
    bool fitToDisplay = true;
    /// No display is needed: renders through EGL (SDL's offscreen driver), window unseen.
    bool offscreen = false;
};

/// A rectangle of the drawable, in pixels with the origin bottom-left.
struct Viewport {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const Viewport&) const = default;
};

class Window {
public:
    /// Width over height of the portrait play field (the 540 x 960 layout).
    static constexpr float kPortraitAspect = 540.0f / 960.0f;

    /// Opens the window and makes its GL context current; nullptr (error logged) on failure.
    [[nodiscard]] static std::unique_ptr<Window> open(const WindowOptions& options);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    /// Feeds this frame's platform events into the engine's input and applies resizes
    /// (`Engine::setScreenSize`). Returns false once the window was asked to close.
    bool pumpEvents(Engine& engine);
    /// Sees every platform event first (`sdlEvent` is an SDL_Event); true takes it, and the
    /// game never sees it. Developer tools that draw over the game use it; empty: none.
    void setEventFilter(std::function<bool(const void* sdlEvent)> filter);
    /// The SDL_Window and its SDL_GLContext, for tools that talk to SDL themselves.
    [[nodiscard]] void* sdlWindow() const;
    [[nodiscard]] void* glContext() const;
    void swapBuffers();
    void toggleFullscreen();
    /// True once after the window's shown contents were lost (uncovered, shown again,
    /// restored): the next frame must be drawn even if nothing in the game changed.
    [[nodiscard]] bool takeContentsLost();

    /// Where the game is drawn: the whole drawable, or a centred portrait field with bars at
    /// the sides on a wider one. The engine's screen is this field; pointer positions are
    /// relative to its lower-left corner.
    Viewport viewport() const;
    /// The play field in a drawable of that size.
    static Viewport playField(int drawableW, int drawableH);

    int drawableWidth() const;
    int drawableHeight() const;
    /// Display pixels per window point (a phone's 3; 1 on most desktops).
    [[nodiscard]] float displayPixelRatio() const;
    /// Asks for `ratio` drawable pixels per window point, at most the display's; 0: the
    /// display's own. Where the platform lets the program size its drawable (a browser's
    /// canvas) fewer pixels are drawn and the page stretches them; a desktop window keeps
    /// the system's drawable. Applied at the next `pumpEvents`.
    void setPixelRatio(float ratio);
    /// Drawable pixels per window point now.
    [[nodiscard]] float pixelRatio() const;
    /// The window's size in points (a browser's CSS pixels).
    void pointSize(int& width, int& height) const;
    /// The screen takes touches (a phone), as far as the platform can tell before one.
    [[nodiscard]] bool touchScreen() const;
    /// Swaps wait for the display's refresh.
    bool vsync() const;
    /// The display's refresh rate in Hz; 0 when unknown.
    int refreshRate() const;
    /// The SDL video driver in use ("x11", "wayland", "offscreen", ...).
    std::string driver() const;

    /// A window point (origin top-left, in window points) as a screen position for the
    /// engine: drawable pixels with the origin bottom-left (high-DPI windows scale).
    static Vec2 toScreenPixels(float x, float y, int windowW, int windowH, int drawableW, int drawableH);

    /// True when a desktop display is reachable (X11 or Wayland), so a visible window can open.
    static bool displayAvailable();

private:
    Window();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
