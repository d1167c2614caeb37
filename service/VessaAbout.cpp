/*
 * Fills the about panel and reacts to its buttons. Start writes the localized texts and binds the
 * clicks, while setAboutParam stores the addresses and passes the share text on; the click
 * handlers read what was stored. The two touch the visibility of different buttons, so neither
 * undoes the other's choice. Widgets left unset in the scene are skipped.
 */
#include "service/VessaAbout.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Widgets.h"
#include "service/VESSALocalization.h"
#include "service/VESSAManager.h"
#include "service/VessaSettings.h"
#include "service/VessaShare.h"

namespace Vessa {

namespace {

void labelButton(eng::Button* button, const std::string& id) {
    if (!button) return;
    if (auto* label = button->gameObject().getComponentInChildren<eng::TextWidget>(true))
        label->text = VESSALocalization::getString(id);
}

template <class T>
void bindClick(eng::Button* button, eng::Weak<T> self, void (T::*handler)()) {
    if (!button) return;
    // The listener holds a weak reference, so a click that comes after the component is gone does
    // nothing instead of calling through a dangling pointer.
    button->addListener([self, handler] {
        if (T* t = self.get()) (t->*handler)();
    });
}

}  // namespace

void VessaAbout::Start() {
    if (appNameText) appNameText->text = VESSALocalization::getString("appname");
    if (appVersionText) appVersionText->text = eng::Device::version();
    labelButton(privacyButton, "Privacy");
    labelButton(feedbackButton, "Feedback");
    bindClick(privacyButton, weakSelf(), &VessaAbout::onPrivacyClicked);
    bindClick(feedbackButton, weakSelf(), &VessaAbout::onFeedbackClicked);
    bindClick(closeButton, weakSelf(), &VessaAbout::onCloseClicked);
    // An address the settings leave empty has no button: nothing that opens nowhere.
    if (feedbackButton && VessaSettings::feedbackAddress().empty()) feedbackButton->gameObject().setActive(false);
}

// A widget pointer added to the class belongs in this list too, or a cloned panel would keep
// pointing at the original's widget.
void VessaAbout::remapReferences(const eng::CloneMap& map) {
    map.apply(shareButton);
    map.apply(privacyButton);
    map.apply(feedbackButton);
    map.apply(closeButton);
    map.apply(appNameText);
    map.apply(appVersionText);
}

void VessaAbout::setAboutParam(const OptString& shareSubject, const OptString& shareBody, const OptString& privacy,
                               const OptString& bbs) {
    if (shareButton) {
        if (shareSubject) {
            if (auto* share = shareButton->gameObject().getComponent<VessaShare>())
                share->setShareInfo(shareSubject, shareBody);
        } else {
            shareButton->gameObject().setActive(false);
        }
    }
    if (privacy) m_privacy = privacy;
    if (bbs) m_bbs = bbs;
    // Tests the argument, not the stored address: an absent one leaves the button as it is, and a
    // non-empty one shows it again after an earlier empty one.
    if (privacy && privacyButton) privacyButton->gameObject().setActive(!privacy->empty());
}

void VessaAbout::onPrivacyClicked() {
    if (m_privacy) eng::Shell::openURL(*m_privacy);
}

void VessaAbout::onFeedbackClicked() {
    VESSAManager::mailString(VessaSettings::feedbackAddress(), VESSALocalization::getString("Feedback"), std::nullopt);
}

void VessaAbout::onCloseClicked() {
    gameObject().setActive(false);
}

}  // namespace Vessa
