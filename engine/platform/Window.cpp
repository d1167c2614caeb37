/*
 * Opens an SDL window with an OpenGL ES 3.0 context and turns SDL's events into engine input.
 * open() either returns a complete window or logs why not and returns null. After that
 * pumpEvents() is meant to run each frame: it drains the queue, converts positions and tells the
 * engine of a new size, while swapBuffers() shows what was drawn. refreshSize() caches the
 * drawable size and the play field inside it, and the conversions and size getters work from that
 * cache, so it must run after anything that changes the window's size.
 */
#include "engine/platform/Window.h"
#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/platform/WindowPixels.h"

namespace eng {

struct Window::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    int drawableW = 0, drawableH = 0;
    bool vsync = false;
    // Meaningful only while `fingerDown` is true.
    SDL_FingerID finger = -1;  // the touch that acts as the primary pointer
    bool fingerDown = false;
    std::function<bool(const void*)> filter;

    Viewport view;
    bool coversDisplay = false;  // fullscreen as an undecorated window over the display (X11)
    bool contentsLost = false;   // an expose, show or restore since the last frame drawn
    // Place and size in window points from before the display was covered, for the way back.
    int windowedX = 0, windowedY = 0, windowedW = 0, windowedH = 0;

    float pixelRatio = 0;  // asked for; 0: the display's

    // The play field follows from the drawable size, so the two are always updated together.
    void refreshSize() {
        window_pixels::drawableSize(window, pixelRatio, drawableW, drawableH);
        view = Window::playField(drawableW, drawableH);
    }

    // Window points (origin top-left) to play-field pixels with the origin bottom-left.
    Vec2 fromWindow(int x, int y) const {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window, &ww, &wh);
        Vec2 p = Window::toScreenPixels(float(x), float(y), ww, wh, drawableW, drawableH);
        // Taking off the field's corner makes its lower left (0, 0); a click in the left side bar
        // therefore has a negative x.
        return {p.x - float(view.x), p.y - float(view.y)};
    }
    // SDL gives touches as fractions of the window from 0 to 1 with y downwards, so they scale by
    // the drawable size directly: ny = 0.25 in a drawable 1600 high is 0.75 * 1600 = 1200 from the
    // bottom.
    Vec2 fromTouch(float nx, float ny) const {
        return {nx * float(drawableW) - float(view.x), (1.0f - ny) * float(drawableH) - float(view.y)};
    }
};

namespace {

// False for a key the engine does not use, with `out` left unset, so callers must test the result
// first.
bool keyFor(SDL_Keycode code, Key& out) {
    if (code >= SDLK_a && code <= SDLK_z) {
        // Works by distance from A, so Key must list A to Z without gaps and in this order.
        out = static_cast<Key>(static_cast<int>(Key::A) + (code - SDLK_a));
        return true;
    }
    switch (code) {
        case SDLK_ESCAPE:
        // The back button of Android devices arrives as this code and acts as Escape.
        case SDLK_AC_BACK:
            out = Key::Escape;
            return true;
        case SDLK_SPACE:
            out = Key::Space;
            return true;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            out = Key::Return;
            return true;
        case SDLK_F11:
            out = Key::F11;
            return true;
        default:
            return false;
    }
}

bool clipboardViaSdl(const std::string& text) {
    return SDL_SetClipboardText(text.c_str()) == 0;
}

}  // namespace

// Makes an empty shell; open() fills it in.
Window::Window() : impl_(std::make_unique<Impl>()) {}

// Also runs when open() gives up halfway, hence the null tests. The clipboard handler is removed
// first, since it calls into SDL's video part, and the context goes before the window it was made
// for.
Window::~Window() {
    Shell::setClipboardHandler(nullptr);
    if (impl_->context) SDL_GL_DeleteContext(impl_->context);
    if (impl_->window) SDL_DestroyWindow(impl_->window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

Viewport Window::playField(int drawableW, int drawableH) {
    // Wider than the portrait layout: bars at the sides. Taller: the layout's own anchors
    // spread it over the height.
    const int portraitW = int(std::lround(float(drawableH) * kPortraitAspect));
    if (drawableW <= portraitW) return {0, 0, drawableW, drawableH};
    // The spare width is split between the two sides: a field 600 wide in a drawable of 1000
    // starts at x = (1000 - 600) / 2 = 200.
    return {(drawableW - portraitW) / 2, 0, portraitW, drawableH};
}

// Scales points to pixels and turns y over. In a window of 400x800 points with 800x1600 pixels,
// (100, 200) becomes (200, 1600 - 400) = (200, 1200). A window size of 0 scales by 1 instead of
// dividing by zero.
Vec2 Window::toScreenPixels(float x, float y, int windowW, int windowH, int drawableW, int drawableH) {
    float sx = windowW > 0 ? float(drawableW) / float(windowW) : 1.0f;
    float sy = windowH > 0 ? float(drawableH) / float(windowH) : 1.0f;
    return {x * sx, float(drawableH) - y * sy};
}

// Tells only whether a display is named in the environment, not whether it can be reached; open()
// finds that out.
bool Window::displayAvailable() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

std::unique_ptr<Window> Window::open(const WindowOptions& options) {
    // An explicit SDL_VIDEODRIVER wins; otherwise offscreen only when asked for.
    const char* env = std::getenv("SDL_VIDEODRIVER");
    // Hints that choose a driver must be set before SDL's video part starts.
    if (options.offscreen && !(env && *env)) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // touches arrive once, as touches
    SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
    // ES through EGL straight away: on X11 SDL would otherwise load GLX first and start a
    // second software renderer only to find it needs EGL for ES.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Log::error(std::string("Window: video could not start: ") + SDL_GetError());
        return nullptr;
    }
    // A display that cannot be reached (a stale DISPLAY) makes SDL fall back to a driver
    // that shows nothing; only an explicit SDL_VIDEODRIVER asks for one of those.
    const std::string chosen = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    // With SDL_VIDEODRIVER set to "dummy" that driver is accepted; with the variable unset, ending
    // up on "dummy" is refused.
    if (!options.offscreen && (chosen == "offscreen" || chosen == "dummy") && !(env && chosen == env)) {
        const char* display = std::getenv("DISPLAY");
        Log::error("Window: the display " + std::string(display && *display ? display : "(none)") +
                   " cannot be opened and SDL fell back to its " + chosen +
                   " driver, which shows nothing; check DISPLAY or run with --headless");
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    // SDL reads these attributes when it creates the window and the context, so they have to come
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // A renderer may draw its 3D scene straight into the window.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

    int w = options.width, h = options.height;
    SDL_Rect usable;
    // Leaves 40 points of the usable height free and scales both sides alike. For 720x1280 on a
    // usable height of 720, k is 680 / 1280 = 0.53125, which gives 382x680.
    if (!options.offscreen && options.fitToDisplay && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0 &&
        h > usable.h - 40) {
        // Keep the phone's shape on a short desktop screen.
        float k = float(usable.h - 40) / float(h);
        w = int(float(w) * k);
        h = int(float(h) * k);
    }
    Uint32 flags = SDL_WINDOW_OPENGL | window_pixels::windowFlags();
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options.offscreen) flags |= SDL_WINDOW_HIDDEN;

    // Owned from here on, so each early return below releases what was made so far through the
    // destructor.
    std::unique_ptr<Window> win(new Window());
    Impl& d = *win->impl_;
    d.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!d.window) {
        Log::error(std::string("Window: could not be created: ") + SDL_GetError());
        return nullptr;
    }
    d.context = SDL_GL_CreateContext(d.window);
    if (!d.context) {
        Log::error(std::string("Window: no OpenGL ES 3.0 context: ") + SDL_GetError());
        return nullptr;
    }
    SDL_GL_MakeCurrent(d.window, d.context);
    if (options.vsync) {
        // An interval of -1 asks for adaptive vsync, which not every driver offers; 1 is the
        // ordinary kind. The interval is then read back, because the request may not have been
        // met.
        if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
        d.vsync = SDL_GL_GetSwapInterval() != 0;
    } else {
        SDL_GL_SetSwapInterval(0);
    }
    // Fills the cached size now, so viewport() is right before the first pumpEvents().
    d.refreshSize();
    Shell::setClipboardHandler(&clipboardViaSdl);
    Log::info("Window: " + std::to_string(d.drawableW) + "x" + std::to_string(d.drawableH) + " on " + win->driver() +
              (d.vsync ? ", vsync" : ", no vsync"));
    return win;
}

// Returns false once SDL_QUIT has been seen, but still handles the rest of the queue first.
bool Window::pumpEvents(Engine& engine) {
    Impl& d = *impl_;
    Input& in = engine.input();
    bool open = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // A filter that returns true keeps the event from the engine altogether, SDL_QUIT and size
        // changes included.
        if (d.filter && d.filter(&e)) continue;
        switch (e.type) {
            case SDL_QUIT:
                open = false;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) in.injectFocusLost();
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
                    e.window.event == SDL_WINDOWEVENT_RESTORED)
                    d.contentsLost = true;
                // Updated at once, so that positions later in the same queue are converted with
                // the new size.
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED)
                    d.refreshSize();
                break;
            case SDL_MOUSEBUTTONDOWN:
                // Mouse events that SDL makes out of touches are skipped, or a tap would count
                // twice, once here and once as a finger.
                if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                    in.injectPointerDown(d.fromWindow(e.button.x, e.button.y));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                    in.injectPointerUp(d.fromWindow(e.button.x, e.button.y));
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which != SDL_TOUCH_MOUSEID) in.injectPointerMove(d.fromWindow(e.motion.x, e.motion.y));
                break;
            case SDL_FINGERDOWN:
                // The first finger down is the pointer until it lifts. A second finger is ignored
                // meanwhile, and does not take over when the first one goes.
                if (!d.fingerDown) {
                    d.fingerDown = true;
                    d.finger = e.tfinger.fingerId;
                    in.injectPointerDown(d.fromTouch(e.tfinger.x, e.tfinger.y));
                }
                break;
            case SDL_FINGERUP:
                if (d.fingerDown && e.tfinger.fingerId == d.finger) {
                    d.fingerDown = false;
                    in.injectPointerUp(d.fromTouch(e.tfinger.x, e.tfinger.y));
                }
                break;
            case SDL_FINGERMOTION:
                if (d.fingerDown && e.tfinger.fingerId == d.finger)
                    in.injectPointerMove(d.fromTouch(e.tfinger.x, e.tfinger.y));
                break;
            case SDL_KEYDOWN: {
                Key k;
                // Repeats of a held key are dropped, so one press gives one key down.
                if (e.key.repeat == 0 && keyFor(e.key.keysym.sym, k)) {
                    // F11 switches the window and still reaches the engine as a key.
                    if (k == Key::F11) toggleFullscreen();
                    in.injectKeyDown(k);
                }
                break;
            }
            case SDL_KEYUP: {
                Key k;
                if (keyFor(e.key.keysym.sym, k)) in.injectKeyUp(k);
                break;
            }
            default:
                break;
        }
    }
    // Looked at every frame: without a window manager a switch to fullscreen may come with
    // no size event at all.
    d.refreshSize();
    // The engine hears of a size only when it differs from its own, and the size is that of the
    // play field without the side bars.
    if (engine.settings().screenWidth != d.view.w || engine.settings().screenHeight != d.view.h)
        engine.setScreenSize(d.view.w, d.view.h);
    return open;
}

void Window::setEventFilter(std::function<bool(const void*)> filter) {
    impl_->filter = std::move(filter);
}

// The window keeps ownership; the pointer is good only as long as this object lives.
void* Window::sdlWindow() const {
    return impl_->window;
}

void* Window::glContext() const {
    return impl_->context;
}

void Window::swapBuffers() {
    SDL_GL_SwapWindow(impl_->window);
}

// Reads the flag and clears it in one go, so a loss is reported once.
bool Window::takeContentsLost() {
    return std::exchange(impl_->contentsLost, false);
}

// `full` is the state before the switch, so the log line at the end says "off" when it is true.
void Window::toggleFullscreen() {
    Impl& d = *impl_;
    bool full = false;
    if (driver() == "x11") {
        // An undecorated window over the whole display: an X server without a window
        // manager never carries out a fullscreen request (SDL would report the display's
        // size for a window that kept its own, and the view would be cropped), and window
        // managers take such a window as fullscreen.
        full = d.coversDisplay;
        if (!full) {
            // Saved before the border, place and size change, as they could not be asked for
            // afterwards.
            SDL_GetWindowPosition(d.window, &d.windowedX, &d.windowedY);
            SDL_GetWindowSize(d.window, &d.windowedW, &d.windowedH);
            SDL_Rect display;
            // The index is negative when SDL cannot tell the display, and the first display is
            // used then. If its bounds are unknown too, the window stays as it is.
            if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(d.window)), &display) != 0) return;
            SDL_SetWindowBordered(d.window, SDL_FALSE);
            SDL_SetWindowPosition(d.window, display.x, display.y);
            SDL_SetWindowSize(d.window, display.w, display.h);
            SDL_RaiseWindow(d.window);
        } else {
            SDL_SetWindowBordered(d.window, SDL_TRUE);
            SDL_SetWindowSize(d.window, d.windowedW, d.windowedH);
            SDL_SetWindowPosition(d.window, d.windowedX, d.windowedY);
        }
        d.coversDisplay = !full;
    } else {
        full = (SDL_GetWindowFlags(d.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        SDL_SetWindowFullscreen(d.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    d.refreshSize();
    int w = 0, h = 0;
    SDL_GetWindowSize(impl_->window, &w, &h);
    Log::info("Window: fullscreen " + std::string(full ? "off" : "on") + ", " + std::to_string(w) + "x" +
              std::to_string(h) + " points, field " + std::to_string(impl_->view.w) + "x" +
              std::to_string(impl_->view.h));
}

Viewport Window::viewport() const {
    return impl_->view;
}

int Window::drawableWidth() const {
    return impl_->drawableW;
}
int Window::drawableHeight() const {
    return impl_->drawableH;
}
float Window::displayPixelRatio() const {
    return window_pixels::displayRatio(impl_->window);
}

// Only stored here; it takes effect at the next refreshSize(), which pumpEvents() runs each time.
void Window::setPixelRatio(float ratio) {
    impl_->pixelRatio = ratio;
}

void Window::pointSize(int& width, int& height) const {
    SDL_GetWindowSize(impl_->window, &width, &height);
}

bool Window::touchScreen() const {
    return window_pixels::touchScreen();
}

// Pixels per window point as they are now, which may differ from the ratio asked for: 800 pixels
// over 400 points give 2. A window without width gives 1.
float Window::pixelRatio() const {
    int pw = 0, ph = 0;
    SDL_GetWindowSize(impl_->window, &pw, &ph);
    return pw > 0 ? float(impl_->drawableW) / float(pw) : 1.0f;
}

// What was read back after the request in open(), not what the options asked for.
bool Window::vsync() const {
    return impl_->vsync;
}

// In hertz; 0 when the display or its rate is not known, so callers must not divide by it
// untested.
int Window::refreshRate() const {
    SDL_DisplayMode mode;
    int display = SDL_GetWindowDisplayIndex(impl_->window);
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0) return mode.refresh_rate;
    return 0;
}

// Empty when no video driver is running. toggleFullscreen() compares this name with "x11" to
// choose its way.
std::string Window::driver() const {
    const char* name = SDL_GetCurrentVideoDriver();
    return name ? name : "";
}

}  // namespace eng
