#include "content/LevelCanvas.h"
#include <functional>
#include <string>
#include "content/art/Effects.h"
#include "content/art/UiArt.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Widgets.h"
#include "game/DestroySelf.h"
#include "screens/ButtonCanvas.h"
#include "screens/LosePanel.h"
#include "service/VESSALocalization.h"

namespace content {

namespace {
constexpr eng::Color kClear{0, 0, 0, 0};
constexpr eng::Color kIconColor{1.0f, 0.95f, 0.86f, 1};  // a warm tint on the picture's own colours
constexpr eng::Color kButtonColor = art::ui::kWood;
constexpr eng::Vec2 kIconSize{40, 40};

constexpr auto rectAt = &eng::UIRect::at;

eng::TextWidget& addText(eng::Scene& scene, eng::GameObject& parent, const std::string& name, eng::UIRect rect,
                         float fontSize, eng::TextAlign align = eng::TextAlign::Center) {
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
    button.rect = rect;
    if (onClick) button.addListener(std::move(onClick));
    addText(scene, back.gameObject(), "Text", rectAt({0.5f, 0.5f}, {0, 0}, rect.size), rect.size.y * 0.45f).text =
        label;
    return button;
}

/// Calls a navigation operation of the canvas, if it still exists.
std::function<void()> call(ButtonCanvas& bc, void (ButtonCanvas::*op)()) {
    return [w = bc.weakSelf(), op] {
        if (ButtonCanvas* b = w.get()) (b->*op)();
    };
}
}  // namespace

eng::TemplateRef makeAxeIconTemplate() {
    auto t = std::make_shared<eng::Template>("AxeIcon");
    auto& image = t->root().addComponent<eng::ImageWidget>();
    image.rect = rectAt({0, 0.5f}, {kIconSize.x * 0.5f, 0}, kIconSize);
    image.color = kIconColor;
    image.picture = art::axeIcon();
    return t;
}

eng::TemplateRef makeWinEffectTemplate() {
    // Confetti bursting up from below the play field.
    auto t = art::winConfetti();
    t->root().transform().setLocalPosition({0, -4, 8});
    return t;
}

ButtonCanvas& buildLevelCanvas(eng::Scene& scene) {
    eng::GameObject& root = scene.createObject(ButtonCanvas::AD_GAMEOBJECT);
    root.tag = "ButtonCanvas";
    auto& canvas = root.addComponent<eng::Canvas>();
    canvas.rect = rectAt({0.5f, 0.5f}, {0, 0}, canvas.referenceSize);
    auto& bc = root.addComponent<ButtonCanvas>();

    eng::ImageWidget& row = addPanel(scene, root, "AxesParent", rectAt({0, 1}, {150, -50}, {260, 60}), kClear);
    eng::ImageWidget& firstIcon =
        addPanel(scene, row.gameObject(), "AxeIcon", rectAt({0, 0.5f}, {kIconSize.x * 0.5f, 0}, kIconSize), kIconColor);
    firstIcon.picture = art::axeIcon();

    eng::TextWidget& score =
        addText(scene, root, "Score", rectAt({1, 1}, {-90, -45}, {160, 52}), 44, eng::TextAlign::Right);
    eng::TextWidget& best =
        addText(scene, root, "BestScore", rectAt({1, 1}, {-120, -95}, {220, 36}), 26, eng::TextAlign::Right);
    eng::TextWidget& level = addText(scene, root, "LevelNumber", rectAt({0.5f, 1}, {0, -140}, {220, 44}), 34);
    eng::ImageWidget& inGame =
        addPanel(scene, root, "InGame", rectAt({0.5f, 1}, {0, -185}, {160, 40}), {0.3f, 0.17f, 0.07f, 0.55f});
    inGame.cornerRadius = 20;
    addText(scene, inGame.gameObject(), "GameTimer", rectAt({0.5f, 0.5f}, {0, 0}, {160, 40}), 30).text = "00.00";

    eng::GameObject& sliderObj = scene.createObject("BossSlider", &root);
    auto& slider = sliderObj.addComponent<eng::Slider>();
    slider.rect = rectAt({0.5f, 1}, {0, -230}, {360, 22});
    slider.fillColor = art::ui::kRed;
    addPanel(scene, sliderObj, "Skull", rectAt({0, 0.5f}, {-8, 0}, {44, 44}), eng::Color::white()).picture =
        art::bossBarFrame();
    sliderObj.setActive(false);

    using Vessa::VESSALocalization;
    addButton(scene, root, "Restart", rectAt({0, 0}, {90, 60}, {150, 60}), VESSALocalization::getString("restart"),
              call(bc, &ButtonCanvas::Restart));
    addButton(scene, root, "LevelSelection", rectAt({0.5f, 0}, {0, 60}, {150, 60}),
              VESSALocalization::getString("levels"), call(bc, &ButtonCanvas::LevelSelection));
    addButton(scene, root, "ResetAll", rectAt({1, 0}, {-90, 60}, {150, 60}), VESSALocalization::getString("reset"),
              call(bc, &ButtonCanvas::ResetAll));

    // The lose panel's own component wires its buttons when it first shows.
    eng::ImageWidget& panel =
        addPanel(scene, root, "LosePanel", rectAt({0.5f, 0.5f}, {0, 0}, {440, 380}), {0.86f, 0.66f, 0.42f, 1});
    panel.order = 10;
    panel.picture = art::woodPanel();
    panel.cornerRadius = 28;
    panel.borderWidth = 8;
    panel.borderColor = art::ui::kDarkWood;
    panel.shade = 0.25f;
    panel.gameObject().addComponent<LosePanel>();
    eng::TextWidget& title = addText(scene, panel.gameObject(), "Title", rectAt({0.5f, 1}, {0, -62}, {400, 56}), 44);
    title.text = VESSALocalization::getString("levelfailed");
    title.color = art::ui::kCream;
    title.order = 11;
    eng::Button& watch =
        addButton(scene, panel.gameObject(), "WatchAd", rectAt({0.5f, 0.5f}, {0, 60}, {320, 90}), "Continue");
    watch.order = 11;
    watch.gameObject().getComponent<eng::ImageWidget>()->color = art::ui::kGold;
    eng::Button& retry =
        addButton(scene, panel.gameObject(), "Retry", rectAt({0.5f, 0.5f}, {0, -70}, {320, 90}), "Restart");
    retry.order = 11;
    retry.gameObject().getComponent<eng::ImageWidget>()->color = art::ui::kGreen;
    panel.gameObject().setActive(false);

    bc.axePrefab = makeAxeIconTemplate();
    bc.disabledColor = art::ui::kSpentAxe;
    bc.axesParent = &row.gameObject();
    bc.scoreText = score.weakSelf();
    bc.bestScoreText = best.weakSelf();
    bc.losePanel = &panel.gameObject();
    bc.bossSlider = slider.weakSelf();
    bc.levelNumber = level.weakSelf();
    bc.winParticles = makeWinEffectTemplate();
    return bc;
}

}  // namespace content
