#pragma once
// Particle effects. The one-shot effects are templates that remove themselves (the game's
// DestroySelf with a `lifeline` a little longer than their longest particle); the lasting
// ones (fire, fuse sparks) are emitters added to an object of a template.
#include "engine/core/Scene.h"

namespace art {

eng::TemplateRef woodChips();        ///< chips and dust where an axe bites into wood
eng::TemplateRef targetSplinters();  ///< red and cream splinters, a flash: a target hit
eng::TemplateRef wallSparks();       ///< sparks off stone or metal
eng::TemplateRef bossBurst();        ///< the boss's defeat: wood, fire and gold, with its crash
eng::TemplateRef winConfetti();      ///< the round is won, with a fanfare
eng::TemplateRef bombBlast();        ///< a danger object goes off

/// Turns `obj` into the axe's fire: flames that trail behind as it flies.
void addAxeFire(eng::GameObject& obj);
/// Sparks fizzing at the tip of a bomb's fuse.
void addFuseSparks(eng::GameObject& obj);

}  // namespace art
