/*
 * Draws the ads that SandboxScreen reports and sends taps back to it. A hook run after each frame
 * advances the sandbox's clock, builds the widgets if the scene has none yet, and copies the
 * current ad and banners into them. The buttons change nothing here themselves: they call
 * SandboxScreen, and a later sync shows the effect. While a full-screen ad is up, game time, sound
 * and keys are held, and they are released when it goes.
 */
#include "app/AdOverlay.h"
#include <cmath>
#include <cstdio>
#include "ads/networks/SandboxScreen.h"
#include "content/art/Pictures.h"
#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/ui/Widgets.h"
#include "service/VESSALocalization.h"

namespace app {

namespace sb = Vessa::advertisement::sandbox;

namespace {

std::string text(const char* id) {
    return Vessa::VESSALocalization::getString(id);
}
/// The text of `id` with "{0}" replaced by `value`.
std::string text(const char* id, const std::string& value) {
    // Only the first "{0}" is replaced, 3 being its length. A text without the mark comes back
    // unchanged, so a translation that lacks it loses the value but still shows.
    std::string s = text(id);
    if (auto at = s.find("{0}"); at != std::string::npos) s.replace(at, 3, value);
    return s;
}

constexpr const char* kOverlayName = "AdOverlay";
// Parts of the overlay stack above this by adding up to 4, so a part drawn over another needs the
// higher number.
constexpr int kOverlayOrder = 10000;  // above every game widget

const eng::Color kCream{0.98f, 0.93f, 0.80f, 1};
const eng::Color kWood{0.36f, 0.22f, 0.11f, 1};
const eng::Color kAccent{0.85f, 0.27f, 0.16f, 1};

eng::GameObject& child(eng::Scene& s, eng::GameObject& parent, const char* name) {
    return s.createObject(name, &parent);
}

// Adds a component of type W, which must have rect and order members, and fills in both.
template <class W>
W& widget(eng::GameObject& o, eng::UIRect r, int order) {
    W& w = o.addComponent<W>();
    w.rect = r;
    w.order = order;
    return w;
}

eng::TextWidget& label(eng::Scene& s, eng::GameObject& parent, const char* name, eng::UIRect r, float size,
                       eng::Color color, int order) {
    auto& t = widget<eng::TextWidget>(child(s, parent, name), r, order);
    t.fontSize = size;
    t.color = color;
    t.outline = false;
    return t;
}

/// The overlay's objects in one scene.
struct Overlay {
    // Plain pointers into objects that the scene owns. They hold only while that scene's overlay
    // exists, so the hook checks its weak reference to root before using them.
    eng::GameObject* root = nullptr;
    eng::GameObject* full = nullptr;
    eng::TextWidget* kind = nullptr;
    eng::ImageWidget* poster = nullptr;
    eng::TextWidget* line1 = nullptr;
    eng::TextWidget* line2 = nullptr;
    eng::GameObject* picture = nullptr;
    eng::ImageWidget* pictureImg = nullptr;
    eng::GameObject* title = nullptr;
    eng::TextWidget* titleText = nullptr;
    eng::TextWidget* source = nullptr;
    eng::TextWidget* countdown = nullptr;
    eng::GameObject* close = nullptr;
    eng::GameObject* top = nullptr;
    eng::GameObject* bottom = nullptr;
    eng::TextWidget* topText = nullptr;
    eng::TextWidget* bottomText = nullptr;
    eng::GameObject* topClose = nullptr;
    eng::GameObject* bottomClose = nullptr;
};

// A banner strip: a tap on it is a click on the banner; its close button shows when the
// banner has one.
eng::GameObject* banner(eng::Scene& s, eng::GameObject& root, const char* name, sb::BannerEdge edge,
                        eng::TextWidget*& text, eng::GameObject*& close) {
    // Anchor 1 is the top edge and 0 the bottom. The strip is 80 high and its centre lies 40
    // inside the edge, so it sits flush against it.
    const float anchorY = edge == sb::BannerEdge::Top ? 1.0f : 0.0f;
    const eng::UIRect rect{{0.5f, anchorY}, {0, anchorY < 0.5f ? 40.0f : -40.0f}, {540, 80}};
    eng::GameObject& strip = child(s, root, name);
    auto& img = widget<eng::ImageWidget>(strip, rect, kOverlayOrder);
    img.color = {0.13f, 0.35f, 0.55f, 0.95f};
    widget<eng::Button>(strip, rect, kOverlayOrder).addListener([edge] { sb::SandboxScreen::bannerPressed(edge); });
    text = &label(s, strip, "Text", {{0.5f, 0.5f}, {0, 0}, {460, 60}}, 26, {1, 1, 1, 1}, kOverlayOrder + 1);
    close = &child(s, strip, "Close");
    // Two orders above the strip's own button, so a tap on the X closes the banner instead of
    // counting as a click on it.
    widget<eng::Button>(*close, {{1.0f, 0.5f}, {-40, 0}, {56, 56}}, kOverlayOrder + 2).addListener([edge] {
        sb::SandboxScreen::bannerClosePressed(edge);
    });
    label(s, *close, "X", {{1.0f, 0.5f}, {-40, 0}, {56, 56}}, 30, {1, 1, 1, 1}, kOverlayOrder + 3).text = "X";
    // Hidden until sync finds a banner for this edge.
    strip.setActive(false);
    return &strip;
}

// Makes the objects once for a scene, with the full-screen part and both strips inactive; sync
// then only switches them and changes their contents.
Overlay build(eng::Scene& s) {
    Overlay o;
    o.root = &s.createObject(kOverlayName);
    widget<eng::Canvas>(*o.root, {{0.5f, 0.5f}, {0, 0}, {540, 960}}, kOverlayOrder);

    // Full-screen ad: a backdrop that takes every tap, a card with the ad, a close button.
    o.full = &child(s, *o.root, "FullScreen");
    // Far larger than the 540 by 960 canvas, so the game stays covered when the window's shape
    // differs from the canvas.
    auto& backdrop = widget<eng::ImageWidget>(*o.full, {{0.5f, 0.5f}, {0, 0}, {6000, 6000}}, kOverlayOrder);
    backdrop.color = {0.04f, 0.03f, 0.02f, 0.88f};
    widget<eng::Button>(*o.full, {{0.5f, 0.5f}, {0, 0}, {6000, 6000}}, kOverlayOrder);  // swallows taps

    eng::GameObject& card = child(s, *o.full, "Card");
    auto& cardImg = widget<eng::ImageWidget>(card, {{0.5f, 0.5f}, {0, 0}, {460, 620}}, kOverlayOrder + 1);
    cardImg.color = kCream;
    cardImg.cornerRadius = 28;
    // One order above the backdrop, so a tap on the card counts as a click on the ad, while a tap
    // beside it ends at the backdrop and does nothing.
    widget<eng::Button>(card, {{0.5f, 0.5f}, {0, 0}, {460, 620}}, kOverlayOrder + 1).addListener([] {
        sb::SandboxScreen::clickPressed();
    });
    o.kind = &label(s, card, "Kind", {{0.5f, 1.0f}, {0, -60}, {420, 50}}, 34, kWood, kOverlayOrder + 2);
    // The "advert" itself: a poster in the game's colours.
    eng::GameObject& poster = child(s, card, "Poster");
    auto& posterImg = widget<eng::ImageWidget>(poster, {{0.5f, 0.6f}, {0, 0}, {400, 230}}, kOverlayOrder + 2);
    posterImg.color = kAccent;
    posterImg.cornerRadius = 18;
    o.poster = &posterImg;
    auto& line1 = label(s, poster, "Line1", {{0.5f, 0.68f}, {0, 0}, {380, 60}}, 40, kCream, kOverlayOrder + 3);
    // The poster's two lines get their text here and not in sync, which just shows or hides them.
    line1.text = text("ad_poster1");
    line1.outline = true;
    auto& line2 = label(s, poster, "Line2", {{0.5f, 0.3f}, {0, 0}, {380, 50}}, 30, kCream, kOverlayOrder + 3);
    line2.text = text("ad_poster2");
    o.line1 = &line1;
    o.line2 = &line2;
    // An ad that brings its own creative: its picture on the poster, its title under it.
    o.picture = &child(s, poster, "Picture");
    o.pictureImg = &widget<eng::ImageWidget>(*o.picture, {{0.5f, 0.5f}, {0, 0}, {210, 210}}, kOverlayOrder + 3);
    // Half of the 210 side, which makes the picture a circle.
    o.pictureImg->cornerRadius = 105;
    o.title = &child(s, card, "Title");
    o.titleText = &label(s, *o.title, "Text", {{0.5f, 0.35f}, {0, 0}, {420, 50}}, 34, kWood, kOverlayOrder + 2);
    o.source = &label(s, card, "Source", {{0.5f, 0.35f}, {0, 0}, {420, 40}}, 20, kWood, kOverlayOrder + 2);
    o.countdown = &label(s, card, "Countdown", {{0.5f, 0.0f}, {0, 70}, {420, 50}}, 30, kWood, kOverlayOrder + 2);

    o.close = &child(s, *o.full, "Close");
    // The card reaches 230 to the right and 310 up from the centre. With its centre at 200, 280
    // and a half size of 36, the button sticks out 6 past the card's corner on both sides.
    auto& closeImg = widget<eng::ImageWidget>(*o.close, {{0.5f, 0.5f}, {200, 280}, {72, 72}}, kOverlayOrder + 3);
    closeImg.color = kWood;
    closeImg.cornerRadius = 36;
    widget<eng::Button>(*o.close, {{0.5f, 0.5f}, {200, 280}, {72, 72}}, kOverlayOrder + 3).addListener([] {
        sb::SandboxScreen::closePressed();
    });
    label(s, *o.close, "X", {{0.5f, 0.5f}, {0, 0}, {72, 72}}, 40, kCream, kOverlayOrder + 4).text = "X";
    o.full->setActive(false);

    o.top = banner(s, *o.root, "TopBanner", sb::BannerEdge::Top, o.topText, o.topClose);
    o.bottom = banner(s, *o.root, "BottomBanner", sb::BannerEdge::Bottom, o.bottomText, o.bottomClose);
    return o;
}

std::string kindText(sb::AdKind k) {
    switch (k) {
        case sb::AdKind::RewardedVideo:
            return text("ad_rewarded");
        case sb::AdKind::Interstitial:
            return text("ad_interstitial");
        // Anything that is not one of the two full-screen kinds is named as a banner.
        default:
            return text("ad_banner");
    }
}

/// The poster of the sandbox, or the ad's own picture and title.
void showCreative(Overlay& o, const std::optional<sb::AdCreative>& creative) {
    // Null when the ad has no creative, and possibly for a creative whose picture is not found;
    // the picture object is then hidden, while the title still follows the creative alone.
    const eng::PictureRef picture = creative ? art::pictureNamed(creative->picture) : nullptr;
    o.line1->gameObject().setActive(!creative);
    o.line2->gameObject().setActive(!creative);
    // The address sits under the title.
    o.source->rect.anchor.y = creative ? 0.27f : 0.35f;
    o.picture->setActive(picture != nullptr);
    o.pictureImg->picture = picture;
    o.poster->color = creative ? kWood : kAccent;
    o.title->setActive(creative.has_value());
    if (creative) o.titleText->text = creative->title;
}

// Brings the widgets in line with SandboxScreen. The holding flag belongs to the caller and has to
// survive from frame to frame, as it tells whether the game is already held.
void sync(eng::Engine& engine, Overlay& o, bool& holding) {
    auto ad = sb::SandboxScreen::current();
    o.full->setActive(ad.has_value());
    // The game and its sound wait while a full-screen ad is up; the ad itself runs on
    // unscaled time. Only the overlay's own change is undone: a paused game stays paused.
    // Nor does the game under the ad take keys: Escape would leave the level behind it.
    if (ad.has_value() != holding) {
        holding = ad.has_value();
        engine.timeScale = holding ? 0.0f : 1.0f;
        eng::AudioBackend::setPaused(holding);
        engine.input().setKeysWithheld(holding);
    }
    if (ad) {
        o.kind->text = kindText(ad->kind);
        showCreative(o, ad->creative);
        o.source->text = ad->creative ? ad->creative->address : text("ad_source", ad->network + " / " + ad->unitId);
        if (ad->kind == sb::AdKind::RewardedVideo) {
            double left = ad->countdown();
            o.countdown->text =
                left > 0 ? text("ad_reward_in", std::to_string(int(std::ceil(left)))) : text("ad_reward_earned");
        } else {
            o.countdown->text =
                ad->closable() ? ""
                               : text("ad_close_in", std::to_string(int(std::ceil(ad->closableAfter - ad->elapsed))));
        }
        // The X appears only when closing is allowed, so an ad cannot be closed early from here.
        o.close->setActive(ad->closable());
    }
    // Both strips are switched off first, so one whose banner is gone stays hidden. Two banners on
    // the same edge share a strip, and the later one in the list sets its text and close button.
    o.top->setActive(false);
    o.bottom->setActive(false);
    for (const auto& b : sb::SandboxScreen::banners()) {
        bool top = b.edge == sb::BannerEdge::Top;
        (top ? o.top : o.bottom)->setActive(true);
        (top ? o.topText : o.bottomText)->text = text("ad_banner_source", b.network);
        (top ? o.topClose : o.bottomClose)->setActive(b.closable);
    }
}

}  // namespace

// Meant to be called once per engine: a second hook would advance the sandbox's clock a second
// time in the same frame.
void installAdOverlay(eng::Engine& engine) {
    // Whether this engine's game is held by a full-screen ad.
    engine.addPostFrameHook([holding = false](eng::Engine& e) mutable {
        // Uses unscaled time because sync sets timeScale to 0 during a full-screen ad, and scaled
        // time would stop its countdown. It runs before the scene check, so the clock also moves
        // while there is no scene.
        sb::SandboxScreen::advance(e.unscaledDeltaTime());
        eng::Scene* s = e.scene();
        if (!s) return;
        // A weak handle, so a new scene's objects are never mistaken for the old overlay.
        static Overlay overlay;
        static eng::ObjectRef root;
        // Builds again when the old root is gone or belongs to another scene. The stored pointers
        // are replaced in the same step, before sync uses them.
        if (!root || root->scene() != s) {
            overlay = build(*s);
            root = eng::ObjectRef(overlay.root);
        }
        sync(e, overlay, holding);
    });
}

}  // namespace app
