// The sky pass: a gradient with a low sun, clouds, hills and firs. It depends only on the
// frame size and the camera's colour, so it is painted into a texture once and copied after.
#include "engine/core/Camera.h"
#include "engine/render/RendererInternal.h"

namespace eng {

using namespace render_detail;

namespace {
constexpr float kBackdropShakeDepth = 12;  ///< world units in front of the camera
}  // namespace

void Renderer::Impl::paintSky(Color bg, int w, int h, float span) {
    Vec3 b = rgb(bg);
    Vec3 top = b * 0.78f + Vec3{0.0f, 0.02f, 0.08f};
    Vec3 horizon = mix3(b, kHorizonTint, 0.5f);
    // Hills and firs in bold greens, so the play field stands out in front of them.
    Vec3 far = mix3(horizon, {0.28f, 0.52f, 0.42f}, 0.55f);
    Vec3 nearRow = mix3(horizon, {0.1f, 0.32f, 0.2f}, 0.82f);
    glUseProgram(skyProgram);
    glUniform3f(skyTop, top.x, top.y, top.z);
    glUniform3f(skyHorizon, horizon.x, horizon.y, horizon.z);
    glUniform3f(skyFar, far.x, far.y, far.z);
    glUniform3f(skyNear, nearRow.x, nearRow.y, nearRow.z);
    glUniform1f(skyAspect, h > 0 ? float(w) / float(h) * span : 1.0f);
    glUniform1f(skySpan, span);
    glBindVertexArray(skyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

void Renderer::Impl::drawSky(const Camera* cam, int w, int h, int frameW, int frameH, GLuint target) {
    Color bg = cam ? cam->background : kDefaultSky;
    // Painted for the camera's reference field; a taller screen sees more sky and ground.
    const float span = cam ? cam->heightStretch() : 1.0f;
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    if (!skyTex || skyW != w || skyH != h || skyPaintedSpan != span || !(skyColor == bg)) {
        if (!skyTex) {
            glGenTextures(1, &skyTex);
            glGenFramebuffers(1, &skyFbo);
        }
        glBindTexture(GL_TEXTURE_2D, skyTex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        // A shaken copy reads past the edges: the edge rows stretch for that moment.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindFramebuffer(GL_FRAMEBUFFER, skyFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, skyTex, 0);
        glViewport(0, 0, w, h);
        paintSky(bg, w, h, span);
        ++stats.drawCalls;
        bindTarget(target, w, h);
        skyW = w;
        skyH = h;
        skyColor = bg;
        skyPaintedSpan = span;
    }
    glUseProgram(copyProgram);
    // The backdrop shakes as the play field does: by the shake's move of a point at the
    // field's depth, in the frame's pixels (a smaller scene's texture moves as far).
    const Vec2 shift = cam ? cam->shakeScreenOffset(kBackdropShakeDepth) : Vec2{};
    glUniform2f(copyShift, frameW > 0 ? shift.x / float(frameW) : 0.0f, frameH > 0 ? shift.y / float(frameH) : 0.0f);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, skyTex);
    glBindVertexArray(skyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;
}

}  // namespace eng
