// The particle pass: each emitter's live particles as camera-facing quads (sparks stretched
// along their motion, squares tumbling), one draw per emitter.
#include <algorithm>
#include <cmath>
#include "engine/core/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/render/Particles.h"
#include "engine/render/RendererInternal.h"

namespace eng {

using namespace render_detail;

namespace {

/// Particles fainter than this alpha are not drawn.
constexpr float kInvisibleAlpha = 0.003f;

}  // namespace

// Records the 9-float layout in the vertex array once: position at float 0, texture coordinates at
// 3, colour at 5, the field order of ParticleVertex. Each attribute pointer captures the buffer
// bound to GL_ARRAY_BUFFER at the call, so that binding must come first. The buffers get no
// storage here; drawParticles fills them.
void Renderer::Impl::initParticles() {
    glGenVertexArrays(1, &particleVao);
    glGenBuffers(1, &particleVbo);
    glGenBuffers(1, &particleIbo);
    glBindVertexArray(particleVao);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, particleIbo);
    GLsizei stride = sizeof(ParticleVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    // GL takes the offsets into the bound buffer in a pointer's place.
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(3 * sizeof(float)));  // NOLINT(performance-no-int-to-ptr)
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(5 * sizeof(float)));  // NOLINT(performance-no-int-to-ptr)
    glBindVertexArray(0);
}

// Two triangles a quad; the index buffer grows to the most quads one emitter has drawn.
void Renderer::Impl::uploadParticleIndices(std::size_t quads) {
    if (quads <= particleCapacity) return;
    // At least doubling keeps rebuilds rare: from a capacity of 100, 120 quads give 200, while 500
    // quads give 500.
    particleCapacity = std::max(quads, particleCapacity * 2);
    std::vector<unsigned> idx;
    idx.reserve(particleCapacity * 6);
    for (unsigned i = 0; i < particleCapacity; ++i) {
        // Each quad owns four vertices in a row, so quad 1 gets the indices 4, 5, 6 and 4, 6, 7.
        unsigned b = i * 4;
        idx.insert(idx.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
    }
    // Fills whichever element buffer is bound, so drawParticles binds particleIbo before calling.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(unsigned)), idx.data(), GL_STATIC_DRAW);
}

void Renderer::Impl::drawParticles(const Camera& cam, const Mat4& viewProj) {
    if (emitters.empty()) return;
    Quat camRot = cam.transform().rotation();
    // The camera's axes in world space: quads spanned by right and up face the screen.
    Vec3 right = camRot * Vec3{1, 0, 0}, up = camRot * Vec3{0, 1, 0}, fwd = camRot * Vec3{0, 0, 1};
    glUseProgram(particleProgram);
    glUniformMatrix4fv(pViewProj, 1, GL_FALSE, viewProj.m);
    glEnable(GL_DEPTH_TEST);
    // Particles are still hidden by nearer meshes but write no depth, so one quad cannot cut a
    // hole in another behind it.
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBindVertexArray(particleVao);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, particleIbo);
    for (const ParticleEmitter* e : emitters) {
        particleVerts.clear();
        const Transform& t = e->transform();
        for (const Particle& p : e->particles()) {
            Color c = e->colorOf(p);
            if (c.a <= kInvisibleAlpha) continue;
            // Half the size, because the corners lie one axis to either side of the centre.
            float s = e->sizeOf(p) * 0.5f;
            Vec3 centre = e->worldSpace ? p.position : t.position() + t.rotation() * p.position;
            Vec3 ax, ay;
            if (e->shape == ParticleShape::Spark) {
                Vec3 v = e->worldSpace ? p.velocity : t.rotation() * p.velocity;
                // Drops the motion towards or away from the camera, leaving what shows on screen.
                Vec3 along = v - fwd * dot(v, fwd);
                float len = along.length();
                // A spark flying straight at the camera has almost no length left to divide by, so
                // it falls back to the camera's right.
                along = len > 1e-4f ? along / len : right;
                // A screen speed of 10 stretches the spark 2.5 times; the cap holds it at 5 times,
                // reached near 27 units per second.
                ax = along * (s * (1.0f + std::min(len * 0.15f, 4.0f)));
                ay = cross(fwd, along).normalized() * (s * 0.28f);
            } else {
                float a = p.rotation * kDeg2Rad;
                float ca = std::cos(a), sa = std::sin(a);
                // Squares tumble: one side shortens and grows as they turn over.
                float flip =
                    e->shape == ParticleShape::Square ? 0.25f + 0.75f * std::abs(std::cos(a * 0.7f + p.life)) : 1.0f;
                ax = (right * ca + up * sa) * s;
                // flip stays between 0.25 and 1, so a square never vanishes edge-on; life shifts
                // its phase, so squares of different lifetimes turn out of step.
                ay = (up * ca - right * sa) * (s * flip);
            }
            // The corners go around the quad, as the index pattern 0, 1, 2 and 0, 2, 3 requires.
            Vec3 q[4] = {centre - ax - ay, centre + ax - ay, centre + ax + ay, centre - ax + ay};
            const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            for (int k = 0; k < 4; ++k)
                particleVerts.push_back({q[k].x, q[k].y, q[k].z, uv[k][0], uv[k][1], c.r, c.g, c.b, c.a});
        }
        if (particleVerts.empty()) continue;
        std::size_t quads = particleVerts.size() / 4;
        uploadParticleIndices(quads);
        // Replaces the buffer's whole store for each emitter; draws already issued keep the
        // vertices they were given.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(particleVerts.size() * sizeof(ParticleVertex)), particleVerts.data(),
                     GL_STREAM_DRAW);
        // Additive particles leave the target's alpha as it was; covering ones blend it, so an
        // opaque target stays at 1.
        if (e->additive)
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        else
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glUniform1i(pShape, int(e->shape));
        glDrawElements(GL_TRIANGLES, GLsizei(quads * 6), GL_UNSIGNED_INT, nullptr);
        ++stats.drawCalls;
        stats.triangles += int(quads * 2);
    }
    glBindVertexArray(0);
    // The mask also governs depth clears, so leaving it off would stop a later clear from
    // resetting depth.
    glDepthMask(GL_TRUE);
}

}  // namespace eng
