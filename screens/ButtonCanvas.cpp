// The round state of a level (axes, win, loss, time, score); the name is the scene object it sits on.
#include "screens/ButtonCanvas.h"
#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/NumberText.h"
#include "game/BossScript.h"
#include "screens/ButtonCanvasAdReceiver.h"
#include "screens/LevelStars.h"
#include "screens/LosePanel.h"
#include "screens/SavedProgress.h"
#include "service/VESSALocalization.h"
#include "service/VESSAManager.h"
#include "service/VESSAReport.h"

namespace {
constexpr float kMaxGameSeconds = 99.99f;
/// The user level passed with every level report.
const std::string kUserLevel = "0";

// Callers need a running engine: the current engine is dereferenced without a check.
eng::SceneManager& sceneManager() {
    return eng::Engine::current()->scenes();
}

// Looks a widget up by path under `root`. A missing object and a missing component both give an
// empty handle, so users test `get()` before writing to it.
template <class W>
eng::Weak<W> widgetAt(eng::Transform& root, std::string_view path) {
    eng::Transform* t = root.find(path);
    W* w = t ? t->gameObject().getComponent<W>() : nullptr;
    return w ? w->weakSelf() : eng::Weak<W>{};
}
}  // namespace

// --- setup -------------------------------------------------------------------------------

void ButtonCanvas::Start() {
    // A canvas without a "LosePanel" child still makes the request, with a null object in the
    // panel's place.
    eng::Transform* panel = transform().find("LosePanel");
    (void)Vessa::VESSAManager::loadAdvertmentIfNot(std::string(LosePanel::AD_REWARDNAME),
                                                   panel ? &panel->gameObject() : nullptr);
    Reset();
}

// The order matters: the level's name and number must be known before the start is reported, and
// the axe budget before the spare count and the icon row, which are both derived from it.
void ButtonCanvas::Reset() {
    stopAllSequences();
    CommonResetValues();
    const std::string name = levelName();
    if (SavedProgress::levelValue(name) != 1) m_ifNewLevel = true;
    m_level = 0;
    // A name that does not begin with a number leaves `m_level` at the 0 set above, because
    // `from_chars` writes nothing on failure; "12" gives 12.
    std::from_chars(name.data(), name.data() + name.size(), m_level);
    Vessa::VESSAManager::levelStart(&gameObject(), name, m_level, kUserLevel);
    axes = axeBudget();
    // Taken while every target still stands, since later counts would shrink with the hits. Seven
    // targets and no boss give 9 axes and 7 hits, so a round without a miss spares 2. A budget
    // below the need counts as 0 spare.
    perfectSpare_ = std::max(0, axes - hitsNeeded());
    revived_ = false;
    rebuildIconRow();
}

std::int32_t ButtonCanvas::hitsNeeded() const {
    auto needed = static_cast<std::int32_t>(scene()->findGameObjectsWithTag("TargetParent").size());
    // The boss adds its hits to those of the targets. The quotient is rounded up because a last
    // partial hit still costs an axe, and a boss with no positive damage adds nothing, which also
    // avoids dividing by zero.
    if (eng::GameObject* boss = scene()->findWithTag("BossParent"))
        if (auto* record = boss->getComponent<BossScript>(); record && record->damage > 0)
            needed += static_cast<std::int32_t>(std::ceil(record->health / record->damage));
    return needed;
}

// Built from the spare count fixed at setup, so the thresholds stay the same while axes are being
// thrown.
LevelStars::Thresholds ButtonCanvas::starThresholds() const {
    return LevelStars::thresholdsFor(perfectSpare_, starsForgiven, starSeconds);
}

// Reads the live axe count, clock and revive flag, so the result means something only once the
// round is won; until then it is 0.
int ButtonCanvas::earnedStars() const {
    if (!win) return 0;
    return LevelStars::earned(axes, starThresholds(), revived_, m_gameSeconds);
}

// The part of the setup that a new round and a revive share. It leaves `axes` and `revived_` alone
// because the two callers need different values there: each sets them itself.
void ButtonCanvas::CommonResetValues() {
    axeOver = false;
    win = false;
    lose = false;
    failureReported_ = false;
    m_gameSeconds = 0;
    // Looked up before the text is written below; a canvas without this widget still counts the
    // time and just shows none.
    m_gameTimer = widgetAt<eng::TextWidget>(transform(), "InGame/GameTimer");
    m_ifGameElapse = true;
    // Shown at once, so a revive does not leave the stopped time on screen for a frame.
    if (auto* t = m_gameTimer.get()) t->text = formatGameTime(m_gameSeconds);
    if (auto* label = levelNumber.get()) label->text = Vessa::VESSALocalization::getString("level") + " " + levelName();
    if (eng::GameObject* panel = losePanel.get()) panel->setActive(false);
}

// A boss's own figure replaces the target count here rather than adding to it. Both cases get two
// spare axes: a boss that asks for 10 gives 12, and seven targets without a boss give 9.
std::int32_t ButtonCanvas::axeBudget() const {
    if (eng::GameObject* boss = scene()->findWithTag("BossParent"))
        if (auto* record = boss->getComponent<BossScript>()) return record->noOfAxeRequired + 2;
    return static_cast<std::int32_t>(scene()->findGameObjectsWithTag("TargetParent").size()) + 2;
}

// Leaves one icon per axe, in throwing order from the end, which is what lets `Axed` find an icon
// by the axe count. Child 0 is kept and reused, so an empty row cannot be filled and is left as it
// is.
void ButtonCanvas::rebuildIconRow() {
    eng::GameObject* row = axesParent.get();
    if (!row || row->transform().childCount() == 0) return;
    eng::GameObject& first = row->transform().child(0)->gameObject();
    auto* firstIcon = first.getComponent<eng::ImageWidget>();
    if (firstIcon) firstIcon->color = eng::Color::white();
    // At once, not at the end of the frame: the row's indices must be right from here on.
    while (row->transform().childCount() > 1) scene()->destroyImmediate(row->transform().child(1)->gameObject());
    if (!axePrefab) return;
    // Starts at 1 because child 0 already stands for the first axe: a budget of 9 makes 8 copies.
    for (int i = 1; i < axes; ++i) scene()->instantiate(*axePrefab, &row->transform());
    auto* rowWidget = row->getComponent<eng::ImageWidget>();
    if (!rowWidget || !firstIcon) return;
    // The template's size is preferred because the loop below overwrites the size of the icons in
    // the row, the first one included.
    const eng::Vec2 iconSize = axePrefab->root().getComponent<eng::ImageWidget>()
                                   ? axePrefab->root().getComponent<eng::ImageWidget>()->rect.size
                                   : firstIcon->rect.size;
    for (int i = 0; i < axes; ++i)
        if (auto* image = row->transform().child(i)->gameObject().getComponent<eng::ImageWidget>())
            image->rect = iconRect(i, axes, rowWidget->rect.size, iconSize, iconGap);
}

eng::UIRect ButtonCanvas::iconRect(int index, int count, eng::Vec2 rowSize, eng::Vec2 iconSize, float gap) {
    count = std::max(count, 1);
    // n icons have only n - 1 gaps between them, so the last one needs no room after it.
    auto fits = [&](int perLine, eng::Vec2 size) {
        return static_cast<float>(perLine) * size.x + static_cast<float>(perLine - 1) * gap <= rowSize.x;
    };
    int lines = 1;
    eng::Vec2 size = iconSize;
    if (!fits(count, size)) {
        lines = 2;
        // Two lines share the row's height.
        const float k = std::min(1.0f, (rowSize.y - gap) * 0.5f / iconSize.y);
        size = {iconSize.x * k, iconSize.y * k};
    }
    // Rounds up, so with an odd count the first line takes the extra icon: 7 on two lines gives 4
    // and 3.
    const int perLine = (count + lines - 1) / lines;
    float step = size.x + gap;
    // Icons still too wide are spread so that the last one ends exactly at the row's edge,
    // overlapping if they must. Forty of the 20-wide icons above make 20 per line, with a step of
    // 280 / 19, about 14.7. A single icon keeps the plain step, as the division would be by zero.
    if (!fits(perLine, size) && perLine > 1) step = (rowSize.x - size.x) / static_cast<float>(perLine - 1);
    const int line = index / perLine, column = index % perLine;
    const float y = lines == 1 ? 0.0f : (line == 0 ? 1.0f : -1.0f) * (size.y + gap) * 0.5f;
    return eng::UIRect::at({0, 0.5f}, {size.x * 0.5f + static_cast<float>(column) * step, y}, size);
}

// --- the throws and the score ------------------------------------------------------------

void ButtonCanvas::Axed() {
    // The caller must check that an axe is left before throwing.
    assert(axes > 0 && "an axe thrown with none left");
    // Done before the count drops, because the last unspent icon is at `axes - 1`: with 9 axes
    // left it is child 8.
    if (eng::GameObject* row = axesParent.get())
        if (eng::Transform* icon = row->transform().child(axes - 1))
            if (auto* image = icon->gameObject().getComponent<eng::ImageWidget>()) image->color = disabledColor;
    axes = axes - 1;
    if (axes <= 0 && !axeOver) axeOver = true;
}

// On a level completed before, the running score stays unchanged, but the best score is still
// compared with it.
void ButtonCanvas::AddScore(int score) {
    if (m_ifNewLevel) SavedProgress::setScore(SavedProgress::score() + score);
    LogBestScore();
}

void ButtonCanvas::LogBestScore() {
    const std::int32_t score = SavedProgress::score();
    if (score > SavedProgress::bestScore()) SavedProgress::setBestScore(score);
}

// --- the per-frame refresh ---------------------------------------------------------------

void ButtonCanvas::Update() {
    // The win is tested first, so a last axe that clears the level counts as a win. Once either
    // flag is set, the outcome is no longer decided here.
    if (!win && !lose) {
        CheckWin();
        CheckLose();
    }
    // A bomb sets `lose` straight away, without the confirmation: its loss is reported here,
    // then marked as a bomb's, so a funnel can tell it from a loss out of axes.
    if (lose && !win && !failureReported_) {
        // A loss out of axes never gets here, because `PostLose` reports it before it sets `lose`.
        // The report also sets the flag that keeps this branch from running again on the next
        // frame.
        reportFailure();
        Vessa::VESSAReport::reportEvent("level" + levelName() + "_bomb");
    }
    if (lose)
        if (eng::GameObject* panel = losePanel.get()) panel->setActive(true);
    // `CheckWin` sets this flag earlier in the same frame. It is cleared before the start, so one
    // win starts one sequence.
    if (next) {
        next = false;
        startSequence(PostWin());
    }
    refreshTexts();
    advanceTimer();
    if (scene()->anyWithTag("BossParent"))
        if (auto* slider = bossSlider.get()) slider->gameObject().setActive(true);
    if (eng::Engine::current()->input().keyDown(eng::Key::Escape)) Back();
}

// The level is won when neither a target nor a boss is left in the scene, unless it was already
// lost. The clock stops here, ahead of this frame's `advanceTimer`, so the win sequence adds
// nothing to the time that the stars and the report use.
void ButtonCanvas::CheckWin() {
    if (scene()->anyWithTag("TargetParent") || scene()->anyWithTag("BossParent") || lose) return;
    m_ifGameElapse = false;
    win = true;
    lose = false;
    next = true;
}

// Runs on each frame that the axes are at 0 and the round is undecided, so several confirmations
// can be waiting at once. The first to finish sets `lose`, and the others then return without
// effect.
void ButtonCanvas::CheckLose() {
    if (axes != 0) return;
    m_ifGameElapse = false;
    startSequence(PostLose());
}

eng::Sequence ButtonCanvas::PostLose() {
    co_await eng::waitSeconds(2.0);
    // Checked again after the wait: the last axe may have won the level meanwhile, a bomb may have
    // ended it, or an earlier confirmation may have settled it.
    if (win || lose || !axeOver) co_return;
    // Must come before `lose` is set, or `Update` would take this loss for a bomb's and report it
    // as one.
    reportFailure();
    lose = true;
}

void ButtonCanvas::reportFailure() {
    failureReported_ = true;
    Vessa::VESSAManager::levelFailure(&gameObject(), levelName(), m_level, formatDuration(m_gameSeconds), kUserLevel,
                                      false);
}

void ButtonCanvas::refreshTexts() {
    const std::uint64_t revision = eng::Preferences::revision();
    // Skips the store reads and the string building on frames where nothing was written.
    if (revision == shownRevision_) return;
    shownRevision_ = revision;
    if (auto* t = scoreText.get()) t->text = std::to_string(SavedProgress::score());
    if (auto* t = bestScoreText.get())
        t->text = Vessa::VESSALocalization::getString("bestscore") + " " + std::to_string(SavedProgress::bestScore());
}

void ButtonCanvas::advanceTimer() {
    if (!m_ifGameElapse) return;
    m_gameSeconds += eng::Time::deltaTime();
    // The stored time is capped, not just its display, so the stars and the reports see the same
    // limit. It also keeps the text at five characters.
    if (m_gameSeconds > kMaxGameSeconds) m_gameSeconds = kMaxGameSeconds;
    if (auto* t = m_gameTimer.get()) t->text = formatGameTime(m_gameSeconds);
}

std::string ButtonCanvas::formatGameTime(float seconds) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%05.2f", static_cast<double>(seconds));
    return buf;
}

std::string ButtonCanvas::formatDuration(float seconds) {
    return eng::generalText(seconds * 1000.0f, 7);
}

// Empty when there is no scene.
std::string ButtonCanvas::levelName() const {
    return scene() ? scene()->name() : std::string();
}

// --- the level's lifecycle ---------------------------------------------------------------

eng::Sequence ButtonCanvas::PostWin() {
    co_await eng::waitSeconds(0.5);
    if (winParticles) scene()->instantiate(*winParticles);
    co_await eng::waitSeconds(1.5);
    const std::string name = levelName();
    // Two seconds after the win, and before any load is requested, since the level's name, axes
    // and time are read from the round that is ending. `OnApplicationQuit` covers a close during
    // those two seconds.
    storeWin();
    if (name == lastLevelName) {
        sceneManager().loadScene("LevelSelection");
        co_return;
    }
    // The next level is the next scene in build order, so that order must follow the level
    // numbers.
    sceneManager().loadScene(scene()->buildIndex() + 1);
    Vessa::VESSAManager::levelSuccess(&gameObject(), levelName(), m_level, formatDuration(m_gameSeconds), kUserLevel,
                                      true);
}

// Needs `win` still set, or `earnedStars` would give 0. The value 1 is what `Reset` reads on a
// later visit to tell that the level no longer scores.
void ButtonCanvas::storeWin() {
    SavedProgress::setLevelValue(levelName(), 1);
    SavedProgress::raiseLevelStars(m_level, earnedStars());
    winStored_ = true;
}

void ButtonCanvas::OnApplicationQuit() {
    // Closed (window, signal, shutdown) during the win sequence: the win is kept. A load the
    // player asked for meanwhile (Escape, a button) keeps its meaning: nothing is stored.
    if (!win || winStored_ || sceneManager().hasPendingLoad()) return;
    storeWin();
    eng::Log::info("Level " + levelName() + " won as the game closed: stored");
}

void ButtonCanvas::Restart() {
    if (eng::GameObject* panel = losePanel.get()) panel->setActive(false);
    sceneManager().loadScene(scene()->buildIndex());
}

// Unlike `Restart`, clears the running score first; the best score is kept.
void ButtonCanvas::FailRestart() {
    SavedProgress::setScore(0);
    if (eng::GameObject* panel = losePanel.get()) panel->setActive(false);
    sceneManager().loadScene(scene()->buildIndex());
}

void ButtonCanvas::Back() {
    sceneManager().loadScene("LevelSelection");
}

void ButtonCanvas::LevelSelection() {
    sceneManager().loadScene("LevelSelection");
}

// Leaves the texts to `refreshTexts`, which sees that the store was written.
void ButtonCanvas::ResetAll() {
    SavedProgress::setBestScore(0);
    SavedProgress::setScore(0);
}

// --- the revive --------------------------------------------------------------------------

void ButtonCanvas::PostRewardAd() {
    // A confirmation left over from before the revive could otherwise end the new round early, if
    // its axes also ran out before the old wait was over.
    stopAllSequences();
    axes = reviveBudget();
    revived_ = true;
    // Lights the icons from the start of the row, so the lit ones again match the axe count that
    // `Axed` works from. A budget larger than the row lights only the icons there are.
    if (eng::GameObject* row = axesParent.get())
        for (int i = 0; i < axes; ++i)
            if (eng::Transform* icon = row->transform().child(i))
                if (auto* image = icon->gameObject().getComponent<eng::ImageWidget>())
                    image->color = eng::Color::white();
    // Hides the panel and clears `failureReported_` too, so a second loss in the same level is
    // reported again.
    CommonResetValues();
    eng::Log::info("Revived");
}

std::int32_t ButtonCanvas::reviveBudget() const {
    // The boss's own need, without the setup's two spare axes.
    if (eng::GameObject* boss = scene()->findWithTag("BossParent"))
        if (auto* record = boss->getComponent<BossScript>()) return record->noOfAxeRequired;
    const auto standing = static_cast<std::int32_t>(scene()->findGameObjectsWithTag("TargetParent").size());
    // A bomb can end the round with axes in hand, and those are never taken away: 3 left with 5
    // targets standing gives 5, while 3 left with 2 standing stays 3.
    return std::max(axes, standing);
}

// --- ad events ---------------------------------------------------------------------------
// Held by the ad layer as the process-wide receiver, which does the same: the level-end ad
// ends after this canvas's scene has ended.

namespace {
void adLog(const std::string& msg) {
    Vessa::VESSAUtil::VESSALog(Vessa::VESSAUtil::LOG_TYPE_DEBUG, ButtonCanvas::TAG, msg);
}
}  // namespace

// Handed out in place of this canvas, so that whoever holds it does not depend on the scene's
// lifetime.
Vessa::advertisement::AdvertListenerRef ButtonCanvas::lastingReceiver() const {
    return ButtonCanvasAdReceiver::ref();
}

// This and the other typed handlers pass straight on, so an event has the same effect whether it
// arrives here or at the shared receiver.
void ButtonCanvas::onAdLoaded(int type, const std::string& position) {
    ButtonCanvasAdReceiver::instance().onAdLoaded(type, position);
}

void ButtonCanvas::onAdShowed(int type, const std::string& position) {
    ButtonCanvasAdReceiver::instance().onAdShowed(type, position);
}

void ButtonCanvas::onAdClicked(int type, const std::string& position) {
    ButtonCanvasAdReceiver::instance().onAdClicked(type, position);
}

void ButtonCanvas::onAdRewarded(int type, const std::string& position) {
    ButtonCanvasAdReceiver::instance().onAdRewarded(type, position);
}

void ButtonCanvas::onAdError(int type, const std::string& position, const std::string& error) {
    ButtonCanvasAdReceiver::instance().onAdError(type, position, error);
}

void ButtonCanvas::onAdFinished(int type, const std::string& position) {
    ButtonCanvasAdReceiver::instance().onAdFinished(type, position);
}

// In these text versions an absent parameter is logged as empty text.
void ButtonCanvas::onAdLoaded(const Vessa::OptString& param) {
    adLog(" onAdLoaded " + param.value_or(""));
}

void ButtonCanvas::onAdShowed(const Vessa::OptString& param) {
    adLog(" onAdShowed " + param.value_or(""));
}

void ButtonCanvas::onAdClicked(const Vessa::OptString& param) {
    adLog(" onAdClicked " + param.value_or(""));
}

void ButtonCanvas::onAdRewarded(const Vessa::OptString& param) {
    adLog(" onAdRewarded " + param.value_or(""));
}

void ButtonCanvas::onAdError(const Vessa::OptString& param) {
    adLog(" onAdError " + param.value_or(""));
}

void ButtonCanvas::onAdFinished(const Vessa::OptString& param) {
    adLog(" onAdFinished " + param.value_or(""));
    const Vessa::OptString placement = Vessa::VESSAManager::getPlacementByCallbackParam(param);
    // Goes through the same function as the typed finish; a text that yields no placement is only
    // logged.
    if (placement && !placement->empty()) ButtonCanvasAdReceiver::startCoolingTime(*placement);
}
