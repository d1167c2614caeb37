/*
 * Builds a playable level in code out of plain coloured boxes. A base comes first (camera, canvas,
 * controller with its axe), then elements are placed in front of the camera along +z. Except for
 * walls, an element is a root holding position and optional mover, a group below it, and the
 * drawn, colliding boxes below that, so whatever moves the root carries the boxes along. Other
 * code recognises things by their tags, not by their names. The base has to exist before a boss is
 * added, because the boss fills in a slider that it looks up through the canvas.
 */
#include "content/TestLevel.h"
#include <cmath>
#include "content/AxeTemplate.h"
#include "content/LevelCanvas.h"
#include "engine/anim/CameraShaker.h"
#include "engine/core/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "game/BossScript.h"
#include "game/GameController.h"
#include "screens/ButtonCanvas.h"

namespace content {

namespace {
constexpr eng::Color kTargetColor{0.85f, 0.62f, 0.35f, 1};
constexpr eng::Color kDangerColor{0.8f, 0.15f, 0.12f, 1};
constexpr eng::Color kWoodColor{0.5f, 0.33f, 0.17f, 1};
constexpr eng::Color kWallColor{0.35f, 0.38f, 0.4f, 1};
constexpr eng::Color kBossColor{0.45f, 0.2f, 0.55f, 1};
// Used as the camera's orthographicSize. What the test level puts in front of the back wall lies
// between y = -4.1 (bottom of the danger box) and 5.25 (top of the plank), inside this limit.
constexpr float kViewHalfHeight = 7.0f;  // world units

// Every face gets four vertices of its own instead of sharing the box's corners, since each corner
// needs a different normal and uv per face.
void addBoxFace(eng::Mesh& m, eng::Vec3 n, eng::Vec3 u, eng::Vec3 v, eng::Vec3 h) {
    // One face of a box: centre n*h along the normal, spanned by u and v (half extents).
    auto base = static_cast<unsigned>(m.positions.size());
    // For a box of size (2, 4, 6), h is (1, 2, 3). The +x face then has c = (1, 0, 0), du = (0, 0,
    // -3) and dv = (0, 2, 0), so its first corner is (1, -2, 3).
    eng::Vec3 c = scale(n, h);
    eng::Vec3 du = scale(u, h), dv = scale(v, h);
    const eng::Vec3 corners[4] = {c - du - dv, c + du - dv, c + du + dv, c - du + dv};
    const eng::Vec2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
        m.positions.push_back(corners[i]);
        m.normals.push_back(n);
        m.uvs.push_back(uvs[i]);
    }
    // Two triangles share the diagonal from corner 0 to corner 2. The offset was read before the
    // vertices were added, so the second face of a box uses 4, 5, 6 and 4, 6, 7.
    for (unsigned i : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + i);
}

/// A piece that shatters: frozen in place with no gravity until a hit frees it.
eng::GameObject& addPiece(eng::Scene& scene, eng::GameObject& group, const std::string& tag, const eng::Vec3& at,
                          const eng::Vec3& size, eng::Color color, eng::MeshRef mesh) {
    eng::GameObject& piece = scene.createObject("Piece", &group);
    piece.tag = tag;
    piece.transform().setLocalPosition(at);
    auto& body = piece.addComponent<eng::Rigidbody>();
    body.setUseGravity(false);
    body.setConstraints(eng::RigidbodyConstraints::FreezeAll);
    auto& collider = piece.addComponent<eng::BoxCollider>();
    // Collider and mesh are both given the full piece size while the local scale is left alone;
    // change one without the other and hits no longer match what is drawn.
    collider.setSize(size);
    collider.setTrigger(true);
    auto& r = piece.addComponent<eng::MeshRenderer>();
    r.mesh = std::move(mesh);
    r.material.color = color;
    return piece;
}

eng::GameObject& addRoot(eng::Scene& scene, const std::string& name, const std::string& tag,
                         const ElementSpec& element) {
    eng::GameObject& root = scene.createObject(name);
    root.tag = tag;
    root.transform().setPosition(element.position);
    // The root gets a clone, so the spec keeps its own mover and can be used again for another
    // element.
    if (element.mover) root.attach(element.mover->clone());
    return root;
}

/// A root with a group of columns x rows box pieces filling `element.size`.
eng::GameObject& addShattering(eng::Scene& scene, const std::string& name, const std::string& rootTag,
                               const std::string& pieceTag, eng::Color color, const ElementSpec& element) {
    eng::GameObject& root = addRoot(scene, name, rootTag, element);
    // SimulatedPlayer merges "Target" and "Boss" pieces by their direct parent into one thing to
    // aim at, so the pieces must stay immediate children of this group.
    eng::GameObject& group = scene.createObject("Group", &root);
    // Counts below 1 become 1, which keeps the divisions below valid and yields at least one
    // piece.
    const int cols = std::max(1, element.columns), rows = std::max(1, element.rows);
    const eng::Vec3 piece{element.size.x / static_cast<float>(cols), element.size.y / static_cast<float>(rows),
                          element.size.z};
    // One mesh serves all pieces of the element; the colour is set on each piece's own renderer.
    eng::MeshRef mesh = boxMesh(piece);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            // Centres the grid on the root, bottom row first. A width of 1.6 in 2 columns gives
            // pieces 0.8 wide with centres at x = -0.4 and 0.4.
            eng::Vec3 at{(static_cast<float>(c) + 0.5f) * piece.x - element.size.x * 0.5f,
                         (static_cast<float>(r) + 0.5f) * piece.y - element.size.y * 0.5f, 0};
            addPiece(scene, group, pieceTag, at, piece, color, mesh);
        }
    return root;
}

// Exactly one axis is switched on, and the other axis gets a distance of 0.
MovementScript slider(bool alongX, float length, float seconds) {
    MovementScript m;
    m.X = alongX;
    m.Y = !alongX;
    m.moveXVal = alongX ? length : 0;
    m.moveYVal = alongX ? 0 : length;
    m.moveTime = seconds;
    return m;
}

MovementScript turner(float minDegrees, float maxDegrees) {
    MovementScript m;
    m.rotate = true;
    m.rotVal = {minDegrees, maxDegrees};
    return m;
}
}  // namespace

// The box is centred on the origin, with 24 vertices and 36 indices. Each call allocates a new
// mesh, so callers wanting to share one must pass the result around.
eng::MeshRef boxMesh(const eng::Vec3& size) {
    auto m = std::make_shared<eng::Mesh>();
    m->name = "Box";
    const eng::Vec3 h = size * 0.5f;
    addBoxFace(*m, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}, h);
    addBoxFace(*m, {-1, 0, 0}, {0, 0, 1}, {0, 1, 0}, h);
    addBoxFace(*m, {0, 1, 0}, {1, 0, 0}, {0, 0, -1}, h);
    addBoxFace(*m, {0, -1, 0}, {1, 0, 0}, {0, 0, 1}, h);
    addBoxFace(*m, {0, 0, 1}, {-1, 0, 0}, {0, 1, 0}, h);
    addBoxFace(*m, {0, 0, -1}, {1, 0, 0}, {0, 1, 0}, h);
    return m;
}

// The returned pointers refer to components living in the scene; the caller does not own them.
LevelBase buildLevelBase(eng::Scene& scene) {
    LevelBase base;
    eng::GameObject& camObj = scene.createObject("Main Camera");
    base.camera = &camObj.addComponent<eng::Camera>();
    // Parallel view: what the player taps is what an axe flying along +z meets.
    base.camera->orthographic = true;
    base.camera->orthographicSize = kViewHalfHeight;
    camObj.addComponent<eng::CameraShaker>();
    scene.setMainCamera(base.camera);

    base.canvas = &buildLevelCanvas(scene);

    eng::GameObject& input = scene.createObject("GameController");
    base.controller = &input.addComponent<GameController>();
    // SimulatedPlayer measures the blade and landing point from this axe, and falls back to
    // default throw values when it is not set.
    base.controller->axe = makeAxeTemplate();
    return base;
}

eng::GameObject& addTarget(eng::Scene& scene, const ElementSpec& element) {
    return addShattering(scene, "Target", "TargetParent", "Target", kTargetColor, element);
}

// The root stays "Untagged", so only the pieces count as danger; target and boss roots carry a
// parent tag of their own.
eng::GameObject& addDanger(eng::Scene& scene, const ElementSpec& element) {
    return addShattering(scene, "Danger", "Untagged", "Danger", kDangerColor, element);
}

// Wood is a single plank with no Rigidbody, and the spec's columns and rows are ignored.
eng::GameObject& addWood(eng::Scene& scene, const ElementSpec& element) {
    eng::GameObject& root = addRoot(scene, "Wood", "Untagged", element);
    eng::GameObject& group = scene.createObject("Group", &root);
    eng::GameObject& plank = scene.createObject("Plank", &group);
    plank.tag = "Wood";
    auto& collider = plank.addComponent<eng::BoxCollider>();
    collider.setSize(element.size);
    collider.setTrigger(true);
    auto& r = plank.addComponent<eng::MeshRenderer>();
    r.mesh = boxMesh(element.size);
    r.material.color = kWoodColor;
    return root;
}

eng::GameObject& addWall(eng::Scene& scene, const eng::Vec3& position, const eng::Vec3& size) {
    eng::GameObject& wall = scene.createObject("Wall");
    wall.tag = "Wall";
    wall.transform().setPosition(position);
    // Unlike the pieces and the plank, the wall's collider is not made a trigger.
    wall.addComponent<eng::BoxCollider>().setSize(size);
    auto& r = wall.addComponent<eng::MeshRenderer>();
    r.mesh = boxMesh(size);
    r.material.color = kWallColor;
    return wall;
}

eng::GameObject& addBoss(eng::Scene& scene, const ElementSpec& element, float health, float damage,
                         int noOfAxeRequired) {
    eng::GameObject& root = addShattering(scene, "Boss", "BossParent", "Boss", kBossColor, element);
    auto& record = root.addComponent<BossScript>();
    record.health = health;
    record.damage = damage;
    record.noOfAxeRequired = noOfAxeRequired;
    // Without a canvas, ButtonCanvas or slider the boss is still built, just with no health bar to
    // set up.
    if (eng::GameObject* canvas = scene.findWithTag("ButtonCanvas"))
        if (auto* bc = canvas->getComponent<ButtonCanvas>())
            if (eng::Slider* s = bc->bossSlider.get()) {
                // The range is set before the value, so setValue already works against the new
                // limits and the bar starts full.
                s->minValue = 0;
                s->maxValue = health;
                s->setValue(health);
            }
    return root;
}

void buildTestLevel(eng::Scene& scene, int level) {
    buildLevelBase(scene);
    // Behind everything, so a miss drops off a wall.
    addWall(scene, {0, 0, 22}, {30, 30, 1});
    // Levels 5, 10, 15 and so on (also 0) hold only the boss; all others get the same fixed set of
    // elements.
    if (level % 5 == 0) {
        ElementSpec body{{0, 1, 13}, {2.8f, 2.8f, 0.8f}, 3, 3, slider(true, 2.0f, 2.5f)};
        // Replaces the x given in the spec above. The start is minus half the slide length of 2.0,
        // just as the sliding target below starts at -1.2 for a slide of 2.4.
        body.position.x = -1;
        addBoss(scene, body, 3, 1, 4);
        return;
    }
    addTarget(scene, {{-1.6f, 2.5f, 12}, {1.6f, 1.6f, 0.5f}, 2, 2, turner(40, 80)});
    addTarget(scene, {{1.6f, 2.5f, 12}, {1.6f, 1.6f, 0.5f}, 2, 2, {}});
    addTarget(scene, {{-1.2f, -1.0f, 12}, {1.6f, 1.6f, 0.5f}, 2, 2, slider(true, 2.4f, 2.0f)});
    addWood(scene, {{0, 5.0f, 11}, {3.0f, 0.5f, 0.5f}, 1, 1, {}});
    addDanger(scene, {{1.8f, -3.5f, 12}, {1.2f, 1.2f, 0.5f}, 2, 2, {}});
}

}  // namespace content
