/*
 * Builds the level's canvas in code: the top row, clock, boss bar, banners, flash and the lose,
 * pause and consent panels, plus the templates for an axe icon and the win confetti.
 * buildLevelCanvas first puts the behaviour components on one root object, then creates the
 * widgets under it through the small add helpers, and last hands the widgets to those components.
 * Clicks run the other way, from a button through a weak handle to an operation of a component.
 * What the round shows only at times is built here too, but left inactive. Overlapping layers are
 * sorted by their order numbers.
 */
#include "content/LevelCanvas.h"
#include <functional>
#include <string>
#include <vector>
#include "content/AxeKinds.h"
#include "content/art/Effects.h"
#include "content/art/Noise.h"
#include "content/art/UiArt.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Widgets.h"
#include "game/DestroySelf.h"
#include "screens/ButtonCanvas.h"
#include "screens/ConsentPanel.h"
#include "screens/LevelHud.h"
#include "screens/LosePanel.h"
#include "screens/PausePanel.h"
#include "service/VESSALocalization.h"

namespace content {

namespace {
// Fully transparent: for a panel that only holds children and is not to be seen.
constexpr eng::Color kClear{0, 0, 0, 0};
constexpr eng::Color kIconColor{1.0f, 0.95f, 0.86f, 1};  // a warm tint on the picture's own colours
constexpr eng::Color kButtonColor = art::ui::kWood;
// Shared by the first icon of the row and the icon template, so that copies come out the same size
// as the first.
constexpr eng::Vec2 kIconSize{40, 40};
constexpr eng::Color kBoardColor{0.86f, 0.66f, 0.42f, 1};

// The arguments are an anchor as a fraction of the parent, the offset of the rect's centre from it
// with y upwards, and the size. The pause button, {0, 1}, {44, -48}, {64, 64}, so spans 12 to 76
// from the left edge and 16 to 80 below the top.
constexpr auto rectAt = &eng::UIRect::at;

eng::TextWidget& addText(eng::Scene& scene, eng::GameObject& parent, const std::string& name, eng::UIRect rect,
                         float fontSize, eng::TextAlign align = eng::TextAlign::Center) {
    // The object is created under the parent and keeps the widget; the reference returned is for
    // the caller to set text and colour, which are left at their defaults here.
    eng::GameObject& obj = scene.createObject(name, &parent);
    auto& text = obj.addComponent<eng::TextWidget>();
    text.rect = rect;
    text.fontSize = fontSize;
    text.align = align;
    return text;
}

eng::ImageWidget& addPanel(eng::Scene& scene, eng::GameObject& parent, const std::string& name, eng::UIRect rect,
                           eng::Color color) {
    eng::GameObject& obj = scene.createObject(name, &parent);
    auto& image = obj.addComponent<eng::ImageWidget>();
    image.rect = rect;
    image.color = color;
    return image;
}

/// A button with a background and a child "Text" label.
eng::Button& addButton(eng::Scene& scene, eng::GameObject& parent, const std::string& name, eng::UIRect rect,
                       const std::string& label, std::function<void()> onClick = {}) {
    eng::ImageWidget& back = addPanel(scene, parent, name, rect, kButtonColor);
    back.picture = art::woodButton();
    back.cornerRadius = 16;
    back.borderWidth = 4;
    back.borderColor = art::ui::kDarkWood;
    auto& button = back.gameObject().addComponent<eng::Button>();
    // The button has a rect of its own beside the picture's. Both must be the same, or the area
    // that takes taps no longer matches what is drawn.
    button.rect = rect;
    // An empty onClick adds no listener; the lose panel's two buttons are made this way.
    if (onClick) button.addListener(std::move(onClick));
    // The label fills the button, its font at 45% of the height: a row 76 high gets 34.2. Its name
    // matters, since the panels below look it up as "Text" to restyle it or hand it on.
    addText(scene, back.gameObject(), "Text", rectAt({0.5f, 0.5f}, {0, 0}, rect.size), rect.size.y * 0.45f).text =
        label;
    return button;
}

/// Calls an operation of a component of the canvas, if it still exists.
template <class T>
std::function<void()> call(T& target, void (T::*op)()) {
    // The handle is weak and tested at the click, not when the button is made, so a button that
    // outlives its component does nothing.
    return [w = target.weakSelf(), op] {
        if (T* t = w.get()) (t->*op)();
    };
}

/// A full-screen shade that takes every tap, so nothing under it can be pressed.
eng::ImageWidget& addBlocker(eng::Scene& scene, eng::GameObject& parent, const std::string& name, int order) {
    eng::ImageWidget& dim = addPanel(scene, parent, name, rectAt({0.5f, 0.5f}, {0, 0}, {4000, 4000}), art::ui::kShade);
    // A higher order lies over a lower one, so this number decides which panels the shade covers.
    dim.order = order;
    // The button has no listener on purpose: it is there only to take the tap. The panel's
    // contents become children of this shade, so one object stands for the whole panel.
    dim.gameObject().addComponent<eng::Button>().rect = dim.rect;
    return dim;
}

/// The wooden board of a panel, drawn under its buttons.
eng::ImageWidget& addBoard(eng::Scene& scene, eng::GameObject& parent, eng::Vec2 size) {
    eng::ImageWidget& board = addPanel(scene, parent, "Board", rectAt({0.5f, 0.5f}, {0, 0}, size), kBoardColor);
    board.picture = art::woodPanel();
    board.cornerRadius = 28;
    board.borderWidth = 8;
    board.borderColor = art::ui::kDarkWood;
    board.shade = 0.2f;
    return board;
}

eng::TextWidget& addHeading(eng::Scene& scene, eng::GameObject& parent, const std::string& name, float y,
                            const std::string& text, float size = 46) {
    // The box is 420 wide and 1.3 times the font size high, 59.8 for the default 46; a heading
    // that needs more room has its rect changed afterwards. The parameter "text" hides the lookup
    // function of that name in here.
    eng::TextWidget& t = addText(scene, parent, name, rectAt({0.5f, 0.5f}, {0, y}, {420, size * 1.3f}), size);
    t.text = text;
    t.color = art::ui::kDarkWood;
    t.outline = false;
    return t;
}

/// A dark sign with a big line and a small one, for banners over the play field.
eng::ImageWidget& addSign(eng::Scene& scene, eng::GameObject& parent, const std::string& name, eng::UIRect rect) {
    eng::ImageWidget& sign = addPanel(scene, parent, name, rect, {0.42f, 0.24f, 0.1f, 1});
    sign.picture = art::woodButton();
    sign.cornerRadius = 24;
    sign.borderWidth = 5;
    sign.borderColor = art::ui::kDarkWood;
    sign.shade = 0.35f;
    return sign;
}

std::string text(const char* id) {
    return Vessa::VESSALocalization::getString(id);
}

// --- the panels --------------------------------------------------------------------------

constexpr int kLoseOrder = 10;
// The layers from the bottom up: win banner 5, flash 8, lose panel 10, pause panel 12, its reset
// question 14, consent panel 16, sound icon 18. The derived ones are written as plus 2, so keep
// gaps of more than two between the pause and consent orders.
constexpr int kPauseOrder = 12;
constexpr int kConsentOrder = 16;

/// The lose panel: a shade over the level that takes every tap, with the board, the title
/// and the two ways on. Children "WatchAd" and "Retry" as its component expects.
eng::GameObject& buildLosePanel(eng::Scene& scene, eng::GameObject& root) {
    eng::ImageWidget& panel = addBlocker(scene, root, "LosePanel", kLoseOrder);
    // This component sits on the panel itself, unlike PausePanel and ConsentPanel, which sit on
    // the canvas root.
    panel.gameObject().addComponent<LosePanel>();
    addBoard(scene, panel.gameObject(), {450, 470});
    addHeading(scene, panel.gameObject(), "Title", 165, text("levelfailed"), 48);

    eng::Button& watch = addButton(scene, panel.gameObject(), "WatchAd", rectAt({0.5f, 0.5f}, {0, 35}, {350, 120}), "");
    // addButton returns the Button, while the tint belongs to the ImageWidget on the same object.
    // The lookup is not tested for null, because addButton has just added that image.
    watch.gameObject().getComponent<eng::ImageWidget>()->color = art::ui::kGold;
    // The label sits high; under it a line that says what the button plays.
    eng::TextWidget& label = *watch.transform().find("Text")->gameObject().getComponent<eng::TextWidget>();
    // In a button 120 high the label now spans 10 below the middle to 50 above it, and the caption
    // 12 to 48 below, so the two lines do not touch.
    label.rect = rectAt({0.5f, 0.5f}, {0, 20}, {340, 60});
    label.fontSize = 44;
    eng::TextWidget& caption =
        addText(scene, watch.gameObject(), "Caption", rectAt({0.5f, 0.5f}, {0, -30}, {340, 36}), 26);
    caption.color = art::ui::kCream;

    eng::Button& retry = addButton(scene, panel.gameObject(), "Retry", rectAt({0.5f, 0.5f}, {0, -125}, {350, 90}), "");
    retry.gameObject().getComponent<eng::ImageWidget>()->color = art::ui::kGreen;
    // Unlike the pause panel's restart, this one takes the running score: it says so.
    eng::TextWidget& retryLabel = *retry.transform().find("Text")->gameObject().getComponent<eng::TextWidget>();
    retryLabel.rect = rectAt({0.5f, 0.5f}, {0, 13}, {340, 50});
    retryLabel.fontSize = 38;
    eng::TextWidget& retryCaption =
        addText(scene, retry.gameObject(), "Caption", rectAt({0.5f, 0.5f}, {0, -25}, {340, 30}), 22);
    retryCaption.color = art::ui::kCream;
    panel.gameObject().setActive(false);
    // The caller needs the object, not the widget: it goes into the losePanel field of the
    // ButtonCanvas.
    return panel.gameObject();
}

/// The pause panel: a column of rows on a board. A row is a name, a label and an
/// operation; the board grows with the rows.
void buildPausePanel(eng::Scene& scene, eng::GameObject& root, PausePanel& pause) {
    // The name becomes the name of the button's object and is used for lookups further down; the
    // label is only what the player reads.
    struct Row {
        const char* name;
        std::string label;
        eng::Color tint;
        std::function<void()> onClick;
    };
    // The rows stand from top to bottom in this order. The two switches have an empty label here,
    // and their text widgets are passed to PausePanel below.
    const std::vector<Row> rows = {
        {"Resume", text("resume"), art::ui::kGreen, call(pause, &PausePanel::Resume)},
        {"Restart", text("restart"), art::ui::kWood, call(pause, &PausePanel::Restart)},
        // The two switches together; a switch, not a way out, is at the middle of the field.
        {"Sound", "", art::ui::kWood, call(pause, &PausePanel::ToggleSound)},
        {"AdConsent", "", art::ui::kWood, call(pause, &PausePanel::ToggleAdConsent)},
        {"LevelSelection", text("levels"), art::ui::kWood, call(pause, &PausePanel::LevelSelection)},
        {"ResetAll", text("resetprogress"), art::mix(art::ui::kRed, art::ui::kWood, 0.4f),
         call(pause, &PausePanel::AskReset)},
    };
    constexpr float kRowHeight = 76, kRowGap = 16, kTitleHeight = 90, kMargin = 36;
    // Six rows give 6 * 76 + 5 * 16 = 536, and the board 90 + 536 + 72 = 698. The list must not be
    // empty: size() is unsigned, so size() - 1 would wrap to a huge number.
    const float rowsHeight = float(rows.size()) * kRowHeight + float(rows.size() - 1) * kRowGap;
    const float boardHeight = kTitleHeight + rowsHeight + 2 * kMargin;

    eng::ImageWidget& panel = addBlocker(scene, root, "PausePanel", kPauseOrder);
    addBoard(scene, panel.gameObject(), {420, boardHeight});
    addHeading(scene, panel.gameObject(), "Title", boardHeight * 0.5f - kMargin - kTitleHeight * 0.4f, text("pause"));
    // y is the centre of a row. With a board of 698 the first is at 349 - 36 - 90 - 38 = 185, and
    // each next one 92 lower; the sixth, at -275, ends at -313, exactly the margin of 36 above the
    // board's edge.
    float y = boardHeight * 0.5f - kMargin - kTitleHeight - kRowHeight * 0.5f;
    for (const Row& row : rows) {
        eng::Button& b = addButton(scene, panel.gameObject(), row.name, rectAt({0.5f, 0.5f}, {0, y}, {320, kRowHeight}),
                                   row.label, row.onClick);
        b.gameObject().getComponent<eng::ImageWidget>()->color = row.tint;
        y -= kRowHeight + kRowGap;
    }
    // The path is the row's name, then the button's label. The result is used without a test, so
    // renaming the "Sound" or "AdConsent" row means changing these lookups as well.
    pause.soundText = panel.transform().find("Sound/Text")->gameObject().getComponent<eng::TextWidget>()->weakSelf();
    eng::TextWidget& consentLabel =
        *panel.transform().find("AdConsent/Text")->gameObject().getComponent<eng::TextWidget>();
    consentLabel.fontSize = 28;  // the longest label of the column
    pause.adConsentText = consentLabel.weakSelf();

    // The question before both scores go; over the pause panel, taking every tap too.
    eng::ImageWidget& confirm = addBlocker(scene, panel.gameObject(), "ConfirmReset", kPauseOrder + 2);
    addBoard(scene, confirm.gameObject(), {440, 300});
    eng::TextWidget& question = addHeading(scene, confirm.gameObject(), "Question", 50, text("resetconfirm"), 32);
    // The heading's box would be 420 by 41.6. This one leaves 30 on either side of the board of
    // 440 and is high enough for a question of more than one line.
    question.rect.size = {380, 110};
    // The two answers span -170 to -10 and 10 to 170, which leaves a gap of 20 between them.
    addButton(scene, confirm.gameObject(), "Yes", rectAt({0.5f, 0.5f}, {-90, -80}, {160, 76}), text("yes"),
              call(pause, &PausePanel::ConfirmReset))
        .gameObject()
        .getComponent<eng::ImageWidget>()
        ->color = art::mix(art::ui::kRed, art::ui::kWood, 0.4f);
    addButton(scene, confirm.gameObject(), "No", rectAt({0.5f, 0.5f}, {90, -80}, {160, 76}), text("no"),
              call(pause, &PausePanel::CancelReset))
        .gameObject()
        .getComponent<eng::ImageWidget>()
        ->color = art::ui::kGreen;

    // PausePanel lives on the canvas root and not on this panel, so it can still be called to open
    // the panel while the panel is inactive.
    pause.panel = &panel.gameObject();
    pause.confirmReset = &confirm.gameObject();
    confirm.gameObject().setActive(false);
    panel.gameObject().setActive(false);
}
/// The question on personalised ads: a board over a shade that takes every tap, the
/// question and the two answers.
void buildConsentPanel(eng::Scene& scene, eng::GameObject& root, ConsentPanel& consent) {
    eng::ImageWidget& panel = addBlocker(scene, root, "ConsentPanel", kConsentOrder);
    addBoard(scene, panel.gameObject(), {460, 500});  // covers the level's title sign
    addHeading(scene, panel.gameObject(), "Title", 170, text("adconsenttitle"), 42);
    // The id serves twice, as the key of the localised string and as the name of the line's
    // object; the number is the font size.
    const std::pair<const char*, float> lines[] = {{"adconsentquestion", 32}, {"adconsentnote", 24}};
    float y = 70;
    for (const auto& [id, size] : lines) {
        eng::TextWidget& line =
            addText(scene, panel.gameObject(), id, rectAt({0.5f, 0.5f}, {0, y}, {410, size * 1.4f}), size);
        line.text = text(id);
        line.color = art::ui::kDarkWood;
        line.outline = false;
        // The lines are centred at 70 and 10. The first, 44.8 high, ends at 47.6, and the second,
        // 33.6 high, starts at 26.8.
        y -= 60;
    }
    addButton(scene, panel.gameObject(), "Yes", rectAt({0.5f, 0.5f}, {-105, -150}, {190, 84}), text("adconsentyes"),
              call(consent, &ConsentPanel::Agree))
        .gameObject()
        .getComponent<eng::ImageWidget>()
        ->color = art::ui::kGreen;
    // No tint is set afterwards, so this answer keeps the plain wood of addButton beside the green
    // one.
    addButton(scene, panel.gameObject(), "No", rectAt({0.5f, 0.5f}, {105, -150}, {190, 84}), text("adconsentno"),
              call(consent, &ConsentPanel::Decline));
    consent.panel = &panel.gameObject();
    panel.gameObject().setActive(false);
}
}  // namespace

// Rect, colour and picture repeat those of the first icon in buildLevelCanvas; change both
// together, or the copies will differ from the icon already in the row. The picture is that of the
// axe current when the template is made.
eng::TemplateRef makeAxeIconTemplate() {
    auto t = std::make_shared<eng::Template>("AxeIcon");
    auto& image = t->root().addComponent<eng::ImageWidget>();
    image.rect = rectAt({0, 0.5f}, {kIconSize.x * 0.5f, 0}, kIconSize);
    image.color = kIconColor;
    image.picture = axePictureOf(currentAxe());
    return t;
}

eng::TemplateRef makeWinEffectTemplate() {
    // Confetti bursting up from below the play field.
    auto t = art::winConfetti();
    // In world units, not canvas units: the level camera sees 6 up and down from the origin, so
    // this is 2 above the lower edge, and a depth of 8 is well in front of the back wall at 22.
    t->root().transform().setLocalPosition({0, -4, 8});
    return t;
}

ButtonCanvas& buildLevelCanvas(eng::Scene& scene) {
    eng::GameObject& root = scene.createObject(ButtonCanvas::AD_GAMEOBJECT);
    root.tag = "ButtonCanvas";
    auto& canvas = root.addComponent<eng::Canvas>();
    // The root's rect has the canvas's reference size, so the anchors of its children below refer
    // to that area.
    canvas.rect = rectAt({0.5f, 0.5f}, {0, 0}, canvas.referenceSize);
    auto& bc = root.addComponent<ButtonCanvas>();
    // LevelHud has to share the object with ButtonCanvas: buildLevelScene finds it by asking the
    // canvas's own object for it. PausePanel and ConsentPanel are added now because the buttons
    // made below bind to them.
    auto& hud = root.addComponent<LevelHud>();
    auto& pause = root.addComponent<PausePanel>();
    auto& consent = root.addComponent<ConsentPanel>();

    // Top edge: pause, the axes, the score.
    eng::Button& pauseButton = addButton(scene, root, "PauseButton", rectAt({0, 1}, {44, -48}, {64, 64}), "II",
                                         call(pause, &PausePanel::Pause));
    // Half of the 64 by 64 size, which makes the button a circle.
    pauseButton.gameObject().getComponent<eng::ImageWidget>()->cornerRadius = 32;
    // The row spans 88 to 324 from the left, so it begins 12 past the pause button.
    eng::ImageWidget& row = addPanel(scene, root, "AxesParent", rectAt({0, 1}, {206, -48}, {236, 72}), kClear);
    // Its centre is half an icon in from the left, so its left edge is flush with the row's.
    eng::ImageWidget& firstIcon =
        addPanel(scene, row.gameObject(), "AxeIcon", rectAt({0, 0.5f}, {kIconSize.x * 0.5f, 0}, kIconSize), kIconColor);
    firstIcon.picture = axePictureOf(currentAxe());

    eng::TextWidget& score =
        addText(scene, root, "Score", rectAt({1, 1}, {-90, -45}, {160, 52}), 44, eng::TextAlign::Right);
    score.color = art::ui::kGold;
    // Its centre is further in than the score's, but it is wider: 120 - 110 and 90 - 80 both leave
    // 10 to the edge, so the two right-aligned numbers line up.
    eng::TextWidget& best =
        addText(scene, root, "BestScore", rectAt({1, 1}, {-120, -95}, {220, 36}), 26, eng::TextAlign::Right);
    eng::TextWidget& level = addText(scene, root, "LevelNumber", rectAt({0.5f, 1}, {0, -140}, {220, 44}), 34);
    eng::ImageWidget& inGame =
        addPanel(scene, root, "InGame", rectAt({0.5f, 1}, {0, -185}, {160, 40}), {0.3f, 0.17f, 0.07f, 0.55f});
    // Half the height of 40, which rounds the ends fully.
    inGame.cornerRadius = 20;
    addText(scene, inGame.gameObject(), "GameTimer", rectAt({0.5f, 0.5f}, {0, 0}, {160, 40}), 30).text = "00.00";
    // Beside the clock, on a level that asks for a quick round: the three-star time.
    eng::ImageWidget& starTime =
        addPanel(scene, root, "StarTime", rectAt({0.5f, 1}, {150, -185}, {120, 40}), {0.3f, 0.17f, 0.07f, 0.55f});
    // The same rounded shape as the clock, which ends at 80 from the middle; this plate runs from
    // 90 to 210.
    starTime.cornerRadius = 20;
    eng::ImageWidget& starTimeIcon =
        addPanel(scene, starTime.gameObject(), "Star", rectAt({0, 0.5f}, {22, 0}, {30, 30}), eng::Color::white());
    starTimeIcon.picture = art::starPicture(true);
    eng::TextWidget& starTimeText =
        addText(scene, starTime.gameObject(), "Time", rectAt({0, 0.5f}, {76, 0}, {80, 40}), 26);
    starTimeText.color = art::ui::kGold;
    starTime.gameObject().setActive(false);

    eng::GameObject& sliderObj = scene.createObject("BossSlider", &root);
    auto& slider = sliderObj.addComponent<eng::Slider>();
    slider.rect = rectAt({0.5f, 1}, {0, -230}, {360, 22});
    slider.fillColor = art::ui::kRed;
    // The picture is centred 8 outside the bar's left end and is twice as high as the bar, so it
    // overhangs by 11 above and below.
    addPanel(scene, sliderObj, "Skull", rectAt({0, 0.5f}, {-8, 0}, {44, 44}), eng::Color::white()).picture =
        art::bossBarFrame();
    // Hidden, yet the bar can already be set: buildLevelScene gives it the boss's health as range
    // and value through bossSlider.
    sliderObj.setActive(false);

    // Bottom edge: the next axe, and the hint of the first level.
    eng::ImageWidget& resting =
        addPanel(scene, root, "RestingAxe", rectAt({0.5f, 0}, {0, 95}, {130, 130}), eng::Color::white());
    resting.picture = axePictureOf(currentAxe());
    eng::TextWidget& hint = addText(scene, root, "TapHint", rectAt({0.5f, 0}, {0, 210}, {480, 50}), 36);
    hint.text = text("taptothrow");
    hint.color = art::ui::kCream;
    hint.gameObject().setActive(false);

    // Banners in the band between the top row and the play field, so no target stands
    // under them: the level's title at the start (over the level label it repeats), the win.
    eng::ImageWidget& titleSign = addSign(scene, root, "TitleBanner", rectAt({0.5f, 1}, {0, -178}, {440, 130}));
    // The sign covers 113 to 243 below the top edge, and with it the level label at 118 to 162 and
    // the clock. Unlike the win banner, it is left active here.
    eng::TextWidget& titleLevel =
        addText(scene, titleSign.gameObject(), "Level", rectAt({0.5f, 0.5f}, {0, 26}, {420, 56}), 44);
    titleLevel.color = art::ui::kGold;
    eng::TextWidget& titleLine =
        addText(scene, titleSign.gameObject(), "Title", rectAt({0.5f, 0.5f}, {0, -30}, {420, 40}), 30);
    titleLine.color = art::ui::kCream;
    eng::ImageWidget& winSign = addSign(scene, root, "WinBanner", rectAt({0.5f, 1}, {0, -168}, {470, 150}));
    winSign.order = 5;
    eng::TextWidget& winTitle =
        addText(scene, winSign.gameObject(), "Title", rectAt({0.5f, 0.5f}, {0, 34}, {450, 58}), 48);
    winTitle.text = text("levelcomplete");
    winTitle.color = art::ui::kGold;
    // Below the title: the round's stars, the middle one larger, and the level's points.
    std::vector<eng::Weak<eng::ImageWidget>> stars;
    // The centres are at -152, -90 and -28. With sizes 54, 64 and 54 the stars stay 3 apart and
    // the last ends at -1, clear of the points, whose box starts at 10.
    for (int i = 0; i < 3; ++i) {
        const float size = i == 1 ? 64.0f : 54.0f;
        eng::ImageWidget& star =
            addPanel(scene, winSign.gameObject(), "Star" + std::to_string(i + 1),
                     rectAt({0.5f, 0.5f}, {-90.0f + float(i - 1) * 62, i == 1 ? -30.0f : -34.0f}, {size, size}),
                     eng::Color::white());
        star.picture = art::starPicture(false);
        // The order is kept, so entry 0 of winStars is the left star, "Star1".
        stars.push_back(star.weakSelf());
    }
    eng::TextWidget& winPoints =
        addText(scene, winSign.gameObject(), "Points", rectAt({0.5f, 0.5f}, {110, -32}, {200, 50}), 42);
    winPoints.color = art::ui::kCream;
    winSign.gameObject().setActive(false);

    // The sound switch's answer, over the field's middle, above the panels.
    eng::ImageWidget& speaker =
        addPanel(scene, root, "SoundIcon", rectAt({0.5f, 0.5f}, {0, 40}, {150, 150}), eng::Color::white());
    speaker.picture = art::speakerPicture(true);
    // The sound switch is a row of the pause panel, so its answer has to lie over that panel's
    // shade to be seen.
    speaker.order = kConsentOrder + 2;
    speaker.gameObject().setActive(false);

    // It starts with alpha 0 as well as inactive, so both must change before it shows. Having no
    // Button, it does not take taps as the panels' shades do.
    eng::ImageWidget& flash =
        addPanel(scene, root, "Flash", rectAt({0.5f, 0.5f}, {0, 0}, {4000, 4000}), {1.0f, 0.95f, 0.85f, 0});
    // Over the level and the win banner but under the lose panel at 10, so a flash does not wash
    // out the panel.
    flash.order = 8;
    flash.gameObject().setActive(false);

    // The lose panel comes back as an object because its component is on it; the other two
    // builders fill in the component they are given.
    eng::GameObject& losePanel = buildLosePanel(scene, root);
    buildPausePanel(scene, root, pause);
    buildConsentPanel(scene, root, consent);
    pause.pauseButton = &pauseButton.gameObject();

    // From here on the finished widgets are handed over. Single widgets go as weak handles, which
    // have to be tested before use, as buildLevelScene does with the boss bar.
    bc.axePrefab = makeAxeIconTemplate();
    bc.disabledColor = art::ui::kSpentAxe;
    bc.axesParent = &row.gameObject();
    bc.scoreText = score.weakSelf();
    bc.bestScoreText = best.weakSelf();
    bc.losePanel = &losePanel;
    bc.bossSlider = slider.weakSelf();
    bc.levelNumber = level.weakSelf();
    bc.winParticles = makeWinEffectTemplate();

    hud.titleBanner = &titleSign.gameObject();
    hud.titleText = titleLine.weakSelf();
    hud.levelText = titleLevel.weakSelf();
    hud.tapHint = hint.weakSelf();
    hud.restingAxe = &resting.gameObject();
    hud.winBanner = &winSign.gameObject();
    hud.winPoints = winPoints.weakSelf();
    hud.flash = flash.weakSelf();
    // The local list is not needed after this, so it is moved instead of copied.
    hud.winStars = std::move(stars);
    hud.soundIcon = speaker.weakSelf();
    // Both pictures are stored so that the icon can be switched between them; the widget itself
    // starts with the "on" one.
    hud.soundOnPicture = art::speakerPicture(true);
    hud.soundOffPicture = art::speakerPicture(false);
    hud.winTitle = winTitle.weakSelf();
    hud.starTime = &starTime.gameObject();
    hud.starTimeIcon = starTimeIcon.weakSelf();
    hud.starTimeText = starTimeText.weakSelf();
    // The win stars start with the missed picture, and the star beside the clock with the earned
    // one.
    hud.starEarned = art::starPicture(true);
    hud.starMissed = art::starPicture(false);
    return bc;
}

}  // namespace content
