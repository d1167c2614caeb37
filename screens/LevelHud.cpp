#include "screens/LevelHud.h"
#include <algorithm>
#include <cmath>
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "screens/ButtonCanvas.h"
#include "screens/SavedProgress.h"
#include "screens/SoundSetting.h"
#include "service/VESSALocalization.h"

namespace {
constexpr float kFlashFadePerSecond = 2.2f;
constexpr float kReloadPerSecond = 5;

// Sets the alpha outright and does not multiply it: a child built at half alpha also ends at the
// value given here.
void setAlpha(eng::GameObject& root, float alpha) {
    // Every widget below keeps its own colour; only the alpha follows.
    for (eng::Transform* t : root.transform().children()) setAlpha(t->gameObject(), alpha);
    if (auto* i = root.getComponent<eng::ImageWidget>()) i->color.a = alpha;
    if (auto* t = root.getComponent<eng::TextWidget>()) t->color.a = alpha;
}

// Cubic ease, fast first and slow at the end: 0.5 gives 1 - 0.125 = 0.875. The clamp lets callers
// pass times before the start or past the end.
float easeOut(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return 1 - (1 - t) * (1 - t) * (1 - t);
}
}  // namespace

ButtonCanvas* LevelHud::canvas() const {
    return gameObject().getComponent<ButtonCanvas>();
}

void LevelHud::Start() {
    if (ButtonCanvas* bc = canvas()) startAxes_ = lastAxes_ = bc->axes;
    startScore_ = SavedProgress::score();
    if (auto* t = titleText.get()) t->text = levelTitle;
    if (auto* t = levelText.get()) t->text = Vessa::VESSALocalization::getString("level") + " " + scene()->name();
    // A boss is introduced by its name, on a red sign.
    if (!bossName.empty()) {
        if (auto* t = levelText.get()) t->text += " · " + Vessa::VESSALocalization::getString("boss");
        if (auto* t = titleText.get()) t->text = bossName;
        if (eng::GameObject* banner = titleBanner.get())
            if (auto* sign = banner->getComponent<eng::ImageWidget>()) sign->color = {0.55f, 0.12f, 0.08f, 1};
    }
    if (eng::GameObject* axe = restingAxe.get())
        if (auto* image = axe->getComponent<eng::ImageWidget>()) restingAxeY_ = image->rect.offset.y;
    if (eng::GameObject* w = winBanner.get()) w->setActive(false);
    starSizes_.clear();
    for (auto& star : winStars) starSizes_.push_back(star.get() ? star.get()->rect.size : eng::Vec2{});
    if (auto* f = flash.get()) f->gameObject().setActive(false);
}

void LevelHud::Update() {
    ButtonCanvas* bc = canvas();
    if (!bc) return;
    const float dt = eng::Time::deltaTime();
    clock_ += dt;
    // A round over before the title has faded takes it away at once.
    if (bc->win || bc->lose) clock_ = std::max(clock_, TITLE_SECONDS);
    updateTitle();
    updateHintAndAxe(*bc, dt);
    updateWin(*bc, dt);
    updateFlash(eng::Engine::current()->unscaledDeltaTime());
    updateSoundIcon(eng::Engine::current()->unscaledDeltaTime());
    updateStarTime(*bc);
    updateLosePanel(*bc, dt);
}

void LevelHud::updateStarTime(const ButtonCanvas& bc) {
    eng::GameObject* panel = starTime.get();
    if (!panel) return;
    const float limit = bc.starThresholds().seconds;
    panel->setActive(limit > 0);
    if (limit <= 0) return;
    if (auto* t = starTimeText.get()) t->text = ButtonCanvas::formatGameTime(limit);
    // Past the time the third star is gone, whatever the rest of the round.
    const bool inTime = bc.m_gameSeconds <= limit;
    if (auto* icon = starTimeIcon.get()) icon->picture = inTime ? starEarned : starMissed;
    if (auto* t = starTimeText.get()) t->color.a = inTime ? 1.0f : 0.45f;
}

float LevelHud::titleAlpha() const {
    // Stays at 1 until TITLE_FADE_SECONDS remain, then falls in a straight line, 0.5 at half the
    // fade, to 0 at TITLE_SECONDS.
    return std::clamp((TITLE_SECONDS - clock_) / TITLE_FADE_SECONDS, 0.0f, 1.0f);
}

void LevelHud::updateTitle() {
    eng::GameObject* banner = titleBanner.get();
    if (!banner) return;
    const float a = titleAlpha();
    banner->setActive(a > 0);
    if (a > 0) setAlpha(*banner, a);
}

void LevelHud::updateHintAndAxe(const ButtonCanvas& bc, float dt) {
    const bool playing = !bc.win && !bc.lose;
    if (auto* hint = tapHint.get()) {
        // The first throw changes the axe count and so ends the hint; a revive that hands out
        // exactly the starting count brings it back.
        const bool on = showTapHint && playing && bc.axes == startAxes_;
        hint->gameObject().setActive(on);
        hint->color.a = 0.8f + 0.2f * std::sin(clock_ * 5.0f);
    }
    if (bc.axes < lastAxes_) reload_ = 0;  // thrown: the next one comes up from below
    lastAxes_ = bc.axes;
    // At 5 per second a full reload takes 0.2 seconds.
    reload_ = std::min(1.0f, reload_ + dt * kReloadPerSecond);
    if (eng::GameObject* axe = restingAxe.get()) {
        axe->setActive(playing && !bc.axeOver);
        // Always computed from the height stored in Start, so the bobbing cannot add up to a
        // drift. At reload_ 0 the axe sits 160 below rest, at 0.5 it is 20 below, and at 1 only
        // the swing of 4 either way remains.
        if (auto* image = axe->getComponent<eng::ImageWidget>())
            image->rect.offset.y = restingAxeY_ - 160 * (1 - easeOut(reload_)) + 4 * std::sin(clock_ * 2.5f);
    }
}

void LevelHud::updateWin(const ButtonCanvas& bc, float dt) {
    eng::GameObject* banner = winBanner.get();
    if (!banner || !bc.win || bc.lose) return;
    winClock_ += dt;
    if (winClock_ < WIN_BEAT_SECONDS) return;
    if (!winShown_) {
        winShown_ = true;
        banner->setActive(true);
        // A boss win celebrates the boss; its points are the level's, 0 as it scores no hit.
        if (auto* t = winPoints.get())
            t->text =
                bossName.empty() ? "+" + std::to_string(std::max(0, SavedProgress::score() - startScore_)) : bossName;
        if (auto* t = winTitle.get())
            if (!bossName.empty()) t->text = Vessa::VESSALocalization::getString("bossdefeated");
    }
    // The stars light up one after another, each with a little pop past its size.
    const int stars = bc.earnedStars();
    for (std::size_t i = 0; i < winStars.size() && i < starSizes_.size(); ++i) {
        eng::ImageWidget* star = winStars[i].get();
        if (!star) continue;
        const float t = (winClock_ - WIN_BEAT_SECONDS - STAR_STEP_SECONDS * float(i)) / STAR_POP_SECONDS;
        const bool earned = int(i) < stars;
        star->picture = earned ? starEarned : starMissed;
        const float k = earned ? std::clamp(t, 0.0f, 1.0f) : 1.0f;
        const float pop = earned ? 1.0f + 0.35f * std::sin(k * eng::kPi) : 1.0f;
        const float scale = earned ? easeOut(k) * pop : 1.0f;
        star->rect.size = {starSizes_[i].x * scale, starSizes_[i].y * scale};
    }
}

void LevelHud::updateSoundIcon(float dt) {
    // M (or the pause panel's switch) answers with a speaker, on or struck through; also
    // while the game is paused, so real time, not game time.
    // The switch is stored: read it again only after the store was written.
    const std::uint64_t revision = eng::Preferences::revision();
    if (revision != soundRevision_ || soundWas_ < 0) soundNow_ = SoundSetting::on() ? 1 : 0;
    soundRevision_ = revision;
    const int on = soundNow_;
    if (soundWas_ >= 0 && on != soundWas_) soundClock_ = 0;
    soundWas_ = on;
    soundClock_ += dt;
    auto* icon = soundIcon.get();
    if (!icon) return;
    const bool shown = soundClock_ < SOUND_ICON_SECONDS;
    icon->gameObject().setActive(shown);
    if (!shown) return;
    icon->picture = on ? soundOnPicture : soundOffPicture;
    icon->color.a = std::clamp((SOUND_ICON_SECONDS - soundClock_) / 0.3f, 0.0f, 1.0f);
}

void LevelHud::bombWentOff() {
    flashAlpha_ = 0.85f;
    bombLoss_ = true;
    // The danger hit has shown the panel in this same frame: hold it back too.
    if (panelShown_ && panelClock_ < PANEL_SLIDE_SECONDS * 0.5f) panelDelay_ = panelClock_ + BLAST_SECONDS;
}

void LevelHud::updateFlash(float dt) {
    auto* f = flash.get();
    if (!f) return;
    // From 0.85 at 2.2 per second the flash is gone after about 0.39 seconds.
    flashAlpha_ = std::max(0.0f, flashAlpha_ - dt * kFlashFadePerSecond);
    f->gameObject().setActive(flashAlpha_ > 0);
    f->color.a = flashAlpha_;
}

void LevelHud::compactLosePanel(eng::GameObject& panel, bool compact) {
    // The changes below are relative, so each state may be applied only once; a repeated call
    // would shrink the board again. Going back adds the same amounts with the sign turned.
    if (compact == compact_) return;
    compact_ = compact;
    // Board height, title and Retry heights: as built, or closed up by this much.
    const float shrink = compact ? 1.0f : -1.0f;
    auto move = [&](const char* child, float dy, float dh) {
        eng::Transform* t = panel.transform().find(child);
        if (!t) return;
        // Every widget on the child is moved, so an image and a text on one object stay together.
        for (auto& c : t->gameObject().components())
            if (auto* w = dynamic_cast<eng::Widget*>(c.get())) {
                w->rect.offset.y += dy * shrink;
                w->rect.size.y += dh * shrink;
            }
    };
    move("Board", 0, -COMPACT_SHRINK);
    move("Title", -COMPACT_SHRINK * 0.5f, 0);
    move("Retry", COMPACT_SHRINK * 0.5f + RETRY_RISE, 0);
}

void LevelHud::updateLosePanel(const ButtonCanvas& bc, float dt) {
    eng::GameObject* panel = bc.losePanel.get();
    if (!panel) return;
    auto* dim = panel->getComponent<eng::ImageWidget>();
    // Negative means not read yet. The built alpha must be taken before the slide first writes to
    // it, or a faded value would become the full one.
    if (dim && panelDimAlpha_ < 0) panelDimAlpha_ = dim->color.a;
    if (!panel->activeSelf()) {
        panelShown_ = false;
        // The bomb mark outlasts a hidden panel only while the loss stands. Once a revive clears
        // `lose`, the next ordinary loss slides in without the blast's delay.
        bombLoss_ = bombLoss_ && bc.lose;
        return;
    }
    if (!panelShown_) {
        panelShown_ = true;
        panelClock_ = 0;
        panelDelay_ = bombLoss_ ? BLAST_SECONDS : 0;
    } else {
        panelClock_ += dt;
    }
    // Without the video offer the board closes up around the one way on.
    if (eng::Transform* watch = panel->transform().find("WatchAd"))
        compactLosePanel(*panel, !watch->gameObject().activeSelf());
    // During the delay the fraction is negative and eases to 0, which keeps the panel at
    // PANEL_SLIDE_FROM and its dim fully transparent. Halfway through the slide an eighth of the
    // distance is left.
    const float t = easeOut((panelClock_ - panelDelay_) / PANEL_SLIDE_SECONDS);
    if (dim) {
        dim->rect.offset.y = PANEL_SLIDE_FROM * (1 - t);
        dim->color.a = panelDimAlpha_ * t;
    }
}
