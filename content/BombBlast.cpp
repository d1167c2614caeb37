/*
 * Polls the object's tree each update and sets off one blast, with a notice to the level HUD if
 * there is one, once no "Danger" tag is left in it.
 */
#include "content/BombBlast.h"
#include "content/art/Effects.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "screens/LevelHud.h"

namespace content {

namespace {
bool anyTagged(const eng::GameObject& obj, const char* tag) {
    if (obj.tag == tag) return true;
    for (eng::Transform* t : obj.transform().children())
        if (anyTagged(t->gameObject(), tag)) return true;
    return false;
}
}  // namespace

void BombBlast::Update() {
    // One piece still tagged holds the blast back; a tree with none goes off on its first update.
    if (wentOff_ || anyTagged(gameObject(), "Danger")) return;
    wentOff_ = true;
    eng::Vec3 at = transform().position();
    if (eng::Transform* group = transform().child(0)) at = group->position();
    scene()->instantiate(*art::bombBlast(), at, eng::Quat::identity());
    if (eng::GameObject* canvas = scene()->findWithTag("ButtonCanvas"))
        if (auto* hud = canvas->getComponent<LevelHud>()) hud->bombWentOff();
}

}  // namespace content
