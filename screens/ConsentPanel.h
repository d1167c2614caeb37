#pragma once
// ConsentPanel: the question on the first start of a played game, whether ads may be
// personalised. It shows over the level while `VESSAConsent::shouldAsk` (asked once: the
// answer is stored, and the pause panel changes it afterwards); the game's time stands
// still until the player answers. Sits on the canvas's object beside `ButtonCanvas`.
#include "engine/core/Component.h"
#include "engine/core/ObjectRef.h"

class ConsentPanel final : public eng::ComponentOf<ConsentPanel> {
public:
    eng::ObjectRef panel;  ///< the question; hidden unless asked

    void Start() override;
    /// Keeps the time still while the question is up (a pause panel's resume would let it go).
    void Update() override;
    ~ConsentPanel() override;

    /// Ads may be personalised.
    void Agree();
    /// Ads may not be personalised.
    void Decline();
    [[nodiscard]] bool asking() const { return asking_; }

private:
    void answer(bool personalised);
    bool asking_ = false;
};
