/*
 * Flies a thrown axe and turns the contacts its blade reports into sounds, effects, physics and
 * round state. Update moves the axe until hit is set. The two Proxy methods receive contacts from
 * BladeProxy, and the touched object's tag picks the handling. The target and boss paths share the
 * same steps: stick fixes the pose, shatter breaks a group into falling pieces and stopMotion
 * removes movers from the touched object upwards. Their order matters, because pieces lose their
 * tags and the axe changes its parent on the way.
 */
#include "game/AxeController.h"
#include "engine/anim/CameraShaker.h"
#include "engine/anim/Tween.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "game/BossScript.h"
#include "game/MovementScript.h"
#include "screens/ButtonCanvas.h"

namespace {
constexpr eng::Vec3 kRestingScale{0.9f, 0.9f, 0.9f};
constexpr float kStickTiltDegrees = 25;
constexpr double kPieceLifetime = 5;        // seconds a shattered piece stays
constexpr double kFallenLifetime = 3;       // seconds an axe stays after a wall
constexpr float kWallEffectDepth = 3;       // world z of the wall effect, absolute
constexpr double kColliderOffDelay = 0.05;  // seconds

eng::Random& random() {
    return eng::Engine::current()->random();
}

float draw(const AxeController::Range& r) {
    return random().range(r.first, r.second);
}

// An empty list gives null before any index is drawn; callers then leave the source's clip as it
// is.
const eng::AudioClipRef* pick(const std::vector<eng::AudioClipRef>& clips) {
    if (clips.empty()) return nullptr;
    return &clips[static_cast<std::size_t>(random().below(static_cast<int>(clips.size())))];
}
}  // namespace

// --- creation and flight -----------------------------------------------------------------

void AxeController::Start() {
    rb = getComponent<eng::Rigidbody>();
    transform().setLocalScale(eng::Vec3{START_SCALE, START_SCALE, START_SCALE});
    if (eng::GameObject* canvas = scene()->findWithTag("ButtonCanvas"))
        if (auto* found = canvas->getComponent<ButtonCanvas>()) bc = found->weakSelf();
    aS = getComponent<eng::AudioSource>();
    if (!aS) return;
    if (scene()->anyWithTag("BossParent")) {
        // The path is child 0, its child 0, then that one's child 0. The middle object is the one
        // spawnHitEffect uses as the hit point, so a change to the template's child order affects
        // both.
        if (eng::Transform* hp = transform().child(0) ? transform().child(0)->child(0) : nullptr)
            if (eng::Transform* fire = hp->child(0)) fire->gameObject().setActive(true);
        aS->clip = fireSwing;
    } else {
        aS->clip = swing;
    }
    aS->play();
}

void AxeController::Update() {
    // After a hit the pose belongs to stick or to the fall. Writing the flight velocity here would
    // push a landed axe onwards.
    if (hit) return;
    transform().rotateLocal({1, 0, 0}, rotSpeed);
    if (rb) rb->setVelocity({0, 0, moveSpeed});
    // Each frame covers a fraction t of the distance left to 0.9. At 0.02 s and speed 7, t is
    // 0.14, so the first step goes from 8 to about 7.01. The clamp stops a frame longer than 1/7 s
    // from overshooting below 0.9.
    const float t = eng::clamp01(eng::Time::deltaTime() * scaleSpeed);
    const eng::Vec3 s = transform().localScale();
    transform().setLocalScale(s + (kRestingScale - s) * t);
}

// --- contacts ----------------------------------------------------------------------------

void AxeController::ProxyOnCollisionEnter(eng::GameObject& other, eng::Transform& spawn) {
    if (other.tag != "Wall" || hit) return;
    hit = true;
    // Gravity and freed constraints let the axe drop; hit, set just above, keeps Update from
    // overwriting the fall.
    if (rb) {
        rb->setUseGravity(true);
        rb->setConstraints(eng::RigidbodyConstraints::None);
    }
    // The effect takes the blade's x and y but a fixed depth: a blade at (1, 2, 9) puts it at (1,
    // 2, 3).
    const eng::Vec3 at = spawn.position();
    if (wallParticles) scene()->instantiate(*wallParticles, {at.x, at.y, kWallEffectDepth}, eng::Quat::identity());
    replay(wallHitSound);
    scene()->destroy(gameObject(), kFallenLifetime);
}

// Wood counts only while the axe is unhit, whereas the other tags are handled whatever hit says.
// Pieces already shattered are "Untagged" and match no branch, so they cannot score or lose the
// round again.
void AxeController::ProxyOnTriggerEnter(eng::GameObject& other) {
    if (other.tag == "Wood" && !hit)
        woodHit(other);
    else if (other.tag == "Target" || other.tag == "Danger")
        targetHit(other);
    else if (other.tag == "Boss")
        bossHit(other);
}

void AxeController::woodHit(eng::GameObject& other) {
    hit = true;
    stick(other, targetOffset);
    eng::Transform* parent = other.transform().parent();
    if (eng::Transform* root = axeRoot()) root->setParent(parent, true);
    // The blade stops being solid at once, and ColliderOff disables the collider found through the
    // children 0.05 s later.
    if (eng::BoxCollider* c = bladeCollider()) c->setTrigger(true);
    if (eng::GameObject* b = blade()) startSequence(ColliderOff(b->getComponentInChildren<eng::BoxCollider>()));
    eng::Log::info("Wood");
    spawnHitEffect(woodParticles);
    replay(woodHitSound);
}

void AxeController::targetHit(eng::GameObject& other) {
    hit = true;
    // The flight may have been cut short at any scale between 8 and 0.9, so the stuck size is set
    // outright.
    transform().setLocalScale(eng::Vec3::one());
    const bool danger = other.tag == "Danger";
    if (danger) {
        if (ButtonCanvas* round = bc.get()) round->lose = true;
        eng::Log::info("DangertHit");
    } else {
        if (ButtonCanvas* round = bc.get()) round->AddScore(10);
        eng::Log::info("TargetHit");
    }
    playHitSound(danger ? dangerHitSound : targetHitSound);
    stick(other, targetOffset);
    eng::Transform* group = other.transform().parent();
    // Shattering comes before the axe is moved under the target's ancestors, so the axe's own body
    // is not yet among those collected there.
    if (group) shatter(group->gameObject(), true);
    stopMotion(other);
    // Shattered pieces are destroyed after a few seconds, so the axe goes one level above their
    // group. The group itself is the fallback when it has no parent.
    eng::Transform* into = grandparent(other) ? grandparent(other) : group;
    if (eng::Transform* root = axeRoot()) root->setParent(into, true);
    if (eng::BoxCollider* c = bladeCollider()) c->setEnabled(false);
    spawnHitEffect(targetParticles);
    if (auto* shaker = eng::CameraShaker::instance(scene())) shaker->shakeOnce(3, 7, 0, 0.8f);
}

void AxeController::bossHit(eng::GameObject& other) {
    eng::Log::info("BossHit");
    BossScript* boss = other.getComponentInParent<BossScript>();
    // Health may pass zero: 30 with damage 20 goes to 10, then to -10. The defeat test below
    // therefore asks for "above zero" and not for equality.
    if (boss) boss->health -= boss->damage;
    ButtonCanvas* round = bc.get();
    if (boss && round)
        if (eng::Slider* slider = round->bossSlider.get()) {
            slider->setValue(boss->health);
            if (slider->value() == 0) slider->gameObject().setActive(false);
        }
    hit = true;
    transform().setLocalScale(eng::Vec3::one());
    stick(other, bossOffset);
    if (eng::BoxCollider* c = bladeCollider()) c->setEnabled(false);
    if (eng::Transform* root = axeRoot()) root->setParent(grandparent(other), true);
    spawnHitEffect(targetParticles);
    playHitSound(targetHitSound);
    // A surviving boss, or an object without a BossScript above it, ends here with the axe stuck
    // and nothing shattered.
    if (!boss || boss->health > 0) return;

    eng::Transform* group = other.transform().parent();
    if (group && bossParticle) scene()->instantiate(*bossParticle, group->position(), eng::Quat::identity());
    if (group) shatter(group->gameObject(), false);
    playHitSound(dangerHitSound);
    // Clears the axes in the scene, this hit's sounds being on separate objects that are not
    // tagged "Player".
    for (eng::GameObject* p : scene()->findGameObjectsWithTag("Player")) scene()->destroy(*p);
    stopMotion(other);
}

// --- the shared steps --------------------------------------------------------------------

void AxeController::stick(const eng::GameObject& other, float depthOffset) {
    eng::Transform& t = transform();
    t.setRotation(eng::Quat::euler(kStickTiltDegrees, 0, 0));
    t.setPosition({clickPosition.x, clickPosition.y, other.transform().position().z - depthOffset});
    if (rb) rb->setKinematic(true);
}

// Uses a new object for each call, so two sounds of one hit can overlap; replay instead cuts off
// what the axe's own source is playing.
void AxeController::playHitSound(const std::vector<eng::AudioClipRef>& clips) {
    eng::GameObject& obj = scene()->createObject("HitSound");
    auto& source = obj.addComponent<eng::AudioSource>();
    const eng::AudioClipRef* clip = pick(clips);
    if (clip) source.clip = *clip;
    source.play();
    // The sound outlives the axe: its object goes when the clip ends.
    scene()->destroy(obj, clip && *clip ? (*clip)->length() : 0.0);
}

void AxeController::shatter(eng::GameObject& group, bool swapTexture) {
    for (eng::Rigidbody* body : group.getComponentsInChildren<eng::Rigidbody>()) {
        eng::GameObject& piece = body->gameObject();
        if (piece.tag == "Player") continue;  // axes stuck earlier stay put
        if (swapTexture)
            if (auto* r = piece.getComponent<eng::MeshRenderer>())
                r->material.mainTexture = piece.tag == "Danger" ? postHitDangerTex : postHitTex;
        body->setUseGravity(true);
        body->setConstraints(eng::RigidbodyConstraints::None);
        piece.tag = "Untagged";
        // The round counts objects tagged "TargetParent" or "BossParent" to see what still stands.
        // Clearing the tag two levels above a piece takes such an object out of that count.
        if (eng::Transform* root = grandparent(piece)) root->gameObject().tag = "Untagged";
        const float up = draw(shatterUpForce);
        const float back = draw(shatterFrontForce);
        const float strength = draw(explosionForce);
        const float spin = draw(torque);
        body->addForce({0, up, -back});
        eng::Transform* parent = piece.transform().parent();
        // The blast starts at the piece's parent, which drives siblings apart from a common
        // centre; a piece without a parent uses its own position.
        body->addExplosionForce(strength, parent ? parent->position() : piece.transform().position(), explosionRadius,
                                0);
        body->addTorque({0, spin, 0});
        scene()->destroy(piece, kPieceLifetime);
    }
}

// Movers may sit on the touched object or on any ancestor, so the walk goes up to the root. The
// slide is a separate Tween and would keep running if only its mover were removed.
void AxeController::stopMotion(eng::GameObject& from) {
    for (eng::Transform* t = &from.transform(); t; t = t->parent()) {
        eng::GameObject& obj = t->gameObject();
        if (!obj.activeInHierarchy()) continue;
        for (MovementScript* mover : obj.getComponents<MovementScript>()) {
            if (mover->dontDestroy) continue;
            if (auto* tween = obj.getComponent<eng::Tween>()) obj.removeComponent(*tween);
            obj.removeComponent(*mover);
        }
    }
}

void AxeController::spawnHitEffect(const eng::TemplateRef& effect) {
    if (!effect) return;
    eng::Transform* first = transform().child(0);
    eng::Transform* hitPoint = first ? first->child(0) : nullptr;
    const eng::Vec3 at = hitPoint ? hitPoint->position() : transform().position();
    scene()->instantiate(*effect, at, eng::Quat::identity());
}

// With an empty list the source keeps its previous clip and plays that again.
void AxeController::replay(const std::vector<eng::AudioClipRef>& clips) {
    if (!aS) return;
    aS->stop();
    if (const eng::AudioClipRef* clip = pick(clips)) aS->clip = *clip;
    aS->play();
}

eng::Sequence AxeController::ColliderOff(eng::BoxCollider* collider) {
    // Held weakly because the collider may be destroyed during the wait; a null collider gives an
    // empty reference and the sequence does nothing.
    eng::Weak<eng::BoxCollider> target = collider ? collider->weakSelf() : eng::Weak<eng::BoxCollider>{};
    co_await eng::waitSeconds(kColliderOffDelay);
    if (eng::BoxCollider* c = target.get()) c->setEnabled(false);
}

// --- layout lookups ----------------------------------------------------------------------

eng::Transform* AxeController::axeRoot() const {
    return transform().parent();
}

// Relies on the blade being the second child of the axe's root; any other layout gives null or the
// wrong object.
eng::GameObject* AxeController::blade() const {
    eng::Transform* root = axeRoot();
    eng::Transform* b = root ? root->child(1) : nullptr;
    return b ? &b->gameObject() : nullptr;
}

eng::BoxCollider* AxeController::bladeCollider() const {
    eng::GameObject* b = blade();
    return b ? b->getComponent<eng::BoxCollider>() : nullptr;
}

eng::Transform* AxeController::grandparent(const eng::GameObject& obj) {
    eng::Transform* p = obj.transform().parent();
    return p ? p->parent() : nullptr;
}
