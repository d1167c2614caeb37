#include "game/RandomTarget.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

void RandomTarget::Start() {
    eng::Transform& t = transform();
    const int k = eng::Engine::current()->random().below(3);
    // A layout with fewer children than addressed: the missing ones are skipped.
    for (int i = 0; static_cast<float>(i) < childCount && i < t.childCount(); ++i)
        if (i != k) t.child(i)->gameObject().setActive(false);
    if (eng::Transform* chosen = t.child(k)) chosen->gameObject().setActive(true);
}
