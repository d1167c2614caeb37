/*
 * Ties a button's click to the native share call, passing the subject and body stored last; either
 * may still be none.
 */
#include "service/VessaShare.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Widgets.h"
#include "service/VESSAManager.h"

namespace Vessa {

void VessaShare::Start() {
    // Without a button on the same object nothing is bound.
    if (auto* button = getComponent<eng::Button>())
        button->addListener([self = weakSelf()] {
            if (VessaShare* share = self.get()) share->onClick();
        });
}

void VessaShare::setShareInfo(const OptString& subject, const OptString& body) {
    m_shareSubject = subject;
    m_shareBody = body;
}

void VessaShare::onClick() {
    VESSAManager::shareString(m_shareSubject, m_shareBody);
}

}  // namespace Vessa
