// The frame buffers a frame is drawn into: a multisampled one (when the GPU offers it), a
// single-sampled one it resolves to, which is copied to the window and read back, and a
// smaller one for the 3D scene when it is drawn at less than the frame's resolution. With
// `frameInWindow` a frame without multisampling is drawn into the window itself.
// Single-sampled colour is a texture, copied by drawing it: the scene is stretched with
// filtering, and a copy to the window is the same draw as any other.
#include <algorithm>
#include <cmath>
#include "engine/core/Log.h"
#include "engine/render/RendererInternal.h"

namespace eng {

namespace {

void deleteTarget(GLuint& fbo, GLuint& color, GLuint& depth, bool colorIsTexture) {
    if (fbo) glDeleteFramebuffers(1, &fbo);
    if (color && colorIsTexture) glDeleteTextures(1, &color);
    if (color && !colorIsTexture) glDeleteRenderbuffers(1, &color);
    if (depth) glDeleteRenderbuffers(1, &depth);
    fbo = color = depth = 0;
}

}  // namespace

void Renderer::Impl::destroyTargets() {
    deleteTarget(msaaFbo, msaaColor, msaaDepth, false);
    deleteTarget(resolveFbo, resolveColor, resolveDepth, true);
    deleteTarget(sceneFbo, sceneColor, sceneDepth, true);
    sceneW = sceneH = 0;
    targetsMade = false;
}

bool Renderer::Impl::makeTarget(GLuint& fbo, GLuint& color, GLuint& depth, int n, int w, int h) {
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    if (n > 0) {
        glGenRenderbuffers(1, &color);
        glBindRenderbuffer(GL_RENDERBUFFER, color);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, n, GL_RGBA8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    } else {
        glGenTextures(1, &color);
        glBindTexture(GL_TEXTURE_2D, color);
        glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, w, h);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
    }
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, n, GL_DEPTH24_STENCIL8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void Renderer::Impl::ensureTargets(int w, int h) {
    if (w == targetW && h == targetH && targetsMade) return;
    destroyTargets();
    targetW = w;
    targetH = h;
    targetsMade = true;
    // A frame drawn into the window needs a buffer of its own only to resolve multisampling.
    if (settings.frameInWindow && samples == 0) return;
    if (!makeTarget(resolveFbo, resolveColor, resolveDepth, 0, w, h))
        Log::error("Renderer: the frame buffer is incomplete");
    if (samples > 0 && !makeTarget(msaaFbo, msaaColor, msaaDepth, samples, w, h)) {
        Log::warning("Renderer: no multisampled frame buffer; drawing without multisampling");
        deleteTarget(msaaFbo, msaaColor, msaaDepth, false);
        samples = 0;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Renderer::Impl::bindTarget(GLuint target, int w, int h) const {
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    if (target == 0)
        glViewport(frameX, frameY, w, h);
    else
        glViewport(0, 0, w, h);
}

void Renderer::Impl::beginFrame(int w, int h, int x, int y) {
    ensureTargets(w, h);
    const int sw = std::max(1, int(std::lround(float(w) * sceneScale)));
    const int sh = std::max(1, int(std::lround(float(h) * sceneScale)));
    const bool scaled = sw < w;
    if (scaled && (sw != sceneW || sh != sceneH || !sceneFbo)) {
        deleteTarget(sceneFbo, sceneColor, sceneDepth, true);
        if (!makeTarget(sceneFbo, sceneColor, sceneDepth, 0, sw, sh))
            Log::error("Renderer: the scene's frame buffer is incomplete");
    }
    sceneW = scaled ? sw : w;
    sceneH = scaled ? sh : h;
    // A stretched scene cannot be drawn into a multisampled buffer and resolved as one: such
    // a frame goes without (its widgets are drawn at full resolution, the scene is soft anyway).
    multisampledFrame = msaaFbo && !scaled;
    windowFrame = settings.frameInWindow && !multisampledFrame;
    frameX = windowFrame ? x : 0;
    frameY = windowFrame ? y : 0;
    glClearColor(0, 0, 0, 1);
    if (windowFrame && scaled && (x != 0 || y != 0)) {
        // The bars beside a play field that does not fill the window (an unscaled scene's
        // clear below covers them).
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    bindTarget(sceneTarget(), sceneW, sceneH);
    glDepthMask(GL_TRUE);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void Renderer::Impl::copyTexture(GLuint texture) {
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_STENCIL_TEST);
    glUseProgram(copyProgram);
    glUniform2f(copyShift, 0, 0);  // the sky's shake offset is the program's until set again
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindVertexArray(skyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;
}

void Renderer::Impl::finishScene(int w, int h) {
    bindTarget(drawTarget(), w, h);
    if (sceneTarget() != drawTarget()) copyTexture(sceneColor);  // stretched, filtered
}

void Renderer::Impl::present(int w, int h, int x, int y) {
    hasFrame = true;
    if (windowFrame) return;
    if (multisampledFrame) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, msaaFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo);
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (x != 0 || y != 0) {
        // The bars beside a play field that does not fill the window.
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glViewport(x, y, w, h);
    copyTexture(resolveColor);  // pixel for pixel: the frame is the field's size
}

bool Renderer::readPixels(std::vector<unsigned char>& rgba, int& width, int& height) const {
    const Impl& d = *impl_;
    if (!d.hasFrame) return false;
    width = d.targetW;
    height = d.targetH;
    std::vector<unsigned char> raw(std::size_t(width) * std::size_t(height) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, d.windowFrame ? 0 : d.resolveFbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(d.frameX, d.frameY, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL rows run bottom to top; images run top to bottom.
    rgba.resize(raw.size());
    std::size_t row = std::size_t(width) * 4;
    for (int y = 0; y < height; ++y)
        std::copy_n(raw.data() + std::size_t(height - 1 - y) * row, row, rgba.data() + std::size_t(y) * row);
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return true;
}

}  // namespace eng
