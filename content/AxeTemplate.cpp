#include "content/AxeTemplate.h"
#include <cmath>
#include "content/TestLevel.h"
#include "content/art/Effects.h"
#include "content/art/Meshes.h"
#include "content/art/Sounds.h"
#include "content/art/Textures.h"
#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "game/AxeController.h"
#include "game/BladeProxy.h"

namespace content {

namespace {
// The textures carry the colours.
constexpr eng::Color kHandleColor{1, 1, 1, 1};
constexpr eng::Color kHeadColor{1, 1, 1, 1};

eng::MeshRenderer& addRenderer(eng::GameObject& obj, eng::MeshRef mesh, eng::Color color) {
    auto& r = obj.addComponent<eng::MeshRenderer>();
    r.mesh = std::move(mesh);
    r.material.color = color;
    return r;
}

void configureFlight(AxeController& axe) {
    // The autoplay bot reads this speed to time its throws: a face 11 units ahead of the blade is
    // reached in 11 / 22 = 0.5 s, plus its tap latency.
    axe.moveSpeed = 22;
    axe.rotSpeed = 14;
    axe.scaleSpeed = 7;
    axe.targetOffset = 0.3f;
    axe.bossOffset = 0.6f;
    axe.shatterUpForce = {300, 420};
    axe.shatterFrontForce = {120, 200};
    axe.explosionForce = {150, 220};
    axe.torque = {30, 70};
    axe.explosionRadius = 50;
}

void configureLooks(AxeController& axe) {
    axe.postHitTex = art::targetFaceHit();
    axe.postHitDangerTex = art::bombSkinHit();
    axe.swing = art::swingSound();
    axe.fireSwing = art::fireSwingSound();
    axe.wallHitSound = art::wallHitSounds();
    axe.woodHitSound = art::woodHitSounds();
    axe.targetHitSound = art::targetHitSounds();
    axe.dangerHitSound = art::dangerHitSounds();
    axe.woodParticles = art::woodChips();
    axe.wallParticles = art::wallSparks();
    axe.targetParticles = art::targetSplinters();
    axe.bossParticle = art::bossBurst();
}
}  // namespace

eng::TemplateRef makeAxeTemplate() {
    auto t = std::make_shared<eng::Template>("AxeRoot");

    eng::GameObject& axeObj = t->create("Axe");
    axeObj.tag = "Player";
    auto& controller = axeObj.addComponent<AxeController>();
    configureFlight(controller);
    configureLooks(controller);
    // Stored at the starting scale, so the frame that instantiates it already shows it there.
    axeObj.transform().setLocalScale(
        {AxeController::START_SCALE, AxeController::START_SCALE, AxeController::START_SCALE});
    auto& body = axeObj.addComponent<eng::Rigidbody>();
    body.setUseGravity(false);
    body.setConstraints(eng::RigidbodyConstraints::FreezeRotation);
    axeObj.addComponent<eng::AudioSource>();
    addRenderer(axeObj, axeHandleMesh(1.0f), kHandleColor).material.mainTexture = art::axeHandle();

    eng::GameObject& head = t->create("Head", &axeObj);
    head.transform().setLocalPosition({0, 0.62f, 0.08f});
    auto& steel = addRenderer(head, content::axeHeadMesh(art::AxeStyle{}), kHeadColor).material;
    steel.mainTexture = art::steel();
    steel.specular = 0.7f;
    steel.shininess = 60;
    eng::GameObject& hitPoint = t->create("HitPoint", &head);
    hitPoint.transform().setLocalPosition({0, 0, 0.12f});
    eng::GameObject& fire = t->create("Fire", &hitPoint);
    art::addAxeFire(fire);
    fire.setActive(false);

    eng::GameObject& blade = t->create("Blade");
    blade.tag = "Player";
    blade.transform().setLocalPosition({0, kBladeLift, 0});
    auto& proxy = blade.addComponent<BladeProxy>();
    proxy.script = controller.weakSelf();
    auto& bladeBody = blade.addComponent<eng::Rigidbody>();
    bladeBody.setUseGravity(false);
    bladeBody.setConstraints(eng::RigidbodyConstraints::FreezeRotation);
    auto& collider = blade.addComponent<eng::BoxCollider>();
    collider.setSize({0.5f, 0.3f, 0.4f});
    return t;
}

namespace {
/// The look turned a quarter about the handle: the head's broad side faces the camera
/// when the axe sticks, so a stuck axe shows its outline instead of its thin edge.
eng::Vec3 broadsideToCamera(eng::Vec3 p) {
    return {p.z, p.y, -p.x};
}
/// The look is drawn half as large again as the art about the head, which stays where the
/// blade meets the target (only the look: the blade's collider is its own).
constexpr float kLookScale = 1.5f;
constexpr eng::Vec3 kHeadAt{0, 0.62f, 0};
}  // namespace

eng::MeshRef axeHandleMesh(float length) {
    // The handle stands on the axe object's origin, the head on top of it; thicker than
    // the art's, so it reads against wood.
    auto m = art::axeHandleMesh();
    const float top = 0.7f;
    for (eng::Vec3& p : m->positions) {
        const float y = p.y * 0.8f + 0.3f;
        const eng::Vec3 art{p.x * 1.5f, top - (top - y) * length, p.z * 1.5f};
        p = kHeadAt + (art - kHeadAt) * kLookScale;
    }
    return m;
}

eng::MeshRef axeHeadMesh(const art::AxeStyle& style) {
    // The art's head sits on a handle of length 1; here the handle is 0.8 and the head
    // object stands at (0, 0.62, 0.08) on the axe, the eye on the handle's axis.
    auto m = art::axeHeadMesh(style);
    for (eng::Vec3& p : m->positions) {
        p = broadsideToCamera(p * 0.8f + eng::Vec3{0, -0.32f, 0}) * kLookScale;
        p.z -= 0.08f;
    }
    for (eng::Vec3& n : m->normals) n = broadsideToCamera(n);
    return m;
}

}  // namespace content
