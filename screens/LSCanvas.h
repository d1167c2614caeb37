#pragma once
// LSCanvas: the level selection ("LevelSelection"). One button per level, locked or
// unlocked by the saved progress and refreshed every frame; a level button opens its level.
// The back key quits the app; keys D (delete every stored value) and U (unlock every level)
// are developer shortcuts, live only in the service layer's debug mode.
#include <cstdint>
#include <string>
#include <vector>
#include "engine/core/Component.h"
#include "engine/core/ObjectRef.h"
#include "engine/ui/Widgets.h"

/// The level selection screen: its level buttons, locks and about button.
class LSCanvas final : public eng::ComponentOf<LSCanvas> {
public:
    /// The level buttons in level order, index 0 for level 1. Each carries a button and an
    /// image widget, and has its label (a text widget) on itself or below it.
    std::vector<eng::ObjectRef> allLevels;
    eng::PictureRef unlocked;                 ///< the image of an unlocked level button
    eng::PictureRef locked;                   ///< the image of a locked level button
    eng::Weak<eng::Button> unlockAllBt;       ///< shown only in the service layer's debug mode
    eng::Weak<eng::Button> aboutButton;       ///< its label is the first text widget below it
    eng::Weak<eng::TextWidget> title;         ///< the screen's title
    eng::Weak<eng::ImageWidget> aboutDialog;  ///< the about panel (carries a VessaAbout)
    eng::ObjectRef exitDialog;                ///< the question before the app ends; hidden until asked

    /// Level 1 unlocked for good, texts, the about button, the debug-only unlock button.
    void Start() override;
    /// Back key (on release), the level buttons, keys D and U (debug mode), in that order.
    void Update() override;

    /// Stores 1 under the keys of levels 1 to N, N being the number of level buttons.
    void UnlockAll();
    /// Reports "LevelButtonDown" with the level and opens the scene named `number`.
    void LevelLoad(const std::string& number);
    /// Quits the app.
    void Back();
    /// The screen's exit button: asks first (`exitDialog`), whose answers are the two below.
    void AskExit();
    /// Closes the question; the level selection stays.
    void onExitCancel();
    /// Quits the app.
    void onExitConfirm();

private:
    /// Each button follows the stored value of the level before it: 1 unlocked, 0 locked,
    /// anything else leaves it as it is; the label always shows the level number. The store
    /// is read again only after it was written.
    void CheckLevels();
    std::uint64_t checkedRevision_ = 0;  ///< the store's revision the buttons show
    /// Shows the about panel without share texts, so it has no share button.
    void OnAboutClicked();

    bool backPressed_ = false;  ///< the back key went down while this screen was up
};
