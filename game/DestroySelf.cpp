/*
 * Schedules its own object's destruction at start, if a scene exists.
 */
#include "game/DestroySelf.h"
#include "engine/core/Scene.h"

void DestroySelf::Start() {
    if (eng::Scene* s = scene()) s->destroy(gameObject(), lifeline);
}
