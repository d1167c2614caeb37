/*
 * Builds the main menu and the level selection in code, as trees of game objects with widgets, and
 * runs the moving parts of those screens. The build functions create the widgets first, then hand
 * references to the components that steer them; listeners and updates test these references before
 * use, since a widget may be gone by then. Saved progress is the shared state: LevelPages and
 * AxeChooser redraw their stars and locks when the revision of the preferences changes. Dialogs
 * are built together with their screen, hidden, and shown later by switching one root object on.
 */
#include "content/MenuScenes.h"
#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include "content/AxeKinds.h"
#include "content/LevelFile.h"
#include "content/LevelManifest.h"
#include "content/art/Music.h"
#include "content/art/Noise.h"
#include "content/art/Paint.h"
#include "content/art/UiArt.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/platform/Preferences.h"
#include "screens/LSCanvas.h"
#include "screens/LevelStars.h"
#include "screens/MainMenu.h"
#include "screens/SavedProgress.h"
#include "service/VESSALocalization.h"
#include "service/VessaAbout.h"
#include "service/VessaShare.h"

namespace content {

namespace {

using eng::Color;

constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kClear{0, 0, 0, 0};
constexpr Color kInk{0.3f, 0.17f, 0.07f, 1};  ///< text on the cream panel face
// Draw order of the full-screen panels. The locked-level hint uses one less, so an open panel
// covers it.
constexpr int kPanelOrder = 20;
constexpr float kTileSize = 88;
constexpr float kTileGap = 12;

// --- pictures ----------------------------------------------------------------------------

Color withAlpha(Color c, float a) {
    // Multiplies the colour's own alpha instead of replacing it, so a colour that is already half
    // transparent stays so under a shape's coverage.
    return {c.r, c.g, c.b, c.a * a};
}

/// Signed distance to a rounded box centred at the origin (half sizes hx, hy, corner r).
float roundBox(float x, float y, float hx, float hy, float r) {
    // abs folds the box into one quarter, and q is the position measured from the centre of that
    // corner's arc. For hx 0.94 and r 0.26, the point (0.94, 0) gives qx 0.26 and qy negative, so
    // the result is 0.26 - 0.26 = 0, on the edge. The centre gives -0.94: negative is inside.
    float qx = std::abs(x) - hx + r, qy = std::abs(y) - hy + r;
    float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

/// A carved wooden tile: dark rim, grained face lit from above. x, y in -1..1, y up.
Color woodTile(float x, float y, Color light, Color dark, int seed) {
    // The tile spans 2 units over 128 pixels, so aa is one pixel. smoothstep with its edges in
    // falling order gives 0 outside the shape and 1 inside, with a soft edge about two pixels
    // wide.
    const float aa = 2.0f / 128.0f;
    float d = roundBox(x, y, 0.94f, 0.94f, 0.26f);
    Color c = kClear;
    c = art::over(c, withAlpha(art::ui::kDarkWood, art::smoothstep(aa, -aa, d)));
    // Stripes across x, bent by noise so they don't run straight. grain stays in 0..1, and its
    // third power below narrows the dark streaks: 0.5 becomes 0.125, so mid values keep nearly the
    // light colour.
    float grain = 0.5f + 0.5f * std::sin((x * 1.5f + art::fbm(x * 1.2f + 3, y * 5, 3, seed) * 1.6f) * 9.0f);
    Color face = art::mix(light, dark, std::pow(grain, 3.0f) * 0.6f);
    face = art::shade(face, 0.92f + 0.14f * y);  // lit from the top
    // Adding 0.1 to the distance shrinks the shape by that much on each side, which leaves the
    // dark wood laid down first visible as the rim.
    c = art::over(c, withAlpha(face, art::smoothstep(aa, -aa, d + 0.1f)));
    // Bevel: a bright top lip and a dark lower lip just inside the rim.
    float inner = art::smoothstep(-0.22f, -0.1f, d) * art::smoothstep(aa, -aa, d + 0.1f);
    // The lip is strongest from y 0.67 upwards, where y * 1.5 reaches 1, and fades to nothing at
    // the middle. The dark lip below mirrors it with -y, so the two never overlap.
    c = art::over(c, withAlpha(Color{1, 0.97f, 0.86f, 1}, inner * std::clamp(y * 1.5f, 0.0f, 1.0f) * 0.45f));
    c = art::over(c, withAlpha(Color{0.25f, 0.13f, 0.05f, 1}, inner * std::clamp(-y * 1.5f, 0.0f, 1.0f) * 0.45f));
    return c;
}

/// A padlock centred at the origin, x, y in -1..1, y up.
Color padlock(Color c, float x, float y) {
    const float aa = 2.0f / 128.0f;
    float body = roundBox(x, y + 0.14f, 0.34f, 0.26f, 0.08f);
    // A ring around (0, 0.14) with radius 0.2 and half thickness 0.065, so it covers radii 0.135
    // to 0.265.
    float ring = std::abs(std::sqrt(x * x + (y - 0.14f) * (y - 0.14f)) - 0.2f) - 0.065f;
    // max of two distances keeps what lies in both shapes: the ring is cut to the part above y
    // 0.12, which is just the top edge of the body (-0.14 + 0.26). Move the body and this cut has
    // to move with it.
    float shackle = std::max(ring, -(y - 0.12f));
    float shape = std::min(body, shackle);
    // min above joined body and shackle, and taking 0.05 off that distance grows the joined shape,
    // so one dark outline goes round both. It has to be painted before the metal, which covers its
    // inside.
    c = art::over(c, withAlpha(Color{0.14f, 0.08f, 0.04f, 1}, art::smoothstep(aa, -aa, shape - 0.05f)));
    Color iron =
        art::mix(Color{0.78f, 0.76f, 0.72f, 1}, Color{0.45f, 0.43f, 0.42f, 1}, art::smoothstep(0.3f, -0.4f, y));
    c = art::over(c, withAlpha(iron, art::smoothstep(aa, -aa, shackle)));
    Color brass = art::mix(Color{0.98f, 0.8f, 0.36f, 1}, Color{0.7f, 0.46f, 0.15f, 1}, art::smoothstep(0.1f, -0.4f, y));
    c = art::over(c, withAlpha(brass, art::smoothstep(aa, -aa, body)));
    // A keyhole from two shapes joined by min: a circle of radius 0.06 at y -0.08 and a narrow
    // upright slot centred at y -0.2, which overlap slightly.
    float hole =
        std::min(std::sqrt(x * x + (y + 0.08f) * (y + 0.08f)) - 0.06f, roundBox(x, y + 0.2f, 0.025f, 0.09f, 0.02f));
    c = art::over(c, withAlpha(Color{0.2f, 0.1f, 0.04f, 1}, art::smoothstep(aa, -aa, hole)));
    return c;
}

// --- widgets -----------------------------------------------------------------------------

constexpr auto rectAt = &eng::UIRect::at;

// Leaves the text empty and hands back the widget, so the caller sets the words, the alignment and
// the outline. The text gets a game object of its own under `parent`.
eng::TextWidget& addText(eng::Scene& scene, eng::GameObject& parent, const std::string& name, eng::UIRect rect,
                         float fontSize, Color color = art::ui::kCream) {
    auto& text = scene.createObject(name, &parent).addComponent<eng::TextWidget>();
    text.rect = rect;
    text.fontSize = fontSize;
    text.color = color;
    return text;
}

// With no picture given, the widget has just its colour. Callers use that for flat panels and,
// with kClear, for invisible parents that group other widgets.
eng::ImageWidget& addImage(eng::Scene& scene, eng::GameObject& parent, const std::string& name, eng::UIRect rect,
                           Color color, eng::PictureRef picture = {}) {
    auto& image = scene.createObject(name, &parent).addComponent<eng::ImageWidget>();
    image.rect = rect;
    image.color = color;
    image.picture = std::move(picture);
    return image;
}

/// A plank button tinted `tint`, with a child "Text" label.
eng::Button& addButton(eng::Scene& scene, eng::GameObject& parent, const std::string& name, eng::UIRect rect,
                       Color tint, const std::string& label) {
    // The image and the button share one game object but have a rect each. Whoever moves a button
    // later must change both, as the shakes and AboutPanelFit do, or the picture and the place
    // that takes taps drift apart.
    eng::ImageWidget& back = addImage(scene, parent, name, rect, tint, art::woodButton());
    // The corner grows with the height up to a limit: a button 72 high gets 21.6, one 104 high
    // would get 31.2 and is held at 22.
    back.cornerRadius = std::min(rect.size.y * 0.3f, 22.0f);
    back.borderWidth = 4;
    back.borderColor = art::ui::kDarkWood;
    back.shade = 0.3f;
    auto& button = back.gameObject().addComponent<eng::Button>();
    button.rect = rect;
    addText(scene, back.gameObject(), "Text", rectAt({0.5f, 0.5f}, {0, 0}, rect.size), rect.size.y * 0.46f).text =
        label;
    return button;
}

/// Calls an operation of a component of the scene, if it still exists.
template <class T>
std::function<void()> call(T& target, void (T::*op)()) {
    // The listener holds a weak reference, so a tap that comes after the component is gone does
    // nothing instead of calling into a destroyed object.
    return [w = target.weakSelf(), op] {
        if (T* t = w.get()) (t->*op)();
    };
}

/// Canvas root with the plank wall behind everything else of the screen.
eng::GameObject& addScreenRoot(eng::Scene& scene, const std::string& name) {
    eng::GameObject& root = scene.createObject(name);
    auto& canvas = root.addComponent<eng::Canvas>();
    canvas.rect = rectAt({0.5f, 0.5f}, {0, 0}, canvas.referenceSize);
    // The wall reaches every edge of a window taller than the layout (a tall phone); the
    // layout stays centred on it.
    addImage(scene, root, "Planks", eng::UIRect::fill(), kWhite, art::menuWall());
    return root;
}

/// A narrow darker band behind a heading, like a sign board nailed to the wall.
void addSignBoard(eng::Scene& scene, eng::GameObject& parent, eng::UIRect rect) {
    // Both screens give the board the same anchor and offset as their title, so a heading that
    // moves needs both rects changed.
    eng::ImageWidget& board =
        addImage(scene, parent, "Sign", rect, art::mix(art::ui::kWood, art::ui::kDarkWood, 0.55f), art::woodButton());
    board.cornerRadius = 18;
    board.borderWidth = 5;
    board.borderColor = art::ui::kDarkWood;
    board.shade = 0.4f;
}

/// A question over the whole screen with Yes and No; hidden. Taps outside it stop on its
/// backdrop.
eng::GameObject& buildQuestion(eng::Scene& scene, eng::GameObject& parent, const std::string& name,
                               const std::string& question, std::function<void()> yes, std::function<void()> no) {
    // Much larger than the layout, so the dimming also covers the parts of a tall or wide window
    // outside it. Frame, text and buttons are children of this object, so switching it on or off
    // shows or hides the whole question.
    eng::ImageWidget& dim = addImage(scene, parent, name, rectAt({0.5f, 0.5f}, {0, 0}, {4000, 4000}), art::ui::kShade);
    dim.order = kPanelOrder;
    dim.gameObject().addComponent<eng::Button>().rect = dim.rect;
    eng::ImageWidget& frame =
        addImage(scene, dim.gameObject(), "Frame", rectAt({0.5f, 0.5f}, {0, 0}, {440, 300}), kWhite, art::woodPanel());
    frame.cornerRadius = 28;
    frame.borderWidth = 10;
    frame.borderColor = art::ui::kDarkWood;
    eng::TextWidget& text =
        addText(scene, dim.gameObject(), "Question", rectAt({0.5f, 0.5f}, {0, 55}, {380, 100}), 38, kInk);
    text.text = question;
    // The ink is dark on a cream panel, so the outline is switched off here as for the other ink
    // texts.
    text.outline = false;
    addButton(scene, dim.gameObject(), "Yes", rectAt({0.5f, 0.5f}, {-90, -75}, {160, 76}),
              art::mix(art::ui::kRed, art::ui::kWood, 0.35f), Vessa::VESSALocalization::getString("yes"))
        .addListener(std::move(yes));
    addButton(scene, dim.gameObject(), "No", rectAt({0.5f, 0.5f}, {90, -75}, {160, 76}), art::ui::kGreen,
              Vessa::VESSALocalization::getString("no"))
        .addListener(std::move(no));
    dim.gameObject().setActive(false);
    return dim.gameObject();
}

/// The levels whose files have a boss (every tenth as generated; read, not assumed).
std::set<int> levelsWithABoss(int levels) {
    // The function-local static is filled on the first call and kept while the program runs, so
    // opening the screen again does not read the level files again. `levels` therefore counts on
    // the first call alone. A file that fails to load is treated as having no boss.
    static const std::set<int> found = [levels] {
        std::set<int> out;
        for (int n = 1; n <= levels; ++n) {
            LevelLoadResult file = loadLevelFile(levelFilePath(n));
            if (file.ok() && file.level->boss) out.insert(n);
        }
        return out;
    }();
    return found;
}

// The y given here is measured from the middle of the frame. In the about panel it is a starting
// value, since AboutPanelFit sets the rows again.
eng::Button& addPanelButton(eng::Scene& scene, eng::GameObject& frame, const std::string& name, float y, Color tint,
                            const std::string& label) {
    return addButton(scene, frame, name, rectAt({0.5f, 0.5f}, {0, y}, {300, 72}), tint, label);
}

}  // namespace

// --- pictures ----------------------------------------------------------------------------

namespace {
/// A disc with a dark rim in `fill`, anti-aliased; x, y in -1..1.
Color disc(float x, float y, Color fill) {
    // This picture is 64 pixels wide, so one pixel is 2 / 64 here, twice the value used for the
    // tiles.
    const float aa = 2.0f / 64.0f;
    float d = std::sqrt(x * x + y * y) - 0.9f;
    Color c = withAlpha(art::ui::kDarkWood, art::smoothstep(aa, -aa, d));
    // The face is inset by 0.14 from the disc's radius of 0.9, leaving a dark rim between 0.76 and
    // 0.9.
    return art::over(c, withAlpha(art::shade(fill, 0.9f + 0.2f * y), art::smoothstep(aa, -aa, d + 0.14f)));
}
}  // namespace

eng::PictureRef bossMarkPicture() {
    // Painted on the first call and then shared, so the boss levels of the grid use one picture.
    static auto p = art::paintPicture("level_boss", 64, 64, [](float u, float v) {
        // u and v run from 0 to 1 with v downwards, while the shapes are drawn in -1..1 with y up:
        // v 0 gives y 1, the top edge.
        float x = u * 2 - 1, y = 1 - v * 2;
        Color c = disc(x, y, art::ui::kRed);
        // Softer than one pixel of this picture, which would be about 0.03.
        const float aa = 0.05f;
        float head = std::sqrt(x * x + (y - 0.1f) * (y - 0.1f)) - 0.42f;
        float jaw = roundBox(x, y + 0.3f, 0.22f, 0.14f, 0.05f);
        c = art::over(c, withAlpha(art::ui::kCream, art::smoothstep(aa, -aa, std::min(head, jaw))));
        // min joins the two circles, and taking 0.11 off the shared distance gives both that
        // radius. They are painted after the head and jaw, which would hide them otherwise.
        float eyes = std::min(std::sqrt((x - 0.17f) * (x - 0.17f) + (y - 0.08f) * (y - 0.08f)),
                              std::sqrt((x + 0.17f) * (x + 0.17f) + (y - 0.08f) * (y - 0.08f))) -
                     0.11f;
        return art::over(c, withAlpha(Color{0.2f, 0.06f, 0.04f, 1}, art::smoothstep(aa, -aa, eyes)));
    });
    return p;
}

// Same shape as the locked tile, but lighter wood and another grain seed, so the two differ by
// more than their colour.
eng::PictureRef unlockedLevelPicture() {
    static auto p = art::paintPicture("level_unlocked", 128, 128, [](float u, float v) {
        float x = u * 2 - 1, y = 1 - v * 2;
        return woodTile(x, y, Color{1.0f, 0.86f, 0.52f, 1}, Color{0.82f, 0.56f, 0.26f, 1}, 50);
    });
    return p;
}

eng::PictureRef lockedLevelPicture() {
    static auto p = art::paintPicture("level_locked", 128, 128, [](float u, float v) {
        float x = u * 2 - 1, y = 1 - v * 2;
        Color c = woodTile(x, y, Color{0.6f, 0.5f, 0.42f, 1}, Color{0.42f, 0.33f, 0.26f, 1}, 51);
        // A small lock under the greyed number.
        return padlock(c, x * 1.9f, (y + 0.56f) * 1.9f);
    });
    return p;
}

// --- about panel -------------------------------------------------------------------------

eng::ImageWidget& buildAboutPanel(eng::Scene& scene, eng::GameObject& parent) {
    // Builds the panel hidden and returns its backdrop, the object that shows or hides the whole
    // panel. Both screens build a panel of their own.
    eng::ImageWidget& dim =
        addImage(scene, parent, "AboutPanel", rectAt({0.5f, 0.5f}, {0, 0}, {4000, 4000}), art::ui::kShade);
    dim.order = kPanelOrder;
    // A button without listeners: taps on the backdrop stop here instead of reaching the
    // screen below.
    dim.gameObject().addComponent<eng::Button>().rect = dim.rect;
    auto& about = dim.gameObject().addComponent<Vessa::VessaAbout>();

    // The height of 600 is a starting value: AboutPanelFit sets it from the number of buttons
    // shown.
    eng::ImageWidget& frame =
        addImage(scene, dim.gameObject(), "Frame", rectAt({0.5f, 0.5f}, {0, 0}, {440, 600}), kWhite, art::woodPanel());
    frame.cornerRadius = 28;
    frame.borderWidth = 10;
    frame.borderColor = art::ui::kDarkWood;
    frame.shade = 0.15f;
    eng::GameObject& f = frame.gameObject();

    // Name and version hang from the frame's top edge and Close from its bottom edge, so they
    // follow when the frame's height changes. The rows between are placed from the middle, which
    // is why AboutPanelFit has to move them.
    eng::TextWidget& name = addText(scene, f, "AppName", rectAt({0.5f, 1}, {0, -80}, {380, 64}), 52, kInk);
    name.outline = false;
    eng::TextWidget& version = addText(scene, f, "AppVersion", rectAt({0.5f, 1}, {0, -130}, {380, 34}), 26,
                                       art::mix(kInk, art::ui::kWood, 0.4f));
    version.outline = false;

    using Vessa::VESSALocalization;
    eng::Button& share = addPanelButton(scene, f, "Share", 70, art::ui::kGreen, VESSALocalization::getString("share"));
    share.gameObject().addComponent<Vessa::VessaShare>();
    // What the share did: the desktop's share puts the text and the link on the clipboard.
    eng::TextWidget& shared = addText(scene, f, "ShareNote", rectAt({0.5f, 0.5f}, {0, 122}, {380, 34}), 26, kInk);
    shared.text = VESSALocalization::getString("linkcopied");
    shared.outline = false;
    // Hidden until the first tap on Share. TimedNote sits on the same object, so hiding the note
    // also ends its own updates until show() switches it on again.
    shared.gameObject().setActive(false);
    auto& note = shared.gameObject().addComponent<TimedNote>();
    // A tap while the note is still up restarts its time, as show() sets the clock back to 0.
    share.addListener([w = note.weakSelf()] {
        if (TimedNote* n = w.get()) n->show();
    });
    eng::Button& privacy =
        addPanelButton(scene, f, "Privacy", -20, art::ui::kWood, VESSALocalization::getString("Privacy"));
    eng::Button& feedback =
        addPanelButton(scene, f, "Feedback", -110, art::ui::kWood, VESSALocalization::getString("Feedback"));
    eng::Button& close = addButton(scene, f, "Close", rectAt({0.5f, 0}, {0, 64}, {200, 64}),
                                   art::mix(art::ui::kRed, art::ui::kWood, 0.25f), VESSALocalization::getString("ok"));

    // The order of `buttons` is the order of the rows from top to bottom. A button added to the
    // panel has to be listed here too, or it keeps its first position while the frame resizes
    // around it.
    auto& fit = frame.gameObject().addComponent<AboutPanelFit>();
    fit.buttons = {share.weakSelf(), privacy.weakSelf(), feedback.weakSelf()};
    fit.frame = frame.weakSelf();
    fit.note = shared.weakSelf();

    // VessaAbout was added before its parts existed, so it gets them here, once they are built.
    about.shareButton = &share;
    about.privacyButton = &privacy;
    about.feedbackButton = &feedback;
    about.closeButton = &close;
    about.appNameText = &name;
    about.appVersionText = &version;
    dim.gameObject().setActive(false);
    return dim;
}

// --- main menu ---------------------------------------------------------------------------

void buildMainMenu(eng::Scene& scene) {
    eng::GameObject& root = addScreenRoot(scene, "MainMenu");
    auto& menu = root.addComponent<MainMenu>();
    // The number of levels comes from the manifest, the same source the level selection uses for
    // its tiles.
    menu.totalLevelNum = levelCount();
    root.addComponent<eng::MusicTrack>().clip = art::menuMusic();

    addSignBoard(scene, root, rectAt({0.5f, 1}, {0, -170}, {470, 130}));
    eng::TextWidget& title =
        addText(scene, root, "Title", rectAt({0.5f, 1}, {0, -170}, {440, 100}), 80, art::ui::kGold);

    // The axe is a child of the badge and centred on it, so moving the badge moves both.
    eng::ImageWidget& badge =
        addImage(scene, root, "Badge", rectAt({0.5f, 0.5f}, {0, 110}, {230, 230}), kWhite, art::roundBadge());
    addImage(scene, badge.gameObject(), "Axe", rectAt({0.5f, 0.5f}, {0, 0}, {160, 160}), kWhite, art::axeIcon());

    eng::TextWidget& best = addText(scene, root, "BestScore", rectAt({0.5f, 0.5f}, {0, -50}, {440, 48}), 38);

    eng::Button& play = addButton(scene, root, "Play", rectAt({0.5f, 0.5f}, {0, -170}, {320, 104}), art::ui::kGreen,
                                  Vessa::VESSALocalization::getString("play"));
    play.addListener(call(menu, &MainMenu::Play));
    eng::Button& about = addButton(scene, root, "About", rectAt({0.5f, 0}, {0, 110}, {240, 76}), art::ui::kWood,
                                   Vessa::VESSALocalization::getString("About"));
    about.addListener(call(menu, &MainMenu::onAboutClicked));

    eng::ImageWidget& panel = buildAboutPanel(scene, root);

    // Title and best score were created without words; the menu component gets references to them
    // here, along with the hidden about panel.
    menu.Title = title.weakSelf();
    menu.bestScore = best.weakSelf();
    menu.vessaAbout = panel.weakSelf();
}

// --- level selection ---------------------------------------------------------------------

void LevelPages::Start() {
    // Looks through the levels to the end rather than stopping at the first locked one, so a gap
    // in the unlocked levels does not matter. With nothing unlocked it stays 0 and the first page
    // opens.
    std::size_t furthest = 0;  // index of the furthest level whose button is unlocked
    const std::size_t levels = pages.size() * kLevelsPerPage;
    for (std::size_t i = 0; i < levels; ++i)
        if (SavedProgress::levelUnlocked(static_cast<int>(i) + 1)) furthest = i;
    // Whole-number division turns the index into a page: with 25 levels a page, index 30 (level
    // 31) opens page index 1.
    show(furthest / kLevelsPerPage);
}

void LevelPages::Update() {
    const float dt = eng::Time::deltaTime();
    // A locked tile shows its number greyed and takes taps itself; the button decides.
    for (const Tile& t : tiles) {
        eng::GameObject* tile = t.tile.get();
        const auto* button = tile ? tile->getComponent<eng::Button>() : nullptr;
        // A tile that is gone, or has no button, counts as not locked, so its greyed number and
        // tap area are switched off.
        const bool locked = button && !button->interactable;
        if (eng::GameObject* g = t.lockedLabel.get()) g->setActive(locked);
        if (eng::GameObject* g = t.lockedTap.get()) g->setActive(locked);
    }
    if (shakeClock_ < SHAKE_SECONDS) {
        shakeClock_ += dt;
        // k runs from 0 to 1 over the shake and is held at 1, so the swing of 9 units shrinks to
        // exactly 0 on the last step. Halfway through it is at most 4.5, and the tile ends in its
        // own place without a separate reset.
        const float k = std::min(1.0f, shakeClock_ / SHAKE_SECONDS);
        // shakeLevel_ is a level number and starts at 1, while tiles starts at 0; the test also
        // keeps out the state with no shaking tile.
        if (shakeLevel_ >= 1 && std::size_t(shakeLevel_) <= tiles.size()) {
            const Tile& t = tiles[std::size_t(shakeLevel_ - 1)];
            if (auto* image = t.tile.get() ? t.tile.get()->getComponent<eng::ImageWidget>() : nullptr) {
                image->rect.offset = {t.at.x + 9.0f * std::sin(shakeClock_ * 48.0f) * (1 - k), t.at.y};
                // The button's rect follows the image so that the place that takes taps stays on
                // the picture.
                if (auto* b = image->gameObject().getComponent<eng::Button>()) b->rect.offset = image->rect.offset;
            }
        }
    }
    if (eng::GameObject* panel = lockedHintPanel.get()) {
        hintClock_ += dt;
        // This hides the hint when its time is up; lockedTapped shows it again by setting
        // hintClock_ to 0.
        panel->setActive(hintClock_ < HINT_SECONDS);
        // Full strength until the last 0.4 seconds, then a straight fade: with 0.2 seconds left a
        // is 0.5, which gives the backdrop 0.46. The 0.92 is the alpha the backdrop was built
        // with.
        const float a = std::clamp((HINT_SECONDS - hintClock_) / 0.4f, 0.0f, 1.0f);
        if (auto* back = panel->getComponent<eng::ImageWidget>()) back->color.a = 0.92f * a;
        if (auto* hint = lockedHint.get()) hint->color.a = a;
    }
    // The stars follow the store; it is read again only after it was written.
    const std::uint64_t revision = eng::Preferences::revision();
    // Everything below runs just when the store has changed. Work that is needed in each frame has
    // to go above this line.
    if (revision == markedRevision_) return;
    markedRevision_ = revision;
    // Relies on the tiles standing in level order without gaps: tiles[i] is level i + 1.
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const int level = int(i) + 1;
        if (eng::GameObject* done = tiles[i].done.get()) done->setActive(SavedProgress::levelCompleted(level));
        // Stars fill from the left: with 2 earned, k 0 and 1 get the earned picture and k 2 the
        // other one.
        const int stars = SavedProgress::levelStars(level);
        for (std::size_t k = 0; k < tiles[i].stars.size(); ++k)
            if (auto* star = tiles[i].stars[k].get()) star->picture = int(k) < stars ? starEarned : starMissed;
    }
    if (auto* t = starTotal.get())
        t->text = std::to_string(SavedProgress::totalStars()) + " / " +
                  std::to_string(SavedProgress::LEVEL_COUNT * LevelStars::MAX_STARS);
}

void LevelPages::lockedTapped(int level) {
    // Needed because the shake in Update moves one tile at a time: once shakeLevel_ names another
    // level, nothing would bring the earlier tile back from the middle of its swing.
    if (shakeLevel_ >= 1 && std::size_t(shakeLevel_) <= tiles.size()) {
        // A tile still shaking from the last tap goes back to its place first.
        const Tile& t = tiles[std::size_t(shakeLevel_ - 1)];
        if (auto* image = t.tile.get() ? t.tile.get()->getComponent<eng::ImageWidget>() : nullptr) {
            image->rect.offset = t.at;
            if (auto* b = image->gameObject().getComponent<eng::Button>()) b->rect.offset = t.at;
        }
    }
    shakeLevel_ = level;
    shakeClock_ = 0;
    // Restarts the hint's time as well, so a second tap during the fade brings it back to full
    // strength.
    hintClock_ = 0;
    if (auto* hint = lockedHint.get()) {
        std::string text = Vessa::VESSALocalization::getString("lockedhint");
        // Puts in the number of the level before the tapped one: a tap on level 12 shows 11. The 3
        // is the length of "{0}"; a text without that mark is shown as it is.
        if (auto at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, std::to_string(level - 1));
        hint->text = text;
    }
    if (eng::GameObject* panel = lockedHintPanel.get()) panel->setActive(true);
}

void LevelPages::show(std::size_t page) {
    if (pages.empty()) return;
    // A page past the end becomes the last one. The subtraction is sound because the empty case
    // has returned above; on an unsigned zero it would wrap round to a huge number.
    current_ = std::min(page, pages.size() - 1);
    for (std::size_t i = 0; i < pages.size(); ++i)
        if (eng::GameObject* p = pages[i].get()) p->setActive(i == current_);
    // A pager button that leads nowhere is greyed out, its arrow faint.
    auto enable = [](eng::Button* b, bool on) {
        // A pager button that is not set or no longer exists is skipped, so the pages can still be
        // switched without it.
        if (!b) return;
        b->interactable = on;
        if (auto* image = b->gameObject().getComponent<eng::ImageWidget>())
            image->color = on ? art::ui::kWood : Color{0.45f, 0.4f, 0.36f, 0.6f};
        if (auto* label = b->gameObject().getComponentInChildren<eng::TextWidget>(true))
            label->color.a = on ? 1.0f : 0.35f;
    };
    // With three pages, page index 0 switches off the back button, index 2 the forward one, and
    // index 1 leaves both on. A single page switches off both.
    enable(prevButton.get(), current_ > 0);
    enable(nextButton.get(), current_ + 1 < pages.size());
    if (auto* t = pageLabel.get()) t->text = std::to_string(current_ + 1) + " / " + std::to_string(pages.size());
}

// --- the about panel's fit -----------------------------------------------------------------

void AboutPanelFit::Update() {
    eng::ImageWidget* f = frame.get();
    if (!f) return;
    // The buttons are counted before any is placed, because a row's position depends on the final
    // height of the frame.
    int shown = 0;
    // Looks at the button's own switch, not at its parents, so the count does not depend on
    // whether the panel around it is shown.
    for (auto& b : buttons)
        if (eng::Button* button = b.get(); button && button->gameObject().activeSelf()) ++shown;
    const float height = BASE_HEIGHT + ROW * static_cast<float>(shown);
    f->rect.size.y = height;
    int row = 0;
    for (auto& b : buttons) {
        eng::Button* button = b.get();
        if (!button || !button->gameObject().activeSelf()) continue;
        // Offsets are measured from the frame's middle, so height * 0.5 is its top edge; the first
        // row lies FIRST_ROW below it and the next ones ROW apart. `row` rises just for shown
        // buttons: with the second of three hidden, the third moves up into its place.
        const float y = height * 0.5f - FIRST_ROW - ROW * static_cast<float>(row++);
        button->rect.offset.y = y;
        // The picture has a rect of its own and must get the same offset as the button.
        if (auto* image = button->gameObject().getComponent<eng::ImageWidget>()) image->rect.offset.y = y;
    }
    if (eng::TextWidget* t = note.get()) t->rect.offset.y = height * 0.5f - NOTE_ROW;
}

// --- a note shown for a moment -----------------------------------------------------------

void TimedNote::show() {
    // The clock goes back before the object is switched on, so its next update starts from the
    // full time.
    clock_ = 0;
    gameObject().setActive(true);
}

void TimedNote::Update() {
    clock_ += eng::Time::deltaTime();
    // The note stays opaque until 0.3 seconds are left, then fades evenly; clamp keeps a late
    // frame from giving a negative alpha.
    if (auto* t = gameObject().getComponent<eng::TextWidget>())
        t->color.a = std::clamp((seconds - clock_) / 0.3f, 0.0f, 1.0f);
    // Switches off its own object, so the clock stands still until show() is called again.
    if (clock_ >= seconds) gameObject().setActive(false);
}

// --- the axe screen ----------------------------------------------------------------------

void AxeChooser::open() {
    if (eng::GameObject* p = panel.get()) p->setActive(true);
    // Forgets the revision drawn last, so the next Update finds a difference from a nonzero
    // revision and sets up the slots again even if nothing was saved in between.
    shownRevision_ = 0;
}

void AxeChooser::close() {
    if (eng::GameObject* p = panel.get()) p->setActive(false);
}

// `index` is the place of the axe in axeKinds(); one outside it is ignored. An axe with enough
// stars is saved as the choice, and the gold frame follows in Update when the store's revision
// moves. One still locked changes nothing saved and shakes instead.
void AxeChooser::choose(int index) {
    const auto& kinds = axeKinds();
    if (index < 0 || std::size_t(index) >= kinds.size()) return;
    if (axeUnlocked(kinds[std::size_t(index)], SavedProgress::totalStars())) {
        SavedProgress::setAxeChoice(index);
        return;
    }
    shaking_ = index;
    shakeClock_ = 0;
}

void AxeChooser::Update() {
    const float dt = eng::Time::deltaTime();
    // shaking_ is a slot index, so 0 is a real slot and -1 means that none shakes.
    if (shaking_ >= 0 && std::size_t(shaking_) < slots.size()) {
        shakeClock_ += dt;
        const float k = std::min(1.0f, shakeClock_ / LevelPages::SHAKE_SECONDS);
        const Slot& s = slots[std::size_t(shaking_)];
        // The tile carries an image and a button, both widgets with their own rect, so the loop
        // moves whatever widgets the object has by the same amount. The labels inside are child
        // objects and are not touched here.
        if (eng::GameObject* tile = s.tile.get())
            for (auto& c : tile->components())
                if (auto* w = dynamic_cast<eng::Widget*>(c.get()))
                    w->rect.offset = {s.at.x + 9.0f * std::sin(shakeClock_ * 48.0f) * (1 - k), s.at.y};
        // Cleared after the offset was set with k at 1, where the swing is 0, so the slot is
        // already back in its place.
        if (k >= 1) shaking_ = -1;
    }
    const std::uint64_t revision = eng::Preferences::revision();
    if (revision == shownRevision_) return;
    shownRevision_ = revision;
    const int stars = SavedProgress::totalStars();
    // The saved choice is passed through chosenAxe together with the stars, so the frame marks the
    // axe it returns rather than the raw saved number.
    const int chosen = chosenAxe(SavedProgress::axeChoice(), stars);
    const auto& kinds = axeKinds();
    // Slots and kinds are matched by index, and the double bound keeps the loop inside the shorter
    // of the two.
    for (std::size_t i = 0; i < slots.size() && i < kinds.size(); ++i) {
        const bool open = axeUnlocked(kinds[i], stars);
        if (eng::GameObject* lock = slots[i].lock.get()) lock->setActive(!open);
        if (eng::GameObject* frame = slots[i].selected.get()) frame->setActive(int(i) == chosen);
        if (auto* p = slots[i].picture.get()) p->color = open ? kWhite : Color{0.2f, 0.16f, 0.14f, 0.55f};
    }
}

namespace {
void buildAxePanel(eng::Scene& scene, eng::GameObject& root, AxeChooser& chooser, const eng::PictureRef& star) {
    eng::ImageWidget& dim =
        addImage(scene, root, "AxePanel", rectAt({0.5f, 0.5f}, {0, 0}, {4000, 4000}), art::ui::kShade);
    dim.order = kPanelOrder;
    dim.gameObject().addComponent<eng::Button>().rect = dim.rect;
    eng::ImageWidget& frame =
        addImage(scene, dim.gameObject(), "Frame", rectAt({0.5f, 0.5f}, {0, 10}, {480, 720}), kWhite, art::woodPanel());
    frame.cornerRadius = 28;
    frame.borderWidth = 10;
    frame.borderColor = art::ui::kDarkWood;
    frame.shade = 0.15f;
    eng::TextWidget& title =
        addText(scene, frame.gameObject(), "Title", rectAt({0.5f, 1}, {0, -56}, {420, 60}), 48, kInk);
    title.text = Vessa::VESSALocalization::getString("axes");
    title.outline = false;
    const auto& kinds = axeKinds();
    constexpr float kW = 136, kH = 160, kGapX = 12, kGapY = 10;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        const AxeKind& kind = kinds[i];
        const int col = int(i % 3), row = int(i / 3);
        // Three columns centred on the frame: x is -148, 0 or 148, and rows go down from y 200 in
        // steps of 170. Kind 4 has column 1 and row 1, so it lies at (0, 30).
        const eng::Vec2 at{(float(col) - 1) * (kW + kGapX), 200 - float(row) * (kH + kGapY)};
        eng::UIRect r = rectAt({0.5f, 0.5f}, at, {kW, kH});
        eng::ImageWidget& tile = addImage(scene, frame.gameObject(), std::string("Axe_") + kind.id, r,
                                          art::mix(art::ui::kWood, art::ui::kCream, 0.55f), art::woodButton());
        tile.cornerRadius = 18;
        tile.borderWidth = 4;
        tile.borderColor = withAlpha(art::ui::kDarkWood, 0.8f);
        auto& button = tile.gameObject().addComponent<eng::Button>();
        button.rect = r;
        // The index is copied into the listener, as the loop variable is gone by the time of a
        // tap.
        button.addListener([w = chooser.weakSelf(), index = int(i)] {
            if (AxeChooser* c = w.get()) c->choose(index);
        });
        AxeChooser::Slot slot;
        slot.tile = &tile.gameObject();
        slot.at = at;
        eng::ImageWidget& selected = addImage(scene, tile.gameObject(), "Selected",
                                              rectAt({0.5f, 0.5f}, {0, 0}, {kW, kH}), withAlpha(art::ui::kGold, 0.45f));
        selected.cornerRadius = 18;
        selected.borderWidth = 6;
        selected.borderColor = art::ui::kGold;
        slot.selected = &selected.gameObject();
        eng::ImageWidget& picture = addImage(scene, tile.gameObject(), "Picture",
                                             rectAt({0.5f, 0.5f}, {0, 18}, {104, 104}), kWhite, axePictureOf(kind));
        slot.picture = picture.weakSelf();
        eng::TextWidget& name =
            addText(scene, tile.gameObject(), "Name", rectAt({0.5f, 0}, {0, 24}, {kW - 8, 30}), 22, kInk);
        name.text = Vessa::VESSALocalization::getString(kind.nameKey);
        name.outline = false;
        // An invisible holder for the star and the cost, so one switch in AxeChooser::Update hides
        // both when the axe is open.
        eng::ImageWidget& lock =
            addImage(scene, tile.gameObject(), "Lock", rectAt({0.5f, 0.5f}, {0, 18}, {kW, 60}), kClear);
        addImage(scene, lock.gameObject(), "Star", rectAt({0.5f, 0.5f}, {-26, 0}, {38, 38}), kWhite, star);
        eng::TextWidget& cost = addText(scene, lock.gameObject(), "Cost", rectAt({0.5f, 0.5f}, {22, 0}, {70, 40}), 32);
        cost.text = std::to_string(kind.starsToUnlock);
        cost.align = eng::TextAlign::Left;
        slot.lock = &lock.gameObject();
        // Pushed in the order of axeKinds(), which choose and Update depend on when they use one
        // index for both lists.
        chooser.slots.push_back(slot);
    }
    eng::Button& close = addButton(scene, frame.gameObject(), "Close", rectAt({0.5f, 0}, {0, 60}, {200, 64}),
                                   art::ui::kGreen, Vessa::VESSALocalization::getString("ok"));
    close.addListener(call(chooser, &AxeChooser::close));
    // The chooser itself sits on the screen's root, not on this panel, so it can open the panel
    // while the panel is switched off.
    chooser.panel = &dim.gameObject();
    dim.gameObject().setActive(false);
}
}  // namespace

void buildLevelSelection(eng::Scene& scene) {
    const int kLevels = levelCount();
    eng::GameObject& root = addScreenRoot(scene, "LSCanvas");
    auto& ls = root.addComponent<LSCanvas>();
    auto& pager = root.addComponent<LevelPages>();
    root.addComponent<eng::MusicTrack>().clip = art::menuMusic();

    addSignBoard(scene, root, rectAt({0.5f, 1}, {0, -90}, {440, 100}));
    eng::TextWidget& title = addText(scene, root, "Title", rectAt({0.5f, 1}, {0, -90}, {420, 80}), 56, art::ui::kGold);

    // The tiles and the gaps between them, without an outer gap: five columns would give 5 * 88 +
    // 4 * 12 = 488. The grid's backdrop adds 40, a margin of 20 on each side.
    const float gridSide = kLevelColumns * kTileSize + (kLevelColumns - 1) * kTileGap;
    eng::ImageWidget& grid =
        addImage(scene, root, "Grid", rectAt({0.5f, 0.5f}, {0, 60}, {gridSide + 40, gridSide + 40}),
                 withAlpha(art::ui::kDarkWood, 0.55f));
    grid.cornerRadius = 26;
    grid.borderWidth = 5;
    grid.borderColor = withAlpha(art::ui::kDarkWood, 0.9f);
    const eng::PictureRef lockedPicture = lockedLevelPicture();
    const eng::PictureRef starMissed = art::starPicture(false);
    // Set before the tiles and the axe panel are built, since both the star total and the axe
    // prices below take their picture from here.
    pager.starEarned = art::starPicture(true);
    pager.starMissed = starMissed;
    const std::set<int> bossLevels = levelsWithABoss(kLevels);
    // Starts a page at each multiple of kLevelsPerPage plus 1; the last page may be partly filled,
    // as the inner loop also stops at kLevels. The pages lie on top of each other, and
    // LevelPages::show leaves one of them active.
    for (int first = 1; first <= kLevels; first += kLevelsPerPage) {
        eng::ImageWidget& page = addImage(scene, grid.gameObject(), "Page" + std::to_string(first / kLevelsPerPage + 1),
                                          rectAt({0.5f, 0.5f}, {0, 0}, {gridSide, gridSide}), kClear);
        pager.pages.emplace_back(&page.gameObject());
        for (int n = first; n < first + kLevelsPerPage && n <= kLevels; ++n) {
            const int slot = n - first;
            const int col = slot % kLevelColumns, row = slot / kLevelColumns;
            // The 2 is the middle of five columns and five rows, so it has to change with the
            // grid's size. In such a grid slot 0 lies at (-200, 200), top left, and slot 7 in
            // column 2, row 1 at (0, 100).
            const eng::Vec2 at{(float(col) - 2) * (kTileSize + kTileGap), (2 - float(row)) * (kTileSize + kTileGap)};
            eng::UIRect r = rectAt({0.5f, 0.5f}, at, {kTileSize, kTileSize});
            eng::ImageWidget& tile =
                addImage(scene, page.gameObject(), "Level" + std::to_string(n), r, kWhite, lockedPicture);
            auto& button = tile.gameObject().addComponent<eng::Button>();
            button.rect = r;
            // A tile starts out locked, matching its picture; while it stays so,
            // LevelPages::Update shows the greyed number and the extra tap area over it.
            button.interactable = false;
            button.addListener([w = ls.weakSelf(), number = std::to_string(n)] {
                if (LSCanvas* c = w.get()) c->LevelLoad(number);
            });
            eng::TextWidget& label =
                addText(scene, tile.gameObject(), "Label", rectAt({0.5f, 0.5f}, {0, 8}, {kTileSize, 48}), 40);
            // The normal number starts switched off and without text, while the greyed one below
            // has its number from the start. They are two widgets because a locked tile shows its
            // number in another size, colour and place.
            label.setEnabled(false);
            eng::TextWidget& greyed =
                addText(scene, tile.gameObject(), "LockedLabel", rectAt({0.5f, 0.5f}, {0, 12}, {kTileSize, 44}), 36,
                        Color{0.82f, 0.76f, 0.7f, 0.85f});
            greyed.text = std::to_string(n);
            greyed.outline = false;
            if (bossLevels.count(n)) {
                label.color = art::ui::kGold;
                addImage(scene, tile.gameObject(), "Boss", rectAt({0, 1}, {10, -10}, {38, 38}), kWhite,
                         bossMarkPicture());
            }
            LevelPages::Tile parts;
            parts.tile = &tile.gameObject();
            parts.at = at;
            // A clear holder for the three stars, so completing a level switches them on together.
            // They begin with the unearned picture, and LevelPages::Update sets the right ones.
            eng::ImageWidget& done =
                addImage(scene, tile.gameObject(), "Done", rectAt({0.5f, 0}, {0, 17}, {78, 26}), kClear);
            for (int k = 0; k < LevelStars::MAX_STARS; ++k) {
                // The middle star is larger and sits 2 units higher. The offsets (k - 1) * 25 give
                // -25, 0 and 25, which centres the row for three stars.
                const float size = k == 1 ? 28.0f : 24.0f;
                parts.stars.push_back(
                    addImage(scene, done.gameObject(), "Star" + std::to_string(k + 1),
                             rectAt({0.5f, 0.5f}, {float(k - 1) * 25, k == 1 ? 2.0f : 0.0f}, {size, size}), kWhite,
                             starMissed)
                        .weakSelf());
            }
            done.gameObject().setActive(false);
            parts.done = &done.gameObject();
            parts.lockedLabel = &greyed.gameObject();
            // Above the tile's own button, which a locked tile switches off.
            eng::ImageWidget& tapArea = addImage(scene, tile.gameObject(), "LockedTap",
                                                 rectAt({0.5f, 0.5f}, {0, 0}, {kTileSize, kTileSize}), kClear);
            auto& lockedButton = tapArea.gameObject().addComponent<eng::Button>();
            lockedButton.rect = tapArea.rect;
            // The level number is copied, and the pager is held weakly, so a tap after the screen
            // is gone does nothing.
            lockedButton.addListener([w = pager.weakSelf(), n] {
                if (LevelPages* p = w.get()) p->lockedTapped(n);
            });
            parts.lockedTap = &tapArea.gameObject();
            // Tiles are added in rising level order across the pages, which lets LevelPages find
            // level n at tiles[n - 1]. `parts` is moved from, so nothing may read it after this.
            pager.tiles.push_back(std::move(parts));
            ls.allLevels.emplace_back(&tile.gameObject());
        }
    }

    // The 60 is the height of the grid's centre above, half the grid leads to its lower edge, and
    // 70 more leaves room for the buttons. With a side of 488 that is -254. If the grid moves,
    // this 60 has to change too.
    const float pagerY = 60 - gridSide * 0.5f - 70;
    eng::Button& prev =
        addButton(scene, root, "PrevPage", rectAt({0.5f, 0.5f}, {-170, pagerY}, {96, 72}), art::ui::kWood, "<");
    prev.addListener(call(pager, &LevelPages::previous));
    eng::TextWidget& pageLabel =
        addText(scene, root, "PageLabel", rectAt({0.5f, 0.5f}, {0, pagerY}, {200, 56}), 40, art::ui::kCream);
    eng::Button& next =
        addButton(scene, root, "NextPage", rectAt({0.5f, 0.5f}, {170, pagerY}, {96, 72}), art::ui::kWood, ">");
    next.addListener(call(pager, &LevelPages::next));

    using Vessa::VESSALocalization;
    eng::Button& exit = addButton(scene, root, "Exit", rectAt({0, 0}, {100, 70}, {160, 72}),
                                  art::mix(art::ui::kRed, art::ui::kWood, 0.35f), VESSALocalization::getString("exit"));
    exit.addListener(call(ls, &LSCanvas::AskExit));
    eng::Button& unlockAll = addButton(scene, root, "UnlockAll", rectAt({0, 0}, {100, 160}, {160, 64}), art::ui::kGold,
                                       VESSALocalization::getString("unlock"));
    unlockAll.addListener(call(ls, &LSCanvas::UnlockAll));
    // Built hidden; the LSCanvas component gets a reference to it further down.
    unlockAll.gameObject().setActive(false);
    // Gets neither a label nor a listener here; it is handed to LSCanvas as aboutButton below.
    eng::Button& about = addButton(scene, root, "About", rectAt({1, 0}, {-100, 70}, {160, 72}), art::ui::kWood, "");

    // The stars earned in all, and the line a tap on a locked tile brings up.
    eng::ImageWidget& totalStar =
        addImage(scene, root, "StarIcon", rectAt({0.5f, 0}, {-62, 160}, {46, 46}), kWhite, pager.starEarned);
    eng::TextWidget& total = addText(scene, root, "StarTotal", rectAt({0.5f, 0}, {22, 160}, {140, 46}), 36);
    total.align = eng::TextAlign::Left;
    (void)totalStar;
    // Over the total, below the grid: the tapped tile stays in sight.
    eng::ImageWidget& hintBack = addImage(scene, root, "LockedHint", rectAt({0.5f, 0}, {0, 160}, {480, 64}),
                                          withAlpha(art::ui::kDarkWood, 0.92f));
    hintBack.cornerRadius = 20;
    // Above the widgets of the screen it covers, but one step under the dialogs, so an open dialog
    // is not crossed by a hint that is still fading.
    hintBack.order = kPanelOrder - 1;
    eng::TextWidget& hint = addText(scene, hintBack.gameObject(), "Text", rectAt({0.5f, 0.5f}, {0, 0}, {440, 60}), 32);
    // LevelPages::lockedTapped switches it on, and its Update switches it off again when the time
    // is up.
    hintBack.gameObject().setActive(false);
    pager.starTotal = total.weakSelf();
    pager.lockedHint = hint.weakSelf();
    pager.lockedHintPanel = &hintBack.gameObject();

    // On the root, so its updates go on while the panel is closed and its locks and chosen frame
    // follow the store even then.
    auto& chooser = root.addComponent<AxeChooser>();
    eng::Button& axes = addButton(scene, root, "Axes", rectAt({0.5f, 0}, {0, 70}, {150, 72}), art::ui::kGold,
                                  VESSALocalization::getString("axes"));
    axes.addListener(call(chooser, &AxeChooser::open));
    buildAxePanel(scene, root, chooser, pager.starEarned);

    eng::ImageWidget& panel = buildAboutPanel(scene, root);
    // The question is built hidden, and both answers go to LSCanvas through weak references.
    ls.exitDialog = &buildQuestion(scene, root, "ExitPanel", VESSALocalization::getString("exitconfirm"),
                                   call(ls, &LSCanvas::onExitConfirm), call(ls, &LSCanvas::onExitCancel));

    // LSCanvas gets both tile pictures; the locked one is the same picture the tiles were built
    // with.
    ls.unlocked = unlockedLevelPicture();
    ls.locked = lockedPicture;
    ls.unlockAllBt = unlockAll.weakSelf();
    ls.aboutButton = about.weakSelf();
    ls.title = title.weakSelf();
    ls.aboutDialog = panel.weakSelf();
    // Until these are set, LevelPages::show still switches pages but leaves the arrows and the
    // page number as they are, since it skips references that are empty.
    pager.prevButton = prev.weakSelf();
    pager.nextButton = next.weakSelf();
    pager.pageLabel = pageLabel.weakSelf();
}

}  // namespace content
