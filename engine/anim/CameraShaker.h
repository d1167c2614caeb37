#pragma once
// CameraShaker: one-shot camera shakes from smooth noise, written into the Camera's
// shake offsets on the same object. One shaker per scene camera is shared by everyone
// who wants to shake it (`CameraShaker::instance`).
#include <vector>
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace eng {

class Scene;

class CameraShaker final : public ComponentOf<CameraShaker> {
public:
    struct Shake {
        float magnitude = 0;  ///< strength: degrees of rotation, and metres of position × positionInfluence
        float roughness = 0;  ///< how fast the noise is sampled: noise cells per second
        float fadeIn = 0;     ///< seconds to reach full strength (0: at once)
        float fadeOut = 0;    ///< seconds from full strength to rest
        float time = 0;       ///< seconds since the shake began
        float noiseAt = 0;    ///< where in the noise this shake reads
    };

    /// Offsets per unit of magnitude: world units for position, degrees for rotation.
    Vec3 positionInfluence{0.15f, 0.15f, 0.15f};
    Vec3 rotationInfluence{1, 1, 1};

    /// Starts a shake that fades in, then fades out and ends by itself.
    void shakeOnce(float magnitude, float roughness, float fadeInSeconds, float fadeOutSeconds);
    const std::vector<Shake>& shakes() const { return shakes_; }
    bool shaking() const { return !shakes_.empty(); }
    /// Number of shakes started since the shaker was made.
    int shakeCount() const { return started_; }

    void Update() override;

    /// The scene's shared shaker: the first shaker on the main camera's object, added there
    /// when there is none. nullptr when the scene has no main camera.
    static CameraShaker* instance(Scene* scene);

    /// Smooth noise in [-1, 1]: value noise with smoothstep between integer cells.
    static float noise(float x, unsigned channel);

private:
    static float envelope(const Shake& s);
    std::vector<Shake> shakes_;
    int started_ = 0;
};

}  // namespace eng
