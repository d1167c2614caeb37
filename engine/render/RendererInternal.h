#pragma once
// Inside the renderer only (include from engine/render .cpp files): Renderer::Impl and what
// its passes share. Impl is defined across the files named after the parts of a frame:
//   Shaders.cpp        the programs' sources
//   GpuCache.cpp       meshes and textures uploaded once, kept while used
//   FrameTargets.cpp   the frame buffers drawn into, resolved, shown and read back
//   SkyPass.cpp        the sky, painted once per size and colour, copied every frame
//   MeshPass.cpp       gathering the scene, drop shadows, opaque then transparent meshes
//   ParticlePass.cpp   particle emitters as camera-facing quads
//   FrameSignature.cpp the digest of what a frame shows, so an unchanged one is not drawn
//   Renderer.cpp       setup, teardown and `render`, the list of passes
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>
#include "engine/core/Math.h"
#include "engine/render/GlUtil.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/UIRenderer.h"

namespace eng {

class Camera;
class DirectionalLight;
class GameObject;
class ParticleEmitter;

namespace render_detail {

/// Fog starts and is thickest at these distances from the camera (world units).
constexpr float kFogStart = 40.0f;
constexpr float kFogEnd = 160.0f;
/// A cached mesh or texture unused for this many frames is released.
constexpr std::uint64_t kCacheIdleFrames = 300;
/// Frames between sweeps of the cache.
constexpr std::uint64_t kEvictEveryFrames = 120;
/// Sky colour when there is no camera.
constexpr Color kDefaultSky{0.55f, 0.75f, 0.95f, 1};
/// The warm horizon the sky and the fog blend towards.
constexpr Vec3 kHorizonTint{1.0f, 0.9f, 0.74f};

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;
    unsigned version = 0;
    std::weak_ptr<Mesh> source;
    std::uint64_t lastUsed = 0;
};

struct GpuTexture {
    GLuint tex = 0;
    bool holdsPixels = false;  ///< the source's pixels were dropped after the upload
    unsigned version = 0;
    std::weak_ptr<Texture> source;
    std::uint64_t lastUsed = 0;
};

struct DrawItem {
    const MeshRenderer* renderer;
    Mat4 model;
    float distance;
    int group = 0;  // of the opaque ones that may share a draw
};

/// The meshes of several objects in one vertex buffer, each vertex with its object's slot:
/// drawn at once, the objects' matrices and materials in the program's arrays. Kept while
/// the same meshes are drawn together.
struct MeshBatch {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;
    std::vector<std::weak_ptr<Mesh>> sources;  // by slot
    std::vector<unsigned> versions;
    std::uint64_t lastUsed = 0;
};

/// Which opaque objects may share a draw: the same texture, lit or not.
struct BatchKey {
    const Texture* texture;
    bool unlit;
    int part;  // the n-th draw of a group with more objects than a draw holds
    bool operator==(const BatchKey&) const = default;
};
struct BatchKeyHash {
    std::size_t operator()(const BatchKey& k) const {
        return std::hash<const void*>()(k.texture) ^ (std::size_t(k.part) << 1) ^ std::size_t(k.unlit);
    }
};

struct ParticleVertex {
    float x, y, z, u, v, r, g, b, a;
};

/// FNV-1a over the bytes of plain values: a frame's signature.
class FrameHash {
public:
    template <class T>
    void add(const T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        const auto* p = reinterpret_cast<const unsigned char*>(&v);
        for (std::size_t i = 0; i < sizeof(T); ++i) h_ = (h_ ^ p[i]) * 1099511628211ull;
    }
    /// A pointer counts by the object it names (its address), never by what it points to.
    template <class T>
    void add(T* p) {
        add(reinterpret_cast<std::uintptr_t>(p));
    }
    void add(const std::string& s) {
        add(s.size());
        for (unsigned char c : s) h_ = (h_ ^ c) * 1099511628211ull;
    }
    [[nodiscard]] std::uint64_t value() const { return h_; }

private:
    std::uint64_t h_ = 1469598103934665603ull;
};

inline Vec3 rgb(Color c) {
    return {c.r, c.g, c.b};
}
inline Vec3 mix3(Vec3 a, Vec3 b, float t) {
    return a + (b - a) * t;
}

}  // namespace render_detail

struct Renderer::Impl {
    using GpuMesh = render_detail::GpuMesh;
    using GpuTexture = render_detail::GpuTexture;
    using DrawItem = render_detail::DrawItem;
    using ParticleVertex = render_detail::ParticleVertex;

    RenderSettings settings;
    RenderStats stats;
    GLuint meshProgram = 0, skyProgram = 0, particleProgram = 0, copyProgram = 0, shadowProgram = 0;
    GLint sModel = -1, sViewProj = -1, sColor = -1;
    // The sky depends only on the frame size and the camera's colour: painted once into a
    // texture, then copied each frame (the software renderer pays for every pixel).
    GLuint skyFbo = 0, skyTex = 0;
    int skyW = 0, skyH = 0;
    float skyPaintedSpan = 0;  // the screen's height over the camera's reference field's
    Color skyColor{-1, -1, -1, -1};
    GLuint skyVao = 0;
    GLuint particleVao = 0, particleVbo = 0, particleIbo = 0;
    GLuint shadowVao = 0, shadowVbo = 0;
    std::vector<Vec3> shadowVerts;  // this frame's shadow triangles, in world space
    std::size_t particleCapacity = 0;
    std::unique_ptr<UIRenderer> ui;
    // Frame targets: a multisampled one drawn into, and a single-sampled copy read back.
    GLuint msaaFbo = 0, msaaColor = 0, msaaDepth = 0;
    GLuint resolveFbo = 0, resolveColor = 0, resolveDepth = 0;
    int samples = 0;
    int targetW = 0, targetH = 0;
    bool targetsMade = false;  // for targetW x targetH
    // The 3D scene drawn smaller than the frame (sceneScale < 1), then stretched over it.
    GLuint sceneFbo = 0, sceneColor = 0, sceneDepth = 0;
    int sceneW = 0, sceneH = 0;      // of the scene target; the frame's size when unscaled
    float sceneScale = 1;            // share of the frame's width and height
    bool multisampledFrame = false;  // this frame is drawn into the multisampled target
    bool windowFrame = false;        // this frame is drawn straight into the window's framebuffer
    int frameX = 0, frameY = 0;      // the frame's lower-left corner in the window
    bool hasFrame = false;
    std::uint64_t frame = 0;
    std::uint64_t shownSignature = 0;       // of the frame last drawn
    std::function<void(int, int)> overlay;  // developer tools drawn over the UI
    bool redrawNeeded = true;               // draw the next frame even if its signature matches
    std::unordered_map<const Mesh*, GpuMesh> meshes;
    std::unordered_map<const Texture*, GpuTexture> textures;
    std::unordered_map<render_detail::BatchKey, render_detail::MeshBatch, render_detail::BatchKeyHash> batches;
    std::vector<render_detail::BatchKey> groups;  // this frame's, in the order they first come
    std::vector<float> batchVerts;                // scratch: a batch's vertices being built
    std::vector<unsigned> batchIndices;
    std::vector<DrawItem> opaque, transparent;
    std::vector<const ParticleEmitter*> emitters;
    const DirectionalLight* sceneLight = nullptr;  // the first active one, this frame
    std::vector<ParticleVertex> particleVerts;

    struct MeshUniforms {
        GLint model, viewProj, normalMat, color, material, useTex, tex, unlit, toLight, lightColor, ambientSky,
            ambientGround, camPos, fogColor, fog;
    } mu{};
    GLint skyTop = -1, skyHorizon = -1, skyFar = -1, skyNear = -1, skyAspect = -1, skySpan = -1;
    GLint copyShift = -1;
    GLint pViewProj = -1, pShape = -1;

    // --- setup and teardown (Renderer.cpp) -----------------------------------------------
    bool init();
    bool initPrograms();
    void release();

    // --- frame targets (FrameTargets.cpp) ------------------------------------------------
    void ensureTargets(int w, int h);
    void destroyTargets();
    static bool makeTarget(GLuint& fbo, GLuint& color, GLuint& depth, int n, int w, int h);
    /// The buffer the frame's widgets draw into: the multisampled one when this frame uses it,
    /// the window's (0) when it is drawn there.
    [[nodiscard]] GLuint drawTarget() const {
        if (windowFrame) return 0;
        return multisampledFrame ? msaaFbo : resolveFbo;
    }
    /// The buffer the 3D scene draws into: the frame's own, or the smaller scene target.
    [[nodiscard]] GLuint sceneTarget() const { return sceneFbo && sceneW < targetW ? sceneFbo : drawTarget(); }
    /// Makes the targets for a `w` x `h` frame at (`x`, `y`) in the window, binds the scene's
    /// and clears it; the scene is then `sceneW` x `sceneH`.
    void beginFrame(int w, int h, int x, int y);
    /// Binds `target` with the viewport over the frame (or the scene) in it.
    void bindTarget(GLuint target, int w, int h) const;
    /// Stretches a scene drawn smaller over the frame and binds the frame for the widgets.
    void finishScene(int w, int h);
    /// Draws `texture` over the bound framebuffer's viewport (a full-screen triangle).
    void copyTexture(GLuint texture);
    /// Resolves the multisampled frame and copies it to the window's framebuffer (a frame
    /// drawn there is there already).
    void present(int w, int h, int x, int y);

    // --- GPU cache (GpuCache.cpp) --------------------------------------------------------
    GpuMesh* gpuMesh(const MeshRef& mesh);
    /// The buffers of `key`'s batch holding the meshes of `items`, built again when they
    /// held others.
    render_detail::MeshBatch& meshBatch(const render_detail::BatchKey& key, const DrawItem* items, std::size_t n);
    GLuint gpuTexture(const TextureRef& tex);
    /// Deletes an upload, first giving its source back the pixels it dropped.
    static void releaseTexture(GpuTexture& g);
    /// Releases entries whose source is gone or that went unused for kCacheIdleFrames.
    void evict();
    void releaseCache();

    // --- sky (SkyPass.cpp) ---------------------------------------------------------------
    /// `w` x `h`: the scene's pixels; `frameW` x `frameH`: the frame's, the shake's units.
    void drawSky(const Camera* cam, int w, int h, int frameW, int frameH, GLuint target);
    void paintSky(Color bg, int w, int h, float span);

    // --- meshes (MeshPass.cpp) -----------------------------------------------------------
    /// Sorts the scene's mesh renderers, emitters and light into this frame's lists.
    void gatherScene(const Scene& scene, const Camera& cam);
    void clearLists();
    void gather(GameObject& obj, const Vec3& camPos);
    void drawMeshes(const Camera& cam, const Mat4& viewProj);
    void drawShadows(const Camera& cam, const Mat4& viewProj);
    void drawOne(const DrawItem& d);
    /// Draws `n` opaque items that share a texture at once (at most kMeshSlots).
    void drawBatch(const render_detail::BatchKey& key, const DrawItem* items, std::size_t n);
    /// Sets the program's slots from `n` items' matrices and materials.
    void setSlots(const DrawItem* items, std::size_t n);

    // --- signature (FrameSignature.cpp) ----------------------------------------------------
    /// The digest of the frame the gathered lists, `scene` and `cam` make in `area`
    /// (width, height, x, y).
    std::uint64_t signature(const Scene* scene, const Camera* cam, const int (&area)[4]);

    // --- particles (ParticlePass.cpp) ----------------------------------------------------
    void initParticles();
    void drawParticles(const Camera& cam, const Mat4& viewProj);
    void uploadParticleIndices(std::size_t quads);
};

}  // namespace eng
