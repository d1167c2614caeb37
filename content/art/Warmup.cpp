#include "content/art/Warmup.h"
#include <functional>
#include "content/art/Sounds.h"
#include "content/art/Textures.h"
#include "content/art/UiArt.h"

namespace art {

Warmup::Warmup() {
    // Groups of about equal cost (release build: 20 to 60 ms each).
    const std::vector<std::function<void()>> groups = {
        [] { targetFaceHit(); },
        [] {
            targetFace();
            steel();
            axeHandle();
            bark();
        },
        [] {
            bombSkinHit();
            bombSkin();
            metalWall();
        },
        [] {
            logSlice();
            plankWood();
        },
        [] {
            bossFace();
            stoneWall();
        },
        [] {
            swingSound();
            fireSwingSound();
            woodHitSounds();
            targetHitSounds();
            dangerHitSounds();
            wallHitSounds();
            bossHitSounds();
            bossDefeatSound();
            winSound();
        },
        [] {
            targetBoard();
            axeIcon();
            woodButton();
            woodPanel();
            bossBarFrame();
            roundBadge();
        },
    };
    for (const auto& g : groups) workers_.emplace_back(g);
}

Warmup::~Warmup() {
    for (auto& w : workers_)
        if (w.joinable()) w.join();
}

}  // namespace art
