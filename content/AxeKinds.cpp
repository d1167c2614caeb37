/*
 * Holds the fixed table of throwable axes and turns a row of it into a picture, a swing sound and
 * the look of the axe template. The saved choice and star total pass through chosenAxe, which
 * yields a row index that is valid and unlocked, and currentAxe hands out that row. Pictures and
 * resampled sounds are made on first request and then kept in maps keyed by the row's id, each
 * behind its own mutex. A star price of 0 doubles as the mark of the default axe, which keeps the
 * stock icon and a white handle.
 */
#include "content/AxeKinds.h"
#include <map>
#include <mutex>
#include "content/AxeTemplate.h"
#include "content/art/Sounds.h"
#include "content/art/UiArt.h"
#include "engine/core/GameObject.h"
#include "engine/render/MeshRenderer.h"
#include "game/AxeController.h"
#include "screens/SavedProgress.h"

namespace content {

namespace {
using art::HeadShape;
using eng::Color;

constexpr Color kAsh{1.0f, 0.86f, 0.62f, 1}, kAshDark{0.86f, 0.62f, 0.36f, 1};
constexpr Color kSteel{0.98f, 0.99f, 1.0f, 1}, kSteelDark{0.62f, 0.66f, 0.72f, 1};

// The saved choice is an index into this list, so inserting or reordering rows changes which axe
// an existing save selects. Row 0 must stay free, as chosenAxe falls back to it without checking
// its price.
std::vector<AxeKind> makeKinds() {
    return {
        {"woodsman", "axe.woodsman", 0, {"woodsman", HeadShape::Bit, kAsh, kAshDark, kSteel, kSteelDark, 1.0f}, 1.0f},
        {"hatchet",
         "axe.hatchet",
         12,
         {"hatchet",
          HeadShape::Hatchet,
          {0.93f, 0.42f, 0.3f, 1},
          {0.66f, 0.22f, 0.16f, 1},
          kSteel,
          {0.5f, 0.52f, 0.58f, 1},
          0.72f},
         1.2f},
        {"doublebit",
         "axe.doublebit",
         30,
         {"doublebit",
          HeadShape::DoubleBit,
          {0.85f, 0.68f, 0.46f, 1},
          {0.6f, 0.42f, 0.24f, 1},
          kSteel,
          {0.55f, 0.6f, 0.68f, 1},
          1.05f},
         0.92f},
        {"tomahawk",
         "axe.tomahawk",
         60,
         {"tomahawk",
          HeadShape::Tomahawk,
          {0.55f, 0.34f, 0.2f, 1},
          {0.36f, 0.2f, 0.1f, 1},
          {0.92f, 0.9f, 0.86f, 1},
          {0.46f, 0.44f, 0.42f, 1},
          0.95f},
         1.1f},
        {"cleaver",
         "axe.cleaver",
         100,
         {"cleaver",
          HeadShape::Cleaver,
          {0.3f, 0.28f, 0.27f, 1},
          {0.14f, 0.13f, 0.13f, 1},
          {0.95f, 0.97f, 1.0f, 1},
          {0.68f, 0.72f, 0.78f, 1},
          0.6f},
         0.85f},
        {"bearded",
         "axe.bearded",
         150,
         {"bearded",
          HeadShape::Bearded,
          {0.7f, 0.5f, 0.3f, 1},
          {0.4f, 0.26f, 0.14f, 1},
          {0.85f, 0.9f, 0.95f, 1},
          {0.38f, 0.42f, 0.5f, 1},
          1.0f},
         0.8f},
        {"golden",
         "axe.golden",
         220,
         {"golden",
          HeadShape::Bit,
          {0.42f, 0.2f, 0.12f, 1},
          {0.24f, 0.1f, 0.06f, 1},
          {1.0f, 0.92f, 0.5f, 1},
          {0.85f, 0.55f, 0.12f, 1},
          1.0f},
         1.05f},
    };
}

/// The woodsman's whoosh read faster or slower.
eng::AudioClipRef pitched(const eng::AudioClipRef& base, const std::string& name, float pitch) {
    auto clip = std::make_shared<eng::AudioClip>();
    clip->name = name;
    clip->sampleRate = base->sampleRate;
    // A higher pitch reads the source faster and so needs fewer frames: 12000 source frames at
    // pitch 1.2 give 10000. The pitch must be above 0.
    clip->frames = std::size_t(float(base->length() * float(base->sampleRate)) / pitch);
    // Captures the frame count rather than the clip, because a clip whose own synthesizer held it
    // would never be freed.
    clip->synthesizer = [base, pitch, n = clip->frames] {
        const auto& kept = base->data();
        std::vector<float> out(n);
        // Without source samples the result is n frames of silence; the early return also keeps
        // in.size() - 1 below from wrapping around.
        if (!kept || kept->empty()) return out;
        const eng::AudioClip::Samples& in = *kept;
        for (std::size_t i = 0; i < n; ++i) {
            const float at = float(i) * pitch;
            const std::size_t k = std::min(std::size_t(at), in.size() - 1);
            const float here = eng::AudioClip::toFloat(in[k]);
            const float next = eng::AudioClip::toFloat(in[std::min(k + 1, in.size() - 1)]);
            // Linear blend of the two neighbouring samples: at pitch 1.2, frame 3 reads position
            // 3.6, so 0.4 of sample 3 plus 0.6 of sample 4. Past the end both indices clamp to the
            // last sample, so the difference is 0 and that sample repeats.
            out[i] = here + (next - here) * (at - float(k));
        }
        return out;
    };
    return clip;
}
}  // namespace

const std::vector<AxeKind>& axeKinds() {
    static const std::vector<AxeKind> kinds = makeKinds();
    return kinds;
}

bool axeUnlocked(const AxeKind& kind, int totalStars) {
    return totalStars >= kind.starsToUnlock;
}

int chosenAxe(int storedChoice, int totalStars) {
    const auto& kinds = axeKinds();
    // The negative test comes first because the cast would turn -1 into a huge index.
    if (storedChoice < 0 || std::size_t(storedChoice) >= kinds.size()) return 0;
    // With 59 stars a stored 3 (price 60) gives 0; with 60 it gives 3. The stored value itself is
    // not changed.
    return axeUnlocked(kinds[std::size_t(storedChoice)], totalStars) ? storedChoice : 0;
}

const AxeKind& currentAxe() {
    return axeKinds()[std::size_t(chosenAxe(SavedProgress::axeChoice(), SavedProgress::totalStars()))];
}

eng::PictureRef axePictureOf(const AxeKind& kind) {
    // The woodsman's picture is the game's own axe icon.
    if (kind.starsToUnlock == 0) return art::axeIcon();
    static std::mutex lock;
    static std::map<std::string, eng::PictureRef> made;
    std::lock_guard<std::mutex> hold(lock);
    // Ids must be unique, or two kinds would share whichever picture was made first.
    eng::PictureRef& p = made[kind.id];
    if (!p) p = art::axePicture(kind.style);
    return p;
}

eng::AudioClipRef swingSoundOf(const AxeKind& kind) {
    // Exactly 1.0 skips resampling and shares the base clip.
    if (kind.swingPitch == 1.0f) return art::swingSound();
    static std::mutex lock;
    static std::map<std::string, eng::AudioClipRef> made;
    std::lock_guard<std::mutex> hold(lock);
    eng::AudioClipRef& c = made[kind.id];
    if (!c) c = pitched(art::swingSound(), std::string("swing_") + kind.id, kind.swingPitch);
    return c;
}

void dressAxe(eng::Template& axe, const AxeKind& kind) {
    eng::GameObject* axeObj =
        axe.root().transform().child(0) ? &axe.root().transform().child(0)->gameObject() : nullptr;
    // Without a first child there is nothing to dress, and the template stays as it was.
    if (!axeObj) return;
    if (auto* controller = axeObj->getComponent<AxeController>()) controller->swing = swingSoundOf(kind);
    if (auto* handle = axeObj->getComponent<eng::MeshRenderer>()) {
        handle->mesh = axeHandleMesh(kind.style.handleLength);
        handle->material.color = kind.starsToUnlock == 0 ? eng::Color::white() : kind.style.handleLight;
    }
    if (eng::Transform* headT = axeObj->transform().find("Head")) {
        if (auto* head = headT->gameObject().getComponent<eng::MeshRenderer>()) {
            head->mesh = content::axeHeadMesh(kind.style);
            if (kind.starsToUnlock != 0) head->material.color = kind.style.steelLight;
        }
    }
}

}  // namespace content
