/*
 * Keeps the pause state of a level in step with the engine's time scale, the panels and the pause
 * button. Update turns keys and focus loss into calls of Pause and Resume, the two methods that
 * change paused_. Pause may refuse, so callers have to look at paused_ afterwards. Restart and
 * level selection go through Resume first and then hand over to the canvas on the same object.
 */
#include "screens/PausePanel.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "screens/ButtonCanvas.h"
#include "screens/ConsentPanel.h"
#include "screens/SoundSetting.h"
#include "service/VESSAConsent.h"
#include "service/VESSALocalization.h"

namespace {
eng::Engine* engine() {
    return eng::Engine::current();
}
void show(eng::ObjectRef& obj, bool on) {
    if (eng::GameObject* o = obj.get()) o->setActive(on);
}
}  // namespace

void PausePanel::Start() {
    show(panel, false);
    show(confirmReset, false);
    refreshSoundText();
    refreshAdConsentText();
}

void PausePanel::Update() {
    const eng::Input& in = engine()->input();
    if (in.keyDown(eng::Key::M)) ToggleSound();
    // Runs before the P key is looked at, so a P pressed in the frame the round ended finds
    // paused_ false, and Pause then refuses.
    if (paused_ && !roundInPlay()) Resume();  // the round ended behind the panel (an axe in flight)
    if (in.keyDown(eng::Key::P)) {
        if (paused_)
            Resume();
        else
            Pause();
    } else if (in.focusLost() && !paused_) {
        // Pause clears byFocusLoss_, so the flag is set after it; copying paused_ keeps it false
        // when Pause refused.
        Pause();
        byFocusLoss_ = paused_;
    }
    show(pauseButton, roundInPlay() && !paused_);
    // A full-screen ad that ends while the panel is open gives the time back; not here.
    if (paused_) engine()->timeScale = 0.0f;
}

PausePanel::~PausePanel() {
    // Leaving the level while paused (Escape goes to the level selection) lets time run.
    if (paused_ && engine()) engine()->timeScale = 1.0f;
}

ButtonCanvas* PausePanel::canvas() const {
    return gameObject().getComponent<ButtonCanvas>();
}

bool PausePanel::roundInPlay() const {
    const ButtonCanvas* bc = canvas();
    return bc && !bc->win && !bc->lose;
}

bool PausePanel::consentAsked() const {
    const ConsentPanel* consent = gameObject().getComponent<ConsentPanel>();
    return consent && consent->asking();
}

void PausePanel::Pause() {
    // The question on ads stands over the level and already holds its time.
    if (paused_ || !roundInPlay() || consentAsked()) return;
    paused_ = true;
    byFocusLoss_ = false;
    engine()->timeScale = 0.0f;
    refreshSoundText();
    refreshAdConsentText();
    show(panel, true);
    show(confirmReset, false);
    show(pauseButton, false);
}

void PausePanel::Resume() {
    // Both panels are hidden even when not paused, but the time scale is touched only if this
    // pause had stopped it; otherwise a stop set elsewhere, such as by the question on ads, would
    // be lifted.
    show(panel, false);
    show(confirmReset, false);
    if (!paused_) return;
    paused_ = false;
    engine()->timeScale = 1.0f;
    show(pauseButton, roundInPlay());
}

void PausePanel::ToggleSound() {
    SoundSetting::set(!SoundSetting::on());
    refreshSoundText();
}

void PausePanel::refreshSoundText() {
    if (auto* t = soundText.get())
        t->text = Vessa::VESSALocalization::getString(SoundSetting::on() ? "soundon" : "soundoff");
}

void PausePanel::ToggleAdConsent() {
    Vessa::VESSAConsent::setPersonalised(!Vessa::VESSAConsent::personalised().value_or(false));
    refreshAdConsentText();
}

void PausePanel::refreshAdConsentText() {
    if (auto* t = adConsentText.get())
        t->text = Vessa::VESSALocalization::getString(
            Vessa::VESSAConsent::personalised().value_or(false) ? "adconsenton" : "adconsentoff");
}

void PausePanel::AskReset() {
    show(confirmReset, true);
}

void PausePanel::ConfirmReset() {
    if (ButtonCanvas* bc = canvas()) bc->ResetAll();
    show(confirmReset, false);
}

void PausePanel::CancelReset() {
    show(confirmReset, false);
}

void PausePanel::Restart() {
    // Resume comes first so that the time scale is 1 and paused_ is false before the canvas acts.
    Resume();
    if (ButtonCanvas* bc = canvas()) bc->Restart();
}

void PausePanel::LevelSelection() {
    Resume();
    if (ButtonCanvas* bc = canvas()) bc->LevelSelection();
}
