#pragma once
// AxeController: one thrown axe. It flies along world +z, spinning about its own x axis
// and shrinking from scale 8 towards 0.9, until its blade (BladeProxy) reports a contact;
// then it decides by the touched object's tag what the hit means: it drops off a wall,
// sticks in wood, shatters a target (scoring) or a danger object (losing), or wounds the
// boss and, at no health left, shatters it and clears every axe.
#include <utility>
#include <vector>
#include "engine/audio/Audio.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/core/Sequence.h"
#include "engine/render/MeshRenderer.h"

namespace eng {
class Rigidbody;
class BoxCollider;
}  // namespace eng
class ButtonCanvas;

class AxeController final : public eng::ComponentOf<AxeController> {
public:
    using Range = std::pair<float, float>;  ///< (minimum, maximum) of a uniform draw
    /// The axe object's uniform scale at creation; it shrinks towards 0.9 from there.
    static constexpr float START_SCALE = 8;

    float moveSpeed = 5;                ///< world units per second along world +z
    float rotSpeed = 5;                 ///< degrees per frame about the local x axis, not scaled by frame time
    float scaleSpeed = 7;               ///< per second: how fast the scale approaches 0.9
    float targetOffset = 1;             ///< world units in front (-z) of wood, a target or danger where the axe sticks
    float bossOffset = 3;               ///< the same for the boss
    Range shatterUpForce{400, 500};     ///< upward force on each shattered piece
    Range shatterFrontForce{200, 300};  ///< force pushing each piece back towards the camera (-z)
    Range explosionForce{200, 250};     ///< explosion strength on each piece
    Range torque{30, 70};               ///< spin torque about world up on each piece
    float explosionRadius = 50;         ///< world units
    eng::TextureRef postHitTex;         ///< main texture of a hit target's pieces
    eng::TextureRef postHitDangerTex;   ///< main texture of the pieces tagged "Danger"
    eng::Rigidbody* rb = nullptr;       ///< the axe object's own body, found at creation
    bool hit = false;                   ///< set by any hit; ends the flight for good
    eng::Weak<ButtonCanvas> bc;         ///< the round state, found at creation
    eng::AudioSource* aS = nullptr;     ///< the axe object's own audio source
    std::vector<eng::AudioClipRef> wallHitSound;
    std::vector<eng::AudioClipRef> woodHitSound;
    std::vector<eng::AudioClipRef> targetHitSound;  ///< target hits and every boss hit
    std::vector<eng::AudioClipRef> dangerHitSound;  ///< danger hits and the boss's defeat
    eng::AudioClipRef swing;                        ///< played at the throw
    eng::AudioClipRef fireSwing;                    ///< played at the throw in a boss level
    eng::TemplateRef woodParticles;
    eng::TemplateRef wallParticles;
    eng::TemplateRef targetParticles;  ///< target, danger and boss hits
    eng::TemplateRef bossParticle;     ///< the boss's defeat
    eng::Vec3 clickPosition{};         ///< the spawn point; its x and y are where the axe sticks

    void Start() override;
    void Update() override;

    /// A solid contact of the blade (`spawn` is the blade's transform); only walls count.
    void ProxyOnCollisionEnter(eng::GameObject& other, eng::Transform& spawn);
    /// The blade began to overlap `other`'s trigger.
    void ProxyOnTriggerEnter(eng::GameObject& other);

private:
    void woodHit(eng::GameObject& other);
    void targetHit(eng::GameObject& other);
    void bossHit(eng::GameObject& other);

    void stick(const eng::GameObject& other, float depthOffset);
    void playHitSound(const std::vector<eng::AudioClipRef>& clips);
    void shatter(eng::GameObject& group, bool swapTexture);
    void stopMotion(eng::GameObject& from);
    void spawnHitEffect(const eng::TemplateRef& effect);
    void replay(const std::vector<eng::AudioClipRef>& clips);
    eng::Sequence ColliderOff(eng::BoxCollider* collider);

    [[nodiscard]] eng::Transform* axeRoot() const;
    [[nodiscard]] eng::GameObject* blade() const;
    [[nodiscard]] eng::BoxCollider* bladeCollider() const;
    [[nodiscard]] static eng::Transform* grandparent(const eng::GameObject& obj);
};
