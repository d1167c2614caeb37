#pragma once
// PausePanel: the level's pause. Key P or the HUD's pause button opens it, and so does the
// window losing the focus; the game's time stands still while it is open. It offers resume,
// the restart, the level selection, the sound switch (also key M, at any time) and the reset
// of both scores behind a confirmation. Sits on the canvas's object beside `ButtonCanvas`.
// The panel's rows are laid out by the content; a new row is one more button in it.
#include "engine/core/Component.h"
#include "engine/core/ObjectRef.h"
#include "engine/ui/Widgets.h"

class ButtonCanvas;

class PausePanel final : public eng::ComponentOf<PausePanel> {
public:
    eng::ObjectRef panel;                      ///< the panel; hidden while the game runs
    eng::ObjectRef confirmReset;               ///< the question before the reset; hidden until asked
    eng::ObjectRef pauseButton;                ///< the HUD's pause button; hidden while the round is over
    eng::Weak<eng::TextWidget> soundText;      ///< the label of the sound switch
    eng::Weak<eng::TextWidget> adConsentText;  ///< the label of the personalised-ads switch

    void Start() override;
    /// Keys P and M, the focus loss, and the pause button's visibility.
    void Update() override;
    ~PausePanel() override;

    /// Opens the panel and stops the game's time; only while the round is being played and
    /// the question on ads is not up.
    void Pause();
    /// Closes the panel (and the question) and lets the time run again.
    void Resume();
    [[nodiscard]] bool paused() const { return paused_; }
    /// Paused because the window lost the focus, not by the player's P or button.
    [[nodiscard]] bool pausedByFocusLoss() const { return paused_ && byFocusLoss_; }

    /// Sound on or off, stored in the preferences.
    void ToggleSound();
    /// Personalised ads on or off (`VESSAConsent`); from "not answered" it turns them on.
    void ToggleAdConsent();
    /// Shows the question before the reset.
    void AskReset();
    /// Both scores to 0 (`ButtonCanvas::ResetAll`); the panel stays open.
    void ConfirmReset();
    void CancelReset();
    /// The level again, the running score kept (`ButtonCanvas::Restart`).
    void Restart();
    /// The level selection (`ButtonCanvas::LevelSelection`).
    void LevelSelection();

private:
    [[nodiscard]] ButtonCanvas* canvas() const;
    [[nodiscard]] bool roundInPlay() const;
    [[nodiscard]] bool consentAsked() const;
    void refreshSoundText();
    void refreshAdConsentText();
    bool paused_ = false;
    bool byFocusLoss_ = false;
};
