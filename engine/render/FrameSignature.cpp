// The frame's signature: a digest of everything that decides its pixels (the frame's size,
// the camera, the light, each mesh drawn with its pose and material, live particles, the
// user interface). A frame whose digest matches the last one drawn is not drawn again, so
// an unchanged screen costs no rendering.
#include "engine/core/Camera.h"
#include "engine/core/Scene.h"
#include "engine/render/Light.h"
#include "engine/render/RendererInternal.h"

namespace eng {

using namespace render_detail;

namespace {

void addItem(FrameHash& h, const DrawItem& d) {
    const MeshRenderer& r = *d.renderer;
    const Material& m = r.material;
    h.add(&r);
    h.add(d.model);
    h.add(r.mesh.get());
    h.add(r.mesh ? r.mesh->version : 0u);
    h.add(m.color);
    h.add(m.mainTexture.get());
    h.add(m.mainTexture ? m.mainTexture->version : 0u);
    h.add(m.unlit);
    h.add(m.transparent);
    h.add(m.specular);
    h.add(m.shininess);
}

}  // namespace

std::uint64_t Renderer::Impl::signature(const Scene* scene, const Camera* cam, const int (&area)[4]) {
    FrameHash h;
    h.add(area);
    h.add(scene);
    if (cam) {
        h.add(cam->projectionMatrix() * cam->viewMatrix());
        h.add(cam->transform().position());
        h.add(cam->transform().rotation());
        h.add(cam->background);
        h.add(cam->orthographic);
        h.add(cam->orthographicSize);
    }
    if (sceneLight) {
        h.add(sceneLight->direction);
        h.add(sceneLight->color);
        h.add(sceneLight->intensity);
        h.add(sceneLight->ambientSky);
        h.add(sceneLight->ambientGround);
    }
    h.add(opaque.size());
    for (const DrawItem& d : opaque) addItem(h, d);
    h.add(transparent.size());
    for (const DrawItem& d : transparent) addItem(h, d);
    // Live particles move every frame.
    if (!emitters.empty()) h.add(frame);
    if (scene) h.add(ui->signature(*scene, area[0], area[1]));
    return h.value();
}

}  // namespace eng
