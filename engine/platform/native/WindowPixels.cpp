// A desktop window: SDL's high-DPI drawable, whatever ratio is asked for.
#include "engine/platform/WindowPixels.h"
#include <SDL.h>

namespace eng {

unsigned window_pixels::windowFlags() {
    return SDL_WINDOW_ALLOW_HIGHDPI;
}

float window_pixels::displayRatio(SDL_Window* window) {
    int pw = 0, ph = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(window, &pw, &ph);
    SDL_GL_GetDrawableSize(window, &dw, &dh);
    return pw > 0 ? float(dw) / float(pw) : 1.0f;
}

void window_pixels::drawableSize(SDL_Window* window, float /*ratio*/, int& width, int& height) {
    SDL_GL_GetDrawableSize(window, &width, &height);
}

bool window_pixels::touchScreen() {
    return SDL_GetNumTouchDevices() > 0;
}

}  // namespace eng
