/*
 * Builds particle effects out of a few shared recipes. The recipes (chips, puff, sparks, flash)
 * add an emitter with a full set of defaults and return it, so an effect can override single
 * values afterwards. Each one-shot effect is put together on its first call, kept in a function
 * static and handed out again on later calls, so a change to the returned template reaches all its
 * users. The lasting effects instead add emitters straight to the caller's object and leave its
 * removal to the caller.
 */
#include "content/art/Effects.h"
#include "content/art/Noise.h"
#include "content/art/SoundOnStart.h"
#include "content/art/Sounds.h"
#include "engine/render/Particles.h"
#include "game/DestroySelf.h"

namespace art {

namespace {

using eng::Color;
using eng::ParticleEmitter;
using eng::ParticleShape;

// Shared by the wood, target and boss effects, so a new tone here changes all three.
const Color kWoodLight = rgb(226, 178, 116), kWoodDark = rgb(150, 94, 48), kWoodMid = rgb(190, 134, 78);

ParticleEmitter& emitter(eng::GameObject& obj) {
    return obj.addComponent<ParticleEmitter>();
}

// `lifeline` has to exceed the longest particle lifetime of any emitter in the template, the
// children's included, or the effect is cut off while still visible. Raise it along with those
// lifetimes.
eng::TemplateRef oneShot(const char* name, float lifeline) {
    auto t = std::make_shared<eng::Template>(name);
    t->root().addComponent<DestroySelf>().lifeline = lifeline;
    return t;
}

// Heavy square bits that fly out and drop. They live at most 0.9 seconds unless the caller changes
// that.
ParticleEmitter& chips(eng::GameObject& obj, int count, std::vector<Color> colors, eng::Vec2 speed) {
    auto& e = emitter(obj);
    e.burstCount = count;
    e.shape = ParticleShape::Square;
    e.colors = std::move(colors);
    e.size = {0.08f, 0.18f};
    e.speed = speed;
    e.direction = {0, 0.35f, -1};  // back towards the camera, a little upwards
    e.spread = 70;
    e.gravity = {0, -14, 0};
    e.lifetime = {0.5f, 0.9f};
    e.spin = {-900, 900};
    e.fadeStart = 0.75f;
    return e;
}

// A soft cloud whose particles start between 60% of `size` and `size`: 0.35 gives 0.21 to 0.35.
// Drag slows them soon after the start.
ParticleEmitter& puff(eng::GameObject& obj, int count, Color color, float size) {
    auto& e = emitter(obj);
    e.burstCount = count;
    e.shape = ParticleShape::Soft;
    e.colors = {color};
    e.size = {size * 0.6f, size};
    e.endSize = 2.2f;
    e.speed = {0.4f, 1.2f};
    e.spread = 180;
    // Positive, so the cloud drifts up instead of falling.
    e.gravity = {0, 0.4f, 0};
    e.drag = 2.5f;
    e.lifetime = {0.4f, 0.7f};
    e.fadeStart = 0.2f;
    return e;
}

ParticleEmitter& sparks(eng::GameObject& obj, int count, eng::Vec2 speed) {
    auto& e = emitter(obj);
    e.burstCount = count;
    e.shape = ParticleShape::Spark;
    // Covering, not adding: added light washes out to white over a bright sky.
    e.colors = {rgb(255, 220, 90), rgb(255, 170, 50), rgb(255, 240, 170)};
    e.useEndColor = true;
    // Alpha 0 makes the sparks vanish as they cool to dark red.
    e.endColor = {0.9f, 0.25f, 0.05f, 0.0f};
    e.size = {0.07f, 0.12f};
    e.speed = speed;
    e.direction = {0, 0.3f, -1};
    e.spread = 75;
    e.gravity = {0, -16, 0};
    e.lifetime = {0.25f, 0.6f};
    e.fadeStart = 0.5f;
    return e;
}

// One glowing sprite that stays in place: zero speed, no gravity and equal lower and upper bounds
// for size and lifetime, so every flash looks alike.
ParticleEmitter& flash(eng::GameObject& obj, Color color, float size) {
    auto& e = emitter(obj);
    e.burstCount = 1;
    e.shape = ParticleShape::Soft;
    e.additive = true;
    e.colors = {color};
    e.size = {size, size};
    e.endSize = 1.6f;
    e.speed = {0, 0};
    e.gravity = {};
    e.lifetime = {0.18f, 0.18f};
    // Fading begins at birth, which makes it a blink and not a steady light.
    e.fadeStart = 0.0f;
    return e;
}

}  // namespace

eng::TemplateRef woodChips() {
    // The inner `t` is the template being built; the outer static keeps it. C++ runs this
    // initialiser once, even with calls from several threads.
    static auto t = [] {
        auto t = oneShot("WoodParticles", 1.2f);
        chips(t->root(), 22, {kWoodLight, kWoodDark, kWoodMid}, {2, 5});
        puff(t->create("Dust"), 7, {0.86f, 0.74f, 0.56f, 0.55f}, 0.35f);
        return t;
    }();
    return t;
}

eng::TemplateRef targetSplinters() {
    static auto t = [] {
        // 1.4 leaves room after the splinters, the longest-lived part at 0.9.
        auto t = oneShot("TargetParticles", 1.4f);
        chips(t->root(), 44, {rgb(210, 40, 32), rgb(244, 234, 210), kWoodLight, kWoodDark}, {3, 7}).spread = 85;
        sparks(t->create("Streaks"), 12, {5, 9});
        flash(t->create("Flash"), {1.0f, 0.85f, 0.55f, 0.75f}, 1.3f);
        puff(t->create("Dust"), 8, {0.9f, 0.8f, 0.66f, 0.5f}, 0.45f);
        return t;
    }();
    return t;
}

eng::TemplateRef wallSparks() {
    static auto t = [] {
        // The dust sets the limit here: it lasts up to 0.7, the sparks 0.6.
        auto t = oneShot("WallParticles", 1.0f);
        sparks(t->root(), 30, {4, 9});
        flash(t->create("Flash"), {1.0f, 0.8f, 0.45f, 0.6f}, 0.45f);
        puff(t->create("Dust"), 6, {0.7f, 0.7f, 0.68f, 0.5f}, 0.3f);
        return t;
    }();
    return t;
}

eng::TemplateRef bossBurst() {
    static auto t = [] {
        // The chips below are stretched to 1.6 seconds, so this one needs a longer lifeline than
        // the other hits.
        auto t = oneShot("BossParticle", 2.6f);
        t->root().addComponent<SoundOnStart>().clip = bossDefeatSound();
        auto& c = chips(t->root(), 90, {kWoodLight, kWoodDark, kWoodMid, rgb(110, 112, 120)}, {4, 11});
        c.spread = 180;
        c.size = {0.1f, 0.3f};
        c.lifetime = {0.9f, 1.6f};
        // The colour given to puff is replaced by the list on the next line. Whatever isn't
        // overridden stays as puff set it: the drag, the slow rise and the growth to 2.2.
        auto& fire = puff(t->create("Fire"), 30, rgb(255, 150, 40, 0.9f), 1.0f);
        fire.colors = {rgb(255, 200, 70, 0.9f), rgb(255, 140, 40, 0.9f), rgb(240, 90, 30, 0.9f)};
        fire.useEndColor = true;
        fire.endColor = {0.8f, 0.15f, 0.02f, 0};
        fire.speed = {2, 5};
        fire.lifetime = {0.5f, 0.9f};
        auto& gold = sparks(t->create("Gold"), 50, {6, 13});
        gold.spread = 180;
        gold.lifetime = {0.6f, 1.2f};
        flash(t->create("Flash"), {1.0f, 0.85f, 0.5f, 0.8f}, 2.4f);
        return t;
    }();
    return t;
}

eng::TemplateRef winConfetti() {
    static auto t = [] {
        // Emission goes on for 0.8 seconds and a piece lives up to 3.6, so the last one is gone at
        // 4.4, just within 4.5. A longer duration or lifetime needs a longer lifeline.
        auto t = oneShot("WinParticles", 4.5f);
        t->root().addComponent<SoundOnStart>().clip = winSound();
        auto& e = emitter(t->root());
        // The burst of 120 plus 90 a second for 0.8 seconds makes about 192 pieces, well under the
        // cap of 500.
        e.burstCount = 120;
        e.rate = 90;
        e.duration = 0.8f;
        e.maxParticles = 500;
        e.shape = ParticleShape::Square;
        e.colors = {rgb(240, 70, 60),  rgb(255, 200, 50),  rgb(80, 190, 90),
                    rgb(70, 150, 240), rgb(250, 250, 240), rgb(230, 110, 200)};
        e.size = {0.12f, 0.22f};
        e.speed = {5, 10};
        e.direction = {0, 1, -0.2f};
        e.spread = 40;
        e.spawnExtents = {2.5f, 0.2f, 0.5f};
        e.gravity = {0, -5, 0};
        e.drag = 1.4f;
        e.lifetime = {2.6f, 3.6f};
        e.spin = {-540, 540};
        e.fadeStart = 0.8f;
        return t;
    }();
    return t;
}

eng::TemplateRef bombBlast() {
    static auto t = [] {
        // The smoke outlasts the fire, up to 1.5 seconds against 0.8, and decides this value.
        auto t = oneShot("DangerParticles", 1.8f);
        auto& fire = puff(t->root(), 26, rgb(255, 170, 60, 0.95f), 1.0f);
        fire.colors = {rgb(255, 210, 80, 0.95f), rgb(255, 140, 40, 0.95f), rgb(230, 70, 25, 0.95f)};
        fire.useEndColor = true;
        fire.endColor = {0.7f, 0.1f, 0.02f, 0};
        fire.speed = {2, 6};
        fire.lifetime = {0.4f, 0.8f};
        auto& smoke = puff(t->create("Smoke"), 14, {0.25f, 0.22f, 0.22f, 0.45f}, 1.0f);
        smoke.lifetime = {0.9f, 1.5f};
        smoke.speed = {1, 3};
        sparks(t->create("Sparks"), 30, {6, 12}).spread = 180;
        flash(t->create("Flash"), {1.0f, 0.8f, 0.45f, 0.8f}, 1.8f);
        return t;
    }();
    return t;
}

void addAxeFire(eng::GameObject& obj) {
    auto& e = emitter(obj);
    // No burst, only a steady stream. At 110 a second and at most 0.45 seconds each, about 50
    // flames are alive at once, so the cap of 240 isn't reached.
    e.burstCount = 0;
    e.rate = 110;
    e.maxParticles = 240;
    e.shape = ParticleShape::Soft;
    e.colors = {rgb(255, 220, 90, 0.95f), rgb(255, 170, 50, 0.95f), rgb(255, 130, 30, 0.95f)};
    e.useEndColor = true;
    e.endColor = {0.8f, 0.12f, 0.02f, 0};
    e.size = {0.2f, 0.34f};
    // Below 1, so flames shrink as they burn out, unlike the growing clouds of puff.
    e.endSize = 0.3f;
    e.speed = {0.2f, 0.6f};
    e.spawnExtents = {0.05f, 0.12f, 0.1f};
    e.gravity = {0, 2.5f, 0};
    e.lifetime = {0.25f, 0.45f};
    e.fadeStart = 0.3f;
}

// Puts two emitters on the same object: quick falling sparks and a soft glow behind them.
// dressGroup reaches this through addFuse for round danger objects.
void addFuseSparks(eng::GameObject& obj) {
    auto& e = emitter(obj);
    e.burstCount = 0;
    e.rate = 45;
    // 45 a second for at most 0.35 seconds keeps about 16 alive, so the cap leaves room to raise
    // the rate.
    e.maxParticles = 60;
    e.shape = ParticleShape::Spark;
    e.colors = {rgb(255, 230, 120), rgb(255, 180, 60)};
    e.useEndColor = true;
    e.endColor = {1, 0.3f, 0.05f, 0};
    e.size = {0.04f, 0.07f};
    e.speed = {1, 2.5f};
    e.direction = {0, 1, 0};
    e.spread = 70;
    e.gravity = {0, -6, 0};
    e.lifetime = {0.15f, 0.35f};
    auto& glow = obj.addComponent<ParticleEmitter>();
    glow.burstCount = 0;
    glow.rate = 14;
    // About 4 glows overlap at a time (14 a second for up to 0.3 seconds), enough to look
    // continuous.
    glow.maxParticles = 12;
    glow.shape = ParticleShape::Soft;
    glow.colors = {rgb(255, 190, 80, 0.7f)};
    glow.size = {0.18f, 0.26f};
    glow.speed = {0, 0.1f};
    glow.gravity = {};
    glow.lifetime = {0.15f, 0.3f};
    glow.fadeStart = 0.2f;
}

}  // namespace art
