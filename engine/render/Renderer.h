#pragma once
// The OpenGL ES 3.0 renderer: the scene's mesh renderers lit by one directional light, its
// particle emitters, a sky behind them, and the user interface on top. It draws through
// the main camera's own projection and view matrices, so what the camera's
// worldToScreenPoint says is where the pixels land. Needs a current GL ES 3 context.
#include <memory>
#include <string>
#include <vector>

namespace eng {

class Scene;

struct RenderSettings {
    int msaaSamples = 4;  ///< multisampling of the frame; clamped to what the GPU offers, 0: none
};

struct RenderStats {
    int drawCalls = 0;
    int triangles = 0;
    int meshesCached = 0;
    int texturesCached = 0;
};

class Renderer {
public:
    [[nodiscard]] static std::unique_ptr<Renderer> create(const RenderSettings& settings = {});
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// Draws one frame of `scene` (may be null: sky only) at `width` x `height` pixels and
    /// copies it to the window's framebuffer with its lower-left corner at (x, y); the rest
    /// of the window is black.
    void render(const Scene* scene, int width, int height, int x = 0, int y = 0);
    /// Waits until the GPU has finished every command given so far (benchmarks).
    void finish() const;
    /// The last frame as RGBA8, rows top to bottom; false before the first frame.
    [[nodiscard]] bool readPixels(std::vector<unsigned char>& rgba, int& width, int& height) const;
    const RenderStats& stats() const;
    /// The GL renderer string ("llvmpipe (LLVM 15.0.6, 256 bits)", ...).
    std::string gpuName() const;

private:
    Renderer();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
