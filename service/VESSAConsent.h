#pragma once
// The player's answer to "may ads be personalised?": asked once, on the first start of a
// played game (never in headless, bot, screenshot, bounded or seeded runs, nor when the
// publisher turns the question off with "ask_ad_consent" in settings.json), kept in the
// preference "adconsent" (1 yes, 0 no; absent: not answered) and changeable in the pause
// panel. Every ad network client is given it before it starts and again at each change,
// so each of its requests carries the answer in force.
#include <optional>

namespace Vessa {

class VESSAConsent {
public:
    static constexpr const char* TAG = "VESSAConsent";
    static constexpr const char* PREFERENCE_TAG_ADCONSENT = "adconsent";

    /// The stored answer: true personalised, false not; none when never answered.
    [[nodiscard]] static std::optional<bool> personalised();
    /// Stores the answer and gives it to every ad network client.
    static void setPersonalised(bool personalised);
    /// Whether this run may put the question to the player (main allows it for a played
    /// window); off by default, so tests and tools never see it.
    static void setAskingAllowed(bool allowed);
    /// The question is to be shown now: asking allowed, the question on in the settings,
    /// and no answer stored yet.
    [[nodiscard]] static bool shouldAsk();

    /// Back to the state at process start (tests).
    static void reset();
};

}  // namespace Vessa
