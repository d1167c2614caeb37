// The frame buffers a frame is drawn into: a multisampled one (when the GPU offers it) and a
// single-sampled one it resolves to, which is copied to the window and read back.
#include <algorithm>
#include "engine/core/Log.h"
#include "engine/render/RendererInternal.h"

namespace eng {

// GL ignores the name 0, so targets that were never made need no check. Zeroing the names tells
// ensureTargets and present that they are gone.
void Renderer::Impl::destroyTargets() {
    GLuint fbos[] = {msaaFbo, resolveFbo};
    GLuint rbs[] = {msaaColor, msaaDepth, resolveColor, resolveDepth};
    glDeleteFramebuffers(2, fbos);
    glDeleteRenderbuffers(4, rbs);
    msaaFbo = msaaColor = msaaDepth = resolveFbo = resolveColor = resolveDepth = 0;
}

// Makes a colour buffer and a packed depth and stencil buffer of one size and sample count; 0
// samples means single-sampled. The new frame buffer stays bound, and on failure the names remain
// set for the caller to delete.
bool Renderer::Impl::makeTarget(GLuint& fbo, GLuint& color, GLuint& depth, int n, int w, int h) {
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glGenRenderbuffers(1, &color);
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, n, GL_RGBA8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, n, GL_DEPTH24_STENCIL8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void Renderer::Impl::ensureTargets(int w, int h) {
    // The last test forces a build on the first call and after destroyTargets, even when the size
    // matches.
    if (w == targetW && h == targetH && resolveFbo) return;
    destroyTargets();
    targetW = w;
    targetH = h;
    if (!makeTarget(resolveFbo, resolveColor, resolveDepth, 0, w, h))
        Log::error("Renderer: the frame buffer is incomplete");
    if (samples > 0 && !makeTarget(msaaFbo, msaaColor, msaaDepth, samples, w, h)) {
        Log::warning("Renderer: no multisampled frame buffer; drawing without multisampling");
        // The failed attempt still created these objects, so they are freed here.
        GLuint f[] = {msaaFbo};
        GLuint r[] = {msaaColor, msaaDepth};
        glDeleteFramebuffers(1, f);
        glDeleteRenderbuffers(2, r);
        msaaFbo = msaaColor = msaaDepth = 0;
        // Remembered, so later resizes do not try multisampling again.
        samples = 0;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Must come before the frame's drawing: it sizes the targets, binds the one to draw into and
// clears it.
void Renderer::Impl::beginFrame(int w, int h) {
    ensureTargets(w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, drawTarget());
    glViewport(0, 0, w, h);
    // A clear obeys the depth mask, so with writes left off the old depths would survive into this
    // frame.
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

// Copies the finished frame to the window with its lower left corner at x, y.
void Renderer::Impl::present(int w, int h, int x, int y) {
    // GL ES resolves samples only between equal rectangles, so the shift to x, y waits for the
    // second copy. Without multisampling the frame was drawn into resolveFbo directly.
    if (msaaFbo) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, msaaFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo);
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // The clear covers the whole window, so it comes before the copy. A field 800 wide at x = 100
    // then fills columns 100 to 899.
    if (x != 0 || y != 0) {
        // The bars beside a play field that does not fill the window.
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glBlitFramebuffer(0, 0, w, h, x, y, x + w, y + h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    hasFrame = true;
}

// Gives false and leaves the outputs alone until a frame has been presented. It reads the resolved
// buffer, since glReadPixels cannot read a multisampled one.
bool Renderer::readPixels(std::vector<unsigned char>& rgba, int& width, int& height) const {
    const Impl& d = *impl_;
    if (!d.hasFrame) return false;
    width = d.targetW;
    height = d.targetH;
    std::vector<unsigned char> raw(std::size_t(width) * std::size_t(height) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, d.resolveFbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL rows run bottom to top; images run top to bottom.
    rgba.resize(raw.size());
    std::size_t row = std::size_t(width) * 4;
    // With a height of 3, image row 0 comes from GL row 2 and row 2 from GL row 0.
    for (int y = 0; y < height; ++y)
        std::copy_n(raw.data() + std::size_t(height - 1 - y) * row, row, rgba.data() + std::size_t(y) * row);
    // Every fourth byte is alpha; it is made opaque, whatever the drawing left there.
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return true;
}

}  // namespace eng
