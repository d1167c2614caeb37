// The page's canvas: SDL keeps it at one pixel per CSS pixel (no high-DPI flag), and the
// drawing buffer is sized here to the ratio asked for, up to the device's. SDL sets the
// canvas back to its own size when the page is resized; the next frame sizes it again.
#include "engine/platform/WindowPixels.h"
#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>
#include <algorithm>
#include <cmath>

namespace eng {

namespace {
constexpr const char* kCanvas = "#canvas";
}

unsigned window_pixels::windowFlags() {
    return 0;
}

float window_pixels::displayRatio(SDL_Window* /*window*/) {
    return std::max(1.0f, float(emscripten_get_device_pixel_ratio()));
}

void window_pixels::drawableSize(SDL_Window* window, float ratio, int& width, int& height) {
    int pw = 0, ph = 0;
    SDL_GetWindowSize(window, &pw, &ph);
    const float display = displayRatio(window);
    const float r = ratio > 0 ? std::min(ratio, display) : display;
    const int w = std::max(1, int(std::lround(float(pw) * r)));
    const int h = std::max(1, int(std::lround(float(ph) * r)));
    int cw = 0, ch = 0;
    emscripten_get_canvas_element_size(kCanvas, &cw, &ch);
    if (cw != w || ch != h) emscripten_set_canvas_element_size(kCanvas, w, h);
    width = w;
    height = h;
}

bool window_pixels::touchScreen() {
    // SDL learns of a touch device only at its first touch; the page knows beforehand.
    return EM_ASM_INT({
               return (navigator.maxTouchPoints > 0 || (window.matchMedia && matchMedia('(pointer: coarse)').matches))
                          ? 1
                          : 0;
           }) != 0;
}

}  // namespace eng
