#pragma once
// Inside the platform layer only: how a platform's window turns points into drawable pixels
// (engine/platform/<platform>/WindowPixels.cpp). A native window's drawable is what the
// system makes of a high-DPI window; a browser's canvas is sized by the program, so its
// pixel ratio can be held below the display's.
struct SDL_Window;

namespace eng::window_pixels {

/// SDL window flags the platform's windows are created with, beside OpenGL and resizable.
unsigned windowFlags();
/// Display pixels per window point (a phone browser's devicePixelRatio, 3 on many).
float displayRatio(SDL_Window* window);
/// The drawable's size in pixels. `ratio` > 0 asks for that many pixels per point (at most
/// the display's) where the platform lets the program choose; 0: the display's own.
void drawableSize(SDL_Window* window, float ratio, int& width, int& height);
/// The screen takes touches (a phone, a tablet; a desktop with a touch screen).
bool touchScreen();

}  // namespace eng::window_pixels
