/*
 * Works out where widgets sit on the screen, their draw order and which button a pointer hits. A
 * walk from the scene's roots passes rect, scale and order down to the children and yields the
 * sorted list, which hit testing reads backwards. A single widget's rect is instead found by
 * climbing its ancestors. Both ways end in the same placement formula. The tap hook uses the list
 * on a press and the single rect on a release.
 */
#include "engine/ui/UILayout.h"
#include <algorithm>
#include <memory>
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace eng {

namespace {

const Vec2 kReference{540, 960};

// Offset and size are scaled, the anchor is a fraction of the parent. In a 1080 x 1920 parent at
// scale 2, anchor (0.5, 0.5), offset (0, 100) and size 100 x 40 give centre (540, 1160) and the
// rect {440, 1120, 200, 80}.
ScreenRect place(const UIRect& r, const ScreenRect& parent, float scale) {
    if (r.fillParent) return parent;
    float w = r.size.x * scale, h = r.size.y * scale;
    float cx = parent.x + r.anchor.x * parent.w + r.offset.x * scale;
    float cy = parent.y + r.anchor.y * parent.h + r.offset.y * scale;
    return {cx - w * 0.5f, cy - h * 0.5f, w, h};
}

Widget* firstWidget(const GameObject& obj) {
    for (auto& c : obj.components())
        if (!c->removed())
            if (auto* w = dynamic_cast<Widget*>(c.get())) return w;
    return nullptr;
}

// Images and sliders first, texts on top, within one object.
int kindRank(const Widget& w) {
    return dynamic_cast<const TextWidget*>(&w) ? 1 : 0;
}

struct Walker {
    Vec2 screen;
    std::vector<UIItem>* out;
    int serial = 0;

    // Scale is passed by value, so a canvas changes it for its own subtree and not for siblings.
    // An inactive object drops its whole subtree, whereas a disabled widget is skipped alone and
    // its children are still visited.
    void visit(GameObject& obj, const ScreenRect& parentRect, float scale, int parentOrder) {
        if (!obj.activeSelf()) return;
        ScreenRect childRect = parentRect;
        int childOrder = parentOrder;
        if (auto* canvas = obj.getComponent<Canvas>()) {
            scale = uiScale(screen, canvas->referenceSize);
            childRect = {0, 0, screen.x, screen.y};
        }
        bool first = true;
        std::vector<UIItem> here;
        for (auto& c : obj.components()) {
            if (c->removed() || !c->isEnabled()) continue;
            auto* w = dynamic_cast<Widget*>(c.get());
            if (!w) continue;
            UIItem item;
            item.widget = w;
            item.scale = scale;
            item.rect =
                dynamic_cast<Canvas*>(w) ? ScreenRect{0, 0, screen.x, screen.y} : place(w->rect, parentRect, scale);
            // A child of order 2 under a parent of order 5 gets 5, and one of order 7 keeps 7.
            item.order = std::max(parentOrder, w->order);
            // Children are laid out in the first widget by component order, chosen before the sort
            // below can move it.
            if (first && !dynamic_cast<Canvas*>(w)) {
                childRect = item.rect;
                childOrder = item.order;
                first = false;
            }
            here.push_back(item);
        }
        std::stable_sort(here.begin(), here.end(),
                         [](const UIItem& a, const UIItem& b) { return kindRank(*a.widget) < kindRank(*b.widget); });
        for (auto& i : here) out->push_back(i);
        // Children are appended after their parent, so at equal order the later stable sort keeps
        // them on top of it.
        for (Transform* ch : obj.transform().children()) visit(ch->gameObject(), childRect, scale, childOrder);
    }
};

AudioClipRef& clickClip() {
    static AudioClipRef clip;
    return clip;
}
float g_clickVolume = 0.6f;

void playClick() {
    AudioBackend* audio = AudioBackend::current();
    if (audio && clickClip()) audio->play(*clickClip(), g_clickVolume);
}

}  // namespace

void setClickSound(AudioClipRef clip, float volume) {
    clickClip() = std::move(clip);
    g_clickVolume = volume;
}

// The smaller ratio makes the whole reference area fit: 1080 x 1600 against 540 x 960 gives min(2,
// 1.67) = 1.67. A reference without area gives 1 instead of a division by zero.
float uiScale(Vec2 screen, Vec2 reference) {
    if (reference.x <= 0 || reference.y <= 0) return 1;
    return std::min(screen.x / reference.x, screen.y / reference.y);
}

float widgetScale(const Widget& widget, Vec2 screen) {
    for (const Transform* t = &widget.transform(); t; t = t->parent())
        if (auto* c = t->gameObject().getComponent<Canvas>()) return uiScale(screen, c->referenceSize);
    return uiScale(screen, kReference);
}

ScreenRect layoutRect(const Widget& widget, Vec2 screen) {
    ScreenRect full{0, 0, screen.x, screen.y};
    if (dynamic_cast<const Canvas*>(&widget)) return full;
    ScreenRect parentRect = full;
    // The climb ends at the nearest ancestor with a widget, whose own rect is resolved
    // recursively, or at a canvas, which stands for the full screen.
    for (const Transform* t = widget.transform().parent(); t; t = t->parent()) {
        const GameObject& o = t->gameObject();
        if (o.getComponent<Canvas>()) break;
        if (Widget* w = firstWidget(o)) {
            parentRect = layoutRect(*w, screen);
            break;
        }
    }
    return place(widget.rect, parentRect, widgetScale(widget, screen));
}

std::vector<UIItem> collectWidgets(const Scene& scene, Vec2 screen) {
    std::vector<UIItem> items;
    Walker walker{screen, &items};
    ScreenRect full{0, 0, screen.x, screen.y};
    // Roots start from order 0, so a negative widget order is raised to 0.
    for (Transform* root : scene.roots()) walker.visit(root->gameObject(), full, uiScale(screen, kReference), 0);
    std::stable_sort(items.begin(), items.end(), [](const UIItem& a, const UIItem& b) { return a.order < b.order; });
    return items;
}

Button* buttonAt(const Scene& scene, Vec2 screen, Vec2 point) {
    auto items = collectWidgets(scene, screen);
    // Walking backwards meets the topmost item first. Other widgets and non-interactable buttons
    // are passed over, so they do not block a button beneath them.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        auto* b = dynamic_cast<Button*>(it->widget);
        if (b && b->interactable && it->rect.contains(point)) return b;
    }
    return nullptr;
}

void installTapRouting(Engine& engine) {
    // The hook keeps the pressed button between frames through a weak reference, which lets the
    // button be destroyed while held.
    auto held = std::make_shared<Weak<Button>>();
    engine.addPreUpdateHook([held](Engine& e) {
        Scene* scene = e.scene();
        Input& in = e.input();
        Vec2 screen{float(e.settings().screenWidth), float(e.settings().screenHeight)};
        // The press is handled before the release, so a tap that begins and ends within one frame
        // still clicks.
        if (in.pointerDown() && scene) {
            if (Button* old = held->get()) old->pressed = false;
            held->reset();
            if (Button* b = buttonAt(*scene, screen, in.pointerDownPosition())) {
                b->pressed = true;
                *held = b->weakSelf();
                in.consumePointer();
            }
        }
        if (in.pointerUp()) {
            Button* b = held->get();
            // The hold is cleared before the listeners run, whether or not the release counts as a
            // click.
            held->reset();
            if (b) {
                b->pressed = false;
                // The button may have been disabled, hidden or moved since the press, so its state
                // and rect are checked anew.
                if (b->interactable && b->gameObject().activeInHierarchy() &&
                    layoutRect(*b, screen).contains(in.pointerPosition())) {
                    playClick();
                    // This comes last because a listener may destroy the button; b is not touched
                    // afterwards.
                    b->click();
                }
            }
        }
    });
}

}  // namespace eng
