#pragma once
// Where widgets are on the screen, in which order they draw, and which button a tap hits.
// Pure layout math over the scene (no GPU), so it runs in headless tests.
//
// A widget's `UIRect` is placed in the screen rect of its nearest ancestor widget (or, for
// a canvas and anything outside one, the whole screen): centre = parent's corner +
// anchor * parent's size + offset * scale, size = size * scale, with one uniform scale per
// canvas, min(screen width / reference width, screen height / reference height).
#include <vector>
#include "engine/audio/Audio.h"
#include "engine/core/Math.h"
#include "engine/ui/Widgets.h"

namespace eng {

class Engine;
class Scene;

/// A rectangle in screen pixels, origin bottom-left.
struct ScreenRect {
    float x = 0, y = 0, w = 0, h = 0;  ///< lower-left corner and size
    bool contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    Vec2 center() const { return {x + w * 0.5f, y + h * 0.5f}; }
};

/// Uniform reference-pixel to screen-pixel factor for a canvas of `reference` size.
float uiScale(Vec2 screen, Vec2 reference = {540, 960});

/// The screen rect of a widget on a screen of `screen` pixels.
ScreenRect layoutRect(const Widget& widget, Vec2 screen);
/// The reference-to-screen scale that applies to a widget (that of its canvas).
float widgetScale(const Widget& widget, Vec2 screen);

struct UIItem {
    Widget* widget = nullptr;
    ScreenRect rect;
    float scale = 1;  ///< reference-to-screen pixels
    int order = 0;    ///< effective draw order: never below the parent's
};

/// Every enabled widget on an active object, in draw order (first drawn first). Within an
/// object, images and sliders draw before texts.
std::vector<UIItem> collectWidgets(const Scene& scene, Vec2 screen);

/// The topmost enabled, interactable button under `point`; nullptr when none.
Button* buttonAt(const Scene& scene, Vec2 screen, Vec2 point);

/// Routes pointer presses to buttons: a press on a button sets its `pressed` and consumes
/// the pointer (so the press does not throw an axe); releasing over the same button clicks
/// it. Installed once per engine as a pre-update hook.
void installTapRouting(Engine& engine);

/// The clip every button click plays (none: silent); `volume` 0..1.
void setClickSound(AudioClipRef clip, float volume = 0.6f);

}  // namespace eng
