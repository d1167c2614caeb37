#pragma once
// LevelHud: what the level canvas shows around the round, read from the round state each
// frame: the level's title at the start, a "tap to throw" hint until the first throw (on
// level 1), a resting axe at the bottom edge while an axe is to come, the "Level complete"
// banner with the round's stars and the level's points a beat after the last hit (so the
// shatter is seen first), the level's three-star time beside the clock (greyed once passed), the white flash of a bomb,
// and the lose panel sliding in (after the blast has been seen, when a bomb lost the round). Sits on the canvas's
// object beside `ButtonCanvas`; it changes looks only, never the round.
#include <cstdint>
#include <string>
#include <vector>
#include "engine/core/Component.h"
#include "engine/core/ObjectRef.h"
#include "engine/ui/Widgets.h"

class ButtonCanvas;

class LevelHud final : public eng::ComponentOf<LevelHud> {
public:
    static constexpr float TITLE_SECONDS = 2.4f;       ///< the level's title stays this long
    static constexpr float TITLE_FADE_SECONDS = 0.5f;  ///< and fades out over the last part
    static constexpr float PANEL_SLIDE_SECONDS = 0.35f;
    static constexpr float BLAST_SECONDS = 0.9f;       ///< a bomb's blast plays before its lose panel comes in
    static constexpr float PANEL_SLIDE_FROM = 1100;    ///< reference pixels above its place
    static constexpr float WIN_BEAT_SECONDS = 0.4f;    ///< from the win to its banner
    static constexpr float STAR_STEP_SECONDS = 0.18f;  ///< between two stars lighting up
    static constexpr float STAR_POP_SECONDS = 0.25f;   ///< a star's pop to its size

    eng::ObjectRef titleBanner;            ///< "Level 12" and the level's title
    eng::Weak<eng::TextWidget> levelText;  ///< "Level 12" on the banner
    eng::Weak<eng::TextWidget> titleText;  ///< the title line of the banner
    std::string levelTitle;                ///< set by the content, in the player's language
    std::string bossName;                  ///< a boss level's boss, in the player's language; empty elsewhere
    eng::Weak<eng::TextWidget> winTitle;   ///< "Level complete!", or the boss's defeat
    eng::Weak<eng::TextWidget> tapHint;    ///< shown on level 1 until the first throw
    bool showTapHint = false;
    eng::ObjectRef restingAxe;              ///< the next axe, waiting at the bottom edge
    eng::ObjectRef winBanner;               ///< "Level complete!"
    eng::Weak<eng::TextWidget> winPoints;   ///< "+30": the points of this level
    eng::Weak<eng::ImageWidget> flash;      ///< full-screen white, for a bomb
    eng::Weak<eng::ImageWidget> soundIcon;  ///< shown for a moment when the sound is switched
    eng::PictureRef soundOnPicture, soundOffPicture;
    static constexpr float SOUND_ICON_SECONDS = 1.2f;
    std::vector<eng::Weak<eng::ImageWidget>> winStars;  ///< the banner's three stars, left to right
    eng::PictureRef starEarned;                         ///< a star the round earned
    eng::PictureRef starMissed;                         ///< one it did not
    eng::ObjectRef starTime;                   ///< beside the clock: the level's three-star time, if it has one
    eng::Weak<eng::ImageWidget> starTimeIcon;  ///< its star, greyed once the clock has passed the time
    eng::Weak<eng::TextWidget> starTimeText;   ///< the time, as the clock shows times

    void Start() override;
    void Update() override;

    /// A bomb went off: the screen flashes, and the lose panel waits for the blast.
    void bombWentOff();

    /// The title banner's opacity: 1, then fading to 0 at TITLE_SECONDS.
    [[nodiscard]] float titleAlpha() const;

private:
    [[nodiscard]] ButtonCanvas* canvas() const;
    void updateTitle();
    void updateHintAndAxe(const ButtonCanvas& bc, float dt);
    void updateWin(const ButtonCanvas& bc, float dt);
    void updateFlash(float dt);
    void updateSoundIcon(float dt);
    void updateStarTime(const ButtonCanvas& bc);
    void updateLosePanel(const ButtonCanvas& bc, float dt);
    /// The lose panel without its video offer: a shorter board, Retry in the middle.
    void compactLosePanel(eng::GameObject& panel, bool compact);
    static constexpr float COMPACT_SHRINK = 150;  ///< reference pixels off the board's height
    static constexpr float RETRY_RISE = 10;

    float clock_ = 0;
    std::int32_t startAxes_ = 0;
    std::int32_t startScore_ = 0;
    std::int32_t lastAxes_ = 0;
    float reload_ = 1;  ///< 0 at a throw, 1 once the resting axe is back in place
    bool winShown_ = false;
    int soundWas_ = -1;  ///< the switch as last seen (-1: not yet)
    int soundNow_ = 1;
    std::uint64_t soundRevision_ = 0;
    float soundClock_ = SOUND_ICON_SECONDS;
    float winClock_ = 0;                ///< seconds since the round was won
    std::vector<eng::Vec2> starSizes_;  ///< each star's size as built
    float flashAlpha_ = 0;
    bool bombLoss_ = false;
    bool panelShown_ = false;
    float panelClock_ = 0;
    float panelDelay_ = 0;
    float panelDimAlpha_ = -1;
    float restingAxeY_ = 0;
    bool compact_ = false;
};
