#pragma once
// ButtonCanvas: the in-game canvas and the state of the round being played: axes left,
// won or lost, the round's time and the score texts. One per level scene, on the object
// tagged "ButtonCanvas". It also runs the win sequence and the level's navigation, reports
// the level's start, failure and success to the service layer, and revives the round after
// a rewarded video. It is the ad listener of the level-end interstitial, which ends after
// the next level was requested: its ad handlers touch only the log and the service layer,
// never the scene, and the ad layer holds the process-wide receiver that does the same
// (ButtonCanvasAdReceiver) in its place, so the finish still starts the cooling time.
#include <cstdint>
#include <string>
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/ObjectRef.h"
#include "engine/core/Scene.h"
#include "engine/core/Sequence.h"
#include "engine/ui/Widgets.h"
#include "screens/LevelStars.h"
#include "service/AdvertListener.h"
#include "service/VESSAUtil.h"

/// The round state of a level (axes, win, loss, time, score); the name is the scene object it sits on.
class ButtonCanvas final : public eng::ComponentOf<ButtonCanvas>, public Vessa::advertisement::AdvertListener {
public:
    static constexpr const char* TAG = "ButtonCanvas adver";
    static constexpr const char* AD_GAMEOBJECT = "ButtonCanvas";

    eng::TemplateRef axePrefab;                        ///< one axe icon; copies fill the icon row at setup
    eng::ObjectRef axesParent;                         ///< the icon row; child 0 is in the scene
    std::int32_t axes = 0;                             ///< axes left to throw
    eng::Color disabledColor{0.3f, 0.3f, 0.3f, 0.5f};  ///< a spent axe's icon
    eng::Weak<eng::TextWidget> scoreText;              ///< shows the stored running score
    eng::Weak<eng::TextWidget> bestScoreText;          ///< shows the best-score word and the stored best score
    bool win = false;
    bool lose = false;
    bool next = false;                       ///< one-shot: start the win sequence on the next refresh
    bool axeOver = false;                    ///< the last axe has been thrown
    eng::ObjectRef losePanel;                ///< the child "LosePanel"; shown while `lose` is set
    eng::Weak<eng::Slider> bossSlider;       ///< the boss's health bar
    eng::Weak<eng::TextWidget> levelNumber;  ///< the level label
    eng::TemplateRef winParticles;           ///< the win effect
    eng::Weak<eng::TextWidget> m_gameTimer;  ///< looked up at every setup at "InGame/GameTimer"
    float m_gameSeconds = 0;                 ///< seconds of game time in the round, at most 99.99
    bool m_ifGameElapse = false;             ///< the timer runs
    std::int32_t m_level = 0;                ///< the level number (the scene's name)
    bool m_ifNewLevel = false;               ///< the level was not completed before: hits score
    std::string lastLevelName = "100";       ///< the game's last level: its win leads to the level selection

    /// Misses the level forgives for three stars (set by the content from the measured play).
    std::int32_t starsForgiven = 0;
    /// The round's clock may show at most this for three stars; 0: no time asked (set by the
    /// content from the measured play).
    float starSeconds = 0;
    /// The level's star thresholds.
    [[nodiscard]] LevelStars::Thresholds starThresholds() const;
    /// Stars of the round: 1 to 3 once it is won (from the axes it spared and its time), 0 before.
    [[nodiscard]] int earnedStars() const;
    /// Axes a round without a miss would have left: the budget less the hits it needs.
    [[nodiscard]] std::int32_t perfectSpare() const { return perfectSpare_; }

    /// Reference pixels between two icons of the row.
    float iconGap = 6.0f;

    /// Where icon `index` of `count` sits in a row of `rowSize` reference pixels, for icons
    /// of `iconSize`: one line while they fit, else two lines of smaller icons, drawn
    /// closer together as needed; any budget stays inside the row.
    [[nodiscard]] static eng::UIRect iconRect(int index, int count, eng::Vec2 rowSize, eng::Vec2 iconSize, float gap);

    /// Preloads the revive video for the lose panel, then sets up the round.
    void Start() override;
    /// The per-frame refresh: win and loss decision, panel, texts, timer, boss bar, back key.
    void Update() override;
    /// A win whose sequence has not stored it yet is stored now.
    void OnApplicationQuit() override;

    /// One axe thrown: its icon is spent from the end of the row.
    void Axed();
    /// A target hit: adds `score` to "Score" on a level not completed before.
    void AddScore(int score);

    /// Reloads the level; the running score stays.
    void Restart();
    /// Reloads the level with the running score at 0 ("Retry").
    void FailRestart();
    void Back();
    void LevelSelection();
    /// Both scores to 0; level completion stays and the scene goes on.
    void ResetAll();

    /// The revive after a rewarded video: every sequence stops (pending loss confirmations
    /// too), a new axe budget (the boss's need; else the axes left, but at least one per
    /// standing target), the budget's icons lit, flags cleared, the timer from 0.
    void PostRewardAd();

    // AdvertListener (the level-end interstitial): log lines; the finish starts the
    // placement's cooling time.
    void onAdLoaded(int type, const std::string& position) override;
    void onAdShowed(int type, const std::string& position) override;
    void onAdClicked(int type, const std::string& position) override;
    void onAdRewarded(int type, const std::string& position) override;
    void onAdError(int type, const std::string& position, const std::string& error) override;
    void onAdFinished(int type, const std::string& position) override;
    /// The process-wide receiver of these events.
    [[nodiscard]] Vessa::advertisement::AdvertListenerRef lastingReceiver() const override;

    // The same events as one text, "placement" or "placement|more"; nothing in the app
    // delivers these.
    void onAdLoaded(const Vessa::OptString& param);
    void onAdShowed(const Vessa::OptString& param);
    void onAdClicked(const Vessa::OptString& param);
    void onAdRewarded(const Vessa::OptString& param);
    void onAdError(const Vessa::OptString& param);
    void onAdFinished(const Vessa::OptString& param);

    /// The round's length for the level reports: `seconds` x 1000 as a float in general
    /// format, at most 7 significant digits, no trailing zeros (12.5 -> "12500").
    [[nodiscard]] static std::string formatDuration(float seconds);

    /// The timer's text: two integer digits at least, two decimals ("03.50").
    [[nodiscard]] static std::string formatGameTime(float seconds);
    /// The level's name: the active scene's name, the level number in decimal.
    [[nodiscard]] std::string levelName() const;

private:
    void Reset();
    void CommonResetValues();
    void LogBestScore();
    void CheckWin();
    void CheckLose();
    eng::Sequence PostLose();
    /// The failure report of a lost round, once per loss: out of axes or a bomb.
    void reportFailure();
    bool failureReported_ = false;  ///< this loss was reported; cleared with the round's flags
    eng::Sequence PostWin();
    /// The won level marked completed, with its stars.
    void storeWin();
    bool winStored_ = false;

    [[nodiscard]] std::int32_t axeBudget() const;
    [[nodiscard]] std::int32_t reviveBudget() const;
    void rebuildIconRow();
    /// The score texts, read again from the store only when it was written since.
    void refreshTexts();
    std::uint64_t shownRevision_ = 0;  ///< the store's revision the score texts show
    /// Hits the level needs at least: one per target, the boss's health in hits.
    [[nodiscard]] std::int32_t hitsNeeded() const;
    std::int32_t perfectSpare_ = 0;
    bool revived_ = false;
    void advanceTimer();
};
