#pragma once
// ButtonCanvas: the in-game canvas and the state of the round being played: axes left,
// won or lost, the round's time and the score texts. One per level scene, on the object
// tagged "ButtonCanvas". It also runs the win sequence and the level's navigation.
#include <cstdint>
#include <string>
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/ObjectRef.h"
#include "engine/core/Scene.h"
#include "engine/core/Sequence.h"
#include "engine/ui/Widgets.h"

class ButtonCanvas : public eng::ComponentOf<ButtonCanvas> {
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

    /// Reference pixels between two icons of the row.
    float iconGap = 6.0f;

    void Start() override;
    /// The per-frame refresh: win and loss decision, panel, texts, timer, boss bar, back key.
    void Update() override;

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
    eng::Sequence PostWin();

    [[nodiscard]] std::int32_t axeBudget() const;
    void rebuildIconRow();
    void refreshTexts();
    void advanceTimer();
};
