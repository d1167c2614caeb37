#pragma once
// User-interface widgets as data components. Drawing and tap routing live in the UI
// renderer; the game and the service layer only read and write these fields.
//
// Layout: every widget has a `UIRect` in canvas pixels of a 540 x 960 reference screen,
// placed relative to an anchor point of its parent's rect (or of the screen), and scaled
// with the window so it keeps its place on other sizes.
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "engine/core/Component.h"
#include "engine/core/MakeOnce.h"
#include "engine/core/Math.h"

namespace eng {

/// A picture for image widgets: an RGBA8 bitmap made in code, shared by reference.
struct Picture {
    int width = 0, height = 0;
    /// width * height * 4 bytes, rows top to bottom; empty while the GPU alone holds painted
    /// pixels (as a texture's, see Texture::rgba).
    std::vector<unsigned char> rgba;
    std::string name;      ///< for logs and tests
    unsigned version = 0;  ///< bumped when the pixels change
    /// Makes `rgba` at the first `pixels()` instead of up front (empty: `rgba` is set).
    std::function<std::vector<unsigned char>()> painter;
    /// The pixels, painted first when a painter is waiting; safe from any thread.
    const std::vector<unsigned char>& pixels() {
        makeOnce(painted_, painter, rgba);
        return rgba;
    }
    /// The pixels to upload: painted again if an upload dropped them (main thread).
    const std::vector<unsigned char>& pixelsToUpload() { return makeAgain(painted_, painter, rgba); }

private:
    std::once_flag painted_;
};
using PictureRef = std::shared_ptr<Picture>;

/// Placement of a widget: anchor in the parent rect (0..1, origin bottom-left), offset of
/// the widget's centre from that anchor and its size, both in reference pixels.
struct UIRect {
    Vec2 anchor{0.5f, 0.5f};
    Vec2 offset{0, 0};
    Vec2 size{100, 40};
    /// Takes the parent's whole rect whatever its shape (anchor, offset and size unused): a
    /// background that must reach every edge of a screen taller or wider than the layout.
    bool fillParent = false;
    static constexpr UIRect at(Vec2 anchor, Vec2 offset, Vec2 size) { return {anchor, offset, size}; }
    static constexpr UIRect fill() { return {{0.5f, 0.5f}, {0, 0}, {0, 0}, true}; }
};

/// Base of all widgets: layout plus draw order (higher draws later, on top).
class Widget : public Component {
public:
    UIRect rect;
    int order = 0;
};

/// The root of a user interface; widgets below it are laid out in screen space.
class Canvas final : public ComponentOf<Canvas, Widget> {
public:
    /// Reference resolution the layout is authored for (pixels).
    Vec2 referenceSize{540, 960};
};

enum class TextAlign { Left, Center, Right };

class TextWidget final : public ComponentOf<TextWidget, Widget> {
public:
    std::string text;
    float fontSize = 32;  ///< reference pixels
    Color color{1, 1, 1, 1};
    TextAlign align = TextAlign::Center;
    bool outline = true;  ///< a dark edge that keeps text readable over the scene
};

class ImageWidget final : public ComponentOf<ImageWidget, Widget> {
public:
    Color color{1, 1, 1, 1};
    PictureRef picture;      ///< none: a plain rectangle in `color`
    float cornerRadius = 0;  ///< reference pixels
    float borderWidth = 0;   ///< reference pixels of a frame drawn inside the edge; 0: none
    Color borderColor{0.36f, 0.2f, 0.08f, 1};
    float shade = 0;  ///< top-to-bottom light falloff, 0 flat .. 1 strong
};

class Button final : public ComponentOf<Button, Widget> {
public:
    bool interactable = true;
    /// Click listeners, called in order on a tap released over the button.
    void addListener(std::function<void()> fn) { listeners_.push_back(std::move(fn)); }
    void removeAllListeners() { listeners_.clear(); }
    std::size_t listenerCount() const { return listeners_.size(); }
    /// Runs every listener (the UI's tap routing, tests).
    void click();
    bool pressed = false;  ///< held down right now (drawn darker)

private:
    std::vector<std::function<void()>> listeners_;
};

class Slider final : public ComponentOf<Slider, Widget> {
public:
    float minValue = 0;
    float maxValue = 1;
    float value() const { return value_; }
    /// Stores `v` clamped to [minValue, maxValue].
    void setValue(float v);
    Color fillColor{0.85f, 0.2f, 0.15f, 1};
    Color backColor{0.15f, 0.1f, 0.08f, 0.8f};

private:
    float value_ = 0;
};

}  // namespace eng
