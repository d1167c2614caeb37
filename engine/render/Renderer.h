#pragma once
// The OpenGL ES 3.0 renderer: the scene's mesh renderers lit by one directional light, its
// particle emitters, a sky behind them, and the user interface on top. It draws through
// the main camera's own projection and view matrices, so what the camera's
// worldToScreenPoint says is where the pixels land. Needs a current GL ES 3 context.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class Scene;

struct RenderSettings {
    /// Chooses by cost: 4x on a GPU, none on a software renderer (Mesa's llvmpipe), where
    /// 2x already costs as much as 4x: the busiest level at 540 x 960 on 2 cores draws in
    /// 7 ms without, 17 ms with either.
    static constexpr int kAutoSamples = -1;
    /// Multisampling of the frame; clamped to what the GPU offers, 0: none.
    int msaaSamples = kAutoSamples;
    /// A frame without multisampling is drawn straight into the window's framebuffer rather
    /// than into a buffer of its own copied there: a software GPU pays for every pixel of that
    /// copy (a browser's canvas at 540 x 960: about 5 ms a frame on 2 cores). `readPixels`
    /// then reads the window, which holds the frame only until it is swapped; the window
    /// needs depth and stencil.
    bool frameInWindow = false;
    /// Opaque meshes that share a texture are drawn together, several objects a draw, and so
    /// are widgets one after another that use the same picture (a software GPU pays more for
    /// each draw than for its vertices); false: one draw each, in the same order (the
    /// reference a batched frame is compared with).
    bool batchDraws = true;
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
    /// of the window is black. A frame that would show exactly what the last one drawn shows
    /// is not drawn: false then, and the window's framebuffer is left as it was (do not swap).
    bool render(const Scene* scene, int width, int height, int x = 0, int y = 0);
    /// The next `render` draws even when nothing changed (the window's contents were lost).
    void invalidate();
    /// Draws the 3D scene (sky, meshes, particles) at `scale` of the frame's width and height
    /// and stretches it over the frame; widgets and text stay at the frame's full resolution.
    /// The fill cost of a software or phone GPU follows the pixels drawn. Clamped to
    /// [kMinSceneScale, 1]; 1 (the default) draws the scene straight into the frame.
    void setSceneScale(float scale);
    [[nodiscard]] float sceneScale() const;
    static constexpr float kMinSceneScale = 0.25f;
    /// The size in pixels the 3D scene of the last frame was drawn at.
    void sceneSize(int& width, int& height) const;
    /// Drawn over the scene and its widgets into every frame that is drawn, with the frame's
    /// framebuffer bound, before the frame goes to the window (developer tools); empty: none.
    /// Its size is the frame's, in pixels.
    void setOverlay(std::function<void(int width, int height)> draw);
    /// Waits until the GPU has finished every command given so far (benchmarks).
    void finish() const;
    /// The last frame as RGBA8, rows top to bottom; false before the first frame. With
    /// `frameInWindow`, only until the window is swapped.
    [[nodiscard]] bool readPixels(std::vector<unsigned char>& rgba, int& width, int& height) const;
    const RenderStats& stats() const;
    /// The GL renderer string ("llvmpipe (LLVM 15.0.6, 256 bits)", ...).
    std::string gpuName() const;
    /// Samples per pixel the frames are drawn with (0: no multisampling).
    [[nodiscard]] int samples() const;
    /// True on a renderer that runs on the CPU (llvmpipe, softpipe, swrast, SwiftShader).
    [[nodiscard]] static bool isSoftware(const std::string& gpuName);

private:
    Renderer();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
