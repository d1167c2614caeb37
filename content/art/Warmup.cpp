/*
 * Makes art ahead of its first use by asking for the data of each piece on background threads and
 * dropping the answer. The constructor starts one thread per group and returns without waiting;
 * the destructor waits for them all. Results are not passed back: they stay in the shared pieces,
 * where later callers find them.
 */
#include "content/art/Warmup.h"
#include <functional>
#include "content/art/Music.h"
#include "content/art/Sounds.h"
#include "content/art/Textures.h"
#include "content/art/UiArt.h"
#include "engine/platform/Storage.h"
#include "engine/ui/FontLookup.h"

namespace art {

namespace {
void paint(const eng::TextureRef& t) {
    (void)t->pixels();
}
void paint(const eng::PictureRef& p) {
    (void)p->pixels();
}
// The first data() call runs the clip's synthesizer under a once flag, so a thread that wants the
// same clip meanwhile waits for it.
void paint(const eng::AudioClipRef& c) {
    (void)c->data();
}
}  // namespace

Warmup::Warmup(bool menuFirst) {
    // Groups of about equal cost (release build: 20 to 60 ms each).
    const std::vector<std::function<void()>> groups = {
        [] { paint(targetFaceHit()); },
        [] { paint(levelMusic()); },
        [] {
            paint(targetFace());
            paint(steel());
            paint(axeHandle());
            paint(bark());
        },
        [] {
            paint(bombSkinHit());
            paint(bombSkin());
            paint(metalWall());
        },
        [] {
            paint(logSlice());
            paint(plankWood());
        },
        [] {
            paint(bossFace());
            paint(stoneWall());
        },
        [] {
            paint(swingSound());
            paint(fireSwingSound());
            for (const auto& list :
                 {woodHitSounds(), targetHitSounds(), dangerHitSounds(), wallHitSounds(), bossHitSounds()})
                for (const auto& clip : list) paint(clip);
            paint(bossDefeatSound());
            paint(winSound());
        },
        [] {
            // The first screen's pictures and text face first: its frame waits for them.
            (void)eng::findTextFace();
            paint(menuWall());
            paint(woodButton());
            paint(woodPanel());
            paint(roundBadge());
        },
        [] {
            paint(axeIcon());
            paint(bossBarFrame());
            paint(targetBoard());
        },
    };
    // Without threads each piece is painted where it is first asked for.
    if (!eng::Storage::threadsAvailable()) return;
    if (menuFirst) workers_.emplace_back([] { paint(menuMusic()); });
    // The thread takes its own copy of the function, so the local list may go away while workers
    // still run.
    for (const auto& g : groups) workers_.emplace_back(g);
}

Warmup::~Warmup() {
    // A std::thread destroyed while still joinable ends the program, so this must come before
    // workers_ is destroyed.
    for (auto& w : workers_)
        if (w.joinable()) w.join();
}

}  // namespace art
