/*
 * Creates particles, moves them and works out their present look. `Start` emits the burst; each
 * `Update` adds what the continuous rate owes, then `simulate` ages, moves and drops particles in
 * one shared vector. Drawing code reads that vector and asks `colorOf` and `sizeOf` for values
 * derived from age, so the stored birth colour and size never change.
 */
#include "engine/render/Particles.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace eng {

namespace {
// Steps a shared counter so emitters get different seeds. The lowest bit is forced on because
// xorshift never leaves zero.
std::uint32_t nextSeed() {
    static std::uint32_t counter = 0x9E3779B9u;
    counter = counter * 1664525u + 1013904223u;
    return counter | 1u;
}
float lerpf(float a, float b, float t) {
    return a + (b - a) * t;
}
}  // namespace

float ParticleEmitter::random01() {
    // xorshift32: cheap, and separate from the engine's seeded source.
    if (rng_ == 0) rng_ = nextSeed();
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    // The top 24 bits fit a float exactly, giving 0 up to but not including 1.
    return float(rng_ >> 8) / float(1u << 24);
}

void ParticleEmitter::Start() {
    age_ = 0;
    emit(burstCount);
}

void ParticleEmitter::Update() {
    float dt = Time::deltaTime();
    age_ += dt;
    bool emitting = rate > 0 && (duration <= 0 || age_ <= duration);
    if (emitting) {
        // Carries the fraction over: a rate of 30 at 60 frames a second owes 0.5 a frame, so one
        // particle appears every second frame.
        emitted_ += rate * dt;
        int n = int(emitted_);
        emitted_ -= float(n);
        emit(n);
    }
    simulate(dt);
    if (destroyAfter > 0 && age_ >= destroyAfter)
        if (Scene* s = scene()) s->destroy(gameObject());
}

void ParticleEmitter::emit(int n) {
    if (n <= 0) return;
    const Transform& t = transform();
    // Only the x scale is used, with a small floor.
    float k = scaleWithObject ? std::max(1e-4f, t.lossyScale().x) : 1.0f;
    Quat rot = t.rotation();
    Vec3 dir = direction.normalized();
    // A zero direction falls back to straight up.
    if (dir.length() < 0.5f) dir = {0, 1, 0};
    // Two axes across the main direction, to tilt it inside the cone.
    Vec3 a = std::abs(dir.y) < 0.9f ? cross(dir, Vec3{0, 1, 0}).normalized() : cross(dir, Vec3{1, 0, 0}).normalized();
    Vec3 b = cross(dir, a);
    float cosMax = std::cos(std::clamp(spread, 0.0f, 180.0f) * kDeg2Rad);
    for (int i = 0; i < n && int(particles_.size()) < maxParticles; ++i) {
        Particle p;
        // A direction uniform over the spherical cap.
        float cz = lerpf(1.0f, cosMax, random01());
        // Sine from cosine; the floor at 0 guards the root against rounding. A spread of 180 lets
        // the cosine reach -1, covering the whole sphere.
        float sz = std::sqrt(std::max(0.0f, 1 - cz * cz));
        float phi = random01() * 2 * kPi;
        Vec3 d = dir * cz + a * (sz * std::cos(phi)) + b * (sz * std::sin(phi));
        Vec3 off{spawnExtents.x * (random01() * 2 - 1), spawnExtents.y * (random01() * 2 - 1),
                 spawnExtents.z * (random01() * 2 - 1)};
        float sp = lerpf(speed.x, speed.y, random01()) * k;
        if (worldSpace) {
            p.position = t.position() + rot * (off * k);
            p.velocity = rot * d * sp;
        } else {
            p.position = off;
            p.velocity = d * sp;
        }
        p.life = std::max(0.01f, lerpf(lifetime.x, lifetime.y, random01()));
        p.size = lerpf(size.x, size.y, random01()) * k;
        p.rotation = random01() * 360.0f;
        p.spin = lerpf(spin.x, spin.y, random01());
        p.color = colors.empty() ? Color::white()
                                 : colors[std::min(colors.size() - 1, std::size_t(random01() * float(colors.size())))];
        particles_.push_back(p);
    }
}

void ParticleEmitter::simulate(float dt) {
    if (dt <= 0) return;
    // A drag of 2 over 0.1 s keeps 0.8 of the velocity. The floor at 0 makes a long step stop
    // particles, not reverse them.
    float keep = std::max(0.0f, 1.0f - drag * dt);
    Vec3 g = gravity;
    // Local particles are rotated when drawn, so gravity is turned the opposite way first and
    // still pulls along its world direction.
    if (!worldSpace) g = transform().rotation().inverse() * gravity;
    std::size_t live = 0;
    for (std::size_t i = 0; i < particles_.size(); ++i) {
        Particle p = particles_[i];
        p.age += dt;
        if (p.age >= p.life) continue;
        p.velocity = (p.velocity + g * dt) * keep;
        p.position += p.velocity * dt;
        p.rotation += p.spin * dt;
        // Survivors are packed forward in order; `live` never passes `i`, so no unread particle is
        // overwritten.
        particles_[live++] = p;
    }
    particles_.resize(live);
}

Color ParticleEmitter::colorOf(const Particle& p) const {
    float t = lifeFraction(p);
    Color c = p.color;
    if (useEndColor) {
        c = {lerpf(c.r, endColor.r, t), lerpf(c.g, endColor.g, t), lerpf(c.b, endColor.b, t),
             lerpf(c.a, endColor.a, t)};
    }
    // With `fadeStart` 0.6, a particle at 0.8 of its life has half its alpha left. The check below
    // 1 avoids dividing by zero.
    if (t > fadeStart && fadeStart < 1) c.a *= 1.0f - (t - fadeStart) / (1.0f - fadeStart);
    return c;
}

float ParticleEmitter::sizeOf(const Particle& p) const {
    return p.size * lerpf(1.0f, endSize, lifeFraction(p));
}

}  // namespace eng
