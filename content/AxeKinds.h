#pragma once
// The throwables a player collects: one row per kind (its name, the star total that unlocks
// it, its look and its sounds). The chosen kind changes how the throw looks and sounds,
// never its physics: every kind flies, spins, sticks and hits as the woodsman's axe does.
#include <cstdint>
#include <string>
#include <vector>
#include "content/art/AxeArt.h"
#include "engine/audio/Audio.h"
#include "engine/core/Scene.h"

namespace content {

struct AxeKind {
    const char* id;       ///< "hatchet": names its pictures, meshes and sounds
    const char* nameKey;  ///< its name in the string table ("axe.hatchet")
    int starsToUnlock;    ///< the star total that unlocks it (0: from the start)
    art::AxeStyle style;
    float swingPitch;  ///< the whoosh's pitch, 1 for the woodsman's
};

/// Every kind, in the order the axe screen shows them; the first is the woodsman's axe.
[[nodiscard]] const std::vector<AxeKind>& axeKinds();
/// Unlocked once the player's stars reach its total.
[[nodiscard]] bool axeUnlocked(const AxeKind& kind, int totalStars);
/// The kind the player throws: the stored choice while it exists and is unlocked, else the
/// woodsman's axe (a store reset, or fewer stars than the choice asks for, fall back).
[[nodiscard]] int chosenAxe(int storedChoice, int totalStars);
/// The chosen kind from the saved progress.
[[nodiscard]] const AxeKind& currentAxe();

/// The kind's picture (menus, the HUD's axe icons and the resting axe).
[[nodiscard]] eng::PictureRef axePictureOf(const AxeKind& kind);
/// The kind's whoosh: the woodsman's at the kind's pitch.
[[nodiscard]] eng::AudioClipRef swingSoundOf(const AxeKind& kind);
/// Gives the axe template the kind's look and sound; flight, colliders and bodies stay.
void dressAxe(eng::Template& axe, const AxeKind& kind);

}  // namespace content
