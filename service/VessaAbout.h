#pragma once
// The about panel: the app's name and version, and share, privacy, feedback and close
// buttons. Menus fill it with `setAboutParam` and show it by activating its object.
#include "engine/core/Component.h"
#include "service/VESSAUtil.h"

namespace eng {
class Button;
class TextWidget;
}  // namespace eng

namespace Vessa {

class VessaAbout final : public eng::ComponentOf<VessaAbout> {
public:
    static constexpr const char* TAG = "VessaAbout";

    // Set in the panel's scene design.
    eng::Button* shareButton = nullptr;     ///< carries a VessaShare
    eng::Button* privacyButton = nullptr;   ///< has a text label as a child
    eng::Button* feedbackButton = nullptr;  ///< has a text label as a child
    eng::Button* closeButton = nullptr;
    eng::TextWidget* appNameText = nullptr;
    eng::TextWidget* appVersionText = nullptr;

    OptString m_privacy;  ///< privacy page address; none until set
    OptString m_bbs;      ///< forum page address; kept, never opened by the panel

    /// First activation: localized texts, version, button bindings.
    void Start() override;
    void remapReferences(const eng::CloneMap& map) override;

    /// A none subject hides the share button for good; none addresses keep the earlier ones;
    /// an empty privacy address hides the privacy button (and an empty feedback address in
    /// the settings the feedback button).
    void setAboutParam(const OptString& shareSubject, const OptString& shareBody, const OptString& privacy,
                       const OptString& bbs);

    void onPrivacyClicked();
    void onFeedbackClicked();
    void onCloseClicked();
};

}  // namespace Vessa
