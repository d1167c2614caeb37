// The renderer's setup and teardown, and `render`: one frame as its list of passes.
#include "engine/render/Renderer.h"
#include <algorithm>
#include "engine/core/Camera.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/GpuName.h"
#include "engine/render/RendererInternal.h"
#include "engine/render/Shaders.h"

namespace eng {

using namespace render_detail;

bool Renderer::Impl::initPrograms() {
    using namespace shaders;
    // GLSL wants the version directive before anything else, so the slot count is spliced in right
    // after it. Taking it from kMeshSlots keeps the shader's SLOTS equal to the C++ limit.
    const std::string meshVs = "#version 300 es\n#define SLOTS " + std::to_string(kMeshSlots) + "\n" + kMeshVs;
    meshProgram = gl::program(meshVs.c_str(), kMeshFs, "mesh");
    skyProgram = gl::program(kSkyVs, kSkyFs, "sky");
    particleProgram = gl::program(kParticleVs, kParticleFs, "particles");
    copyProgram = gl::program(kSkyVs, kCopyFs, "copy");
    shadowProgram = gl::program(kShadowVs, kShadowFs, "shadow");
    if (!meshProgram || !skyProgram || !particleProgram || !copyProgram || !shadowProgram) return false;
    sModel = glGetUniformLocation(shadowProgram, "uModel");
    sViewProj = glGetUniformLocation(shadowProgram, "uViewProj");
    sColor = glGetUniformLocation(shadowProgram, "uColor");
    auto u = [&](const char* n) { return glGetUniformLocation(meshProgram, n); };
    // Filled by position: this order must match the fields of MeshUniforms, or values go to the
    // wrong uniforms without an error.
    mu = {u("uModel"),      u("uViewProj"),      u("uNormalMat"), u("uColor"),    u("uMaterial"),
          u("uUseTex"),     u("uTex"),           u("uUnlit"),     u("uToLight"),  u("uLightColor"),
          u("uAmbientSky"), u("uAmbientGround"), u("uCamPos"),    u("uFogColor"), u("uFog")};
    skyTop = glGetUniformLocation(skyProgram, "uTop");
    skyHorizon = glGetUniformLocation(skyProgram, "uHorizon");
    skyFar = glGetUniformLocation(skyProgram, "uFar");
    skyNear = glGetUniformLocation(skyProgram, "uNear");
    skyAspect = glGetUniformLocation(skyProgram, "uAspect");
    skySpan = glGetUniformLocation(skyProgram, "uSpan");
    copyShift = glGetUniformLocation(copyProgram, "uShift");
    pViewProj = glGetUniformLocation(particleProgram, "uViewProj");
    pShape = glGetUniformLocation(particleProgram, "uShape");
    return true;
}

bool Renderer::Impl::init() {
    if (!initPrograms()) return false;
    glGenVertexArrays(1, &skyVao);
    initParticles();
    ui = std::make_unique<UIRenderer>(settings.batchDraws);
    if (!ui->ready()) return false;
    // Every program is linked: Mesa frees its GLSL compiler's built-in functions, which later
    // allocations (the shaders' variants compiled at their first draws) then reuse: 2.3 MB.
    glReleaseShaderCompiler();
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    int wanted = settings.msaaSamples;
    if (wanted == RenderSettings::kAutoSamples) {
        wanted = Renderer::isSoftware(render_detail::gpuName()) ? 0 : 4;
    }
    // A request for 8 samples on a GPU offering 4 gives 4, and a negative count other than
    // kAutoSamples gives 0.
    samples = std::clamp(wanted, 0, int(maxSamples));
    return true;
}

// Makes GL calls, so the context must still be current. It also runs after a failed init: names
// never created are 0, which the GL delete calls ignore.
void Renderer::Impl::release() {
    ui.reset();
    releaseCache();
    destroyTargets();
    GLuint bufs[] = {particleVbo, particleIbo};
    glDeleteBuffers(2, bufs);
    GLuint vaos[] = {skyVao, particleVao, shadowVao};
    glDeleteVertexArrays(3, vaos);
    glDeleteBuffers(1, &shadowVbo);
    glDeleteProgram(meshProgram);
    glDeleteProgram(skyProgram);
    glDeleteProgram(particleProgram);
    glDeleteProgram(copyProgram);
    glDeleteProgram(shadowProgram);
    if (skyTex) glDeleteTextures(1, &skyTex);
    if (skyFbo) glDeleteFramebuffers(1, &skyFbo);
}

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}

Renderer::~Renderer() {
    impl_->release();
}

std::unique_ptr<Renderer> Renderer::create(const RenderSettings& settings) {
    // The constructor is private, so std::make_unique could not call it.
    std::unique_ptr<Renderer> r(new Renderer());
    // Must precede init, which reads batchDraws and msaaSamples.
    r->impl_->settings = settings;
    // On failure r goes out of scope, and its destructor releases whatever init had already made.
    if (!r->impl_->init()) {
        Log::error("Renderer: could not be set up");
        return nullptr;
    }
    Log::info("Renderer: " + r->gpuName() + ", " + std::to_string(r->impl_->samples) + "x multisampling");
    return r;
}

bool Renderer::render(const Scene* scene, int width, int height, int x, int y) {
    Impl& d = *impl_;
    // An empty area returns before anything changes: the statistics, the signature and a pending
    // redraw all survive.
    if (width <= 0 || height <= 0) return false;
    const Camera* cam = scene ? scene->mainCamera() : nullptr;
    // Without a camera the lists are emptied, so nothing gathered for an earlier frame is hashed
    // or drawn. The sky and the widgets still follow.
    if (scene && cam)
        d.gatherScene(*scene, *cam);
    else
        d.clearLists();
    const int area[4] = {width, height, x, y};
    // Comes after gathering, because the digest covers the gathered lists.
    const std::uint64_t signature = d.signature(scene, cam, area);
    // Skipping takes all three: a frame exists, no redraw was asked for, and the digest is
    // unchanged. The statistics then read zero, cache counts included, since no work was done.
    if (d.hasFrame && !d.redrawNeeded && signature == d.shownSignature) {
        d.stats = {};
        return false;
    }
    d.shownSignature = signature;
    // Cleared before the passes run, so an invalidate called from within the overlay still holds
    // for the next frame.
    d.redrawNeeded = false;
    ++d.frame;
    d.stats = {};
    // Picks this frame's targets and sets sceneW and sceneH, which the sky call below reads along
    // with sceneTarget.
    d.beginFrame(width, height, x, y);
    d.drawSky(cam, d.sceneW, d.sceneH, width, height, d.sceneTarget());
    if (scene && cam) {
        Mat4 viewProj = cam->projectionMatrix() * cam->viewMatrix();
        d.drawMeshes(*cam, viewProj);
        // Follows the meshes, because particles test against the depth those wrote and blend over
        // their colours.
        d.drawParticles(*cam, viewProj);
    }
    // The scene is brought to full frame size before the widgets, so these stay sharp at any scene
    // scale.
    d.finishScene(width, height);
    if (scene) d.stats.drawCalls += d.ui->draw(*scene, width, height);
    if (d.overlay) {
        // The overlay is promised the frame's framebuffer, so it is bound again after the widget
        // pass.
        d.bindTarget(d.drawTarget(), width, height);
        d.overlay(width, height);
    }
    d.present(width, height, x, y);
    // Only drawn frames advance the counter, so a still picture neither ages the cache nor
    // triggers sweeps. The counts below are taken after the sweep.
    if (d.frame % kEvictEveryFrames == 0) d.evict();
    d.stats.meshesCached = int(d.meshes.size());
    d.stats.texturesCached = int(d.textures.size());
    return true;
}

void Renderer::setOverlay(std::function<void(int, int)> draw) {
    impl_->overlay = std::move(draw);
    // Forces a draw whatever the signature says, also when the overlay is removed, so the old one
    // disappears from the window.
    impl_->redrawNeeded = true;
}

void Renderer::invalidate() {
    impl_->redrawNeeded = true;
}

void Renderer::setSceneScale(float scale) {
    // Clamped before the comparison: 0.1 becomes 0.25, and asking for 2 while already at 1 costs
    // no redraw.
    scale = std::clamp(scale, kMinSceneScale, 1.0f);
    if (scale == impl_->sceneScale) return;
    impl_->sceneScale = scale;
    impl_->redrawNeeded = true;
}

float Renderer::sceneScale() const {
    return impl_->sceneScale;
}

void Renderer::sceneSize(int& width, int& height) const {
    width = impl_->sceneW;
    height = impl_->sceneH;
}

void Renderer::finish() const {
    glFinish();
}

const RenderStats& Renderer::stats() const {
    return impl_->stats;
}

int Renderer::samples() const {
    return impl_->samples;
}

bool Renderer::isSoftware(const std::string& gpuName) {
    // A case-sensitive search anywhere in the name, since drivers append details: "llvmpipe (LLVM
    // 15.0.6, 256 bits)" matches on its first word.
    for (const char* cpu : {"llvmpipe", "softpipe", "swrast", "SWR", "SwiftShader"})
        if (gpuName.find(cpu) != std::string::npos) return true;
    return false;
}

std::string Renderer::gpuName() const {
    return render_detail::gpuName();
}

}  // namespace eng
