#pragma once
// ParticleEmitter: a particle effect simulated in Update from game time and drawn by the
// renderer as camera-facing quads. Effects are templates that carry an emitter (and the
// game's DestroySelf, or `destroyAfter`) so they remove themselves.
#include <cstdint>
#include <vector>
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace eng {

struct Particle {
    Vec3 position;       ///< world units, world frame (or the emitter's frame, see `worldSpace`)
    Vec3 velocity;       ///< world units per second
    float age = 0;       ///< seconds
    float life = 1;      ///< seconds
    float size = 0.1f;   ///< world units at birth
    float rotation = 0;  ///< degrees, in the screen plane
    float spin = 0;      ///< degrees per second
    Color color;         ///< colour at birth
};

enum class ParticleShape {
    Soft,    ///< round, soft-edged blob (flames, smoke, glow)
    Square,  ///< hard-edged quad that tumbles (chips, confetti)
    Spark,   ///< thin streak stretched along the particle's velocity
};

class ParticleEmitter final : public ComponentOf<ParticleEmitter> {
public:
    // Emission.
    int burstCount = 20;     ///< particles emitted at once when the object starts
    float rate = 0;          ///< particles per second while emitting; 0: the burst only
    float duration = 0;      ///< seconds of continuous emission; 0: as long as the object lives
    int maxParticles = 400;  ///< live particles at most
    Vec3 spawnExtents{};     ///< half-size of the spawn box around the emitter, emitter frame

    // Each particle at birth, as (minimum, maximum) ranges.
    Vec2 lifetime{0.5f, 1.0f};                  ///< seconds
    Vec2 speed{1, 3};                           ///< world units per second
    Vec3 direction{0, 1, 0};                    ///< main direction, emitter frame
    float spread = 180;                         ///< half-angle in degrees of the cone around `direction`
    Vec2 size{0.08f, 0.16f};                    ///< world units
    Vec2 spin{-360, 360};                       ///< degrees per second
    std::vector<Color> colors{Color::white()};  ///< start colour, one picked at random

    // Over each particle's life.
    Vec3 gravity{0, -9.81f, 0};  ///< world units per second squared, world frame
    float drag = 0;              ///< share of the velocity lost per second
    float endSize = 1;           ///< size at death as a factor of the birth size
    bool useEndColor = false;    ///< blend towards `endColor`; otherwise only fade out
    Color endColor{1, 1, 1, 0};
    float fadeStart = 0.6f;  ///< share of the life after which the particle fades out

    // Look and lifetime.
    ParticleShape shape = ParticleShape::Soft;
    bool additive = false;        ///< adds light (fire, sparks) instead of covering
    bool worldSpace = true;       ///< particles stay where they were born when the emitter moves
    bool scaleWithObject = true;  ///< sizes, speeds and spawn box follow the object's world scale
    float destroyAfter = 0;       ///< seconds after start the emitter destroys its object; 0: never

    void Start() override;
    void Update() override;

    /// Emits `n` particles now (clamped to `maxParticles`).
    void emit(int n);
    /// Advances the simulation by `dt` seconds (Update does this with the frame time).
    void simulate(float dt);
    const std::vector<Particle>& particles() const { return particles_; }
    /// Fraction of a particle's life gone, 0..1.
    static float lifeFraction(const Particle& p) { return p.life > 0 ? std::clamp(p.age / p.life, 0.0f, 1.0f) : 1.0f; }
    /// Colour of a live particle now (with its fade).
    Color colorOf(const Particle& p) const;
    /// Size of a live particle now, world units.
    float sizeOf(const Particle& p) const;

private:
    float random01();
    std::vector<Particle> particles_;
    float emitted_ = 0;      // fractional particles owed to the continuous rate
    float age_ = 0;          // seconds since Start
    std::uint32_t rng_ = 0;  // own generator: effects never draw from the game's random source
};

}  // namespace eng
