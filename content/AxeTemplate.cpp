#include "content/AxeTemplate.h"
#include <cmath>
#include "content/TestLevel.h"
#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "game/AxeController.h"
#include "game/BladeProxy.h"
#include "game/DestroySelf.h"

namespace content {

namespace {
constexpr eng::Color kHandleColor{0.55f, 0.35f, 0.18f, 1};
constexpr eng::Color kHeadColor{0.75f, 0.78f, 0.82f, 1};
constexpr eng::Color kFireColor{1.0f, 0.45f, 0.1f, 1};

eng::MeshRenderer& addRenderer(eng::GameObject& obj, eng::MeshRef mesh, eng::Color color) {
    auto& r = obj.addComponent<eng::MeshRenderer>();
    r.mesh = std::move(mesh);
    r.material.color = color;
    return r;
}

void configureFlight(AxeController& axe) {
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
    axe.postHitTex = solidTexture("PostHit", {0.45f, 0.28f, 0.14f, 1});
    axe.postHitDangerTex = solidTexture("PostHitDanger", {0.2f, 0.2f, 0.2f, 1});
    axe.swing = placeholderClip("Swing", 0.25f, 320);
    axe.fireSwing = placeholderClip("FireSwing", 0.3f, 220);
    axe.wallHitSound = {placeholderClip("WallHit1", 0.2f, 180), placeholderClip("WallHit2", 0.2f, 200)};
    axe.woodHitSound = {placeholderClip("WoodHit1", 0.25f, 260), placeholderClip("WoodHit2", 0.25f, 290)};
    axe.targetHitSound = {placeholderClip("TargetHit1", 0.3f, 420), placeholderClip("TargetHit2", 0.3f, 460)};
    axe.dangerHitSound = {placeholderClip("DangerHit", 0.5f, 110)};
    axe.woodParticles = makeHitEffectTemplate("WoodParticles", {0.8f, 0.6f, 0.3f, 1}, 1.0f);
    axe.wallParticles = makeHitEffectTemplate("WallParticles", {0.6f, 0.6f, 0.6f, 1}, 1.0f);
    axe.targetParticles = makeHitEffectTemplate("TargetParticles", {1.0f, 0.85f, 0.4f, 1}, 1.0f);
    axe.bossParticle = makeHitEffectTemplate("BossParticle", {1.0f, 0.3f, 0.1f, 1}, 2.0f);
}
}  // namespace

eng::TemplateRef makeAxeTemplate() {
    auto t = std::make_shared<eng::Template>("AxeRoot");

    eng::GameObject& axeObj = t->create("Axe");
    axeObj.tag = "Player";
    auto& controller = axeObj.addComponent<AxeController>();
    configureFlight(controller);
    configureLooks(controller);
    auto& body = axeObj.addComponent<eng::Rigidbody>();
    body.setUseGravity(false);
    body.setConstraints(eng::RigidbodyConstraints::FreezeRotation);
    axeObj.addComponent<eng::AudioSource>();
    addRenderer(axeObj, axeHandleMesh(), kHandleColor);

    eng::GameObject& head = t->create("Head", &axeObj);
    head.transform().setLocalPosition({0, 0.62f, 0.08f});
    addRenderer(head, axeHeadMesh(), kHeadColor);
    eng::GameObject& hitPoint = t->create("HitPoint", &head);
    hitPoint.transform().setLocalPosition({0, 0, 0.12f});
    eng::GameObject& fire = t->create("Fire", &hitPoint);
    addRenderer(fire, boxMesh({0.3f, 0.3f, 0.3f}), kFireColor).material.unlit = true;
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

eng::MeshRef axeHandleMesh() {
    // The handle stands on the axe object's origin, the head on top of it.
    auto m = boxMesh({0.08f, 0.8f, 0.08f});
    for (eng::Vec3& p : m->positions) p.y += 0.3f;
    return m;
}

eng::MeshRef axeHeadMesh() {
    return boxMesh({0.1f, 0.22f, 0.34f});
}

eng::TemplateRef makeHitEffectTemplate(const std::string& name, eng::Color color, float lifeline) {
    auto t = std::make_shared<eng::Template>(name);
    auto& r = addRenderer(t->root(), boxMesh({0.25f, 0.25f, 0.25f}), color);
    r.material.unlit = true;
    t->root().addComponent<DestroySelf>().lifeline = lifeline;
    return t;
}

eng::AudioClipRef placeholderClip(const std::string& name, float seconds, float frequency) {
    auto clip = std::make_shared<eng::AudioClip>();
    clip->name = name;
    const int n = static_cast<int>(seconds * static_cast<float>(clip->sampleRate));
    clip->samples.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(clip->sampleRate);
        // A plucked tone that dies away within the clip.
        clip->samples[static_cast<std::size_t>(i)] =
            0.4f * std::exp(-t * 18.0f) * std::sin(2.0f * eng::kPi * frequency * t);
    }
    return clip;
}

eng::TextureRef solidTexture(const std::string& name, eng::Color color) {
    auto tex = std::make_shared<eng::Texture>();
    tex->name = name;
    tex->width = tex->height = 4;
    auto byte = [](float v) { return static_cast<unsigned char>(std::lround(eng::clamp01(v) * 255.0f)); };
    for (int i = 0; i < 16; ++i)
        for (float c : {color.r, color.g, color.b, color.a}) tex->rgba.push_back(byte(c));
    return tex;
}

}  // namespace content
