#pragma once
// MainMenu: the app's first scene. It starts the publisher service layer and sends the
// player straight on to the first level not yet completed, so it is on screen for its
// first frame only. Its play button leads to the level selection.
#include <cstdint>
#include "engine/core/Component.h"
#include "engine/core/ObjectRef.h"
#include "engine/ui/Widgets.h"

class MainMenu final : public eng::ComponentOf<MainMenu> {
public:
    eng::Weak<eng::TextWidget> Title;        ///< the app's name
    eng::Weak<eng::TextWidget> bestScore;    ///< the best-score word and the stored best score
    eng::Weak<eng::ImageWidget> vessaAbout;  ///< the about panel (carries a VessaAbout); hidden until opened
    std::int32_t totalLevelNum = 100;        ///< the number of levels (set from the list of levels)

    /// Frames per second asked of the platform at start.
    static constexpr int TARGET_FRAME_RATE = 120;

    /// Texts, frame rate, the level to resume, then the service layer's start.
    void Start() override;

    /// The play button: reports "StartButtonDown" and opens the level selection.
    void Play();
    /// The about button: fills the panel with the share texts and addresses and shows it.
    void onAboutClicked();

    /// The level the menu resumes at: the lowest of the `levels` levels whose stored value
    /// is 0; level 1 when every level holds another value.
    [[nodiscard]] static std::int32_t getLastUnlockedLevel(std::int32_t levels);
};
