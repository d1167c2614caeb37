/*
 * Builds one fixed scene from the code-made meshes and textures: buildShowcase creates the camera
 * and light, then the props, then the HUD. Compound props are small trees of objects, with the
 * parent carrying position, rotation and scale and the children carrying meshes or effects placed
 * in its frame. The renderer and widget helpers create a component, fill in its common fields and
 * return a reference, through which the caller sets the rest.
 */
#include "content/art/Showcase.h"
#include "content/art/Effects.h"
#include "content/art/Meshes.h"
#include "content/art/Textures.h"
#include "content/art/UiArt.h"
#include "engine/core/Camera.h"
#include "engine/core/Scene.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Widgets.h"

namespace art {

namespace {

using eng::Vec3;

eng::MeshRenderer& renderer(eng::GameObject& obj, eng::MeshRef mesh, eng::TextureRef tex, float specular = 0.1f) {
    auto& r = obj.addComponent<eng::MeshRenderer>();
    r.mesh = std::move(mesh);
    r.material.mainTexture = std::move(tex);
    r.material.specular = specular;
    return r;
}

template <class W>
W& widget(eng::Scene& s, eng::GameObject* parent, const char* name, eng::Vec2 anchor, eng::Vec2 offset,
          eng::Vec2 size) {
    auto& o = s.createObject(name, parent);
    auto& w = o.addComponent<W>();
    w.rect = {anchor, offset, size};
    return w;
}

// The figures are fixed samples, not read from a game: five axes with the last two in the spent
// colour, a score, a boss at 6 of 10.
void addHud(eng::Scene& s) {
    auto& canvasObj = s.createObject("Canvas");
    canvasObj.addComponent<eng::Canvas>();
    auto& row = s.createObject("AxeIcons", &canvasObj);
    for (int i = 0; i < 5; ++i) {
        // Icons are 52 wide at a step of 50, so x runs 44, 94, 144, 194, 244 and neighbours
        // overlap by 2.
        auto& icon = widget<eng::ImageWidget>(s, &row, "Axe", {0, 1}, {44.0f + 50.0f * float(i), -60}, {52, 52});
        icon.picture = axeIcon();
        if (i >= 3) icon.color = ui::kSpentAxe;
    }
    auto& timerBg = widget<eng::ImageWidget>(s, &canvasObj, "TimerBadge", {0.5f, 1}, {0, -64}, {150, 64});
    timerBg.color = {0.3f, 0.17f, 0.07f, 0.75f};
    // Half the badge's height of 64, which rounds its short ends fully.
    timerBg.cornerRadius = 32;
    auto& timer = widget<eng::TextWidget>(s, &timerBg.gameObject(), "GameTimer", {0.5f, 0.5f}, {0, 0}, {150, 64});
    timer.text = "03.50";
    timer.fontSize = 40;
    timer.color = ui::kCream;
    auto& score = widget<eng::TextWidget>(s, &canvasObj, "Score", {1, 1}, {-80, -60}, {140, 60});
    score.text = "120";
    score.fontSize = 48;
    score.color = ui::kGold;
    score.align = eng::TextAlign::Right;
    auto& best = widget<eng::TextWidget>(s, &canvasObj, "Best", {1, 1}, {-96, -104}, {180, 30});
    best.text = "BEST 340";
    best.fontSize = 24;
    best.color = ui::kCream;
    best.align = eng::TextAlign::Right;
    auto& level = widget<eng::TextWidget>(s, &canvasObj, "Level", {0.5f, 1}, {0, -130}, {300, 50});
    // Latin and Chinese characters share this string, so drawing it needs glyphs for both.
    level.text = "LEVEL 7 · 关卡";
    level.fontSize = 34;
    level.color = ui::kCream;
    auto& boss = widget<eng::Slider>(s, &canvasObj, "BossBar", {0.5f, 1}, {20, -180}, {360, 30});
    boss.maxValue = 10;
    boss.setValue(6);
    boss.fillColor = ui::kRed;
    auto& skull = widget<eng::ImageWidget>(s, &canvasObj, "BossSkull", {0.5f, 1}, {-178, -180}, {56, 56});
    skull.picture = bossBarFrame();
    auto& button = widget<eng::ImageWidget>(s, &canvasObj, "Retry", {0.5f, 0}, {0, 90}, {260, 84});
    button.picture = woodButton();
    button.color = ui::kGreen;
    button.cornerRadius = 24;
    button.borderWidth = 5;
    button.borderColor = ui::kDarkWood;
    // The button component sits on the image's own object with the same rect, so both cover one
    // area; a change to one must go to both.
    button.gameObject().addComponent<eng::Button>().rect = button.rect;
    auto& label = widget<eng::TextWidget>(s, &button.gameObject(), "Text", {0.5f, 0.5f}, {0, 0}, {240, 70});
    label.text = "RETRY";
    label.fontSize = 40;
    label.color = ui::kCream;
}

}  // namespace

eng::GameObject& addTarget(eng::Scene& scene, float x, float y, float z, float radius) {
    auto& root = scene.createObject("Target");
    root.tag = "TargetParent";
    root.transform().setPosition({x, y, z});
    auto& group = scene.createObject("Group", &root);
    auto pieces = discWedges(radius, radius * 0.28f, 6);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        auto& piece = scene.createObject("Piece" + std::to_string(i), &group);
        piece.tag = "Target";
        // Each wedge's mesh is relative to its own centre, so this offset puts it back in the
        // disc; without it all six would pile up at the group's origin.
        piece.transform().setLocalPosition(pieces[i].center);
        renderer(piece, pieces[i].mesh, targetFace());
    }
    return root;
}

void buildShowcase(eng::Scene& s) {
    auto& camObj = s.createObject("Main Camera");
    auto& cam = camObj.addComponent<eng::Camera>();
    cam.background = {0.55f, 0.72f, 0.9f, 1};
    s.setMainCamera(&cam);
    s.createObject("Sun").addComponent<eng::DirectionalLight>();

    addTarget(s, 0, 1.2f, 12, 1.5f);

    auto& log = s.createObject("Log");
    log.transform().setPosition({-2.1f, -2.2f, 12});
    renderer(log, disc(1.1f, 0.5f), logSlice());
    auto& stuckAxe = s.createObject("StuckAxe");
    // One unit nearer the camera than the log and at the same x; the head's edge points along +z,
    // so it faces the log.
    stuckAxe.transform().setPosition({-2.1f, -2.0f, 11.0f});
    stuckAxe.transform().setRotation(eng::Quat::euler(25, 0, 0) * eng::Quat::euler(0, 0, 0));
    stuckAxe.transform().setLocalScale({0.9f, 0.9f, 0.9f});
    renderer(s.createObject("Handle", &stuckAxe), axeHandleMesh(), axeHandle());
    renderer(s.createObject("Head", &stuckAxe), axeHeadMesh(), steel(), 0.7f).material.shininess = 60;

    // An axe in flight, on fire as in a boss level.
    auto& flying = s.createObject("FlyingAxe");
    flying.transform().setPosition({1.2f, -0.6f, 7});
    flying.transform().setRotation(eng::Quat::euler(-35, 30, 20));
    flying.transform().setLocalScale({1.2f, 1.2f, 1.2f});
    renderer(s.createObject("Handle", &flying), axeHandleMesh(), axeHandle());
    renderer(s.createObject("Head", &flying), axeHeadMesh(), steel(), 0.7f).material.shininess = 60;
    auto& fire = s.createObject("Fire", &flying);
    // In the axe's frame, near the handle's top at 0.5 and a little towards the edge, so the fire
    // follows the axe's turn and 1.2 scale.
    fire.transform().setLocalPosition({0, 0.42f, 0.12f});
    addAxeFire(fire);

    auto& bomb = s.createObject("Bomb");
    bomb.transform().setPosition({2.2f, -2.0f, 12});
    renderer(bomb, sphere(0.8f), bombSkin(), 0.6f).material.shininess = 50;
    auto& fuseObj = s.createObject("Fuse", &bomb);
    // The fuse starts 0.05 inside the sphere of radius 0.8, so no gap shows at its foot.
    fuseObj.transform().setLocalPosition({0, 0.75f, 0});
    renderer(fuseObj, fuse(), bark());
    auto& tip = s.createObject("Spark", &fuseObj);
    // Relative to the fuse, not the bomb: the spark ends up 0.75 + 0.33 = 1.08 above the bomb's
    // centre.
    tip.transform().setLocalPosition({0.12f, 0.33f, 0});
    addFuseSparks(tip);

    auto& wall = s.createObject("Wall");
    wall.transform().setPosition({0, -5.2f, 13});
    // A tile of 1.6 repeats the stone 5.625 times along the 9-unit length and once up the height.
    renderer(wall, box({9, 1.6f, 1.6f}, 1.6f), stoneWall());
    auto& plate = s.createObject("MetalWall");
    plate.transform().setPosition({2.8f, 3.6f, 13});
    renderer(plate, box({2.2f, 0.6f, 0.6f}, 0.8f), metalWall(), 0.5f);

    auto& boss = s.createObject("BossPreview");
    boss.transform().setPosition({-2.6f, 3.8f, 14});
    renderer(boss, disc(1.0f, 0.3f), bossFace());

    addHud(s);
}

}  // namespace art
