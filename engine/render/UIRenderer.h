#pragma once
// Draws the scene's widgets (images, buttons, sliders, texts) in screen space. Used by the
// Renderer; holds GL objects, so it lives only while a GL context does.
#include <cstdint>
#include <memory>

namespace eng {

class Scene;

class UIRenderer {
public:
    /// `batch`: widgets one after another that use the same picture (or none) in one draw;
    /// false: a draw each (the reference a batched frame is compared with).
    explicit UIRenderer(bool batch = true);
    ~UIRenderer();
    UIRenderer(const UIRenderer&) = delete;
    UIRenderer& operator=(const UIRenderer&) = delete;

    /// False when its shaders could not be built.
    bool ready() const;
    /// Draws every widget of `scene` over a frame of `width` x `height` pixels; returns the
    /// number of draw calls.
    int draw(const Scene& scene, int width, int height);
    /// A digest of everything `draw` would show for the scene at that size: equal digests,
    /// equal pixels.
    [[nodiscard]] std::uint64_t signature(const Scene& scene, int width, int height) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
