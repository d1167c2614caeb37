#pragma once
// Draws the scene's widgets (images, buttons, sliders, texts) in screen space. Used by the
// Renderer; holds GL objects, so it lives only while a GL context does.
#include <memory>

namespace eng {

class Scene;

class UIRenderer {
public:
    UIRenderer();
    ~UIRenderer();
    UIRenderer(const UIRenderer&) = delete;
    UIRenderer& operator=(const UIRenderer&) = delete;

    /// False when its shaders could not be built.
    bool ready() const;
    /// Draws every widget of `scene` over a frame of `width` x `height` pixels; returns the
    /// number of draw calls.
    int draw(const Scene& scene, int width, int height);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
