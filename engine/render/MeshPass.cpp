// The mesh pass: the scene's mesh renderers gathered into opaque and transparent lists, a
// drop shadow of the opaque ones, then the opaque meshes (those that share a texture in one
// draw) and the transparent ones back to front.
#include <algorithm>
#include "engine/core/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Light.h"
#include "engine/render/Particles.h"
#include "engine/render/RendererInternal.h"
#include "engine/render/Shaders.h"

namespace eng {

using namespace render_detail;

namespace {

/// Shadow offset in camera right/up, world units at an orthographic size of 5 (scaled with it).
constexpr Vec3 kShadowOffset{0.07f, -0.1f, 0};
// An orthographic size of 10 doubles the offset to 0.14 right and 0.2 down, so the shadow keeps
// the same share of the view at any zoom.
constexpr float kShadowReferenceSize = 5.0f;
constexpr Color kShadowColor{0.08f, 0.1f, 0.16f, 0.22f};
/// Below this alpha a material draws with the transparent ones.
constexpr float kOpaqueAlpha = 0.999f;

// The 3x3 inverse transpose of the model matrix, column-major.
void normalMatrix(const Mat4& m, float out[9]) {
    // Normals need the inverse transpose to stay perpendicular to the surface under uneven
    // scaling: a scale of 2 along x becomes 0.5 for normals.
    Mat4 inv = m.inverse();
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) out[c * 3 + r] = inv.at(c, r);
}

BatchKey batchKey(const DrawItem& d) {
    return {d.renderer->material.mainTexture.get(), d.renderer->material.unlit, 0};
}

}  // namespace

// The lists hold raw pointers into the scene, so they are emptied before each gathering, and also
// when there is no scene or camera to draw.
void Renderer::Impl::clearLists() {
    opaque.clear();
    transparent.clear();
    emitters.clear();
    sceneLight = nullptr;
}

void Renderer::Impl::gatherScene(const Scene& scene, const Camera& cam) {
    clearLists();
    Vec3 camPos = cam.transform().position();
    for (Transform* root : scene.roots()) gather(root->gameObject(), camPos);
}

// Walks depth first, an object before its children. An inactive object returns before the
// recursion, so its whole subtree stays out of the frame.
void Renderer::Impl::gather(GameObject& obj, const Vec3& camPos) {
    if (!obj.activeSelf()) return;
    for (auto& c : obj.components()) {
        // A removed or disabled component is skipped alone; the object's other components and its
        // children still count.
        if (c->removed() || !c->isEnabled()) continue;
        if (auto* r = dynamic_cast<const MeshRenderer*>(c.get())) {
            if (!r->mesh) continue;
            const Mat4& m = obj.transform().localToWorld();
            // The distance runs from the camera to the object's origin, not to its nearest
            // surface, and serves to order the transparent list.
            DrawItem item{r, m, distance(obj.transform().position(), camPos)};
            (r->material.transparent || r->material.color.a < kOpaqueAlpha ? transparent : opaque).push_back(item);
        } else if (auto* e = dynamic_cast<const ParticleEmitter*>(c.get())) {
            if (!e->particles().empty()) emitters.push_back(e);
        } else if (auto* l = dynamic_cast<const DirectionalLight*>(c.get())) {
            // The first light met in the walk wins; later ones are ignored.
            if (!sceneLight) sceneLight = l;
        }
    }
    for (Transform* ch : obj.transform().children()) gather(ch->gameObject(), camPos);
}

void Renderer::Impl::drawMeshes(const Camera& cam, const Mat4& viewProj) {
    const DirectionalLight* light = sceneLight;
    DirectionalLight defaults;
    if (!light) light = &defaults;
    Vec3 toLight = (-light->direction).normalized();
    Vec3 lc = rgb(light->color) * light->intensity;
    Vec3 camPos = cam.transform().position();
    Vec3 fog = mix3(rgb(cam.background), kHorizonTint, 0.5f);

    drawShadows(cam, viewProj);
    glUseProgram(meshProgram);
    glUniformMatrix4fv(mu.viewProj, 1, GL_FALSE, viewProj.m);
    glUniform3f(mu.toLight, toLight.x, toLight.y, toLight.z);
    glUniform3f(mu.lightColor, lc.x, lc.y, lc.z);
    glUniform3f(mu.ambientSky, light->ambientSky.r, light->ambientSky.g, light->ambientSky.b);
    glUniform3f(mu.ambientGround, light->ambientGround.r, light->ambientGround.g, light->ambientGround.b);
    glUniform3f(mu.camPos, camPos.x, camPos.y, camPos.z);
    glUniform3f(mu.fogColor, fog.x, fog.y, fog.z);
    glUniform2f(mu.fog, kFogStart, kFogEnd);
    glUniform1i(mu.tex, 0);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);  // content of any winding shows; the depth test hides back faces
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    // Objects that can share a draw next to each other, groups in the order they first come.
    // Only a tie in depth (LEQUAL: the later one wins) could tell the order apart.
    std::erase_if(opaque, [](const DrawItem& d) { return d.renderer->mesh->positions.empty(); });
    groups.clear();
    for (DrawItem& d : opaque) {
        const BatchKey k = batchKey(d);
        auto it = std::find(groups.begin(), groups.end(), k);
        if (it == groups.end()) it = groups.insert(groups.end(), k);
        d.group = int(it - groups.begin());
    }
    std::stable_sort(opaque.begin(), opaque.end(),
                     [](const DrawItem& a, const DrawItem& b) { return a.group < b.group; });
    const std::size_t most = settings.batchDraws ? std::size_t(shaders::kMeshSlots) : 1;
    for (std::size_t i = 0, part = 0; i < opaque.size(); ++part) {
        if (i > 0 && opaque[i].group != opaque[i - 1].group) part = 0;
        std::size_t n = 1;
        while (i + n < opaque.size() && n < most && opaque[i + n].group == opaque[i].group) ++n;
        if (n == 1) {
            drawOne(opaque[i]);
        } else {
            BatchKey key = groups[std::size_t(opaque[i].group)];
            key.part = int(part);
            drawBatch(key, &opaque[i], n);
        }
        i += n;
    }
    std::sort(transparent.begin(), transparent.end(),
              [](const DrawItem& a, const DrawItem& b) { return a.distance > b.distance; });
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    for (const DrawItem& d : transparent) drawOne(d);
    glDepthMask(GL_TRUE);
}

// A soft drop shadow of every opaque object on the backdrop, down and to the right,
// so flat-faced pieces stand off the sky. The stencil lets overlapping shadows darken
// a pixel only once. All shadows are one draw of triangles moved into place here: a
// software GPU behind WebGL pays more for each draw than for a few thousand vertices.
void Renderer::Impl::drawShadows(const Camera& cam, const Mat4& viewProj) {
    if (opaque.empty()) return;
    Quat r = cam.transform().rotation();
    float k = cam.orthographic ? cam.orthographicSize / kShadowReferenceSize : 1.0f;
    Vec3 offset = (r * kShadowOffset) * k;
    shadowVerts.clear();
    for (const DrawItem& d : opaque) {
        const Mesh* mesh = d.renderer->mesh.get();
        if (!mesh || d.renderer->material.unlit) continue;
        Mat4 m = d.model;
        m.m[12] += offset.x;
        m.m[13] += offset.y;
        m.m[14] += offset.z;
        for (unsigned i : mesh->indices)
            if (i < mesh->positions.size()) shadowVerts.push_back(m.transformPoint(mesh->positions[i]));
    }
    if (shadowVerts.empty()) return;
    if (!shadowVao) {
        glGenVertexArrays(1, &shadowVao);
        glGenBuffers(1, &shadowVbo);
        glBindVertexArray(shadowVao);
        glBindBuffer(GL_ARRAY_BUFFER, shadowVbo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vec3), nullptr);
    }
    glBindVertexArray(shadowVao);
    glBindBuffer(GL_ARRAY_BUFFER, shadowVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(shadowVerts.size() * sizeof(Vec3)), shadowVerts.data(), GL_STREAM_DRAW);
    glUseProgram(shadowProgram);
    const Mat4 identity;
    glUniformMatrix4fv(sModel, 1, GL_FALSE, identity.m);
    glUniformMatrix4fv(sViewProj, 1, GL_FALSE, viewProj.m);
    glUniform4f(sColor, kShadowColor.r, kShadowColor.g, kShadowColor.b, kShadowColor.a);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_EQUAL, 0, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(shadowVerts.size()));
    ++stats.drawCalls;
    glDisable(GL_STENCIL_TEST);
}

void Renderer::Impl::setSlots(const DrawItem* items, std::size_t n) {
    float models[shaders::kMeshSlots * 16], normals[shaders::kMeshSlots * 9];
    float colors[shaders::kMeshSlots * 4], materials[shaders::kMeshSlots * 2];
    for (std::size_t k = 0; k < n; ++k) {
        const Material& mat = items[k].renderer->material;
        std::copy_n(items[k].model.m, 16, models + k * 16);
        normalMatrix(items[k].model, normals + k * 9);
        const float c[] = {mat.color.r, mat.color.g, mat.color.b, mat.color.a};
        std::copy_n(c, 4, colors + k * 4);
        materials[k * 2] = mat.specular;
        materials[k * 2 + 1] = std::max(1.0f, mat.shininess);
    }
    glUniformMatrix4fv(mu.model, GLsizei(n), GL_FALSE, models);
    glUniformMatrix3fv(mu.normalMat, GLsizei(n), GL_FALSE, normals);
    glUniform4fv(mu.color, GLsizei(n), colors);
    glUniform2fv(mu.material, GLsizei(n), materials);
    // Textured or not, lit or not: the same for every object of a draw.
    const Material& mat = items[0].renderer->material;
    GLuint tex = gpuTexture(mat.mainTexture);
    glUniform1i(mu.useTex, tex ? 1 : 0);
    if (tex) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, tex);
    }
    glUniform1i(mu.unlit, mat.unlit ? 1 : 0);
}

void Renderer::Impl::drawOne(const DrawItem& d) {
    GpuMesh* g = gpuMesh(d.renderer->mesh);
    if (!g || g->count == 0) return;
    setSlots(&d, 1);
    glBindVertexArray(g->vao);
    glVertexAttrib1f(4, 0);  // a mesh of its own has no slots: all its vertices are slot 0
    glDrawElements(GL_TRIANGLES, g->count, GL_UNSIGNED_INT, nullptr);
    ++stats.drawCalls;
    stats.triangles += g->count / 3;
}

void Renderer::Impl::drawBatch(const BatchKey& key, const DrawItem* items, std::size_t n) {
    MeshBatch& b = meshBatch(key, items, n);
    if (b.count == 0) return;
    setSlots(items, n);
    glBindVertexArray(b.vao);
    glDrawElements(GL_TRIANGLES, b.count, GL_UNSIGNED_INT, nullptr);
    ++stats.drawCalls;
    stats.triangles += b.count / 3;
}

}  // namespace eng
