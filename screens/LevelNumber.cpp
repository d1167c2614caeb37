// A level button's loader: opens the level its label names.
#include "screens/LevelNumber.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Widgets.h"

// Does nothing without a button on this same object. Earlier calls aren't checked for, so call it
// once per button.
void LevelNumber::LevelLoadFunction() {
    if (auto* button = getComponent<eng::Button>())
        button->addListener([self = weakSelf()] {
            if (LevelNumber* n = self.get()) n->LevelSelect();
        });
}

void LevelNumber::LevelSelect() {
    // Without a label, the click is ignored.
    if (auto* label = gameObject().getComponentInChildren<eng::TextWidget>(true))
        eng::Engine::current()->scenes().loadScene(label->text);
}
